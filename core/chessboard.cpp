/*
 * Keeps an in-memory grid of rooms by days for each building, with one text per cell that counts
 * the occupied and booked beds. Opening reads buildings, rooms and spans from the server, turns
 * the spans into cell texts by running sums and replaces the grids. Later changes arrive two ways:
 * cellUpdate alters cells locally and can log them, while refresh follows the change feed and
 * reads the affected rooms again. All of these share m_days and m_tables, where a column number is
 * an offset from the first day and a page number is a building's place in the sorted list, so open
 * must succeed before cells can be addressed.
 */
#include "core/chessboard.h"

#include "core/dialogs.h"
#include "core/errlog.h"
#include "core/fields/korpus.h"
#include "core/proc_cs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

using namespace fields;

namespace {
// The hour that decides whether a day counts: cellWrites tests each day's noon against the
// interval, and the day form of roomOccupants asks about this moment.
const QTime kNoon(12, 0, 0);
constexpr int kRoomWidth = 5;

// Gives the key of m_rowsOfRoom, so that "12" and the padded "12   " find the same rows. Only
// blanks at the end go; Chessboard::build hands over codes already trimmed, which keeps these keys
// equal to the ones rowsOf looks up.
QString withoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}
} // namespace

// ChessTable::dayColumn parses this same form back, so the prefix and the date format must change
// in both places together.
QString dayField(const QDate &day)
{
    return QStringLiteral("D_") + day.toString(QStringLiteral("yyyyMMdd"));
}

// The empty cell is tested first, so a room with nothing in it is green whatever its number of
// beds. With 3 beds, 1 occupied and 1 booked leave 1 free, which is yellow; 1 occupied and 2
// booked leave 0, which is red, and so does a count above the beds.
CellColour cellColour(const QString &text, int nmest)
{
    const meststate m = meststate::read(text);
    if (m.zan == 0 && m.bron == 0)
        return CellColour::Green;
    return nmest - m.zan - m.bron > 0 ? CellColour::Yellow : CellColour::Red;
}

// ---------------------------------------------------------------------------------------
// The grid table

QStringList ChessTable::fieldNames() const
{
    QStringList names{korpus::ckomn};
    for (const QDate &day : m_days)
        names << dayField(day);
    names << korpus::nmest;
    return names;
}

// Relies on m_days being consecutive days, as Chessboard::load makes them: the distance from the
// first day is then the column. In a period from 1 June, 4 June is column 3.
int ChessTable::dayColumn(const QDate &day) const
{
    if (m_days.isEmpty() || !day.isValid())
        return -1;
    const qint64 column = m_days.first().daysTo(day);
    // The range is checked on the 64-bit distance before narrowing, so a far-off date gives -1 and
    // not a wrapped column.
    return column >= 0 && column < m_days.size() ? int(column) : -1;
}

int ChessTable::dayColumn(const QString &fieldName) const
{
    // The anchors demand the whole name, so other fields such as ckomn or nmest give -1. Eight
    // digits that are no real date, as in D_20240231, pass the pattern but parse to an invalid
    // date, which the other overload answers with -1.
    static const QRegularExpression form(QStringLiteral("\\AD_[0-9]{8}\\z"));
    if (!form.match(fieldName).hasMatch())
        return -1;
    return dayColumn(QDate::fromString(fieldName.mid(2), QStringLiteral("yyyyMMdd")));
}

int ChessTable::roomRow(const QString &room) const
{
    const auto it = m_rowsOfRoom.constFind(withoutTrailingBlanks(room));
    // Taking the first element needs no test for an empty list, because build creates a key only
    // while appending a row to it.
    return it == m_rowsOfRoom.constEnd() ? -1 : it->first();
}

