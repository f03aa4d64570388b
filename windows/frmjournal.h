#pragma once
// The journal of changes "Журнал изменений" (window FRMJOURNAL): the changes stored in a
// period, newest first, filtered by clerk, room and guest, each told in Russian
// (class/journal). An administrator sees every clerk's rows; a clerk only their own, and
// the window says so.

#include "core/journal.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

class FrmJournal : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kFrom = "jdate0"; // the period's program-wide values
    static constexpr const char *kTo = "jdate1";

    explicit FrmJournal(db::Connection &connection, QWidget *parent = nullptr);

    QLineEdit *clerkField() const { return m_clerk; }
    QLineEdit *roomField() const { return m_room; }
    QLineEdit *guestField() const { return m_guest; }
    QPushButton *showButton() const { return m_show; }
    QTableWidget *table() const { return m_table; }
    bool ownOnly() const { return m_ownOnly; }

    // Reads the rows of the period and the filters and shows them.
    void showRows();

private:
    QLineEdit *filterField(const QString &name, const QString &label);

    db::Connection &m_connection;
    bool m_ownOnly;
    QLineEdit *m_clerk;
    QLineEdit *m_room;
    QLineEdit *m_guest;
    QPushButton *m_show;
    QTableWidget *m_table;
};

// Opens the journal (the reports' "ЖУРНАЛ ИЗМЕНЕНИЙ"), or brings it forward.
void frmjournal();
