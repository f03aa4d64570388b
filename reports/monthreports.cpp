/*
 * Builds three monthly reports from the rows of one query: voucher totals, a voucher journal and a
 * patient register. Each report runs the same path: a time window is computed, mainquery answers
 * for it, stayRows turns the answer into typed rows, a pure function derives the report's rows,
 * and a transfer function writes them into a workbook made from a template. The server's answer is
 * wider than a report needs, so the derivation filters it again by the same bounds that were
 * queried. Time is summed in seconds and turned into days, rounded up, as the last step. The
 * helpers for periods, windows and model rows have no state of their own.
 */
#include "reports/monthreports.h"

#include "core/fields/dictionaries.h"
#include "core/fields/ludi.h"
#include "core/fields/putevki.h"
#include "core/fields/zasel.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "reports/reportdata.h"

#include <QHash>
#include <QMap>

#include <algorithm>

using namespace fields;

namespace {
// A negative column means the answer has no such column and reads as empty text; a row too short
// for the column does as well, through value().
QString text(const QVector<QVariant> &row, int column)
{
    return column < 0 ? QString() : row.value(column).toString().trimmed();
}

// Several mainquery columns hold a code with its dictionary name beside it: the name is
// what the clerk reads.
QString named(const QVector<QVariant> &row, int name, int code)
{
    // The choice depends on whether the name column exists, not on its content: a code whose name
    // is empty or NULL shows as empty, not as the code.
    return name >= 0 ? text(row, name) : text(row, code);
}

// Empty parts are dropped before joining, so a missing middle part leaves no double space: "A",
// "", "B" gives "A B".
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(u' ');
}

// Orders rows by surname, first name and patronymic, then by a moment.
template <typename Row>
bool byName(const Row &a, const Row &b)
{
    if (const int c = comparePeople(a, b))
        return c < 0;
    return a.ttpf < b.ttpf;
}

// Invalid, equal or reversed moments give 0, so callers may pass bounds clamped past each other
// without first checking that the intervals overlap.
qint64 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return from.isValid() && to.isValid() && from < to ? from.secsTo(to) : 0;
}

// Adding 86399 before the integer division rounds up: 86400 seconds give 1 day, 86401 give 2, and
// 0 stays 0.
int daysOf(qint64 seconds)
{
    return int((seconds + 86399) / 86400);
}

// Rows of a voucher begun at or after `since` (the journal and the register list no other).
bool voucherBegunSince(const StayRow &row, const QDateTime &since)
{
    return row.pnid != 0 && row.ttp.isValid() && row.ttp >= since;
}

// A voucher touches a month when some of its time lies within the month window, or, for a
// voucher of no time, when its moment does: the server also answers vouchers of stays that
// overlap the window while the voucher itself lies before or after it.
bool voucherTouches(const StayRow &row, const MonthWindow &window)
{
    // A voucher of no time counts even when its moment falls exactly on a bound, which the strict
    // comparisons below would refuse.
    if (row.ttp == row.tto)
        return row.ttp >= window.t0 && row.ttp <= window.t1;
    // Both comparisons are strict, so a voucher that ends exactly at t0 or starts exactly at t1
    // shares no time with the month.
    return row.ttp < window.t1 && row.tto > window.t0;
}

ListedStay listedStay(const StayRow &row)
{
    // The braces below fill ListedStay by position. Four moments stand side by side there, so
    // reordering the fields of the struct would swap them without a compile error.
    const Clipped c = clippedStay(row);
    return {row.cfam, row.cimya, row.cotch, row.cnomer, row.ttp, row.tto, c.ttpf, c.ttof, row.addrstr};
}

// A missing price becomes an empty cell value, which keeps it apart from a price of zero.
QVariant moneyCell(const std::optional<Money> &money)
{
    return money ? QVariant::fromValue(*money) : QVariant();
}
} // namespace

