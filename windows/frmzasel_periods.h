#pragma once
// The check-in window's section "ПРИЕЗД / ОТЪЕЗД:": the current guest's actual arrivals and
// departures, edited and deleted (the server makes them with the vouchers).

#include "windows/frmzasel_sections.h"

class PeriodSection : public ChildSection {
    Q_OBJECT
public:
    PeriodSection(CheckinLock &lock, mypicbtns *bar, QWidget *parent);

private:
    SaveAnswer storePeriod();
    void deletePeriod();
};
