// The monthly voucher report, the voucher journal, the patient register and the age
// statistics: their rows as plain functions, their dialogs, and each workbook end to end
// against the test database and a headless Calc of the test's own.
#include "reportfixture.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "app/reportmenu.h"
#include "reports/agestat.h"
#include "reports/monthreports.h"
#include "reports/reportdata.h"
#include "windows/dates.h"
#include "windows/frmagestat_cs.h"
#include "windows/frmselecttip_cs.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace calcfixture;

namespace {
// The hours of the window and workbook tests. With them a stay ends two hours short of full days:
// 01.03 14:00 to 11.03 12:00 is 9 days 22 hours, which dayCount rounds up to 10.
const QString kIn = QStringLiteral("14:00:00");
const QString kOut = QStringLiteral("12:00:00");

// A cell's name: column 0 is A.
QString cellName(int column, int row)
{
    // One letter is enough for columns 0 to 25; the widest report read here has 15. Rows count
    // from 1, as in the sheet.
    return QStringLiteral("%1%2").arg(QChar(u'A' + column)).arg(row);
}

// The texts of the first `columns` cells of a row, as shown.
QStringList rowTexts(const Workbook &calc, const QString &sheet, int row, int columns)
{
    // Comparing the shown text checks the number and date formats along with the values: a price
    // has to appear as "2000,00", not just equal 2000.
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << calc.cellText(sheet, cellName(c, row));
    return texts;
}

// A row of mainquery: guest, voucher (pnid 0: none) and stay.
StayRow row(qint64 lnid, const char *cfam, qint64 pnid, const char *ttp, const char *tto, const char *ttz,
            const char *ttv)
{
    StayRow r;
    r.lnid = lnid;
    r.pnid = pnid;
    r.cfam = QString::fromUtf8(cfam);
    r.cimya = QStringLiteral("ИВАН");
    r.cotch = QStringLiteral("ИВАНОВИЧ");
    r.ddr = QDate(1980, 5, 10);
    // The number follows from pnid, so voucher 7 is "П-7" in the expectations.
    r.cnomer = QStringLiteral("П-%1").arg(pnid);
    r.ctip = QStringLiteral("ПУТЕВКА");
    r.price = Money::fromText(QStringLiteral("2000.00"));
    // Without a voucher ttp and tto stay null; callers then pass empty strings for them, which are
    // not parsed.
    if (pnid) {
        r.ttp = at(ttp);
        r.tto = at(tto);
    }
    r.ttz = at(ttz);
    r.ttv = at(ttv);
    return r;
}

db::ResultSet ageRows(const QVector<QVector<QVariant>> &rows)
{
    // The names must stand in the order in which ageRow lists its values, as the rows carry no
    // names of their own.
    return {{"lnid", "cfam", "cimya", "cotch", "ddr", "ttz", "ttv"}, rows};
}

QVector<QVariant> ageRow(qint64 lnid, const char *cfam, const char *ddr, const char *ttz, const char *ttv)
{
    return {lnid, QString::fromUtf8(cfam), QStringLiteral("ИВАН"), QStringLiteral("ИВАНОВИЧ"), day(ddr), at(ttz), at(ttv)};
}

QStringList surnames(const QVector<AgeGuest> &guests)
{
    // Keeps the order of the guests, so a comparison with the result checks the sorting as well as
    // the selection.
    QStringList names;
    for (const AgeGuest &g : guests)
        names << g.cfam;
    return names;
}
} // namespace

// The tests come in three layers. The first feeds hand-made rows to the plain functions, without a
// database; the second works the dialogs while they are open; the third fills the database with
// seedResort, builds each report and reads its cells back. The workbook tests expect the same two
// guests and vouchers, so a change to seedResort changes their numbers too.
class MonthReportsTest : public ReportTest {
    Q_OBJECT

private slots:
    void dayCountRoundsUp_data();
    void dayCountRoundsUp();
    void monthWindowAndNames();
    void stayClippedToTheVoucher();
    void voucherRowsOfOneType();
    void journalSplitsAtTheMonthEnd();
    void earlierVouchersNotListed();
    void registerPriceInProportion();
    void guestsGroupedAndAged();
    void ageBounds_data();
    void ageBounds();

    void pickerOkAtOnce_data();
    void pickerOkAtOnce();
    void pickerSetsNothingWhenClosed();
    void voucherTypeDialog();

    void voucherReportWorkbook();
    void journalWorkbook();
    void registerWorkbook();
    void registerWorkbookWithoutRows();
    void ageStatWorkbook();
    void ageStatWorkbookOfNobody();
    void menuProceduresAskThenBuild();

private:
    void seedResort();
    // Every written row's cells A.. formatted like the model row of an empty report.
    void rowsFormattedLikeModel(Workbook &calc, const QStringList &model, int first, int count);
    QStringList modelFormats(const QString &templateName, int modelRow, int columns);

};

void MonthReportsTest::dayCountRoundsUp_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("days");
    QTest::newRow("none") << at("2016-03-01 14:00:00") << at("2016-03-01 14:00:00") << 0;
    // A started day counts as a whole one, so a single second already makes 1.
    QTest::newRow("one second") << at("2016-03-01 14:00:00") << at("2016-03-01 14:00:01") << 1;
    QTest::newRow("exactly ten days") << at("2016-03-01 14:00:00") << at("2016-03-11 14:00:00") << 10;
    QTest::newRow("ten days and a second") << at("2016-03-01 14:00:00") << at("2016-03-11 14:00:01") << 11;
    QTest::newRow("check-in to check-out") << at("2016-03-01 14:00:00") << at("2016-03-11 12:00:00") << 10;
    // An end before the start gives 0, never a negative count that would lower a sum.
    QTest::newRow("reversed") << at("2016-03-02 14:00:00") << at("2016-03-01 14:00:00") << 0;
}