QVector<StayRow> stayRows(const db::ResultSet &rows)
{
    const auto col = [&](const QString &name) { return rows.column(name); };
    // Columns are found by name once per answer, so their order in the query doesn't matter. For a
    // missing one the index is negative and value() yields an empty variant: ids become 0 and
    // dates invalid.
    const int lnid = col(ludi::lnid), pnid = col(putevki::pnid), cfam = col(ludi::cfam), cimya = col(ludi::cimya),
              cotch = col(ludi::cotch), ddr = col(ludi::ddr), soc = col(ludi::soc), csoc = col("csoc"),
              mrstr = col(ludi::mrstr), seria = col(ludi::seria), nomer = col(ludi::nomer), kem = col(ludi::kem),
              kogda = col(ludi::kogda), addrstr = col(ludi::addrstr), diagnose = col(ludi::diagnose),
              cdiagnose = col("cdiagnose"), lpu = col(ludi::lpu), clpu = col("clpu"), cnomer = col(putevki::cnomer),
              ctip = col(tip::ctip), price = col(putevki::price), ttp = col(putevki::ttp), tto = col(putevki::tto),
              ttz = col(zasel::ttz), ttv = col(zasel::ttv);
    QVector<StayRow> result;
    result.reserve(rows.size());
    for (const QVector<QVariant> &row : rows.rows) {
        StayRow r;
        r.lnid = row.value(lnid).toLongLong();
        r.pnid = row.value(pnid).toLongLong();
        r.cfam = text(row, cfam);
        r.cimya = text(row, cimya);
        r.cotch = text(row, cotch);
        r.ddr = row.value(ddr).toDate();
        r.soc = named(row, csoc, soc);
        r.mrstr = text(row, mrstr);
        r.seria = text(row, seria);
        r.nomer = text(row, nomer);
        r.kem = text(row, kem);
        r.kogda = row.value(kogda).toDate();
        r.addrstr = text(row, addrstr);
        r.diagnose = named(row, cdiagnose, diagnose);
        r.lpu = named(row, clpu, lpu);
        r.cnomer = text(row, cnomer);
        r.ctip = text(row, ctip);
        r.price = moneyValue(row.value(price));
        r.ttp = row.value(ttp).toDateTime();
        r.tto = row.value(tto).toDateTime();
        r.ttz = row.value(ttz).toDateTime();
        r.ttv = row.value(ttv).toDateTime();
        result.append(r);
    }
    return result;
}

int dayCount(const QDateTime &from, const QDateTime &to)
{
    return daysOf(secondsBetween(from, to));
}

// The later start and the earlier end: a voucher of 5 to 17 March with a room stay of 3 to 10
// March gives 5 to 10 March. If the two don't overlap the result is reversed, which secondsBetween
// counts as 0.
Clipped clippedStay(const StayRow &row)
{
    return {std::max(row.ttp, row.ttz), std::min(row.tto, row.ttv)};
}

int monthPeriod(const QDate &day)
{
    // March 2016 becomes 201603. Periods compare in calendar order as plain numbers, but adding 1
    // doesn't cross a year's end: 201612 would become 201613.
    return day.year() * 100 + day.month();
}

int periodMonth(int period)
{
    return period % 100;
}

int periodYear(int period)
{
    return period / 100;
}

MonthWindow monthWindow(int period, const QString &calchourz, const QString &calchourv)
{
    // For 201603 the window runs from 1 March to 1 April. The next month's window opens on that
    // same 1 April but at the check-in hour, so neighbouring windows overlap or leave a gap when
    // the two hours differ.
    return {startMoment(first_day(periodMonth(period), periodYear(period)), calchourz),
            endMoment(last_day(periodMonth(period), periodYear(period)), calchourv)};
}

QString periodMonthName(int period)
{
    // The month table counts from 0, so 201603 reads entry 2.
    return globals().months.value(periodMonth(period) - 1);
}

