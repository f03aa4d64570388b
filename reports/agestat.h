#pragma once
// The age statistics of the reports menu, without the dialog: the guests accommodated in a
// span of whole months, each once with the first arrival and last departure of all their
// stays, kept when their age at the first arrival lies within the bounds, and the workbook
// made from reports/vso.xlt.

#include "reports/spreadsheet.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

struct AgeGuest {
    qint64 lnid = 0;
    QString cfam, cimya, cotch;
    QDate ddr;
    QDateTime ttpf; // first arrival: the earliest start of the guest's stays
    QDateTime ttof; // last departure: the latest end
    int age = 0;    // whole years on the day of the first arrival
};

// The span: from the first day of the start month at the check-in hour to the day after the
// last day of the end month at the check-out hour (periods are year × 100 + month).
struct AgeSpan {
    int period0 = 0;
    int period1 = 0;
    QDateTime from;
    QDateTime to;
};
AgeSpan ageSpan(int period0, int period1, const QString &calchourz, const QString &calchourv);

// mainquery's rows grouped by guest.
QVector<AgeGuest> ageGuests(const db::ResultSet &rows);
// The guests aged a0 to a1, both inclusive, by surname, first name and patronymic; a guest
// without a birth date has no age and is in no range.
QVector<AgeGuest> guestsAged(const QVector<AgeGuest> &guests, int a0, int a1);
// The text of A2: "ПЕРИОД: МАРТ 2016 - АПРЕЛЬ 2016. ВОЗРАСТ: 18 - 30."
QString ageStatPeriodText(int period0, int period1, int a0, int a1);

bool transferAgeStat(Spreadsheet &calc, const QVector<AgeGuest> &guests, int period0, int period1, int a0, int a1);
// "ОК" of the age range dialog: mainquery for the span, the guests and the workbook.
bool ageStatReport(db::Connection &connection, Spreadsheet &calc, const AgeSpan &span, int a0, int a1);
