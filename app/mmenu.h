#pragma once
// The main menu: the only way into the program's windows and reports and the only way out.

#include <QDate>
#include <QString>
#include <QVector>

class QMainWindow;
class QMenuBar;

// One pad of the menu bar or one bar of a pop-up. An entry is greyed while the window named
// `window` is open (empty: never). `open` is what choosing it does; null while that window
// is not built yet, and then the entry stays disabled.
struct MenuEntry {
    QString prompt;
    QString window;
    void (*open)() = nullptr;
    QVector<MenuEntry> popup; // a pad that opens a pop-up has these instead of `open`
};

// The program's menu bar, left to right, with its two pop-ups.
QVector<MenuEntry> mainMenu();

// Replaces the window's whole menu bar by these entries. Whether an entry can be chosen is
// judged afresh whenever the menu shows and whenever a window of the program opens or closes.
QMenuBar *installMenu(QMainWindow *window, const QVector<MenuEntry> &entries = mainMenu());

// "ВЫХОД": ends the event loop at once, whatever windows are open; shutdown follows.
void vihod();