bool writeModelRows(Spreadsheet &calc, int modelRow, int columns, const QVector<SheetRow> &rows)
{
    // The formats must be copied before anything is pasted, and copy mode lasts until endCopyMode
    // below.
    calc.copyRowFormats(modelRow, columns);
    if (!rows.isEmpty()) {
        // The model row already has its formats, so one row fewer is pasted: five rows from model
        // row 4 need formats in rows 5 to 8.
        calc.pasteFormats(modelRow + 1, int(rows.size()) - 1);
        calc.writeRows(QStringLiteral("A%1").arg(modelRow), rows, Spreadsheet::Formats::Keep);
        // Wrapped texts (passports, addresses) are read whole.
        calc.fitRows(modelRow, int(rows.size()));
    }
    // Reached with or without rows, because the copy above was made in both cases.
    calc.endCopyMode();
    return !calc.failed();
}

namespace {
// The report's common end: copy mode is over, the cell is selected, Calc is shown.
bool finishReport(Spreadsheet &calc, const QString &cell)
{
    calc.selectCell(cell);
    return calc.show();
}

bool openReport(Spreadsheet &calc, const QString &templateName)
{
    calc.attach();
    return calc.addWorkbook(reportTemplate(templateName));
}
} // namespace

// --- opp0 ------------------------------------------------------------------------------

QVector<Opp0Row> opp0Rows(const QVector<StayRow> &rows, const QString &ctip, const MonthWindow &window)
{
    // Seconds, not days, are gathered per guest, so rounding happens once: two stays of 36 hours
    // make 72 hours, 3 days, where rounding each would give 4.
    struct Guest {
        qint64 inside = 0;
        qint64 after = 0;
    };
    // The start is held beside the row only for sorting, as Opp0Row has no field for it.
    struct Voucher {
        Opp0Row row;
        QDateTime ttp;
        QMap<qint64, Guest> guests;
    };
    QHash<qint64, Voucher> vouchers;
    // StayRow texts are trimmed, so the chosen type must be trimmed too or the equality test below
    // would fail.
    const QString type = ctip.trimmed();
    for (const StayRow &r : rows) {
        if (r.pnid == 0 || r.ctip != type || !voucherTouches(r, window))
            continue;
        Voucher &v = vouchers[r.pnid];
        v.row.cnomer = r.cnomer;
        v.row.price = r.price;
        v.ttp = r.ttp;
        // The guest is entered even when the clipped stay turns out empty, and so still counts in
        // peoplecount.
        Guest &g = v.guests[r.lnid];
        const Clipped c = clippedStay(r);
        // Splits the clipped stay at t1. With t1 on 1 April 10:00, a stay from 30 March 12:00 to 5
        // April 10:00 adds 46 hours inside (2 days) and 96 hours after (4 days). Time before t0
        // goes into neither sum.
        g.inside += secondsBetween(std::max(c.ttpf, window.t0), std::min(c.ttof, window.t1));
        g.after += secondsBetween(std::max(c.ttpf, window.t1), c.ttof);
    }
    QVector<Voucher> list;
    for (Voucher &v : vouchers) {
        // The map is keyed by lnid, so its size is the number of distinct guests however many rows
        // each had.
        v.row.peoplecount = int(v.guests.size());
        for (const Guest &g : std::as_const(v.guests)) {
            v.row.koikodni += daysOf(g.inside);
            v.row.perehkd += daysOf(g.after);
        }
        list.append(v);
    }
    // Iterating the hash follows no useful order, so the report's order comes from this sort
    // alone.
    std::sort(list.begin(), list.end(), [](const Voucher &a, const Voucher &b) {
        if (const int c = compareNames(a.row.cnomer, b.row.cnomer))
            return c < 0;
        return a.ttp < b.ttp;
    });
    QVector<Opp0Row> result;
    for (const Voucher &v : list)
        result.append(v.row);
    return result;
}

std::optional<QVector<VoucherType>> loadVoucherTypes(db::Connection &connection)
{
    // The columns are read by position below, so the order in the SELECT matters.
    const db::QueryResult r = connection.exec(QStringLiteral("SELECT nkod, ctip FROM tip ORDER BY ctip, nkod"));
    // A failed query gives no value at all, which the caller can tell from an empty list of types.
    if (!r.ok)
        return std::nullopt;
    QVector<VoucherType> types;
    for (const QVector<QVariant> &row : r.first().rows)
        types.append({row.value(0).toInt(), row.value(1).toString().trimmed()});
    return types;
}

