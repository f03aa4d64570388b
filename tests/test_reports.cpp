// The occupancy chart and the voucher-type report: their figures as plain functions, and
// both windows end to end against the test database and a headless Calc of the test's own.
#include "reportfixture.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "reports/occupancychart.h"
#include "reports/reportdata.h"
#include "reports/voucherreport.h"
#include "windows/frmgraph_cs.h"
#include "windows/frmrpp_cs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace calcfixture;

namespace {
// Builds one chart stay from literal times; the building defaults to "1", so a row names it only
// where the building matters. The strings are UTF-8, which keeps Cyrillic codes intact.
ChartStay stay(qint64 lnid, const char *ttz, const char *ttv, const char *ckorp = "1")
{
    return {lnid, at(ttz), at(ttv), QString::fromUtf8(ckorp)};
}

// Reduces the days to their people counts, in day order, so that a whole period is compared with
// one QCOMPARE and a wrong length fails as well as a wrong figure.
QVector<int> people(const QVector<OccupancyDay> &days)
{
    QVector<int> counts;
    for (const OccupancyDay &d : days)
        counts << d.people;
    return counts;
}

// mainquery's voucher columns, one row per stay and voucher.
db::ResultSet voucherRows(const QVector<QVector<QVariant>> &rows)
{
    // The column order here must match the order in which voucherRow() fills its values: type,
    // start, end, number, price, id. Changing one without the other shifts the values under wrong
    // names.
    return {{"ctip", "ttp", "tto", "cnomer", "price", "pnid"}, rows};
}

// The end is set ten days after the start, and the price is the same text for each row, so rows
// built here differ only in type, start, number and voucher id, the values that ordering and
// counting are tested on.
QVector<QVariant> voucherRow(const char *ctip, const char *ttp, const char *cnomer, qint64 pnid)
{
    return {QString::fromUtf8(ctip), at(ttp), at(ttp).addDays(10), QString::fromUtf8(cnomer), QStringLiteral("1500.50"),
            pnid};
}
} // namespace

// The plain-function tests feed literal data to the report functions. The window and workbook
// tests go through the inherited fixture f, opening the database first, either directly or by
// seedResort(). Qt Test pairs each slot with the slot of the same name ending in _data and runs it
// once for each row declared there.
class ReportsTest : public ReportTest {
    Q_OBJECT

private slots:
    void peopleAtEachMidnight_data();
    void peopleAtEachMidnight();
    void percentRoundedHalfUp_data();
    void percentRoundedHalfUp();
    void capacityOfTheChosenRooms();
    void vouchersListedAndCountedOnce();
    void periodChecked();

    void chartWindowDefaults();
    void chartWorkbook_data();
    void chartWorkbook();
    void chartAxes_data();
    void chartAxes();
    void peopleAxisInWholeSteps_data();
    void peopleAxisInWholeSteps();
    void oneReportAtATime();
    void voucherWorkbook();
    void voucherWorkbookOfAnEmptyPeriod();
    void voucherWindowEndsTheDayAfterAtCheckOut();

private:
    // Kept out of the slots section because Qt Test would otherwise run it as a test of its own. A
    // test that needs the seeded data calls it first.
    void seedResort();

    // Ids of the two seeded guests, filled by seedResort() and needed there to attach stays and
    // vouchers to them.
    qint64 m_a = 0, m_b = 0;
};

