// The program working again after its server restarts: with the chessboard open, the
// statement that finds the connection lost shows one plain box that no server can be
// reached (the technical text behind "Подробности" and in the log), the rest of that action
// and whatever fails while the box is open add none, and the next action after the server
// is back opens the connection again. With a second server named, the desk goes on there
// without a box. The test runs its own private server, since it stops it.
#include "chessfixture.h"

#include "app/dialogs.h"
#include "scripteddialogs.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/windows.h"
#include "class/mypicbtns.h"
#include "forms/frmbron_cs.h"
#include "forms/frmchess_cs.h"

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <thread>

using namespace chessfixture;

namespace {
// A private server of this test in a temporary folder, stopped by its pid file when the
// object goes, whatever happened.
class PrivateServer {
public:
    ~PrivateServer() { stop(); }

    bool start() { return dbserver(QStringLiteral("start")); }
    bool stop() { return !m_dir.isValid() || dbserver(QStringLiteral("stop")); }
    QString socket() const { return m_dir.filePath(QStringLiteral("db/mysqld.sock")); }

    // SQL through the command-line client as the administrator, over the socket.
    bool run(const QByteArray &sql, const QString &database = {}) const
    {
        return testdb::runAdminClient(socket(), database, sql);
    }

    bool runFile(const QString &relative, const QString &database, const QByteArray &before = {}) const
    {
        QFile f(testdb::sourcePath(relative));
        return f.open(QIODevice::ReadOnly) && run(before + f.readAll(), database);
    }

private:
    bool dbserver(const QString &command)
    {
        QProcess p;
        p.start(testdb::sourcePath(QStringLiteral("scripts/dbserver")), {command, m_dir.filePath(QStringLiteral("db"))});
        const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!done)
            qWarning("dbserver %s: %s", qPrintable(command), p.readAllStandardError().constData());
        return done;
    }

    QTemporaryDir m_dir;
};

const QString kDatabase = QStringLiteral("stevara");
const QString kDeskUser = QStringLiteral("stevara_desk_r");
} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chessboardWorksAgainAfterTheServerRestarts();
    void bookingWindowWorksAgainAfterTheServerRestarts();
    void deskGoesOnOnTheNextServerWithoutABox();

private:
    int boxes() const { return int(scriptDialogs().shown.size()); }
    QString lastBox() const { return scriptDialogs().shown.isEmpty() ? QString() : scriptDialogs().shown.last().text; }
    qint64 logRows(db::Connection &c);
    std::unique_ptr<db::Connection> connectDesk() const;

    PrivateServer m_server;
    QString m_password;
};