void ChessTable::build(const QVector<QDate> &days, QVector<QPair<QString, int>> rooms)
{
    // A stable sort leaves rows with equal codes in the order they were given, so a repeated room
    // keeps its first row first.
    std::stable_sort(rooms.begin(), rooms.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_days = days;
    m_ckomn.clear();
    m_nmest.clear();
    m_rowsOfRoom.clear();
    for (const auto &[code, beds] : rooms) {
        // The size before the append below is the index this row is about to get, so this line has
        // to come before it.
        m_rowsOfRoom[withoutTrailingBlanks(code)].append(m_ckomn.size());
        // Padding only lengthens: a code longer than the width is kept whole.
        m_ckomn.append(code.leftJustified(kRoomWidth, u' '));
        m_nmest.append(beds);
    }
    // Cells are laid out row after row, rows times days, as cell and setCell compute them. They
    // hold null texts until someone fills them.
    m_cells = QVector<QString>(m_ckomn.size() * m_days.size());
}

void ChessTable::fill(const QString &room, const QDate &day, const QString &text)
{
    const int column = dayColumn(day);
    const auto it = m_rowsOfRoom.constFind(withoutTrailingBlanks(room));
    if (column < 0 || it == m_rowsOfRoom.constEnd())
        return;
    for (int row : *it)
        setCell(row, column, text);
}

// ---------------------------------------------------------------------------------------
// Change-log events

QString cellEventText(const QString &table, const QString &field, const QString &text, const QString &room)
{
    // An event reads like: update curfull1 set D_20240601='...' where ckomn='12   '. The room is
    // written as passed in, and eventOf passes the padded code.
    return QStringLiteral("update ") + table + QStringLiteral(" set ") + field + QStringLiteral("='") + text +
           QStringLiteral("' where ckomn='") + room + u'\'';
}

// ---------------------------------------------------------------------------------------
// The chessboard

Chessboard::Chessboard(db::Connection *connection, const QString &workstation)
    : m_connection(connection), m_workstation(workstation), m_feed(connection)
{
}

// The connection is not tested for null here; open and refresh do that before anything reaches
// this call.
db::QueryResult Chessboard::exec(const QString &sql, const db::Params &params, bool report)
{
    return report ? m_connection->exec(sql, params) : m_connection->tryExec(sql, params);
}

// The result is dropped, so an opening goes on even when its log row was not stored.
void Chessboard::writeLog(const QString &event)
{
    writeLog(QStringList{event});
}

bool Chessboard::writeLog(const QStringList &events)
{
    if (!m_connection)
        return false;
    // One statement for all the rows of a change, in their order: one round trip, stored
    // together or not at all, and one error when the server cannot be reached.
    const QStringList rows(events.size(), QStringLiteral("(NOW(), ?, ?)"));
    db::Params params;
    // Each event adds two values, matching the two placeholders of its row: two events bind
    // workstation, first event, workstation, second event. At least one event is needed to form a
    // valid statement; cellUpdate returns earlier when it has none.
    for (const QString &event : events)
        params << db::Param::text(m_workstation) << db::Param::text(event);
    return m_connection->exec(QStringLiteral("INSERT INTO mylog (dt, `user`, event) VALUES ") + rows.join(u", "), params)
        .ok;
}

bool chessPeriodAllowed(const QDate &first, const QDate &last)
{
    // An invalid or reversed period passes because load makes no day columns from it and does not
    // ask for spans.
    if (!first.isValid() || !last.isValid() || last < first)
        return true;
    // The limit excludes the anniversary itself: from 01.01.2024 the last day allowed is
    // 31.12.2026. Checking one year at each end is enough, since the dates are known to be in
    // order here.
    return first.year() >= 2000 && last.year() <= 2099 && last < first.addYears(3);
}

QString chessPeriodRefusal(const QDate &first, const QDate &last)
{
    return QStringLiteral("Шахматка за период с %1 по %2 не строится.\n").arg(showDate(first), showDate(last)) +
           kChessPeriodRule;
}

QVector<QString> cellTexts(const QVector<CellSpan> &spans, int days)
{
    // These hold changes, not totals, so a span costs four additions however long it is. The extra
    // slot takes the closing change of a span that ends on the last day.
    QVector<int> dz(days + 1);
    QVector<int> db(days + 1);
    for (const CellSpan &s : spans) {
        // Spans are cut to the days asked for; one lying wholly outside ends up with first above
        // last and is skipped.
        const int first = std::max(s.first, 0);
        const int last = std::min(s.last, days - 1);
        if (first > last)
            continue;
        dz[first] += s.zan;
        db[first] += s.bron;
        dz[last + 1] -= s.zan;
        db[last + 1] -= s.bron;
    }
    static const QString nothing = meststate{}.text();
    QVector<QString> texts(days, nothing);
    meststate m;
    // Over 5 days, one occupied bed on days 0 to 2 and two booked on days 2 to 3 give 1/0, 1/0,
    // 1/2, 0/2 and then nothing. Only day 1 has no change, so it copies the text of day 0.
    for (int i = 0; i < days; ++i) {
        m.zan += dz[i];
        m.bron += db[i];
        // Days that count the same share one text.
        if (dz[i] != 0 || db[i] != 0)
            texts[i] = m.zan == 0 && m.bron == 0 ? nothing : m.text();
        else if (i > 0)
            texts[i] = texts[i - 1];
    }
    return texts;
}

bool Chessboard::open(const QDate &first, const QDate &last)
{
    if (!m_connection)
        return false;
    // Refused before the log row and before any statement, so the tables already open stay as they
    // were.
    if (!chessPeriodAllowed(first, last)) {
        dialogs().message(chessPeriodRefusal(first, last) + QStringLiteral("\nИзмените период в окне \"ВВОД ДАТ\"."),
                          kProgramTitle);
        return false;
    }
    writeLog(kOpenEvent);
    return load(first, last, true);
}

bool Chessboard::load(const QDate &first, const QDate &last, bool report)
{
    // The feed is taken up before the rooms are read: a change that commits in between is
    // read again by the next refresh, never missed.
    if (!m_feed.start(report))
        return false;
    // The building order is the page order, which every workstation must share: the
    // change log names grid tables by page number.
    const db::QueryResult buildings = exec(QStringLiteral("SELECT ckorp FROM korpstat ORDER BY ckorp"), {}, report);
    if (!buildings.ok)
        return false;
    const db::QueryResult rooms = exec(QStringLiteral("SELECT ckorp, ckomn, nmest FROM korpus"), {}, report);
    if (!rooms.ok)
        return false;
    db::QueryResult spans;
    if (first.isValid() && last.isValid() && first <= last) {
        spans = exec(QStringLiteral("CALL chessboard_spans(?, ?)"), {db::Param::date(first), db::Param::date(last)},
                     report);
        if (!spans.ok)
            return false;
    }
    QVector<QDate> days;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1))
        days.append(d);
    // Replaced only after all the statements have succeeded. A failed load thus leaves the old
    // days together with the old tables, whose column numbers depend on them.
    m_days = days;
    QStringList codes;
    for (const auto &row : buildings.first().rows)
        codes << row.value(0).toString();
    build(codes, rooms.first(), spans.first());
    return true;
}

