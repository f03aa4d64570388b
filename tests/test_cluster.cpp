// The desk on a Galera cluster of three servers (scripts/cluster), which scripts/test starts
// beside its single server and names in STEVARA_CLUSTER_DIR: two desks on two servers
// taking the last bed of a room at once, a desk whose server went reading its own change on
// the next one, and desks on every server under the mixed load while one server is killed
// and then rejoins.
#include "testsupport.h"

#include "core/connect.h"
#include "loadcheck.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <barrier>
#include <csignal>
#include <thread>

using db::Param;

namespace {
constexpr int kNodes = 3;
constexpr int desks = 6; // of the mixed load, two on each server
const QString kDatabase = QStringLiteral("stevara_cluster");
const QString kDeskUser = QStringLiteral("stevara_cluster");
const QDate kFirstDay(2031, 3, 1);

QString clusterDir()
{
    return qEnvironmentVariable("STEVARA_CLUSTER_DIR");
}

QString nodeFile(int node, const QString &name)
{
    return QStringLiteral("%1/node%2/%3").arg(clusterDir()).arg(node).arg(name);
}

// scripts/cluster with its arguments; its output, or a null text when it failed.
QString cluster(const QString &command)
{
    QProcess p;
    p.start(testdb::sourcePath(QStringLiteral("scripts/cluster")), {command, clusterDir(), QString::number(kNodes)});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("cluster %s: %s", qPrintable(command), p.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString statusText(const QString &text)
{
    return text.isNull() ? QStringLiteral("(failed)") : text;
}
} // namespace

class ClusterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lastBedOnTwoServers();
    void readsOnTheNextServerHoldTheDesksChanges();
    void mixedLoadWhileAServerIsKilled();

private:
    bool waitForCluster();
    std::unique_ptr<db::Connection> admin(int node) const;
    // A desk whose connect.ini names every server, `first` first.
    std::unique_ptr<db::Connection> desk(int first) const;
    // The connection string of a desk on the one server `node`.
    QString deskServer(int node) const;
    bool run(const QByteArray &sql) const { return testdb::runAdminClient(nodeFile(1, QStringLiteral("mysqld.sock")), kDatabase, sql); }
    qint64 conflicts() const;
    void checkServersAlike(const QStringList &tables);

    QStringList m_ports;
    QString m_password;
};

bool ClusterTest::waitForCluster()
{
    // The cluster starts while the other tests run; its starter leaves "ready" or "failed".
    for (int i = 0; i < 3000; ++i) {
        if (QFile::exists(clusterDir() + QStringLiteral("/ready")))
            return true;
        if (QFile::exists(clusterDir() + QStringLiteral("/failed")))
            return false;
        QTest::qWait(100);
    }
    return false;
}

void ClusterTest::initTestCase()
{
    if (clusterDir().isEmpty())
        QSKIP("no cluster: STEVARA_CLUSTER_DIR is not set (STEVARA_CLUSTER_TEST=1 scripts/test sets it)");
    QVERIFY2(waitForCluster(), "the cluster did not start; see its folder's start.log");
    const QString status = cluster(QStringLiteral("status"));
    for (const QString &line : status.split(u'\n', Qt::SkipEmptyParts)) {
        QCOMPARE(line.section(u' ', 2, 3), QStringLiteral("Synced 3"));
        m_ports << line.section(u' ', 1, 1);
    }
    QCOMPARE(m_ports.size(), kNodes);

    m_password = qEnvironmentVariable("STEVARA_DESK_PASSWORD");
    QFile schema(testdb::sourcePath(QStringLiteral("data/schema.sql")));
    QFile upgrade(testdb::sourcePath(QStringLiteral("data/upgrade.sql")));
    QFile procedures(testdb::sourcePath(QStringLiteral("data/procedures.sql")));
    QFile account(testdb::sourcePath(QStringLiteral("data/account.sql")));
    QVERIFY(schema.open(QIODevice::ReadOnly) && upgrade.open(QIODevice::ReadOnly) && procedures.open(QIODevice::ReadOnly) && account.open(QIODevice::ReadOnly));
    QVERIFY(testdb::runAdminClient(nodeFile(1, QStringLiteral("mysqld.sock")), {},
                                   "DROP DATABASE IF EXISTS " + kDatabase.toUtf8() + "; CREATE DATABASE " +
                                       kDatabase.toUtf8() + ";"));
    // The scripts as they are, unchanged for a cluster.
    QVERIFY(run(schema.readAll()));
    QVERIFY(run(upgrade.readAll()));
    QVERIFY(run(procedures.readAll()));
    QVERIFY(run("SET @desk_user = '" + kDeskUser.toUtf8() + "', @desk_host = '127.0.0.1', @desk_password = '" +
                m_password.toUtf8() + "';\n" + account.readAll()));
    // The rooms and bookers of the last bed; the mixed load places its own. (Keys given
    // here: the servers hand out interleaved ones.)
    QVERIFY(run("INSERT INTO korpstat (ckorp) VALUES ('2');\n"
                "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) SELECT '2', seq, seq * 24, 0, 1 FROM seq_1_to_100;\n"
                "INSERT INTO ktobron (nid, cfam) SELECT seq, CONCAT('БРОНЬ ', seq) FROM seq_1_to_2;\n"
                "INSERT INTO ludi (nid, cfam) VALUES (1, 'ГОСТЬ 1');\n"));
    // Every server has applied all of it before a desk reads there.
    for (int node = 1; node <= kNodes; ++node) {
        auto c = admin(node);
        QVERIFY(c);
        QCOMPARE(c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM korpus")).first().value(0, "n").toInt(), 100);
    }
}

std::unique_ptr<db::Connection> ClusterTest::admin(int node) const
{
    auto c = db::Connection::open(QStringLiteral("DRIVER=MariaDB Unicode;SOCKET=%1;UID=%2;DB=%3")
                                      .arg(nodeFile(node, QStringLiteral("mysqld.sock")),
                                           qEnvironmentVariable("STEVARA_DB_ADMIN"), kDatabase));
    // Every read waits until the server has applied what the cluster committed before it.
    if (c)
        c->exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    return c;
}

std::unique_ptr<db::Connection> ClusterTest::desk(int first) const
{
    ConnectSettings settings;
    settings.driver = QStringLiteral("MariaDB Unicode");
    settings.uid = kDeskUser;
    settings.pwd = m_password;
    settings.database = kDatabase;
    QStringList hosts;
    for (int i = 0; i < kNodes; ++i)
        hosts << QStringLiteral("127.0.0.1:") + m_ports[(first + i) % kNodes];
    settings.host = hosts.join(u',');
    return db::Connection::open(connectionStrings(settings));
}

QString ClusterTest::deskServer(int node) const
{
    ConnectSettings settings;
    settings.driver = QStringLiteral("MariaDB Unicode");
    settings.uid = kDeskUser;
    settings.pwd = m_password;
    settings.database = kDatabase;
    settings.host = QStringLiteral("127.0.0.1:") + m_ports[node - 1];
    return connectionStrings(settings).value(0);
}

// The cluster's refused commits and transactions aborted for another server's commit, on
// every server running.
qint64 ClusterTest::conflicts() const
{
    qint64 n = 0;
    for (int node = 1; node <= kNodes; ++node) {
        auto c = admin(node);
        if (!c)
            continue;
        const auto set = c->exec(QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN "
                                                "('wsrep_local_cert_failures', 'wsrep_local_bf_aborts')"))
                             .first();
        for (int i = 0; i < set.size(); ++i)
            n += set.value(i, QStringLiteral("Value")).toLongLong();
    }
    return n;
}

// The same rows on every server, each table given with its order ("zasel rowid"), and
// the same chessboard.
void ClusterTest::checkServersAlike(const QStringList &tables)
{
    QVector<QVector<QVariant>> rows, boards; // each server's rows, one after another
    for (int node = 1; node <= kNodes; ++node) {
        auto c = admin(node);
        QVERIFY(c);
        rows << QVector<QVariant>();
        for (const QString &table : tables) {
            const db::QueryResult read = c->exec(
                QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table.section(u' ', 0, 0), table.section(u' ', 1)));
            QVERIFY(read.ok);
            for (const auto &row : read.first().rows)
                rows.last() += row;
        }
        const auto board = c->exec(QStringLiteral("CALL chessboard(?, ?)"),
                                   {Param::date(kFirstDay), Param::date(kFirstDay.addDays(30))})
                               .first();
        QVERIFY(board.size() > 0);
        boards << QVector<QVariant>();
        for (const auto &row : board.rows)
            boards.last() += row;
    }
    for (int node = 2; node <= kNodes; ++node) {
        QCOMPARE(rows[node - 1], rows[0]);
        QVERIFY2(boards[node - 1] == boards[0], qPrintable(QStringLiteral("node%1's chessboard differs").arg(node)));
    }
}

