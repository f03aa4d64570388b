#include "core/checkinmove.h"

#include "core/deskchanges.h"
#include "core/fields/zasel.h"

using namespace fields;

namespace stays {

namespace {
// The seen row of curzasel that holds `stayId`, or the row added since the last commit
// (stayId 0); -1 when there is none.
int findRow(const RowSet &curzasel, qint64 stayId)
{
    for (int r = 0; r < curzasel.count(); ++r) {
        const bool added = curzasel.rowState(r) == RowSet::RowState::New;
        if (stayId == 0 ? added : !added && curzasel.value(r, zasel::znid).toLongLong() == stayId)
            return r;
    }
    return -1;
}
} // namespace

std::optional<qint64> findStayId(db::Connection *connection, const QVariant &guest, const QDateTime &ttz,
                                 const QDateTime &ttv)
{
    if (!connection)
        return std::nullopt;
    const db::QueryResult r = connection->exec(
        QStringLiteral("SELECT rowid FROM zasel WHERE nid = ? AND ttz = CAST(? AS DATETIME) "
                       "AND ttv = CAST(? AS DATETIME) ORDER BY rowid LIMIT 1"),
        {db::Param::integer(guest.toLongLong()), db::Param::moment(ttz), db::Param::moment(ttv)});
    if (!r.ok)
        return std::nullopt;
    return r.first().isEmpty() ? 0 : r.first().rows[0].value(0).toLongLong();
}

void splitForMove(RowSet &curzasel, const QDateTime &moment)
{
    const QVariant checkout = curzasel.value(zasel::ttv);
    curzasel.setValue(zasel::ttv, moment);
    curzasel.appendRow({{zasel::ttz, moment.addSecs(1)}, {zasel::ttv, checkout}});
}

SaveAnswer storeMove(db::Connection *connection, RowSet &curzasel, qint64 movedStay, const QVariant &guest,
                     QVector<CellChange> *changes)
{
    const int moved = findRow(curzasel, movedStay);
    const int entered = findRow(curzasel, 0);
    if (moved < 0 || entered < 0)
        return SaveAnswer::Failed;
    curzasel.setCurrent(entered); // the checks and the room are the new stay's
    if (const auto stopped = stayStopped(connection, curzasel))
        return *stopped;
    const QDateTime start = curzasel.value(zasel::ttz).toDateTime();
    const QDateTime storedCheckout = curzasel.oldValue(moved, zasel::ttv).toDateTime();
    const db::Params values{db::Param::integer(movedStay), db::Param::moment(start.addSecs(-1)),
                            roomCode(curzasel.value(zasel::ckorp)), roomCode(curzasel.value(zasel::ckomn))};
    // The old room loses the guest and the new one takes them from the new check-in to the
    // moved stay's stored check-out.
    const QVector<CellChange> expected{
        occupiedChange(curzasel.oldValue(moved, zasel::ckorp), curzasel.oldValue(moved, zasel::ckomn), -1, start,
                       storedCheckout),
        occupiedChange(curzasel.value(zasel::ckorp), curzasel.value(zasel::ckomn), 1, start, storedCheckout)};
    qint64 lid = 0;
    const SaveAnswer answer =
        callConfirmingOverfill(connection, QStringLiteral("CALL movezaseltr_logged(?, ?, ?, ?, ?, ?)"), values,
                               curzasel, &lid, deskChanges().changeLog(expected));
    if (answer != SaveAnswer::Stored)
        return answer;
    // The server ends the moved stay one second before the new one, changes nothing else of
    // it, and runs the new one to the moved stay's stored check-out, whatever the rows were
    // given meanwhile.
    for (QLatin1StringView field : {zasel::ttz, zasel::ckorp, zasel::ckomn})
        curzasel.setValue(moved, field, curzasel.oldValue(moved, field));
    curzasel.setValue(moved, zasel::ttv, start.addSecs(-1));
    curzasel.setValue(zasel::znid, lid);
    curzasel.setValue(zasel::lnid, guest);
    curzasel.setValue(zasel::ttv, storedCheckout);
    trimRoom(curzasel);
    if (changes)
        *changes << expected;
    return SaveAnswer::Stored;
}

} // namespace stays
