/*
 * Turns the server's rows for a period into a Calc workbook that lists the distinct vouchers on
 * one sheet and their number per type on another. Data runs one way: the fetched rows are reduced
 * to vouchers sorted by type, the counts are taken from that sorted list, and both go to the
 * transfer step. The counting relies on the sort, so the list must not be reordered in between. A
 * failed fetch ends the report before Calc is touched.
 */
#include "reports/voucherreport.h"

#include "core/fields/dictionaries.h"
#include "core/fields/putevki.h"
#include "core/proc_cs.h"
#include "reports/reportdata.h"

#include <QSet>

#include <algorithm>

using namespace fields;

QVector<ReportVoucher> curstatput(const db::ResultSet &rows)
{
    const int ctip = rows.column(tip::ctip);
    const int ttp = rows.column(putevki::ttp);
    const int tto = rows.column(putevki::tto);
    const int cnomer = rows.column(putevki::cnomer);
    const int price = rows.column(putevki::price);
    const int pnid = rows.column(putevki::pnid);
    QVector<ReportVoucher> vouchers;
    // A voucher's row comes once per stay it covers; its id stands for the whole combination.
    QSet<qint64> seen;
    for (const QVector<QVariant> &row : rows.rows) {
        const QVariant id = row.value(pnid);
        if (id.isNull() || seen.contains(id.toLongLong()))
            continue;
        seen.insert(id.toLongLong());
        // The values follow the field order of ReportVoucher. Trimming the type matters for the
        // counts, which compare types exactly: "A " and "A" would otherwise be counted apart.
        vouchers.append({row.value(ctip).toString().trimmed(), row.value(ttp).toDateTime(), row.value(tto).toDateTime(),
                         row.value(cnomer).toString().trimmed(), moneyValue(row.value(price)), id.toLongLong()});
    }
    // Stable, so vouchers equal in type, start and number keep the order in which the server
    // returned them.
    std::stable_sort(vouchers.begin(), vouchers.end(), [&](const ReportVoucher &a, const ReportVoucher &b) {
        if (const int byType = compareNames(a.ctip, b.ctip))
            return byType < 0;
        if (a.ttp != b.ttp)
            return a.ttp < b.ttp; // an empty start first
        return compareNames(a.cnomer, b.cnomer) < 0;
    });
    return vouchers;
}

QVector<VoucherTypeCount> curstattipput(const QVector<ReportVoucher> &vouchers)
{
    // The vouchers come ordered by type: each run of one type is one count.
    QVector<VoucherTypeCount> counts;
    for (const ReportVoucher &v : vouchers) {
        // Types A, A, B give {A, 2} and {B, 1}; an unsorted A, B, A would give A two separate
        // counts.
        if (counts.isEmpty() || counts.last().ctip != v.ctip)
            counts.append({v.ctip, 0});
        ++counts.last().countpnid;
    }
    return counts;
}

std::optional<db::ResultSet> fetchVoucherRows(db::Connection &connection, const QDate &first, const QDate &last,
                                              const QString &calchourz, const QString &calchourv)
{
    return mainquery(connection, startMoment(first, calchourz), endMoment(last, calchourv));
}

bool transferVoucherReport(Spreadsheet &calc, const QVector<ReportVoucher> &vouchers,
                           const QVector<VoucherTypeCount> &counts, const QDate &first, const QDate &last)
{
    const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
    QVector<SheetRow> voucherRows;
    voucherRows.reserve(vouchers.size());
    // A voucher without a price gets a null value, so its cell stays empty instead of showing
    // 0,00.
    for (const ReportVoucher &v : vouchers)
        voucherRows.append({v.ctip, v.ttp, v.tto, v.cnomer, v.price ? QVariant::fromValue(*v.price) : QVariant()});
    QVector<SheetRow> countRows;
    for (const VoucherTypeCount &c : counts)
        countRows.append({c.ctip, c.countpnid});

    // The results of these steps can be ignored: after a failure the later ones do nothing, and
    // show() at the end returns false.
    calc.attach();
    calc.addWorkbook(reportTemplate(QStringLiteral("rpp.xlt")));
    // Sheet 1 comes last so that it is the current sheet when show() brings the workbook up.
    for (const auto &[sheet, rows] : {std::pair{2, &voucherRows}, std::pair{1, &countRows}}) {
        calc.selectSheet(sheet);
        calc.write(QStringLiteral("B1"), first);
        calc.write(QStringLiteral("D1"), last);
        calc.writeRows(QStringLiteral("A4"), *rows);
    }
    return calc.show();
}

bool voucherReport(db::Connection &connection, Spreadsheet &calc, const QDate &first, const QDate &last,
                   const QString &calchourz, const QString &calchourv)
{
    const auto rows = fetchVoucherRows(connection, first, last, calchourz, calchourv);
    // Only a failed call stops here; a period with no rows still goes on to the workbook.
    if (!rows)
        return false;
    const QVector<ReportVoucher> vouchers = curstatput(*rows);
    return transferVoucherReport(calc, vouchers, curstattipput(vouchers), first, last);
}