// The rows pin down one rule: a guest counts on a day when the stay covers 00:00 of that day, with
// both ends included, so start <= midnight <= end. The expected lists have one figure for each of
// 01.03, 02.03 and 03.03.
void ReportsTest::peopleAtEachMidnight_data()
{
    QTest::addColumn<QVector<ChartStay>>("stays");
    QTest::addColumn<QString>("ckorp");
    QTest::addColumn<QVector<int>>("expected"); // 01.03 to 03.03
    // One second past midnight misses 01.03 00:00, while 02.03 00:00 and 03.03 00:00 lie inside
    // the stay: 0, 1, 1.
    QTest::newRow("begun after midnight: from the next day") << QVector{stay(1, "2016-03-01 00:00:01", "2016-03-05 12:00:00")}
                                                            << "ВСЕ" << QVector{0, 1, 1};
    QTest::newRow("begun at midnight: that day") << QVector{stay(1, "2016-03-01 00:00:00", "2016-03-02 12:00:00")}
                                                 << "ВСЕ" << QVector{1, 1, 0};
    QTest::newRow("ended exactly at midnight: counted") << QVector{stay(1, "2016-02-20 14:00:00", "2016-03-02 00:00:00")}
                                                        << "ВСЕ" << QVector{1, 1, 0};
    // At 02.03 00:00 all three rows cover the midnight: the two equal ones end there and the one
    // in building 2 begins there. They share guest id 1, so the count is 1 and not 3.
    QTest::newRow("one guest on several rows: once")
        << QVector{stay(1, "2016-02-20 14:00:00", "2016-03-02 00:00:00"), stay(1, "2016-02-20 14:00:00", "2016-03-02 00:00:00"),
                   stay(1, "2016-03-02 00:00:00", "2016-03-10 12:00:00", "2")}
        << "ВСЕ" << QVector{1, 1, 1};
    // Guest 2 arrives on 01.03 at 14:00, after that day's midnight, so the first day has guest 1
    // alone and the next two days have both.
    QTest::newRow("two guests") << QVector{stay(1, "2016-02-20 14:00:00", "2016-03-10 12:00:00"),
                                           stay(2, "2016-03-01 14:00:00", "2016-03-10 12:00:00")}
                                << "ВСЕ" << QVector{1, 2, 2};
    // Guest 1 would count on all three days but lives in building 2; with building 1 chosen only
    // guest 2 remains, from the midnight after arrival.
    QTest::newRow("other buildings left out") << QVector{stay(1, "2016-02-20 14:00:00", "2016-03-10 12:00:00", "2"),
                                                         stay(2, "2016-03-01 14:00:00", "2016-03-10 12:00:00")}
                                              << "1" << QVector{0, 1, 1};
    QTest::newRow("a stay within one day: no midnight") << QVector{stay(1, "2016-03-02 09:00:00", "2016-03-02 18:00:00")}
                                                        << "ВСЕ" << QVector{0, 0, 0};
}

void ReportsTest::peopleAtEachMidnight()
{
    QFETCH(QVector<ChartStay>, stays);
    QFETCH(QString, ckorp);
    QFETCH(QVector<int>, expected);
    // Both ends of the period are included, so 01.03 to 03.03 gives three days. The capacity 4 is
    // handed in by the caller and comes back as the volume of a day; it plays no part in the count
    // of people.
    const QVector<OccupancyDay> days = curstat(stays, QDate(2016, 3, 1), QDate(2016, 3, 3), ckorp, 4);
    QCOMPARE(people(days), expected);
    QCOMPARE(days.first().date, QDate(2016, 3, 1));
    QCOMPARE(days.last().date, QDate(2016, 3, 3));
    QCOMPARE(days.first().volume, 4);
}

void ReportsTest::percentRoundedHalfUp_data()
{
    // Percentages are whole numbers, and 1 of 8 is the case that tells rounding half up from
    // cutting off: 12.5 becomes 13.
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("percent"); // -1: none
    QTest::newRow("half up") << 1 << 8 << 13;     // 12.5
    QTest::newRow("below half") << 1 << 3 << 33;  // 33.33
    QTest::newRow("above half") << 2 << 3 << 67;  // 66.67
    QTest::newRow("full") << 7 << 7 << 100;
    // More people than beds is not capped at 100: 9 of 6 gives 150.
    QTest::newRow("over full") << 9 << 6 << 150;
    QTest::newRow("nobody") << 0 << 5 << 0;
    // With no beds there is nothing to divide by, so the result is empty rather than 0; "nobody"
    // in 5 beds is a real 0.
    QTest::newRow("no beds") << 3 << 0 << -1;
}

