#include "core/roomstate.h"

#include "core/fields/korpus.h"
#include "core/fields/zasel.h"
#include "core/proc_cs.h"
#include "core/roomplan.h"

#include <QSet>

using namespace fields;

namespace roomstate {

QVector<Bed> bedFills(int beds, const RoomCounts &c)
{
    static const Fill kinds[3] = {Fill::Booked, Fill::BookedInvoiced, Fill::BookedPaid};
    const int bookedTotal = c.booked[0] + c.booked[1] + c.booked[2];
    // The beds that the four counts name twice: booked beds already taken by a guest.
    const int overlap = c.occupied + bookedTotal + c.waiting + c.free - beds;
    int x = 1, o = 1, w = 1;
    QVector<Bed> out;
    out.reserve(std::max(0, beds));
    for (int j = 1; j <= beds; ++j) {
        std::optional<Fill> kind;
        for (int k = 0, last = 0; k < 3 && !kind; ++k) {
            if (j > last && j <= last + c.booked[k])
                kind = kinds[k];
            last += c.booked[k];
        }
        Bed bed;
        if (kind) {
            if (x <= overlap) {
                if (o <= c.occupied) {
                    bed = {Fill::Occupied, kind};
                    ++o, ++x;
                } else if (w <= c.waiting) {
                    bed = {Fill::Waiting, kind};
                    ++w, ++x;
                }
            } else {
                bed.fill = *kind;
            }
        } else if (o <= c.occupied) {
            bed.fill = Fill::Occupied;
            ++o;
        } else if (w <= c.waiting) {
            bed.fill = Fill::Waiting;
            ++w;
        } else {
            bed.fill = Fill::Free;
        }
        out.append(bed);
    }
    return out;
}

QString roomCaption(const QString &ckomn, const RoomCounts &counts)
{
    QString code = ckomn;
    code.remove(u' ');
    return counts.real > counts.occupied ? code + u'+' : code;
}

int bedWidth(int beds)
{
    return beds > 0 ? roomplan::kCell / beds : 0;
}

QRect bedRect(const QPoint &at, int beds, int j)
{
    const QRect box = roomplan::boxRect(at);
    const int c = bedWidth(beds);
    return QRect(box.left() + (j - 1) * c, box.top(), c, box.height());
}

QRect markerRect(const QPoint &at, int beds, int j)
{
    const int c = bedWidth(beds);
    return QRect(at.x() + (j - 1) * c, at.y(), c, 4);
}

QPoint pressedPosition(const QPoint &p)
{
    // The whole part, rounded down, so that a point left of or above the plan's first
    // square finds no room.
    const auto square = [](int v) { return (v >= 0 ? v / roomplan::kCell : (v - roomplan::kCell + 1) / roomplan::kCell); };
    return QPoint(square(p.x()) * roomplan::kCell + 1, square(p.y()) * roomplan::kCell + 1);
}

namespace {
QString roomKey(const QString &ckorp, const QString &ckomn)
{
    // A unit separator cannot stand in a code, so "1"+"01" never meets "10"+"1".
    return rtrim(ckorp) + QChar(0x1f) + rtrim(ckomn);
}

int number(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? v.toString().trimmed().toInt() : int(v.toLongLong());
}
} // namespace

void RoomStates::read(const QVector<db::ResultSet> &sets)
{
    m_rooms.clear();
    // Only the first row of a room (of a room and kind in the bookings) counts.
    QSet<QString> seen;
    const auto each = [&](int set, const auto &apply) {
        if (set >= sets.size())
            return;
        const db::ResultSet &rs = sets[set];
        const int cKorp = rs.column(korpus::ckorp);
        const int cKomn = rs.column(korpus::ckomn);
        if (cKorp < 0 || cKomn < 0)
            return;
        for (int i = 0; i < rs.size(); ++i)
            apply(rs, i, roomKey(rs.rows[i].value(cKorp).toString(), rs.rows[i].value(cKomn).toString()));
    };
    const auto first = [&seen](const QString &mark) {
        if (seen.contains(mark))
            return false;
        seen.insert(mark);
        return true;
    };
    each(0, [&](const db::ResultSet &rs, int i, const QString &key) {
        if (first(QStringLiteral("w") + key))
            m_rooms[key].waiting = number(rs.value(i, QStringLiteral("nwait")));
    });
    each(1, [&](const db::ResultSet &rs, int i, const QString &key) {
        if (first(QStringLiteral("z") + key)) {
            m_rooms[key].occupied = number(rs.value(i, QStringLiteral("nzan")));
            m_rooms[key].real = number(rs.value(i, QStringLiteral("nzanreal")));
        }
    });
    each(2, [&](const db::ResultSet &rs, int i, const QString &key) {
        const int kind = kBookingKinds.indexOf(rs.value(i, QStringLiteral("priznak")).toString().trimmed());
        if (kind >= 0 && first(QStringLiteral("b") + QString::number(kind) + key))
            m_rooms[key].booked[kind] = number(rs.value(i, QStringLiteral("nbr")));
    });
    each(3, [&](const db::ResultSet &rs, int i, const QString &key) {
        if (first(QStringLiteral("f") + key))
            m_rooms[key].free = number(rs.value(i, QStringLiteral("nsvob")));
    });
}

RoomCounts RoomStates::counts(const QString &ckorp, const QString &ckomn) const
{
    return m_rooms.value(roomKey(ckorp, ckomn));
}

std::optional<RoomStates> readStates(db::Connection *connection, const QDateTime &moment, bool report)
{
    if (!connection)
        return std::nullopt;
    const QString sql = QStringLiteral("CALL state(?)");
    const db::Params params{db::Param::moment(moment)};
    const db::QueryResult r = report ? connection->exec(sql, params) : connection->tryExec(sql, params);
    if (!r.ok)
        return std::nullopt;
    RoomStates states;
    states.read(r.sets);
    return states;
}

bool Lists::read(db::Connection *connection, bool report)
{
    if (!connection)
        return false;
    const auto read = [&](const QString &sql) { return report ? connection->exec(sql) : connection->tryExec(sql); };
    // A failed read ends it: the next would only fail too, and be told again.
    const db::QueryResult b = read(QStringLiteral("SELECT ckorp, netag FROM korpstat ORDER BY ckorp"));
    if (!b.ok)
        return false;
    const db::QueryResult r = read(QStringLiteral("SELECT ckorp, ckomn, x, y, nmest, nkateg FROM korpus"));
    if (!r.ok)
        return false;
    const db::QueryResult k = read(QStringLiteral("SELECT ckateg, nkod FROM kateg ORDER BY nkod"));
    if (!k.ok)
        return false;
    buildings.clear();
    rooms.clear();
    categories.clear();
    for (const auto &row : b.first().rows)
        buildings.append({rtrim(row.value(0).toString()), int(row.value(1).toLongLong())});
    for (const auto &row : r.first().rows)
        rooms.append({rtrim(row.value(0).toString()), rtrim(row.value(1).toString()),
                      QPoint(int(row.value(2).toLongLong()), int(row.value(3).toLongLong())),
                      int(row.value(4).toLongLong()), row.value(5)});
    for (const auto &row : k.first().rows)
        categories.append({row.value(0).toString().trimmed(), int(row.value(1).toLongLong())});
    return true;
}

QVector<PlanRoom> buildingPlan(const Lists &lists, const QString &ckorp, std::optional<int> category,
                               const RoomStates *states)
{
    const QString korp = rtrim(ckorp);
    QVector<PlanRoom> plan;
    for (const Room &room : lists.rooms) {
        if (room.ckorp != korp)
            continue;
        if (category && (!room.nkateg.isValid() || room.nkateg.toLongLong() != *category))
            continue;
        PlanRoom p;
        p.at = room.at;
        p.ckomn = room.ckomn;
        p.nmest = room.nmest;
        if (states) {
            const RoomCounts counts = states->counts(korp, room.ckomn);
            p.caption = roomCaption(room.ckomn, counts);
            p.beds = bedFills(room.nmest, counts);
        } else {
            p.caption = roomCaption(room.ckomn, {});
            p.beds = QVector<Bed>(std::max(0, room.nmest));
        }
        plan.append(p);
    }
    return plan;
}

int roomAt(const QVector<PlanRoom> &plan, const QPoint &position)
{
    for (int i = 0; i < plan.size(); ++i)
        if (plan[i].at == position)
            return i;
    return -1;
}

QVector<Occupancy> occupancy(const Lists &lists, const db::ResultSet &stays)
{
    QHash<QString, int> beds;
    QHash<QString, bool> hasRooms;
    for (const Room &room : lists.rooms) {
        beds[room.ckorp] += room.nmest;
        hasRooms[room.ckorp] = true;
    }
    // A stay comes once per voucher overlapping it: the guests are counted, not the rows.
    QHash<QString, QSet<qint64>> guests;
    const int cKorp = stays.column(zasel::ckorp);
    const int cGuest = stays.column(zasel::lnid);
    if (cKorp >= 0 && cGuest >= 0)
        for (const auto &row : stays.rows)
            if (!row.value(cGuest).isNull() && row.value(cGuest).isValid())
                guests[rtrim(row.value(cKorp).toString())].insert(row.value(cGuest).toLongLong());
    QVector<Occupancy> out;
    for (const Building &b : lists.buildings)
        if (hasRooms.value(b.ckorp))
            out.append({b.ckorp, int(guests.value(b.ckorp).size()), beds.value(b.ckorp)});
    return out;
}

QString percentText(int taken, int beds)
{
    if (beds <= 0)
        return QStringLiteral(" 0.00");
    // Hundredths of a per cent, rounded half up, in whole numbers: no binary fraction
    // can tip 42.505 either way.
    const qint64 hundredths = (qint64(taken) * 10000 * 2 + beds) / (qint64(beds) * 2);
    const QString two = QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar(u'0'));
    if (two.size() <= 5)
        return two.rightJustified(5);
    const qint64 tenths = (hundredths + 5) / 10;
    const QString one = QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
    if (one.size() <= 5)
        return one.rightJustified(5);
    return QString::number((hundredths + 50) / 100).rightJustified(5);
}

QString totalsText(const QVector<Occupancy> &buildings)
{
    const auto counts = [](const QString &head, int taken, int beds) {
        return head + QStringLiteral(" Занято: ") + QString::number(taken).rightJustified(5) +
               QStringLiteral(" Всего: ") + QString::number(beds).rightJustified(5) + QStringLiteral(" Процент: ") +
               percentText(taken, beds);
    };
    QString text;
    int taken = 0, beds = 0;
    for (const Occupancy &b : buildings) {
        text += counts(QStringLiteral("Корпус №") + b.ckorp.leftJustified(5), b.taken, b.beds) + u'\r';
        taken += b.taken;
        beds += b.beds;
    }
    return text + counts(QStringLiteral("Итого:") + QString(7, u' '), taken, beds);
}

std::optional<QString> readTotals(db::Connection *connection, const Lists &lists, const QDateTime &moment)
{
    if (!connection)
        return std::nullopt;
    const db::Param m = db::Param::moment(moment);
    const db::QueryResult r = connection->exec(QStringLiteral("CALL mainquery(?, ?)"), {m, m});
    if (!r.ok)
        return std::nullopt;
    return totalsText(occupancy(lists, r.first()));
}

} // namespace roomstate
