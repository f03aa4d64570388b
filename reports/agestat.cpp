/*
 * Turns the stays answered for a span of whole months into a list of guests within an age range
 * and writes it to a workbook. The rows of mainquery are merged by guest, then filtered by age and
 * sorted, then written to the sheet. An age depends on the merged first arrival, so the filter can
 * only follow the merging. Nothing is kept between runs, and a failed query ends the report before
 * a workbook is opened.
 */
#include "reports/agestat.h"

#include "core/proc_cs.h"
#include "reports/monthreports.h"
#include "reports/reportdata.h"

#include <QHash>

#include <algorithm>

AgeSpan ageSpan(int period0, int period1, const QString &calchourz, const QString &calchourv)
{
    // Takes the opening bound of the first month and the closing bound of the last: 201603 to
    // 201604 runs from 1 March to 1 May 2016.
    return {period0, period1, monthWindow(period0, calchourz, calchourv).t0,
            monthWindow(period1, calchourz, calchourv).t1};
}

QVector<AgeGuest> ageGuests(const db::ResultSet &rows)
{
    QVector<AgeGuest> guests;
    // Holds positions rather than pointers, because appending to guests may move its elements.
    QHash<qint64, qsizetype> index;
    for (const StayRow &r : stayRows(rows)) {
        const auto found = index.constFind(r.lnid);
        if (found == index.cend()) {
            index.insert(r.lnid, guests.size());
            guests.append({r.lnid, r.cfam, r.cimya, r.cotch, r.ddr, r.ttz, r.ttv, 0});
            continue;
        }
        AgeGuest &g = guests[*found];
        g.ttpf = std::min(g.ttpf, r.ttz);
        g.ttof = std::max(g.ttof, r.ttv);
    }
    // Ages wait until the rows are all merged, since a later row can still bring an earlier
    // arrival.
    for (AgeGuest &g : guests)
        g.age = age_years(g.ddr, g.ttpf.date());
    return guests;
}

QVector<AgeGuest> guestsAged(const QVector<AgeGuest> &guests, int a0, int a1)
{
    QVector<AgeGuest> kept;
    for (const AgeGuest &g : guests)
        if (g.ddr.isValid() && g.age >= a0 && g.age <= a1)
            kept.append(g);
    // Guests who compare equal by name keep the order in which they were first met.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const AgeGuest &a, const AgeGuest &b) { return comparePeople(a, b) < 0; });
    return kept;
}

QString ageStatPeriodText(int period0, int period1, int a0, int a1)
{
    return QStringLiteral("ПЕРИОД: %1 %2 - %3 %4. ВОЗРАСТ: %5 - %6.")
        .arg(periodMonthName(period0))
        .arg(periodYear(period0))
        .arg(periodMonthName(period1))
        .arg(periodYear(period1))
        .arg(a0)
        .arg(a1);
}

bool transferAgeStat(Spreadsheet &calc, const QVector<AgeGuest> &guests, int period0, int period1, int a0, int a1)
{
    const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
    QVector<SheetRow> cells;
    cells.reserve(guests.size());
    for (const AgeGuest &g : guests)
        cells.append({g.cfam, g.cimya, g.cotch, g.ddr.isValid() ? QVariant(g.ddr) : QVariant(), g.age, g.ttpf, g.ttof});
    calc.attach();
    calc.addWorkbook(reportTemplate(QStringLiteral("reports/vso.xlt")));
    calc.write(QStringLiteral("A1"), QStringLiteral("Возрастная статистика отдыхающих."));
    calc.write(QStringLiteral("A2"), ageStatPeriodText(period0, period1, a0, a1));
    calc.writeRows(QStringLiteral("A3"), {{QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
                                           QStringLiteral("Дата рожд."), QStringLiteral("Возраст"),
                                           QStringLiteral("Приезд"), QStringLiteral("Отъезд")}});
    writeModelRows(calc, 4, 7, cells);
    // The total goes right below the last guest: three guests fill rows 4 to 6 and it lands in A7;
    // with none it takes A4.
    calc.write(QStringLiteral("A%1").arg(4 + cells.size()), QStringLiteral("Итого: %1").arg(cells.size()));
    calc.selectCell(QStringLiteral("A4"));
    return calc.show();
}

bool ageStatReport(db::Connection &connection, Spreadsheet &calc, const AgeSpan &span, int a0, int a1)
{
    const auto answer = mainquery(connection, span.from, span.to);
    if (!answer)
        return false;
    return transferAgeStat(calc, guestsAged(ageGuests(*answer), a0, a1), span.period0, span.period1, a0, a1);
}