void ReportsTest::percentRoundedHalfUp()
{
    QFETCH(int, people);
    QFETCH(int, volume);
    QFETCH(int, percent);
    // An empty result is turned into -1, which no real percentage can be, so that one int column
    // can hold both outcomes.
    QCOMPARE(occupancyPercent(people, volume).value_or(-1), percent);
}

void ReportsTest::capacityOfTheChosenRooms()
{
    // All buildings together give 2 + 3 + 4 + 0 = 9 beds, building 1 gives 2 + 3 = 5, and building
    // 3 has a room but no beds.
    const QVector<ChartRoom> rooms{{"1", 2}, {"1", 3}, {"2", 4}, {"3", 0}};
    QCOMPARE(chartCapacity(rooms, kAllBuildings), 9);
    QCOMPARE(chartCapacity(rooms, QStringLiteral("1")), 5);
    QCOMPARE(chartCapacity(rooms, QStringLiteral("3")), 0);
    // A building without beds: the days are there, without a percentage.
    const QVector<OccupancyDay> days = curstat({}, QDate(2016, 3, 1), QDate(2016, 3, 1), QStringLiteral("3"), 0);
    QCOMPARE(days.size(), 1);
    QVERIFY(!days[0].percent);
    // One day (the default period) is one row; an end before the start none.
    QCOMPARE(curstat({}, QDate(2016, 3, 1), QDate(2016, 3, 1), kAllBuildings, 9).size(), 1);
    QVERIFY(curstat({}, QDate(2016, 3, 2), QDate(2016, 3, 1), kAllBuildings, 9).isEmpty());
}

