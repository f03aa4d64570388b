#include "app/reportmenu.h"

#include "core/globals.h"
#include "reports/agestat.h"
#include "reports/monthreports.h"
#include "windows/dates.h"
#include "windows/frmagestat_cs.h"
#include "reports/spreadsheet.h"
#include "windows/frmselecttip_cs.h"

namespace {
// One menu report at a time: Calc's wait lets the menu through, and a second press of a
// report's entry must not start a second report inside the first.
class MenuReport {
public:
    MenuReport() : m_first(!s_running) { s_running = true; }
    ~MenuReport()
    {
        if (m_first)
            s_running = false;
    }
    bool alone() const { return m_first; }

private:
    static inline bool s_running = false;
    bool m_first;
};

// The month the picker leaves in "period" (the current month when it was closed otherwise).
int askMonth()
{
    globals().setValue(QStringLiteral("period"), monthPeriod(QDate::currentDate()));
    askDates(QStringLiteral("period"));
    return globals().value(QStringLiteral("period")).toInt();
}
} // namespace

void opp0()
{
    const MenuReport report;
    if (!report.alone())
        return;
    prestartCalc(); // ready by the time the clerk has answered
    const int period = askMonth();
    globals().setValue(QStringLiteral("tip"), 14);
    globals().setValue(QStringLiteral("ctip"), QString());
    // Without a type there is nothing to report on.
    if (!frmselecttip_cs())
        return;
    Spreadsheet calc;
    opp0Report(*globals().gnsoed, calc, period, globals().value(QStringLiteral("ctip")).toString(), globals().calchourz,
               globals().calchourv);
}

void opp1()
{
    const MenuReport report;
    if (!report.alone())
        return;
    prestartCalc(); // ready by the time the clerk has answered
    const QDate today = QDate::currentDate();
    globals().setValue(QStringLiteral("mydate"), today);
    askDates(QStringLiteral("mydate"));
    Spreadsheet calc;
    journalReport(*globals().gnsoed, calc, globals().value(QStringLiteral("mydate")).toDate(), today,
                  globals().calchourz, globals().calchourv);
}

void reestr()
{
    const MenuReport report;
    if (!report.alone())
        return;
    prestartCalc(); // ready by the time the clerk has answered
    const int period = askMonth();
    Spreadsheet calc;
    registerReport(*globals().gnsoed, calc, period, globals().calchourz, globals().calchourv);
}

void agestat()
{
    const MenuReport report;
    if (!report.alone())
        return;
    prestartCalc(); // ready by the time the clerk has answered
    const int current = monthPeriod(QDate::currentDate());
    globals().setValue(QStringLiteral("period0"), current);
    globals().setValue(QStringLiteral("period1"), current);
    askDates(QStringLiteral("periods"));
    FrmAgeStat dialog(globals().gnsoed,
                      ageSpan(globals().value(QStringLiteral("period0")).toInt(),
                              globals().value(QStringLiteral("period1")).toInt(), globals().calchourz,
                              globals().calchourv));
    dialog.exec();
}
