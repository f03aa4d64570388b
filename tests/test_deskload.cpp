// Sixteen desks at once on their own connections, each making a seeded mix of the
// program's calls on a few crowded rooms and many quiet ones (the small version of
// bench/load): no room-day over capacity except by a forced stay, every accepted change on
// the server exactly once with its change-log rows, nothing left by a refused one, and no
// deadlock, lock wait or other error reaching a desk.
#include "loadcheck.h"
#include "testsupport.h"

#include <QtTest>

class DeskLoadTest : public QObject {
    Q_OBJECT

private slots:
    void sixteenDesksLoseNothing();
};

void DeskLoadTest::sixteenDesksLoseNothing()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    auto admin = database.connectAdmin();
    QVERIFY(admin);
    loadcheck::Options options;
    options.servers = {database.deskConnectionString()};
    options.desks = 16;
    options.callsEach = 40;
    options.seed = 24;
    const QString account = QStringLiteral("'%1'@'127.0.0.1'").arg(qEnvironmentVariable("STEVARA_DESK_USER"));
    loadcheck::Load load(options);
    QVERIFY(load.prepare(*admin, account));
    const loadcheck::Figures f = load.run(*admin);
    load.finish(*admin, account);
    qInfo("\n%s", qPrintable(f.report()));

    QCOMPARE(f.calls >= options.desks * options.callsEach, true);
    QVERIFY(f.stored > f.calls / 3);
    QVERIFY(f.refused > 0); // the crowded rooms fill up
    QCOMPARE(f.overfilledDays, 0);
    QCOMPARE(f.lostRows, 0);
    QCOMPARE(f.extraRows, 0);
    QCOMPARE(f.halfWritten, 0);
    QCOMPARE(f.withoutRecord, 0);
    QCOMPARE(f.withoutJournal, 0);
    QCOMPARE(f.deadlocks, 0);
    QCOMPARE(f.otherErrors, 0);
    QCOMPARE(f.connectionErrors, 0);
    QCOMPARE(f.failedOver, 0);
    QVERIFY(f.plainPerSecond > 0);
}

QTEST_GUILESS_MAIN(DeskLoadTest)
#include "test_deskload.moc"
