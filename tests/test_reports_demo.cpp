// Every report of the reports menu on the demo database, against a headless Calc: each
// makes its workbook, and its figures agree with what the stored rows say when counted
// another way (straight SQL on the tables).
#include "calcfixture.h"
#include "testsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "reports/agestat.h"
#include "reports/monthreports.h"
#include "reports/occupancychart.h"
#include "reports/voucherreport.h"

#include <QtTest>

using namespace calcfixture;
using db::Param;

class ReportsDemoTest : public QObject {
    Q_OBJECT

private slots:
    void everyReportOnTheDemo();
};

namespace {
qint64 number(db::Connection &c, const QString &sql, const db::Params &params)
{
    const db::QueryResult r = c.exec(sql, params);
    return r.ok && !r.first().isEmpty() ? r.first().rows[0][0].toLongLong() : -1;
}

// The rows written from `first` on: column A is filled down to the first empty cell.
int writtenRows(const Workbook &calc, int first, QString sheet = {})
{
    if (sheet.isEmpty())
        sheet = calc.activeSheetName();
    int row = first;
    while (!calc.cellValue(sheet, QStringLiteral("A%1").arg(row)).isNull())
        ++row;
    return row - first;
}
} // namespace

void ReportsDemoTest::everyReportOnTheDemo()
{
    scriptDialogs();
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");
    CalcTestSetup setup;
    QVERIFY(setup.start());
    testdb::DeskDatabase f;
    QVERIFY(f.start(testdb::loadDemo));
    db::Connection *admin = f.admin.get(), *desk = f.desk.get();
    const QDate today = QDate::currentDate();
    const QString in = globals().calchourz, out = globals().calchourv;

    {   // The chart of the last two weeks: today's people as the stays at midnight say.
        const ChartSite site = loadChartSite(*desk);
        QVERIFY(site.ok);
        Workbook calc;
        QVERIFY(occupancyChart(*desk, calc, site, kAllBuildings, chartTypeNames()[0], today.addDays(-14), today));
        const QString s = QStringLiteral("таблица");
        QCOMPARE(calc.cellText(s, "A18"), showDate(today));
        const qint64 people = number(*admin, QStringLiteral("SELECT COUNT(DISTINCT nid) FROM zasel WHERE ttz <= ? AND ttv >= ?"),
                                     {Param::moment(wallClock(today, QTime(0, 0))), Param::moment(wallClock(today, QTime(0, 0)))});
        QVERIFY(people > 0);
        QCOMPARE(calc.cellValue(s, "B18").toLongLong(), people);
        QCOMPARE(calc.cellValue(s, "C18").toLongLong(), number(*admin, QStringLiteral("SELECT SUM(nmest) FROM korpus"), {}));
        QCOMPARE(calc.chartFacts(QStringLiteral("График")).seriesRanges.size(), 1);
        calc.closeWorkbook();
    }
    // The vouchers of the guests staying in the current month.
    const int period = monthPeriod(today);
    const MonthWindow window = monthWindow(period, in, out);
    {
        Workbook calc;
        QVERIFY(voucherReport(*desk, calc, first_day(today.month(), today.year()), last_day(today.month(), today.year()),
                              in, out));
        const qint64 vouchers = number(
            *admin,
            QStringLiteral("SELECT COUNT(DISTINCT p.nid) FROM zasel z JOIN ludiput lp ON lp.nidchel = z.nid "
                           "JOIN putevki p ON p.nid = lp.nidput AND p.ttp <= z.ttv AND p.tto >= z.ttz "
                           "WHERE z.ttv >= ? AND z.ttz <= ?"),
            {Param::moment(window.t0), Param::moment(window.t1)});
        QVERIFY(vouchers > 0);
        QCOMPARE(writtenRows(calc, 4, QStringLiteral("Путевки")), int(vouchers));
        calc.closeWorkbook();
    }
    {   // The monthly voucher report of the type with code 14.
        const QString ctip = number(*admin, QStringLiteral("SELECT COUNT(*) FROM tip WHERE nkod = 14"), {}) == 1
                                 ? admin->exec(QStringLiteral("SELECT ctip FROM tip WHERE nkod = 14")).first().rows[0][0].toString()
                                 : QString();
        QVERIFY(!ctip.isEmpty());
        Workbook calc;
        QVERIFY(opp0Report(*desk, calc, period, ctip, in, out));
        QVERIFY(writtenRows(calc, 4) > 0);
        calc.closeWorkbook();
    }
    {   // The journal of the vouchers begun since the demo's first arrivals.
        const QDate since = today.addDays(-16);
        Workbook calc;
        QVERIFY(journalReport(*desk, calc, since, today, in, out));
        QVERIFY(writtenRows(calc, 4) > 0);
        calc.closeWorkbook();
    }
    {   // The register: one row per stay of a voucher begun this month.
        Workbook calc;
        QVERIFY(registerReport(*desk, calc, period, in, out));
        const qint64 rows = number(
            *admin,
            QStringLiteral("SELECT COUNT(*) FROM zasel z JOIN ludiput lp ON lp.nidchel = z.nid "
                           "JOIN putevki p ON p.nid = lp.nidput AND p.ttp <= z.ttv AND p.tto >= z.ttz "
                           "WHERE z.ttv >= ? AND z.ttz <= ? AND p.ttp >= ?"),
            {Param::moment(window.t0), Param::moment(window.t1), Param::moment(window.t0)});
        QVERIFY(rows > 0);
        QCOMPARE(writtenRows(calc, 3), int(rows));
        calc.closeWorkbook();
    }
    {   // Every guest of the month whose birth date is known, whatever the age.
        Workbook calc;
        QVERIFY(ageStatReport(*desk, calc, ageSpan(period, period, in, out), 0, 120));
        const qint64 guests =
            number(*admin,
                   QStringLiteral("SELECT COUNT(DISTINCT z.nid) FROM zasel z JOIN ludi l ON l.nid = z.nid "
                                  "WHERE z.ttv >= ? AND z.ttz <= ? AND l.ddr IS NOT NULL"),
                   {Param::moment(window.t0), Param::moment(window.t1)});
        QVERIFY(guests > 0);
        QCOMPARE(calc.cellText(calc.activeSheetName(), QStringLiteral("A%1").arg(4 + guests)),
                 QStringLiteral("Итого: %1").arg(guests));
        calc.closeWorkbook();
    }
    QVERIFY(scriptDialogs().shown.isEmpty());
    QCOMPARE(setup.changedTemplate(), QString());
}

QTEST_MAIN(ReportsDemoTest)
#include "test_reports_demo.moc"