void ReconnectTest::initTestCase()
{
    fillGlobals();
    m_password = QStringLiteral("r%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
    QVERIFY(m_server.start());
    QVERIFY(m_server.run("CREATE DATABASE " + kDatabase.toUtf8() + " CHARACTER SET utf8mb4;"));
    QVERIFY(m_server.runFile(QStringLiteral("data/schema.sql"), kDatabase));
    QVERIFY(m_server.runFile(QStringLiteral("data/upgrade.sql"), kDatabase));
    QVERIFY(m_server.runFile(QStringLiteral("data/procedures.sql"), kDatabase));
    QVERIFY(m_server.runFile(QStringLiteral("data/account.sql"), kDatabase,
                             "SET @desk_user = '" + kDeskUser.toUtf8() + "', @desk_host = 'localhost', @desk_password = '" +
                                 m_password.toUtf8() + "';\n"));
    QVERIFY(m_server.run("INSERT INTO korpstat (ckorp) VALUES ('1');\n"
                         "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 0, 0, 2);\n",
                         kDatabase));
    installErrLog();
}

void ReconnectTest::cleanupTestCase()
{
    removeErrLog();
    QVERIFY(m_server.stop());
}

qint64 ReconnectTest::logRows(db::Connection &c)
{
    return c.exec(QStringLiteral("SELECT COUNT(*) AS n FROM mylog WHERE event <> 'openfrmchess'")).first().value(0, "n").toLongLong();
}

// The desk account over the server's socket, whose path stays when the server restarts.
std::unique_ptr<db::Connection> ReconnectTest::connectDesk() const
{
    return db::Connection::open(QStringLiteral("DRIVER=MariaDB Unicode;SOCKET=%1;UID=%2;PASSWORD=%3;DB=%4")
                                    .arg(m_server.socket(), kDeskUser, m_password, kDatabase));
}

void ReconnectTest::chessboardWorksAgainAfterTheServerRestarts()
{
    auto desk = connectDesk();
    QVERIFY(desk);
    FrmChess window(desk.get(), QStringLiteral("WS-R"));
    QVERIFY(window.load(kFirst, kLast));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    scriptDialogs().shown.clear();
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("errlog.log"));
    setErrLogFile(log);

    QVERIFY(m_server.stop());
    // The statement that finds the connection lost: one plain box, the technical text behind
    // "Подробности" and in the log; the rest of the same action adds none.
    window.refreshButton()->click();
    QVERIFY(!window.cellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 7, 12)));
    QCOMPARE(boxes(), 1);
    QCOMPARE(lastBox(), kServerUnreachable);
    const QString details = scriptDialogs().shown.last().details;
    QVERIFY2(details.startsWith(QStringLiteral("Ошибка возникла в: ")) && details.contains(QStringLiteral("В операторе:")),
             qPrintable(details));
    QVERIFY(desk->isLost());
    const int sixth = window.board().table(0).dayColumn(QDate(2016, 3, 6));
    QCOMPARE(window.board().table(0).cell(0, sixth), QStringLiteral("  1  0")); // the cells change all the same

    // The next action, the server still down, tells it once more.
    QCoreApplication::processEvents();
    window.refreshButton()->click();
    QCOMPARE(boxes(), 2);
    QCOMPARE(lastBox(), kServerUnreachable);
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(written.readAll());
    QVERIFY2(logged.contains(QStringLiteral("INSERT INTO mylog")), qPrintable(logged));
    QCOMPARE(logged.count(QStringLiteral("Ошибка возникла в: ")), 3);

    // Qt's own box, as the clerk sees it: while it is open, a failure of other work (a
    // timer's) adds no box; "Подробности" shows the statement.
    QCoreApplication::processEvents();
    setDialogs(std::make_unique<QtDialogs>());
    int open = 0;
    QString shownDetails;
    testdb::onModal([&] { window.refreshButton()->click(); },
                    [&](QWidget *box) {
                        QVERIFY(!window.cellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14),
                                                   at(3, 7, 12)));
                        for (QWidget *w : QApplication::topLevelWidgets())
                            open += qobject_cast<QDialog *>(w) && w->isVisible();
                        auto *text = box->findChild<QPlainTextEdit *>(QStringLiteral("details"));
                        QPushButton *more = nullptr;
                        for (QPushButton *b : box->findChildren<QPushButton *>())
                            if (b->text() == QStringLiteral("Подробности"))
                                more = b;
                        QVERIFY(text && more && !text->isVisible());
                        more->click();
                        QVERIFY(text->isVisible());
                        shownDetails = text->toPlainText();
                    });
    scriptDialogs();
    QCOMPARE(open, 1);
    QCOMPARE(shownDetails.section(u'\n', 2), details.section(u'\n', 2)); // the same statement failed

    QCoreApplication::processEvents();
    QVERIFY(m_server.start());
    // The next action opens the connection again and works; nothing failed is sent again.
    scriptDialogs().shown.clear();
    QVERIFY(window.cellUpdate("1", "101", CellPart::Booked, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12)));
    QCOMPARE(boxes(), 0);
    QVERIFY(!desk->isLost());
    QCOMPARE(logRows(*desk), 1);
    window.refreshButton()->click();
    QCOMPARE(boxes(), 0);
    QCOMPARE(window.board().table(0).cell(0, sixth), QStringLiteral("  2  1")); // two occupied while down
    setErrLogFile({});
}

void ReconnectTest::bookingWindowWorksAgainAfterTheServerRestarts()
{
    auto desk = connectDesk();
    QVERIFY(desk);
    globals().gnsoed = desk.get();
    globals().workstation = QStringLiteral("WS-R");
    frmbron_cs();
    QPointer<FrmBron> w = qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")));
    QVERIFY(w);
    w->bookerBar()->click(mypicbtns::cmdNew);
    QTest::keyClicks(w->box(QStringLiteral("cfam")), QStringLiteral("outage"));
    QTest::keyClicks(w->box(QStringLiteral("cimya")), QStringLiteral("ivan"));
    QTest::keyClicks(w->box(QStringLiteral("cotch")), QStringLiteral("petrovich"));
    QString title;
    testdb::pickNextDay(title, QDate(1980, 5, 17));
    QTest::mouseClick(w->birthDateButton(), Qt::LeftButton);
    QCOMPARE(w->box(QStringLiteral("ddr"))->text(), QStringLiteral("17.05.1980"));
    scriptDialogs().shown.clear();

    QVERIFY(m_server.stop());
    // The save finds no server: the plain box, and the booker stays as typed, still edited.
    w->bookerBar()->click(mypicbtns::cmdSave);
    QCOMPARE(boxes(), 1);
    QCOMPARE(lastBox(), kServerUnreachable);
    QCOMPARE(w->box(QStringLiteral("cfam"))->text(), QStringLiteral("OUTAGE"));
    QVERIFY(w->bookerBar()->button(mypicbtns::cmdSave)->isEnabled());

    QCoreApplication::processEvents();
    QVERIFY(m_server.start());
    // The next press stores it, once.
    w->bookerBar()->click(mypicbtns::cmdSave);
    QCOMPARE(boxes(), 1);
    QVERIFY(!w->bookerBar()->button(mypicbtns::cmdSave)->isEnabled());
    QCOMPARE(desk->exec(QStringLiteral("SELECT COUNT(*) AS n FROM ktobron WHERE cfam = 'OUTAGE'")).first().value(0, "n").toInt(),
             1);
    delete w;
    globals().gnsoed = nullptr;
}