void ReportsTest::vouchersListedAndCountedOnce()
{
    // Voucher 7 over two stays comes twice; a stay without a voucher names none.
    const db::ResultSet rows = voucherRows({voucherRow("ПУТЕВКА", "2016-03-05 14:00:00", "П-2", 7),
                                            voucherRow("КУРСОВКА", "2016-03-01 14:00:00", "К-9", 3),
                                            voucherRow("ПУТЕВКА", "2016-03-05 14:00:00", "П-2", 7),
                                            voucherRow("ПУТЕВКА", "2016-03-05 14:00:00", "П-10", 8),
                                            voucherRow("ПУТЕВКА", "2016-03-01 14:00:00", "П-5", 9),
                                            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    // The repeated voucher 7 collapses by its id, and the row of nulls is dropped. Numbers sort as
    // text, so "П-10" comes before "П-2"; П-5 precedes both because its start is earlier.
    const QVector<ReportVoucher> vouchers = curstatput(rows);
    QStringList numbers;
    for (const ReportVoucher &v : vouchers)
        numbers << v.cnomer;
    // By type, then start, then number.
    QCOMPARE(numbers, (QStringList{"К-9", "П-5", "П-10", "П-2"}));
    // Index 3 is П-2, the voucher that came twice; its price keeps both decimals, including the
    // trailing zero.
    QCOMPARE(vouchers[3].price->toText(), QStringLiteral("1500.50"));
    // The types are counted from the list already freed of repeats, so ПУТЕВКА has 3 (П-5, П-10,
    // П-2) although four rows named it. Counting the raw rows would give 4.
    const QVector<VoucherTypeCount> counts = curstattipput(vouchers);
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts[0].ctip, QStringLiteral("КУРСОВКА"));
    QCOMPARE(counts[0].countpnid, 1);
    QCOMPARE(counts[1].ctip, QStringLiteral("ПУТЕВКА"));
    QCOMPARE(counts[1].countpnid, 3);
    QVERIFY(curstattipput(curstatput(voucherRows({}))).isEmpty());
}

void ReportsTest::periodChecked()
{
    // An empty text means the period is acceptable, and a period of a single day is. A missing
    // date and an end before the start each give a message.
    QVERIFY(periodProblem(QDate(2016, 3, 1), QDate(2016, 3, 1)).isEmpty());
    QVERIFY(!periodProblem(QVariant(), QDate(2016, 3, 1)).isEmpty());
    QCOMPARE(periodProblem(QDate(2016, 3, 2), QDate(2016, 3, 1)), QStringLiteral("Конечная дата раньше начальной."));
}

// Fills the database with a small resort whose figures the workbook tests work out by hand:
// building 1 with 2 + 2 beds, building 2 with 3, two guests and one voucher each. Changing a date,
// bed count or voucher here changes the expected values in those tests.
void ReportsTest::seedResort()
{
    QVERIFY(f.open());
    f.room(QStringLiteral("2"), QStringLiteral("201"), 3);
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    f.room(QStringLiteral("1"), QStringLiteral("102"), 2);
    // The type codes must match the last argument of the voucher() calls below: 2 for П-1 and 14
    // for К-1.
    f.admin().exec(QStringLiteral("INSERT INTO tip (nkod, ctip) VALUES (14, 'КУРСОВКА'), (2, 'ПУТЕВКА')"));
    m_a = f.guest(QStringLiteral("АВДЕЕВ"));
    m_b = f.guest(QStringLiteral("БЕЛОВ"));
    // АВДЕЕВ: two stays in building 1 under one voucher; БЕЛОВ: building 2.
    f.stay(m_a, at("2016-03-01 14:00:00"), at("2016-03-03 12:00:00"), "1", "101");
    // The second stay begins at the very moment the first ends, at noon, so no midnight falls into
    // both, and the guest is in building 1 without a gap from 01.03 to 06.03.
    f.stay(m_a, at("2016-03-03 12:00:00"), at("2016-03-06 12:00:00"), "1", "102");
    f.stay(m_b, at("2016-03-02 14:00:00"), at("2016-03-04 12:00:00"), "2", "201");
    // Inserts a voucher and links it to its guest. LAST_INSERT_ID() belongs to the connection and
    // to its latest insert, so both statements must run on the same connection with no other
    // insert between them.
    auto voucher = [&](qint64 guest, const char *number, const char *ttp, const char *tto, int ntip) {
        f.admin().exec(QStringLiteral("INSERT INTO putevki (cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, price) "
                                      "VALUES (?, DATE(?), DATE(?), ?, ?, ?, 1, 21000.00)"),
                       {Param::text(QString::fromUtf8(number)), Param::moment(at(ttp)), Param::moment(at(tto)),
                        Param::moment(at(ttp)), Param::moment(at(tto)), Param::integer(ntip)});
        f.admin().exec(QStringLiteral("INSERT INTO ludiput (nidchel, nidput) VALUES (?, LAST_INSERT_ID())"),
                       {Param::integer(guest)});
    };
    // П-1 spans both of АВДЕЕВ's stays, so a join of stays and vouchers gives it twice; the
    // voucher report has to list it once.
    voucher(m_a, "П-1", "2016-03-01 14:00:00", "2016-03-06 12:00:00", 2);
    voucher(m_b, "К-1", "2016-03-02 14:00:00", "2016-03-04 12:00:00", 14);
}

void ReportsTest::chartWindowDefaults()
{
    QVERIFY(f.open());
    // Building 2 is added before building 1 so that the sorted order expected in the building list
    // cannot come from the order of insertion.
    f.room(QStringLiteral("2"), QStringLiteral("201"), 3);
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    // A stale start date is planted so that finding today's date after load() shows that opening
    // the window resets the period.
    globals().setValue(Named::gstatdate0, QDate(2016, 1, 1));
    FrmGraph window(&f.desk());
    QVERIFY(window.load());
    QCOMPARE(window.windowTitle(), QStringLiteral("Построение графиков и диаграмм"));
    QCOMPARE(globals().value(Named::gstatdate0).toDate(), QDate::currentDate());
    QCOMPARE(globals().value(Named::gstatdate1).toDate(), QDate::currentDate());
    QCOMPARE(window.firstField()->text(), showDate(QDate::currentDate()));
    QStringList buildings;
    for (int i = 0; i < window.buildingList()->count(); ++i)
        buildings << window.buildingList()->itemText(i);
    QCOMPARE(buildings, (QStringList{"1", "2", "ВСЕ"}));
    QCOMPARE(window.buildingList()->currentText(), QStringLiteral("ВСЕ"));
    QCOMPARE(window.typeList()->currentText(), QStringLiteral("ГИСТОГРАММА"));
    QCOMPARE(window.typeList()->count(), 3);
    // An end before the start is refused with a message, no workbook.
    globals().setValue(Named::gstatdate0, QDate(2016, 3, 2));
    globals().setValue(Named::gstatdate1, QDate(2016, 3, 1));
    QVERIFY(!window.press());
    // The size is compared before shown[0] is read: it proves that there was exactly one box, and
    // a failed comparison leaves the test before the index is used.
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Конечная дата раньше начальной."));
    // "Календарь..." does nothing on an empty box.
    globals().setValue(Named::gstatdate0, QVariant());
    // The box stays empty after the click; a calendar that filled in a date by itself would fail
    // the next check.
    window.firstCalendar()->click();
    QVERIFY(pusto(globals().value(Named::gstatdate0)));
}

// The seeded stays are counted at each midnight from 01.03 to 07.03, and the volume is the beds of
// the chosen buildings. Each row also takes a different chart type.
void ReportsTest::chartWorkbook_data()
{
    QTest::addColumn<QString>("ckorp");
    QTest::addColumn<QString>("tipgr");
    QTest::addColumn<ChartType>("type");
    QTest::addColumn<QString>("d1");
    QTest::addColumn<QVector<int>>("people"); // 01.03 to 07.03
    QTest::addColumn<int>("volume");
    // АВДЕЕВ arrives 01.03 14:00 and leaves 06.03 12:00, so he counts from 02.03 to 06.03; БЕЛОВ,
    // 02.03 14:00 to 04.03 12:00, adds one on 03.03 and 04.03. That gives 0, 1, 2, 2, 1, 1, 0 of 2
    // + 2 + 3 = 7 beds.
    QTest::newRow("all, columns") << "ВСЕ" << "ГИСТОГРАММА" << ChartType::Columns
                                  << "(по всем корпусам) 01.03.2016-07.03.2016" << QVector{0, 1, 2, 2, 1, 1, 0} << 7;
    QTest::newRow("building 1, bars") << "1" << "ЛИНЕЙЧАТАЯ ГИСТОГРАММА" << ChartType::Bars
                                      << "по корпусу №1 01.03.2016-07.03.2016" << QVector{0, 1, 1, 1, 1, 1, 0} << 4;
    QTest::newRow("building 2, line") << "2" << "ГРАФИК" << ChartType::Line << "по корпусу №2 01.03.2016-07.03.2016"
                                      << QVector{0, 0, 1, 1, 0, 0, 0} << 3;
}

void ReportsTest::chartWorkbook()
{
    QFETCH(QString, ckorp);
    QFETCH(QString, tipgr);
    QFETCH(ChartType, type);
    QFETCH(QString, d1);
    QFETCH(QVector<int>, people);
    QFETCH(int, volume);
    seedResort();
    const ChartSite site = loadChartSite(f.desk());
    QVERIFY(site.ok);
    Workbook calc;
    QVERIFY(occupancyChart(f.desk(), calc, site, ckorp, tipgr, QDate(2016, 3, 1), QDate(2016, 3, 7)));
    QCOMPARE(calc.sheetNames(), (QStringList{"График", "таблица"}));
    QCOMPARE(calc.activeSheetName(), QStringLiteral("График"));
    QVERIFY(!calc.hasLocation());
    const QString s = QStringLiteral("таблица");
    QCOMPARE(calc.cellText(s, "D1"), d1);
    // Data starts at row 4, one row per day: i = 0 is 01.03 in row 4 and i = 6 is 07.03 in row 10.
    for (int i = 0; i < people.size(); ++i) {
        const QString row = QString::number(4 + i);
        QCOMPARE(calc.cellText(s, "A" + row), showDate(QDate(2016, 3, 1 + i)));
        QCOMPARE(calc.cellValue(s, "B" + row).toInt(), people[i]);
        QCOMPARE(calc.cellValue(s, "C" + row).toInt(), volume);
        // The dereference needs a volume above 0, which each data row has. The expected value
        // comes from occupancyPercent() itself, so this checks that the sheet carries it, for
        // example 2 of 7 as 29; the rounding is tested separately.
        QCOMPARE(calc.cellValue(s, "D" + row).toInt(), *occupancyPercent(people[i], volume));
    }
    // Row 11 follows the seventh day and must be empty, so the table ends with the period.
    QVERIFY(calc.cellValue(s, "A11").isNull());
    const ChartFacts chart = calc.chartFacts(QStringLiteral("График"));
    QCOMPARE(chart.type, type);
    QCOMPARE(chart.title, calc.cellText(s, "A1") + " " + d1);
    QCOMPARE(chart.categoryAxisTitle, QStringLiteral("даты"));
    QCOMPARE(chart.valueAxisTitle, QStringLiteral("люди"));
    QVERIFY(!chart.legend);
    QCOMPARE(chart.seriesNames, QStringList{calc.cellText(s, "A1") + " " + d1});
    // One series is drawn, the people in column B over exactly the seven day rows; capacity and
    // percentage stay in the table only.
    QCOMPARE(chart.seriesRanges, QStringList{QStringLiteral("$таблица.$B$4:$B$10")});
    QCOMPARE(chart.categoriesRange, QStringLiteral("$таблица.$A$4:$A$10"));
    QCOMPARE(chart.categories.value(0), QStringLiteral("01.03.2016"));
    QVERIFY(!chart.dateAxis);
    QCOMPARE(chart.valueStep, 1);
    QVERIFY(calc.windowShown());
    QVERIFY(scriptDialogs().shown.isEmpty());
    calc.closeWorkbook();
}

// The category axis is the period's days, one label each as the sheet shows them (a time
// axis put a one-day chart's bar on "01.01.2026"); many days stand upright so that they fit.
void ReportsTest::chartAxes_data()
{
    // Rotation is in degrees. In the bars chart the days run down the side, where labels lie under
    // one another, so even 31 of them stay level; in columns and line charts they share the width
    // and are turned by 90.
    QTest::addColumn<QString>("tipgr");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("rotation");
    QTest::newRow("one day") << "ГИСТОГРАММА" << 1 << 0.0;
    QTest::newRow("31 days, columns") << "ГИСТОГРАММА" << 31 << 90.0;
    QTest::newRow("31 days, line") << "ГРАФИК" << 31 << 90.0;
    QTest::newRow("31 days, bars") << "ЛИНЕЙЧАТАЯ ГИСТОГРАММА" << 31 << 0.0;
}

void ReportsTest::chartAxes()
{
    QFETCH(QString, tipgr);
    QFETCH(int, days);
    QFETCH(double, rotation);
    seedResort();
    const ChartSite site = loadChartSite(f.desk());
    const QDate first(2016, 3, 2);
    Workbook calc;
    // The last day is included, so a chart of n days ends n - 1 days after the first: one day ends
    // on 02.03 itself, and 31 days end on 01.04.
    QVERIFY(occupancyChart(f.desk(), calc, site, kAllBuildings, tipgr, first, first.addDays(days - 1)));
    const ChartFacts chart = calc.chartFacts(QStringLiteral("График"));
    QVERIFY(!chart.dateAxis);
    QCOMPARE(chart.categories.size(), days);
    QCOMPARE(chart.categories.first(), QStringLiteral("02.03.2016"));
    QCOMPARE(chart.categories.last(), showDate(first.addDays(days - 1)));
    QCOMPARE(chart.labelRotation, rotation);
    QCOMPARE(chart.valueStep, 1);
    QVERIFY(calc.windowShown());
    calc.closeWorkbook();
}

// The expected steps fit the series 1, 2, 5, 10, 20, 50 and so on, taking the smallest that
// divides the axis into at most ten parts. For 21 people a step of 2 would need more than ten, so
// it is 5; for 1480 a step of 100 would need almost fifteen, so it is 200. The step never falls
// below 1, since people are whole.
void ReportsTest::peopleAxisInWholeSteps_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("step");
    QTest::newRow("nobody") << 0 << 1;
    QTest::newRow("two") << 2 << 1;
    QTest::newRow("ten") << 10 << 1;
    QTest::newRow("eleven") << 11 << 2;
    QTest::newRow("twenty-one") << 21 << 5;
    QTest::newRow("fifty-one") << 51 << 10;
    QTest::newRow("a resort") << 1480 << 200;
}

