#pragma once
// The chessboard's data, without any window: the grid table of every building page
// (curfull1, curfull2, ... in the server's order of the building list), the cell update
// that shows this workstation's changes at once and writes them to the change log `mylog`
// (which desks of earlier versions replay), and the refresh that learns from the server's
// change feed which rooms and days any desk changed and reads their cells again.

#include "core/changefeed.h"
#include "core/meststate.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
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

// The event text of a changed cell.
QString cellEventText(const QString &table, const QString &field, const QString &text, const QString &room);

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
    // room and puts them on another), their change-log rows all in one statement; with
    // `writeLog` false none are written (the procedure that stored the change wrote them).
    // Returns the pages changed.
    QVector<int> cellUpdate(const QVector<CellChange> &changes, bool *logged = nullptr, bool writeLog = true);
    // The change-log events the cell update of `changes` writes, in order, without changing a
    // cell: handed to the procedure that stores the change, which writes them with it.
    QStringList logEvents(const QVector<CellChange> &changes) const;
    const QString &workstation() const { return m_workstation; }

    // What a refresh did: nothing when the server could not answer.
    struct Refreshed {
        bool ok = false;
        bool rebuilt = false; // every table was built again (the rooms or buildings changed)
        QVector<int> pages;   // the pages whose cells changed
        int cells = 0;        // how many cells changed
    };
    // Takes in every desk's changes since the last refresh (or the opening): the rooms and
    // days the change feed names are read again from the server, so that the cells equal
    // those of a fresh opening. Rooms or buildings changed (or more changed than is worth
    // reading room by room, or the feed lost rows unread) build every table again. With
    // `report`, a failed statement goes to the failure handler; without it, the next
    // refresh tries again.
    Refreshed refresh(bool report = true);

private:
    // Change-log rows of this workstation, stamped by the server's clock; false when the
    // server did not store them.
    void writeLog(const QString &event);
    bool writeLog(const QStringList &events);
    // One cell a change sets: its page, row, column and new text.
    struct CellWrite {
        int page = 0;
        int row = 0;
        int column = 0;
        QString text;
    };
    // The cells the changes set, in order, each change on the texts the ones before it left.
    QVector<CellWrite> cellWrites(const QVector<CellChange> &changes) const;
    QString eventOf(const CellWrite &write) const;
    // The building and room lists and the spans of the period, into new grid tables.
    bool load(const QDate &first, const QDate &last, bool report);
    db::QueryResult exec(const QString &sql, const db::Params &params, bool report);
    // Reads the cells of some rooms again, each over days of its own: (page, row) -> the
    // first and last column. Returns the cells changed and adds the pages to `pages`.
    int reread(const QMap<QPair<int, int>, QPair<int, int>> &rooms, bool report, QVector<int> *pages, bool *ok);
    // The grid tables from the building and room lists and the spans (ckorp, ckomn, i0,
    // i1, zan, bron as chessboard_spans answers).
    void build(const QStringList &buildings, const db::ResultSet &rooms, const db::ResultSet &spans);

    db::Connection *m_connection;
    QString m_workstation;
    QVector<QDate> m_days;
    QVector<ChessTable> m_tables;
    ChangeFeed m_feed;
};

// More rooms than this changed at once are read with the whole period, not room by room.
inline constexpr int kMaxRoomsReread = 200;

// Who is in a room or booked for it on a day, as the lines the clerk reads: the bookings
// not ended by the day's noon and the stays covering that noon, by start and then kind.
// Nothing when the server could not answer (its error handler has said why).
std::optional<QString> roomOccupants(db::Connection *connection, const QString &ckorp, const QString &ckomn, const QDate &day);
// The same list at any moment: the bookings not ended by it and the stays covering it (the
// floor plans' middle button, at the room state window's date and time).
std::optional<QString> roomOccupants(db::Connection *connection, const QString &ckorp, const QString &ckomn,
                                     const QDateTime &moment);
