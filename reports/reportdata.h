#pragma once
// What the spreadsheet reports share: where their templates are, the check of a period
// the clerk gave, and the server's rows of the stays (with their guests and vouchers)
// that overlap a window of time (procedure mainquery).

#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// A report template: `name` is "statistics.xlt", or "reports/opp0.xlt" for those kept in the
// reports folder; both beside the program.
QString reportTemplate(const QString &name);

// Why a period of two date boxes cannot be reported on (an empty box, an end before the
// start), or an empty text when it can.
QString periodProblem(const QVariant &first, const QVariant &last);

// Orders names as the desk reads them (Russian alphabet, case ignored): < 0, 0, > 0.
int compareNames(const QString &a, const QString &b);
// Orders two rows of people (fields cfam, cimya, cotch) by surname, first name, patronymic.
template <typename Row>
int comparePeople(const Row &a, const Row &b)
{
    if (const int c = compareNames(a.cfam, b.cfam))
        return c;
    if (const int c = compareNames(a.cimya, b.cimya))
        return c;
    return compareNames(a.cotch, b.cotch);
}

// The rows of mainquery from `from` to `to`; nothing when the call failed (ErrLog has
// been told).
std::optional<db::ResultSet> mainquery(db::Connection &connection, const QDateTime &from, const QDateTime &to);
