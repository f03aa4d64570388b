/*
 * Draws the rooms of a plan and moves a key cursor over them. The constructor lays floor labels, a
 * painting widget and a shape widget over one client area; the shape on top hands in presses and
 * cursor keys, while the painter reads the same room list. Room positions stay in unzoomed plan
 * units, and setZoom() scales what is shown. The cursor is held as a rectangle in the shape, so
 * cursorRoom() finds its room again by position.
 */
#include "widgets/mystatecont.h"

#include "widgets/mygrid.h"
#include "core/roomplan.h"
#include "widgets/zoom.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace roomstate {

QColor colour(Fill fill)
{
    switch (fill) {
    case Fill::White: return QColor(255, 255, 255);
    case Fill::Occupied: return QColor(255, 0, 0);
    case Fill::Waiting: return QColor(255, 255, 0);
    case Fill::Free: return QColor(0, 255, 0);
    case Fill::Booked: return QColor(128, 255, 255);
    case Fill::BookedInvoiced: return QColor(128, 128, 255);
    case Fill::BookedPaid: return QColor(0, 0, 255);
    }
    return QColor(255, 255, 255);
}

} // namespace roomstate

using namespace roomstate;

namespace {
// The rooms of one plan: boxes, bed cells, markers and numbers, painted where in view.
class PlanRooms : public QWidget {
public:
    // Keeps only the address of the caller's list, so the list must outlive this widget; each
    // paint reads its current contents.
    PlanRooms(const QVector<PlanRoom> *rooms, QWidget *parent) : QWidget(parent), m_rooms(rooms)
    {
        setObjectName(QStringLiteral("rooms"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_number.setPointSize(7);
        m_number.setBold(true);
    }

    double zoom = 1.0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.scale(zoom, zoom);
        // The painter is scaled, so the area to repaint is taken back to plan units before it is
        // compared with the rooms.
        const QRect area = zoom::unscaled(event->rect(), zoom);
        p.setFont(m_number);
        for (const PlanRoom &room : *m_rooms) {
            const QRect box = roomplan::boxRect(room.at);
            const QRect number = roomplan::numberRect(room.at);
            if (!area.intersects(box.united(number).adjusted(0, -4, 0, 0)))
                continue;
            frame(p, box, colour(Fill::White));
            for (int j = 1; j <= room.beds.size(); ++j) {
                const Bed &bed = room.beds[j - 1];
                frame(p, bedRect(room.at, room.nmest, j), colour(bed.fill));
                if (bed.marker)
                    p.fillRect(markerRect(room.at, room.nmest, j), colour(*bed.marker));
            }
            p.setPen(Qt::black);
            p.drawText(number, Qt::AlignHCenter | Qt::AlignTop, room.caption);
        }
    }

private:
    // A filled rectangle with a black border 2 pixels wide inside its edges.
    static void frame(QPainter &p, const QRect &r, const QColor &fill)
    {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        p.fillRect(r, Qt::black);
        // A 10 by 10 rectangle keeps a 6 by 6 fill; at 4 or less in either direction the borders
        // meet and it stays black.
        if (r.width() > 4 && r.height() > 4)
            p.fillRect(r.adjusted(2, 2, -2, -2), fill);
    }

    const QVector<PlanRoom> *m_rooms;
    QFont m_number;
};

// Reading order: by top, then by left.
bool before(const QPoint &a, const QPoint &b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}
} // namespace

mystatecont::mystatecont(const QString &ckorp, int floors, QVector<PlanRoom> rooms, QWidget *parent)
    : mysbcontmain(parent), m_ckorp(ckorp), m_rooms(std::move(rooms)), m_shape(nullptr)
{
    // The plan never takes the focus from the date and time fields: leaving them rebuilds.
    setFocusPolicy(Qt::NoFocus);
    QWidget *client = clientArea();
    m_floorFont.setBold(true);
    for (int k = 1; k <= floors; ++k) {
        auto *label = new QLabel(QStringLiteral("Этаж № ") + QString::number(k), client);
        label->setObjectName(QStringLiteral("label") + QString::number(k));
        label->setFont(m_floorFont);
        label->move(1, roomplan::bandTop(floors, k));
        label->adjustSize();
        m_floorLabels.append(label);
    }
    // The plan reaches over every floor's grid and every room, wherever it was stored.
    QRect extent(0, 0, roomplan::kLastLeft + roomplan::kCell, 1 + roomplan::kBand * std::max(floors, 0));
    for (const PlanRoom &room : m_rooms)
        extent |= roomplan::boxRect(room.at).united(roomplan::numberRect(room.at)).adjusted(0, -4, 0, 0);
    // Moves only the corner: a top at -4 becomes 0 while right and bottom stay, so width and
    // height count from the plan's origin.
    extent.setTopLeft(QPoint(0, 0));
    m_extent = extent;
    // Unlike m_extent, this covers only the labels and rooms present, without the empty floor
    // grid.
    for (const QLabel *label : std::as_const(m_floorLabels))
        m_used |= label->geometry();
    for (const PlanRoom &room : m_rooms)
        m_used |= roomplan::boxRect(room.at).united(roomplan::numberRect(room.at));
    m_used.setTopLeft(QPoint(0, 0));
    setClientSize(extent.width(), extent.height());
    // Siblings made later lie on top, so the shape has to be created after the painter and the
    // labels.
    m_painted = new PlanRooms(&m_rooms, client);
    m_painted->setGeometry(extent);
    m_shape = new myshape(client);
    m_shape->setObjectName(QStringLiteral("myshape0"));
    m_shape->setAccessibleName(QStringLiteral("План корпуса ") + ckorp.trimmed());
    m_shape->setGeometry(extent);
    connect(m_shape, &myshape::pressed, this, &mystatecont::pressed);
    connect(m_shape, &myshape::cursorKey, this, &mystatecont::cursorKey);
}

int mystatecont::roomAtPoint(const QPoint &planPoint) const
{
    return roomAt(m_rooms, pressedPosition(planPoint));
}

double mystatecont::zoom() const
{
    return m_shape->zoom();
}

void mystatecont::setZoom(double scale)
{
    const QRect shown = zoom::scaled(m_extent, scale);
    setClientSize(shown.width(), shown.height());
    static_cast<PlanRooms *>(m_painted)->zoom = scale;
    m_painted->setGeometry(shown);
    m_painted->update();
    m_shape->setZoom(scale, m_extent.size());
    QFont font = m_floorFont;
    font.setPointSizeF(m_floorFont.pointSizeF() * scale);
    for (QLabel *label : m_floorLabels) {
        // The floor is read back from the object name: label3 without its first five letters gives
        // 3, so renaming the labels would misplace them.
        const int floor = label->objectName().mid(5).toInt();
        label->setFont(font);
        label->move(zoom::scaled(QRect(1, roomplan::bandTop(m_floorLabels.size(), floor), 1, 1), scale).topLeft());
        label->adjustSize();
    }
}

bool mystatecont::setCursorRoom(const QPoint &at)
{
    const int i = roomAt(m_rooms, at);
    if (i < 0)
        return false;
    m_shape->setKeyCursor(roomplan::boxRect(m_rooms[i].at));
    return true;
}

int mystatecont::cursorRoom() const
{
    const QRect cursor = m_shape->keyCursor();
    return cursor.isEmpty() ? -1 : roomAtPoint(cursor.center());
}

void mystatecont::cursorKey(int key)
{
    if (m_rooms.isEmpty())
        return;
    // Sorts indices, not rooms, so that m_rooms keeps its order and its indices stay valid.
    QVector<int> order(m_rooms.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](int a, int b) { return before(m_rooms[a].at, m_rooms[b].at); });
    const int current = cursorRoom();
    const int place = order.indexOf(current);
    // With no room under the cursor, place is -1 and the first room in reading order is taken
    // whatever the key; Home relies on the same default.
    int next = order.first();
    if (place >= 0) {
        switch (key) {
        case Qt::Key_End: next = order.last(); break;
        // At the last of 5 rooms min(4 + 1, 4) stays at 4: the ends do not wrap.
        case Qt::Key_Right: next = order[std::min(place + 1, int(order.size()) - 1)]; break;
        case Qt::Key_Left: next = order[std::max(place - 1, 0)]; break;
        case Qt::Key_Up:
        case Qt::Key_PageUp: next = nearestInRow(current, -1); break;
        case Qt::Key_Down:
        case Qt::Key_PageDown: next = nearestInRow(current, 1); break;
        case Qt::Key_Home: break;
        default: next = current; break;
        }
    }
    m_shape->setKeyCursor(roomplan::boxRect(m_rooms[next].at));
}

int mystatecont::nearestInRow(int from, int direction) const
{
    // The nearest row of rooms above (-1) or below (1), and in it the room nearest across.
    const QPoint at = m_rooms[from].at;
    int best = from;
    QPair<int, int> bestGap(std::numeric_limits<int>::max(), 0);
    for (int i = 0; i < m_rooms.size(); ++i) {
        const int dy = (m_rooms[i].at.y() - at.y()) * direction;
        // Pairs compare the row distance first: going up from (100, 200), a room at (160, 150)
        // with gap (50, 60) beats one at (100, 100) with gap (100, 0).
        const QPair<int, int> gap(dy, std::abs(m_rooms[i].at.x() - at.x()));
        // A dy of 0 or less leaves out the starting row and those on the other side; when nothing
        // qualifies, the starting room is returned and the cursor stays.
        if (dy > 0 && gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}
