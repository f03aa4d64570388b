// The occupancy chart for 92 days, the voucher-type report, the patient register and the
// voucher journal for a month on the large resort, against a headless Calc of the
// benchmark's own. For each: the server call, the computation, the whole transfer to Calc
// (new workbook from the template to the shown workbook, format pasting and chart included),
// for comparison one block write of the same cells into an open workbook, and the part of the
// transfer that only makes the workbook from its template.
// Usage: reportbench "<ODBC connection string>"
#include "benchsupport.h"
#include "calcfixture.h"

#include "core/globals.h"
#include "core/proc_cs.h"
#include "reports/monthreports.h"
#include "reports/occupancychart.h"
#include "reports/reportdata.h"
#include "reports/voucherreport.h"
#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>

namespace {

QTextStream out(stdout);

// The result of the work comes back through what its lambda captures by reference, so callers
// declare the variables to be filled before the call. Nanoseconds over 1e6 keep the fraction of a
// millisecond: 2,500,000 ns gives 2.5.
double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// One writeRows of `rows` into a fresh workbook of `templateName`, and the making of that
// workbook, in milliseconds.
struct Block {
    double write = 0;
    double workbook = 0;
};
// The baseline for a transfer: the same cells written in one call. The workbook has to exist
// before its rows can be written, and the two steps are timed apart so that report() can take the
// workbook's share out of the transfer.
Block blockWrite(const QString &templateName, const QVector<SheetRow> &rows)
{
    Workbook calc;
    calc.attach();
    Block block;
    block.workbook = timed([&] { calc.addWorkbook(reportTemplate(templateName)); });
    block.write = timed([&] { calc.writeRows(QStringLiteral("A4"), rows); });
    // Closing stays outside both timers, as it does after the measured transfers.
    calc.closeWorkbook();
    return block;
}

// The width is taken from the first row alone, so rows must all be equally wide; callers put an
// empty QVariant where a value is missing. 92 rows of 4 cells give 368. The empty case is answered
// first because first() needs an element.
qsizetype cellCount(const QVector<SheetRow> &rows)
{
    return rows.isEmpty() ? 0 : rows.size() * rows.first().size();
}

// Times are in milliseconds. Both ratios divide by the block write: a transfer of 300 with 100 for
// the workbook and a write of 50 shows 6.00 for the whole and 4.00 for the rest.
void report(const QString &what, double server, double compute, double transfer, const Block &block, qsizetype cells)
{
    out << what << ":\n"
        << QStringLiteral("  server call %1 ms, computation %2 ms\n").arg(server, 0, 'f', 1).arg(compute, 0, 'f', 1)
        << QStringLiteral("  transfer %1 ms; one block write of the same %2 cells %3 ms (transfer / block %4)\n")
               .arg(transfer, 0, 'f', 1)
               .arg(cells)
               .arg(block.write, 0, 'f', 1)
               .arg(transfer / block.write, 0, 'f', 2)
        << QStringLiteral("  of the transfer, the workbook from its template alone %1 ms; the rest / block %2\n")
               .arg(block.workbook, 0, 'f', 1)
               .arg((transfer - block.workbook) / block.write, 0, 'f', 2);
    // Flushed here so that a finished report shows while the next one is still being measured.
    out.flush();
}

// A month's report of the monthly kind: the server's rows, the report's rows, the workbook.
template <typename Rows, typename Compute, typename Transfer, typename Cells>
void monthReport(const QString &what, const QString &templateName, Compute compute, Transfer transfer, Cells cells,
                 const std::function<std::optional<db::ResultSet>()> &fetch)
{
    std::optional<db::ResultSet> answer;
    const double server = timed([&] { answer = fetch(); });
    Rows rows;
    // Turning the result set into stay rows counts as computation; the server figure holds the
    // fetch alone.
    const double computing = timed([&] { rows = compute(stayRows(*answer)); });
    Workbook calc;
    const double transferring = timed([&] { transfer(calc, rows); });
    // Closed before blockWrite() opens a workbook of its own from the same template.
    calc.closeWorkbook();
    // The comparison cells are built after the timed steps, so their making enters none of the
    // figures.
    const QVector<SheetRow> written = cells(rows);
    out << QStringLiteral("%1: %2 rows from the server, %3 rows written\n").arg(what).arg(answer->size()).arg(rows.size());
    report(QStringLiteral("  ") + what, server, computing, transferring, blockWrite(templateName, written),
           cellCount(written));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installQtDialogs(); // the wait message shows as in the program
    if (argc < 2) {
        out << "usage: reportbench \"<ODBC connection string>\"\n";
        return 2;
    }
    auto connection = bench::connect(QString::fromLocal8Bit(argv[1]));
    if (!connection)
        return 1;
    // The voucher fetch and the month bounds below take their hours from these two globals, so
    // they are set before any report runs.
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");
    if (!calcfixture::installTemplates()) {
        out << "templates missing beside the build\n";
        return 1;
    }
    // Lives in main's own scope, so this Calc stays up through the warming and every measurement.
    calcfixture::ShownCalc shown;
    if (!shown.ready()) {
        out << "Calc did not start\n";
        return 1;
    }
    {   // a first workbook warms Calc up
        Workbook warm;
        warm.attach();
        warm.addWorkbook(reportTemplate(QStringLiteral("statistics.xlt")));
        warm.closeWorkbook();
    }

    // Read once, so that a run passing midnight keeps the same periods throughout.
    const QDate today = QDate::currentDate();
    {
        // 91 days back with both ends counted makes the 92 days of the heading.
        const QDate first = today.addDays(-91), last = today;
        // Loaded outside the timer: the server figure is for the stays only, while the capacity
        // worked out from these rooms belongs to the computation.
        const ChartSite site = loadChartSite(*connection);
        std::optional<QVector<ChartStay>> stays;
        const double server = timed([&] { stays = fetchChartStays(*connection, first, last); });
        QVector<OccupancyDay> days;
        const double compute = timed([&] {
            days = curstat(*stays, first, last, kAllBuildings, chartCapacity(site.rooms, kAllBuildings));
        });
        Workbook calc;
        const double transfer = timed([&] {
            transferOccupancy(calc, days, kAllBuildings, chartTypeNames().first(), first, last);
        });
        calc.closeWorkbook();
        // The block's rows repeat the figures of each day; a day without a percentage still gets
        // its fourth cell, left empty.
        QVector<SheetRow> rows;
        for (const OccupancyDay &d : days)
            rows.append({d.date, d.people, d.volume, d.percent ? QVariant(*d.percent) : QVariant()});
        out << QStringLiteral("Occupancy chart, 92 days, all buildings: %1 stays\n").arg(stays->size());
        report(QStringLiteral("  chart"), server, compute, transfer, blockWrite(QStringLiteral("statistics.xlt"), rows),
               cellCount(rows));
    }
    {
        // The current month to its last day, even if that is still ahead: on 10 February 2024 this
        // is 1 to 29 February.
        const QDate first(today.year(), today.month(), 1), last = first.addMonths(1).addDays(-1);
        std::optional<db::ResultSet> rows;
        const double server = timed([&] {
            rows = fetchVoucherRows(*connection, first, last, globals().calchourz, globals().calchourv);
        });
        QVector<ReportVoucher> vouchers;
        QVector<VoucherTypeCount> counts;
        const double compute = timed([&] {
            // The types are counted from the vouchers just built, so this order is fixed, and both
            // steps make up the computation figure.
            vouchers = curstatput(*rows);
            counts = curstattipput(vouchers);
        });
        Workbook calc;
        const double transfer = timed([&] { transferVoucherReport(calc, vouchers, counts, first, last); });
        calc.closeWorkbook();
        // Only the voucher rows go into the block; the counts by type, which the transfer is also
        // given, are not among its cells.
        QVector<SheetRow> cells;
        for (const ReportVoucher &v : vouchers)
            cells.append({v.ctip, v.ttp, v.tto, v.cnomer, v.price ? QVariant::fromValue(*v.price) : QVariant()});
        out << QStringLiteral("Voucher-type report, %1: %2 rows from the server, %3 vouchers, %4 types\n")
                   .arg(first.toString(QStringLiteral("MM.yyyy")))
                   .arg(rows->size())
                   .arg(vouchers.size())
                   .arg(counts.size());
        report(QStringLiteral("  vouchers"), server, compute, transfer, blockWrite(QStringLiteral("rpp.xlt"), cells),
               cellCount(cells));
    }
    // The last whole month.
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    // The window and the register's transfer both take this one value, so the rows fetched and the
    // workbook are for the same month.
    const int period = monthPeriod(monthStart);
    const MonthWindow window = monthWindow(period, globals().calchourz, globals().calchourv);
    // Returns the query unrun, so that monthReport() can run it inside its timer. The bounds are
    // captured by value because these parameters are gone by then; the connection is main's and
    // outlives the call.
    auto fetchWindow = [&](const QDateTime &from, const QDateTime &to) {
        return [&connection, from, to] { return mainquery(*connection, from, to); };
    };
    // The row type is named explicitly because it cannot be deduced from the lambdas passed.
    monthReport<QVector<RegisterRow>>(
        QStringLiteral("Register, %1").arg(monthStart.toString(QStringLiteral("MM.yyyy"))),
        QStringLiteral("reports/reestr.xlt"), [&](const QVector<StayRow> &r) { return registerRows(r, window); },
        [&](Spreadsheet &calc, const QVector<RegisterRow> &r) { transferRegister(calc, r, period); },
        [](const QVector<RegisterRow> &rows) {
            // Eleven cells a row, with missing ages and prices left as empty cells to keep the
            // width.
            QVector<SheetRow> cells;
            for (const RegisterRow &r : rows)
                cells.append({1, r.cfam, r.vozrast ? QVariant(*r.vozrast) : QVariant(), r.diagnose, r.cnomer, r.price ? QVariant::fromValue(*r.price) : QVariant(),
                              showMoment(r.ttp), r.lpu, r.addrstr, showMoment(r.ttpf), r.pricef ? QVariant::fromValue(*r.pricef) : QVariant()});
            return cells;
        },
        fetchWindow(window.t0, window.t1));
    const QDateTime since = startMoment(monthStart, globals().calchourz);
    // Stepping to the next month and one day back suits any month length: from 1 February 2024 it
    // gives 29 February.
    const QDate lastDay = monthStart.addMonths(1).addDays(-1);
    monthReport<QVector<VoucherJournalRow>>(
        QStringLiteral("Journal since %1").arg(showDate(monthStart)), QStringLiteral("reports/opp1.xlt"),
        [&](const QVector<StayRow> &r) { return journalRows(r, since, globals().calchourv); },
        [](Spreadsheet &calc, const QVector<VoucherJournalRow> &r) { transferJournal(calc, r); },
        [](const QVector<VoucherJournalRow> &rows) {
            // Fifteen cells a row, the eleventh being the sum of the two before it: 10 and 4 give
            // 14.
            QVector<SheetRow> cells;
            for (const VoucherJournalRow &r : rows)
                cells.append({1, r.cnomer, r.ttp, r.tto, r.ttpf, r.ttof, r.cfam, r.koikodni, r.prakt1mes, r.prakt2mes,
                              r.prakt1mes + r.prakt2mes, r.soc, r.birth, r.document, r.addrstr});
            return cells;
        },
        fetchWindow(since, endMoment(lastDay, globals().calchourv)));
    return 0;
}
