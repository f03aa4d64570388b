#pragma once
// Floor plans of the buildings, without any window: the plan geometry that the room layout
// editor (FRMVVODKOMN_CS) and the room state plans share, the marker's moves, and the room
// list of the layout editor with its statements on table `korpus`.
//
// A building of F floors has one plan, its floors stacked from the highest at the top to
// floor 1 at the bottom, each in a band of 7 cells of 24 pixels: a row for the floor's
// label, then 6 rows of a 50-column grid. Rooms stand on the 1st, 3rd and 5th grid rows
// (the room rows), each with its number in the row below: 150 positions a floor. A
// position is the left and top of its cell, and a room is stored with them as x and y.

#include "core/rowset.h"
#include "core/gateway.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

namespace roomplan {

constexpr int kCell = 24;         // a cell is 24 by 24 pixels
constexpr int kBand = 7 * kCell;  // a floor's band: 168 pixels
constexpr int kColumns = 50;      // columns of a floor's grid
constexpr int kGridRows = 6;      // cell rows of a floor's grid
constexpr int kRoomRows = 3;      // rows a room can stand on, every second grid row
constexpr int kLeft = 1;          // left of column 0
constexpr int kLastLeft = kLeft + kCell * (kColumns - 1); // left of column 49: 1177

// Top of the band of floor k in a building of F floors: 1 + 168 * (F - k).
int bandTop(int floors, int floor);
// The floor a position's top lies on: F - whole part of ((y - 1) / 168).
int floorOf(int floors, int y);
// The position of a column (0 to 49) on a room row (0 to 2) of a floor.
QPoint position(int floors, int floor, int column, int roomRow);
// The room row (0 to 2) of a position's top.
int roomRowOf(int floors, int y);

// Where the four items of a room at a position stand.
QRect boxRect(const QPoint &at);      // 24 x 20 at (x, y + 4): the box and the click area
QRect bedsRect(const QPoint &at);     // the bed count inside the box, 20 wide
QRect numberRect(const QPoint &at);   // the number in the cell row below, 24 wide
// Names of the items, keyed by the position: prefix + x + "_" + y.
QString itemName(const QString &prefix, const QPoint &at);

// The marker starts on column 0 of the first room row of the highest floor: (1, 25).
QPoint markerStart();
enum class Move { Left, Right, Up, Down };
// The marker's place after an arrow key; it stays where it is at the plan's edges. Up and
// Down go from room row to room row: 48 pixels within a floor, 72 to the next floor.
QPoint moveMarker(int floors, const QPoint &at, Move move);

} // namespace roomplan

// The rooms of one building on its plan, as the layout editor works on them: the room list
// holds every room of all buildings (read when the editor opens and after each insert and
// delete); only this building's rooms count for its positions.
class RoomPlan {
public:
    // `ckorp` is taken without trailing blanks, as the buildings list stores it.
    RoomPlan(db::Connection *connection, const QString &ckorp, int floors);

    db::Connection *connection() const { return m_connection; }
    const QString &ckorp() const { return m_ckorp; }
    int floors() const { return m_floors; }

    // The room list curkorpus: ckorp, ckomn, netag, x, y, nmest, nkateg.
    const RowSet &rooms() const { return m_rooms; }
    // Reads the room list; false when the server could not answer (the list stays).
    bool read();
    // The rows of the room list that are this building's rooms.
    QVector<int> buildingRooms() const;
    // The row of this building's room at a position; -1 when none stands there.
    int roomAt(const QPoint &at) const;
    QPoint positionOf(int row) const;

    // Places a new room at a position: number "*", one bed, category 1, the position's
    // floor; then reads the room list again.
    enum class Placed { Done, Occupied, Failed };
    Placed place(const QPoint &at);
    // Removes this building's room at a position and reads the room list again. False when
    // no room stands there or the server did not remove it (told: kRoomNotRemoved, or
    // roomInUseText when stays or booking lines still name the room and no other room of
    // the building has its number).
    bool remove(const QPoint &at);
    // Sets the number (taken without surrounding blanks), beds and category of the room at
    // a position; its row of the room list follows when the server stored them. A new
    // number for a room that stays or booking lines name (and no other room of the
    // building has the old one) is Refused, told with roomInUseText.
    enum class Updated { Done, NoNumber, Refused, Failed };
    Updated update(const QPoint &at, const QString &ckomn, int nmest, const QVariant &nkateg);

private:
    // What else names a room number of this building: other rooms (twins), stays, lines.
    struct Naming {
        qint64 twins = 0;
        qint64 stays = 0;
        qint64 lines = 0;
    };
    std::optional<Naming> naming(const QString &ckomn, const QPoint &at);

    db::Connection *m_connection;
    QString m_ckorp;
    int m_floors;
    RowSet m_rooms;
};

inline const QString kRoomNotPlaced = QStringLiteral("Комната не поставлена: сервер ее не записал.");
inline const QString kRoomNotRemoved = QStringLiteral("Комната не удалена: сервер ее не удалил.");
// "Комната 101 не удалена: ее называют заселения (3), брони (1)." (`kept`: "не удалена",
// "не переименована").
QString roomInUseText(const QString &ckomn, qint64 stays, qint64 lines, const QString &kept);

// The room categories for the room dialog: ckateg and nkod of every row of `kateg`,
// ordered by code. Empty when the server could not answer.
RowSet readCategories(db::Connection *connection);
