#include "core/checkinmove.h"

namespace stays {

namespace {
// The seen row of curzasel that holds `stayId`, or the row added since the last commit
// (stayId 0); -1 when there is none.
int findRow(const RowSet &curzasel, qint64 stayId)
{
    for (int r = 0; r < curzasel.count(); ++r) {
        const bool added = curzasel.rowState(r) == RowSet::RowState::New;
        if (stayId == 0 ? added : !added && curzasel.value(r, "znid").toLongLong() == stayId)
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
    const QVariant checkout = curzasel.value("ttv");
    curzasel.setValue("ttv", moment);
    curzasel.appendRow({{QStringLiteral("ttz"), moment.addSecs(1)}, {QStringLiteral("ttv"), checkout}});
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
    const QDateTime start = curzasel.value("ttz").toDateTime();
    const QDateTime storedCheckout = curzasel.oldValue(moved, "ttv").toDateTime();
    const db::Params values{db::Param::integer(movedStay), db::Param::moment(start.addSecs(-1)),
                            roomCode(curzasel.value("ckorp")), roomCode(curzasel.value("ckomn"))};
    qint64 lid = 0;
    const SaveAnswer answer =
        callConfirmingOverfill(connection, QStringLiteral("CALL movezaseltr(?, ?, ?, ?, ?)"), values, &lid);
    if (answer != SaveAnswer::Stored)
        return answer;
    // The server ends the moved stay one second before the new one, changes nothing else of
    // it, and runs the new one to the moved stay's stored check-out, whatever the rows were
    // given meanwhile.
    for (const char *field : {"ttz", "ckorp", "ckomn"})
        curzasel.setValue(moved, QLatin1String(field), curzasel.oldValue(moved, QLatin1String(field)));
    curzasel.setValue(moved, "ttv", start.addSecs(-1));
    curzasel.setValue("znid", lid);
    curzasel.setValue("lnid", guest);
    curzasel.setValue("ttv", storedCheckout);
    trimRoom(curzasel);
    if (changes) {
        changes->append(occupiedChange(curzasel.oldValue(moved, "ckorp"), curzasel.oldValue(moved, "ckomn"), -1,
                                       start, storedCheckout));
        changes->append(occupiedChange(curzasel.value("ckorp"), curzasel.value("ckomn"), 1, start, storedCheckout));
    }
    return SaveAnswer::Stored;
}

} // namespace stays
