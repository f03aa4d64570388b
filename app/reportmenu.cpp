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
    // True when no other report runs; Calc is then started at once, to be ready by the
    // time the clerk has answered the report's questions.
    bool started() const
    {
        if (m_first)
            prestartCalc();
        return m_first;
    }

private:
    static inline bool s_running = false;
    bool m_first;
};

// The month the clerk picks; the current month when the picker was closed otherwise.
int pickedMonth()
{
    return askMonth().value_or(monthPeriod(QDate::currentDate()));
}

// The voucher type the report offers first.
constexpr int kFirstVoucherType = 14;
} // namespace

void opp0()
{
    const MenuReport report;
    if (!report.started())
        return;
    const int period = pickedMonth();
    // Without a type there is nothing to report on.
    const std::optional<VoucherType> type = frmselecttip_cs(kFirstVoucherType);
    if (!type)
        return;
    Spreadsheet calc;
    opp0Report(*globals().gnsoed, calc, period, type->ctip, globals().calchourz, globals().calchourv);
}

void opp1()
{
    const MenuReport report;
    if (!report.started())
        return;
    const QDate today = QDate::currentDate();
    const QDate day = askDay().value_or(today);
    Spreadsheet calc;
    journalReport(*globals().gnsoed, calc, day, today, globals().calchourz, globals().calchourv);
}

void reestr()
{
    const MenuReport report;
    if (!report.started())
        return;
    const int period = pickedMonth();
    Spreadsheet calc;
    registerReport(*globals().gnsoed, calc, period, globals().calchourz, globals().calchourv);
}

void agestat()
{
    const MenuReport report;
    if (!report.started())
        return;
    const int current = monthPeriod(QDate::currentDate());
    const auto [first, last] = askMonths().value_or(std::pair{current, current});
    FrmAgeStat dialog(globals().gnsoed, ageSpan(first, last, globals().calchourz, globals().calchourv));
    dialog.exec();
}
