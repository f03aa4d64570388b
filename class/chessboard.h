#pragma once
// The chessboard's data, without any window: the grid table of every building page
// (curfull1, curfull2, ... in the server's order of the building list), the cell update
// that keeps it current with this workstation's changes and writes them to the change log
// `mylog`, and the refresh that takes in the other workstations' changes from that log.

#include "class/meststate.h"
#include "data/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The grid table of one building page: a row per room in ascending order of room code,
// a cell text per day of the period.
class ChessTable {
public:
    QString name;    // "curfull" + page number: the change log names the table by it
    QString caption; // "Корпус " + building code
    QString ckorp;   // building code without surrounding blanks

    int rowCount() const { return m_ckomn.size(); }
    int dayCount() const { return m_days.size(); }
    const QVector<QDate> &days() const { return m_days; }
    QDate day(int column) const { return m_days.at(column); }

    // Room code as the table holds it: padded with blanks to its width of 5.
    const QString &ckomn(int row) const { return m_ckomn.at(row); }
    int nmest(int row) const { return m_nmest.at(row); }
    const QString &cell(int row, int column) const { return m_cells.at(row * dayCount() + column); }
    void setCell(int row, int column, const QString &text) { m_cells[row * dayCount() + column] = text; }

    // Field names in order: ckomn, D_YYYYMMDD per day, nmest.
    QStringList fieldNames() const;
    // The column of a day, or of a day field "D_YYYYMMDD"; -1 when the table has none.
    int dayColumn(const QDate &day) const;
    int dayColumn(const QString &fieldName) const;
    // The first row whose room code equals `room`, trailing blanks ignored; -1 when none.
    int roomRow(const QString &room) const;

    // The grid table of one building: `rooms` are (room code, beds) in any order.
    void build(const QVector<QDate> &days, QVector<QPair<QString, int>> rooms);
    // Stores the day's cell text for every row of the room (a room code may repeat).
    void fill(const QString &room, const QDate &day, const QString &text);
    // Every row of the room: a room code placed twice on a plan has two rows.
    QVector<int> rowsOf(const QString &room) const { return m_rowsOfRoom.value(room.trimmed()); }

private:
    QVector<QDate> m_days;
    QVector<QString> m_ckomn;
    QVector<int> m_nmest;
    QVector<QString> m_cells; // row by row
    QHash<QString, QVector<int>> m_rowsOfRoom;
};

// Field name of a day: "D_" + YYYYMMDD.
QString dayField(const QDate &day);
// Colour of a day cell by the beds of its room: green free, yellow partly taken, red full.
enum class CellColour { Green, Yellow, Red };
CellColour cellColour(const QString &text, int nmest);

// A parsed cell update event of the change log.
struct CellEvent {
    QString table;
    QString field;
    QString text;
    QString room;
};
// The event text of a changed cell.
QString cellEventText(const QString &table, const QString &field, const QString &text, const QString &room);
// Reads an event text that has exactly the cell update form; false for anything else.
bool readCellEvent(const QString &event, CellEvent *out);

inline const QString kOpenEvent = QStringLiteral("openfrmchess");

// One part of a room's cells raised or lowered over an interval, for the cell update.
struct CellChange {
    QString ckorp;
    QString ckomn;
    CellPart part = CellPart::Occupied;
    int delta = 0;
    QDate d0;
    QDateTime start;
    QDateTime end;
};

// The periods a chessboard is built for: days of the years 2000 to 2099 (the years of the
// desk's stays and bookings), at most three years long, so that a year typed wrongly never
// asks the server for a board of centuries. The server refuses any other period too.
inline const QString kChessPeriodRule =
    QStringLiteral("Период шахматки — не длиннее трёх лет, с 01.01.2000 по 31.12.2099.");
