/*
 * Keeps the list of buildings in a row set and carries its edits to the server. Delete and rename
 * are single guarded statements that touch no row while rooms, stays or booking lines name the
 * building; a count made afterwards supplies the reason told to the clerk. A save runs
 * checkCurrent, storeCurrent and readAfterSave in that order, and m_remembered carries the code
 * from the second to the third. A stored change is announced through deskChanges before the list
 * is read again.
 */
#include "core/korpstat.h"

#include "core/deskchanges.h"
#include "core/dialogs.h"
#include "core/errlog.h"
#include "core/fields/korpstat.h"
#include "core/proc_cs.h"

using namespace fields;

namespace {
// MySQL's error number for a value that a unique key already holds.
constexpr int kDuplicateKey = 1062;

// A statement the list runs itself: a duplicate code is told, any other failure reported.
bool succeeded(const db::QueryResult &result, const QString &sql)
{
    if (result.ok)
        return true;
    if (result.error.number == kDuplicateKey)
        warn(kDuplicateBuilding);
    else
        ErrLog(result.error.number, result.error.message, sql, 0, QStringLiteral("Korpstat"));
    return false;
}

// The rows that name a building: rooms, stays, booking lines.
const QString kUsers = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM korpus WHERE ckorp = ?) AS rooms, (SELECT COUNT(*) FROM zasel WHERE ckorp = ?) "
    "AS stays, (SELECT COUNT(*) FROM bronir WHERE ckorp = ?) AS nlines");
} // namespace

QString buildingInUseText(const QString &ckorp, qint64 rooms, qint64 stays, qint64 lines, const QString &kept)
{
    return QStringLiteral("Корпус %1 %2: его называют комнаты (%3), заселения (%4), брони (%5).")
        .arg(ckorp, kept)
        .arg(rooms)
        .arg(stays)
        .arg(lines);
}

Korpstat::Korpstat(db::Connection *connection)
    : m_connection(connection),
      m_rows(QStringLiteral("curkorpstat"), {Field::text(korpstat::ckorp, 5), Field::integer(korpstat::netag)})
{
}

bool Korpstat::read()
{
    if (!m_connection)
        return false;
    const db::QueryResult result = m_connection->exec(QStringLiteral("SELECT ckorp, netag FROM korpstat ORDER BY ckorp"));
    if (!result.ok)
        return false;
    m_rows.fill(result.first());
    return true;
}

// Trailing blanks are cut from the row's code only, so the argument must come already trimmed. The
// comparison is exact, including upper and lower case.
bool Korpstat::locate(const QString &ckorp)
{
    return m_rows.locate([&](const Record &r) { return rtrim(r[korpstat::ckorp].toString()) == ckorp; });
}

void Korpstat::deleteCurrent()
{
    if (!m_connection || !m_rows.hasCurrent())
        return;
    // Taken before anything runs, because the code is still needed for the successor query after
    // the row has gone from the server.
    const QString code = rtrim(m_rows.value(korpstat::ckorp).toString());
    const db::Param c = db::Param::text(code);
    // One statement: no room, stay or line can come in between the check and the delete.
    const QString sql = QStringLiteral(
        "DELETE FROM korpstat WHERE ckorp = ? AND NOT EXISTS (SELECT 1 FROM korpus WHERE ckorp = ?) "
        "AND NOT EXISTS (SELECT 1 FROM zasel WHERE ckorp = ?) AND NOT EXISTS (SELECT 1 FROM bronir WHERE ckorp = ?)");
    const db::QueryResult removed = m_connection->tryExec(sql, {c, c, c, c});
    bool deleted = succeeded(removed, sql);
    // No deleted row has two possible causes. If the counts add up to more than zero, say 12
    // rooms, 3 stays and 0 lines, the building is in use and stays. If they are all zero, the
    // building was already gone, and the delete counts as done.
    if (deleted && removed.affected == 0) {
        const db::QueryResult users = m_connection->exec(kUsers, {c, c, c});
        const auto n = [&](const char *column) { return users.first().value(0, QLatin1String(column)).toLongLong(); };
        if (n("rooms") + n("stays") + n("nlines") > 0) {
            warn(buildingInUseText(code, n("rooms"), n("stays"), n("nlines"), QStringLiteral("не удален")));
            deleted = false;
        }
    }
    // The server judges what sorts after the code, by the column's own collation.
    const db::QueryResult after =
        deleted ? m_connection->exec(QStringLiteral("SELECT ckorp FROM korpstat WHERE ckorp > ? ORDER BY ckorp LIMIT 1"),
                                     {db::Param::text(code)})
                : db::QueryResult{};
    // Announced before the list is read again, so a failed read does not hold back news of a
    // change the server has already made.
    if (deleted)
        deskChanges().announceLayout();
    if (!read())
        return;
    // With buildings 1, 2 and 3, deleting 2 makes 3 current; deleting 3 finds no later code, so 2,
    // now the last, becomes current. The last is also taken when the successor has itself vanished
    // before the list was read.
    if (!deleted)
        m_rows.first();
    else if (after.first().isEmpty() || !locate(rtrim(after.first().value(0, korpstat::ckorp).toString())))
        m_rows.last();
}

