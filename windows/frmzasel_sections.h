#pragma once
// What the sections of the check-in window share: its tables and statements, and the one
// editing state of its four sections. While one section adds or edits, the others are
// locked: their bars disabled, their grids read-only, the guest's fields not editable, the
// booking button greyed. Each child section (vouchers, arrivals and departures, stays) is
// a caption, its bar and its grid.

#include "core/checkin.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"

#include <QObject>
#include <QWidget>

class QLabel;
class QPushButton;

struct CheckinSections {
    // The sections, in the order of their bars mypicbtns1 to mypicbtns4.
    enum Section { Guest, Vouchers, Periods, Stays };
};

class CheckinLock : public QObject, public CheckinSections {
    Q_OBJECT
public:
    CheckinLock(db::Connection *connection, QObject *parent);

    db::Connection *connection() const { return m_connection; }
    Checkin &logic() { return m_logic; }
    CheckinTables &tables() { return m_t; }

    void setBar(Section s, mypicbtns *bar) { m_bars[s] = bar; }
    void setGrid(Section s, RowSetGrid *grid) { m_grids[s] = grid; }
    void setGuestFields(QWidget *fields) { m_guestFields = fields; }
    void setBookingButton(QPushButton *button) { m_booking = button; }
    mypicbtns *bar(Section s) const { return m_bars[s]; }
    RowSetGrid *grid(Section s) const { return m_grids[s]; }
    QPushButton *bookingButton() const { return m_booking; }

    // True while any section adds or edits.
    bool editing() const;
    bool locked(Section s) const { return m_locked[s]; }

    // Each child table shows the current guest's rows from its first one, and its bar
    // follows; without a current guest the child bars are disabled.
    void follow();
    // A bar's buttons for its rows as they are now (the guest bar's Locate always enabled).
    void evaluate(Section s);
    // Every button of a bar disabled until the bar is evaluated again.
    void lock(Section s);
    // What one section's editing locks in the rest of the window.
    void enterEditing(Section s);
    // The other bars after one section's Undo or Save, and the booking button.
    void afterChildEditing(Section s);
    // The guest bar browsing again and the child sections following the current guest.
    void backToBrowsing();
    // "Полная картина": every child row of the current guest, whatever its dates (nothing
    // while a section edits).
    void fullPicture();
    // The grids show their rows again; then refreshed() lets the sections show theirs.
    void refreshAll();

signals:
    void refreshed();

private:
    db::Connection *m_connection;
    Checkin m_logic;
    CheckinTables m_t;
    mypicbtns *m_bars[4] = {};
    RowSetGrid *m_grids[4] = {}; // none for the guest section
    bool m_locked[4] = {};
    QWidget *m_guestFields = nullptr;
    QPushButton *m_booking = nullptr;
};

// A child section: its caption, its bar and its grid on its bar's rows. Its bar's Edit
// locks the rest of the window and its Undo frees it.
class ChildSection : public QWidget, public CheckinSections {
    Q_OBJECT
public:
    // `window` is the check-in window, the section's parent.
    ChildSection(CheckinLock &lock, Section s, mypicbtns *bar, const QString &caption,
                 const QVector<GridColumn> &columns, QWidget *window);

    mypicbtns *bar() const { return m_bar; }
    RowSetGrid *grid() const { return m_grid; }

protected:
    // A header's date-time picker for a field of the current row, while the bar edits.
    void pickMoment(const QString &column);

    CheckinLock &m_lock;
    CheckinTables &m_t;
    QWidget *const m_window; // the check-in window: the pickers and dialogs open over it
    const Section m_section;
    mypicbtns *m_bar;
    RowSetGrid *m_grid;
};

// A section's bold caption.
QLabel *sectionLabel(const QString &caption, QWidget *parent);
// A column of a child section's grid.
GridColumn gridColumn(const QString &field, const QString &header, int width = -1);
