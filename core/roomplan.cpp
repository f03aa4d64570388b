#include "core/roomplan.h"

#include "core/deskchanges.h"
#include "core/dialogs.h"
#include "core/fields/dictionaries.h"
#include "core/fields/korpus.h"
#include "core/proc_cs.h"

using namespace fields;

namespace roomplan {

int bandTop(int floors, int floor)
{
    return 1 + kBand * (floors - floor);
}

int floorOf(int floors, int y)
{
    return floors - (y - 1) / kBand;
}

QPoint position(int floors, int floor, int column, int roomRow)
{
    return QPoint(kLeft + kCell * column, bandTop(floors, floor) + kCell + 2 * kCell * roomRow);
}

int roomRowOf(int floors, int y)
{
    return (y - bandTop(floors, floorOf(floors, y)) - kCell) / (2 * kCell);
}

QRect boxRect(const QPoint &at)
{
    return QRect(at.x(), at.y() + 4, kCell, 20);
}

QRect bedsRect(const QPoint &at)
{
    return QRect(at.x() + 1, at.y() + 5, 20, 18);
}

QRect numberRect(const QPoint &at)
{
    return QRect(at.x(), at.y() + 25, kCell, 16);
}

QString itemName(const QString &prefix, const QPoint &at)
{
    return prefix + QString::number(at.x()) + u'_' + QString::number(at.y());
}

QPoint markerStart()
{
    return QPoint(kLeft, 1 + kCell);
}

QPoint moveMarker(int floors, const QPoint &at, Move move)
{
    const int floor = floorOf(floors, at.y());
    const int row = roomRowOf(floors, at.y());
    switch (move) {
    case Move::Left: return at.x() > kLeft ? at - QPoint(kCell, 0) : at;
    case Move::Right: return at.x() < kLastLeft ? at + QPoint(kCell, 0) : at;
    case Move::Up:
        if (row > 0)
            return at - QPoint(0, 2 * kCell);
        return floor < floors ? at - QPoint(0, 3 * kCell) : at;
    case Move::Down:
        if (row < kRoomRows - 1)
            return at + QPoint(0, 2 * kCell);
        return floor > 1 ? at + QPoint(0, 3 * kCell) : at;
    }
    return at;
}

} // namespace roomplan

RoomPlan::RoomPlan(db::Connection *connection, const QString &ckorp, int floors)
    : m_connection(connection),
      m_ckorp(rtrim(ckorp)),
      m_floors(floors),
      m_rooms(QStringLiteral("curkorpus"),
              {Field::text(korpus::ckorp, 5), Field::text(korpus::ckomn, 5), Field::integer(korpus::netag),
               Field::integer(korpus::x), Field::integer(korpus::y), Field::integer(korpus::nmest),
               Field::integer(korpus::nkateg)})
{
}

bool RoomPlan::read()
{
    if (!m_connection)
        return false;
    const db::QueryResult result =
        m_connection->exec(QStringLiteral("SELECT ckorp, ckomn, netag, x, y, nmest, nkateg FROM korpus"));
    if (!result.ok)
        return false;
    m_rooms.fill(result.first());
    return true;
}

QVector<int> RoomPlan::buildingRooms() const
{
    QVector<int> rows;
    for (int r = 0; r < m_rooms.count(); ++r)
        if (m_rooms.value(r, korpus::ckorp).toString().trimmed() == m_ckorp.trimmed())
            rows.append(r);
    return rows;
}

QPoint RoomPlan::positionOf(int row) const
{
    return QPoint(m_rooms.value(row, korpus::x).toInt(), m_rooms.value(row, korpus::y).toInt());
}

int RoomPlan::roomAt(const QPoint &at) const
{
    for (int r : buildingRooms())
        if (positionOf(r) == at)
            return r;
    return -1;
}

RoomPlan::Placed RoomPlan::place(const QPoint &at)
{
    if (roomAt(at) >= 0)
        return Placed::Occupied;
    if (!m_connection ||
        !m_connection
             ->tryExec(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest, nkateg) "
                                      "VALUES (?, '*', ?, ?, ?, 1, 1)"),
                       {db::Param::text(m_ckorp), db::Param::integer(roomplan::floorOf(m_floors, at.y())),
                        db::Param::integer(at.x()), db::Param::integer(at.y())})
             .ok) {
        warn(kRoomNotPlaced);
        return Placed::Failed;
    }
    deskChanges().announceLayout();
    read();
    return Placed::Done;
}