void MonthReportsTest::dayCountRoundsUp()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, days);
    QCOMPARE(dayCount(from, to), days);
}

void MonthReportsTest::monthWindowAndNames()
{
    // The window runs from the first of the month at the check-in hour to the first of the next
    // month at the check-out hour, so a guest who leaves on 01.04 at 12:00 still lies wholly in
    // March.
    const MonthWindow march = monthWindow(201603, kIn, kOut);
    QCOMPARE(march.t0, at("2016-03-01 14:00:00"));
    QCOMPARE(march.t1, at("2016-04-01 12:00:00"));
    QCOMPARE(monthWindow(201602, kIn, kOut).t1, at("2016-03-01 12:00:00")); // a leap February
    // December must carry into the next year: 201612 + 1 is not a period.
    QCOMPARE(monthWindow(201612, kIn, kOut).t1, at("2017-01-01 12:00:00"));
    QCOMPARE(monthPeriod(QDate(2016, 3, 17)), 201603);
    QCOMPARE(periodMonthName(201603), QStringLiteral("МАРТ"));
    QCOMPARE(periodYear(201603), 2016);
    QCOMPARE(ageStatPeriodText(201603, 201704, 18, 30),
             QStringLiteral("ПЕРИОД: МАРТ 2016 - АПРЕЛЬ 2017. ВОЗРАСТ: 18 - 30."));
}

void MonthReportsTest::stayClippedToTheVoucher()
{
    // A stay begun before the voucher counts from the voucher's start; one ending after it,
    // up to its end.
    const Clipped c = clippedStay(
        row(1, "А", 7, "2016-03-05 14:00:00", "2016-03-15 12:00:00", "2016-03-01 14:00:00", "2016-03-20 12:00:00"));
    QCOMPARE(c.ttpf, at("2016-03-05 14:00:00"));
    QCOMPARE(c.ttof, at("2016-03-15 12:00:00"));
    const Clipped inner = clippedStay(
        row(1, "А", 7, "2016-03-01 14:00:00", "2016-03-21 12:00:00", "2016-03-03 10:00:00", "2016-03-08 12:00:00"));
    QCOMPARE(inner.ttpf, at("2016-03-03 10:00:00"));
    QCOMPARE(inner.ttof, at("2016-03-08 12:00:00"));
}

void MonthReportsTest::voucherRowsOfOneType()
{
    // Voucher 7: two guests, one moved between rooms on 10.03 at 15:00, the voucher reaching
    // 5 days into April; voucher 8 of another type; a stay without a voucher.
    QVector<StayRow> rows{
        row(1, "А", 7, "2016-03-25 14:00:00", "2016-04-06 12:00:00", "2016-03-25 14:00:00", "2016-03-28 15:00:00"),
        row(1, "А", 7, "2016-03-25 14:00:00", "2016-04-06 12:00:00", "2016-03-28 15:00:00", "2016-04-06 12:00:00"),
        row(2, "Б", 7, "2016-03-25 14:00:00", "2016-04-06 12:00:00", "2016-03-25 14:00:00", "2016-03-30 12:00:00"),
        row(3, "В", 8, "2016-03-02 14:00:00", "2016-03-12 12:00:00", "2016-03-02 14:00:00", "2016-03-12 12:00:00"),
        row(4, "Г", 0, "", "", "2016-03-02 14:00:00", "2016-03-12 12:00:00"),
        row(5, "Д", 6, "2016-02-20 14:00:00", "2016-03-04 12:00:00", "2016-02-20 14:00:00", "2016-03-04 12:00:00"),
        // The server answers vouchers of stays that overlap the month though the vouchers
        // do not: П-9 begins after the month, П-10 (of no days) lies after it too.
        row(6, "Е", 9, "2016-04-02 14:00:00", "2016-04-08 12:00:00", "2016-03-30 14:00:00", "2016-04-08 12:00:00"),
        row(7, "Ж", 10, "2016-04-05 14:00:00", "2016-04-05 14:00:00", "2016-03-30 14:00:00", "2016-04-08 12:00:00"),
    };
    // Index 3 is the only row of voucher 8. row() gives each stay the type ПУТЕВКА, so the other
    // type has to be set afterwards.
    rows[3].ctip = QStringLiteral("КУРСОВКА");
    // The type is passed with spaces around it and must still match the rows, which hold it
    // without them.
    const QVector<Opp0Row> vouchers = opp0Rows(rows, QStringLiteral(" ПУТЕВКА "), monthWindow(201603, kIn, kOut));
    // Vouchers 6 and 7 remain. Voucher 8 drops out by its type, 9 and 10 by their dates, and guest
    // 4 has no voucher to list.
    QCOMPARE(vouchers.size(), 2);
    // By number: П-6 (begun in February: only its March days), П-7.
    QCOMPARE(vouchers[0].cnomer, QStringLiteral("П-6"));
    QCOMPARE(vouchers[0].peoplecount, 1);
    // The stay is cut at the window's start: 01.03 14:00 to 04.03 12:00 is 2 days 22 hours,
    // counted as 3. The February days belong to the February report.
    QCOMPARE(vouchers[0].koikodni, 3); // 01.03 14:00 to 04.03 12:00
    QCOMPARE(vouchers[0].perehkd, 0);
    QCOMPARE(vouchers[1].cnomer, QStringLiteral("П-7"));
    QCOMPARE(vouchers[1].peoplecount, 2);
    // А: 25.03 14:00 to 01.04 12:00 over both rooms, 7 days, then 5 carried over; Б: 5 days.
    QCOMPARE(vouchers[1].koikodni, 7 + 5);
    // Only А stays past the window's end: 01.04 12:00 to 06.04 12:00 is exactly 5 days. Б left in
    // March and adds nothing.
    QCOMPARE(vouchers[1].perehkd, 5);
    // The voucher's price counts once, although three rows carry it.
    QCOMPARE(vouchers[1].price->toText(), QStringLiteral("2000.00"));
    QVERIFY(opp0Rows(rows, QStringLiteral("НЕТ ТАКОГО"), monthWindow(201603, kIn, kOut)).isEmpty());
}

