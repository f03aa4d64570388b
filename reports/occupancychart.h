#pragma once
// The occupancy chart of the window frmgraph_cs, without the window: the buildings and
// rooms it offers, the day-by-day figures (curstat) computed from the stays of mainquery,
// and the workbook from statistics.xlt with its chart.

#include "reports/spreadsheet.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

inline const QString kAllBuildings = QStringLiteral("ВСЕ");

// The chart types the window offers, in its order, and the chart each makes.
const QStringList &chartTypeNames();
ChartType chartType(const QString &tipgr);

// A room of curkorpus, as far as the chart needs it.
struct ChartRoom {
    QString ckorp;
    int nmest = 0;
};

// A stay of mainquery's rows, as far as the chart needs it.
struct ChartStay {
    qint64 lnid = 0;
    QDateTime ttz;
    QDateTime ttv;
    QString ckorp;
};

// One row of curstat. `percent` is empty when the capacity is 0 (there is no percentage
// of no beds).
struct OccupancyDay {
    QDate date;
    int people = 0;
    int volume = 0;
    std::optional<int> percent;
};

// The bed capacity of the rooms of a building, or of all of them for "ВСЕ".
int chartCapacity(const QVector<ChartRoom> &rooms, const QString &ckorp);
// people / volume × 100 rounded to a whole number, halves up; none for a volume of 0.
std::optional<int> occupancyPercent(int people, int volume);
// The stays of mainquery's answer (the columns lnid, ttz, ttv, ckorp).
QVector<ChartStay> chartStays(const db::ResultSet &rows);
// One row per day from `first` to `last` inclusive (none when `last` is before `first`):
// the distinct guests whose stay covers that day's 00:00 (begun at or before it, ended at
// or after it), in the building `ckorp` unless it is "ВСЕ".
QVector<OccupancyDay> curstat(const QVector<ChartStay> &stays, const QDate &first, const QDate &last,
                              const QString &ckorp, int volume);

// The step of the chart's value axis for at most `most` people: whole persons, in at most
// ten steps of 1, 2 or 5 times a power of ten.
int peopleAxisStep(int most);
// Days up to which the column and line charts' date labels fit side by side; more days
// turn them upright.
inline constexpr int kLevelLabelDays = 10;

// The text of D1: the buildings and the period.
QString chartPeriodText(const QString &ckorp, const QDate &first, const QDate &last);

// The buildings and rooms the window offers, read when it opens.
struct ChartSite {
    QStringList buildings;   // codes in code order
    QVector<ChartRoom> rooms;
    bool ok = false;
};
ChartSite loadChartSite(db::Connection &connection);

// Fetches the stays of the period from the server: from the first day at 00:00:00 to the
// last at 23:59:59; nothing when the call failed.
std::optional<QVector<ChartStay>> fetchChartStays(db::Connection &connection, const QDate &first, const QDate &last);

// Builds the workbook from statistics.xlt with the figures and the chart, and shows it;
// `calc` lets go of Calc when it goes out of scope.
bool transferOccupancy(Spreadsheet &calc, const QVector<OccupancyDay> &days, const QString &ckorp, const QString &tipgr,
                       const QDate &first, const QDate &last);

// "Передать в Excel" of the chart window: the capacity of the chosen rooms, the stays of
// the period from the server, curstat and the workbook. False when the server or Calc
// failed (ErrLog has told the clerk).
bool occupancyChart(db::Connection &connection, Spreadsheet &calc, const ChartSite &site, const QString &ckorp,
                    const QString &tipgr, const QDate &first, const QDate &last);