void Chessboard::build(const QStringList &buildings, const db::ResultSet &rooms, const db::ResultSet &spans)
{
    m_tables.clear();
    m_tables.resize(buildings.size());
    // Codes are trimmed both when stored and when looked up, so blank padding in one server list
    // cannot part a room from its building.
    QHash<QString, int> pageOf;
    for (int i = 0; i < buildings.size(); ++i) {
        ChessTable &t = m_tables[i];
        t.ckorp = buildings[i].trimmed();
        t.name = QStringLiteral("curfull%1").arg(i + 1);
        t.caption = QStringLiteral("Корпус ") + t.ckorp;
        pageOf.insert(t.ckorp, i);
    }

    QVector<QVector<QPair<QString, int>>> roomsOf(buildings.size());
    const int rKorp = rooms.column(korpus::ckorp);
    const int rKomn = rooms.column(korpus::ckomn);
    const int rMest = rooms.column(korpus::nmest);
    for (const auto &row : rooms.rows) {
        const int page = pageOf.value(row.value(rKorp).toString().trimmed(), -1);
        // Rooms of a building absent from the building list have no page and are left out.
        if (page >= 0)
            roomsOf[page].append({row.value(rKomn).toString().trimmed(), row.value(rMest).toInt()});
    }
    for (int i = 0; i < m_tables.size(); ++i)
        m_tables[i].build(m_days, roomsOf[i]);

    // The spans of every room, kept at the room's first row.
    QVector<QVector<QVector<CellSpan>>> spansOf(m_tables.size());
    for (int i = 0; i < m_tables.size(); ++i)
        spansOf[i].resize(m_tables[i].rowCount());
    const int cKorp = spans.column(korpus::ckorp);
    const int cKomn = spans.column(korpus::ckomn);
    const int cFirst = spans.column(QStringLiteral("i0"));
    const int cLast = spans.column(QStringLiteral("i1"));
    const int cZan = spans.column(QStringLiteral("zan"));
    const int cBron = spans.column(QStringLiteral("bron"));
    // When no spans were asked for, the columns are missing and this block is passed over; the
    // rooms then simply have empty span lists.
    if (cKorp >= 0 && cKomn >= 0 && cFirst >= 0 && cLast >= 0 && cZan >= 0 && cBron >= 0) {
        for (const auto &row : spans.rows) {
            const int page = pageOf.value(row.value(cKorp).toString().trimmed(), -1);
            if (page < 0)
                continue;
            const int r = m_tables[page].roomRow(row.value(cKomn).toString());
            if (r >= 0)
                spansOf[page][r].append(CellSpan{int(row.value(cFirst).toLongLong()), int(row.value(cLast).toLongLong()),
                                                 int(row.value(cZan).toLongLong()),
                                                 int(row.value(cBron).toLongLong())});
        }
    }
    for (int i = 0; i < m_tables.size(); ++i) {
        ChessTable &t = m_tables[i];
        for (int r = 0; r < t.rowCount(); ++r) {
            if (t.roomRow(t.ckomn(r)) != r)
                continue; // a second place of a room: filled with its first
            // Rooms without spans go through here as well: cellTexts returns a text for each day,
            // which replaces the null texts left by ChessTable::build.
            const QVector<QString> texts = cellTexts(spansOf[i][r], t.dayCount());
            for (int row : t.rowsOf(t.ckomn(r)))
                for (int d = 0; d < texts.size(); ++d)
                    t.setCell(row, d, texts[d]);
        }
    }
}