void MonthReportsTest::journalSplitsAtTheMonthEnd()
{
    const QVector<StayRow> rows{
        row(1, "Б", 7, "2016-03-25 14:00:00", "2016-04-05 12:00:00", "2016-03-25 14:00:00", "2016-04-05 12:00:00"),
        row(2, "А", 7, "2016-03-25 14:00:00", "2016-04-05 12:00:00", "2016-03-26 14:00:00", "2016-03-30 12:00:00"),
        row(3, "В", 5, "2016-03-01 14:00:00", "2016-05-20 12:00:00", "2016-03-01 14:00:00", "2016-05-20 12:00:00"),
    };
    const QVector<VoucherJournalRow> journal = journalRows(rows, at("2016-03-01 14:00:00"), kOut);
    QCOMPARE(journal.size(), 3);
    // By voucher number, then name.
    QCOMPARE(journal[0].cnomer, QStringLiteral("П-5"));
    // 01.03 14:00 to 01.04 12:00 is 30 days 22 hours, rounded up to 31.
    QCOMPARE(journal[0].prakt1mes, 31);      // to 01.04 12:00
    // From 01.04 12:00 to 20.05 12:00 is exactly 49 days. The second part has no upper month
    // bound, so a long stay loses none of its days.
    QCOMPARE(journal[0].prakt2mes, 49);      // all the rest, over two months
    QCOMPARE(journal[1].cfam, QStringLiteral("А"));
    // Counted from the guest's own arrival on 26.03, a day after the voucher starts: 3 days 22
    // hours make 4. Nothing is left for the second part, as the guest departs on 30.03.
    QCOMPARE(journal[1].prakt1mes, 4);
    QCOMPARE(journal[1].prakt2mes, 0);
    QCOMPARE(journal[2].cfam, QStringLiteral("Б"));
    // The whole stay of 10 days 22 hours rounds to 11, the same as the parts 7 + 4. The cut at the
    // check-out hour makes the second part whole days, so only the first is rounded.
    QCOMPARE(journal[2].koikodni, 11);
    QCOMPARE(journal[2].prakt1mes, 7);       // 25.03 14:00 to 01.04 12:00
    QCOMPARE(journal[2].prakt2mes, 4);       // to 05.04 12:00
}

void MonthReportsTest::earlierVouchersNotListed()
{
    const QVector<StayRow> rows{
        row(1, "А", 7, "2016-02-25 14:00:00", "2016-03-10 12:00:00", "2016-02-25 14:00:00", "2016-03-10 12:00:00"),
        row(2, "Б", 8, "2016-03-01 14:00:00", "2016-03-10 12:00:00", "2016-03-01 14:00:00", "2016-03-10 12:00:00"),
        row(3, "В", 0, "", "", "2016-03-02 14:00:00", "2016-03-10 12:00:00"),
        // A stay into April on a second voucher from 05.04: treated in April, not in March.
        row(4, "Г", 9, "2016-04-05 14:00:00", "2016-04-15 14:00:00", "2016-03-20 14:00:00", "2016-04-15 12:00:00"),
    };
    const QDateTime t0 = at("2016-03-01 14:00:00");
    const QVector<VoucherJournalRow> journal = journalRows(rows, t0, kOut);
    // Б and Г. А's voucher began before t0 and В has none, while Б's begins exactly at t0 and
    // still counts. Г is listed as well, since the journal is given a start but no end.
    QCOMPARE(journal.size(), 2);
    QCOMPARE(journal[0].cfam, QStringLiteral("Б"));
    const QVector<RegisterRow> patients = registerRows(rows, {t0, at("2016-04-01 12:00:00")});
    // The register gets the whole window, so Г, whose voucher starts after t1, drops out here
    // although the stay itself begins in March.
    QCOMPARE(patients.size(), 1);
    QCOMPARE(patients[0].cfam, QStringLiteral("Б"));
}

