/*
 * Checks, normalises, loads and stores the two site hours. checkedHours() stands between the typed
 * text and storeSiteHours(): it pads both hours to a fixed width, on which the slicing in
 * secondsOf() and the comparison as text depend. Loading and storing check nothing themselves, so
 * a typed value has to pass checkedHours() first.
 */
#include "core/constants.h"

#include "core/fields/const.h"

using namespace fields;

namespace {
// The number a text starts with, after any blanks; 0 when it starts with no digit.
int leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    int n = 0;
    // The bound keeps a long run of digits from overflowing the int: "99999" stops at 9999, which
    // is still out of range for each caller.
    for (; i < text.size() && text[i].isDigit() && n < 1000; ++i)
        n = n * 10 + text[i].digitValue();
    return n;
}

// The seconds of a normalised HH:MM:SS from midnight.
int secondsOf(const QString &hour)
{
    return hour.left(2).toInt() * 3600 + hour.mid(3, 2).toInt() * 60 + hour.mid(6, 2).toInt();
}
} // namespace

std::optional<QString> normalisedHour(const QString &typed)
{
    const qsizetype first = typed.indexOf(u':');
    const qsizetype second = first < 0 ? -1 : typed.indexOf(u':', first + 1);
    const QStringView text(typed);
    const int hours = leadingNumber(first < 0 ? text : text.left(first));
    // Only two characters are looked at, and a missing part is 0: "7: 5:3 " gives 07:05:03, and
    // "7" gives 07:00:00.
    const int minutes = first < 0 ? 0 : leadingNumber(text.mid(first + 1, 2));
    const int seconds = second < 0 ? 0 : leadingNumber(text.mid(second + 1, 2));
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

std::optional<SiteHours> checkedHours(const QString &checkIn, const QString &checkOut, bool minus)
{
    const std::optional<QString> in = normalisedHour(checkIn);
    std::optional<QString> out = normalisedHour(checkOut);
    if (!in || !out)
        return std::nullopt;
    // A signed hour counts back from the midnight after the last day: a one-day stay must
    // still end after it began that day.
    if (minus && 24 * 3600 - secondsOf(*out) <= secondsOf(*in))
        return std::nullopt;
    // The sign goes on only now, because secondsOf() counts its positions from an unsigned hour.
    if (minus)
        out->prepend(u'-');
    // With zero padding, text order is time order, so equal hours are refused as well. A signed
    // hour passes because "-" sorts before the digits.
    if (QString::compare(*out, *in, Qt::CaseSensitive) >= 0)
        return std::nullopt;
    return SiteHours{*in, *out};
}

QString shownHour(const QString &stored)
{
    return stored.startsWith(u'-') ? stored.mid(1) : stored;
}

std::optional<SiteHours> readSiteHours(db::Connection &connection)
{
    const db::QueryResult r =
        connection.exec(QStringLiteral("SELECT calchourz, calchourv FROM `const` ORDER BY id LIMIT 1"));
    if (!r.ok || r.first().isEmpty())
        return std::nullopt;
    return SiteHours{r.first().value(0, const_::calchourz).toString(),
                     r.first().value(0, const_::calchourv).toString()};
}

bool storeSiteHours(db::Connection &connection, const SiteHours &hours)
{
    // One statement sets both columns, so the pair is not stored by halves.
    return connection
        .exec(QStringLiteral("UPDATE `const` SET calchourz = ?, calchourv = ?"),
              {db::Param::text(hours.calchourz), db::Param::text(hours.calchourv)})
        .ok;
}
