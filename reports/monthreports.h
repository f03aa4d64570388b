#pragma once
// The monthly reports of the reports menu, without their dialogs: the voucher report for a
// month (opp0), the voucher journal since a date (opp1) and the register of patients treated
// in a month (reestr). Each takes the rows of mainquery for its window of time, derives its
// rows as plain values and writes them into a workbook made from its template in reports/,
// every written row formatted like the template's model row.

#include "core/money.h"
#include "reports/spreadsheet.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// A row of mainquery's answer: one room stay of a guest, with one voucher of the guest that
// overlaps it (no voucher: pnid 0 and empty voucher moments). Texts come trimmed; soc,
// diagnose and lpu are the dictionary names, not their codes.
struct StayRow {
    qint64 lnid = 0;
    qint64 pnid = 0;
    QString cfam, cimya, cotch;
    QDate ddr;
    QString soc, mrstr, seria, nomer, kem;
    QDate kogda;
    QString addrstr, diagnose, lpu;
    QString cnomer, ctip;
    std::optional<Money> price;
    QDateTime ttp, tto;  // the voucher
    QDateTime ttz, ttv;  // the room stay
};
QVector<StayRow> stayRows(const db::ResultSet &rows);

// The days of an interval: its seconds / 86400 rounded up; 0 for an empty or reversed one.
int dayCount(const QDateTime &from, const QDateTime &to);

// The clipped stay: the part of the room stay within the voucher.
struct Clipped {
    QDateTime ttpf;
    QDateTime ttof;
};
Clipped clippedStay(const StayRow &row);

// A month period is year × 100 + month. Its window runs from the first day at the check-in
// hour (t0) to the day after the last day at the check-out hour (t1).
int monthPeriod(const QDate &day);
int periodMonth(int period);
int periodYear(int period);
struct MonthWindow {
    QDateTime t0;
    QDateTime t1;
};
MonthWindow monthWindow(int period, const QString &calchourz, const QString &calchourv);
// The month's name in the program's month table ("МАРТ").
QString periodMonthName(int period);

// --- opp0: vouchers of one type over a month -------------------------------------------
//
// One row per voucher of the chosen type (rows whose ctip is the type name) that touches
// the month (some of its time lies within the month window), ordered by voucher number
// (then start):
//   peoplecount  the distinct guests on the voucher among the rows;
//   koikodni     the bed-days inside the month: for each guest, the day count of the time
//                the guest's clipped stays lie between t0 and t1, summed over the guests;
//   perehkd      the bed-days carried over: likewise for the time of the clipped stays after
//                t1 (the month's end);
//   price        the voucher's price.
// A guest moved between rooms is one guest whose two stays' time is counted together, so
// the move does not round up twice.
struct Opp0Row {
    QString cnomer;
    int peoplecount = 0;
    int koikodni = 0;
    std::optional<Money> price;
    int perehkd = 0;
};
QVector<Opp0Row> opp0Rows(const QVector<StayRow> &rows, const QString &ctip, const MonthWindow &window);
// The voucher types the report offers, in name order; nothing when the server failed.
struct VoucherType {
    int nkod = 0;
    QString ctip;
};
std::optional<QVector<VoucherType>> loadVoucherTypes(db::Connection &connection);
bool transferOpp0(Spreadsheet &calc, const QVector<Opp0Row> &rows, int period, const QString &ctip);
// The whole report: mainquery for the month window, the rows and the workbook.
bool opp0Report(db::Connection &connection, Spreadsheet &calc, int period, const QString &ctip,
                const QString &calchourz, const QString &calchourv);

// --- opp1: voucher journal since a date ------------------------------------------------
//
// One row per row of mainquery whose voucher starts at or after `since`; koikodni is the
// voucher's day count; the clipped stay splits at the day after the last day of its start's
// month at the check-out hour into prakt1mes and prakt2mes. Ordered by voucher number,
// surname, first name, patronymic and ttpf.
// What the journal and the register take of every listed row: the guest, the voucher and
// the clipped stay.
struct ListedStay {
    QString cfam, cimya, cotch;
    QString cnomer;
    QDateTime ttp, tto, ttpf, ttof;
    QString addrstr;
};
struct VoucherJournalRow : ListedStay {
    int koikodni = 0;
    int prakt1mes = 0;
    int prakt2mes = 0;
    QString soc;
    QString birth;     // "dd.mm.yyyy, place of birth"
    QString document;  // series and number, authority, date of issue
};
QVector<VoucherJournalRow> journalRows(const QVector<StayRow> &rows, const QDateTime &since, const QString &calchourv);
bool transferJournal(Spreadsheet &calc, const QVector<VoucherJournalRow> &rows);
// From `mydate` at the check-in hour to the day after `today` at the check-out hour.
bool journalReport(db::Connection &connection, Spreadsheet &calc, const QDate &mydate, const QDate &today,
                   const QString &calchourz, const QString &calchourv);

// --- reestr: patients treated in a month -----------------------------------------------
//
// One row per row of mainquery whose voucher starts within the month window, t0 to t1 (a
// voucher begun later is the next month's, though its stay began in this one); vozrast is the age on the
// day the voucher starts; pricef the price divided by the voucher's day count and multiplied
// by the clipped stay's, to the kopeck (halves up). A voucher of no days has no proportional
// price: the cell stays empty. Ordered by surname, first name, patronymic and ttpf.
struct RegisterRow : ListedStay {
    std::optional<int> vozrast; // none without a birth date
    QString diagnose;
    std::optional<Money> price;
    QString lpu;
    std::optional<Money> pricef;
};
// price × clipped days / voucher days; none without a price or for a voucher of no days.
std::optional<Money> proportionalPrice(const std::optional<Money> &price, int voucherDays, int clippedDays);
QVector<RegisterRow> registerRows(const QVector<StayRow> &rows, const MonthWindow &window);
bool transferRegister(Spreadsheet &calc, const QVector<RegisterRow> &rows, int period);
bool registerReport(db::Connection &connection, Spreadsheet &calc, int period, const QString &calchourz,
                    const QString &calchourv);

// The rows of a report from the model row on, each formatted like the model row and its
// height fitted to its wrapped texts, with copy mode ended afterwards; the model row keeps
// its template content when there are none.
bool writeModelRows(Spreadsheet &calc, int modelRow, int columns, const QVector<SheetRow> &rows);
