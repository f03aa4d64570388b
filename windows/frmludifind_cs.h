#pragma once
// The guest search "Поиск отдыхающих" (window frmludisearch_cs): parts of the names, a
// building and room of any stay, a voucher number; "Найти" lists every guest that matches,
// once per voucher and stay, and the row the clerk closes the list on is the guest chosen.

#include "core/checkin.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPushButton;

class FrmLudiSearch : public QDialog {
    Q_OBJECT
public:
    explicit FrmLudiSearch(db::Connection *connection, QWidget *parent = nullptr);

    // The chosen guest's id; 0 when none was chosen.
    qint64 guestId() const { return m_guestId; }

    // The inputs by the value they hold: cfam, cimya, cotch, ckorp, ckomn, cnomer.
    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    QPushButton *findButton() const { return m_find; }

private:
    void find();

    db::Connection *m_connection;
    QHash<QString, QLineEdit *> m_fields;
    QPushButton *m_find;
    qint64 m_guestId = 0;
};

// Runs the guest search modally; the chosen guest's id, 0 when none was chosen.
qint64 frmludisearch_cs(db::Connection *connection, QWidget *parent);