void MonthReportsTest::registerPriceInProportion()
{
    const MonthWindow kMarch{at("2016-03-01 14:00:00"), at("2016-04-01 12:00:00")};
    // The arguments are the price, the voucher's days and the days stayed: 2000.00 * 10 / 20 =
    // 1000.00.
    QCOMPARE(proportionalPrice(Money::fromText("2000.00"), 20, 10)->toText(), QStringLiteral("1000.00"));
    QCOMPARE(proportionalPrice(Money::fromText("1000.00"), 3, 1)->toText(), QStringLiteral("333.33"));
    QCOMPARE(proportionalPrice(Money::fromText("0.05"), 2, 1)->toText(), QStringLiteral("0.03")); // halves up
    // A voucher of no days has no price per day, so the answer is empty. Money::scaled would give
    // 0.00 for a zero denominator, which would read as a free stay.
    QVERIFY(!proportionalPrice(Money::fromText("2000.00"), 0, 0));
    QVERIFY(!proportionalPrice(std::nullopt, 20, 10));
    // 20 days of voucher, 10 of them in the room; the age on the day the voucher starts.
    StayRow r = row(1, "А", 7, "2016-03-01 14:00:00", "2016-03-21 14:00:00", "2016-03-11 14:00:00",
                    "2016-03-25 12:00:00");
    r.ddr = QDate(1998, 3, 1);
    // The stay is clipped to the voucher first: from 11.03 14:00 to the voucher's end on 21.03
    // 14:00 is 10 days, although the guest leaves on 25.03. So 10 of 20 days are charged.
    const QVector<RegisterRow> patients = registerRows({r}, kMarch);
    QCOMPARE(patients[0].pricef->toText(), QStringLiteral("1000.00"));
    // Born on 01.03.1998 and aged on 01.03.2016, the guest turns 18 that very day, and the
    // birthday itself counts.
    QCOMPARE(patients[0].vozrast, 18);
    r.ddr = QDate();
    QVERIFY(!registerRows({r}, kMarch)[0].vozrast); // no birth date, no age
}

void MonthReportsTest::guestsGroupedAndAged()
{
    const QVector<AgeGuest> guests = ageGuests(ageRows({
        ageRow(1, "ВОЛКОВ", "1998-03-05", "2016-03-10 14:00:00", "2016-03-15 12:00:00"),
        ageRow(1, "ВОЛКОВ", "1998-03-05", "2016-03-05 14:00:00", "2016-03-10 14:00:00"),
        ageRow(1, "ВОЛКОВ", "1998-03-05", "2016-03-15 12:00:00", "2016-03-20 12:00:00"),
        ageRow(2, "АНДРЕЕВ", "1998-03-06", "2016-03-05 14:00:00", "2016-03-08 12:00:00"),
    }));
    // The three rows of guest 1 come out of order by date, so the first arrival has to be searched
    // for and not taken from the first row. ВОЛКОВ still comes before АНДРЕЕВ: ageGuests does not
    // sort by surname.
    QCOMPARE(guests.size(), 2);
    // Several stays: once, from the first arrival to the last departure; 18 on the birthday.
    QCOMPARE(guests[0].ttpf, at("2016-03-05 14:00:00"));
    QCOMPARE(guests[0].ttof, at("2016-03-20 12:00:00"));
    // The age is the one on the first arrival, 05.03.2016, and not on a later move to another
    // room.
    QCOMPARE(guests[0].age, 18);
    QCOMPARE(guests[1].age, 17); // a day before the birthday
}

void MonthReportsTest::ageBounds_data()
{
    QTest::addColumn<int>("a0");
    QTest::addColumn<int>("a1");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("18 to 18") << 18 << 18 << QStringList{"БОРИСОВ"};
    // Both bounds belong to the range: АНДРЕЕВ is 17 and ВОЛКОВ is 40.
    QTest::newRow("bounds inclusive") << 17 << 40 << QStringList{"АНДРЕЕВ", "БОРИСОВ", "ВОЛКОВ"};
    // Crossed bounds are not swapped; they simply match nobody.
    QTest::newRow("lower above upper") << 40 << 17 << QStringList{};
    // Guards against taking a missing age for 0: ГРОМОВ, without a birth date, must not be listed
    // here, nor in the range 0 to 120 below.
    QTest::newRow("0 to 0") << 0 << 0 << QStringList{};
    QTest::newRow("0 to 120") << 0 << 120 << QStringList{"АНДРЕЕВ", "БОРИСОВ", "ВОЛКОВ"};
}

void MonthReportsTest::ageBounds()
{
    QFETCH(int, a0);
    QFETCH(int, a1);
    QFETCH(QStringList, listed);
    const QVector<AgeGuest> guests = ageGuests(ageRows({
        ageRow(1, "ВОЛКОВ", "1976-01-01", "2016-03-05 14:00:00", "2016-03-15 12:00:00"),
        ageRow(2, "БОРИСОВ", "1998-03-05", "2016-03-05 14:00:00", "2016-03-15 12:00:00"),
        ageRow(3, "АНДРЕЕВ", "1998-03-06", "2016-03-05 14:00:00", "2016-03-15 12:00:00"),
        ageRow(4, "ГРОМОВ", "", "2016-03-05 14:00:00", "2016-03-15 12:00:00"), // no birth date: no age
    }));
    // The guests go in as ВОЛКОВ, БОРИСОВ, АНДРЕЕВ and must come out by surname, so guestsAged has
    // to sort as well as select.
    QCOMPARE(surnames(guestsAged(guests, a0, a1)), listed);
}

void MonthReportsTest::pickerOkAtOnce_data()
{
    QTest::addColumn<DatesMode>("mode");
    QTest::addColumn<QString>("caption");
    QTest::newRow("period") << DatesMode::Month << "Введите период";
    QTest::newRow("periods") << DatesMode::Months << "Введите начальный и конечный периоды";
    QTest::newRow("mydate") << DatesMode::Day << "Введите, на какую дату выдать информацию";
}

