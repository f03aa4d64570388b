#pragma once
// The constants window "Константы" (window FRMCONST): the check-in and check-out hours of
// table `const`, checked and normalised by class/constants when "ОК" stores them. For an
// account that may not change them the fields are locked and "ОК" greyed.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class Connection;
}

class FrmConst : public QWidget {
    Q_OBJECT
public:
    explicit FrmConst(db::Connection &connection, QWidget *parent = nullptr);

    QLineEdit *checkInField() const { return m_checkIn; }
    QLineEdit *checkOutField() const { return m_checkOut; }
    QCheckBox *minusBox() const { return m_minus; }
    QLabel *note() const { return m_note; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLineEdit *hourField(const QString &name);
    void ok();

    db::Connection &m_connection;
    QLineEdit *m_checkIn;
    QLineEdit *m_checkOut;
    QCheckBox *m_minus;
    QLabel *m_note;
    QPushButton *m_ok;
};

// Opens the constants window from the reference menu, or brings it forward when it is open.
void frmconst();
