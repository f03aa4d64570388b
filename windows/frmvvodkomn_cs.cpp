/*
 * Draws the rooms of one building as child widgets of a scrolled surface and turns key presses and
 * clicks into changes of the plan. The constructor makes the floor labels, grids and marker once,
 * then reads the plan and draws the rooms, whose widgets a redraw deletes and makes anew. The
 * marker's position names the cell for adding and deleting, a click area's position names the room
 * to open, and RoomPlan turns either point into a row.
 */
#include "windows/frmvvodkomn_cs.h"

#include "core/dialogs.h"
#include "core/fields/korpus.h"
#include "core/globals.h"
#include "widgets/mysbcont.h"
#include "widgets/readonlynote.h"
#include "windows/frmkomn_cs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace fields;

using namespace roomplan;

namespace {
// A dotted grid line of one pixel along its widget's length.
class DottedLine : public QWidget {
public:
    DottedLine(QWidget *parent, const QRect &geometry) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        // The longer side gives the direction: a rectangle 1 wide and 80 high gets a vertical line
        // from y 0 to 79.
        if (width() >= height())
            p.drawLine(0, 0, width() - 1, 0);
        else
            p.drawLine(0, 0, 0, height() - 1);
    }
};

// A room's click area: transparent, it takes the presses of the left button.
class RoomShape : public QWidget {
public:
    // The callback gets the area itself, so one handler serves all rooms and finds the room by the
    // area's position.
    RoomShape(QWidget *parent, std::function<void(QWidget *)> clicked) : QWidget(parent), m_clicked(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The dialog opens once the press is over: its OK redraws the rooms, this area too.
        QMetaObject::invokeMethod(this, [this] { m_clicked(this); }, Qt::QueuedConnection);
    }

private:
    std::function<void(QWidget *)> m_clicked;
};

// A size of 0 keeps the application font's own size, as the floor labels do.
QFont boldFont(int pointSize)
{
    QFont f;
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(true);
    return f;
}

QLabel *centredLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry, int pointSize)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(boldFont(pointSize));
    // Presses on the text go through to the widget beneath instead of ending at the label.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setGeometry(geometry);
    return label;
}
} // namespace

