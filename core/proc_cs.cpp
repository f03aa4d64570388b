/*
 * Converts dates, moments and texts between screen, server and calculation. Moments are built
 * through wallClock, which marks the clock reading as UTC so that no daylight-saving change can
 * shift it or make it invalid. Bad input yields an invalid date or moment that passes through the
 * later steps and ends as empty text or NULL.
 */
#include "core/proc_cs.h"

#include "core/money.h"

#include <QRegularExpression>


// Neither the date nor NULL carries quotes.
QString DateFoxMysql(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("NULL");
}

QString TimeFoxMysql(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : QStringLiteral("NULL");
}

// Emptiness depends on the type: blank text, false, an invalid date and a zero number or amount
// all count, so an entered 0 cannot be told from nothing entered.
bool pusto(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // Only these four characters are blank; a non-breaking space makes the text count as
        // filled.
        for (QChar c : text)
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                return false;
        return true;
    }
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() == 0.0;
    default:
        return value.metaType() == QMetaType::fromType<Money>() && value.value<Money>() == Money();
    }
}

QString leftCharacters(const QString &text, int count)
{
    qsizetype end = 0;
    // A surrogate pair is one character of two units, so the cut never splits it; a lone surrogate
    // counts as one.
    for (int n = 0; n < count && end < text.size(); ++n)
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    return text.left(end);
}

QString rtrim(const QString &text)
{
    qsizetype n = text.size();
    // Only blanks are cut; a trailing tab or line break stays, unlike with trimmed().
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

QDateTime wallClock(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QDateTime nowMoment()
{
    // The clock is read once, so date and time belong together even at midnight; the milliseconds
    // are dropped.
    const QDateTime local = QDateTime::currentDateTime();
    const QTime t = local.time();
    return wallClock(local.date(), QTime(t.hour(), t.minute(), t.second()));
}

namespace {
// A signed "[-]HH:MM:SS" offset in seconds, the seconds optional as the server's procedures
// take them; false when the text is not one.
bool readOffset(const QString &hms, qint64 *seconds)
{
    QString text = hms.trimmed();
    // The minus is taken off first and applied to the total, so "-00:30" keeps its sign although
    // its hours are 0.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    QStringList parts = text.split(u':');
    if (parts.size() == 2)
        parts << QStringLiteral("0");
    if (parts.size() != 3)
        return false;
    qint64 total = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0)
            return false;
        // "14:00" gives 14, 840, then 50400 seconds. The parts have no upper limit, so "26:00:00"
        // reaches into the next day.
        total = total * 60 + n;
    }
    *seconds = negative ? -total : total;
    return true;
}

QDateTime offsetFromMidnight(const QDate &day, const QString &hms)
{
    qint64 seconds = 0;
    if (!day.isValid() || !readOffset(hms, &seconds))
        return {};
    // Seconds are added to midnight rather than set as a time of day, because a negative offset
    // must land on the day before.
    return wallClock(day, QTime(0, 0)).addSecs(seconds);
}
} // namespace

QDateTime startMoment(const QDate &date, const QString &calchourz)
{
    return offsetFromMidnight(date, calchourz);
}

QDateTime endMoment(const QDate &date, const QString &calchourv)
{
    // For 01.05 an hour of "12:00:00" gives 02.05 12:00, and "-01:00:00" gives 01.05 23:00.
    return date.isValid() ? offsetFromMidnight(date.addDays(1), calchourv) : QDateTime();
}

QString showDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString showMoment(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

QDate readDate(const QString &text)
{
    // Digits only: the date reader alone would take a signed year ("05.01.-2016") for a date
    // before the era, which no server column holds.
    static const QRegularExpression form(QStringLiteral("\\A[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}\\z"));
    const QString t = text.trimmed();
    // The pattern checks only the form; the date reader still rejects impossible days such as
    // 31.02.2030.
    return form.match(t).hasMatch() ? QDate::fromString(t, QStringLiteral("dd.MM.yyyy")) : QDate();
}

QDateTime readMoment(const QString &text)
{
    const QString t = text.trimmed();
    // Up to ten characters is a date alone and means its midnight. Anything longer needs a full
    // HH:mm:ss after the date, else the moment is invalid.
    if (t.size() <= 10)
        return wallClock(readDate(t), QTime(0, 0));
    const QDate date = readDate(t.left(10));
    const QTime time = QTime::fromString(t.mid(10).trimmed(), QStringLiteral("HH:mm:ss"));
    return wallClock(date, time);
}

QDate first_day(int month, int year)
{
    if (month < 1 || month > 12)
        return {};
    return QDate(year, month, 1);
}

QDate last_day(int month, int year)
{
    // The day before the next month's first, which settles leap years: for February 2028, 01.03
    // less one day is 29.02.
    const QDate first = first_day(month, year);
    return first.isValid() ? first.addMonths(1).addDays(-1) : QDate();
}

int age_years(const QDate &birth, const QDate &at)
{
    // The empty date is earlier than every date.
    if (!birth.isValid())
        return 100;
    if (!at.isValid())
        return -1;
    // Finds the first birthday after `at` and steps back one: born 10.05.2000, on 09.05.2020 the
    // 20th is still ahead, so the age is 19. Each birthday is counted from the birth date itself,
    // so 29.02 becomes 28.02 only in common years. A birth after `at` gives -1, and ages above 100
    // are held at 100.
    for (int i = 0; i <= 100; ++i)
        if (birth.addMonths(12 * i) > at)
            return i - 1;
    return 100;
}
