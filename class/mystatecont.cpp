/*
 * Builds a floor plan in the scrolled client area from a label per floor, one widget that paints
 * the rooms and a transparent surface that catches the presses. The painter points to the
 * container's own room list, so both the drawing and the lookup of a pressed room use the same
 * rooms. Presses are passed on as the container's own signal, in plan coordinates.
 */
#include "class/mystatecont.h"

#include "class/mygrid.h"
#include "class/roomplan.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

using namespace roomstate;

namespace {
// The rooms of one plan: boxes, bed cells, markers and numbers, painted where in view.
class PlanRooms : public QWidget {
public:
    PlanRooms(const QVector<PlanRoom> *rooms, QWidget *parent) : QWidget(parent), m_rooms(rooms)
    {
        setObjectName(QStringLiteral("rooms"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_number.setPointSize(7);
        m_number.setBold(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        const QRect area = event->rect();
        p.setFont(m_number);
        for (const PlanRoom &room : *m_rooms) {
            const QRect box = roomplan::boxRect(room.at);
            // The 4 pixels added above the box are also counted in the plan's extent, so the test
            // and the widget's size must change together.
            const QRect number = roomplan::numberRect(room.at);
            if (!area.intersects(box.united(number).adjusted(0, -4, 0, 0)))
                continue;
            frame(p, box, colour(Fill::White));
            for (int j = 1; j <= room.beds.size(); ++j) {
                // Beds are numbered from 1 for the rectangle helpers but stored from 0: j = 1
                // reads beds[0].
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
        // The black that stays uncovered is the border: a 20 by 10 rectangle keeps a 16 by 6
        // filling, and one only 4 pixels wide or high stays all black.
        p.fillRect(r, Qt::black);
        if (r.width() > 4 && r.height() > 4)
            p.fillRect(r.adjusted(2, 2, -2, -2), fill);
    }

    const QVector<PlanRoom> *m_rooms;
    QFont m_number;
};
} // namespace

mystatecont::mystatecont(const QString &ckorp, int floors, QVector<PlanRoom> rooms, QWidget *parent)
    : mysbcontmain(parent), m_ckorp(ckorp), m_rooms(std::move(rooms)), m_shape(nullptr)
{
    // The plan never takes the focus from the date and time fields: leaving them rebuilds.
    setFocusPolicy(Qt::NoFocus);
    QWidget *client = clientArea();
    QFont bold;
    bold.setBold(true);
    for (int k = 1; k <= floors; ++k) {
        auto *label = new QLabel(QStringLiteral("Этаж № ") + QString::number(k), client);
        label->setObjectName(QStringLiteral("label") + QString::number(k));
        label->setFont(bold);
        label->move(1, roomplan::bandTop(floors, k));
        label->adjustSize();
    }
    // The plan reaches over every floor's grid and every room, wherever it was stored.
    QRect extent(0, 0, roomplan::kLastLeft + roomplan::kCell, 1 + roomplan::kBand * std::max(floors, 0));
    for (const PlanRoom &room : m_rooms)
        extent |= roomplan::boxRect(room.at).united(roomplan::numberRect(room.at)).adjusted(0, -4, 0, 0);
    // Moves only the corner and keeps the right and bottom edges, so the widgets start at 0, 0 and
    // their pixels are plan coordinates.
    extent.setTopLeft(QPoint(0, 0));
    setClientSize(extent.width(), extent.height());
    auto *painted = new PlanRooms(&m_rooms, client);
    painted->setGeometry(extent);
    // Made after the painted rooms, so it lies above them and gets the presses.
    m_shape = new myshape(client);
    m_shape->setObjectName(QStringLiteral("myshape0"));
    m_shape->setGeometry(extent);
    connect(m_shape, &myshape::pressed, this, &mystatecont::pressed);
}

int mystatecont::roomAtPoint(const QPoint &planPoint) const
{
    return roomAt(m_rooms, pressedPosition(planPoint));
}
