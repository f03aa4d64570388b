#pragma once
// The voucher-type report of the window frmrpp_cs, without the window: the vouchers of
// the guests that mainquery returns for a period (curstatput), their count per type
// (curstattipput), and the workbook from rpp.xlt with both.

#include "core/money.h"
#include "reports/spreadsheet.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// One row of curstatput.
struct ReportVoucher {
    QString ctip;
    QDateTime ttp;
    QDateTime tto;
    QString cnomer;
    std::optional<Money> price;
    qint64 pnid = 0;
};

// One row of curstattipput.
struct VoucherTypeCount {
    QString ctip;
    int countpnid = 0;
};

// The distinct vouchers of mainquery's rows, ordered by type name, start and number. Rows
// of a stay without a voucher (no pnid) name no voucher and are left out.
QVector<ReportVoucher> curstatput(const db::ResultSet &rows);
// The number of vouchers of each type, ordered by type name.
QVector<VoucherTypeCount> curstattipput(const QVector<ReportVoucher> &vouchers);

// Fetches mainquery's rows from the first day at the check-in hour to the day after the
// last at the check-out hour (the last day is inclusive); nothing when the call failed.
std::optional<db::ResultSet> fetchVoucherRows(db::Connection &connection, const QDate &first, const QDate &last,
                                              const QString &calchourz, const QString &calchourv);

// Builds the workbook from rpp.xlt: the vouchers on sheet 2, the counts on sheet 1, and
// shows it on sheet 1; `calc` lets go of Calc when it goes out of scope.
bool transferVoucherReport(Spreadsheet &calc, const QVector<ReportVoucher> &vouchers,
                           const QVector<VoucherTypeCount> &counts, const QDate &first, const QDate &last);

// "Передать в Excel" of the voucher report window: the server's rows of the period, the
// vouchers, their counts and the workbook. False when the server or Calc failed.
bool voucherReport(db::Connection &connection, Spreadsheet &calc, const QDate &first, const QDate &last,
                   const QString &calchourz, const QString &calchourv);
