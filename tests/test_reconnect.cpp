// The program working again after its server restarts: with the chessboard, the booking or
// the check-in window open, the statement that finds the connection lost shows one plain
// box that no server can be reached (the technical text behind "Подробности" and in the
// log), the rest of that action and whatever fails while the box is open add none, the
// window's rows stay as they were, and the next action after the server is back opens the
// connection again. With a second server named, the desk goes on there without a box. The
// test runs its own private server, since it stops it.
#include "checkinfixture.h"
#include "core/fields/bronir.h"
#include "core/fields/ktobron.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "widgets/qtdialogs.h"
#include "scripteddialogs.h"
#include "core/errlog.h"
#include "core/globals.h"
#include "widgets/mygrid.h"
#include "widgets/mypicbtns.h"
#include "widgets/windowarea.h"
#include "windows/frmbron_cs.h"
#include "windows/frmbronfind_cs.h"
#include "windows/frmchess_cs.h"
#include "windows/frmzasel_cs.h"

#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <thread>

using namespace fields;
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
const QString kCheckinDatabase = QStringLiteral("stevara_checkin"); // the check-in window's guests
const QString kDeskUser = QStringLiteral("stevara_desk_r");
// Every row a window holds, and whether any set holds a change not yet committed.
QString localCopy(const QVector<const RowSet *> &sets)
{
    QStringList out;
    for (const RowSet *set : sets) {
        for (int r = 0; r < set->count(); ++r) {
            QStringList values;
            for (const QString &field : set->fieldNames())
                values << set->value(r, field).toString();
            out << set->name() + u' ' + values.join(u'|');
        }
        if (set->hasChanges())
            out << set->name() + QStringLiteral(" changed");
    }
    return out.join(u'\n');
}

QString localCopy(FrmChess &w)
{
    QStringList out;
    for (int page = 0; page < w.board().pageCount(); ++page) {
        const ChessTable &t = w.board().table(page);
        for (int row = 0; row < t.rowCount(); ++row)
            for (int day = 0; day < t.dayCount(); ++day)
                out << t.cell(row, day);
    }
    return out.join(u',');
}

QString localCopy(FrmZasel &w)
{
    CheckinTables &t = w.tables();
    return localCopy({&t.curludi, &t.curput, &t.curpo, &t.curzasel});
}

QString localCopy(FrmBron &w)
{
    return localCopy({&w.bookers(), &w.lines()});
}

// What an action told: its boxes, the questions on the way left out.
QStringList told()
{
    QStringList out;
    for (const auto &shown : scriptDialogs().shown)
        if (shown.kind != QLatin1String("ask") && shown.kind != QLatin1String("input"))
            out << shown.text;
    return out;
}

// One action of a window with the server gone: the answers to its questions on the way,
// and the outage boxes it tells.
template <class Window>
struct Action {
    const char *name;
    QVector<Answer> answers;
    std::function<void(Window &)> act;
    int boxes = 1;
};

// Each action with the server gone tells the outage and nothing else, leaves the window,
// and commits nothing: once what it left in editing is undone, the window holds what it held.
template <class Window>
void actWithTheServerGone(QPointer<Window> &w, const QVector<Action<Window>> &actions,
                          const QVector<mypicbtns *> &bars)
{
    const QString before = localCopy(*w);
    for (const Action<Window> &a : actions) {
        scriptDialogs().shown.clear();
        scriptDialogs().answers = a.answers;
        a.act(*w);
        QVERIFY2(!QTest::currentTestFailed(), a.name);
        QVERIFY2(w, a.name); // the program carries on
        QVERIFY2(told() == QStringList(a.boxes, kServerUnreachable), qPrintable(a.name + (u'\n' + told().join(u'\n'))));
        for (mypicbtns *bar : bars)
            if (bar->editmode())
                bar->click(mypicbtns::cmdUndo);
        for (mypicbtns *bar : bars)
            QVERIFY2(!bar->editmode(), a.name);
        QVERIFY2(localCopy(*w) == before, qPrintable(a.name + (u'\n' + localCopy(*w))));
        QCoreApplication::processEvents(); // the next action
    }
}
} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chessboardWorksAgainAfterTheServerRestarts();
    void chessboardPointerActionsWithTheServerGone();
    void bookingWindowWorksAgainAfterTheServerRestarts();
    void bookingWindowActionsWithTheServerGone();
    void checkinWindowWorksAgainAfterTheServerRestarts();
    void deskGoesOnOnTheNextServerWithoutABox();