void ReportsTest::peopleAxisInWholeSteps()
{
    QFETCH(int, most);
    QFETCH(int, step);
    QCOMPARE(peopleAxisStep(most), step);
}

namespace {
// Boxes that press the window's button again while its report is still running, and note
// whether the button was greyed then.
class PressingAgain : public ScriptedDialogs {
public:
    // Not owned; it must be set before the first box appears, because message() uses it unchecked.
    PeriodReportWindow *window = nullptr;
    QVector<bool> enabledAtBox;
    // Runs inside the outer press, while the report is still busy. The button's state is noted
    // before the second press, and the base class then records the box. Qt's click() does nothing
    // on a disabled button, so a greyed button starts no second report and the boxes do not nest.
    void message(const QString &text, const QString &title) override
    {
        enabledAtBox << window->transferButton()->isEnabled();
        window->transferButton()->click();
        ScriptedDialogs::message(text, title);
    }
};
} // namespace

// A press while the report runs starts nothing; the buttons come back afterwards, and a
// later press tries again.
void ReportsTest::oneReportAtATime()
{
    QVERIFY(f.open());
    FrmRpp window(&f.desk());
    // The raw pointer is kept to read the records later, while setDialogs() takes ownership. It
    // must not be deleted here, and it is valid only as long as this service stays installed.
    auto *boxes = new PressingAgain;
    boxes->window = &window;
    setDialogs(std::unique_ptr<DialogService>(boxes));
    // The settings are shared by the whole program, so they are copied, pointed at a pipe where no
    // Calc answers, and put back before the checks: a failing QCOMPARE returns at once and would
    // leave the next tests with the wrong pipe.
    const CalcSettings kept = calcSettings();
    calcSettings().pipe = QStringLiteral("stevara_nobody_listens");
    // Each press fails to reach Calc and ends in a box. The second press shows that the button was
    // enabled again: had it stayed grey, the click would do nothing and only one box would be
    // counted.
    window.transferButton()->click();
    window.transferButton()->click();
    calcSettings() = kept;
    QCOMPARE(boxes->enabledAtBox, (QVector<bool>{false, false}));
    QCOMPARE(boxes->shown.size(), 2); // one box for each press, none for the presses between
    QVERIFY(window.transferButton()->isEnabled());
    QVERIFY(window.cancelButton()->isEnabled());
}

