#pragma once
// The booking window's lines: the line bar mypicbtns2 over the current booker's booking
// lines and their grid; new, edited and stored lines, cancelled beds, the pickers of the
// dates and times, and a line filled from a pressed room and day. While a line is edited
// the booker side is locked.

#include "core/booking.h"

#include <QWidget>

#include <functional>

class RowSetGrid;
class mypicbtns;

class BookingLines : public QWidget {
    Q_OBJECT
public:
    // `window` is the booking window, the section's parent; `bookerBar` its booker bar.
    BookingLines(db::Connection *connection, RowSet &bookers, RowSet &lines, mypicbtns *bookerBar, QWidget *window);

    mypicbtns *bar() const { return m_bar; }
    RowSetGrid *grid() const { return m_grid; }

    // What the booker side shows and locks, set by the window.
    std::function<void()> showBooker;
    std::function<void(bool)> setBookerBoxesReadOnly;

    // The grid on the lines table (after each reading of it).
    void bind();
    // The lines of the current booker; `firstLine` makes the first of them current.
    void showBookerLines(bool firstLine);
    // A pointer press on a room and day fills the current line (see booking::fillFromCell);
    // the window comes to the front with the focus in the cell filled.
    void fillFromCell(const QString &ckorp, const QString &ckomn, const QDate &day);

private:
    void lineNew();
    void lineEdit();
    void lineUndo();
    void lineCancel();
    SaveAnswer storeLine();
    void afterLineSave(SaveAnswer answer);
    void headerClicked(const QString &field);
    // The moments that follow a date cell the cursor leaves while a line is edited.
    void dateCellLeft(int column);

    db::Connection *m_connection;
    RowSet &m_bookers;
    RowSet &m_lines;
    mypicbtns *m_bookerBar;
    QWidget *const m_window;
    mypicbtns *m_bar;
    RowSetGrid *m_grid;
    bool m_placingCursor = false; // the window, not the clerk, moves the grid's cursor
};