bool transferOpp0(Spreadsheet &calc, const QVector<Opp0Row> &rows, int period, const QString &ctip)
{
    const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
    QVector<SheetRow> cells;
    cells.reserve(rows.size());
    int number = 0;
    // The six values follow columns A to F, and their number must agree with the column count
    // given to writeModelRows.
    for (const Opp0Row &r : rows)
        cells.append({++number, r.cnomer, r.peoplecount, r.koikodni, moneyCell(r.price), r.perehkd});
    openReport(calc, QStringLiteral("reports/opp0.xlt"));
    calc.write(QStringLiteral("F1"), periodMonthName(period));
    calc.write(QStringLiteral("G1"), periodYear(period));
    calc.write(QStringLiteral("A2"), QStringLiteral("ТИП ПУТЕВКИ: ") + ctip.trimmed());
    writeModelRows(calc, 4, 6, cells);
    return finishReport(calc, QStringLiteral("A3"));
}

bool opp0Report(db::Connection &connection, Spreadsheet &calc, int period, const QString &ctip,
                const QString &calchourz, const QString &calchourv)
{
    // One window serves both the query and the clamping in opp0Rows, so the bed-days are measured
    // against the bounds that were queried.
    const MonthWindow window = monthWindow(period, calchourz, calchourv);
    const auto answer = mainquery(connection, window.t0, window.t1);
    if (!answer)
        return false;
    return transferOpp0(calc, opp0Rows(stayRows(*answer), ctip, window), period, ctip);
}

// --- opp1 ------------------------------------------------------------------------------

QVector<VoucherJournalRow> journalRows(const QVector<StayRow> &rows, const QDateTime &since, const QString &calchourv)
{
    QVector<VoucherJournalRow> result;
    for (const StayRow &r : rows) {
        if (!voucherBegunSince(r, since))
            continue;
        VoucherJournalRow j;
        // Assigns only the inherited part; the journal's own fields keep their defaults until they
        // are set below.
        static_cast<ListedStay &>(j) = listedStay(r);
        // Counts the whole voucher, not the clipped stay, so it can exceed the two practical
        // counts together.
        j.koikodni = dayCount(r.ttp, r.tto);
        // The first month ends on the day after its last day, at the check-out hour.
        const QDate start = j.ttpf.date();
        const QDateTime monthEnd = endMoment(last_day(start.month(), start.year()), calchourv);
        // A stay that ends by the month's end, the exact moment included, leaves prakt2mes at 0.
        if (j.ttof <= monthEnd) {
            j.prakt1mes = dayCount(j.ttpf, j.ttof);
        } else {
            // Each part is rounded up by itself. With the month ending on 1 April 10:00, a stay
            // from 25 March 12:00 to 5 April 11:00 gives 7 and 5, together 12, though dayCount
            // over the whole would give 11. All time after the first month goes into the second
            // part, however long it is.
            j.prakt1mes = dayCount(j.ttpf, monthEnd);
            j.prakt2mes = dayCount(monthEnd, j.ttof);
        }
        j.soc = r.soc;
        j.birth = showDate(r.ddr) + QStringLiteral(", ") + r.mrstr;
        j.document = joined({r.seria, r.nomer, r.kem, showDate(r.kogda)});
        result.append(j);
    }
    std::sort(result.begin(), result.end(), [](const VoucherJournalRow &a, const VoucherJournalRow &b) {
        if (const int c = compareNames(a.cnomer, b.cnomer))
            return c < 0;
        return byName(a, b);
    });
    return result;
}

bool transferJournal(Spreadsheet &calc, const QVector<VoucherJournalRow> &rows)
{
    const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
    QVector<SheetRow> cells;
    cells.reserve(rows.size());
    int number = 0;
    // The eleventh of the fifteen values is the sum of the two month parts, so the printed columns
    // add up.
    for (const VoucherJournalRow &r : rows)
        cells.append({++number, r.cnomer, r.ttp, r.tto, r.ttpf, r.ttof, joined({r.cfam, r.cimya, r.cotch}), r.koikodni,
                      r.prakt1mes, r.prakt2mes, r.prakt1mes + r.prakt2mes, r.soc, r.birth, r.document, r.addrstr});
    openReport(calc, QStringLiteral("reports/opp1.xlt"));
    writeModelRows(calc, 4, 15, cells);
    return finishReport(calc, QStringLiteral("A4"));
}