// Without a connection the right to change is not asked and the window is not read-only.
FrmVvodKomn::FrmVvodKomn(db::Connection *connection, const QString &ckorp, int floors, QWidget *parent)
    : QDialog(parent), m_plan(connection, ckorp, floors), m_surface(new mysbcontmain(this)), m_marker(nullptr),
      m_readOnly(connection && !mayChange(*connection, QStringLiteral("korpus")))
{
    setObjectName(QStringLiteral("FRMVVODKOMN_CS"));
    setWindowTitle(QStringLiteral("Размещение комнат в корпусе № ") + ckorp.trimmed() +
                   QStringLiteral(" Ins-добавить, Del-удалить, мышь-редактировать"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_readOnly) {
        QLabel *note = readOnlyNote(this);
        note->setMargin(4); // the plan itself has no margin
        layout->addWidget(note);
    }
    layout->addWidget(m_surface);
    m_surface->setObjectName(QStringLiteral("plan"));
    m_surface->setAccessibleName(QStringLiteral("План корпуса"));
    m_surface->clientArea()->setAutoFillBackground(true);

    // The labels and grids stay out of m_roomItems, so a redraw of the rooms leaves them standing.
    for (int floor = floors; floor >= 1; --floor)
        drawFloor(floor);
    // Made before the first redraw, because drawRoom raises the marker after adding each room.
    m_marker = new QWidget(m_surface->clientArea());
    m_marker->setObjectName(QStringLiteral("marker"));
    m_marker->setAutoFillBackground(true);
    QPalette yellow = m_marker->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    m_marker->setPalette(yellow);
    m_marker->setGeometry(QRect(markerStart(), QSize(kCell, 4)));
    // The rooms are drawn from the plan's rows, so the reading comes first.
    m_plan.read();
    redraw();
    resize(900, 600);
    // Keys reach the window before the scroll area or any other control takes them.
    qApp->installEventFilter(this);
}

QPoint FrmVvodKomn::markerPosition() const
{
    // The position is relative to the client area, not the visible part, so scrolling does not
    // change it.
    return m_marker->pos();
}

void FrmVvodKomn::drawFloor(int floor)
{
    QWidget *client = m_surface->clientArea();
    const int top = bandTop(m_plan.floors(), floor);
    const QString k = QString::number(floor);
    auto *label = new QLabel(QStringLiteral("Этаж № ") + k, client);
    label->setObjectName(QStringLiteral("etag") + k);
    label->setFont(boldFont(0));
    label->move(kLeft, top);
    label->adjustSize();
    // One line more than there are columns, to close the last cell on the right.
    for (int i = 0; i <= kColumns; ++i)
        new DottedLine(client, QRect(kLeft + kCell * i, top + kCell, 1, kCell * kGridRows));
    // The lines are one pixel longer than the columns together, to cover the last vertical line.
    // With 3 grid rows the loop draws 5 lines: four bound the rows and the fifth lies one cell
    // below the ends of the vertical lines.
    for (int j = 0; j <= kGridRows + 1; ++j)
        new DottedLine(client, QRect(kLeft, top + kCell + kCell * j, kCell * kColumns + 1, 1));
}

// Siblings stack in the order they are made, so the box comes first, then the texts, then the
// click area. The object names are built from the room's position, not from its row number.
void FrmVvodKomn::drawRoom(int row, bool full)
{
    QWidget *client = m_surface->clientArea();
    const QPoint at = m_plan.positionOf(row);
    auto *box = new QLabel(client);
    box->setObjectName(itemName(QStringLiteral("room"), at));
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(2);
    QPalette black = box->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(black);
    box->setGeometry(boxRect(at));
    QVector<QWidget *> items{box};
    if (full) {
        const RowSet &rooms = m_plan.rooms();
        items << centredLabel(client, itemName(QStringLiteral("roomplace"), at),
                              rooms.value(row, korpus::nmest).toString(), bedsRect(at), 10)
              << centredLabel(client, itemName(QStringLiteral("roomnumber"), at),
                              rooms.value(row, korpus::ckomn).toString().trimmed(), numberRect(at), 7);
    }
    // The click area lies over the box and its bed count.
    auto *shape = new RoomShape(client, [this](QWidget *area) { openRoom(area); });
    shape->setObjectName(itemName(QStringLiteral("shaperoom"), at));
    // The area takes the box's exact rectangle: openRoom works the room's position out from it.
    shape->setGeometry(boxRect(at));
    items << shape;
    // Qt leaves a child hidden when it is added to a parent already on screen, so each item is
    // shown explicitly.
    for (QWidget *item : items)
        item->show();
    // An item left out of this list would outlive the next redraw.
    m_roomItems += items;
    // The new items were stacked on top and would cover the marker.
    m_marker->raise();
}

void FrmVvodKomn::redraw()
{
    qDeleteAll(m_roomItems);
    m_roomItems.clear();
    for (int row : m_plan.buildingRooms())
        drawRoom(row, true);
    fitSurface();
}

void FrmVvodKomn::fitSurface()
{
    // The scroll range follows the items on the surface.
    const QRect items = m_surface->clientArea()->childrenRect();
    // right() and bottom() are the last pixels inside the rectangle: items ending at x 899 need a
    // width of 900.
    m_surface->setClientSize(items.right() + 1, items.bottom() + 1);
}

// Only a stored room is drawn, and only its own items are added; the other rooms' widgets stay as
// they are.
void FrmVvodKomn::insertRoom()
{
    const QPoint at = markerPosition();
    switch (m_plan.place(at)) {
    case RoomPlan::Placed::Occupied: warn(QStringLiteral("На этом месте уже есть комната!")); break;
    case RoomPlan::Placed::Failed: break;
    case RoomPlan::Placed::Done: {
        // The box and the click area at once; the bed count and number come with the
        // next full redraw.
        const int row = m_plan.roomAt(at);
        // A negative row means that the plan has no room at this point.
        if (row >= 0)
            drawRoom(row, false);
        fitSurface();
        break;
    }
    }
}

void FrmVvodKomn::deleteRoom()
{
    const QPoint at = markerPosition();
    // The question is asked only when a room stands at the marker; on an empty cell the key does
    // nothing.
    if (m_plan.roomAt(at) < 0 || !confirmDelete())
        return;
    if (m_plan.remove(at))
        redraw();
}

void FrmVvodKomn::openRoom(QWidget *clickArea)
{
    // Undoes the 4 pixels by which a room's box lies below its position: an area at (50, 104)
    // belongs to the room at (50, 100).
    const QPoint at = clickArea->pos() - QPoint(0, 4);
    if (m_plan.roomAt(at) < 0)
        return;
    FrmKomn dialog(m_plan, at, m_readOnly, this);
    // A dialog closed in another way leaves the drawn rooms untouched.
    if (dialog.exec() == QDialog::Accepted)
        redraw();
}

// Installed on the application, the filter sees the events of all its objects. It handles key
// presses for widgets of this window alone, so the room dialog, a window of its own, keeps its
// keys. Returning true stops the key here.
bool FrmVvodKomn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget *>(watched)->window() != this)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const auto moveTo = [this](Move move) {
        m_marker->move(moveMarker(m_plan.floors(), markerPosition(), move));
        // Scrolls until the marker shows with a cell to spare at the sides and two above and
        // below, so that the neighbouring cells can be seen.
        m_surface->ensureWidgetVisible(m_marker, kCell, 2 * kCell);
    };
    switch (key->key()) {
    case Qt::Key_Left: moveTo(Move::Left); return true;
    case Qt::Key_Right: moveTo(Move::Right); return true;
    case Qt::Key_Up: moveTo(Move::Up); return true;
    case Qt::Key_Down: moveTo(Move::Down); return true;
    case Qt::Key_Insert:
        // In a read-only window the key is still swallowed, so no control gets it.
        if (!m_readOnly)
            insertRoom();
        return true;
    case Qt::Key_Delete:
        if (!m_readOnly)
            deleteRoom();
        return true;
    // Every other key does nothing here, Escape included: the editor closes by its
    // close box only.
    case Qt::Key_Escape: return true;
    // Keys not listed above go on to the widget they were sent to.
    default: return false;
    }
}

void frmvvodkomn_cs(const QString &ckorp, int floors, QWidget *parent)
{
    FrmVvodKomn editor(globals().gnsoed, ckorp, floors, parent);
    // Set before exec so that the window opens maximised; the constructor's size is then the one
    // for restoring it.
    editor.setWindowState(Qt::WindowMaximized);
    editor.exec();
}