// Two desks on two servers book the last bed of one room after another at the same moment:
// in each room one is stored and the other refused, never both, never an error; the
// cluster refused some of the later commits, which the procedure answered as a full room.
void ClusterTest::lastBedOnTwoServers()
{
    constexpr int rooms = 100;
    auto a = desk(0), b = desk(1);
    QVERIFY(a && b);
    QCOMPARE(b->server(), 0); // on node2, as its connect.ini names it first
    const qint64 before = conflicts();
    QVector<QString> answers[2];
    std::barrier together(2);
    auto book = [&](db::Connection *c, qint64 booker, QVector<QString> *out) {
        for (int room = 1; room <= rooms; ++room) {
            together.arrive_and_wait();
            const auto r = c->tryExec(QStringLiteral("CALL bronirtr(?, ?, ?, 1, '2', ?, NULL, NULL)"),
                                      {Param::integer(booker), Param::date(kFirstDay), Param::date(kFirstDay.addDays(2)),
                                       Param::text(QString::number(room))});
            *out << (r.ok ? r.first().value(0, QStringLiteral("neperesek")).toString()
                          : QStringLiteral("error %1 %2").arg(r.error.number).arg(r.error.message));
        }
    };
    std::thread first(book, a.get(), 1, &answers[0]);
    std::thread second(book, b.get(), 2, &answers[1]);
    first.join();
    second.join();
    const qint64 refusedCommits = conflicts() - before;

    int wonByNode1 = 0;
    QStringList wrong;
    auto check = admin(1);
    for (int room = 0; room < rooms; ++room) {
        const QStringList pair{answers[0][room], answers[1][room]};
        if (!(pair.contains(QStringLiteral("1")) && pair.contains(QStringLiteral("0"))))
            wrong << QStringLiteral("room 2/%1: %2; lines stored %3")
                         .arg(room + 1)
                         .arg(pair.join(QStringLiteral(", ")))
                         .arg(check->exec(QStringLiteral("SELECT COUNT(*) AS n FROM bronir WHERE ckorp = '2' AND ckomn = ?"),
                                          {Param::text(QString::number(room + 1))})
                                  .first()
                                  .value(0, "n")
                                  .toInt());
        wonByNode1 += pair[0] == QLatin1String("1");
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    for (int node = 1; node <= kNodes; ++node) {
        auto c = admin(node);
        QCOMPARE(c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM bronir WHERE ckorp = '2'")).first().value(0, "n").toInt(),
                 rooms);
    }
    qInfo("last bed of %d rooms on two servers at once: %d taken on node1, %d on node2, %lld commits refused by the "
          "cluster and answered as a full room",
          rooms, wonByNode1, rooms - wonByNode1, refusedCommits);
    QVERIFY(refusedCommits > 0);
}

// A desk whose server goes reads on the next one of its connect.ini, and what it reads there
// holds the change it stored on the one that went, even while the next one has not applied
// it yet (its applying held here by FLUSH TABLES WITH READ LOCK, as a long lock wait holds
// it in life). The desk reaches node2 through a relay of one connection (socat), so that
// its server "goes" when the relay ends.
void ClusterTest::readsOnTheNextServerHoldTheDesksChanges()
{
    const QString relaySocket = clusterDir() + QStringLiteral("/relay.sock");
    QFile::remove(relaySocket);
    QProcess relay;
    relay.start(QStringLiteral("socat"), {QStringLiteral("UNIX-LISTEN:") + relaySocket,
                                          QStringLiteral("TCP:127.0.0.1:") + m_ports[1]});
    QVERIFY(relay.waitForStarted());
    for (int i = 0; i < 100 && !QFile::exists(relaySocket); ++i)
        QTest::qWait(20);
    const QString throughRelay = QStringLiteral("DRIVER=MariaDB Unicode;SOCKET=%1;UID=%2;PWD=%3;DB=%4")
                                     .arg(relaySocket, kDeskUser, m_password, kDatabase);
    auto desk = db::Connection::open(QStringList{throughRelay, deskServer(1)});
    QVERIFY(desk);
    QCOMPARE(desk->server(), 0);

    auto held = admin(1);
    QVERIFY(held && held->exec(QStringLiteral("FLUSH TABLES WITH READ LOCK")).ok);
    const auto booked = desk->exec(QStringLiteral("CALL bronirtr(1, ?, ?, 1, '2', '1', NULL, NULL)"),
                                   {Param::date(kFirstDay.addDays(10)), Param::date(kFirstDay.addDays(12))});
    const qint64 line = booked.first().value(0, "lid").toLongLong();
    QCOMPARE(booked.first().value(0, "neperesek").toString(), QStringLiteral("1"));
    relay.kill();
    relay.waitForFinished();
    std::thread release([&] {
        QThread::msleep(1500);
        held->exec(QStringLiteral("UNLOCK TABLES"));
    });
    const auto read = desk->tryExec(QStringLiteral("SELECT COUNT(*) AS n FROM bronir WHERE rowid = ?"), {Param::integer(line)});
    release.join();
    QCOMPARE(desk->server(), 1);
    QVERIFY2(read.ok, qPrintable(read.error.message));
    QCOMPARE(read.first().value(0, "n").toInt(), 1);
    QVERIFY(desk->exec(QStringLiteral("CALL _bronirtr(?, 1)"), {Param::integer(line)}).ok);
}

// Six desks, two on each server, doing the desks' mixed load; node3 is killed a third of
// the way through. The desks on node1 and node2 go on; the desks on node3 lose the call in
// flight and carry on on node1. Node3 rejoins and catches up, and a second round of desks,
// node3's first, works on it again. Afterwards nothing is lost, duplicated, half-written
// or over-filled, as node3 holds it, and the servers hold the same rows.
void ClusterTest::mixedLoadWhileAServerIsKilled()
{
    loadcheck::Options options;
    options.desks = desks;
    options.callsEach = 60;
    options.seed = 3;
    options.firstDay = kFirstDay;
    for (int node = 1; node <= kNodes; ++node)
        options.servers << deskServer(node);
    const QString account = QStringLiteral("'%1'@'127.0.0.1'").arg(kDeskUser);
    const qint64 conflictsBefore = conflicts();
    loadcheck::Load load(options);
    auto first = admin(1);
    QVERIFY(first && load.prepare(*first, account));

    // Round 1, node3 killed after a third of the calls.
    const int killAt = desks * options.callsEach / 3;
    bool killed = false;
    qint64 loadMs = 0;
    const loadcheck::Figures round1 = load.run(*first, [&](const loadcheck::Progress &progress) {
        while (!progress.done && progress.calls < killAt)
            QThread::msleep(5);
        QFile pidFile(nodeFile(3, QStringLiteral("mysqld.pid")));
        const pid_t node3 = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toLongLong()) : 0;
        killed = !progress.done && node3 > 0 && ::kill(node3, SIGKILL) == 0;
        QElapsedTimer sinceKill;
        sinceKill.start();
        while (!progress.done)
            QThread::msleep(5);
        loadMs = sinceKill.elapsed();
    });
    qInfo("round 1, node3 killed after %d calls, the rest of the round %lld ms after the kill:\n%s", killAt, loadMs,
          qPrintable(round1.report()));
    QVERIFY(killed);
    QVERIFY2(round1.sound(), qPrintable(round1.report()));
    QVERIFY(round1.answersLost <= 2); // the calls in flight on node3's two desks
    QCOMPARE(round1.failedOver, 2);
    QVERIFY(round1.stored > 0 && round1.refused > 0);

    // Node3 rejoins: started again, it takes what it missed from the others.
    QElapsedTimer rejoin;
    rejoin.start();
    const QString started = cluster(QStringLiteral("start"));
    const qint64 rejoinMs = rejoin.elapsed();
    QVERIFY2(!started.isNull(), "node3 did not rejoin");
    const QString status = cluster(QStringLiteral("status"));
    QVERIFY2(status.count(QStringLiteral(" Synced 3")) == kNodes, qPrintable(statusText(status)));

    // A server started again can fail the first statements that open a table with
    // triggers when several sessions open it at once ("Unknown trigger has an error in its
    // body", MariaDB 10.11): the tables are opened once, their triggers fired and rolled back,
    // before its desks come.
    auto third = admin(3);
    QVERIFY(third);
    {
        db::Transaction undone(*third);
        QVERIFY(third->exec(QStringLiteral("INSERT INTO bronir (nid, ckorp, ckomn) VALUES (1, '2', '1')")).ok);
        QVERIFY(third->exec(QStringLiteral("INSERT INTO zasel (nid, ckorp, ckomn) VALUES (1, '2', '1')")).ok);
    }
    // Round 2 with node3 back, its desks on it again; the checks, of both rounds, read on node3.
    const loadcheck::Figures round2 = load.run(*third);
    load.finish(*third, account);
    qInfo("round 2, node3 rejoined in %lld ms; %lld commits refused by the cluster and retried in both rounds:\n%s",
          rejoinMs, conflicts() - conflictsBefore, qPrintable(round2.report()));
    QVERIFY2(round2.sound(), qPrintable(round2.report()));
    QCOMPARE(round2.connectionErrors, 0);
    QCOMPARE(round2.failedOver, 0);
    checkServersAlike({QStringLiteral("korpus ckorp, ckomn"), QStringLiteral("ktobron nid"), QStringLiteral("bronir rowid"),
                       QStringLiteral("ludi nid"), QStringLiteral("zasel rowid"), QStringLiteral("putevki nid"),
                       QStringLiteral("ludiput nidchel, nidput"), QStringLiteral("priot rowid"),
                       QStringLiteral("room_claim ckorp, ckomn")});
}

QTEST_GUILESS_MAIN(ClusterTest)
#include "test_cluster.moc"
