/*
 * Counts the guests present at each midnight of a period and puts the figures into a Calc workbook
 * with a chart. occupancyChart runs the chain: the capacity comes from rooms read earlier by
 * loadChartSite, the stays from the server, curstat turns them into days, and transferOccupancy
 * writes them out. A failed query ends the run before Calc is touched. Once a Calc step fails the
 * later ones do nothing, so the result of show() stands for them all.
 */
#include "reports/occupancychart.h"

#include "core/fields/zasel.h"
#include "core/proc_cs.h"
#include "reports/reportdata.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace fields;

const QStringList &chartTypeNames()
{
    static const QStringList names{QStringLiteral("ГИСТОГРАММА"), QStringLiteral("ЛИНЕЙЧАТАЯ ГИСТОГРАММА"),
                                   QStringLiteral("ГРАФИК")};
    return names;
}

ChartType chartType(const QString &tipgr)
{
    // The cases are positions in chartTypeNames, so reordering that list changes the charts.
    // Unknown text gives -1 and, like position 0, becomes columns.
    switch (chartTypeNames().indexOf(tipgr)) {
    case 1: return ChartType::Bars;
    case 2: return ChartType::Line;
    default: return ChartType::Columns;
    }
}

int chartCapacity(const QVector<ChartRoom> &rooms, const QString &ckorp)
{
    int volume = 0;
    for (const ChartRoom &room : rooms)
        if (ckorp == kAllBuildings || room.ckorp == ckorp)
            volume += room.nmest;
    return volume;
}

std::optional<int> occupancyPercent(int people, int volume)
{
    if (volume == 0)
        return std::nullopt;
    // people × 100 / volume, halves up, in whole numbers.
    const qint64 twice = 200LL * people;
    // Adding half the divisor before dividing rounds halves up: 1 person in 8 beds gives (200 + 8)
    // / 16 = 13 for 12.5%.
    return int((twice + volume) / (2LL * volume));
}

QVector<ChartStay> chartStays(const db::ResultSet &rows)
{
    const int lnid = rows.column(zasel::lnid);
    const int ttz = rows.column(zasel::ttz);
    const int ttv = rows.column(zasel::ttv);
    const int ckorp = rows.column(zasel::ckorp);
    QVector<ChartStay> stays;
    stays.reserve(rows.size());
    // Codes are trimmed because curstat compares them exactly with the chosen building.
    for (const QVector<QVariant> &row : rows.rows)
        stays.append({row.value(lnid).toLongLong(), row.value(ttz).toDateTime(), row.value(ttv).toDateTime(),
                      row.value(ckorp).toString().trimmed()});
    return stays;
}

QVector<OccupancyDay> curstat(const QVector<ChartStay> &stays, const QDate &first, const QDate &last,
                              const QString &ckorp, int volume)
{
    // daysTo returns 0 for an invalid date, which would pass as a one-day period, hence the
    // validity check.
    const qint64 dayCount = first.isValid() && last.isValid() ? first.daysTo(last) + 1 : 0;
    if (dayCount <= 0)
        return {};
    // Each stay adds its guest to the days whose 00:00 it covers.
    QVector<QSet<qint64>> guests(dayCount);
    const QDateTime start = wallClock(first, QTime(0, 0));
    for (const ChartStay &stay : stays) {
        if (!stay.ttz.isValid() || !stay.ttv.isValid() || (ckorp != kAllBuildings && stay.ckorp != ckorp))
            continue;
        // The first midnight at or after the start, the last at or before the end.
        qint64 from = start.daysTo(stay.ttz);
        // daysTo compares dates and ignores the time. With `first` on 1 March, a stay from 3 March
        // 14:00 gives 2, whose midnight is too early, so counting starts at 3, which is 4 March.
        if (wallClock(first.addDays(from), QTime(0, 0)) < stay.ttz)
            ++from;
        qint64 to = start.daysTo(stay.ttv);
        if (wallClock(first.addDays(to), QTime(0, 0)) > stay.ttv)
            --to;
        // The bounds are clipped to the period. A stay from 14:00 to 20:00 of one day has `from`
        // above `to` and adds nothing. The set counts a guest once even if two stays cover the
        // same midnight.
        for (qint64 d = std::max<qint64>(from, 0); d <= std::min(to, dayCount - 1); ++d)
            guests[d].insert(stay.lnid);
    }
    QVector<OccupancyDay> days;
    days.reserve(dayCount);
    // Days without guests still get a row, with 0 people.
    for (qint64 d = 0; d < dayCount; ++d) {
        const int people = int(guests[d].size());
        days.append({first.addDays(d), people, volume, occupancyPercent(people, volume)});
    }
    return days;
}

