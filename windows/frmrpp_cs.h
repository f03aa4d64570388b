#pragma once
// The voucher report window "Отчет по путевкам" (window frmrpp_cs): the period in
// gstatdate0 and gstatdate1; "Передать в Excel" lists the vouchers of the guests of the
// period and counts them per type in a Calc workbook. The window stays open.

#include "windows/periodreport.h"

class FrmRpp : public PeriodReportWindow {
    Q_OBJECT
public:
    explicit FrmRpp(db::Connection *connection, QWidget *parent = nullptr);

    bool transfer() override;
};

// Opens the voucher report window (the reports' "ОТЧЕТ ПО ТИПАМ ПУТЕВОК").
void frmrpp_cs();
