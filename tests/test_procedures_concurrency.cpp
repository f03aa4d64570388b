// Several workstations booking, checking in and moving guests into the same few rooms at
// once: no room is over-filled except by forced stays, and no call fails.
#include "test_procedures.h"

#include <atomic>
#include <latch>
#include <random>
#include <thread>

namespace {

struct Room {
    const char *ckomn;
    int beds;
};
const Room rooms[] = {{"101", 1}, {"102", 2}, {"103", 3}};
constexpr int workstations = 8;
constexpr int callsEach = 30;
const QDate firstDay(2026, 11, 1);

struct Tally {
    std::atomic<int> calls{0}, failed{0}, stored{0}, refused{0};
};

// One workstation: bookings, stays (a few forced) and moves, in a random order of its own.
void workstation(const testdb::TestDatabase &database, int index, qint64 booker, qint64 firstGuest,
                 std::latch &start, Tally &tally, QList<qint64> &forced)
{
    auto c = database.connectDesk();
    start.arrive_and_wait();
    if (!c) {
        tally.failed += callsEach;
        return;
    }
    std::mt19937 random(1000 + index);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    struct Stay {
        qint64 id;
        QDateTime ttz, ttv;
    };
    qint64 guest = firstGuest;
    QList<Stay> myStays;
    for (int i = 0; i < callsEach; ++i) {
        const Room &room = rooms[pick(3)];
        const QDate from = firstDay.addDays(pick(20));
        const QDate to = from.addDays(pick(4));
        const int kind = pick(10);
        db::QueryResult r;
        int force = 0;
        Stay made{0, wallClock(from, QTime(14, 0)), wallClock(to.addDays(1), QTime(12, 0))};
        if (kind < 4) {
            r = ProcedureFixture::callOn(*c, QStringLiteral("bronirtr"),
                                         {Param::integer(booker), Param::date(from), Param::date(to),
                                          Param::integer(1 + pick(2)), Param::text(QStringLiteral("1")),
                                          Param::text(QString::fromLatin1(room.ckomn)), Param::null(), Param::null()});
        } else if (kind < 9 || myStays.isEmpty()) {
            force = kind == 8 ? 1 : 0;
            r = ProcedureFixture::callOn(*c, QStringLiteral("zaseltr"),
                                         {Param::integer(guest++), Param::moment(made.ttz), Param::moment(made.ttv),
                                          Param::text(QStringLiteral("1")),
                                          Param::text(QString::fromLatin1(room.ckomn)), Param::integer(force)});
        } else {
            // Move one of this workstation's stays half-way through.
            Stay &moved = myStays[pick(myStays.size())];
            const QDateTime moment = moved.ttz.addSecs(moved.ttz.secsTo(moved.ttv) / 2);
            r = ProcedureFixture::callOn(*c, QStringLiteral("movezaseltr"),
                                         {Param::integer(moved.id), Param::moment(moment), Param::text(QStringLiteral("1")),
                                          Param::text(QString::fromLatin1(room.ckomn)), Param::integer(0)});
            made = {0, moment.addSecs(1), moved.ttv};
            if (r.ok && r.first().value(0, QStringLiteral("neperesek")).toString() == QLatin1String("1"))
                moved.ttv = moment;
        }
        ++tally.calls;
        const db::ResultSet &s = r.first();
        if (!r.ok || s.isEmpty() || (s.column(QStringLiteral("otkat")) >= 0 && s.value(0, QStringLiteral("otkat")).toInt() != 0)) {
            ++tally.failed; // nothing here is refused by rule: a deadlock or another error
            if (!r.ok)
                qWarning("call failed: %d %s", r.error.number, qPrintable(r.error.message));
            continue;
        }
        if (s.value(0, QStringLiteral("neperesek")).toString() != QLatin1String("1")) {
            ++tally.refused;
            continue;
        }
        ++tally.stored;
        const qint64 lid = s.value(0, QStringLiteral("lid")).toLongLong();
        if (kind >= 4) {
            made.id = lid;
            myStays << made;
            if (force)
                forced << lid;
        }
    }
}

} // namespace

class ConcurrencyTest : public ProcedureTest {
    Q_OBJECT

private slots:
    void workstationsAtOnce();
    void deadlockVictimTriesAgain();
    void lastTryFailsWithTheError_data();
    void lastTryFailsWithTheError();
    void bookerOfManyDesks_data();
    void bookerOfManyDesks();
};

