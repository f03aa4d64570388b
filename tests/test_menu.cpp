// The main menu, the main window and the title window, offscreen: every pad and bar, greying
// while a window of each name is open, "ВЫХОД" ending the run and shutdown closing the
// connection, the main window's close box, the title window closing by timer and by click.
#include "widgetsupport.h"

#include "windows/frmchess_cs.h"
#include "windows/frminput_cs.h"

#include "core/dialogs.h"
#include "widgets/qtdialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "app/startup.h"
#include "widgets/windowarea.h"
#include "windows/mainform.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A global, because a menu entry holds a plain function pointer, which cannot carry a counter of
// its own. init() sets it back to 0 for each test.
int choices = 0;
void countChoice()
{
    ++choices;
}

// The program's menu as it will be once every window exists, each window-opening entry
// counting its choices instead of opening its window.
QVector<MenuEntry> everythingBuilt()
{
    QVector<MenuEntry> entries = mainMenu();
    for (MenuEntry &pad : entries) {
        // A pad with a popup only opens its bars, so it gets no function. The exit entry keeps its
        // own, which tells it apart from the entries that open windows.
        if (pad.popup.isEmpty() && pad.open != vihod)
            pad.open = countChoice;
        for (MenuEntry &item : pad.popup)
            item.open = countChoice;
    }
    return entries;
}

// Returns the prompts of the greyed entries in menu order. The tests compare the whole list, so an
// entry greyed by mistake shows up as well as one that was missed.
QStringList greyed(QMenuBar *bar)
{
    QStringList prompts;
    for (QAction *a : testdb::menuEntries(bar))
        if (!a->isEnabled())
            prompts << a->text();
    return prompts;
}

// Stands in for a program window: the menu and FormRef() know a window by its object name, so that
// is set before showWindow(). The window lands in the area of the main window, which each caller
// creates beforehand, and its parent is then the sub-window.
QWidget *openWindow(const QString &name)
{
    auto *window = new QWidget;
    window->setObjectName(name);
    window->setWindowTitle(name);
    showWindow(window);
    return window;
}
} // namespace

class MenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyPadAndBar();
    void f10TakesTheKeyboardToTheMenu();
    void onlyBuiltEntriesCanBeChosen();
    void greyedWhileItsWindowIsOpen_data();
    void greyedWhileItsWindowIsOpen();
    void minimisedWindowStaysOpen();
    void roomStateIsNeverGreyed();
    void vihodEndsTheRunAndShutdownClosesTheConnection();
    void chessboardAndWorkingPeriodFromTheMenu();
    void mainWindow();
    void titleWindowClosesOnClick();
    void titleWindowClosesByItself();
    void boxOverTheTitleWindowOutlivesIt();
    void picturesBesideTheProgram();
};

void MenuTest::initTestCase()
{
    // The returned object is not used here; the call is made for what it sets up, before the first
    // window exists.
    scriptDialogs();
}

void MenuTest::init()
{
    scriptDialogs().shown.clear();
    choices = 0;
}

void MenuTest::everyPadAndBar()
{
    MainWindow window;
    // installMenu() both puts the bar into the window and returns it; the next check makes sure
    // the two are the same bar.
    QMenuBar *bar = installMenu(&window);
    QCOMPARE(window.menuBar(), bar);
    QStringList pads;
    for (QAction *pad : bar->actions())
        pads << pad->text();
    QCOMPARE(pads, (QStringList{"СПРАВОЧНИКИ", "КОРПУСА И КОМНАТЫ", "ВВОД ДАТ", "БРОНИРОВАНИЕ", "ЗАСЕЛЕНИЕ",
                                "СОСТОЯНИЕ НОМЕРОВ", "ШАХМАТКА", "ГРАФИКИ И ОТЧЕТЫ", "ВЫХОД"}));
    QStringList dictionaries, reports;
    // Pads 0 and 7 are the two with a popup. The fixed indexes hold because the order of the pads
    // has just been compared.
    for (QAction *a : bar->actions()[0]->menu()->actions())
        dictionaries << a->text();
    for (QAction *a : bar->actions()[7]->menu()->actions())
        reports << a->text();
    QCOMPARE(dictionaries, (QStringList{"КОНСТАНТЫ", "КАТЕГОРИИ НОМЕРОВ", "ТИПЫ ПУТЕВОК", "ДИАГНОЗЫ", "ЛПУ",
                                        "СОЦИАЛЬНЫЕ СТАТУСЫ"}));
    QCOMPARE(reports, (QStringList{"ГРАФИКИ ЗАСЕЛЕННОСТИ", "ОТЧЕТ ПО ТИПАМ ПУТЕВОК", "ОТЧЕТ ПО ПУТЕВКАМ ЗА ПЕРИОД",
                                   "ЖУРНАЛ-ОТЧЕТ ПО ПУТЕВКАМ", "РЕЕСТР БОЛЬНЫХ, ПОЛУЧИВШИХ ЛЕЧЕНИЕ ЗА ПЕРИОД",
                                   "ВОЗРАСТНАЯ СТАТИСТИКА", "ЖУРНАЛ ИЗМЕНЕНИЙ"}));
    // These two pads open no window themselves but must stay enabled, or the bars below them could
    // not be reached.
    for (int pad : {0, 7})
        QVERIFY(bar->actions()[pad]->isEnabled());
}