// "ОК" at once chooses today: its month in every selector, or the day itself.
void MonthReportsTest::pickerOkAtOnce()
{
    QFETCH(DatesMode, mode);
    QFETCH(QString, caption);
    // One list type holds the answer of all three pickers, so a single comparison serves each
    // mode. It stays empty if the picker answers nothing.
    std::optional<QVariantList> chosen;
    // The first function opens the picker and waits for its answer; the second gets the open
    // window and works it as a user would.
    testdb::onModal(
        [&] {
            switch (mode) {
            case DatesMode::Month:
                if (const auto m = askMonth())
                    chosen = QVariantList{*m};
                break;
            case DatesMode::Months:
                if (const auto m = askMonths())
                    chosen = QVariantList{m->first, m->second};
                break;
            case DatesMode::Day:
                if (const auto d = askDay())
                    chosen = QVariantList{*d};
                break;
            }
        },
        [&](QWidget *w) {
            auto *picker = qobject_cast<dates *>(w);
            QVERIFY(picker);
            QCOMPARE(picker->windowTitle(), caption);
            picker->okButton()->click();
            QVERIFY(!picker->isVisible());
        });
    // A month is an int such as 201603. With two selectors, both must start on the current month,
    // hence the same number twice.
    const int month = monthPeriod(QDate::currentDate());
    const QVariantList today = mode == DatesMode::Day    ? QVariantList{QDate::currentDate()}
                               : mode == DatesMode::Months ? QVariantList{month, month}
                                                           : QVariantList{month};
    QCOMPARE(chosen, std::optional(today));
}

// Closed otherwise, the picker chooses nothing, whatever its selectors show.
void MonthReportsTest::pickerSetsNothingWhenClosed()
{
    for (const bool ok : {false, true}) {
        // Starts with a value, so in the closed case the empty result must come from askMonths and
        // cannot be left over from the start.
        std::optional<std::pair<int, int>> chosen{std::pair{0, 0}};
        testdb::onModal([&] { chosen = askMonths(); },
                [ok](QWidget *w) {
                    auto *picker = qobject_cast<dates *>(w);
                    QVERIFY(picker);
                    // The month list counts from 0: index 2 is March and index 3 April, which with
                    // the years give 201603 and 201704.
                    picker->monthList(0)->setCurrentIndex(2);
                    picker->yearBox(0)->setValue(2016);
                    picker->monthList(1)->setCurrentIndex(3);
                    picker->yearBox(1)->setValue(2017);
                    if (ok)
                        picker->okButton()->click();
                    else
                        picker->reject();
                });
        // The selectors are set alike in both runs, so the button alone decides between the two
        // periods and no answer.
        QCOMPARE(chosen, ok ? std::optional(std::pair{201603, 201704}) : std::nullopt);
    }
}

void MonthReportsTest::voucherTypeDialog()
{
    QVERIFY(f.open());
    f.admin().exec(QStringLiteral("INSERT INTO tip (nkod, ctip) VALUES (14, 'ПУТЕВКА'), (2, 'КУРСОВКА'), (5, 'АМБУЛАТОРНАЯ')"));
    // 14 is the code of the type to be preselected, not a position: ПУТЕВКА stands last of the
    // three in the list.
    FrmSelectTip dialog(&f.desk(), 14);
    QVERIFY(dialog.load());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Выберите тип путевки"));
    QStringList names;
    for (int i = 0; i < dialog.typeList()->count(); ++i)
        names << dialog.typeList()->itemText(i);
    // Sorted by name; by code the order would be КУРСОВКА, АМБУЛАТОРНАЯ, ПУТЕВКА.
    QCOMPARE(names, (QStringList{"АМБУЛАТОРНАЯ", "КУРСОВКА", "ПУТЕВКА"}));
    QCOMPARE(dialog.typeList()->currentText(), QStringLiteral("ПУТЕВКА"));
    dialog.reject();
    // A preselected type is not yet a choice: after closing without "ОК" there must be none,
    // though the list shows ПУТЕВКА.
    QVERIFY(!dialog.chosen());
    dialog.typeList()->setCurrentIndex(1);
    dialog.okButton()->click();
    QVERIFY(dialog.chosen());
    QCOMPARE(dialog.chosen()->ctip, QStringLiteral("КУРСОВКА"));
    // Index 1 of the sorted list has to lead back to code 2, so each name must keep its own code
    // through the sorting.
    QCOMPARE(dialog.chosen()->nkod, 2);
}

