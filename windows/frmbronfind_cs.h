#pragma once
// The booking search "Поиск бронировавших" (form frmbronsearch_cs): a modal dialog that
// finds a booker by the beginning of the names and by building and room, and answers the
// booker's id, 0 when nothing was chosen.

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace db {
class Connection;
}

class FrmBronSearch : public QDialog {
    Q_OBJECT
public:
    explicit FrmBronSearch(db::Connection *connection, QWidget *parent = nullptr);

    QLineEdit *input(const QString &field) const;
    QPushButton *findButton() const { return m_find; }
    // The chosen booker's id; 0 until "Найти" chose one.
    qint64 answer() const { return m_answer; }

private:
    void find();

    db::Connection *m_connection;
    QList<QLineEdit *> m_inputs;
    QPushButton *m_find;
    qint64 m_answer = 0;
};

// Runs the search dialog modally over `parent`; the chosen booker's id, or 0.
qint64 frmbronsearch_cs(db::Connection *connection, QWidget *parent = nullptr);
