/*
 * Stores and deletes guests' stays on the server and expresses each stored change as occupied-bed
 * changes for the chessboard. A save checks the current row, works out the bed changes, sends the
 * stay together with their log rows, and asks about over-filling when the server reports it. Only
 * after a stored answer are the id, the guest and the trimmed room written back to the row. The
 * bed changes must be worked out before that write-back, while the row still holds its stored
 * values beside the edited ones.
 */
#include "core/checkinstays.h"

#include "core/deskchanges.h"
#include "core/dialogs.h"
#include "core/fields/handover.h"
#include "core/fields/putevki.h"
#include "core/fields/zasel.h"
#include "core/proc_cs.h"
#include "core/roomcheck.h"
#include "core/stayanswer.h"

using namespace fields;

namespace stays {

namespace {
// The row as stored (before this editing began) or as it is now.
CellChange rowChange(const RowSet &curzasel, int row, int delta, bool stored)
{
    // An edited row carries two versions of the stay. The room and both times must come from the
    // same version, or beds would be taken off a room for days the stay never covered.
    const auto v = [&](QLatin1StringView field) {
        return stored ? curzasel.oldValue(row, field) : curzasel.value(row, field);
    };
    return occupiedChange(v(zasel::ckorp), v(zasel::ckomn), delta, v(zasel::ttz).toDateTime(),
                          v(zasel::ttv).toDateTime());
}

// The checks of the current stay row's own fields.
bool stayReady(const RowSet &curzasel)
{
    // Blanks are ruled out first, so the comparison below has two real moments to work on. Equal
    // check-in and check-out pass; only an earlier check-out is refused.
    for (QLatin1StringView field : {zasel::ttz, zasel::ckorp, zasel::ckomn, zasel::ttv})
        if (pusto(curzasel.value(field))) {
            dialogs().message(kIncomplete, kAttention);
            return false;
        }
    if (curzasel.value(zasel::ttv).toDateTime() < curzasel.value(zasel::ttz).toDateTime()) {
        dialogs().message(kOutOfOrder, kAttention);
        return false;
    }
    return true;
}

} // namespace

CellChange occupiedChange(const QVariant &ckorp, const QVariant &ckomn, int delta, const QDateTime &ttz,
                          const QDateTime &ttv)
{
    // The codes are trimmed here too, so a change names the same room as the one sent through
    // roomCode. A stay from 5 May 14:00 to 8 May 10:00 has 5 May as its first day.
    return CellChange{ckorp.toString().trimmed(), ckomn.toString().trimmed(), CellPart::Occupied, delta, ttz.date(),
                      ttz, ttv};
}

db::Param roomCode(const QVariant &value)
{
    return db::Param::text(value.toString().trimmed());
}

void trimRoom(RowSet &curzasel)
{
    for (QLatin1StringView field : {zasel::ckorp, zasel::ckomn})
        curzasel.setValue(field, curzasel.value(field).toString().trimmed());
}

SaveAnswer callConfirmingOverfill(db::Connection *connection, const QString &sql, const db::Params &values,
                                  const RowSet &curzasel, qint64 *lid, const std::optional<db::Param> &log)
{
    db::QueryResult result;
    // The force flag and then the log follow the caller's values, so the placeholders of `sql`
    // must end in that order: storeStay's five values and these two fill the seven of
    // zaseltr_logged. `result` lives outside the lambda because the rollback test below needs the
    // answer of the latest call.
    const auto call = [&](int force) {
        db::Params params = values;
        params << db::Param::integer(force);
        if (log)
            params << *log;
        result = connection->exec(sql, params);
        return db::readStayAnswer(result, sql);
    };
    // Over-full: answered, not rolled back, and the server said "0" rather than "1".
    const auto overfull = [](const db::StayAnswer &a) { return a.answered && !a.rolledBack && !a.stored; };
    db::StayAnswer answer = call(0);
    if (overfull(answer)) {
        if (dialogs().ask(kOverfill, kAttention, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
            return SaveAnswer::Refused;
        answer = call(1);
    }
    if (!answer.answered)
        return SaveAnswer::Failed;
    // A rollback over the room itself is answered as Invalid, so the clerk can correct the row.
    // Any other rollback is Refused, and so is a forced call that still answers over-full.
    if (answer.rolledBack &&
        rooms::refusedAsNotPlaced(result.first(), curzasel.value(zasel::ckorp), curzasel.value(zasel::ckomn)))
        return SaveAnswer::Invalid;
    if (answer.rolledBack || overfull(answer))
        return SaveAnswer::Refused;
    if (answer.lid <= 0)
        return SaveAnswer::Failed;
    *lid = answer.lid;
    return SaveAnswer::Stored;
}


void startNewStay(RowSet &curzasel, RowSet &curnewzasel, const RowSet &vouchers, const QDateTime &now)
{
    curzasel.setValue(zasel::ttz, now);
    // The filter is dropped first, since it could hide the hand-over row from the read that
    // follows.
    curnewzasel.clearFilter();
    if (curnewzasel.first())
        for (QLatin1StringView field : {curnewzasel::ckorp, curnewzasel::ckomn})
            curzasel.setValue(field, curnewzasel.value(field));
    // The hand-over is used once: a row left here would give its room to the next new stay as
    // well.
    curnewzasel.deleteAll();
    QVariant latest;
    for (int r = 0; r < vouchers.count(); ++r) {
        // Vouchers without a departure are skipped. With departures on 10 May, none and 14 May,
        // the check-out becomes 14 May; with none at all `latest` stays null and the check-out is
        // left blank.
        const QVariant tto = vouchers.value(r, putevki::tto);
        if (!pusto(tto) && (latest.isNull() || tto.toDateTime() > latest.toDateTime()))
            latest = tto;
    }
    curzasel.setValue(zasel::ttv, latest);
}

void takeBookedRoom(RowSet &curzasel, const RowSet &curbronzasel)
{
    for (QLatin1StringView field : {curbronzasel::ckorp, curbronzasel::ckomn})
        curzasel.setValue(field, curbronzasel.value(0, field));
}

std::optional<SaveAnswer> stayStopped(db::Connection *connection, const RowSet &curzasel)
{
    // The row is checked before the connection, so the clerk hears about a bad row even when there
    // is no connection.
    if (!stayReady(curzasel))
        return SaveAnswer::Invalid;
    if (!connection)
        return SaveAnswer::Failed;
    return std::nullopt;
}

SaveAnswer storeStay(db::Connection *connection, RowSet &curzasel, bool adding, const QVariant &guest,
                     QVector<CellChange> *changes)
{
    if (const auto stopped = stayStopped(connection, curzasel))
        return *stopped;
    // The first parameter differs by procedure: a new stay is sent with its guest's id, a changed
    // one with its own stay id.
    const db::Param who = db::Param::integer(adding ? guest.toLongLong() : curzasel.value(zasel::znid).toLongLong());
    const db::Params values{who,
                            db::Param::moment(curzasel.value(zasel::ttz).toDateTime()),
                            db::Param::moment(curzasel.value(zasel::ttv).toDateTime()),
                            roomCode(curzasel.value(zasel::ckorp)),
                            roomCode(curzasel.value(zasel::ckomn))};
    const QString sql = adding ? QStringLiteral("CALL zaseltr_logged(?, ?, ?, ?, ?, ?, ?)")
                               : QStringLiteral("CALL editzaseltr_logged(?, ?, ?, ?, ?, ?, ?)");
    const int row = curzasel.current();
    QVector<CellChange> expected;
    // A stay changed from room 101 to 102 gives -1 on 101 over the stored times and +1 on 102 over
    // the new ones. If only the times change, both entries name the same room.
    if (!adding)
        expected << rowChange(curzasel, row, -1, true);
    expected << rowChange(curzasel, row, 1, false);
    qint64 lid = 0;
    const SaveAnswer answer =
        callConfirmingOverfill(connection, sql, values, curzasel, &lid, deskChanges().changeLog(expected));
    if (answer != SaveAnswer::Stored)
        return answer;
    // The id is taken from the answer for a changed stay too, not only for a new one.
    curzasel.setValue(zasel::znid, lid);
    curzasel.setValue(zasel::lnid, guest);
    trimRoom(curzasel);
    if (changes)
        *changes << expected;
    return SaveAnswer::Stored;
}

bool deleteStay(db::Connection *connection, qint64 stayId, const CellChange &off)
{
    if (!connection)
        return false;
    const db::Param log = deskChanges().changeLog({off});
    db::Transaction transaction(*connection);
    if (!transaction.isActive())
        return false;
    // When no row was deleted, no beds were freed by this call, so nothing is logged, yet the
    // result is still true because the stay is gone. The commit is reached only after the delete
    // and any needed log call succeeded.
    const db::QueryResult deleted =
        connection->exec(QStringLiteral("DELETE FROM zasel WHERE rowid = ?"), {db::Param::integer(stayId)});
    // A stay another desk deleted meanwhile leaves no rows.
    return deleted.ok && (deleted.affected == 0 || connection->exec(QStringLiteral("CALL log_cells(?)"), {log}).ok) &&
           transaction.commit();
}

CellChange currentStayOff(const RowSet &curzasel)
{
    return rowChange(curzasel, curzasel.current(), -1, false);
}

QString fillFromCell(RowSet &curzasel, bool editing, const QString &ckorp, const QString &ckomn, const QDate &day)
{
    return rooms::fillFromPress(curzasel, {{}, zasel::ttz, {}, zasel::ttv}, editing, ckorp, ckomn, day);
}

} // namespace stays