void MonthReportsTest::seedResort()
{
    // Each workbook test calls this again and expects just the two guests below, so the tables
    // must hold no guests or vouchers from an earlier test.
    QVERIFY(f.open());
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    // ПУТЕВКА has code 2 here, and both vouchers below use it; voucherTypeDialog gives the same
    // names other codes.
    f.admin().exec(QStringLiteral("INSERT INTO tip (nkod, ctip) VALUES (14, 'КУРСОВКА'), (2, 'ПУТЕВКА')"));
    f.admin().exec(QStringLiteral("INSERT INTO soc (code, name) VALUES (3, 'ПЕНСИОНЕР')"));
    f.admin().exec(QStringLiteral("INSERT INTO diagnoses (code, name) VALUES (4, 'ГИПЕРТОНИЯ')"));
    f.admin().exec(QStringLiteral("INSERT INTO lpu (code, name) VALUES (5, 'ПОЛИКЛИНИКА №1')"));
    auto guest = [&](const char *cfam, const char *ddr) {
        // The spaces around the issuing office and the birthplace are deliberate input: the
        // journal must show both trimmed.
        f.admin().exec(QStringLiteral("INSERT INTO ludi (cfam, cimya, cotch, ddr, seria, nomer, kem, kogda, addrstr, "
                                      "mrstr, soc, diagnose, lpu) VALUES (?, 'ИВАН', 'ИВАНОВИЧ', ?, '4501', '123456', "
                                      "' ОВД ЦЕНТРАЛЬНЫЙ ', '2010-02-03', 'Г. МОСКВА', ' Г. ТВЕРЬ ', 3, 4, 5)"),
                       {Param::text(QString::fromUtf8(cfam)), Param::date(day(ddr))});
        // The guest's key, needed for the voucher and the stay. It has to be read before the next
        // insert, which could replace the last id.
        return f.count(QStringLiteral("SELECT LAST_INSERT_ID()"));
    };
    const qint64 a = guest("АВДЕЕВ", "1950-03-25");
    const qint64 b = guest("БЕЛОВ", "1990-07-01");
    auto voucher = [&](qint64 who, const char *number, const char *ttp, const char *tto, int ntip, const char *price) {
        // ttp and tto are bound twice, as DATE() for the day columns and in full for the moments,
        // so the two pairs cannot disagree.
        f.admin().exec(QStringLiteral("INSERT INTO putevki (cnomer, ddp, ddo, ttp, tto, ntip, price) "
                                      "VALUES (?, DATE(?), DATE(?), ?, ?, ?, ?)"),
                       {Param::text(QString::fromUtf8(number)), Param::moment(at(ttp)), Param::moment(at(tto)),
                        Param::moment(at(ttp)), Param::moment(at(tto)), Param::integer(ntip),
                        Param::text(QString::fromUtf8(price))});
        // Links the guest to the voucher just inserted. This must directly follow the insert into
        // putevki, as LAST_INSERT_ID() is how it finds that voucher.
        f.admin().exec(QStringLiteral("INSERT INTO ludiput (nidchel, nidput) VALUES (?, LAST_INSERT_ID())"),
                       {Param::integer(who)});
    };
    // АВДЕЕВ: 25.03 to 05.04 on a voucher of 20 days; БЕЛОВ: a February voucher into March.
    voucher(a, "П-1", "2016-03-25 14:00:00", "2016-04-14 14:00:00", 2, "2000.00");
    voucher(b, "П-2", "2016-02-25 14:00:00", "2016-03-06 12:00:00", 2, "1500.00");
    // The stay ends on 05.04, before the voucher does on 14.04. The gap makes the days stayed, 11,
    // differ from the voucher's 20, which the register's price depends on.
    f.stay(a, at("2016-03-25 14:00:00"), at("2016-04-05 12:00:00"), "1", "101");
    f.stay(b, at("2016-02-25 14:00:00"), at("2016-03-06 12:00:00"), "1", "101");
}

QStringList MonthReportsTest::modelFormats(const QString &templateName, int modelRow, int columns)
{
    // Reads the template through a workbook of its own and closes it again, so the formats come
    // from the untouched model row and not from a report already filled.
    Workbook calc;
    calc.attach();
    calc.addWorkbook(reportTemplate(templateName));
    QStringList formats;
    const QString sheet = calc.activeSheetName();
    for (int c = 0; c < columns; ++c)
        formats << calc.formatSignature(sheet, cellName(c, modelRow));
    calc.closeWorkbook();
    return formats;
}

void MonthReportsTest::rowsFormattedLikeModel(Workbook &calc, const QStringList &model, int first, int count)
{
    const QString sheet = calc.activeSheetName();
    for (int r = first; r < first + count; ++r)
        for (int c = 0; c < model.size(); ++c) {
            const QString cell = cellName(c, r);
            // The cell's name is put on both sides so that a failed comparison shows which cell
            // differs.
            QCOMPARE(cell + calc.formatSignature(sheet, cell), cell + model[c]);
        }
}

void MonthReportsTest::voucherReportWorkbook()
{
    seedResort();
    // Row 4 is both the template's model row and the first row written, and the report has 6
    // columns. If the template moves its rows, the numbers here and below must move too.
    const QStringList model = modelFormats(QStringLiteral("reports/opp0.xlt"), 4, 6);
    Workbook calc;
    // The trailing space is part of the test: the type must still match the vouchers, and the
    // heading in A2 must show it trimmed.
    QVERIFY(opp0Report(f.desk(), calc, 201603, QStringLiteral("ПУТЕВКА "), kIn, kOut));
    QVERIFY(!calc.hasLocation());
    const QString s = calc.activeSheetName();
    QCOMPARE(calc.cellText(s, "F1"), QStringLiteral("МАРТ"));
    QCOMPARE(calc.cellValue(s, "G1").toInt(), 2016);
    QCOMPARE(calc.cellText(s, "A2"), QStringLiteral("ТИП ПУТЕВКИ: ПУТЕВКА"));
    // П-1: 25.03 14:00 to 01.04 12:00 in March, 4 days on; П-2: 01.03 14:00 to 06.03 12:00.
    const QVector<QStringList> expected{{"1", "П-1", "1", "7", "2000,00", "4"}, {"2", "П-2", "1", "5", "1500,00", "0"}};
    // The last three cells are the days in March, the price and the days carried into April. П-2
    // keeps its full price of 1500,00 although only its 5 March days are counted.
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(rowTexts(calc, s, 4 + r, 6), expected[r]);
    // The row after the last voucher must be empty: no spare model row and no third voucher.
    QVERIFY(calc.cellValue(s, "A6").isNull());
    rowsFormattedLikeModel(calc, model, 4, 2);
    QCOMPARE(calc.selectedRange(), QStringLiteral("A3"));
    calc.closeWorkbook();
}

