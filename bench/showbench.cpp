// Each of the six reports as the clerk waits for it: from the press to the workbook shown in
// its Calc window, against Calc's own time to make a workbook from the same template and
// show it, measured in the same run (min / median / max of RUNS). Calc runs on a virtual
// display of the benchmark's own and is started as the program starts it:
//   warm        Calc already running;
//   cold        no Calc: the press starts it;
//   prestarted  Calc started in the background as the report window opened, the press a
//               moment later (PAUSE ms, a clerk choosing the period).
// Usage: showbench "<ODBC connection string>" [RUNS [PAUSE]]
#include "benchsupport.h"
#include "calcfixture.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "reports/agestat.h"
#include "reports/monthreports.h"
#include "reports/occupancychart.h"
#include "reports/reportdata.h"
#include "reports/voucherreport.h"
#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

QTextStream out(stdout);

struct Report {
    QString name;
    QString templateName;
    std::function<bool(Spreadsheet &)> press;
};

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

QString spread(QVector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 / %2 / %3 ms").arg(ms.first(), 0, 'f', 0).arg(ms[ms.size() / 2], 0, 'f', 0).arg(ms.last(), 0, 'f', 0);
}

double median(QVector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Calc's own: a workbook from the template, shown.
double calcOwn(const QString &templateName)
{
    Workbook calc;
    calc.attach();
    const double ms = timed([&] {
        calc.addWorkbook(reportTemplate(templateName));
        calc.show();
    });
    calc.closeWorkbook();
    return ms;
}

double pressed(const Report &report)
{
    Workbook calc;
    bool made = false;
    const double ms = timed([&] { made = report.press(calc); });
    if (!made)
        out << "  (" << report.name << " failed: " << static_cast<ScriptedDialogs &>(dialogs()).shown.value(0).text << ")\n";
    calc.closeWorkbook();
    return ms;
}

// Stops the benchmark's Calc (it shows no workbook) and waits until it is gone.
void stopCalc()
{
    stopIdleCalc();
    const QString socket = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(calcSettings().pipe);
    for (int i = 0; i < 3000 && QFileInfo::exists(socket); ++i)
        QThread::msleep(10);
    QThread::msleep(300); // its process gone too
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        out << "usage: showbench \"<ODBC connection string>\" [RUNS [PAUSE]]\n";
        return 2;
    }
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const int pause = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 1500;
    auto connection = bench::connect(QString::fromLocal8Bit(argv[1]));
    if (!connection)
        return 1;
    // A failure is printed, not left waiting in a box nobody sees.
    setDialogs(std::make_unique<ScriptedDialogs>());
    installQtDialogs(); // the wait message shows as in the program
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");
    if (!calcfixture::installTemplates()) {
        out << "templates missing beside the build\n";
        return 1;
    }
    calcfixture::VirtualDisplay display;
    if (display.name().isEmpty()) {
        out << "no virtual display (xvfb)\n";
        return 1;
    }
    QTemporaryDir profile;
    calcfixture::ShownCalc::writeProfile(profile.path());
    qputenv("DISPLAY", display.name().toUtf8());
    calcSettings().pipe = QStringLiteral("stevara_showbench_%1").arg(QCoreApplication::applicationPid());
    calcSettings().arguments = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString()};

    // The clerk's defaults: today, the current month, all ages.
    const QDate today = QDate::currentDate();
    const int period = monthPeriod(today);
    const ChartSite site = loadChartSite(*connection);
    QString type;
    for (const VoucherType &t : loadVoucherTypes(*connection).value_or(QVector<VoucherType>{}))
        if (t.nkod == 14)
            type = t.ctip;
    const QString &hz = globals().calchourz, &hv = globals().calchourv;
    const QVector<Report> reports{
        {QStringLiteral("occupancy chart"), QStringLiteral("statistics.xlt"),
         [&](Spreadsheet &c) { return occupancyChart(*connection, c, site, kAllBuildings, chartTypeNames().first(), today, today); }},
        {QStringLiteral("voucher types"), QStringLiteral("rpp.xlt"),
         [&](Spreadsheet &c) { return voucherReport(*connection, c, today, today, hz, hv); }},
        {QStringLiteral("monthly vouchers"), QStringLiteral("reports/opp0.xlt"),
         [&](Spreadsheet &c) { return opp0Report(*connection, c, period, type, hz, hv); }},
        {QStringLiteral("voucher journal"), QStringLiteral("reports/opp1.xlt"),
         [&](Spreadsheet &c) { return journalReport(*connection, c, today, today, hz, hv); }},
        {QStringLiteral("register"), QStringLiteral("reports/reestr.xlt"),
         [&](Spreadsheet &c) { return registerReport(*connection, c, period, hz, hv); }},
        {QStringLiteral("age statistics"), QStringLiteral("reports/vso.xlt"),
         [&](Spreadsheet &c) { return ageStatReport(*connection, c, ageSpan(period, period, hz, hv), 0, 120); }},
    };

    out << QStringLiteral("%1 runs each; min / median / max; ratio of medians to Calc's own (warm)\n").arg(runs);
    for (const Report &report : reports) {
        QVector<double> own, warm, cold, prestarted;
        prestartCalc();
        calcOwn(report.templateName); // Calc up and the template read once
        for (int i = 0; i < runs; ++i) {
            own << calcOwn(report.templateName);
            warm << pressed(report);
        }
        for (int i = 0; i < runs; ++i) {
            stopCalc();
            cold << pressed(report);
            stopCalc();
            prestartCalc();
            QThread::msleep(pause);
            prestarted << pressed(report);
        }
        stopCalc();
        const double base = median(own);
        out << report.name << ":\n"
            << QStringLiteral("  Calc's own        %1\n").arg(spread(own))
            << QStringLiteral("  warm press        %1  (%2x)\n").arg(spread(warm)).arg(median(warm) / base, 0, 'f', 2)
            << QStringLiteral("  cold press        %1  (%2x)\n").arg(spread(cold)).arg(median(cold) / base, 0, 'f', 2)
            << QStringLiteral("  prestarted press  %1  (%2x)\n").arg(spread(prestarted)).arg(median(prestarted) / base, 0, 'f', 2);
        out.flush();
    }
    return 0;
}
