// The shared reader of the stay procedures' answer: stored, refused and over-full answers
// read as they are; a refusal by the rules tells the clerk why in one line, and a rollback
// for an SQL error shows its cause through ErrLog, so that the clerk never takes a fault
// for a full room.
#include "test_procedures.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/errlog.h"
#include "core/stayanswer.h"

class StayAnswerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedRefusedAndFull();
    void errorCauseReachesErrLog_data();
    void errorCauseReachesErrLog();

private:
    db::StayAnswer settle(qint64 nid, const QString &ckomn);
    ProcedureFixture f;
};

static const QString kSettle = QStringLiteral("CALL zaseltr(?, ?, ?, ?, ?, ?)");

void StayAnswerTest::init()
{
    QVERIFY(f.open());
    scriptDialogs().shown.clear();
    f.room(QStringLiteral("1"), QStringLiteral("101"), 1);
}

void StayAnswerTest::cleanup()
{
    scriptDialogs().shown.clear();
    f.close();
}

db::StayAnswer StayAnswerTest::settle(qint64 nid, const QString &ckomn)
{
    return db::readStayAnswer(f.desk().exec(kSettle, {Param::integer(nid), Param::moment(at("2026-07-01 14:00:00")),
                                                      Param::moment(at("2026-07-05 12:00:00")),
                                                      Param::text(QStringLiteral("1")), Param::text(ckomn),
                                                      Param::integer(0)}),
                              kSettle);
}

void StayAnswerTest::storedRefusedAndFull()
{
    const db::StayAnswer stored = settle(f.guest(), QStringLiteral("101"));
    QVERIFY(stored.answered);
    QVERIFY(!stored.rolledBack);
    QVERIFY(stored.stored);
    QCOMPARE(stored.lid, f.count(QStringLiteral("SELECT MAX(rowid) FROM zasel")));

    const db::StayAnswer full = settle(f.guest(QStringLiteral("ПЕТРОВ")), QStringLiteral("101"));
    QVERIFY(full.answered && !full.rolledBack && !full.stored);
    QCOMPARE(full.lid, 0);

    QVERIFY(scriptDialogs().shown.isEmpty()); // over-full is the caller's question

    // A refusal by the rules: its line, as every refusal is shown.
    const db::StayAnswer noRoom = settle(f.guest(QStringLiteral("СИДОРОВ")), QStringLiteral("999"));
    QVERIFY(noRoom.answered && noRoom.rolledBack && !noRoom.stored);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].title, kAttention);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Нет комнаты 999 в корпусе 1."));
}

// A server error inside the call (a constraint the row breaks, a lock held elsewhere past
// every try) rolls back with otkat 1 as before, and names its cause.
void StayAnswerTest::errorCauseReachesErrLog_data()
{
    QTest::addColumn<bool>("lockHeld");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("constraint refuses") << false << 4025 << "no_room_101";
    QTest::newRow("room locked elsewhere") << true << 1205 << kRecordBusy;
}

void StayAnswerTest::errorCauseReachesErrLog()
{
    QFETCH(bool, lockHeld);
    QFETCH(int, number);
    QFETCH(QString, text);
    const qint64 g = f.guest();
    if (lockHeld) {
        QVERIFY(f.admin().exec(QStringLiteral("START TRANSACTION")).ok);
        QVERIFY(f.admin().exec(QStringLiteral("SELECT nmest FROM korpus WHERE ckomn = '101' FOR UPDATE")).ok);
        // One try's wait, so that the test does not wait through all five.
        QVERIFY(f.desk().exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")).ok);
    } else {
        QVERIFY(f.admin()
                    .exec(QStringLiteral("ALTER TABLE zasel ADD CONSTRAINT no_room_101 CHECK (ckomn <> '101')"))
                    .ok);
    }
    const db::StayAnswer a = settle(g, QStringLiteral("101"));
    if (lockHeld)
        QVERIFY(f.admin().exec(QStringLiteral("ROLLBACK")).ok);
    QVERIFY(a.answered);
    QVERIFY(a.rolledBack);
    QVERIFY(!a.stored);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM zasel")), 0);

    const auto &shown = scriptDialogs().shown;
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(text), qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.contains(QStringLiteral("ERROR: %1").arg(number, 6)), qPrintable(shown[0].text));
    QVERIFY(shown[0].text.contains(kSettle));
    QVERIFY(shown[0].text.contains(QStringLiteral("StayAnswerTest::settle")));
}

QTEST_GUILESS_MAIN(StayAnswerTest)
#include "test_stayanswer.moc"