void MenuTest::f10TakesTheKeyboardToTheMenu()
{
    MainWindow window;
    QMenuBar *bar = installMenu(&window);
    window.show();
    // The key goes through the window's shortcuts, which work only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!bar->activeAction());
    QTest::keyClick(&window, Qt::Key_F10);
    QCOMPARE(bar->activeAction(), bar->actions().first());
    // Escape gives the keyboard back, so the bar is not left in menu mode when the window is
    // destroyed.
    QTest::keyClick(bar, Qt::Key_Escape);
}

void MenuTest::onlyBuiltEntriesCanBeChosen()
{
    MainWindow window;
    QMenuBar *bar = installMenu(&window);
    // Maps each prompt to whether its entry has a function to call. Pads with a popup are left
    // out, having none of their own.
    QHash<QString, bool> built;
    for (const MenuEntry &pad : mainMenu()) {
        if (pad.popup.isEmpty())
            built.insert(pad.prompt, pad.open != nullptr);
        for (const MenuEntry &item : pad.popup)
            built.insert(item.prompt, item.open != nullptr);
    }
    // Seven pads without a popup and 6 + 7 bars make 20. Two entries with the same prompt would
    // share a key and lower the count.
    QCOMPARE(built.size(), 20);
    QVERIFY(built.value(QStringLiteral("ВЫХОД")));
    // value() gives false for an unknown prompt, so an enabled entry on the bar that mainMenu()
    // does not list fails here too.
    for (QAction *a : testdb::menuEntries(bar))
        QVERIFY2(a->isEnabled() == built.value(a->text()), qPrintable(a->text()));
}

void MenuTest::greyedWhileItsWindowIsOpen_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("byItsOwnClose"); // else by the sub-window's close box
    // The last column mostly alternates from row to row, so both ways of closing are tried on pads
    // and on popup bars.
    QTest::newRow("chessboard") << "ШАХМАТКА" << "FRMCHESS_CS" << true;
    // Names are matched without regard to case: a window named in lower case must grey the same
    // entry and be found by its upper-case name.
    QTest::newRow("chessboard, name in lower case") << "ШАХМАТКА" << "frmchess_cs" << false;
    QTest::newRow("working period dialog") << "ВВОД ДАТ" << "frminput" << true;
    QTest::newRow("buildings") << "КОРПУСА И КОМНАТЫ" << "FRMKORPSTAT_CS" << false;
    QTest::newRow("booking") << "БРОНИРОВАНИЕ" << "FRMBRON_CS" << true;
    QTest::newRow("check-in") << "ЗАСЕЛЕНИЕ" << "FRMZASEL_CS" << false;
    QTest::newRow("constants") << "КОНСТАНТЫ" << "FRMCONST" << true;
    QTest::newRow("room categories") << "КАТЕГОРИИ НОМЕРОВ" << "FRMKATEG_CS" << false;
    QTest::newRow("voucher types") << "ТИПЫ ПУТЕВОК" << "FRMTIP_CS" << true;
    QTest::newRow("diagnoses") << "ДИАГНОЗЫ" << "FRMDIAG_CS" << false;
    QTest::newRow("medical institutions") << "ЛПУ" << "FRMLPU_CS" << true;
    QTest::newRow("social statuses") << "СОЦИАЛЬНЫЕ СТАТУСЫ" << "FRMSOC_CS" << false;
    QTest::newRow("journal of changes") << "ЖУРНАЛ ИЗМЕНЕНИЙ" << "FRMJOURNAL" << true;
}

