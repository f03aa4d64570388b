#pragma once
// Test helpers that drive the program's windows: modal windows, the pickers, menus and the
// edit bar.

#include "testsupport.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <type_traits>

class MainWindow;
class QAction;
class QMenuBar;
class QWidget;
class mypicbtns;

namespace testdb {

// Runs `drive` on the modal window that `open` shows, then closes that window if `drive`
// left it open; nothing is left waiting on a modal window whatever happens. The window may
// open at once or after the event that `open` caused has been handled.
void onModal(const std::function<void()> &open, const std::function<void(QWidget *)> &drive);

// Arms `drive` for the dialog of type Dialog that the next event opens at once (a header
// press, a button, a menu item), then closes that dialog if `drive` left it open;
// `*opened` (when given) tells whether one came. Unlike onModal it does not wait: when no
// such dialog opens nothing is done, so that a test sees a press that opened none (letting
// the events run once, QCoreApplication::processEvents, before what `drive` captured goes).
template <class Dialog = QDialog>
void onNextDialog(bool *opened, std::type_identity_t<std::function<void(Dialog *)>> drive = {})
{
    if (opened)
        *opened = false;
    QTimer::singleShot(0, [opened, drive] {
        QPointer<Dialog> dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (opened)
            *opened = true;
        if (drive)
            drive(dialog);
        if (dialog && dialog->isVisible())
            dialog->close();
    });
}

// onNextDialog for the pickers: the date picker selects `day` (its week starts on Monday),
// the time picker is set to hours:minutes:00, and either is closed with its title in
// `title`; `title` stays as it was when no picker opens.
void pickNextDay(QString &title, const QDate &day);
void pickNextTime(QString &title, int hours, int minutes);

// The demo database on a desk, with the main window and its menu shown at 1600x1000 as the
// clerk sees them after the start: for the tests that walk the menu's windows. The report
// windows start no Calc (one started here would outlive the test).
struct MenuDesk {
    DeskDatabase database;
    std::unique_ptr<MainWindow> main;
    QMenuBar *menu = nullptr;
    bool start(const QString &workstation);
    void stop();
    ~MenuDesk();
};

// Every entry the clerk can choose on a menu bar: its pop-ups' entries and its pads that
// have no pop-up; and the one with a prompt (none when no entry has it).
QList<QAction *> menuEntries(QMenuBar *bar);
QAction *menuEntry(QMenuBar *bar, const QString &prompt);

// A bar's buttons by name, in the bar's order: those shown, or only those shown and enabled.
QStringList barButtons(const mypicbtns &bar, bool enabledOnly = true);
// The bar's enabled buttons as one text: "cmdSave cmdUndo".
QString enabledButtons(const mypicbtns &bar);

// Shows a window and makes it the active one, as the clerk has it in front; false when the
// window manager did not activate it.
bool showActive(QWidget &w);

} // namespace testdb