int Chessboard::pageOfBuilding(const QString &ckorp) const
{
    const QString code = ckorp.trimmed();
    // The comparison uses the caption after its 7-character prefix, so changing the prefix set in
    // build means changing this offset too.
    for (int i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].caption.mid(7).trimmed() == code)
            return i;
    return -1;
}

int Chessboard::pageOfTable(const QString &name) const
{
    for (int i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].name == name)
            return i;
    return -1;
}

int Chessboard::cellUpdate(const QString &ckorp, const QString &ckomn, CellPart part, int delta, const QDate &d0,
                           const QDateTime &start, const QDateTime &end, bool *logged)
{
    // One change concerns one building, so the list holds at most one page.
    const QVector<int> pages = cellUpdate({CellChange{ckorp, ckomn, part, delta, d0, start, end}}, logged);
    return pages.isEmpty() ? -1 : pages.first();
}

QVector<int> Chessboard::cellUpdate(const QVector<CellChange> &changes, bool *logged, bool writeLog)
{
    // Stays true when no cell changed or when no log was wanted; only a failed write turns it
    // false.
    if (logged)
        *logged = true;
    QStringList events;
    QVector<int> pages;
    // The list of writes is complete before the first cell is set, so setting cells here cannot
    // affect the texts still to come.
    for (const CellWrite &w : cellWrites(changes)) {
        events << eventOf(w);
        m_tables[w.page].setCell(w.row, w.column, w.text);
        if (!pages.contains(w.page))
            pages << w.page;
    }
    // The parameter writeLog hides the method of the same name in this function, hence the this->
    // in the call below.
    if (events.isEmpty() || !writeLog)
        return pages;
    // The cells show the change even when the log does not take it: the change itself is
    // stored on the server, only the other workstations miss it until they reopen.
    const bool written = this->writeLog(events);
    if (logged)
        *logged = written;
    return pages;
}

// Uses the same cellWrites and eventOf as cellUpdate, so the texts agree with what it would log as
// long as it is called before the cells are changed.
QStringList Chessboard::logEvents(const QVector<CellChange> &changes) const
{
    QStringList events;
    for (const CellWrite &w : cellWrites(changes))
        events << eventOf(w);
    return events;
}

QString Chessboard::eventOf(const CellWrite &write) const
{
    const ChessTable &t = m_tables[write.page];
    return cellEventText(t.name, dayField(t.day(write.column)), write.text, t.ckomn(write.row));
}

