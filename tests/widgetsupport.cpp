/*
 * Lets tests work the program's windows: read menus and button bars, answer dialogs and run the
 * main window over demo data. A dialog that blocks its caller has to be answered from inside its
 * own event loop, so the answer is set up before the dialog opens. MenuDesk::start() builds
 * database, globals, window and menu in that order, and stop() takes the window down before the
 * connection it was given.
 */
#include "widgetsupport.h"

#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "core/globals.h"
#include "reports/spreadsheet.h"
#include "widgets/calendar.h"
#include "widgets/mypicbtns.h"
#include "widgets/windowarea.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace testdb {

QList<QAction *> menuEntries(QMenuBar *bar)
{
    QList<QAction *> actions;
    for (QAction *pad : bar->actions()) {
        // Only one level is unfolded: an entry with a submenu of its own is listed as that entry.
        // A pad without a menu counts as an entry itself.
        if (pad->menu())
            actions += pad->menu()->actions();
        else
            actions << pad;
    }
    return actions;
}

QAction *menuEntry(QMenuBar *bar, const QString &prompt)
{
    for (QAction *a : menuEntries(bar))
        if (a->text() == prompt)
            return a;
    return nullptr;
}

QStringList barButtons(const mypicbtns &bar, bool enabledOnly)
{
    QStringList names;
    for (int b = 0; b < mypicbtns::buttonCount; ++b) {
        const QToolButton *button = bar.button(mypicbtns::Button(b));
        // isHidden() is true only for a button hidden itself, so buttons still count while their
        // window is not shown.
        if (!button->isHidden() && (!enabledOnly || button->isEnabled()))
            names << button->objectName();
    }
    return names;
}

QString enabledButtons(const mypicbtns &bar)
{
    return barButtons(bar).join(u' ');
}

void onModal(const std::function<void()> &open, const std::function<void(QWidget *)> &drive)
{
    // A modal window already open is remembered, so that it is not taken for the new one.
    QWidget *before = QApplication::activeModalWidget();
    QTimer watch;
    int ticks = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The QPointer turns null if drive() gets the dialog deleted, which the check after it
        // relies on.
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (modal && modal != before) {
            // Stopped before waiting and driving, since both may run the event loop and a further
            // tick would drive the dialog again.
            watch.stop();
            // Keys go to the focus widget: on a busy machine the window is active only later.
            if (!QTest::qWaitForWindowActive(modal))
                qWarning("onModal: the dialog never became active; keys sent to it may go astray");
            drive(modal);
            if (modal && modal->isVisible())
                modal->close();
        } else if (++ticks > 3000) { // 30 s: a loaded machine opens windows slowly
            watch.stop();
        }
    });
    watch.start(10);
    open();
    // When open() returns without blocking, events are run here until the dialog is driven or the
    // watch gives up. It also keeps the locals captured by reference alive while the timer can
    // fire.
    while (watch.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void pickNextDay(QString &title, const QDate &day)
{
    onNextDialog<calendar>(nullptr, [&title, day](calendar *picker) {
        title = picker->windowTitle();
        const Qt::DayOfWeek firstDay = picker->calendarControl()->firstDayOfWeek();
        picker->calendarControl()->setSelectedDate(day);
        picker->close(); // before the check, so that a failed one leaves no window open
        QCOMPARE(firstDay, Qt::Monday);
    });
}

void pickNextTime(QString &title, int hours, int minutes)
{
    onNextDialog<timecalendar>(nullptr, [&title, hours, minutes](timecalendar *picker) {
        title = picker->windowTitle();
        picker->spnHours->setValue(hours);
        picker->spnMin->setValue(minutes);
        picker->spnSec->setValue(0);
    });
}

bool MenuDesk::start(const QString &workstation)
{
    installWindowRules();
    calcSettings().program = QStringLiteral("/nonexistent/soffice");
    if (!database.start(loadDemo))
        return false;
    // Comes before the assignments below, so that they stand over whatever it sets.
    globals().reset(QDate::currentDate());
    globals().gnsoed = database.desk.get();
    globals().workstation = workstation;
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");
    main = std::make_unique<MainWindow>();
    menu = installMenu(main.get());
    main->resize(1600, 1000);
    main->show();
    return QTest::qWaitForWindowExposed(main.get());
}

void MenuDesk::stop()
{
    // The window goes while the database connection is still open, and the global pointer is
    // cleared before that connection is freed.
    main.reset();
    setWindowArea(nullptr);
    globals().gnsoed = nullptr;
    database.stop();
}

MenuDesk::~MenuDesk()
{
    // Harmless after an explicit stop(): resetting empty pointers does nothing.
    stop();
}

bool showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace testdb
