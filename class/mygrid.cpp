/*
 * Paints a table of cells and a row of captions by hand, drawing only what meets the exposed area.
 * The grid reads its counts, texts and bed numbers from a table it points to but does not own, so
 * that table must outlive the widget. A separate see-through widget turns mouse events into
 * signals and keeps no state, while the header holds its own captions and the index of the lit
 * one.
 */
#include "class/mygrid.h"

#include "class/chessboard.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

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
} // namespace

mygrid::mygrid(const ChessTable *table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("mygrid"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(cellFont());
    // The size is taken from the table here, so its days and rows must be filled in before the
    // widget is made.
    resize(gridSize());
}

QSize mygrid::gridSize() const
{
    return QSize(kPitchX * m_table->dayCount(), kPitchY * m_table->rowCount());
}

void mygrid::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, QColor(160, 160, 160)); // the grid lines show through between cells
    // Integer division turns pixels into indices: an exposed strip from x 85 to 130 gives columns
    // 2 to 3. With no days or no rows the last index is -1 and nothing is drawn.
    const int c0 = std::max(0, area.left() / kPitchX);
    const int c1 = std::min(m_table->dayCount() - 1, area.right() / kPitchX);
    const int r0 = std::max(0, area.top() / kPitchY);
    const int r1 = std::min(m_table->rowCount() - 1, area.bottom() / kPitchY);
    p.setPen(Qt::black);
    for (int r = r0; r <= r1; ++r) {
        const int beds = m_table->nmest(r);
        for (int c = c0; c <= c1; ++c) {
            const QString &text = m_table->cell(r, c);
            // One pixel less than the pitch each way: column 1 fills x 40 to 78 and leaves the
            // grey at 79 as its line.
            const QRect cell(c * kPitchX, r * kPitchY, kPitchX - 1, kPitchY - 1);
            p.fillRect(cell, colourOf(cellColour(text, beds)));
            p.drawText(cell, Qt::AlignCenter, text);
        }
    }
}

myshape::myshape(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myshape"));
    // Without tracking, Qt reports moves only while a button is held down.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

void myshape::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->modifiers(), event->position().toPoint());
}

void myshape::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position().toPoint());
}

void myshape::leaveEvent(QEvent *)
{
    emit left();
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
    // right() is the last pixel inside, so captions ending at 39 make a width of 40; with no
    // captions it is -1 and the width 0.
    resize(bounds.right() + 1, bounds.bottom() + 1);
}

void myheader::setLit(int i)
{
    if (i == m_lit)
        return;
    // update() only queues a repaint, so the old caption is already drawn plain once m_lit has
    // changed.
    if (m_lit >= 0)
        update(m_captions[m_lit].rect);
    // An index out of range becomes -1, which keeps the lookups by m_lit within the list.
    m_lit = i >= 0 && i < m_captions.size() ? i : -1;
    if (m_lit >= 0)
        update(m_captions[m_lit].rect);
}

void myheader::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, kBack);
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