// For 37 people the limits 10 and 20 are too low and 50 suffices, so the step is 5; for 120 it is
// 20. Zero people give 1.
int peopleAxisStep(int most)
{
    // 1, 2, 5, 10, 20, 50, ...: the first that needs at most ten steps.
    for (int step = 1;; step *= 10)
        for (int factor : {1, 2, 5})
            if (most <= 10 * step * factor)
                return step * factor;
}

QString chartPeriodText(const QString &ckorp, const QDate &first, const QDate &last)
{
    const QString buildings =
        ckorp == kAllBuildings ? QStringLiteral("(по всем корпусам)") : QStringLiteral("по корпусу №") + ckorp;
    return buildings + u' ' + showDate(first) + u'-' + showDate(last);
}

ChartSite loadChartSite(db::Connection &connection)
{
    ChartSite site;
    const db::QueryResult buildings = connection.exec(QStringLiteral("SELECT ckorp FROM korpstat ORDER BY ckorp"));
    const db::QueryResult rooms =
        connection.exec(QStringLiteral("SELECT ckorp, nmest FROM korpus ORDER BY ckorp, ckomn"));
    // If either query fails, both lists stay empty and `ok` stays false.
    if (!buildings.ok || !rooms.ok)
        return site;
    for (const QVector<QVariant> &row : buildings.first().rows)
        site.buildings << row.value(0).toString().trimmed();
    for (const QVector<QVariant> &row : rooms.first().rows)
        site.rooms.append({row.value(0).toString().trimmed(), row.value(1).toInt()});
    site.ok = true;
    return site;
}

std::optional<QVector<ChartStay>> fetchChartStays(db::Connection &connection, const QDate &first, const QDate &last)
{
    const auto rows = mainquery(connection, wallClock(first, QTime(0, 0)), wallClock(last, QTime(23, 59, 59)));
    // An empty answer is not a failure: it leads to a chart of zeros.
    if (!rows)
        return std::nullopt;
    return chartStays(*rows);
}

bool transferOccupancy(Spreadsheet &calc, const QVector<OccupancyDay> &days, const QString &ckorp, const QString &tipgr,
                       const QDate &first, const QDate &last)
{
    const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
    QVector<SheetRow> rows;
    rows.reserve(days.size());
    // A missing percentage leaves the cell empty instead of showing 0.
    for (const OccupancyDay &day : days)
        rows.append({day.date, day.people, day.volume, day.percent ? QVariant(*day.percent) : QVariant()});
    calc.attach();
    calc.addWorkbook(reportTemplate(QStringLiteral("statistics.xlt")));
    calc.selectSheet(1);
    calc.write(QStringLiteral("D1"), chartPeriodText(ckorp, first, last));
    calc.writeRows(QStringLiteral("A4"), rows);
    // Must be read before addChartSheet, which inserts its own sheet at the front.
    const QString sheet = calc.sheetNames().value(0);
    int most = 0;
    for (const OccupancyDay &day : days)
        most = std::max(most, day.people);
    const ChartType type = chartType(tipgr);
    // Row 3 holds the headings and the days start at row 4, so 31 days give A3:B34. The title
    // reads D1 back, so D1 must be written by now.
    calc.addChartSheet({QStringLiteral("A3:B%1").arg(3 + rows.size()), type, QStringLiteral("A1:D1"),
                        calc.cellText(sheet, QStringLiteral("A1")) + u' ' + calc.cellText(sheet, QStringLiteral("D1")),
                        QStringLiteral("даты"), QStringLiteral("люди"), peopleAxisStep(most),
                        type != ChartType::Bars && days.size() > kLevelLabelDays});
    calc.renameSheet(1, QStringLiteral("График"));
    return calc.show();
}

bool occupancyChart(db::Connection &connection, Spreadsheet &calc, const ChartSite &site, const QString &ckorp,
                    const QString &tipgr, const QDate &first, const QDate &last)
{
    const int volume = chartCapacity(site.rooms, ckorp);
    const auto stays = fetchChartStays(connection, first, last);
    if (!stays)
        return false;
    // The query is limited only by period; curstat applies the building filter.
    return transferOccupancy(calc, curstat(*stays, first, last, ckorp, volume), ckorp, tipgr, first, last);
}
