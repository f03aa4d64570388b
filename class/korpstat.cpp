/*
 * Keeps the building list (code and floors) in a local row set and carries its edits to the
 * korpstat table. Deleting and storing go straight to the server and announce a layout change when
 * they succeed. The rows are then read afresh and the current row is found again by its code.
 * After storeCurrent that takes a separate call to readAfterSave, which relies on the code
 * remembered there.
 */
#include "class/korpstat.h"

#include "app/proc_cs.h"
#include "class/deskchanges.h"

namespace {
const QString kCode = QStringLiteral("ckorp");
const QString kFloors = QStringLiteral("netag");
} // namespace

Korpstat::Korpstat(db::Connection *connection)
    : m_connection(connection), m_rows(QStringLiteral("curkorpstat"), {Field::text(kCode, 5), Field::integer(kFloors)})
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

bool Korpstat::locate(const QString &ckorp)
{
    // Trailing blanks are cut from the stored code only, so ckorp must come without them.
    return m_rows.locate([&](const Record &r) { return rtrim(r[kCode].toString()) == ckorp; });
}

void Korpstat::deleteCurrent()
{
    if (!m_connection || !m_rows.hasCurrent())
        return;
    const QString code = rtrim(m_rows.value(kCode).toString());
    const bool deleted =
        m_connection->tryExec(QStringLiteral("DELETE FROM korpstat WHERE ckorp = ?"), {db::Param::text(code)}).ok;
    // The server judges what sorts after the code, by the column's own collation.
    const db::QueryResult after =
        deleted ? m_connection->exec(QStringLiteral("SELECT ckorp FROM korpstat WHERE ckorp > ? ORDER BY ckorp LIMIT 1"),
                                     {db::Param::text(code)})
                : db::QueryResult{};
    if (deleted)
        deskChanges().announceLayout();
    if (!read())
        return;
    // With codes 1, 2, 3, deleting 2 lands on 3, and deleting 3 finds no successor and lands on 2,
    // now last. A refused delete goes to the first row.
    if (!deleted)
        m_rows.first();
    else if (after.first().isEmpty() || !locate(rtrim(after.first().value(0, kCode).toString())))
        m_rows.last();
}

void Korpstat::startNewRow()
{
    // Only an unset floor count becomes 1; a value already there stays.
    if (m_rows.hasCurrent() && m_rows.value(kFloors).isNull())
        m_rows.setValue(kFloors, 1);
}

QString Korpstat::checkCurrent() const
{
    if (rtrim(m_rows.value(kCode).toString()).isEmpty())
        return QStringLiteral("Введите код корпуса!");
    return {};
}

bool Korpstat::storeCurrent(bool adding)
{
    m_remembered.reset();
    // The code may itself have been edited, so the old value is the key for UPDATE. If storing
    // fails it stays remembered, and readAfterSave returns to the unchanged row.
    if (!adding)
        m_remembered = rtrim(m_rows.oldValue(kCode).toString());
    if (!m_connection || !m_rows.hasCurrent())
        return false;
    const QString code = rtrim(m_rows.value(kCode).toString());
    const db::Param floors = db::Param::fromVariant(m_rows.value(kFloors));
    const db::QueryResult stored =
        adding ? m_connection->tryExec(QStringLiteral("INSERT INTO korpstat (ckorp, netag) VALUES (?, ?)"),
                                       {db::Param::text(code), floors})
               : m_connection->tryExec(QStringLiteral("UPDATE korpstat SET ckorp = ?, netag = ? WHERE ckorp = ?"),
                                       {db::Param::text(code), floors, db::Param::text(*m_remembered)});
    if (stored.ok) {
        m_remembered = code;
        deskChanges().announceLayout();
    }
    return stored.ok;
}

void Korpstat::readAfterSave()
{
    if (!read())
        return;
    // A failed insert leaves nothing remembered, so the last row becomes current.
    if (!m_remembered || !locate(*m_remembered))
        m_rows.last();
}
