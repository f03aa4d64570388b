/*
 * Shows the chessboard through separate widgets that follow one rule: geometry is stored at 100 %
 * and multiplied by the zoom only for drawing, resizing and repainting, while pointer positions
 * are divided by it before they are emitted. mygrid paints the cells from the ChessTable, myshape
 * turns mouse, keys and wheel into signals, and myheader paints captions. They do not call each
 * other, so the owner gives them matching zooms, answers cursorKey with setKeyCursor and lights
 * captions with setLit.
 */
#include "widgets/mygrid.h"

#include "core/chessboard.h"
#include "widgets/zoom.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {
QColor colourOf(CellColour c)
{
    switch (c) {
    case CellColour::Green:
        return QColor(0, 255, 0);
    case CellColour::Yellow:
        return QColor(255, 255, 0);
    case CellColour::Red:
        break;
    }
    // Red leaves the switch to end here, so a value outside the enumeration is painted red as
    // well.
    return QColor(255, 0, 0);
}

QFont cellFont()
{
    // A fixed-pitch face keeps both halves of "  1  2" in their three places; at 10 pixels
    // its six characters take 36 of the cell's 39, clear of the grid lines.
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(10);
    return f;
}

const QColor kCursor(0, 0, 160);
} // namespace

mygrid::mygrid(const ChessTable *table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("mygrid"));
    // Qt then paints no background of its own, which holds only as long as paintEvent fills the
    // whole exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(cellFont());
    // The size is taken from the table here and in setZoom; if the table's day or row count
    // changes, setZoom has to run again.
    resize(gridSize());
}

QSize mygrid::gridSize() const
{
    return QSize(kPitchX * m_table->dayCount(), kPitchY * m_table->rowCount());
}

void mygrid::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(zoom::scaled(QRect(QPoint(0, 0), gridSize()), zoom).size());
    update();
}

void mygrid::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), QColor(160, 160, 160)); // the grid lines show through between cells
    p.scale(m_zoom, m_zoom);
    const QRect area = zoom::unscaled(event->rect(), m_zoom);
    // Only cells touching the exposed area are visited: an area from x 80 to 199 gives columns 2
    // to 4. The bounds keep the indexes inside the table, and with no days c1 is -1, so the loop
    // does not run.
    const int c0 = std::max(0, area.left() / kPitchX);
    const int c1 = std::min(m_table->dayCount() - 1, area.right() / kPitchX);
    const int r0 = std::max(0, area.top() / kPitchY);
    const int r1 = std::min(m_table->rowCount() - 1, area.bottom() / kPitchY);
    p.setPen(Qt::black);
    for (int r = r0; r <= r1; ++r) {
        const int beds = m_table->nmest(r);
        for (int c = c0; c <= c1; ++c) {
            const QString &text = m_table->cell(r, c);
            // One pixel less each way leaves the grey line free: column 2 fills x 80 to 118 and
            // the line is at 119.
            const QRect cell(c * kPitchX, r * kPitchY, kPitchX - 1, kPitchY - 1);
            p.fillRect(cell, colourOf(cellColour(text, beds)));
            p.drawText(cell, Qt::AlignCenter, text);
        }
    }
}

myshape::myshape(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myshape"));
    // Without tracking, Qt reports moves only while a button is held, and hovering would emit
    // nothing.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Reached with Tab; a click does not take the focus from the window's fields.
    setFocusPolicy(Qt::TabFocus);
}

void myshape::setZoom(double zoom, const QSize &size)
{
    m_zoom = zoom;
    resize(zoom::scaled(QRect(QPoint(0, 0), size), zoom).size());
    update();
}

QPoint myshape::unzoomed(const QPointF &position) const
{
    // Rounds down, not towards zero: during a drag past the left edge -0.5 becomes -1, not 0, and
    // so is not taken for the first column. At zoom 1.5, x 60 becomes 40, the start of column 1.
    return QPoint(int(std::floor(position.x() / m_zoom)), int(std::floor(position.y() / m_zoom)));
}

QRect myshape::zoomed(const QRect &rect) const
{
    return zoom::scaled(rect, m_zoom);
}

void myshape::setKeyCursor(const QRect &cell)
{
    if (cell.isEmpty())
        return;
    // The old frame's place is repainted before m_cursor changes. The 3-pixel pen reaches one
    // pixel outside the cell, which the margin of two covers.
    update(zoomed(m_cursor).adjusted(-2, -2, 2, 2));
    m_cursor = cell;
    const QRect shown = zoomed(cell);
    update(shown.adjusted(-2, -2, 2, 2));
    scrollToCursor();
    emit moved(cell.center());
}

void myshape::scrollToCursor()
{
    const QRect shown = zoomed(m_cursor);
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            const QPoint centre = mapTo(area->widget(), shown.center());
            // The margins are counted from the cell's centre: for a cell shown 40 by 20 they are
            // 28 and 18, which keeps the whole cell and 8 pixels around it in view.
            area->ensureVisible(centre.x(), centre.y(), shown.width() / 2 + 8, shown.height() / 2 + 8);
            return;
        }
}

