#include "app/reportmenu.h"

#include "app/globals.h"
#include "class/agestat.h"
#include "class/monthreports.h"
#include "forms/dates.h"
#include "forms/frmagestat_cs.h"
#include "forms/frmselecttip_cs.h"
#include "class/spreadsheet.h"

namespace {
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
    prestartCalc(); // ready by the time the clerk has answered
    const int period = askMonth();
    Spreadsheet calc;
    registerReport(*globals().gnsoed, calc, period, globals().calchourz, globals().calchourv);
}

void agestat()
{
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
