#pragma once
// The room state view's data, without any window (FRMSTATE_CS): the building, room and
// category lists read once, the `state` answer for a moment, the fill of every bed of a
// room from its counts, the plan of one building as the window draws it, the room under a
// press, and the occupancy totals from `mainquery`.

#include "core/gateway.h"

#include <QDateTime>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

namespace roomstate {

// The state of one bed (widgets/mystatecont gives the colour the plan and the legend show
// it in). White is the plain fill of a cell whose state no count gives.
enum class Fill { White, Occupied, Waiting, Free, Booked, BookedInvoiced, BookedPaid };
// The booking kinds of `state` ("BR", "BRSO", "BRSOO") in their bed order.
inline const QStringList kBookingKinds{QStringLiteral("BR"), QStringLiteral("BRSO"), QStringLiteral("BRSOO")};

// The counts of one room at the moment; a room the answer does not name has all 0.
struct RoomCounts {
    int occupied = 0; // nzan: occupied beds to draw
    int real = 0;     // nzanreal: people actually in the room
    int waiting = 0;  // nwait
    int booked[3] = {0, 0, 0}; // nbr of "BR", "BRSO", "BRSOO"
    int free = 0;     // nsvob
};

struct Bed {
    Fill fill = Fill::White;
    std::optional<Fill> marker; // the booking kind a taken booked bed is marked with
    bool operator==(const Bed &) const = default;
};

// The beds of a room of `beds` beds in bed order. Occupied and waiting guests take the
// booked beds first as far as the counts overlap (those beds get the booking's marker),
// then the other beds in order; booked beds left show their kind, the rest are free.
QVector<Bed> bedFills(int beds, const RoomCounts &counts);
// The room's code as its label shows it: with "+" when more people are in the room than
// occupied beds drawn.
QString roomCaption(const QString &ckomn, const RoomCounts &counts);

// Within the plan: bed j (1-based) of a room at `at` with `beds` beds, 24 / beds wide
// inside the room's box; the marker over it, a line 4 pixels thick just above the box.
int bedWidth(int beds);
QRect bedRect(const QPoint &at, int beds, int j);
QRect markerRect(const QPoint &at, int beds, int j);

// The position a press at a point of the plan looks for: the top left of its grid square.
QPoint pressedPosition(const QPoint &planPoint);

// The `state` answer for one moment, by building and room (codes without trailing blanks).
class RoomStates {
public:
    // Reads the four results; for each room the first row (of each kind) counts.
    void read(const QVector<db::ResultSet> &sets);
    RoomCounts counts(const QString &ckorp, const QString &ckomn) const;

private:
    QHash<QString, RoomCounts> m_rooms;
};
// Calls `state` for a moment; nothing when the server could not answer (told to the error
// handler unless `report` is false).
std::optional<RoomStates> readStates(db::Connection *connection, const QDateTime &moment, bool report = true);

struct Building {
    QString ckorp; // without trailing blanks
    int netag = 0;
};
struct Room {
    QString ckorp;
    QString ckomn;
    QPoint at;
    int nmest = 0;
    QVariant nkateg;
};
struct Category {
    QString ckateg;
    int nkod = 0;
};

// The three lists of the window, read once when it opens.
struct Lists {
    QVector<Building> buildings; // by code
    QVector<Room> rooms;
    QVector<Category> categories; // by code
    // False when the server could not give one of them (the error handler has said why,
    // unless `report` is false); the lists are then as they were.
    bool read(db::Connection *connection, bool report = true);
};

// A room as its building's plan shows it.
struct PlanRoom {
    QPoint at;
    QString ckomn;
    QString caption;
    int nmest = 0;
    QVector<Bed> beds;
};
// The plan of one building: its rooms, restricted to one category when `category` is set.
// Without states (no moment) every bed keeps the plain white fill.
QVector<PlanRoom> buildingPlan(const Lists &lists, const QString &ckorp, std::optional<int> category,
                               const RoomStates *states);
// The room of the plan standing exactly at a position; -1 when none.
int roomAt(const QVector<PlanRoom> &plan, const QPoint &position);

// Occupancy of one building at a moment.
struct Occupancy {
    QString ckorp;
    int taken = 0; // guests in the building's stays
    int beds = 0;  // all its beds, whatever category
};
// One line per listed building with rooms, in the building list's order; `stays` holds
// the rows of `mainquery` (one per voucher of a stay), counted as distinct guests.
QVector<Occupancy> occupancy(const Lists &lists, const db::ResultSet &stays);
// The percentage in 5 characters with as many of its 2 decimals as fit (0 for no beds).
QString percentText(int taken, int beds);
// The text of the totals box: a line per building, each ended by a carriage return, and
// the totals line.
QString totalsText(const QVector<Occupancy> &buildings);
// Calls `mainquery` for the moment and gives the totals text; nothing when the server
// could not answer.
std::optional<QString> readTotals(db::Connection *connection, const Lists &lists, const QDateTime &moment);

} // namespace roomstate
