#include "core/globals.h"

#include "core/proc_cs.h"

Globals &globals()
{
    static Globals g;
    return g;
}

void Globals::reset(const QDate &today)
{
    *this = Globals();
    const QDate end = today.addMonths(3); // QDate keeps the day number or takes the month's last
    setValue(QStringLiteral("statdate0"), today);
    setValue(QStringLiteral("statdate1"), end);
    setValue(QStringLiteral("gstatdate0"), today);
    setValue(QStringLiteral("gstatdate1"), end);
}

void handOver(RowSet &table, const QVariantHash &row)
{
    table.clearFilter();
    table.deleteAll();
    table.appendRow(row);
}

void followStartDate(RowSet &set, const QString &dateField, const QString &momentField)
{
    const QDate d = set.value(dateField).toDate();
    set.setValue(momentField, d.isValid() ? QVariant(startMoment(d, globals().calchourz)) : QVariant());
}

void followEndDate(RowSet &set, const QString &dateField, const QString &momentField)
{
    const QDate d = set.value(dateField).toDate();
    set.setValue(momentField, d.isValid() ? QVariant(endMoment(d, globals().calchourv)) : QVariant());
}