void Korpstat::startNewRow()
{
    // Only an empty floor count is filled in; a number already there is kept.
    if (m_rows.hasCurrent() && m_rows.value(korpstat::netag).isNull())
        m_rows.setValue(korpstat::netag, 1);
}

QString Korpstat::checkCurrent() const
{
    if (rtrim(m_rows.value(korpstat::ckorp).toString()).isEmpty())
        return QStringLiteral("Введите код корпуса!");
    return {};
}

bool Korpstat::storeCurrent(bool adding)
{
    // For an edit the old code is remembered before any early return, so readAfterSave can find
    // the row even when nothing was stored. For a new building it stays unset until the insert
    // succeeds, and a refused one leads to the last row.
    m_remembered.reset();
    if (!adding)
        m_remembered = rtrim(m_rows.oldValue(korpstat::ckorp).toString());
    if (!m_connection || !m_rows.hasCurrent())
        return false;
    const QString code = rtrim(m_rows.value(korpstat::ckorp).toString());
    const db::Param floors = db::Param::fromVariant(m_rows.value(korpstat::netag));
    // update runs only when `adding` is false, which is exactly when m_remembered was set above,
    // so the dereference has a value.
    const bool stored = adding ? insert(code, floors) : update(*m_remembered, code, floors);
    if (stored) {
        m_remembered = code;
        deskChanges().announceLayout();
    }
    return stored;
}

bool Korpstat::insert(const QString &code, const db::Param &floors)
{
    const QString sql = QStringLiteral("INSERT INTO korpstat (ckorp, netag) VALUES (?, ?)");
    return succeeded(m_connection->tryExec(sql, {db::Param::text(code), floors}), sql);
}

bool Korpstat::update(const QString &old, const QString &code, const db::Param &floors)
{
    const db::Param from = db::Param::text(old), to = db::Param::text(code);
    // A new code for a building that rooms, stays or lines name is refused in the same
    // statement, so that none comes in between.
    const QString sql = QStringLiteral(
        "UPDATE korpstat SET ckorp = ?, netag = ? WHERE ckorp = ? AND (ckorp = ? OR (NOT EXISTS "
        "(SELECT 1 FROM korpus WHERE ckorp = ?) AND NOT EXISTS (SELECT 1 FROM zasel WHERE ckorp = ?) "
        "AND NOT EXISTS (SELECT 1 FROM bronir WHERE ckorp = ?)))");
    // The values follow the question marks: new code and floors to store, the old code to find the
    // row, the new code to test for no renaming, then the old code for the three tables. When the
    // code is unchanged that test is true by itself, so the floors of a building in use can still
    // be edited.
    const db::QueryResult stored = m_connection->tryExec(sql, {to, floors, from, to, from, from, from});
    if (!succeeded(stored, sql))
        return false;
    // Zero affected rows is no refusal by itself: MySQL may report zero when a row already holds
    // the values being set. Hence only a changed code leads to the count.
    if (stored.affected == 0 && old != code) {
        const db::QueryResult users = m_connection->exec(kUsers, {from, from, from});
        const auto n = [&](const char *column) { return users.first().value(0, QLatin1String(column)).toLongLong(); };
        if (n("rooms") + n("stays") + n("nlines") > 0) {
            warn(buildingInUseText(old, n("rooms"), n("stays"), n("nlines"), QStringLiteral("не переименован")));
            return false;
        }
    }
    return true;
}

void Korpstat::readAfterSave()
{
    if (!read())
        return;
    // The remembered building may have been removed by someone else since the save, so a failed
    // search also ends at the last row.
    if (!m_remembered || !locate(*m_remembered))
        m_rows.last();
}