// True for such a period; a last day before the first (no day columns) is one too.
bool chessPeriodAllowed(const QDate &first, const QDate &last);
// What the clerk is told of a period that is not such a one.
QString chessPeriodRefusal(const QDate &first, const QDate &last);
// What the stays and booking lines add to one room's cells: days first..last of the
// period (as column numbers) count `zan` occupied and `bron` booked beds more.
struct CellSpan {
    int first = 0;
    int last = 0;
    int zan = 0;
    int bron = 0;
};
// The cell texts of one room over `days` days from its spans: running sums of the changes
// at each span's first day and after its last.
QVector<QString> cellTexts(const QVector<CellSpan> &spans, int days);

class Chessboard {
public:
    // Works on `connection` and writes the change log as `workstation`.
    Chessboard(db::Connection *connection, const QString &workstation);

    // Opening: the "openfrmchess" row, the building and room lists and the stays and
    // booking lines overlapping the period (procedure chessboard_spans, one row each),
    // from which the grid tables get the same cells as the chessboard procedure gives.
    // An empty period (last day before the first) gives tables without day fields. False
    // when a statement failed, or when the period is not one a chessboard is built for:
    // then the clerk is told the rule and nothing is asked of the server.
    bool open(const QDate &first, const QDate &last);

    const QVector<QDate> &days() const { return m_days; }
    int pageCount() const { return m_tables.size(); }
    ChessTable &table(int page) { return m_tables[page]; }
    const ChessTable &table(int page) const { return m_tables[page]; }
    // The page whose caption, from its 8th character on, equals the building code; -1 when none.
    int pageOfBuilding(const QString &ckorp) const;
    // The page whose grid table has this name; -1 when none.
    int pageOfTable(const QString &name) const;

    // Raises or lowers one part of a room's cells over the days whose noon lies within the
    // interval: the first day is d0 when its noon is at or after `start`, otherwise the
    // next day; the last is the last whose noon is at or before `end`. Days outside the
    // period are passed over. The changed cells are written to the change log in one
    // statement; `logged`, when given, is false when the log did not take them (the failure
    // handler has said why), though the cells have changed. Returns the page changed, -1
    // when nothing was.
    int cellUpdate(const QString &ckorp, const QString &ckomn, CellPart part, int delta, const QDate &d0,
                   const QDateTime &start, const QDateTime &end, bool *logged = nullptr);
    // The cell updates of one stored change (an edited booking line takes its beds off one
    // room and puts them on another), their change-log rows all in one statement. Returns
    // the pages changed.
    QVector<int> cellUpdate(const QVector<CellChange> &changes, bool *logged = nullptr);

    // Takes in the other workstations' cell events of the day written after this
    // workstation's latest own row of the day (nothing before it has any). Returns how
    // many cells were stored.
    int refresh();

private:
    // Change-log rows of this workstation, stamped by the server's clock; false when the
    // server did not store them.
    void writeLog(const QString &event);
    bool writeLog(const QStringList &events);
    // Changes the cells of one change and appends their events; the page, -1 when nothing changed.
    int changeCells(const CellChange &change, QStringList *events);
    // The grid tables from the building and room lists and the spans (ckorp, ckomn, i0,
    // i1, zan, bron as chessboard_spans answers).
    void build(const QStringList &buildings, const db::ResultSet &rooms, const db::ResultSet &spans);

    db::Connection *m_connection;
    QString m_workstation;
    QVector<QDate> m_days;
    QVector<ChessTable> m_tables;
};

// Who is in a room or booked for it on a day, as the lines the clerk reads: the bookings
// not ended by the day's noon and the stays covering that noon, by start and then kind.
// Nothing when the server could not answer (its error handler has said why).
std::optional<QString> roomOccupants(db::Connection *connection, const QString &ckorp, const QString &ckomn, const QDate &day);
// The same list at any moment: the bookings not ended by it and the stays covering it (the
// floor plans' middle button, at the room state window's date and time).
std::optional<QString> roomOccupants(db::Connection *connection, const QString &ckorp, const QString &ckomn,
                                     const QDateTime &moment);