void ReportsTest::voucherWorkbook()
{
    seedResort();
    globals().setValue(Named::gstatdate0, QDate(2016, 3, 1));
    globals().setValue(Named::gstatdate1, QDate(2016, 3, 7));
    Workbook calc;
    QVERIFY(voucherReport(f.desk(), calc, QDate(2016, 3, 1), QDate(2016, 3, 7), globals().calchourz,
                          globals().calchourv));
    QCOMPARE(calc.activeSheetName(), QStringLiteral("Типы путевок"));
    QVERIFY(!calc.hasLocation());
    const QString list = QStringLiteral("Путевки"), types = QStringLiteral("Типы путевок");
    // Both sheets carry the period in the same two cells, the first day in B1 and the last in D1.
    for (const QString &s : {list, types}) {
        QCOMPARE(calc.cellText(s, "B1"), QStringLiteral("01.03.2016"));
        QCOMPARE(calc.cellText(s, "D1"), QStringLiteral("07.03.2016"));
    }
    // The voucher over two stays once; by type name.
    QCOMPARE(calc.cellText(list, "A4"), QStringLiteral("КУРСОВКА"));
    // These are the voucher's own start and end with their times, not the dates of the report
    // period.
    QCOMPARE(calc.cellText(list, "B4"), QStringLiteral("02.03.2016 14:00:00"));
    QCOMPARE(calc.cellText(list, "C4"), QStringLiteral("04.03.2016 12:00:00"));
    QCOMPARE(calc.cellText(list, "D4"), QStringLiteral("К-1"));
    // The stored 21000.00 is shown with a decimal comma, as the cell's text and not its number is
    // compared.
    QCOMPARE(calc.cellText(list, "E4"), QStringLiteral("21000,00"));
    QCOMPARE(calc.cellText(list, "A5"), QStringLiteral("ПУТЕВКА"));
    QCOMPARE(calc.cellText(list, "D5"), QStringLiteral("П-1"));
    // Two vouchers fill rows 4 and 5. A third row here would mean that П-1 was listed once for
    // each of its stays.
    QVERIFY(calc.cellValue(list, "A6").isNull());
    QCOMPARE(calc.cellText(types, "A4"), QStringLiteral("КУРСОВКА"));
    QCOMPARE(calc.cellValue(types, "B4").toInt(), 1);
    QCOMPARE(calc.cellText(types, "A5"), QStringLiteral("ПУТЕВКА"));
    // The count is of vouchers, not of stays: П-1 covers two stays and still counts as 1.
    QCOMPARE(calc.cellValue(types, "B5").toInt(), 1);
    QVERIFY(calc.cellValue(types, "A6").isNull());
    calc.closeWorkbook();
}