QVector<Chessboard::CellWrite> Chessboard::cellWrites(const QVector<CellChange> &changes) const
{
    QVector<CellWrite> writes;
    // The texts written so far, by page, row and column: an edit's second change may fall
    // on the cells of its first.
    QMap<std::tuple<int, int, int>, QString> written;
    for (const CellChange &change : changes) {
        const int page = pageOfBuilding(change.ckorp);
        // A change with an unknown building or an invalid date is skipped on its own; the others
        // in the list still take effect.
        if (page < 0 || !change.d0.isValid() || !change.start.isValid() || !change.end.isValid() || m_days.isEmpty())
            continue;
        const ChessTable &t = m_tables[page];
        const int row = t.roomRow(change.ckomn.trimmed());
        if (row < 0)
            continue;
        // With d0 10 May and a start at 14:00 that day, noon comes too early and the walk begins
        // on 11 May. An end on 13 May at 12:00 still includes the 13th, because the test below
        // allows equality.
        QDate d = wallClock(change.d0, kNoon) >= change.start ? change.d0 : change.d0.addDays(1);
        // Days before the period have no field: start the walk at its first day.
        if (d < m_days.first())
            d = m_days.first();
        for (; d <= m_days.last() && wallClock(d, kNoon) <= change.end; d = d.addDays(1)) {
            const int column = t.dayColumn(d);
            const auto key = std::make_tuple(page, row, column);
            // Falls back on the stored cell only when no earlier change of this call has touched
            // it. A cell hit twice appears twice in the result and so gives two events, the later
            // with the final text.
            const auto before = written.constFind(key);
            const QString text =
                changedCell(before == written.constEnd() ? t.cell(row, column) : *before, change.part, change.delta);
            written.insert(key, text);
            writes << CellWrite{page, row, column, text};
        }
    }
    return writes;
}

Chessboard::Refreshed Chessboard::refresh(bool report)
{
    Refreshed done;
    if (!m_connection)
        return done;
    // Remembered before reading, because the read moves the position on. Each failure below
    // returns to it, so the same changes are met again by the next refresh.
    const FeedCursor before = m_feed.position();
    const FeedBatch batch = m_feed.read(report);
    if (!batch.ok) {
        m_feed.goBack(before);
        return done;
    }
    // The days each changed room is read over: from the first to the last day its changes
    // touch, within the period.
    QMap<QPair<int, int>, QPair<int, int>> rooms;
    // A board without days has no cells to read again, so room changes are passed over; a rebuild
    // can still follow.
    if (!m_days.isEmpty())
        for (const RoomChange &c : batch.rooms) {
            const int page = pageOfBuilding(c.ckorp);
            const int row = page < 0 ? -1 : m_tables[page].roomRow(c.ckomn);
            if (row < 0 || !c.from.isValid() || !c.to.isValid())
                continue;
            // The range is cut to the period: with a period from 1 June, a change from 28 May to 3
            // June gives -4 and 2, which become columns 0 to 2.
            const int first = int(std::max<qint64>(m_days.first().daysTo(c.from.date()), 0));
            const int last = int(std::min<qint64>(m_days.first().daysTo(c.to.date()), m_days.size() - 1));
            if (first > last)
                continue;
            // Several changes to one room merge into a single range that covers them: columns 0 to
            // 2 and 8 to 9 are read as 0 to 9.
            auto it = rooms.find({page, row});
            if (it == rooms.end())
                rooms.insert({page, row}, {first, last});
            else
                *it = {std::min(it->first, first), std::max(it->second, last)};
        }
    if (batch.afresh || rooms.size() > kMaxRoomsReread) {
        // With no days, both dates are invalid and load builds tables without day columns again.
        // The pages and cells of the result stay empty after a rebuild, so a caller has to look at
        // rebuilt.
        done.ok = done.rebuilt = load(m_days.value(0), m_days.isEmpty() ? QDate() : m_days.last(), report);
    } else {
        // Success is assumed here, and reread only ever turns it to false.
        done.ok = true;
        if (!rooms.isEmpty())
            done.cells = reread(rooms, report, &done.pages, &done.ok);
    }
    if (!done.ok)
        m_feed.goBack(before);
    return done;
}