void MenuTest::greyedWhileItsWindowIsOpen()
{
    QFETCH(QString, prompt);
    QFETCH(QString, window);
    QFETCH(bool, byItsOwnClose);
    MainWindow main;
    // With the real menu an entry without a function is grey from the start. Here each entry
    // begins enabled, so any greying comes from an open window.
    QMenuBar *bar = installMenu(&main, everythingBuilt());
    main.show();
    QVERIFY(greyed(bar).isEmpty());

    // The QPointer turns null when the window is deleted, which lets the test tell closing from
    // deletion.
    QPointer<QWidget> open = openWindow(window);
    QVERIFY(FormRef(window.toUpper()) == open);
    QCOMPARE(greyed(bar), QStringList{prompt});
    // A window of another name changes nothing for this entry.
    QPointer<QWidget> other = openWindow(QStringLiteral("FRMSTATE_CS"));
    QCOMPARE(greyed(bar), QStringList{prompt});
    other->close();

    // Closing can start at the inner window or at the sub-window around it. Both ways must free
    // the entry and delete the window.
    if (byItsOwnClose)
        open->close();
    else
        qobject_cast<QMdiSubWindow *>(open->parentWidget())->close();
    // The entry is free as soon as close() returns, while the deletion may still wait for the
    // event loop. The check is repeated after the deletion, which must not grey the entry again.
    QVERIFY(greyed(bar).isEmpty());
    QTRY_VERIFY(!open);
    QVERIFY(greyed(bar).isEmpty());
    // Choosing the entry again works.
    QVERIFY(testdb::chooseOnMenu(bar, prompt));
    // init() set the counter to 0, so 1 means the entry's function ran exactly once for this
    // choice.
    QCOMPARE(choices, 1);
}

// A window minimised in the main window's area is still open: it is found by name and its
// entry stays greyed until it closes.
void MenuTest::minimisedWindowStaysOpen()
{
    MainWindow main;
    QMenuBar *bar = installMenu(&main, everythingBuilt());
    main.show();
    QPointer<QWidget> chess = openWindow(QStringLiteral("FRMCHESS_CS"));
    auto *sub = qobject_cast<QMdiSubWindow *>(chess->parentWidget());
    sub->showMinimized();
    // Lets the events caused by minimising be handled first, so that a menu reacting to them would
    // already have changed.
    QCoreApplication::processEvents();
    QCOMPARE(FormRef(QStringLiteral("FRMCHESS_CS")), chess.data());
    QCOMPARE(greyed(bar), QStringList{QStringLiteral("ШАХМАТКА")});
    sub->showNormal();
    QCOMPARE(greyed(bar), QStringList{QStringLiteral("ШАХМАТКА")});
    // Closed from the minimised state on purpose: the entry must come free without the window
    // being restored first.
    sub->showMinimized();
    sub->close();
    QTRY_VERIFY(!chess);
    QVERIFY(!FormRef(QStringLiteral("FRMCHESS_CS")));
    QVERIFY(greyed(bar).isEmpty());
}

void MenuTest::roomStateIsNeverGreyed()
{
    MainWindow main;
    QMenuBar *bar = installMenu(&main, everythingBuilt());
    main.show();
    QAction *roomState = testdb::menuEntry(bar, QStringLiteral("СОСТОЯНИЕ НОМЕРОВ"));
    // The trigger only counts, since everythingBuilt() replaced the function. The window itself is
    // opened by hand on the next line.
    roomState->trigger();
    openWindow(QStringLiteral("FRMSTATE_CS"));
    QVERIFY(roomState->isEnabled());
    roomState->trigger();
    openWindow(QStringLiteral("FRMSTATE_CS"));
    QVERIFY(roomState->isEnabled());
    QCOMPARE(choices, 2);
    // Two windows of the same name stand side by side, which is why an open one must not grey this
    // entry.
    QCOMPARE(main.area()->subWindowList().size(), 2);
    QVERIFY(greyed(bar).isEmpty());
}