// A period without vouchers is a success, not an error: the workbook is made with its dates and
// headings, and the list area from row 4 stays empty.
void ReportsTest::voucherWorkbookOfAnEmptyPeriod()
{
    seedResort();
    Workbook calc;
    QVERIFY(voucherReport(f.desk(), calc, QDate(2017, 1, 1), QDate(2017, 1, 31), globals().calchourz,
                          globals().calchourv));
    for (const QString &s : {QStringLiteral("Путевки"), QStringLiteral("Типы путевок")}) {
        QCOMPARE(calc.cellText(s, "B1"), QStringLiteral("01.01.2017"));
        QCOMPARE(calc.cellText(s, "D1"), QStringLiteral("31.01.2017"));
        QVERIFY(calc.cellValue(s, "A4").isNull());
        QVERIFY(!calc.cellText(s, "A3").isEmpty()); // the template's headings stay
    }
    calc.closeWorkbook();
}

void ReportsTest::voucherWindowEndsTheDayAfterAtCheckOut()
{
    // The window runs from the first day at the check-in hour to the day after the last at
    // the check-out hour: a period ending 01.03 reaches 02.03 12:00 and misses БЕЛОВ's stay
    // begun 02.03 14:00; one ending 02.03 takes it in.
    seedResort();
    const auto endOfFirst = fetchVoucherRows(f.desk(), QDate(2016, 2, 20), QDate(2016, 3, 1), "14:00:00", "12:00:00");
    // The result must be checked before it is dereferenced, since a failed query gives no rows
    // object at all, which differs from an empty set of rows.
    QVERIFY(endOfFirst);
    QCOMPARE(curstatput(*endOfFirst).size(), 1); // АВДЕЕВ's, from 01.03 14:00
    const auto endOfSecond = fetchVoucherRows(f.desk(), QDate(2016, 2, 20), QDate(2016, 3, 2), "14:00:00", "12:00:00");
    // The window now reaches 03.03 12:00, so БЕЛОВ's voucher joins АВДЕЕВ's.
    QCOMPARE(curstatput(*endOfSecond).size(), 2);
    // The first day starts at the check-in hour: a stay ended at noon of it is not there.
    const auto fromFourth = fetchVoucherRows(f.desk(), QDate(2016, 3, 4), QDate(2016, 3, 10), "14:00:00", "12:00:00");
    // The window opens on 04.03 at 14:00, two hours after БЕЛОВ left, and АВДЕЕВ's second stay,
    // until 06.03, keeps П-1 in the list.
    QCOMPARE(curstatput(*fromFourth).size(), 1);
    QCOMPARE(curstatput(*fromFourth)[0].cnomer, QStringLiteral("П-1"));
}

// Supplies main() and runs the slots. The class with Q_OBJECT is defined in a source file and not
// in a header, so the generated moc file has to be included after it.
QTEST_MAIN(ReportsTest)
#include "test_reports.moc"
