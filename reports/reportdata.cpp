/*
 * Holds the steps reports share before they fill a workbook: finding the template, checking the
 * period, ordering names and calling mainquery.
 */
#include "reports/reportdata.h"

#include "core/proc_cs.h"
#include "core/programfile.h"

#include <QCollator>
#include <QLocale>

QString reportTemplate(const QString &name)
{
    return programFile(name);
}

QString periodProblem(const QVariant &first, const QVariant &last)
{
    // Validity is tested before the order, since comparing invalid dates would mean nothing. Equal
    // dates pass as a one-day period.
    if (pusto(first) || pusto(last) || !first.toDate().isValid() || !last.toDate().isValid())
        return QStringLiteral("Введите начальную и конечную даты.");
    if (last.toDate() < first.toDate())
        return QStringLiteral("Конечная дата раньше начальной.");
    return {};
}

int compareNames(const QString &a, const QString &b)
{
    // Built on the first call and reused, as sorting compares many times.
    static const QCollator names = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return names.compare(a, b);
}

std::optional<db::ResultSet> mainquery(db::Connection &connection, const QDateTime &from, const QDateTime &to)
{
    const db::QueryResult r =
        connection.exec(QStringLiteral("CALL mainquery(?, ?)"), {db::Param::moment(from), db::Param::moment(to)});
    if (!r.ok)
        return std::nullopt;
    return r.first();
}
