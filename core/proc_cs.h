#pragma once
// Shared conversions: dates and moments in the text forms the server receives, the
// missing-value test, and the moment rule for starts and ends of stays and bookings.
//
// Moments are wall-clock values: every QDateTime of the program is kept in UTC so that
// no time-zone rule of the machine (daylight saving) can shift or refuse one.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// "YYYY-MM-DD", or "NULL" for an empty date.
QString DateFoxMysql(const QDate &date);
// "YYYY-MM-DD HH:MM:SS", or "NULL" for an empty moment.
QString TimeFoxMysql(const QDateTime &moment);
// True when the value counts as not filled in: null, blank text, 0, an empty date or
// moment, false.
bool pusto(const QVariant &value);

// The moment of a date at a time of day.
QDateTime wallClock(const QDate &date, const QTime &time);
// This machine's date and time now, as a wall-clock moment.
QDateTime nowMoment();

// Start moment: the date at the check-in hour.
QDateTime startMoment(const QDate &date, const QString &calchourz);
// End moment: the day after the date at the check-out hour; a leading "-" makes the hour
// an offset back from that midnight ("-02:00:00" gives 22:00 of the date itself).
QDateTime endMoment(const QDate &date, const QString &calchourv);

// The first `count` characters of a text as the server counts them: a four-byte character
// (two UTF-16 units) is one, and is never split.
QString leftCharacters(const QString &text, int count);

// The text without the blanks at its end (codes of buildings and rooms as they are stored).
QString rtrim(const QString &text);

// Dates and moments as shown to the clerk: dd.mm.yyyy and dd.mm.yyyy HH:MM:SS.
QString showDate(const QDate &date);
QString showMoment(const QDateTime &moment);
// Reads "dd.mm.yyyy"; an invalid date when the text is not one.
QDate readDate(const QString &text);
// Reads "dd.mm.yyyy HH:MM:SS" (or a date alone, at midnight); invalid when not one.
QDateTime readMoment(const QString &text);

// The first and the last day of a month; a month outside 1 to 12 gives the empty date.
QDate first_day(int month, int year);
QDate last_day(int month, int year);
// Whole years of age at `at`, from -1 (before the birth) to 100 (100 and more, or no birth
// date); the age goes up on the birthday, on 28.02 for the born on 29.02 in other years.
int age_years(const QDate &birth, const QDate &at);
