/*
 * Loads, searches, saves and deletes bookers and their booking lines on the server, and keeps the
 * caller's row sets in step with its answers. A load replaces the shown rows only once its reads
 * have succeeded. Saves and cancellations work on the current row: a line is checked, sent
 * together with a log of the cells it should change, and then completed with the id and moments
 * the server returned. Cancelling beds also hands the booker's data over to another row set and
 * may drop the booker from the list.
 */
#include "core/booking.h"

#include "core/deskchanges.h"
#include "core/dialogs.h"
#include "core/errlog.h"
#include "core/fields/bronir.h"
#include "core/fields/handover.h"
#include "core/fields/ktobron.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "core/roomcheck.h"
#include "core/stayanswer.h"

#include <QRegularExpression>
#include <QTime>

using namespace fields;

namespace booking {

namespace {
const QString kLineColumns = QStringLiteral(
    "b.rowid, b.nid, b.ddub, b.ddn, b.ddk, b.ttn, b.ttk, b.ckorp, b.ckomn, b.nmest, b.ddso, b.ddo");

void clearAll(RowSet &set)
{
    // The filter goes before the rows do, so that one left by filterToBooker does not decide which
    // rows are deleted.
    set.setBuffered(false);
    set.clearFilter();
    set.deleteAll();
}

// The answer row of a procedure; none when the call failed or answered nothing.
std::optional<QVector<QVariant>> answerRow(const db::QueryResult &r, const db::ResultSet **set)
{
    // The set handed back lies inside `r`, so a caller must keep the result alive while reading
    // it. When nothing is returned, the caller's pointer is left as it was.
    if (!r.ok || r.first().isEmpty())
        return std::nullopt;
    *set = &r.first();
    return r.first().rows.first();
}

db::Param textParam(const QVariant &v)
{
    return db::Param::text(v.toString().trimmed());
}

QString tidyName(const QVariant &v)
{
    return v.toString().trimmed().toUpper();
}

// Whether the server still holds the row of `table` whose key `column` is `id`; nothing
// when the read failed.
std::optional<bool> rowExists(db::Connection *connection, const QString &table, const QString &column, qint64 id)
{
    // Table and column become part of the statement's text and only the id is bound, so both must
    // be fixed names from the code, never typed text.
    const db::QueryResult r = connection->exec(
        QStringLiteral("SELECT COUNT(*) AS n FROM ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?"),
        {db::Param::integer(id)});
    if (!r.ok)
        return std::nullopt;
    return r.first().value(0, QStringLiteral("n")).toLongLong() > 0;
}
} // namespace

RowSet bookersTable()
{
    return RowSet(QStringLiteral("curktobron"),
                  {Field::integer(ktobron::nid), Field::text(ktobron::cfam, 50),
                   Field::text(ktobron::cimya, 50), Field::text(ktobron::cotch, 50),
                   Field::date(ktobron::ddr)});
}

RowSet linesTable()
{
    return RowSet(QStringLiteral("curbronir"),
                  {Field::integer(bronir::rowid), Field::integer(bronir::nid),
                   Field::date(bronir::ddub), Field::date(bronir::ddn),
                   Field::date(bronir::ddk), Field::moment(bronir::ttn),
                   Field::moment(bronir::ttk), Field::text(bronir::ckorp, 5),
                   Field::text(bronir::ckomn, 5), Field::integer(bronir::nmest),
                   Field::date(bronir::ddso), Field::date(bronir::ddo)});
}

QDateTime openingMoment(const QDate &day, const QString &time)
{
    // The time must have seconds: "14:00:00" is read as such, while "14:00" or an empty text does
    // not fit the format and counts as midnight.
    const QTime t = QTime::fromString(time.trimmed(), QStringLiteral("HH:mm:ss"));
    return wallClock(day, t.isValid() ? t : QTime(0, 0));
}

bool loadRoom(db::Connection *connection, const QString &ckorp, const QString &ckomn, const QDateTime &after,
              RowSet &bookers, RowSet &lines)
{
    if (!connection)
        return false;
    // The join returns a booker once per matching line, so three lines in the room give the same
    // booker three times; cancelBeds allows for that when it removes one. A line that ends exactly
    // at `after` is left out, and so is a booker without a line in this room.
    const db::QueryResult r = connection->exec(
        QStringLiteral("SELECT k.nid, k.cfam, k.cimya, k.cotch, k.ddr, ") + kLineColumns +
            QStringLiteral(" FROM ktobron k JOIN bronir b ON b.nid = k.nid "
                           "WHERE b.ckorp = ? AND b.ckomn = ? AND b.ttk > ? ORDER BY k.nid, b.rowid"),
        {db::Param::text(ckorp.trimmed()), db::Param::text(ckomn.trimmed()), db::Param::moment(after)});
    if (!r.ok)
        return false; // the rows shown stay
    clearAll(bookers);
    clearAll(lines);
    bookers.fill(r.first());
    lines.fill(r.first());
    // Sorting builds the set anew, so the current row is chosen after it.
    lines = orderBy(lines, {bronir::nid, bronir::ttn});
    lines.first();
    return true;
}

bool loadBooker(db::Connection *connection, qint64 nid, RowSet &bookers, RowSet &lines)
{
    if (!connection)
        return false;
    const db::QueryResult who = connection->exec(
        QStringLiteral("SELECT nid, cfam, cimya, cotch, ddr FROM ktobron WHERE nid = ?"), {db::Param::integer(nid)});
    // Both reads are done before either set is cleared, so a failure of the second cannot leave a
    // new booker beside old lines. An unknown nid is no failure: the statements succeed with no
    // rows and the answer is true.
    const db::QueryResult what = connection->exec(
        QStringLiteral("SELECT ") + kLineColumns + QStringLiteral(" FROM bronir b WHERE b.nid = ? ORDER BY b.rowid"),
        {db::Param::integer(nid)});
    if (!who.ok || !what.ok)
        return false; // the rows shown stay
    clearAll(bookers);
    clearAll(lines);
    bookers.fill(who.first());
    lines.fill(what.first());
    return true;
}

void filterToBooker(RowSet &lines, const QVariant &nid)
{
    // The filter keeps its own copy of nid, because it goes on being used after this call has
    // returned.
    lines.setFilter([nid](const Record &r) { return compareValues(r[bronir::nid], nid) == 0; });
}

SaveAnswer storeBooker(db::Connection *connection, RowSet &bookers)
{
    for (QLatin1StringView field : {ktobron::cfam, ktobron::cimya, ktobron::cotch, ktobron::ddr})
        if (pusto(bookers.value(field))) {
            dialogs().message(kBookerIncomplete, kProgramTitle);
            return SaveAnswer::Invalid;
        }
    // The tidied names are written into the row before anything is sent, so they stay trimmed and
    // in capitals even when the save fails.
    for (QLatin1StringView field : {ktobron::cfam, ktobron::cimya, ktobron::cotch})
        bookers.setValue(field, tidyName(bookers.value(field)));
    if (!connection)
        return SaveAnswer::Failed;
    const db::Params names{db::Param::text(bookers.value(ktobron::cfam).toString()),
                           db::Param::text(bookers.value(ktobron::cimya).toString()),
                           db::Param::text(bookers.value(ktobron::cotch).toString()),
                           db::Param::date(bookers.value(ktobron::ddr).toDate())};
    // A booker without a nid has not been stored yet: the procedure inserts one and answers the
    // new id, which makes the next save of this row an update.
    if (pusto(bookers.value(ktobron::nid))) {
        const db::QueryResult r = connection->exec(QStringLiteral("CALL ktobron(?, ?, ?, ?)"), names);
        const db::ResultSet *set = nullptr;
        const auto row = answerRow(r, &set);
        // `set` is still null when the call gave no row, so `row` has to be tested first. A
        // missing or unreadable id becomes 0 and counts as a failure.
        const qint64 lid = row ? set->value(0, "lid").toLongLong() : 0;
        if (lid <= 0)
            return SaveAnswer::Failed;
        bookers.setValue(ktobron::nid, lid);
        return SaveAnswer::Stored;
    }
    db::Params update = names;
    update.append(db::Param::integer(bookers.value(ktobron::nid).toLongLong()));
    const db::QueryResult r = connection->exec(
        QStringLiteral("UPDATE ktobron SET cfam = ?, cimya = ?, cotch = ?, ddr = ? WHERE nid = ?"), update);
    if (!r.ok)
        return SaveAnswer::Failed;
    // The server counts the rows it changed: only a booker who is gone makes a save change
    // none and find none.
    if (r.affected == 0) {
        const std::optional<bool> still = rowExists(connection, QStringLiteral("ktobron"), QStringLiteral("nid"),
                                                    bookers.value(ktobron::nid).toLongLong());
        // A failed lookup proves nothing about the booker, so it must not be reported as one who
        // is gone.
        if (!still)
            return SaveAnswer::Failed;
        if (!*still) {
            warn(kBookerGone);
            return SaveAnswer::Refused;
        }
    }
    return SaveAnswer::Stored;
}

QString bookerKeptText(qint64 lines)
{
    return QStringLiteral("Бронировавший не удалён: у него есть строки брони (%1).").arg(lines);
}

DeleteAnswer deleteBooker(db::Connection *connection, qint64 nid)
{
    if (!connection)
        return DeleteAnswer::Failed;
    const db::QueryResult r = connection->exec(QStringLiteral("CALL delete_ktobron(?)"), {db::Param::integer(nid)});
    const db::ResultSet *set = nullptr;
    if (!answerRow(r, &set))
        return DeleteAnswer::Failed;
    const QVariant count = set->value(0, "countnid");
    // This test has to come before the conversion: a missing column would turn into 0 and be taken
    // for a deletion. A count of 0 means deleted; a count of 2 means the booker stays, and the
    // warning names the 2 lines.
    if (!count.isValid())
        return DeleteAnswer::Failed;
    if (count.toLongLong() == 0)
        return DeleteAnswer::Deleted;
    warn(bookerKeptText(count.toLongLong()));
    return DeleteAnswer::Kept;
}

void startNewLine(RowSet &lines, RowSet &prefill, const QDate &today)
{
    // A new line starts with today as its booking date and one bed. If `prefill` holds a row, its
    // start and room are copied too, using one field name for both sets, so the names must agree.
    // `prefill` is then emptied, so that it serves one new line only.
    lines.setValue(bronir::ddub, today);
    lines.setValue(bronir::nmest, 1);
    prefill.clearFilter();
    if (prefill.first())
        for (QLatin1StringView field : {curnewbron::ddn, curnewbron::ttn, curnewbron::ckorp, curnewbron::ckomn})
            lines.setValue(field, prefill.value(field));
    prefill.deleteAll();
}

void startDateLeft(RowSet &lines)
{
    followStartDate(lines, bronir::ddn, bronir::ttn);
}

void endDateLeft(RowSet &lines)
{
    followEndDate(lines, bronir::ddk, bronir::ttk);
}

namespace {
bool lineComplete(const RowSet &lines)
{
    // ddso and ddo are not in this list, so a line may be saved without them.
    for (QLatin1StringView field : {bronir::ddub, bronir::ddn, bronir::ddk, bronir::ttn, bronir::ttk, bronir::ckorp,
                                    bronir::ckomn, bronir::nmest})
        if (pusto(lines.value(field)))
            return false;
    return true;
}

bool lineInOrder(const RowSet &lines)
{
    // Equal values pass: a line from 10 May 12:00 to 10 May 12:00 is in order, while one from
    // 14:00 to 12:00 on the same day is not.
    return lines.value(bronir::ddk).toDate() >= lines.value(bronir::ddn).toDate() &&
           lines.value(bronir::ttk).toDateTime() >= lines.value(bronir::ttn).toDateTime();
}

// The line as the server stored it: its booking date and moments follow the server's rule
// for the dates sent, whatever was typed into the moments.
void takeStoredMoments(const db::ResultSet &answer, RowSet &lines)
{
    for (QLatin1StringView field : {bronir::ddub, bronir::ttn, bronir::ttk})
        lines.setValue(field, answer.value(0, field));
}

// Describes the current line as a change of booked beds: sign 1 takes them, -1 gives them back.
// With `old` set, all values are those from before the edit, so a line moved to another room is
// given back where it stood.
BookedChange lineChange(const RowSet &lines, int sign, bool old)
{
    const auto v = [&](QLatin1StringView field) {
        return old ? lines.oldValue(field) : lines.value(field);
    };
    return BookedChange{v(bronir::ckorp).toString().trimmed(), v(bronir::ckomn).toString().trimmed(),
                        sign * int(v(bronir::nmest).toLongLong()), v(bronir::ddn).toDate(), v(bronir::ttn).toDateTime(),
                        v(bronir::ttk).toDateTime()};
}

// The change a line being saved makes once stored: the moments follow the server's rule
// for its dates (the site's hours), whatever was typed into them.
QVector<BookedChange> expectedChanges(const RowSet &lines, bool isNew)
{
    // An edit is two changes, the old line out and the new one in: going from 2 beds to 3 gives -2
    // and then 3. A new line gives only the second.
    QVector<BookedChange> changes;
    if (!isNew)
        changes << lineChange(lines, -1, true);
    BookedChange added = lineChange(lines, 1, false);
    // Only the added part gets computed moments; the part given back keeps those the line had
    // before the edit.
    added.ttn = startMoment(lines.value(bronir::ddn).toDate(), globals().calchourz);
    added.ttk = endMoment(lines.value(bronir::ddk).toDate(), globals().calchourv);
    return changes << added;
}
} // namespace

QVector<CellChange> bookedCells(const QVector<BookedChange> &changes)
{
    QVector<CellChange> cells;
    for (const BookedChange &c : changes)
        cells << CellChange{c.ckorp, c.ckomn, CellPart::Booked, c.beds, c.d0, c.ttn, c.ttk};
    return cells;
}

SaveAnswer storeLine(db::Connection *connection, RowSet &lines, const QVariant &booker,
                     QVector<BookedChange> *changes)
{
    if (!lineComplete(lines)) {
        dialogs().message(kLineIncomplete, kProgramTitle);
        return SaveAnswer::Invalid;
    }
    if (!lineInOrder(lines)) {
        dialogs().message(kLineOutOfOrder, kProgramTitle);
        return SaveAnswer::Invalid;
    }
    if (!connection)
        return SaveAnswer::Failed;
    // The rowid decides between insert and edit. A new line is sent with its booker, an edited one
    // with its rowid and booking date instead, so `booker` reaches the server only for a new line.
    const bool isNew = pusto(lines.value(bronir::rowid));
    db::Params params;
    if (isNew) {
        params << db::Param::integer(booker.toLongLong());
    } else {
        params << db::Param::integer(lines.value(bronir::rowid).toLongLong())
               << db::Param::date(lines.value(bronir::ddub).toDate());
    }
    // These eight values follow in both cases, making 1 + 8 = 9 for a new line and 2 + 8 = 10 for
    // an edited one. They are matched by position, so a value added here needs a further question
    // mark in both statements. The log travels in the same call, which is why it is built from
    // expected moments, before the server has answered.
    params << db::Param::date(lines.value(bronir::ddn).toDate()) << db::Param::date(lines.value(bronir::ddk).toDate())
           << db::Param::integer(lines.value(bronir::nmest).toLongLong()) << textParam(lines.value(bronir::ckorp))
           << textParam(lines.value(bronir::ckomn)) << db::Param::date(lines.value(bronir::ddso).toDate())
           << db::Param::date(lines.value(bronir::ddo).toDate())
           << deskChanges().changeLog(bookedCells(expectedChanges(lines, isNew)));
    const QString sql = isNew ? QStringLiteral("CALL bronirtr_logged(?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              : QStringLiteral("CALL edit_bronirtr_logged(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const db::QueryResult r = connection->exec(sql, params);
    const db::ResultSet *set = nullptr;
    if (!answerRow(r, &set))
        return SaveAnswer::Failed;
    // Only "1" means that the server accepted the line; any other value, or none, is a refusal
    // whose cause is shown to the clerk.
    if (set->value(0, "neperesek").toString() != QLatin1String("1")) {
        db::tellCause(*set, sql);
        // A mistyped room is mended in the line itself.
        if (rooms::refusedAsNotPlaced(*set, lines.value(bronir::ckorp), lines.value(bronir::ckomn)))
            return SaveAnswer::Invalid;
        // The comparison with false holds only when the read succeeded and found no row. If the
        // read itself failed there is no value, and the answer stays Refused. A new line has no
        // row to look for.
        if (!isNew && rowExists(connection, QStringLiteral("bronir"), QStringLiteral("rowid"),
                                lines.value(bronir::rowid).toLongLong()) == false)
            return SaveAnswer::Invalid;
        return SaveAnswer::Refused;
    }
    const qint64 lid = set->value(0, "lid").toLongLong();
    if (lid <= 0)
        return SaveAnswer::Failed;
    // The row is brought up to date only after acceptance, so after a refusal or failure it still
    // holds what was typed.
    lines.setValue(bronir::nid, booker);
    lines.setValue(bronir::rowid, lid);
    lines.setValue(bronir::ckorp, lines.value(bronir::ckorp).toString().trimmed());
    lines.setValue(bronir::ckomn, lines.value(bronir::ckomn).toString().trimmed());
    takeStoredMoments(*set, lines);
    if (changes) {
        // The values from before the edit are still there because nothing in this function commits
        // the row; committing earlier would lose what has to be given back.
        if (!isNew)
            changes->append(lineChange(lines, -1, true));
        // By now the row holds the moments the server answered, so the caller gets the stored
        // change and not the expected one.
        changes->append(lineChange(lines, 1, false));
    }
    return SaveAnswer::Stored;
}

int cancelCount(const std::optional<QString> &answer, int beds)
{
    if (!answer)
        return 0;
    static const QRegularExpression whole(QStringLiteral("^\\+?[0-9]+$"));
    const QString text = answer->trimmed();
    // Digits with an optional plus are the only accepted form. With 2 beds, " 1 " gives 1 and "+3"
    // is cut to 2, while "-1", "1.5" and an empty answer give 0, as does no answer.
    if (!whole.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 count = text.toLongLong(&ok);
    if (!ok) // more digits than any count: all the beds
        return std::max(beds, 0);
    return int(std::min<qint64>(count, std::max(beds, 0)));
}

bool cancelBeds(db::Connection *connection, RowSet &bookers, RowSet &lines, int count, RowSet &handover,
                BookedChange *change)
{
    if (!connection)
        return false;
    // The change is taken from the line while it still stands, with the cancelled count in place
    // of its beds: cancelling 1 of 3 notes -1. The same record goes into the log and back to the
    // caller.
    BookedChange noted = lineChange(lines, -1, false);
    noted.beds = -count;
    const db::QueryResult r =
        connection->exec(QStringLiteral("CALL _bronirtr_logged(?, ?, ?)"),
                         {db::Param::integer(lines.value(bronir::rowid).toLongLong()), db::Param::integer(count),
                          deskChanges().changeLog(bookedCells({noted}))});
    if (!r.ok)
        return false;
    // This reads the current booker and line, so it must come before either is deleted below, and
    // `bookers` must stand on the booker of this line.
    handOver(handover, {{curbronzasel::cfam, bookers.value(ktobron::cfam)},
                        {curbronzasel::cimya, bookers.value(ktobron::cimya)},
                        {curbronzasel::cotch, bookers.value(ktobron::cotch)},
                        {curbronzasel::ddr, bookers.value(ktobron::ddr)},
                        {curbronzasel::ckorp, lines.value(bronir::ckorp)},
                        {curbronzasel::ckomn, lines.value(bronir::ckomn)}});
    if (change)
        *change = noted;
    const int beds = int(lines.value(bronir::nmest).toLongLong());
    // Cancelling 1 bed of 3 leaves the line with 2. A count equal to the beds or above them
    // removes the line from the set.
    if (beds > count) {
        lines.setValue(bronir::nmest, beds - count);
        lines.commit();
        return true;
    }
    lines.deleteCurrent();
    lines.commit();
    // Copied first, because the loop below deletes the very row it is read from.
    const QVariant nid = bookers.value(ktobron::nid);
    // The filter makes isEmpty ask about this booker's lines alone, and it stays set afterwards.
    // When none is left, the loop deletes one row per pass until no copy of the booker is found.
    filterToBooker(lines, nid);
    if (lines.isEmpty()) {
        while (bookers.locate([nid](const Record &b) { return compareValues(b[ktobron::nid], nid) == 0; }))
            bookers.deleteCurrent();
        bookers.first();
    }
    bookers.commit();
    return true;
}

QString fillFromCell(RowSet &lines, bool editing, const QString &ckorp, const QString &ckomn, const QDate &day)
{
    return rooms::fillFromPress(lines, {bronir::ddn, bronir::ttn, bronir::ddk, bronir::ttk}, editing, ckorp, ckomn, day);
}

std::optional<db::ResultSet> findBookers(db::Connection *connection, const SearchInput &input)
{
    if (!connection)
        return std::nullopt;
    const auto tidy = [](const QString &s) { return s.trimmed().toUpper(); };
    // Names match from their beginning, building and room anywhere in the text. The left join
    // keeps bookers without any line, and an empty building or room passes its condition, so such
    // bookers are found whatever room was typed. A booker with two matching lines comes back as
    // two rows.
    const db::QueryResult r = connection->exec(
        QStringLiteral("SELECT k.nid, k.cfam, k.cimya, k.cotch, k.ddr, b.ckorp, b.ckomn, b.ddn, b.ddk "
                       "FROM ktobron k LEFT JOIN bronir b ON b.nid = k.nid "
                       "WHERE k.cfam LIKE ? AND k.cimya LIKE ? AND k.cotch LIKE ? "
                       "AND (COALESCE(TRIM(b.ckorp), '') = '' OR b.ckorp LIKE ?) "
                       "AND (COALESCE(TRIM(b.ckomn), '') = '' OR b.ckomn LIKE ?)"),
        {db::Param::text(db::prefixPattern(tidy(input.cfam))), db::Param::text(db::prefixPattern(tidy(input.cimya))),
         db::Param::text(db::prefixPattern(tidy(input.cotch))),
         db::Param::text(db::containsPattern(tidy(input.ckorp))),
         db::Param::text(db::containsPattern(tidy(input.ckomn)))});
    if (!r.ok)
        return std::nullopt;
    return r.first();
}

ListTable bookerList(const db::ResultSet &found)
{
    ListTable table = listTable(found);
    // Nine headings for the nine columns findBookers selects, in the same order; a column added or
    // moved there has to be followed here.
    table.headings = {QStringLiteral("Код"),       QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                      QStringLiteral("Отчество"),  QStringLiteral("Дата рождения"), QStringLiteral("Корпус"),
                      QStringLiteral("Комната"),   QStringLiteral("Дата нач."),     QStringLiteral("Дата кон.")};
    return table;
}

// Three outcomes: no value when the search failed, 0 when nothing was found or picked, else the
// nid of the chosen booker. A caller has to tell the first two apart, since the message for an
// empty result has already been shown here.
std::optional<qint64> searchBooker(db::Connection *connection, const SearchInput &input)
{
    const std::optional<db::ResultSet> found = findBookers(connection, input);
    if (!found)
        return std::nullopt;
    if (found->isEmpty()) {
        dialogs().message(kNotFound, kAttention);
        return 0;
    }
    const int row = dialogs().pickRow(bookerList(*found), QStringLiteral("Бронировавшие"));
    // A row number outside the list counts as no choice and gives 0. Rows that repeat a booker for
    // several lines lead to the same nid.
    return row >= 0 && row < found->size() ? found->value(row, ktobron::nid).toLongLong() : 0;
}

} // namespace booking
