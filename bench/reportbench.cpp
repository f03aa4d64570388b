// The occupancy chart for 92 days and the voucher-type report for a month on the large
// resort, against a headless Calc of the benchmark's own. For each: the server call, the
// computation, the whole transfer to Calc (new workbook from the template to the shown
// workbook), and for comparison one block write of the same cells into an open workbook.
// Usage: reportbench "<ODBC connection string>"
#include "calcfixture.h"

#include "app/globals.h"
#include "app/proc_cs.h"
#include "class/occupancychart.h"
#include "class/reportdata.h"
#include "class/voucherreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

namespace {

QTextStream out(stdout);

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// One writeRows of `rows` into a fresh workbook of `templateName`, in milliseconds.
double blockWrite(const QString &templateName, const QVector<SheetRow> &rows)
{
    Spreadsheet calc;
    calc.attach();
    calc.addWorkbook(reportTemplate(templateName));
    const double ms = timed([&] { calc.writeRows(QStringLiteral("A4"), rows); });
    calc.closeWorkbook();
    return ms;
}

void report(const QString &what, double server, double compute, double transfer, double block, qsizetype cells)
{
    out << what << ":\n"
        << QStringLiteral("  server call %1 ms, computation %2 ms\n").arg(server, 0, 'f', 1).arg(compute, 0, 'f', 1)
        << QStringLiteral("  transfer %1 ms; one block write of the same %2 cells %3 ms (transfer / block %4)\n")
               .arg(transfer, 0, 'f', 1)
               .arg(cells)
               .arg(block, 0, 'f', 1)
               .arg(transfer / block, 0, 'f', 2);
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        out << "usage: reportbench \"<ODBC connection string>\"\n";
        return 2;
    }
    auto connection = db::Connection::open(QString::fromLocal8Bit(argv[1]));
    if (!connection) {
        out << "cannot connect\n";
        return 1;
    }
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");
    if (!calcfixture::installTemplates()) {
        out << "templates missing beside the build\n";
        return 1;
    }
    calcfixture::HeadlessCalc headless;
    if (!headless.ready()) {
        out << "Calc did not start\n";
        return 1;
    }
    {   // a first workbook warms Calc up
        Spreadsheet warm;
        warm.attach();
        warm.addWorkbook(reportTemplate(QStringLiteral("statistics.xlt")));
        warm.closeWorkbook();
    }

    const QDate today = QDate::currentDate();
    {
        const QDate first = today.addDays(-91), last = today;
        const ChartSite site = loadChartSite(*connection);
        std::optional<QVector<ChartStay>> stays;
        const double server = timed([&] { stays = fetchChartStays(*connection, first, last); });
        QVector<OccupancyDay> days;
        const double compute = timed([&] {
            days = curstat(*stays, first, last, kAllBuildings, chartCapacity(site.rooms, kAllBuildings));
        });
        Spreadsheet calc;
        const double transfer = timed([&] {
            transferOccupancy(calc, days, kAllBuildings, chartTypeNames().first(), first, last);
        });
        calc.closeWorkbook();
        QVector<SheetRow> rows;
        for (const OccupancyDay &d : days)
            rows.append({d.date, d.people, d.volume, d.percent ? QVariant(*d.percent) : QVariant()});
        out << QStringLiteral("Occupancy chart, 92 days, all buildings: %1 stays\n").arg(stays->size());
        report(QStringLiteral("  chart"), server, compute, transfer, blockWrite(QStringLiteral("statistics.xlt"), rows),
               rows.size() * 4);
    }
    {
        const QDate first(today.year(), today.month(), 1), last = first.addMonths(1).addDays(-1);
        std::optional<db::ResultSet> rows;
        const double server = timed([&] {
            rows = fetchVoucherRows(*connection, first, last, globals().calchourz, globals().calchourv);
        });
        QVector<ReportVoucher> vouchers;
        QVector<VoucherTypeCount> counts;
        const double compute = timed([&] {
            vouchers = curstatput(*rows);
            counts = curstattipput(vouchers);
        });
        Spreadsheet calc;
        const double transfer = timed([&] { transferVoucherReport(calc, vouchers, counts, first, last); });
        calc.closeWorkbook();
        QVector<SheetRow> cells;
        for (const ReportVoucher &v : vouchers)
            cells.append({v.ctip, v.ttp, v.tto, v.cnomer, v.price ? QVariant::fromValue(*v.price) : QVariant()});
        out << QStringLiteral("Voucher-type report, %1: %2 rows from the server, %3 vouchers, %4 types\n")
                   .arg(first.toString(QStringLiteral("MM.yyyy")))
                   .arg(rows->size())
                   .arg(vouchers.size())
                   .arg(counts.size());
        report(QStringLiteral("  vouchers"), server, compute, transfer, blockWrite(QStringLiteral("rpp.xlt"), cells),
               cells.size() * 5);
    }
    return 0;
}
