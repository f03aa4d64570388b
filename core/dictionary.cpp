/*
 * Lists, edits and deletes the entries of a small key-and-name table, with a DictionaryTable
 * constant saying which table, columns and referring table to use. read() fills m_rows, edits are
 * made there, and store() sends the current one and leaves its key in m_saved, from which
 * reReadAfterSave() finds the row again; that call therefore belongs after store(). Updates,
 * deletes and undo take the key from currentKey(), the server's value, so a key changed in the row
 * cannot turn a statement to another entry.
 */
#include "core/dictionary.h"

#include "core/dialogs.h"

namespace dictionaries {
// The values are positional and must keep the member order of DictionaryTable. The last three are
// the table and column that refer to an entry and the noun entryInUseText() shows before the
// count.
const DictionaryTable diagnoses{QStringLiteral("FRMDIAG_CS"), QStringLiteral("Диагнозы"), QStringLiteral("diagnoses"),
                                QStringLiteral("code"),       QStringLiteral("name"),     100,
                                true,                         QStringLiteral("ludi"),     QStringLiteral("diagnose"),
                                QStringLiteral("отдыхающих")};
const DictionaryTable lpu{QStringLiteral("FRMLPU_CS"), QStringLiteral("ЛПУ"), QStringLiteral("lpu"),
                          QStringLiteral("code"),      QStringLiteral("name"), 100,
                          true,                        QStringLiteral("ludi"), QStringLiteral("lpu"),
                          QStringLiteral("отдыхающих")};
const DictionaryTable soc{QStringLiteral("FRMSOC_CS"), QStringLiteral("Социальные статусы"), QStringLiteral("soc"),
                          QStringLiteral("code"),      QStringLiteral("name"),               100,
                          true,                        QStringLiteral("ludi"),               QStringLiteral("soc"),
                          QStringLiteral("отдыхающих")};
const DictionaryTable kateg{QStringLiteral("FRMKATEG_CS"), QStringLiteral("Категории номеров"), QStringLiteral("kateg"),
                            QStringLiteral("nkod"),        QStringLiteral("ckateg"),            50,
                            false,                         QStringLiteral("korpus"),            QStringLiteral("nkateg"),
                            QStringLiteral("комнат")};
const DictionaryTable tip{QStringLiteral("FRMTIP_CS"), QStringLiteral("Типы путевок"), QStringLiteral("tip"),
                          QStringLiteral("nkod"),      QStringLiteral("ctip"),         50,
                          false,                       QStringLiteral("putevki"),      QStringLiteral("ntip"),
                          QStringLiteral("путевок")};
} // namespace dictionaries

namespace {
// A statement over the member's table: {table}, {key} and {name} stand for its names, which
// are the program's own constants above, never anything typed.
QString statement(const DictionaryTable &t, const char *sql)
{
    // Names of tables and columns cannot be bound as parameters, so they are put in as text, while
    // values go through "?". {users} takes usedIn, not the member users, which is the noun for
    // messages. {user} does not match inside {users}, because the closing brace differs.
    return QString::fromLatin1(sql)
        .replace(QLatin1String("{table}"), t.table)
        .replace(QLatin1String("{key}"), t.key)
        .replace(QLatin1String("{name}"), t.name)
        .replace(QLatin1String("{users}"), t.usedIn)
        .replace(QLatin1String("{user}"), t.usedBy);
}
} // namespace

QString entryInUseText(const DictionaryTable &table, qint64 count)
{
    return QStringLiteral("Запись не удалена: она используется (%1: %2).").arg(table.users).arg(count);
}

QString dictionaryName(const QVariant &typed)
{
    // " abc " becomes "ABC"; a null value becomes an empty name, which is not refused here.
    return typed.toString().trimmed().toUpper();
}

Dictionary::Dictionary(const DictionaryTable &table, db::Connection &connection)
    : m_table(table), m_connection(connection),
      m_rows(QStringLiteral("cur") + table.table,
             {Field::integer(table.key), Field::text(table.name, table.nameWidth)})
{
}

bool Dictionary::read()
{
    const db::QueryResult r =
        m_connection.exec(statement(m_table, "SELECT `{key}`, `{name}` FROM `{table}` ORDER BY `{key}`"));
    m_rows.fill(r.first());
    return r.ok;
}