void ConcurrencyTest::workstationsAtOnce()
{
    for (const Room &room : rooms)
        f.room(QStringLiteral("1"), QString::fromLatin1(room.ckomn), room.beds);
    QVERIFY(f.admin().exec(QStringLiteral("INSERT INTO ludi (cfam) SELECT CONCAT('ГОСТЬ ', seq) FROM seq_1_to_400")).ok);
    QList<qint64> bookers;
    for (int i = 0; i < workstations; ++i)
        bookers << f.booker();

    Tally tally;
    std::latch start(workstations);
    QList<QList<qint64>> forced(workstations);
    std::vector<std::thread> threads;
    for (int i = 0; i < workstations; ++i)
        threads.emplace_back(workstation, std::cref(f.database()), i, bookers[i], 1 + i * 50, std::ref(start),
                             std::ref(tally), std::ref(forced[i]));
    for (std::thread &t : threads)
        t.join();

    QCOMPARE(tally.calls.load(), workstations * callsEach);
    QCOMPARE(tally.failed.load(), 0);
    QVERIFY(tally.stored > 0);
    QVERIFY(tally.refused > 0); // the rooms did fill up

    // Count every room and day again here, at noon, leaving out the forced stays.
    QSet<qint64> forcedStays;
    for (const auto &list : forced)
        for (qint64 id : list)
            forcedStays.insert(id);
    const auto stays = f.admin().exec(QStringLiteral("SELECT rowid, ckomn, ttz, ttv FROM zasel")).first();
    const auto lines = f.admin().exec(QStringLiteral("SELECT ckomn, ttn, ttk, nmest FROM bronir")).first();
    QVERIFY(stays.size() > 0 && lines.size() > 0);
    int forcedOverfull = 0;
    for (const Room &room : rooms) {
        for (int d = 0; d < 26; ++d) {
            const QDateTime noon = wallClock(firstDay.addDays(d), QTime(12, 0));
            int taken = 0, takenForced = 0;
            for (int i = 0; i < stays.size(); ++i)
                if (stays.value(i, QStringLiteral("ckomn")).toString() == QLatin1String(room.ckomn) &&
                    stays.value(i, QStringLiteral("ttz")).toDateTime() <= noon &&
                    noon <= stays.value(i, QStringLiteral("ttv")).toDateTime())
                    ++(forcedStays.contains(stays.value(i, QStringLiteral("rowid")).toLongLong()) ? takenForced : taken);
            for (int i = 0; i < lines.size(); ++i)
                if (lines.value(i, QStringLiteral("ckomn")).toString() == QLatin1String(room.ckomn) &&
                    lines.value(i, QStringLiteral("ttn")).toDateTime() <= noon &&
                    noon <= lines.value(i, QStringLiteral("ttk")).toDateTime())
                    taken += lines.value(i, QStringLiteral("nmest")).toInt();
            QVERIFY2(taken <= room.beds, qPrintable(QStringLiteral("room %1, %2: %3 beds taken of %4")
                                                        .arg(QLatin1String(room.ckomn), noon.toString(Qt::ISODate))
                                                        .arg(taken)
                                                        .arg(room.beds)));
            if (taken + takenForced > room.beds)
                ++forcedOverfull;
        }
    }
    qInfo("%d calls: %d stored, %d refused as over-full; %d room-days over-full by forced stays", tally.calls.load(),
          tally.stored.load(), tally.refused.load(), forcedOverfull);
    // A guest is never in two rooms at once.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM zasel a JOIN zasel b ON a.nid = b.nid AND a.rowid < b.rowid "
                                    "AND a.ttz < b.ttv AND b.ttz < a.ttv")),
             0);
}

// Another session holds the room and then reaches for the guest the call has locked: the
// server breaks the cycle by rolling the call back, which then tries again and succeeds
// once the other session is done, instead of reporting the deadlock.
void ConcurrencyTest::deadlockVictimTriesAgain()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 1);
    const qint64 g = f.guest();
    db::Connection &other = f.admin();
    QVERIFY(other.exec(QStringLiteral("START TRANSACTION")).ok);
    // The other session has written more, so the server takes the call as the victim.
    QVERIFY(other.exec(QStringLiteral("INSERT INTO mylog (dt, event) SELECT NOW(), 'x' FROM seq_1_to_50")).ok);
    QVERIFY(other.exec(QStringLiteral("SELECT nmest FROM korpus WHERE ckorp = '1' AND ckomn = '101' FOR UPDATE")).ok);

    db::QueryResult answer;
    std::atomic<qint64> callConnection = 0;
    std::thread call([&] {
        auto c = f.database().connectDesk();
        if (c)
            callConnection = c->exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, QStringLiteral("id")).toLongLong();
        if (c)
            answer = ProcedureFixture::callOn(*c, QStringLiteral("zaseltr"),
                                              {Param::integer(g), Param::moment(at("2026-07-01 14:00:00")),
                                               Param::moment(at("2026-07-05 12:00:00")), Param::text(QStringLiteral("1")),
                                               Param::text(QStringLiteral("101")), Param::integer(0)});
    });
    // Only once the call waits for the room does the other session reach for the guest. The
    // server refreshes its list of transactions only when it was not read for 0.1 s. Only the
    // call's own transaction is looked at: other tests may be waiting on the same server.
    bool callWaits = false;
    for (int i = 0; i < 50 && !callWaits; ++i) {
        QTest::qWait(200);
        callWaits = callConnection != 0
                    && f.count(QStringLiteral("SELECT COUNT(*) FROM information_schema.innodb_trx "
                                              "WHERE trx_state = 'LOCK WAIT' AND trx_mysql_thread_id = ?"),
                               {Param::integer(callConnection)})
                           == 1;
    }
    const bool otherGotGuest =
        callWaits && other.exec(QStringLiteral("SELECT nid FROM ludi WHERE nid = ? FOR UPDATE"), {Param::integer(g)}).ok;
    QVERIFY(other.exec(QStringLiteral("COMMIT")).ok);
    call.join();
    QVERIFY(callWaits);
    QVERIFY(otherGotGuest);
    QVERIFY(answer.ok);
    QCOMPARE(answer.first().value(0, QStringLiteral("otkat")).toInt(), 0);
    QCOMPARE(answer.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM zasel")), 1);
}

