/*
 * Asks the server in one query how many of the wanted privileges the current account holds,
 * whether globally, on the current database or on the table itself.
 */
#include "core/accountrights.h"

bool mayChange(db::Connection &connection, const QString &table, const QStringList &privileges)
{
    // The account's own rows of the privilege views: the current account's name as they
    // spell it, 'user'@'host'.
    const db::QueryResult held = connection.exec(
        QStringLiteral("SELECT COUNT(DISTINCT p.PRIVILEGE_TYPE) AS n FROM ("
                       "SELECT GRANTEE, PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES "
                       "UNION ALL SELECT GRANTEE, PRIVILEGE_TYPE FROM information_schema.SCHEMA_PRIVILEGES "
                       "WHERE TABLE_SCHEMA = DATABASE() "
                       "UNION ALL SELECT GRANTEE, PRIVILEGE_TYPE FROM information_schema.TABLE_PRIVILEGES "
                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?) p "
                       "WHERE p.GRANTEE = CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', "
                       "SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''') "
                       "AND FIND_IN_SET(p.PRIVILEGE_TYPE, ?)"),
        {db::Param::text(table), db::Param::text(privileges.join(u','))});
    // A privilege held at two levels is counted once, so INSERT, UPDATE and DELETE need n = 3. A
    // name repeated in the list would raise its size but not n.
    return held.ok && held.first().value(0, QStringLiteral("n")).toLongLong() == privileges.size();
}