int Chessboard::reread(const QMap<QPair<int, int>, QPair<int, int>> &rooms, bool report, QVector<int> *pages, bool *ok)
{
    // Each entry is building, room, first day and last day, for example
    // ["1","12","2024-06-01","2024-06-03"].
    QJsonArray asked;
    for (auto it = rooms.begin(); it != rooms.end(); ++it) {
        const ChessTable &t = m_tables[it.key().first];
        asked.append(QJsonArray{t.ckorp, t.ckomn(it.key().second).trimmed(),
                                m_days[it.value().first].toString(Qt::ISODate),
                                m_days[it.value().second].toString(Qt::ISODate)});
    }
    const db::QueryResult r =
        exec(QStringLiteral("CALL chessboard_room_spans(?)"),
             {db::Param::text(QString::fromUtf8(QJsonDocument(asked).toJson(QJsonDocument::Compact)))}, report);
    // No cell has been touched yet, so a failure leaves the board as it was.
    if (!r.ok) {
        *ok = false;
        return 0;
    }
    QMap<QPair<int, int>, QVector<CellSpan>> spans;
    const db::ResultSet &set = r.first();
    const int cKorp = set.column(korpus::ckorp);
    const int cKomn = set.column(korpus::ckomn);
    for (const auto &row : set.rows) {
        const int page = pageOfBuilding(row.value(cKorp).toString());
        const int room = page < 0 ? -1 : m_tables[page].roomRow(row.value(cKomn).toString());
        // The four numbers are read by position: first day, last day, occupied and booked beds.
        // The days count from the first day asked for this room, not from the start of the period.
        if (room >= 0)
            spans[{page, room}].append(CellSpan{int(row.value(2).toLongLong()), int(row.value(3).toLongLong()),
                                                int(row.value(4).toLongLong()), int(row.value(5).toLongLong())});
    }
    int changed = 0;
    for (auto it = rooms.begin(); it != rooms.end(); ++it) {
        const auto [page, room] = it.key();
        const auto [first, last] = it.value();
        ChessTable &t = m_tables[page];
        // A room that got no rows back has an empty span list, so its texts say nothing is taken
        // and a vacated room is cleared. Text d belongs to column first + d.
        const QVector<QString> texts = cellTexts(spans.value(it.key()), last - first + 1);
        for (const int row : t.rowsOf(t.ckomn(room)))
            for (int d = 0; d < texts.size(); ++d)
                if (t.cell(row, first + d) != texts[d]) {
                    // Only cells whose text differs are set, so the count and the pages leave out
                    // rooms whose new reading came out the same.
                    t.setCell(row, first + d, texts[d]);
                    ++changed;
                    if (!pages->contains(page))
                        pages->append(page);
                }
    }
    return changed;
}

std::optional<QString> roomOccupants(db::Connection *connection, const QString &ckorp, const QString &ckomn,
                                     const QDate &day)
{
    return roomOccupants(connection, ckorp, ckomn, wallClock(day, kNoon));
}

std::optional<QString> roomOccupants(db::Connection *connection, const QString &ckorp, const QString &ckomn,
                                     const QDateTime &moment)
{
    if (!connection)
        return std::nullopt;
    const db::Param korp = db::Param::text(ckorp.trimmed());
    const db::Param komn = db::Param::text(ckomn.trimmed());
    const db::Param at = db::Param::moment(moment);
    // Bookings have no bound on their start, so future ones are listed, while a stay must have
    // begun. One ending exactly at the moment is left out if it is a booking but kept if it is a
    // stay. The seven values follow the placeholders: three for the bookings, four for the stays.
    // Column names come from the first SELECT, and a stay counts as one bed.
    const db::QueryResult r = connection->exec(
        QStringLiteral("SELECT b.ttn AS tn, b.ttk AS tk, 'бронь' AS kind, k.cfam, k.cimya, k.cotch, b.nmest "
                       "FROM bronir b JOIN ktobron k ON k.nid = b.nid "
                       "WHERE b.ckorp = ? AND b.ckomn = ? AND b.ttk > ? "
                       "UNION ALL "
                       "SELECT z.ttz, z.ttv, 'заселение', l.cfam, l.cimya, l.cotch, 1 "
                       "FROM zasel z JOIN ludi l ON l.nid = z.nid "
                       "WHERE z.ckorp = ? AND z.ckomn = ? AND z.ttz <= ? AND z.ttv >= ? "
                       "ORDER BY tn, kind"),
        {korp, komn, at, korp, komn, at, at});
    if (!r.ok)
        return std::nullopt;
    // Stays empty when nobody is found, which differs from the nullopt of a failed statement.
    QString text;
    const db::ResultSet &set = r.first();
    for (int i = 0; i < set.size(); ++i) {
        const auto name = [&](const char *column) { return set.value(i, QLatin1String(column)).toString().trimmed(); };
        // Each line reads start-end | kind | surname, name, patronymic | beds, and ends with a
        // carriage return alone, the last one included.
        text += showMoment(set.value(i, QStringLiteral("tn")).toDateTime()) + u'-' +
                showMoment(set.value(i, QStringLiteral("tk")).toDateTime()) + QStringLiteral(" | ") + name("kind") +
                QStringLiteral(" | ") + name("cfam") + u' ' + name("cimya") + u' ' + name("cotch") +
                QStringLiteral(" | мест: ") + QString::number(set.value(i, QStringLiteral("nmest")).toLongLong()) +
                u'\r';
    }
    return text;
}