SaveAnswer Dictionary::store(bool adding)
{
    // Set before anything is sent, so a failed insert, or one whose key is not learned, leaves no
    // key of an earlier save behind.
    m_saved = adding ? std::nullopt : currentKey();
    const QString name = dictionaryName(m_rows.value(m_table.name));
    if (!adding) {
        if (!m_saved) // no row to update
            return SaveAnswer::Failed;
        // The count of affected rows is not tested, so saving an unchanged name is answered as
        // stored.
        const bool ok = m_connection
                            .exec(statement(m_table, "UPDATE `{table}` SET `{name}` = ? WHERE `{key}` = ?"),
                                  {db::Param::text(name), db::Param::integer(*m_saved)})
                            .ok;
        return ok ? SaveAnswer::Stored : SaveAnswer::Failed;
    }
    const QString insert = statement(m_table, "INSERT INTO `{table}` (`{name}`) VALUES (?)");
    if (!m_connection.exec(insert, {db::Param::text(name)}).ok)
        return SaveAnswer::Failed;
    // The key of this connection's last insert: another workstation's inserts do not change it.
    const db::QueryResult key = m_connection.exec(QStringLiteral("SELECT LAST_INSERT_ID() AS lid"));
    const QVariant lid = key.first().value(0, QStringLiteral("lid"));
    if (key.ok && !lid.isNull())
        m_saved = lid.toLongLong();
    // The row is in the table by now, so a failed key query does not make the save a failure.
    // m_saved is then empty, and reReadAfterSave() goes to the last row, the one with the highest
    // key.
    return SaveAnswer::Stored;
}

void Dictionary::reReadAfterSave()
{
    read();
    if (m_saved)
        makeCurrent(*m_saved);
    else
        m_rows.last();
}

bool Dictionary::deleteCurrent()
{
    // A row without a server key, such as a new one, ends here with nothing sent.
    const std::optional<qint64> key = currentKey();
    if (!key)
        return false;
    const db::Param k = db::Param::integer(*key);
    // The test for use is part of the delete itself, so no reference can slip in between a
    // separate count and the delete. The key is bound twice, once for the entry and once for the
    // rows that refer to it.
    const db::QueryResult removed = m_connection.exec(
        statement(m_table, "DELETE FROM `{table}` WHERE `{key}` = ? AND NOT EXISTS "
                           "(SELECT 1 FROM `{users}` WHERE `{user}` = ?)"),
        {k, k});
    bool deleted = removed.ok;
    // Nothing removed can mean that the entry is in use or that it was already gone. A count above
    // 0 tells the first case and is shown to the user; otherwise the result stays true.
    if (removed.ok && removed.affected == 0) {
        const db::QueryResult used =
            m_connection.exec(statement(m_table, "SELECT COUNT(*) AS n FROM `{users}` WHERE `{user}` = ?"), {k});
        const qint64 count = used.first().value(0, QStringLiteral("n")).toLongLong();
        if (count > 0) {
            warn(entryInUseText(m_table, count));
            deleted = false;
        }
    }
    read();
    if (deleted) {
        // The rows are ordered by the key: the last one below the deleted key.
        int below = -1;
        // With keys 1, 2, 5, 7 and 5 deleted, the rows are now 1, 2, 7: the loop stops at 7 and
        // leaves index 1, key 2. If the smallest key was deleted, it stays -1.
        for (int r = 0; r < m_rows.count() && m_rows.value(r, m_table.key).toLongLong() < *key; ++r)
            below = r;
        m_rows.setCurrent(below);
    }
    // Takes over when there was no row below the deleted one, or when reading again left no
    // current row.
    if (!m_rows.hasCurrent())
        m_rows.first();
    return deleted;
}

void Dictionary::undo(bool adding)
{
    // The key is taken before revert() and read(), which replace the rows. A row being added has
    // none, so undoing it ends on the last row.
    const std::optional<qint64> key = adding ? std::nullopt : currentKey();
    m_rows.revert();
    read();
    if (key)
        makeCurrent(*key);
    else
        m_rows.last();
}

std::optional<qint64> Dictionary::currentKey() const
{
    // The key as the server gave it: a new row has none, whatever was typed into it.
    const QVariant key = m_rows.hasCurrent() ? m_rows.oldValue(m_table.key) : QVariant();
    if (key.isNull())
        return std::nullopt;
    return key.toLongLong();
}

void Dictionary::makeCurrent(qint64 key)
{
    const QString field = m_table.key;
    // The key may be missing from the rows just read, for instance when another desk deleted the
    // entry; the last row is taken then.
    if (!m_rows.locate([&](const Record &r) { return r.value(field).toLongLong() == key; }))
        m_rows.last();
}