void myshape::paintEvent(QPaintEvent *)
{
    if (m_cursor.isEmpty() || !hasFocus())
        return;
    QPainter p(this);
    p.setPen(QPen(kCursor, 3));
    p.drawRect(zoomed(m_cursor).adjusted(0, 0, -1, -1));
}

void myshape::pressCursor(Qt::MouseButton button)
{
    // Sent without modifiers even for Shift+F10, so the Shift of the key is not read as a
    // Shift-click.
    if (!m_cursor.isEmpty())
        emit pressed(button, Qt::NoModifier, m_cursor.center());
}

void myshape::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->modifiers(), unzoomed(event->position()));
}

void myshape::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(unzoomed(event->position()));
}

void myshape::leaveEvent(QEvent *)
{
    emit left();
}

void myshape::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is dropped so that keypad Enter and arrows count as plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::NoModifier)
            return pressCursor(Qt::LeftButton);
        break;
    case Qt::Key_Menu:
        return pressCursor(Qt::RightButton);
    case Qt::Key_F10:
        if (mods == Qt::ShiftModifier)
            return pressCursor(Qt::RightButton);
        break;
    case Qt::Key_Space:
        if (mods == Qt::NoModifier)
            return pressCursor(Qt::MiddleButton);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (mods == Qt::NoModifier)
            return emit cursorKey(event->key());
        break;
    default:
        break;
    }
    // Keys not used here, such as arrows with Ctrl, go to the base class, which ignores them and
    // so lets the parent see them.
    QWidget::keyPressEvent(event);
}

void myshape::contextMenuEvent(QContextMenuEvent *event)
{
    // The context-menu key where the platform turns it into a menu request of its own.
    if (event->reason() == QContextMenuEvent::Keyboard)
        pressCursor(Qt::RightButton);
}

void myshape::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // With no cursor yet the owner is asked to place one; otherwise setting the same cell again
    // repeats the move that focusOutEvent ended with left().
    if (m_cursor.isEmpty())
        emit cursorKey(0);
    else
        setKeyCursor(m_cursor);
    // A scroll area that hands the focus on by Tab shows the surface itself afterwards (as
    // much of it as fits): the cursor's cell is brought back into view after that.
    QMetaObject::invokeMethod(this, [this] {
        if (hasFocus() && !m_cursor.isEmpty())
            scrollToCursor();
    }, Qt::QueuedConnection);
}

void myshape::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update(zoomed(m_cursor).adjusted(-2, -2, 2, 2));
    emit left();
}

void myshape::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return event->ignore(); // the container scrolls
    m_wheel += event->angleDelta().y();
    // Whole steps are taken and the rest is kept for the next event: three turns of 50 add up to
    // 150, which gives one step and leaves 30. Division towards zero treats both directions alike,
    // so -130 gives -1 and leaves -10.
    const int steps = m_wheel / 120;
    m_wheel -= steps * 120;
    if (steps)
        emit zoomWheel(steps);
    event->accept();
}

const QColor myheader::kBack(240, 240, 240);
const QColor myheader::kLit(192, 192, 192);

myheader::myheader(QVector<Caption> captions, const QFont &font, QWidget *parent)
    : QWidget(parent), m_captions(std::move(captions))
{
    setObjectName(QStringLiteral("myheader"));
    setFont(font);
    QRect bounds;
    for (const Caption &c : m_captions)
        bounds |= c.rect;
    // Measured from the widget's origin, not from the first caption, so a gap at the left or top
    // counts. With no captions the bounds are null and the size is 0 by 0.
    m_size = QSize(bounds.right() + 1, bounds.bottom() + 1);
    resize(m_size);
}

QRect myheader::zoomed(const QRect &rect) const
{
    return zoom::scaled(rect, m_zoom);
}

void myheader::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(zoomed(QRect(QPoint(0, 0), m_size)).size());
    update();
}

void myheader::setLit(int i)
{
    if (i == m_lit)
        return;
    if (m_lit >= 0)
        update(zoomed(m_captions[m_lit].rect));
    // An index out of range counts as none, so m_lit is either -1 or a valid index for the next
    // call.
    m_lit = i >= 0 && i < m_captions.size() ? i : -1;
    if (m_lit >= 0)
        update(zoomed(m_captions[m_lit].rect));
}

void myheader::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), kBack);
    p.scale(m_zoom, m_zoom);
    const QRect area = zoom::unscaled(event->rect(), m_zoom);
    for (int i = 0; i < m_captions.size(); ++i) {
        const Caption &c = m_captions[i];
        if (!c.rect.intersects(area))
            continue;
        if (i == m_lit)
            p.fillRect(c.rect, kLit);
        p.setPen(c.colour);
        p.drawText(c.rect, Qt::AlignLeft | Qt::AlignVCenter, c.text);
    }
}
