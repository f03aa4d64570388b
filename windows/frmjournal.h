#pragma once
// The journal of changes "Журнал изменений" (window FRMJOURNAL): the changes stored in a
// period, newest first, filtered by clerk, room and guest, each told in Russian
// (class/journal), which it passes to Calc on request. An administrator sees every clerk's
// rows; a clerk only their own, and the window says so.

#include "core/journal.h"

#include "core/globals.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class FrmJournal : public QWidget {
    Q_OBJECT
public:
    static constexpr Named kFrom = Named::jdate0; // the period's program-wide values
    static constexpr Named kTo = Named::jdate1;

    explicit FrmJournal(db::Connection &connection, QWidget *parent = nullptr);

    QLineEdit *clerkField() const { return m_clerk; }
    QLineEdit *roomField() const { return m_room; }
    QLineEdit *guestField() const { return m_guest; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *transferButton() const { return m_transfer; }
    QTableWidget *table() const { return m_table; }
    QLabel *limitNote() const { return m_limit; } // shown when the rows were cut to the newest
    bool ownOnly() const { return m_ownOnly; }

    // Reads the rows of the period and the filters and shows them.
    void showRows();
    // Passes the rows shown to a new Calc workbook; false when Calc failed (the clerk was told).
    bool transferRows();

private:
    QLineEdit *filterField(const QString &name, const QString &label);
    JournalFilter filter() const;

    db::Connection &m_connection;
    bool m_ownOnly;
    QLineEdit *m_clerk;
    QLineEdit *m_room;
    QLineEdit *m_guest;
    QPushButton *m_show;
    QPushButton *m_transfer;
    QVector<JournalEntry> m_rows;  // as shown
    JournalFilter m_shownFilter;   // what they are of
    QTableWidget *m_table;
    QLabel *m_limit;
};

// Opens the journal (the reports' "ЖУРНАЛ ИЗМЕНЕНИЙ"), or brings it forward.
void frmjournal();
