#pragma once
// The voucher type dialog "Выберите тип путевки" of the monthly voucher report: the type
// names in name order, the one whose code is the program-wide value "tip" selected at first;
// "ОК" sets "tip" to the chosen code and "ctip" to its name and closes. Closed otherwise,
// "ctip" stays as the caller left it (empty).

#include "core/gateway.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class FrmSelectTip : public QDialog {
    Q_OBJECT
public:
    explicit FrmSelectTip(db::Connection *connection, QWidget *parent = nullptr);
    // Reads the types; false when the server could not give them.
    bool load();

    QComboBox *typeList() const { return m_types; }
    QPushButton *okButton() const { return m_ok; }

    void accept() override;

private:
    db::Connection *m_connection;
    QComboBox *m_types;
    QPushButton *m_ok;
};

// Asks the type modally; false when no type was chosen.
bool frmselecttip_cs();