void MenuTest::vihodEndsTheRunAndShutdownClosesTheConnection()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("connect.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(database.deskConnectIni());
    // Closing writes the buffered text out; startUp() opens the file by name and would otherwise
    // find it empty or cut short.
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(startUp(ini.fileName()));
    const qint64 id =
        globals().gnsoed->exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, "id").toLongLong();
    // A second session is needed to watch the first: once the program's connection is closed it
    // cannot ask about itself.
    auto admin = database.connectAdmin();
    const QString alive = QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = ?");
    QCOMPARE(admin->exec(alive, {db::Param::integer(id)}).first().value(0, "n").toInt(), 1);

    MainWindow main;
    // The real menu this time, so that the exit entry does its own work.
    QMenuBar *bar = installMenu(&main);
    main.show();
    openWindow(QStringLiteral("FRMCHESS_CS"));
    openWindow(QStringLiteral("FRMBRON_CS"));
    // The zero timer fires only once exec() is running. Quitting before the loop starts would have
    // no effect, and exec() would then not return.
    QTimer::singleShot(0, testdb::menuEntry(bar, QStringLiteral("ВЫХОД")), &QAction::trigger);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(scriptDialogs().shown.isEmpty()); // nothing asks
    // The two windows are still there: the exit entry ends the event loop without closing them one
    // by one.
    QCOMPARE(main.area()->subWindowList().size(), 2);

    // Leaving the event loop does not close the connection; that is the work of this separate
    // call.
    shutDown();
    QVERIFY(!globals().gnsoed);
    // The server may list the session for a moment after the client has gone, so the query is
    // repeated until the count is 0.
    QTRY_COMPARE(admin->exec(alive, {db::Param::integer(id)}).first().value(0, "n").toInt(), 0);
}

// The real entries against a database: the chessboard opens maximised in the main window's
// area and greys its entry; the working period dialog opens over it without being
// maximised, and the chessboard stays maximised.
void MenuTest::chessboardAndWorkingPeriodFromTheMenu()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    QVERIFY(database.runSql(QStringLiteral("INSERT INTO korpstat (ckorp, netag) VALUES ('1', 1);"
                                           "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 1, 25, 2);")));
    // The test owns this connection and globals() only borrows the pointer, which is why it is set
    // to null at the end, before the owner goes out of scope.
    auto desk = database.connectDesk();
    QVERIFY(desk);
    // Fixes the program's date, so the test does not depend on the day it runs.
    globals().reset(QDate(2016, 3, 1));
    globals().gnsoed = desk.get();
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");

    MainWindow main;
    QMenuBar *bar = installMenu(&main);
    main.show();
    QVERIFY(testdb::chooseOnMenu(bar, QStringLiteral("ШАХМАТКА")));
    QWidget *chess = FormRef(QStringLiteral("FRMCHESS_CS"));
    QVERIFY(chess);
    auto *chessSub = qobject_cast<QMdiSubWindow *>(chess->parentWidget());
    // Read from the sub-window, because inside the area it is the frame and not the inner widget
    // that is maximised.
    QVERIFY(chessSub && chessSub->isMaximized());
    QVERIFY(!testdb::menuEntry(bar, QStringLiteral("ШАХМАТКА"))->isEnabled());

    QVERIFY(testdb::chooseOnMenu(bar, QStringLiteral("ВВОД ДАТ")));
    QWidget *input = FormRef(QStringLiteral("FRMINPUT"));
    QVERIFY(input);
    QVERIFY(!qobject_cast<QMdiSubWindow *>(input->parentWidget())->isMaximized());
    QVERIFY(chessSub->isMaximized());
    QVERIFY(!testdb::menuEntry(bar, QStringLiteral("ВВОД ДАТ"))->isEnabled());

    // Opening a window that is open brings its own sub-window to the front, even minimised,
    // and makes no second copy.
    auto *inputSub = qobject_cast<QMdiSubWindow *>(input->parentWidget());
    // Pins down the starting point: the dialog opened last is in front, so the check after
    // frmchess_cs() proves a real change.
    QCOMPARE(main.area()->activeSubWindow(), inputSub);
    frmchess_cs(true);
    QCOMPARE(main.area()->activeSubWindow(), chessSub);
    inputSub->showMinimized();
    frminput_cs();
    QCOMPARE(main.area()->activeSubWindow(), inputSub);
    QVERIFY(!inputSub->isMinimized());
    // Still two after both were opened a second time: the calls reused the open windows.
    QCOMPARE(main.area()->subWindowList().size(), 2);

    chess->close();
    input->close();
    // Waits, as the entry may come free only when the event loop runs.
    QTRY_VERIFY(testdb::menuEntry(bar, QStringLiteral("ШАХМАТКА"))->isEnabled());
    QVERIFY(testdb::menuEntry(bar, QStringLiteral("ВВОД ДАТ"))->isEnabled());
    globals().gnsoed = nullptr;
}

