#pragma once
// The program's windows: shown as sub-windows of the main window's area, found by name.

#include <QString>

class QMdiArea;
class QWidget;

// The main window's multiple-document area; until it is set (tests), windows are shown
// as top-level windows.
void setWindowArea(QMdiArea *area);
QMdiArea *windowArea();

// The width a window needs to show its whole title in its title bar.
inline constexpr int kTitleDecoration = 110; // icon, buttons and margins of a title bar
int titleWidth(const QString &title);

// From now on every dialog of the program shows at least as wide as its title (see
// titleWidth), centred over the window it belongs to (the sub-window holding the widget it
// was opened from, else the active one) and wholly on the screen; and every read-only text
// field is drawn on the window's colour, not as an editable one. Start-up calls it.
void installWindowRules();

// Shows a window of the program; it is deleted when it closes. In the main window's area
// its sub-window opens as large as the window asks (its own size, else its layout's) and
// its title needs, within the area.
void showWindow(QWidget *window);

// Maximises a shown window of the program (in the main window's area, its sub-window)
// unless it is already maximised or minimised: a first opening from the menu.
void maximiseWindow(QWidget *window);

// Closes a window of the program: in the main window's area, the sub-window holding it.
void closeWindow(QWidget *window);

// Brings an open window to the front: in the main window's area its sub-window becomes the
// active one (restored when minimised), else the window itself is raised and activated.
void bringForward(QWidget *window);

// The open window named `name` brought to the front and true; false when none is open.
// Every window's opener starts with it, so a second opening never makes a second copy.
bool bringForwardOpen(const QString &name);

// The first open window, in the order the open windows are listed, whose name (its object
// name) equals `name` without regard to case; null when none is open.
QWidget *FormRef(const QString &name);