bool journalReport(db::Connection &connection, Spreadsheet &calc, const QDate &mydate, const QDate &today,
                   const QString &calchourz, const QString &calchourv)
{
    // The same moment opens the query and filters its rows, as a stay within the queried time may
    // belong to a voucher begun earlier.
    const QDateTime since = startMoment(mydate, calchourz);
    const auto answer = mainquery(connection, since, endMoment(today, calchourv));
    if (!answer)
        return false;
    return transferJournal(calc, journalRows(stayRows(*answer), since, calchourv));
}

// --- reestr ----------------------------------------------------------------------------

std::optional<Money> proportionalPrice(const std::optional<Money> &price, int voucherDays, int clippedDays)
{
    // A voucher of no days would mean dividing by zero, so it gets no price.
    if (!price || voucherDays <= 0)
        return std::nullopt;
    // A price of 14000 for 14 days with 10 of them stayed gives 10000.
    return price->scaled(clippedDays, voucherDays);
}

QVector<RegisterRow> registerRows(const QVector<StayRow> &rows, const MonthWindow &window)
{
    QVector<RegisterRow> result;
    for (const StayRow &r : rows) {
        // Both bounds are inclusive; rows without a voucher are dropped by the first test.
        if (!voucherBegunSince(r, window.t0) || r.ttp > window.t1)
            continue;
        RegisterRow g;
        static_cast<ListedStay &>(g) = listedStay(r);
        // Without a birth date vozrast stays unset and its cell empty, rather than showing an age
        // of 0.
        if (r.ddr.isValid())
            g.vozrast = age_years(r.ddr, r.ttp.date());
        g.diagnose = r.diagnose;
        g.price = r.price;
        g.lpu = r.lpu;
        // Both day counts are rounded up before the division, so a partly used day is charged as a
        // whole one.
        g.pricef = proportionalPrice(r.price, dayCount(r.ttp, r.tto), dayCount(g.ttpf, g.ttof));
        result.append(g);
    }
    std::sort(result.begin(), result.end(), byName<RegisterRow>);
    return result;
}

bool transferRegister(Spreadsheet &calc, const QVector<RegisterRow> &rows, int period)
{
    const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
    QVector<SheetRow> cells;
    cells.reserve(rows.size());
    int number = 0;
    // Eleven values for columns A to K. The voucher and the clipped stay are each written as one
    // text of start and end, not as separate date cells.
    for (const RegisterRow &r : rows)
        cells.append({++number, joined({r.cfam, r.cimya, r.cotch}), r.vozrast ? QVariant(*r.vozrast) : QVariant(), r.diagnose, r.cnomer, moneyCell(r.price),
                      showMoment(r.ttp) + u'-' + showMoment(r.tto), r.lpu, r.addrstr,
                      showMoment(r.ttpf) + u'-' + showMoment(r.ttof), moneyCell(r.pricef)});
    openReport(calc, QStringLiteral("reports/reestr.xlt"));
    calc.write(QStringLiteral("I1"), periodMonthName(period));
    calc.write(QStringLiteral("J1"), periodYear(period));
    writeModelRows(calc, 3, 11, cells);
    return finishReport(calc, QStringLiteral("A3"));
}

bool registerReport(db::Connection &connection, Spreadsheet &calc, int period, const QString &calchourz,
                    const QString &calchourv)
{
    // The window is shared by the query and by registerRows, which drops vouchers that start
    // outside it.
    const MonthWindow window = monthWindow(period, calchourz, calchourv);
    const auto answer = mainquery(connection, window.t0, window.t1);
    if (!answer)
        return false;
    return transferRegister(calc, registerRows(stayRows(*answer), window), period);
}