private:
    int boxes() const { return int(scriptDialogs().shown.size()); }
    QString lastBox() const { return scriptDialogs().shown.isEmpty() ? QString() : scriptDialogs().shown.last().text; }
    qint64 logRows(db::Connection &c);
    std::unique_ptr<db::Connection> connectDesk(const QString &database = kDatabase) const;
    // The desk's connection made the program's, at workstation WS-R, as the windows use it.
    std::unique_ptr<db::Connection> openDesk(const QString &database = kDatabase) const;
    bool createDatabase(const QString &name, const QByteArray &rows);

    PrivateServer m_server;
    QString m_password;
};

void ReconnectTest::initTestCase()
{
    fillGlobals();
    m_password = QStringLiteral("r%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
    QVERIFY(m_server.start());
    QVERIFY(createDatabase(kDatabase, "INSERT INTO korpstat (ckorp) VALUES ('1');\n"
                                      "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 0, 0, 2);\n"));
    QVERIFY(createDatabase(kCheckinDatabase, checkinfixture::kGuestsSql.toUtf8()));
    installErrLog();
}

// A desk database with these rows, the desk account reaching it.
bool ReconnectTest::createDatabase(const QString &name, const QByteArray &rows)
{
    return m_server.run("CREATE DATABASE " + name.toUtf8() + " CHARACTER SET utf8mb4;") &&
           m_server.runFile(QStringLiteral("data/schema.sql"), name) &&
           m_server.runFile(QStringLiteral("data/upgrade.sql"), name) &&
           m_server.runFile(QStringLiteral("data/procedures.sql"), name) &&
           m_server.runFile(QStringLiteral("data/account.sql"), name,
                            "SET @desk_user = '" + kDeskUser.toUtf8() + "', @desk_host = 'localhost', @desk_password = '" +
                                m_password.toUtf8() + "';\n") &&
           m_server.run(rows, name);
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
std::unique_ptr<db::Connection> ReconnectTest::connectDesk(const QString &database) const
{
    return db::Connection::open(QStringLiteral("DRIVER=MariaDB Unicode;SOCKET=%1;UID=%2;PASSWORD=%3;DB=%4")
                                    .arg(m_server.socket(), kDeskUser, m_password, database));
}

std::unique_ptr<db::Connection> ReconnectTest::openDesk(const QString &database) const
{
    auto desk = connectDesk(database);
    globals().gnsoed = desk.get();
    globals().workstation = QStringLiteral("WS-R");
    return desk;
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

void ReconnectTest::chessboardPointerActionsWithTheServerGone()
{
    auto desk = openDesk();
    QVERIFY(desk);
    QPointer<FrmChess> w = new FrmChess(desk.get(), QStringLiteral("WS-R"));
    const auto closed = qScopeGuard([&] {
        delete w;
        globals().gnsoed = nullptr;
    });
    QVERIFY(w->load(kFirst, kLast));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Room 101 on the 5th of March.
    const auto press = [](FrmChess &w, Qt::MouseButton button) {
        QTest::mousePress(w.page(0).shape, button, {}, QPoint(4 * 40 + 10, 10));
    };
    // A window a press opened (the booking window opens empty, the check-in window not at
    // all) goes again, for the next press to open it anew.
    const auto pressAndClose = [press](FrmChess &w, Qt::MouseButton button, const QString &window) {
        press(w, button);
        delete FormRef(window);
    };
    const QVector<Action<FrmChess>> actions{
        {"refreshed", {}, [](FrmChess &w) { w.refreshButton()->click(); }},
        {"occupants listed", {}, [press](FrmChess &w) { press(w, Qt::MiddleButton); }},
        {"booking opened", {}, [pressAndClose](FrmChess &w) {
             pressAndClose(w, Qt::LeftButton, QStringLiteral("FRMBRON_CS"));
         }},
        {"check-in opened", {}, [pressAndClose](FrmChess &w) {
             pressAndClose(w, Qt::RightButton, QStringLiteral("FRMZASEL_CS"));
         }},
    };
    QVERIFY(m_server.stop());
    actWithTheServerGone(w, actions, {});
    QVERIFY(m_server.start());
    if (QTest::currentTestFailed())
        return;

    // The next press lists the room.
    scriptDialogs().shown.clear();
    press(*w, Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Корпус 1; Комната 101"));
}

void ReconnectTest::bookingWindowWorksAgainAfterTheServerRestarts()
{
    auto desk = openDesk();
    QVERIFY(desk);
    frmbron_cs();
    QPointer<FrmBron> w = qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")));
    QVERIFY(w);
    w->bookerBar()->click(mypicbtns::cmdNew);
    QTest::keyClicks(w->box(ktobron::cfam), QStringLiteral("outage"));
    QTest::keyClicks(w->box(ktobron::cimya), QStringLiteral("ivan"));
    QTest::keyClicks(w->box(ktobron::cotch), QStringLiteral("petrovich"));
    QString title;
    testdb::pickNextDay(title, QDate(1980, 5, 17));
    QTest::mouseClick(w->birthDateButton(), Qt::LeftButton);
    QCOMPARE(w->box(ktobron::ddr)->text(), QStringLiteral("17.05.1980"));
    scriptDialogs().shown.clear();

    QVERIFY(m_server.stop());
    // The save finds no server: the plain box, and the booker stays as typed, still edited.
    w->bookerBar()->click(mypicbtns::cmdSave);
    QCOMPARE(boxes(), 1);
    QCOMPARE(lastBox(), kServerUnreachable);
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("OUTAGE"));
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

void ReconnectTest::bookingWindowActionsWithTheServerGone()
{
    QVERIFY(m_server.run("INSERT INTO ktobron (nid, cfam, cimya, cotch, ddr) VALUES (100, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ', '1970-01-01');\n"
                         "INSERT INTO bronir (rowid, nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest) VALUES\n"
                         "  (100, 100, '2016-03-01', '2016-04-05', '2016-04-07', '2016-04-05 14:00:00',\n"
                         "   '2016-04-08 12:00:00', '1', '101', 1);\n",
                         kDatabase));
    auto desk = openDesk();
    QVERIFY(desk);
    frmbron_cs();
    QPointer<FrmBron> w = qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")));
    const auto closed = qScopeGuard([&] {
        delete w;
        globals().gnsoed = nullptr;
    });
    QVERIFY(w);
    w->loadBooker(100);
    QCOMPARE(w->lines().count(), 1);
    const auto setCell = [](FrmBron &w, const QString &field, const QVariant &value) {
        RowSetGrid *grid = w.grid();
        const QModelIndex cell = grid->model()->index(grid->rowSet()->current(), grid->rowSetModel()->columnOf(field));
        QVERIFY(grid->model()->setData(cell, value, Qt::EditRole));
    };
    const QVector<Action<FrmBron>> actions{
        {"booker saved", {}, [](FrmBron &w) {
             w.bookerBar()->click(mypicbtns::cmdEdit);
             w.box(ktobron::cfam)->end(false);
             QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("А"));
             QApplication::sendEvent(w.box(ktobron::cfam), &typed);
             w.bookerBar()->click(mypicbtns::cmdSave);
             QCOMPARE(w.box(ktobron::cfam)->text(), QStringLiteral("ИВАНОВА")); // as typed, for another try
         }},
        {"booker deleted", {Answer::Ok}, [](FrmBron &w) { w.bookerBar()->click(mypicbtns::cmdDelete); }},
        // The failed search, then the window's reading after the search closed without a booker.
        {"booker searched", {}, [](FrmBron &w) {
             testdb::onNextDialog<FrmBronSearch>(nullptr, [](FrmBronSearch *search) {
                 search->findButton()->click();
                 QVERIFY(search->isVisible()); // to search again or close
                 QCoreApplication::processEvents();
             });
             w.bookerBar()->click(mypicbtns::cmdLocate);
         }, 2},
        {"line added", {}, [&](FrmBron &w) {
             w.lineBar()->click(mypicbtns::cmdNew);
             setCell(w, bronir::ddn, QDate(2016, 4, 10));
             setCell(w, bronir::ddk, QDate(2016, 4, 12));
             setCell(w, bronir::ttn, at(4, 10, 14));
             setCell(w, bronir::ttk, at(4, 13, 12));
             setCell(w, bronir::ckorp, QStringLiteral("1"));
             setCell(w, bronir::ckomn, QStringLiteral("101"));
             setCell(w, bronir::nmest, 1);
             w.lineBar()->click(mypicbtns::cmdSave);
         }},
        {"line changed", {}, [&](FrmBron &w) {
             w.lineBar()->click(mypicbtns::cmdEdit);
             setCell(w, bronir::nmest, 2);
             w.lineBar()->click(mypicbtns::cmdSave);
         }},
        {"line cancelled", {Answer::Ok}, [](FrmBron &w) {
             scriptDialogs().inputs = {QStringLiteral("1")};
             w.lineBar()->click(mypicbtns::cmdDelete);
         }},
    };
    QVERIFY(m_server.stop());
    actWithTheServerGone(w, actions, {w->bookerBar(), w->lineBar()});
    QVERIFY(m_server.start());
    if (QTest::currentTestFailed())
        return;

    // The next action works: the line's two beds stored.
    scriptDialogs().shown.clear();
    w->lineBar()->click(mypicbtns::cmdEdit);
    setCell(*w, bronir::nmest, 2);
    w->lineBar()->click(mypicbtns::cmdSave);
    QCOMPARE(told(), QStringList());
    QVERIFY(!w->lineBar()->editmode());
    QCOMPARE(desk->exec(QStringLiteral("SELECT nmest FROM bronir WHERE nid = 100")).first().value(0, "nmest").toInt(), 2);
}

void ReconnectTest::checkinWindowWorksAgainAfterTheServerRestarts()
{
    using namespace checkinfixture;
    using S = FrmZasel::Section;
    auto desk = openDesk(kCheckinDatabase);
    QVERIFY(desk);
    globals().curbronzasel.deleteAll();
    QPointer<FrmZasel> w = openZasel(); // ПЕТРОВ first, with his voucher, arrival and stay
    const auto closed = qScopeGuard([&] {
        delete w;
        globals().gnsoed = nullptr;
    });
    QVERIFY(w);
    for (const char *set : {"curput 1|1|", "curpo 1|1|", "curzasel 1|1|"})
        QVERIFY2(localCopy(*w).contains(QLatin1String(set)), qPrintable(localCopy(*w)));
    const auto findGuest = [](QDialog *search) {
        search->findChild<QPushButton *>(QStringLiteral("cmdfind"))->click();
        QCoreApplication::processEvents(); // the box is told before the search closes
    };
    const QVector<Action<FrmZasel>> actions{
        {"guest saved", {}, [](FrmZasel &w) {
             w.bar(S::Guest)->click(mypicbtns::cmdEdit);
             w.field(QStringLiteral("cfam"))->setText(QStringLiteral("ПЕТРОВА"));
             w.bar(S::Guest)->click(mypicbtns::cmdSave);
             QCOMPARE(w.field(QStringLiteral("cfam"))->text(), QStringLiteral("ПЕТРОВА")); // as typed, for another try
         }},
        {"guest deleted", {Answer::Ok}, [](FrmZasel &w) { w.bar(S::Guest)->click(mypicbtns::cmdDelete); }},
        // The failed search, then the window's reading after the search closed without a guest.
        {"guest searched", {}, [&](FrmZasel &w) {
             testdb::onNextDialog<QDialog>(nullptr, findGuest);
             w.bar(S::Guest)->click(mypicbtns::cmdLocate);
         }, 2},
        {"full picture", {}, [](FrmZasel &w) { w.fullPictureButton()->click(); }},
        {"voucher added", {Answer::Yes}, [](FrmZasel &w) {
             w.bar(S::Vouchers)->click(mypicbtns::cmdNew);
             setCell(w, S::Vouchers, QStringLiteral("cnomer"), QStringLiteral("ЯЯ 000009"));
             setCell(w, S::Vouchers, QStringLiteral("ddp"), QDate(2016, 4, 12));
             setCell(w, S::Vouchers, QStringLiteral("ddo"), QDate(2016, 4, 20));
             setCell(w, S::Vouchers, QStringLiteral("ttp"), at(4, 12, 14));
             setCell(w, S::Vouchers, QStringLiteral("tto"), at(4, 21, 12));
             setCell(w, S::Vouchers, QStringLiteral("ntip"), 2);
             setCell(w, S::Vouchers, QStringLiteral("price"), QStringLiteral("2500.75"));
             w.bar(S::Vouchers)->click(mypicbtns::cmdSave);
         }},
        {"voucher changed", {}, [](FrmZasel &w) {
             w.bar(S::Vouchers)->click(mypicbtns::cmdEdit);
             setCell(w, S::Vouchers, QStringLiteral("price"), QStringLiteral("1900.00"));
             w.bar(S::Vouchers)->click(mypicbtns::cmdSave);
         }},
        {"voucher deleted", {Answer::Ok}, [](FrmZasel &w) { w.bar(S::Vouchers)->click(mypicbtns::cmdDelete); }},
        {"arrival changed", {}, [](FrmZasel &w) {
             w.bar(S::Periods)->click(mypicbtns::cmdEdit);
             setCell(w, S::Periods, QStringLiteral("ttof"), at(3, 12, 12));
             w.bar(S::Periods)->click(mypicbtns::cmdSave);
         }},
        {"arrival deleted", {Answer::Ok}, [](FrmZasel &w) { w.bar(S::Periods)->click(mypicbtns::cmdDelete); }},
        {"stay added", {Answer::Cancel}, [](FrmZasel &w) {
             w.bar(S::Stays)->click(mypicbtns::cmdNew);
             setCell(w, S::Stays, QStringLiteral("ttz"), at(3, 12, 14));
             setCell(w, S::Stays, QStringLiteral("ttv"), at(3, 14, 12));
             setCell(w, S::Stays, QStringLiteral("ckorp"), QStringLiteral("1"));
             setCell(w, S::Stays, QStringLiteral("ckomn"), QStringLiteral("102"));
             w.bar(S::Stays)->click(mypicbtns::cmdSave);
         }},
        {"stay changed", {}, [](FrmZasel &w) {
             w.bar(S::Stays)->click(mypicbtns::cmdEdit);
             setCell(w, S::Stays, QStringLiteral("ttv"), at(3, 12, 12));
             w.bar(S::Stays)->click(mypicbtns::cmdSave);
         }},
        {"stay deleted", {Answer::Ok}, [](FrmZasel &w) { w.bar(S::Stays)->click(mypicbtns::cmdDelete); }},
        {"guest moved", {}, [](FrmZasel &w) {
             testdb::onNextDialog<QDialog>(nullptr); // no move dialog without the stay's id
             w.moveButton()->click();
         }},
    };

    QVERIFY(m_server.stop());
    actWithTheServerGone(w, actions, {w->bar(S::Guest), w->bar(S::Vouchers), w->bar(S::Periods), w->bar(S::Stays)});
    QVERIFY(m_server.start());
    if (QTest::currentTestFailed())
        return;

    // The next action works.
    scriptDialogs().shown.clear();
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    w->field(QStringLiteral("cfam"))->setText(QStringLiteral("ПЕТРОВА"));
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QCOMPARE(boxes(), 0);
    QVERIFY(!w->editing());
    QCOMPARE(desk->exec(QStringLiteral("SELECT cfam FROM ludi WHERE nid = 1")).first().value(0, "cfam").toString(),
             QStringLiteral("ПЕТРОВА"));
}

// connect.ini names this test's own server first and the tests' shared one second, each
// with the same room; only the second knows guest 1. The first stops under an open
// chessboard: its next read and its next change go to the second without a box, the
// change stored there once. A change lost while a server runs it tells the clerk so.
void ReconnectTest::deskGoesOnOnTheNextServerWithoutABox()
{
    testdb::TestDatabase second;
    QVERIFY(second.ready());
    QVERIFY(second.runSql(QStringLiteral("INSERT INTO korpstat (ckorp) VALUES ('1');\n"
                                         "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 0, 0, 2);\n"
                                         "INSERT INTO ludi (nid, cfam) VALUES (1, 'ВТОРОЙ');\n")));
    auto desk = db::Connection::open(
        QStringList{QStringLiteral("DRIVER=MariaDB Unicode;SOCKET=%1;UID=%2;PASSWORD=%3;DB=%4")
                        .arg(m_server.socket(), kDeskUser, m_password, kDatabase),
                    second.deskConnectionString()});
    QVERIFY(desk);
    QCOMPARE(desk->server(), 0);
    FrmChess window(desk.get(), QStringLiteral("WS-F"));
    QVERIFY(window.load(kFirst, kLast));
    scriptDialogs().shown.clear();

    QVERIFY(m_server.stop());
    window.refreshButton()->click();
    QCOMPARE(boxes(), 0);
    QCOMPARE(desk->server(), 1);
    QCOMPARE(desk->exec(QStringLiteral("SELECT cfam FROM ludi")).first().value(0, "cfam").toString(), QStringLiteral("ВТОРОЙ"));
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
