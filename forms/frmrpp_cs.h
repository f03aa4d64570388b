#pragma once
// The voucher report window "Отчет по путевкам" (window frmrpp_cs): the period in
// gstatdate0 and gstatdate1; "Передать в Excel" lists the vouchers of the guests of the
// period and counts them per type in a Calc workbook. The window stays open.

#include "data/gateway.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

class FrmRpp : public QWidget {
    Q_OBJECT
public:
    explicit FrmRpp(db::Connection *connection, QWidget *parent = nullptr);

    QLineEdit *firstField() const { return m_first; }
    QLineEdit *lastField() const { return m_last; }
    QPushButton *firstCalendar() const { return m_firstCalendar; }
    QPushButton *lastCalendar() const { return m_lastCalendar; }
    QPushButton *transferButton() const { return m_transfer; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "Передать в Excel"; false when nothing was made (a bad period, a failure).
    bool transfer();

private:
    db::Connection *m_connection;
    QLineEdit *m_first;
    QLineEdit *m_last;
    QPushButton *m_firstCalendar;
    QPushButton *m_lastCalendar;
    QPushButton *m_transfer;
    QPushButton *m_cancel;
};

// Opens the voucher report window (the reports' "ОТЧЕТ ПО ТИПАМ ПУТЕВОК").
void frmrpp_cs();
