/*
 * Plays a reservation desk against the database and afterwards checks that no room was
 * over-filled. runDesk draws random bookings, stays and moves from the plan, sends each as a
 * stored procedure call and sorts the answer into stored, refused, lost or failed. The Tally it
 * returns also carries the ids and guest numbers of forced stays. Once the desks have finished and
 * their tallies are added up, overfilledDays needs that sum to leave the forced stays out of its
 * count.
 */
#include "bench/deskload.h"

#include "core/proc_cs.h"

#include <QElapsedTimer>
#include <QSet>

#include <random>

namespace deskload {

using db::Param;

void Tally::add(const Tally &other)
{
    calls += other.calls;
    stored += other.stored;
    refused += other.refused;
    lost += other.lost;
    failed += other.failed;
    changes += other.changes;
    lostForcedGuests += other.lostForcedGuests;
    errors += other.errors;
}

namespace {

// A stay this desk has stored and may move later; the id stays 0 until the server has answered
// with one.
struct OwnStay {
    qint64 id;
    QDateTime ttz, ttv;
};

// The call's answer; `what` names the call and its time, for a failure's message.
db::QueryResult call(db::Connection &c, const QString &procedure, const db::Params &params, QString *what)
{
    // One mark for each parameter: three parameters give CALL name(?,?,?). The values are bound,
    // while the procedure's name goes into the text itself.
    QStringList marks;
    for (int i = 0; i < params.size(); ++i)
        marks << QStringLiteral("?");
    QElapsedTimer timer;
    timer.start();
    db::QueryResult r = c.tryExec(QStringLiteral("CALL %1(%2)").arg(procedure, marks.join(u',')), params);
    *what = QStringLiteral("%1 after %2 ms").arg(procedure).arg(timer.elapsed());
    return r;
}

} // namespace

// Guest numbers run upwards from firstGuest, one for each attempted stay whatever its outcome, so
// a desk uses at most callsPerDesk of them. Desks running together need ranges that do not
// overlap, because a lost forced stay is later recognised by its guest number alone.
Tally runDesk(db::Connection &c, const Plan &plan, unsigned seed, qint64 booker, qint64 firstGuest,
              const std::function<void(int)> &afterCall)
{
    std::mt19937 random(seed);
    // n must be above 0, so the plan needs at least one room and one start day. The seed fixes the
    // numbers drawn, but the calls also depend on the answers, since these decide which stays
    // there are to move.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    Tally tally;
    qint64 guest = firstGuest;
    QVector<OwnStay> stays;
    for (int i = 0; i < plan.callsPerDesk; ++i) {
        const Room &room = plan.rooms[pick(int(plan.rooms.size()))];
        const QDate from = plan.firstDay.addDays(pick(plan.startDays));
        const QDate to = from.addDays(pick(4));
        const int kind = pick(10);
        // From 1 March to 3 March gives a stay from 14:00 on the 1st to 12:00 on the 4th. A
        // booking does not use these times.
        OwnStay made{0, wallClock(from, QTime(14, 0)), wallClock(to.addDays(1), QTime(12, 0))};
        Change::Kind changed = Change::Stay;
        int force = 0;
        OwnStay *moved = nullptr;
        QDateTime moment;
        db::QueryResult r;
        QString what;
        if (kind < 4) {
            changed = Change::Booking;
            r = call(c, QStringLiteral("bronirtr"),
                     {Param::integer(booker), Param::date(from), Param::date(to), Param::integer(1 + pick(2)),
                      Param::text(room.ckorp), Param::text(room.ckomn), Param::null(), Param::null()},
                     &what);
        } else if (kind < 9 || stays.isEmpty()) {
            // Of ten kinds, 0 to 3 book, 4 to 7 are ordinary stays, 8 is a forced stay and 9 a
            // move. A 9 drawn while the desk has no stays becomes an ordinary stay.
            force = kind == 8 ? 1 : 0;
            r = call(c, QStringLiteral("zaseltr"),
                     {Param::integer(guest++), Param::moment(made.ttz), Param::moment(made.ttv), Param::text(room.ckorp),
                      Param::text(room.ckomn), Param::integer(force)},
                     &what);
        } else {
            // One of this desk's stays, moved half-way through.
            changed = Change::Move;
            moved = &stays[pick(int(stays.size()))];
            // A one-night stay lasts 22 hours, from 14:00 to 12:00, so it is split at 01:00.
            moment = moved->ttz.addSecs(moved->ttz.secsTo(moved->ttv) / 2);
            r = call(c, QStringLiteral("movezaseltr"),
                     {Param::integer(moved->id), Param::moment(moment), Param::text(room.ckorp), Param::text(room.ckomn),
                      Param::integer(0)},
                     &what);
            // The second part begins one second after the split and takes over the old end, which
            // must be read here, before the stored move shortens the first part.
            made = {0, moment.addSecs(1), moved->ttv};
        }
        ++tally.calls;
        const db::ResultSet &s = r.first();
        // An answer without the column otkat counts as not rolled back.
        const bool rolledBack = s.column(QStringLiteral("otkat")) >= 0 && s.value(0, QStringLiteral("otkat")).toInt() != 0;
        // This test comes before the one for failures, so a call cut off with its connection
        // counts as lost, not failed. A lost forced stay may still be in the database with no id
        // known here; its guest number, already counted on by one, is kept instead.
        if (!r.ok && (r.outcomeUnknown || c.isLost())) {
            ++tally.lost;
            if (force)
                tally.lostForcedGuests << guest - 1;
            // Whether the move was stored is not known: the stay is not moved again.
            if (moved)
                stays.removeAt(moved - stays.data());
        } else if (!r.ok || s.isEmpty() || rolledBack) {
            // Nothing here is refused by rule: an error, a deadlock passed on, a rollback.
            ++tally.failed;
            tally.errors << what + QStringLiteral(": ") +
                                (r.ok ? QStringLiteral("rolled back: %1 %2")
                                            .arg(s.value(0, QStringLiteral("nerror")).toString(),
                                                 s.value(0, QStringLiteral("cerror")).toString())
                                      : QStringLiteral("%1 %2").arg(r.error.number).arg(r.error.message));
        } else if (s.value(0, QStringLiteral("neperesek")).toString() != QLatin1String("1")) {
            ++tally.refused;
        } else {
            ++tally.stored;
            const qint64 id = s.value(0, QStringLiteral("lid")).toLongLong();
            tally.changes << Change{changed, id, force == 1};
            // This must come before the append below: moved points into stays, and growing the
            // vector may reallocate it.
            if (moved)
                moved->ttv = moment;
            // Bookings are never moved, so they are not kept. The second part of a moved stay
            // joins the list as a stay of its own and can be moved again.
            if (changed != Change::Booking) {
                made.id = id;
                stays << made;
            }
        }
        // Runs after every call, whatever its outcome, with the number of calls made so far,
        // counted from 1.
        if (afterCall)
            afterCall(i + 1);
    }
    return tally;
}

// Counts pairs of room and day, so one room over-filled on three days adds 3. Both tables are read
// whole, which means the rows of all desks count, and the tally must hold the forced stays of all
// of them.
int overfilledDays(db::Connection &c, const Plan &plan, const Tally &tally)
{
    QSet<qint64> forced;
    // Only stays are ever forced, so these ids can be compared with the rowid of zasel without
    // meeting a booking's id.
    for (const Change &change : tally.changes)
        if (change.forced)
            forced.insert(change.id);
    const QSet<qint64> forcedGuests(tally.lostForcedGuests.cbegin(), tally.lostForcedGuests.cend());
    const auto stays = c.exec(QStringLiteral("SELECT rowid, nid, ckorp, ckomn, ttz, ttv FROM zasel")).first();
    const auto lines = c.exec(QStringLiteral("SELECT ckorp, ckomn, ttn, ttk, nmest FROM bronir")).first();
    int overfilled = 0;
    for (const Room &room : plan.rooms) {
        auto inRoom = [&room](const db::ResultSet &set, int row) {
            return set.value(row, QStringLiteral("ckorp")).toString() == room.ckorp &&
                   set.value(row, QStringLiteral("ckomn")).toString() == room.ckomn;
        };
        // With 60 start days the latest stay begins on day 59, runs to day 62 and leaves at noon
        // on day 63; the loop goes on to day 65.
        for (int d = 0; d < plan.startDays + 6; ++d) {
            // Both ends of a stay are inclusive. A guest leaving at 12:00 still counts at that
            // noon, while one arriving at 14:00 counts from the next, so the two can share a bed
            // on the day of change.
            const QDateTime noon = wallClock(plan.firstDay.addDays(d), QTime(12, 0));
            int taken = 0;
            for (int i = 0; i < stays.size(); ++i)
                if (inRoom(stays, i) && !forced.contains(stays.value(i, QStringLiteral("rowid")).toLongLong()) &&
                    !forcedGuests.contains(stays.value(i, QStringLiteral("nid")).toLongLong()) &&
                    stays.value(i, QStringLiteral("ttz")).toDateTime() <= noon &&
                    noon <= stays.value(i, QStringLiteral("ttv")).toDateTime())
                    ++taken;
            for (int i = 0; i < lines.size(); ++i)
                if (inRoom(lines, i) && lines.value(i, QStringLiteral("ttn")).toDateTime() <= noon &&
                    noon <= lines.value(i, QStringLiteral("ttk")).toDateTime())
                    taken += lines.value(i, QStringLiteral("nmest")).toInt();
            if (taken > room.beds)
                ++overfilled;
        }
    }
    return overfilled;
}

} // namespace deskload