// Another session keeps the booker or guest locked through every try: the call passes the
// lock wait on to the caller and changes nothing, rather than answering "deleted" or
// returning as if the beds were released.
void ConcurrencyTest::lastTryFailsWithTheError_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("table");
    QTest::newRow("delete_ktobron") << "delete_ktobron" << "ktobron";
    QTest::newRow("_bronirtr") << "_bronirtr" << "bronir";
    QTest::newRow("delete_ludi") << "delete_ludi" << "ludi";
}

void ConcurrencyTest::lastTryFailsWithTheError()
{
    QFETCH(QString, procedure);
    QFETCH(QString, table);
    const qint64 b = f.booker();
    const qint64 g = f.guest();
    const bool guest = procedure == QLatin1String("delete_ludi");
    Params params = {Param::integer(guest ? g : b)};
    if (procedure == QLatin1String("_bronirtr"))
        params = {Param::integer(f.line(b, at("2026-07-01 14:00:00"), at("2026-07-05 12:00:00"), QStringLiteral("1"),
                                        QStringLiteral("101"), 1)),
                  Param::integer(1)};
    db::Connection &other = f.admin();
    QVERIFY(other.exec(QStringLiteral("START TRANSACTION")).ok);
    QVERIFY(other.exec(guest ? QStringLiteral("SELECT nid FROM ludi WHERE nid = ? FOR UPDATE")
                             : QStringLiteral("SELECT nid FROM ktobron WHERE nid = ? FOR UPDATE"),
                       {Param::integer(guest ? g : b)})
                .ok);
    QVERIFY(f.desk().exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 0")).ok);

    QStringList marks;
    for (int i = 0; i < params.size(); ++i)
        marks << QStringLiteral("?");
    const auto answer = f.desk().tryExec(QStringLiteral("CALL %1(%2)").arg(procedure, marks.join(u',')), params);
    QVERIFY(other.exec(QStringLiteral("COMMIT")).ok);
    QVERIFY(!answer.ok);
    QCOMPARE(answer.error.number, 1205);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 1);
    QCOMPARE(f.desk().exec(QStringLiteral("SELECT @@in_transaction AS t")).first().value(0, QStringLiteral("t")).toInt(), 0);
}

// Another desk's booking of the same booker in flight (its share lock on the booker): the
// desk's own lines of that booker are stored and changed without waiting, while
// the booker's deletion still waits for it.
void ConcurrencyTest::bookerOfManyDesks_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("ofTheLine"); // the call names the booker's line, not the booker
    QTest::addColumn<bool>("waits");
    QTest::newRow("bronirtr") << "CALL bronirtr(?, '2026-07-01', '2026-07-03', 1, '1', '102', NULL, NULL)" << false
                              << false;
    QTest::newRow("edit_bronirtr")
        << "CALL edit_bronirtr(?, '2026-06-01', '2026-07-01', '2026-07-04', 1, '1', '102', NULL, NULL)" << true << false;
    QTest::newRow("delete_ktobron") << "CALL delete_ktobron(?)" << false << true;
}

void ConcurrencyTest::bookerOfManyDesks()
{
    QFETCH(QString, call);
    QFETCH(bool, ofTheLine);
    QFETCH(bool, waits);
    f.room(QStringLiteral("1"), QStringLiteral("102"), 2);
    const qint64 b = f.booker();
    const qint64 line = ofTheLine ? f.line(b, at("2026-07-01 14:00:00"), at("2026-07-05 12:00:00"), QStringLiteral("1"),
                                           QStringLiteral("102"), 1)
                                  : 0;
    db::Connection &other = f.admin();
    QVERIFY(other.exec(QStringLiteral("START TRANSACTION")).ok);
    QVERIFY(other.exec(QStringLiteral("SELECT nid FROM ktobron WHERE nid = ? LOCK IN SHARE MODE"), {Param::integer(b)}).ok);
    QVERIFY(f.desk().exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 0")).ok);
    const auto answer = f.desk().tryExec(call, {Param::integer(ofTheLine ? line : b)});
    QVERIFY(other.exec(QStringLiteral("COMMIT")).ok);
    if (waits) {
        QVERIFY(!answer.ok);
        QCOMPARE(answer.error.number, 1205);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ktobron")), 1);
    } else {
        QVERIFY2(answer.ok, qPrintable(answer.error.message));
        QCOMPARE(answer.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    }
}

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "test_procedures_concurrency.moc"
