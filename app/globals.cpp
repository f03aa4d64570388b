/*
 * Holds the one Globals object, resets it to a three-month working period, and replaces a table's
 * contents with a single row.
 */
#include "app/globals.h"

Globals &globals()
{
    static Globals g;
    return g;
}

// Drops all earlier values, the connection pointer included, so call it before setting others.
// From 30 November the period ends on the last day of February.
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
