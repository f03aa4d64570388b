#include "core/roomcheck.h"

#include "core/dialogs.h"

namespace rooms {

QString noRoomText(const QString &ckorp, const QString &ckomn)
{
    return QStringLiteral("Нет комнаты %1 в корпусе %2.").arg(ckomn, ckorp);
}

bool roomPlaced(db::Connection *connection, const QVariant &ckorp, const QVariant &ckomn)
{
    const QString building = ckorp.toString().trimmed(), room = ckomn.toString().trimmed();
    if (!connection)
        return false;
    const db::QueryResult r =
        connection->exec(QStringLiteral("SELECT COUNT(*) AS n FROM korpus WHERE ckorp = ? AND ckomn = ?"),
                         {db::Param::text(building), db::Param::text(room)});
    if (!r.ok)
        return false;
    if (r.first().value(0, QStringLiteral("n")).toLongLong() > 0)
        return true;
    warn(noRoomText(building, room));
    return false;
}

} // namespace rooms
