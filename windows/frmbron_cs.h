#pragma once
// The booking window "Бронирование" (window FRMBRON_CS): one booker at a time (surname,
// first name, patronymic, birth date) with the grid of that booker's booking lines, the
// booker bar mypicbtns1 over the bookers and the line bar mypicbtns2 over the lines (the
// section windows/frmbron_lines). Saving, deleting and cancelling go to the server through
// core/booking; every accepted change of booked beds goes to the open chessboard's cell
// update.

#include "core/booking.h"
#include "windows/openers.h"

#include <QDate>
#include <QString>
#include <QWidget>

class BookingLines;
class QLineEdit;
class QPushButton;
class RowSetGrid;
class mypicbtns;
namespace db {
class Connection;
}

class FrmBron : public QWidget {
    Q_OBJECT
public:
    explicit FrmBron(db::Connection *connection, QWidget *parent = nullptr);

    // Both tables empty.
    void loadEmpty();
    // The lines of a room not ended by the day at the time of day "HH:MM:SS", with their
    // bookers.
    void loadRoom(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time);
    // One booker with all of their lines (0: nothing).
    void loadBooker(qint64 nid);

    RowSet &bookers() { return m_bookers; }
    RowSet &lines() { return m_lines; }
    mypicbtns *bookerBar() const { return m_bar1; }
    mypicbtns *lineBar() const;
    RowSetGrid *grid() const;
    QLineEdit *box(const QString &field) const;
    QPushButton *birthDateButton() const { return m_ddrButton; }

    // A pointer press on a room and day of the chessboard or a floor plan fills the current
    // line (see booking::fillFromCell); the window comes to the front with the focus in the
    // cell filled.
    void fillFromCell(const QString &ckorp, const QString &ckomn, const QDate &day);

private:
    void buildControls();
    void bindTables();
    void showBooker();
    void setBookerBoxesReadOnly(bool on);

    void bookerMove(int button);
    void bookerNew();
    void bookerEdit();
    void bookerDelete();
    void bookerUndo();
    void bookerLocate();
    void afterBookerSave(SaveAnswer answer);

    void birthDatePicked();

    db::Connection *m_connection;
    RowSet m_bookers;
    RowSet m_lines;
    mypicbtns *m_bar1;
    BookingLines *m_lineSection;
    QLineEdit *m_cfam;
    QLineEdit *m_cimya;
    QLineEdit *m_cotch;
    QLineEdit *m_ddr;
    QPushButton *m_ddrButton;
};
