/*
 * Runs the voucher report for the period the base window gives, and keeps to one open window of
 * its kind.
 */
#include "windows/frmrpp_cs.h"

#include "core/globals.h"
#include "widgets/windowarea.h"
#include "reports/voucherreport.h"

FrmRpp::FrmRpp(db::Connection *connection, QWidget *parent)
    : PeriodReportWindow(connection, QStringLiteral("frmrpp_cs"), QStringLiteral("Отчет по путевкам"), 2, parent)
{
}

bool FrmRpp::transfer()
{
    const auto days = period();
    // Without a period the transfer ends here, before a workbook object is made.
    if (!days)
        return false;
    Spreadsheet calc;
    return voucherReport(*m_connection, calc, days->first, days->second, globals().calchourz, globals().calchourv);
}

void frmrpp_cs()
{
    if (bringForwardOpen(QStringLiteral("frmrpp_cs")))
        return;
    showWindow(new FrmRpp(globals().gnsoed));
}