void MonthReportsTest::journalWorkbook()
{
    seedResort();
    const QStringList model = modelFormats(QStringLiteral("reports/opp1.xlt"), 4, 15);
    Workbook calc;
    // The range runs to 10.04, past the end of АВДЕЕВ's stay on 05.04, so the row shows days in
    // both months.
    QVERIFY(journalReport(f.desk(), calc, QDate(2016, 3, 1), QDate(2016, 4, 10), kIn, kOut));
    const QString s = calc.activeSheetName();
    // БЕЛОВ's voucher began before 01.03: only АВДЕЕВ's row.
    const QStringList expected{"1",
                               "П-1",
                               "25.03.2016 14:00:00",
                               "14.04.2016 14:00:00",
                               "25.03.2016 14:00:00",
                               "05.04.2016 12:00:00",
                               "АВДЕЕВ ИВАН ИВАНОВИЧ",
                               "20",
                               "7",
                               "4",
                               "11",
                               "ПЕНСИОНЕР",
                               "25.03.1950, Г. ТВЕРЬ",
                               "4501 123456 ОВД ЦЕНТРАЛЬНЫЙ 03.02.2010",
                               "Г. МОСКВА"};
    // The four numbers after the name are the voucher's days, 20, then the stay's days up to 01.04
    // 12:00, 7, those after it, 4, and the whole stay, 11. Birth date with place, passport and
    // address come joined and trimmed.
    QCOMPARE(rowTexts(calc, s, 4, expected.size()), expected);
    QVERIFY(calc.cellValue(s, "A5").isNull());
    rowsFormattedLikeModel(calc, model, 4, 1);
    QCOMPARE(calc.selectedRange(), QStringLiteral("A4"));
    calc.closeWorkbook();
}

void MonthReportsTest::registerWorkbook()
{
    seedResort();
    const QStringList model = modelFormats(QStringLiteral("reports/reestr.xlt"), 3, 11);
    Workbook calc;
    QVERIFY(registerReport(f.desk(), calc, 201603, kIn, kOut));
    const QString s = calc.activeSheetName();
    QCOMPARE(calc.cellText(s, "I1"), QStringLiteral("МАРТ"));
    QCOMPARE(calc.cellValue(s, "J1").toInt(), 2016);
    // 20 days for 2000.00, 11 of them (to 05.04 12:00) in the room: 1100.00.
    const QStringList expected{"1",       "АВДЕЕВ ИВАН ИВАНОВИЧ", "66", "ГИПЕРТОНИЯ",
                               "П-1",     "2000,00",              "25.03.2016 14:00:00-14.04.2016 14:00:00",
                               "ПОЛИКЛИНИКА №1", "Г. МОСКВА",     "25.03.2016 14:00:00-05.04.2016 12:00:00",
                               "1100,00"};
    // The price covers the whole stay, April days included: 25.03 14:00 to 05.04 12:00 is 10 days
    // 22 hours, so 11, and 2000.00 * 11 / 20 = 1100.00. The age is 66 because the voucher starts
    // on the guest's birthday.
    QCOMPARE(rowTexts(calc, s, 3, expected.size()), expected);
    // БЕЛОВ was in the room in March too, but on a voucher begun in February, so no second row
    // follows.
    QVERIFY(calc.cellValue(s, "A4").isNull());
    rowsFormattedLikeModel(calc, model, 3, 1);
    QCOMPARE(calc.selectedRange(), QStringLiteral("A3"));
    calc.closeWorkbook();
}

void MonthReportsTest::registerWorkbookWithoutRows()
{
    seedResort();
    const QStringList model = modelFormats(QStringLiteral("reports/reestr.xlt"), 3, 11);
    Workbook calc;
    // Nobody stays in January 2017. The report must still succeed and fill in its heading instead
    // of failing on an empty result.
    QVERIFY(registerReport(f.desk(), calc, 201701, kIn, kOut));
    const QString s = calc.activeSheetName();
    QCOMPARE(calc.cellText(s, "I1"), QStringLiteral("ЯНВАРЬ"));
    QCOMPARE(calc.cellValue(s, "J1").toInt(), 2017);
    // The model row as the template has it.
    for (int c = 0; c < 11; ++c)
        QVERIFY(calc.cellValue(s, cellName(c, 3)).isNull());
    // The formats of row 3 must survive as well, though nothing was written there.
    rowsFormattedLikeModel(calc, model, 3, 1);
    calc.closeWorkbook();
}