void MenuTest::mainWindow()
{
    MainWindow main;
    QCOMPARE(main.windowTitle(), QStringLiteral("Стевара 5.0 - версия КЛИЕНТ-СЕРВЕР * ДОРВЕЛ 2016"));
    QCOMPARE(windowArea(), main.area());
    main.show();
    // close() returns false when the window ignores the close event, so the run is left through
    // the menu and not through the frame.
    QVERIFY(!main.close()); // the close box does nothing
    QVERIFY(main.isVisible());
    // The program's windows open inside it.
    QWidget *window = openWindow(QStringLiteral("FRMKORPSTAT_CS"));
    QVERIFY(qobject_cast<QMdiSubWindow *>(window->parentWidget()));
    QCOMPARE(main.area()->subWindowList().size(), 1);
}

void MenuTest::titleWindowClosesOnClick()
{
    // Created on the heap because the window deletes itself when it closes; on the stack it would
    // be destroyed twice.
    QPointer<MainForm> title = new MainForm;
    QCOMPARE(title->objectName(), QStringLiteral("MAINFORM"));
    QCOMPARE(title->windowTitle(), QStringLiteral("Стевара версия 5.0 КЛИЕНТ-СЕРВЕР"));
    // Equal smallest and largest sizes mean that the window cannot be resized.
    QCOMPARE(title->minimumSize(), title->maximumSize());
    QVERIFY(!(title->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    title->show();
    QVERIFY(QTest::qWaitForWindowExposed(title));
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(100, 100));
    // The deletion comes through the event loop, hence the waiting form of the check.
    QTRY_VERIFY(!title);
}

void MenuTest::titleWindowClosesByItself()
{
    QPointer<MainForm> title = new MainForm;
    title->show();
    auto *timer = title->findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    // Five seconds, and single-shot, so the timer closes the window once and does not fire again.
    QCOMPARE(timer->interval(), 5000);
    QCoreApplication::processEvents();
    QVERIFY(title && title->isVisible()); // start-up goes on while it shows
    // The usual limit of QTRY_VERIFY is 5 seconds, the same as the timer's interval, so a longer
    // one is given to keep a slow machine from failing the test.
    QTRY_VERIFY_WITH_TIMEOUT(!title, 20000);
}

// The program's own boxes over the title window while it closes by itself: the box goes with
// it, and the one who asked carries on.
void MenuTest::boxOverTheTitleWindowOutlivesIt()
{
    // The real dialog service, since scripted answers would open no box over the title window.
    QtDialogs boxes;
    const auto overClosingTitle = [](const std::function<void()> &show) {
        QPointer<MainForm> title = new MainForm;
        title->show();
        title->activateWindow();
        // The title window must be the active one before the box opens, so that the box comes up
        // over it.
        QVERIFY(QTest::qWaitForWindowActive(title));
        // show() blocks in the box's own event loop, so the close is scheduled beforehand and
        // happens 50 ms later while the box is open. With the window as context, the timer is
        // dropped if the window is gone.
        QTimer::singleShot(50, title, [title] { title->close(); });
        // Should the box outlive the title window, the clerk closes it.
        QTimer::singleShot(2000, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
        // Comes back only when the box has ended. The checks inside the callbacks then see what
        // the caller gets from a box that vanished.
        show();
        QTRY_VERIFY(!title);
    };
    overClosingTitle([&] { boxes.message(QStringLiteral("Текст"), QStringLiteral("Стевара")); });
    // Ok is passed in, yet a box that disappears must answer Cancel, so that nothing is deleted
    // without the clerk's consent.
    overClosingTitle([&] {
        QCOMPARE(boxes.ask(QStringLiteral("Действительно удалить?"), kAttention, Buttons::OkCancel, Answer::Ok),
                 Answer::Cancel);
    });
    // The table has a row to pick, but with the box gone nothing was chosen, and that is reported
    // as 0.
    overClosingTitle([&] {
        QCOMPARE(boxes.pickRow(ListTable{{QStringLiteral("ckorp")}, {{QStringLiteral("1")}}}, QString()), 0);
    });
}

void MenuTest::picturesBesideTheProgram()
{
    // The test program runs one folder below the pictures, so the path goes up one level.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../");
    for (const char *name : {"face.ico", "shipping.ico", "buvet.jpg"}) {
        // The image is null if the file is missing and also if Qt has no plugin for its format, so
        // this checks the ico and jpg plugins as well.
        const QImage picture(folder + QString::fromLatin1(name));
        QVERIFY2(!picture.isNull(), name);
    }
    // The title window's picture at twice the window's 640×400, for screens of ratio 2.
    QCOMPARE(QImage(folder + QStringLiteral("buvet.jpg")).size(), QSize(1280, 800));
}

QTEST_MAIN(MenuTest)
#include "test_menu.moc"