QString roomInUseText(const QString &ckomn, qint64 stays, qint64 lines, const QString &kept)
{
    return QStringLiteral("Комната %1 %2: ее называют заселения (%3), брони (%4).").arg(ckomn, kept).arg(stays).arg(lines);
}

std::optional<RoomPlan::Naming> RoomPlan::naming(const QString &ckomn, const QPoint &at)
{
    const db::Param b = db::Param::text(m_ckorp), n = db::Param::text(ckomn);
    const db::QueryResult r = m_connection->exec(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM korpus WHERE ckorp = ? AND ckomn = ? AND (x <> ? OR y <> ?)) AS twins, "
                       "(SELECT COUNT(*) FROM zasel WHERE ckorp = ? AND ckomn = ?) AS stays, "
                       "(SELECT COUNT(*) FROM bronir WHERE ckorp = ? AND ckomn = ?) AS nlines"),
        {b, n, db::Param::integer(at.x()), db::Param::integer(at.y()), b, n, b, n});
    if (!r.ok)
        return std::nullopt;
    const auto v = [&](const char *column) { return r.first().value(0, QLatin1String(column)).toLongLong(); };
    return Naming{v("twins"), v("stays"), v("nlines")};
}

bool RoomPlan::remove(const QPoint &at)
{
    const int row = roomAt(at);
    if (row < 0 || !m_connection)
        return false;
    const QString number = m_rooms.value(row, korpus::ckomn).toString().trimmed();
    const std::optional<Naming> named = naming(number, at);
    if (!named)
        return false;
    if (named->twins == 0 && named->stays + named->lines > 0) {
        warn(roomInUseText(number, named->stays, named->lines, QStringLiteral("не удалена")));
        return false;
    }
    if (!m_connection
             ->tryExec(QStringLiteral("DELETE FROM korpus WHERE ckorp = ? AND x = ? AND y = ?"),
                       {db::Param::text(m_ckorp), db::Param::integer(at.x()), db::Param::integer(at.y())})
             .ok) {
        warn(kRoomNotRemoved);
        return false;
    }
    deskChanges().announceLayout();
    read();
    return true;
}

RoomPlan::Updated RoomPlan::update(const QPoint &at, const QString &ckomn, int nmest, const QVariant &nkateg)
{
    const QString number = ckomn.trimmed();
    if (number.isEmpty())
        return Updated::NoNumber;
    const int row = roomAt(at);
    if (row < 0 || !m_connection)
        return Updated::Failed;
    const QString old = m_rooms.value(row, korpus::ckomn).toString().trimmed();
    const std::optional<Naming> named = naming(old, at);
    if (!named)
        return Updated::Failed;
    // A new number for a room that stays or lines name (and no other room of the building
    // has the old one) would cut them off: refused.
    if (old != number && old != QLatin1String("*") && named->twins == 0 && named->stays + named->lines > 0) {
        warn(roomInUseText(old, named->stays, named->lines, QStringLiteral("не переименована")));
        return Updated::Refused;
    }
    const db::Params where{db::Param::text(m_ckorp), db::Param::integer(at.x()), db::Param::integer(at.y())};
    const db::QueryResult stored = m_connection->tryExec(
        QStringLiteral("UPDATE korpus SET ckomn = ?, nmest = ?, nkateg = ? WHERE ckorp = ? AND x = ? AND y = ?"),
        db::Params{db::Param::text(number), db::Param::integer(nmest), db::Param::fromVariant(nkateg)} + where);
    if (!stored.ok)
        return Updated::Failed;
    // The server counts the rows it changed, so values stored already change none: only a
    // room that is no longer there (removed at another desk) makes the update a failure.
    if (stored.affected == 0) {
        const db::QueryResult still =
            m_connection->tryExec(QStringLiteral("SELECT COUNT(*) FROM korpus WHERE ckorp = ? AND x = ? AND y = ?"), where);
        if (!still.ok || still.first().rows.value(0).value(0).toLongLong() == 0)
            return Updated::Failed;
    }

    m_rooms.setValue(row, korpus::ckomn, number);
    m_rooms.setValue(row, korpus::nmest, nmest);
    m_rooms.setValue(row, korpus::nkateg, nkateg);
    deskChanges().announceLayout();
    return Updated::Done;
}

RowSet readCategories(db::Connection *connection)
{
    RowSet categories(QStringLiteral("curkateg"), {Field::text(kateg::ckateg, 50), Field::integer(kateg::nkod)});
    if (connection) {
        const db::QueryResult result = connection->exec(QStringLiteral("SELECT ckateg, nkod FROM kateg ORDER BY nkod"));
        if (result.ok)
            categories.fill(result.first());
    }
    return categories;
}