void MonthReportsTest::ageStatWorkbook()
{
    seedResort();
    const QStringList model = modelFormats(QStringLiteral("reports/vso.xlt"), 4, 7);
    // The dialog is checked for its caption and limits. The workbook below gets the range 20 to 70
    // directly, while the dialog's own build() is run in menuProceduresAskThenBuild.
    FrmAgeStat dialog(&f.desk(), ageSpan(201602, 201603, kIn, kOut));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Введите диапазон возрастов"));
    QCOMPARE(dialog.lowerBox()->value(), 0);
    QCOMPARE(dialog.upperBox()->maximum(), 120);
    dialog.lowerBox()->setValue(20);
    dialog.upperBox()->setValue(70);
    Workbook calc;
    QVERIFY(ageStatReport(f.desk(), calc, ageSpan(201602, 201603, kIn, kOut), 20, 70));
    const QString s = calc.activeSheetName();
    QCOMPARE(calc.cellText(s, "A1"), QStringLiteral("Возрастная статистика отдыхающих."));
    QCOMPARE(calc.cellText(s, "A2"), QStringLiteral("ПЕРИОД: ФЕВРАЛЬ 2016 - МАРТ 2016. ВОЗРАСТ: 20 - 70."));
    const QStringList headings{"Фамилия", "Имя", "Отчество", "Дата рожд.", "Возраст", "Приезд", "Отъезд"};
    QCOMPARE(rowTexts(calc, s, 3, headings.size()), headings);
    // АВДЕЕВ is 66 on his birthday, the day of arrival; БЕЛОВ 25.
    QCOMPARE(calc.cellText(s, "A4"), QStringLiteral("АВДЕЕВ"));
    QCOMPARE(calc.cellText(s, "D4"), QStringLiteral("25.03.1950"));
    QCOMPARE(calc.cellValue(s, "E4").toInt(), 66);
    QCOMPARE(calc.cellText(s, "F4"), QStringLiteral("25.03.2016 14:00:00"));
    QCOMPARE(calc.cellText(s, "G4"), QStringLiteral("05.04.2016 12:00:00"));
    QCOMPARE(calc.cellText(s, "A5"), QStringLiteral("БЕЛОВ"));
    // БЕЛОВ, born on 01.07.1990, arrives on 25.02.2016, before that year's birthday, so 25 and not
    // 26.
    QCOMPARE(calc.cellValue(s, "E5").toInt(), 25);
    // The total goes right below the last guest: rows 4 and 5 are taken, so it stands in A6.
    QCOMPARE(calc.cellText(s, "A6"), QStringLiteral("Итого: 2"));
    rowsFormattedLikeModel(calc, model, 4, 2);
    QCOMPARE(calc.selectedRange(), QStringLiteral("A4"));
    calc.closeWorkbook();
}

void MonthReportsTest::ageStatWorkbookOfNobody()
{
    seedResort();
    Workbook calc;
    // The bounds are crossed, so nobody matches. The report is built all the same, and its heading
    // shows the range as given, 70 - 20.
    QVERIFY(ageStatReport(f.desk(), calc, ageSpan(201602, 201603, kIn, kOut), 70, 20));
    const QString s = calc.activeSheetName();
    QCOMPARE(calc.cellText(s, "A2"), QStringLiteral("ПЕРИОД: ФЕВРАЛЬ 2016 - МАРТ 2016. ВОЗРАСТ: 70 - 20."));
    // With no guests the total moves up to row 4, where the first guest would otherwise stand, and
    // nothing may follow it.
    QCOMPARE(calc.cellText(s, "A4"), QStringLiteral("Итого: 0"));
    QVERIFY(calc.cellValue(s, "A5").isNull());
    calc.closeWorkbook();
}

void MonthReportsTest::menuProceduresAskThenBuild()
{
    // Each procedure of the menu answered as a clerk would: "ОК" at once on every dialog it
    // asks with, "Отмена" on the age range dialog once it has built one workbook.
    seedResort();
    // The menu procedures take no arguments, so the test's connection has to reach them through
    // the globals before the first one runs.
    globals().gnsoed = &f.desk();
    QStringList asked;
    QTimer clerk;
    // Each dialog blocks the procedure that opened it, but its event loop still delivers timer
    // ticks, so the clerk can answer from inside while the loop below waits.
    connect(&clerk, &QTimer::timeout, [&asked] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The limit of about 20 answers keeps a dialog that stays open or comes back from being
        // answered and recorded without end.
        if (!dialog || !dialog->isVisible() || asked.size() > 20)
            return;
        asked << dialog->windowTitle();
        // Must come before the general "ОК" click: that dialog stays open after building, so
        // clicking "ОК" at each tick would build workbook after workbook and never let agestat
        // return.
        if (auto *ages = qobject_cast<FrmAgeStat *>(dialog)) {
            QVERIFY(ages->build()); // the dialog stays open after "ОК"
            QVERIFY(ages->isVisible());
            ages->cancelButton()->click();
            return;
        }
        // The button is found by its text, so one clerk can serve the different dialog classes.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("ОК"))
                button->click();
    });
    clerk.start(50);
    for (void (*procedure)() : {opp0, opp1, reestr, agestat})
        procedure();
    clerk.stop();
    // Cleared once the procedures are done, so that no later code reaches the fixture's connection
    // through the globals.
    globals().gnsoed = nullptr;
    // The order checks each procedure's questions: opp0 asks for the month and then the type, opp1
    // for a day, reestr for a month, agestat for two months and then the ages. A dialog left out,
    // or asked twice, changes the list.
    QCOMPARE(asked, (QStringList{"Введите период", "Выберите тип путевки", "Введите, на какую дату выдать информацию",
                                 "Введите период", "Введите начальный и конечный периоды",
                                 "Введите диапазон возрастов"}));
    QVERIFY(scriptDialogs().shown.isEmpty()); // no failure reported
}

// QTEST_MAIN creates a QApplication, which the dialogs need; the guiless and appless variants
// would not do here.
QTEST_MAIN(MonthReportsTest)
#include "test_monthreports.moc"
