#pragma once
// The voucher type dialog "Выберите тип путевки" of the monthly voucher report: the type
// names in name order, the one whose code the caller gives selected at first; "ОК" chooses
// the selected type and closes. Closed otherwise, no type is chosen.

#include "core/gateway.h"
#include "reports/monthreports.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QPushButton;

class FrmSelectTip : public QDialog {
    Q_OBJECT
public:
    FrmSelectTip(db::Connection *connection, int tip, QWidget *parent = nullptr);
    // Reads the types; false when the server could not give them.
    bool load();

    QComboBox *typeList() const { return m_types; }
    QPushButton *okButton() const { return m_ok; }

    void accept() override;
    // The type chosen by "ОК"; nothing before, or when none was selected.
    const std::optional<VoucherType> &chosen() const { return m_chosen; }

private:
    db::Connection *m_connection;
    int m_tip;
    std::optional<VoucherType> m_chosen;
    QComboBox *m_types;
    QPushButton *m_ok;
};

// Asks the type modally, `tip` selected at first; nothing when no type was chosen.
std::optional<VoucherType> frmselecttip_cs(int tip);