// connect.ini names this test's own server first and the tests' shared one second, each
// with the same room; only the second holds a guest in it. The first stops under an open
// chessboard: its next read and its next change go to the second without a box, the
// change stored there once. A change lost while a server runs it tells the clerk so.
void ReconnectTest::deskGoesOnOnTheNextServerWithoutABox()
{
    testdb::TestDatabase second;
    QVERIFY(second.ready());
    QVERIFY(second.runSql(QStringLiteral("INSERT INTO korpstat (ckorp) VALUES ('1');\n"
                                         "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 0, 0, 2);\n"
                                         "INSERT INTO ludi (nid, cfam) VALUES (1, 'ВТОРОЙ');\n"
                                         "INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES "
                                         "(1, '2016-03-05 14:00:00', '2016-03-07 12:00:00', '1', '101');\n")));
    auto desk = db::Connection::open(
        QStringList{QStringLiteral("DRIVER=MariaDB Unicode;SOCKET=%1;UID=%2;PASSWORD=%3;DB=%4")
                        .arg(m_server.socket(), kDeskUser, m_password, kDatabase),
                    second.deskConnectionString()});
    QVERIFY(desk);
    QCOMPARE(desk->server(), 0);
    FrmChess window(desk.get(), QStringLiteral("WS-F"));
    QVERIFY(window.load(kFirst, kLast));
    const int sixth = window.board().table(0).dayColumn(QDate(2016, 3, 6));
    const QString onFirst = window.board().table(0).cell(0, sixth);
    scriptDialogs().shown.clear();

    QVERIFY(m_server.stop());
    window.refreshButton()->click();
    QCOMPARE(boxes(), 0);
    QCOMPARE(desk->server(), 1);
    QCOMPARE(window.board().table(0).cell(0, sixth), QStringLiteral("  1  0"));
    QVERIFY(onFirst != QStringLiteral("  1  0"));
    QVERIFY(m_server.start());
    // Back on the first server, which then stops with the desk idle: the change goes to the second.
    auto admin = second.connectAdmin();
    QVERIFY(admin);
    QVERIFY(testdb::killConnection(*admin, *desk) >= 0);
    QVERIFY(window.cellUpdate("1", "101", CellPart::Booked, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12)));
    QCOMPARE(desk->server(), 0);
    QVERIFY(m_server.stop());
    const qint64 before = logRows(*admin);
    QVERIFY(window.cellUpdate("1", "101", CellPart::Booked, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12)));
    QCOMPARE(boxes(), 0);
    QCOMPARE(desk->server(), 1);
    QCOMPARE(logRows(*admin), before + 1);

    // A change lost on its way: the clerk is told that it may be stored, and nothing is sent twice.
    const qint64 id = desk->exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, "id").toLongLong();
    std::thread killer([&] {
        QThread::msleep(500);
        admin->exec(QStringLiteral("KILL CONNECTION ?"), {db::Param::integer(id)});
    });
    const bool stored =
        desk->exec(QStringLiteral("INSERT INTO mylog (dt, `user`, event) SELECT NOW(), 'WS-F', 'x' FROM (SELECT SLEEP(3)) s")).ok;
    killer.join();
    QVERIFY(!stored);
    QCOMPARE(boxes(), 1);
    QCOMPARE(lastBox(), kOutcomeUnknown);
    QCOMPARE(logRows(*admin), before + 1);
    QVERIFY(m_server.start());
}

QTEST_MAIN(ReconnectTest)
#include "test_reconnect.moc"
