/*
 * Holds the one shared object of program-wide values and the small rules for writing into shared
 * rows. The moment helpers take the check-in and check-out hours from that object, so the site
 * constants must be loaded before they run: with an hour text that cannot be read, the moment
 * comes out invalid.
 */
#include "core/globals.h"

#include "core/proc_cs.h"

QString nameOf(Named name)
{
    // Indexed by the enumerator's number, so the order here must stay that of Named.
    static const char *const names[kNamedCount] = {
        "statdate0", "statdate1", "gstatdate0", "gstatdate1", "jdate0", "jdate1", "m_ddr",  "m_ddub", "m_ddn", "m_ddk",
        "m_ttn",     "m_ttk",     "m_ddp",      "m_ddo",      "m_ttp",  "m_tto",  "m_ttpf", "m_ttof", "m_ttz", "m_ttv"};
    return QString::fromLatin1(names[int(name)]);
}

std::optional<Named> pickerSlot(const QString &column)
{
    for (int n = int(Named::m_ddr); n < kNamedCount; ++n)
        if (nameOf(Named(n)) == QStringLiteral("m_") + column)
            return Named(n);
    return std::nullopt;
}

Globals &globals()
{
    static Globals g;
    return g;
}

// Assigning a fresh object also drops the connection pointer, the site hours and the account, so
// whatever start-up loads has to be set after this call.
void Globals::reset(const QDate &today)
{
    *this = Globals();
    const QDate end = today.addMonths(3); // QDate keeps the day number or takes the month's last
    setValue(Named::statdate0, today);
    setValue(Named::statdate1, end);
    setValue(Named::gstatdate0, today);
    setValue(Named::gstatdate1, end);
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
