// Dates and moments in the server's text forms, the missing-value test, month bounds, ages,
// the moment rule with a signed check-out hour, and the working-period defaults. The machine
// is put in a zone with daylight saving: no conversion may shift a moment by it.
#include "core/globals.h"
#include "core/proc_cs.h"

#include <QtTest>

#include <ctime>

// Feeds fixed dates, hours and typed texts to the date functions and mostly compares the server
// text that comes out, so an invalid result shows as NULL and one comparison covers good and bad
// input. Moments carry the wall-clock reading under a UTC label, which keeps the machine's zone
// out of their arithmetic. The zone is set once before the other tests, because the
// daylight-saving checks prove something only where clocks change. A method ending in _data fills
// the rows for the test it is named after, which then runs once per row. The working-period test
// alone changes globals().
class DatesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void serverTexts();
    void pusto_data();
    void pusto();
    void monthBounds_data();
    void monthBounds();
    void ages_data();
    void ages();
    void moments_data();
    void moments();
    void typedTexts_data();
    void typedTexts();
    void momentsKeepWallClockAcrossDaylightSaving();
    void nowIsTheLocalWallClock();
    void workingPeriodDefaults_data();
    void workingPeriodDefaults();
    void pickerSlotsOfColumns();
};

void DatesTest::initTestCase()
{
    // The C library may already have read the zone, so tzset makes it read TZ again. Without
    // daylight saving in force the later checks would pass and prove nothing; in July this zone is
    // two hours ahead of UTC, hence 7200 seconds.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCOMPARE(QDateTime(QDate(2016, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200); // the zone took effect
}

void DatesTest::serverTexts()
{
    QCOMPARE(DateFoxMysql(QDate(2016, 1, 5)), QStringLiteral("2016-01-05"));
    QCOMPARE(DateFoxMysql(QDate(2016, 12, 31)), QStringLiteral("2016-12-31"));
    QCOMPARE(TimeFoxMysql(wallClock(QDate(2016, 1, 5), QTime(14, 0))), QStringLiteral("2016-01-05 14:00:00"));
    QCOMPARE(TimeFoxMysql(wallClock(QDate(2016, 1, 5), QTime(13, 5, 9))), QStringLiteral("2016-01-05 13:05:09"));
    // Midnight is written out in full and not shortened to a bare date.
    QCOMPARE(TimeFoxMysql(wallClock(QDate(2016, 1, 5), QTime(0, 0))), QStringLiteral("2016-01-05 00:00:00"));
    QCOMPARE(TimeFoxMysql(wallClock(QDate(2016, 1, 5), QTime(23, 59, 59))), QStringLiteral("2016-01-05 23:59:59"));
    // Missing values give the bare word NULL. The other results hold no quotes either, so a caller
    // that builds a statement from them has to add quotes to a date but not to NULL.
    QCOMPARE(DateFoxMysql(QDate()), QStringLiteral("NULL"));
    QCOMPARE(TimeFoxMysql(QDateTime()), QStringLiteral("NULL"));
    QCOMPARE(TimeFoxMysql(QVariant().toDateTime()), QStringLiteral("NULL"));
    QCOMPARE(DateFoxMysql(QVariant().toDate()), QStringLiteral("NULL"));
    // As the clerk sees them: dd.mm.yyyy and a 24-hour clock with seconds.
    QCOMPARE(showDate(QDate(2016, 1, 5)), QStringLiteral("05.01.2016"));
    QCOMPARE(showMoment(wallClock(QDate(2016, 1, 5), QTime(14, 5, 9))), QStringLiteral("05.01.2016 14:05:09"));
}

// What counts as missing depends on the type held: text of nothing but white space, a number or an
// amount of zero, an invalid date or moment, and false.
void DatesTest::pusto_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("missing");
    QTest::newRow("null") << QVariant() << true;
    QTest::newRow("three blanks") << QVariant(QStringLiteral("   ")) << true;
    QTest::newRow("empty text") << QVariant(QString()) << true;
    QTest::newRow("tabs and line ends") << QVariant(QStringLiteral(" \t\r\n")) << true;
    QTest::newRow("number 0") << QVariant(0) << true;
    QTest::newRow("whole 0 from the server") << QVariant(qint64(0)) << true;
    QTest::newRow("decimal 0") << QVariant(0.0) << true;
    QTest::newRow("empty date") << QVariant(QDate()) << true;
    QTest::newRow("empty moment") << QVariant(QDateTime()) << true;
    QTest::newRow("false") << QVariant(false) << true;
    // Text is judged by its characters and not by its value, so "0" is present although the number
    // 0 is missing.
    QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("number 1") << QVariant(1) << false;
    QTest::newRow("negative") << QVariant(-2) << false;
    QTest::newRow("decimal 0.01") << QVariant(0.01) << false;
    QTest::newRow("money 0.00") << QVariant::fromValue(Money()) << true;
    QTest::newRow("money 0.01") << QVariant::fromValue(Money::fromKopecks(1)) << false;
    QTest::newRow("text with a letter") << QVariant(QStringLiteral("  А ")) << false;
    QTest::newRow("a date") << QVariant(QDate(2016, 1, 5)) << false;
    // A moment is judged by whether it is valid, so one at midnight is present even though its
    // time is all zeros.
    QTest::newRow("a moment") << QVariant(wallClock(QDate(2016, 1, 5), QTime(0, 0))) << false;
    QTest::newRow("true") << QVariant(true) << false;
}

void DatesTest::pusto()
{
    QFETCH(QVariant, value);
    QFETCH(bool, missing);
    // Inside the class the plain name would mean this test method, so :: is needed to reach the
    // function.
    QCOMPARE(::pusto(value), missing);
}

void DatesTest::monthBounds_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("February of a leap year") << 2 << 2016 << QDate(2016, 2, 1) << QDate(2016, 2, 29);
    QTest::newRow("February of another year") << 2 << 2015 << QDate(2015, 2, 1) << QDate(2015, 2, 28);
    // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
    QTest::newRow("February of 1900") << 2 << 1900 << QDate(1900, 2, 1) << QDate(1900, 2, 28);
    QTest::newRow("February of 2000") << 2 << 2000 << QDate(2000, 2, 1) << QDate(2000, 2, 29);
    QTest::newRow("December") << 12 << 2016 << QDate(2016, 12, 1) << QDate(2016, 12, 31);
    QTest::newRow("January") << 1 << 2016 << QDate(2016, 1, 1) << QDate(2016, 1, 31);
    QTest::newRow("April") << 4 << 2016 << QDate(2016, 4, 1) << QDate(2016, 4, 30);
    // A month outside 1 to 12 gives an invalid date from both functions and does not run over into
    // the neighbouring year.
    QTest::newRow("month 0") << 0 << 2016 << QDate() << QDate();
    QTest::newRow("month 13") << 13 << 2016 << QDate() << QDate();
}

void DatesTest::monthBounds()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QCOMPARE(first_day(month, year), first);
    QCOMPARE(last_day(month, year), last);
}

void DatesTest::ages_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("at");
    QTest::addColumn<int>("age");
    // In a common year a birthday on 29.02 counts from 28.02, so 28.02.2001 already gives 1. 2004
    // has its own 29.02, so the day before it still gives 3 and not 4.
    QTest::newRow("born 29.02, on 28.02 of a common year") << QDate(2000, 2, 29) << QDate(2001, 2, 28) << 1;
    QTest::newRow("born 29.02, on 27.02 of a common year") << QDate(2000, 2, 29) << QDate(2001, 2, 27) << 0;
    QTest::newRow("born 29.02, on 28.02 of a leap year") << QDate(2000, 2, 29) << QDate(2004, 2, 28) << 3;
    QTest::newRow("born 29.02, on 29.02 of a leap year") << QDate(2000, 2, 29) << QDate(2004, 2, 29) << 4;
    QTest::newRow("on the birthday") << QDate(1980, 1, 5) << QDate(2016, 1, 5) << 36;
    QTest::newRow("the day before it") << QDate(1980, 1, 5) << QDate(2016, 1, 4) << 35;
    QTest::newRow("the day of birth") << QDate(2016, 1, 5) << QDate(2016, 1, 5) << 0;
    // Any date before the birth would be less than a full year, so -1 keeps it apart from the 0 of
    // the first year of life.
    QTest::newRow("before the birth") << QDate(2016, 1, 5) << QDate(2016, 1, 4) << -1;
    QTest::newRow("99 and a day short of 100") << QDate(1916, 1, 5) << QDate(2016, 1, 4) << 99;
    QTest::newRow("100 on the day") << QDate(1916, 1, 5) << QDate(2016, 1, 5) << 100;
    // The result stops at 100: 1896 to 2016 is 120 full years and still gives 100. A missing birth
    // date gives 100 too, so a caller cannot tell the two apart by the result.
    QTest::newRow("120 years back") << QDate(1896, 1, 5) << QDate(2016, 1, 5) << 100;
    QTest::newRow("no birth date") << QDate() << QDate(2016, 1, 5) << 100;
    // With no day to count to, the answer is the same -1 as for a date before the birth.
    QTest::newRow("no date of the age") << QDate(1980, 1, 5) << QDate() << -1;
}

void DatesTest::ages()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, at);
    QFETCH(int, age);
    QCOMPARE(age_years(birth, at), age);
}

// The start is the date plus calchourz; the end is the midnight after the date plus the signed
// calchourv. With -02:00:00 that midnight, 06.01 00:00, goes back to 05.01 22:00, so a minus keeps
// the end within the last day.
void DatesTest::moments_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("calchourz");
    QTest::addColumn<QString>("calchourv");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("usual hours") << QDate(2016, 1, 5) << "14:00:00" << "12:00:00" << "2016-01-05 14:00:00"
                                 << "2016-01-06 12:00:00";
    QTest::newRow("negative check-out") << QDate(2016, 1, 5) << "14:00:00" << "-02:00:00" << "2016-01-05 14:00:00"
                                        << "2016-01-05 22:00:00";
    // The day is added before the hour is taken off: 29.02 becomes 01.03 00:00, and one second
    // less is 29.02 23:59:59.
    QTest::newRow("negative, over the month's end") << QDate(2016, 2, 29) << "08:30:15" << "-00:00:01"
                                                    << "2016-02-29 08:30:15" << "2016-02-29 23:59:59";
    QTest::newRow("over the year's end") << QDate(2016, 12, 31) << "00:00:00" << "00:00:00" << "2016-12-31 00:00:00"
                                         << "2017-01-01 00:00:00";
    // The blank in front of the minus must not hide the sign, or the end would fall on 06.01
    // 02:00.
    QTest::newRow("blanks around the hours") << QDate(2016, 1, 5) << " 14:00:00 " << " -02:00:00" << "2016-01-05 14:00:00"
                                             << "2016-01-05 22:00:00";
    QTest::newRow("no date") << QDate() << "14:00:00" << "12:00:00" << "NULL" << "NULL";
    // An empty hour gives no moment at all; it is not taken for midnight.
    QTest::newRow("no hours (no constants row)") << QDate(2016, 1, 5) << "" << "" << "NULL" << "NULL";
    // Missing seconds count as 0, but minutes are required: "14" in the last row is no hour and
    // gives NULL.
    QTest::newRow("hours without seconds") << QDate(2016, 1, 5) << "14:00" << "-02:00" << "2016-01-05 14:00:00"
                                           << "2016-01-05 22:00:00";
    QTest::newRow("not an hour") << QDate(2016, 1, 5) << "14" << "noon" << "NULL" << "NULL";
}

void DatesTest::moments()
{
    QFETCH(QDate, date);
    QFETCH(QString, calchourz);
    QFETCH(QString, calchourv);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QCOMPARE(TimeFoxMysql(startMoment(date, calchourz)), start);
    QCOMPARE(TimeFoxMysql(endMoment(date, calchourv)), end);
}

void DatesTest::typedTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("date");   // readDate's, as the server gets it
    QTest::addColumn<QString>("moment"); // readMoment's
    // A date alone is enough for readMoment, which sets it to midnight. The reverse does not hold:
    // readDate refuses a text with a time and does not cut the time off.
    QTest::newRow("date") << "05.01.2016" << "2016-01-05" << "2016-01-05 00:00:00";
    QTest::newRow("blanks around") << " 05.01.2016 " << "2016-01-05" << "2016-01-05 00:00:00";
    QTest::newRow("moment") << "05.01.2016 13:05:09" << "NULL" << "2016-01-05 13:05:09";
    // A day the calendar lacks is refused and not rolled over to 01.03.
    QTest::newRow("no such day") << "30.02.2016" << "NULL" << "NULL";
    // Found by fuzzing: the year's sign was taken, and a date before the era sent on.
    QTest::newRow("signed year") << "05.01.-2016" << "NULL" << "NULL";
    QTest::newRow("plus-signed year") << "05.01.+2016" << "NULL" << "NULL";
    // "-201" is four characters long, just like a year, so a check of the length alone would let
    // it through.
    QTest::newRow("signed year, moment") << "05.01.-201 13:05:09" << "NULL" << "NULL";
    QTest::newRow("one-digit day") << "5.01.2016" << "NULL" << "NULL";
    // Unicode counts these as decimal digits, so a general digit test would accept them; only 0 to
    // 9 may pass.
    QTest::newRow("other digits") << "٠٥.٠١.٢٠١٦" << "NULL" << "NULL";
}

void DatesTest::typedTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, date);
    QFETCH(QString, moment);
    QCOMPARE(DateFoxMysql(readDate(typed)), date);
    QCOMPARE(TimeFoxMysql(readMoment(typed)), moment);
}

void DatesTest::momentsKeepWallClockAcrossDaylightSaving()
{
    // 27.03.2016 02:00-03:00 does not exist in this zone; 30.10.2016 02:00-03:00 happens twice.
    const QDateTime gap = startMoment(QDate(2016, 3, 27), QStringLiteral("02:30:00"));
    QCOMPARE(TimeFoxMysql(gap), QStringLiteral("2016-03-27 02:30:00"));
    QCOMPARE(showMoment(gap), QStringLiteral("27.03.2016 02:30:00"));
    QCOMPARE(readMoment(QStringLiteral("27.03.2016 02:30:00")), gap);
    QCOMPARE(TimeFoxMysql(endMoment(QDate(2016, 10, 29), QStringLiteral("02:30:00"))),
             QStringLiteral("2016-10-30 02:30:00"));
    // This reaches the gap from behind: 28.03 00:00 less 21:30 is 27.03 02:30 by the wall clock.
    // In local time that day has only 23 hours, and the same subtraction would end at 01:30.
    QCOMPARE(TimeFoxMysql(endMoment(QDate(2016, 3, 27), QStringLiteral("-21:30:00"))),
             QStringLiteral("2016-03-27 02:30:00"));
    // A stay over the change of clocks lasts what the wall clock says: 22 hours, not 21.
    const QDateTime in = startMoment(QDate(2016, 3, 26), QStringLiteral("14:00:00"));
    const QDateTime out = endMoment(QDate(2016, 3, 26), QStringLiteral("12:00:00"));
    // Ten hours up to midnight and twelve after it make 22.
    QCOMPARE(in.secsTo(out), qint64(22 * 3600));
    // Adding seconds follows the wall clock as well: midnight plus 2:30 is 02:30, where local time
    // would jump to 03:30.
    QCOMPARE(wallClock(QDate(2016, 3, 27), QTime(0, 0)).addSecs(2 * 3600 + 1800), gap);
}

void DatesTest::nowIsTheLocalWallClock()
{
    // The clock is read before and after the call, so the test holds even if a second or a day
    // turns over in between.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = nowMoment();
    const QDateTime after = QDateTime::currentDateTime();
    // The label is UTC but the digits are local. A true UTC reading would lie one or two hours
    // behind in this zone and fall below the lower bound.
    QCOMPARE(now.timeSpec(), Qt::UTC);
    QCOMPARE(now.time().msec(), 0);
    // nowMoment has no milliseconds, so the lower bound must drop them too: if before is
    // 12:00:00.700, now may be 12:00:00.000 and would seem earlier. The upper bound can keep its
    // own.
    const QDateTime low = wallClock(before.date(), QTime(before.time().hour(), before.time().minute(),
                                                         before.time().second()));
    const QDateTime high = wallClock(after.date(), after.time());
    QVERIFY2(low <= now && now <= high, qPrintable(TimeFoxMysql(now)));
}

// The period ends three months after today, and a day the target month lacks becomes its last one:
// 31.08 would give 31.11 and ends on 30.11.
void DatesTest::workingPeriodDefaults_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("end");
    QTest::newRow("31.08 gives 30.11") << QDate(2016, 8, 31) << QDate(2016, 11, 30);
    QTest::newRow("30.11 gives 28.02") << QDate(2016, 11, 30) << QDate(2017, 2, 28);
    QTest::newRow("30.11 before a leap year gives 29.02") << QDate(2015, 11, 30) << QDate(2016, 2, 29);
    QTest::newRow("05.01 gives 05.04") << QDate(2016, 1, 5) << QDate(2016, 4, 5);
    QTest::newRow("over the year's end") << QDate(2016, 12, 31) << QDate(2017, 3, 31);
}

void DatesTest::workingPeriodDefaults()
{
    QFETCH(QDate, today);
    QFETCH(QDate, end);
    Globals &g = globals();
    // A picker slot and an hour are filled first, so the checks for emptiness below prove that
    // reset clears them and not merely that nothing had set them.
    g.setValue(Named::m_ddn, QDate(2000, 1, 1));
    g.calchourz = QStringLiteral("14:00:00");
    g.reset(today);
    QCOMPARE(g.statdate0(), today);
    QCOMPARE(g.statdate1(), end);
    QCOMPARE(g.gstatdate0(), today);
    QCOMPARE(g.gstatdate1(), end);
    QCOMPARE(g.q, 7);
    QCOMPARE(g.months.size(), 12);
    QCOMPARE(g.months.first(), QStringLiteral("ЯНВАРЬ"));
    QCOMPARE(g.months.last(), QStringLiteral("ДЕКАБРЬ"));
    QCOMPARE(g.weekdays, (QStringList{"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"}));
    // The picker slots and the constants start empty.
    for (int slot = int(Named::m_ddr); slot < kNamedCount; ++slot)
        QVERIFY2(::pusto(g.value(Named(slot))), qPrintable(nameOf(Named(slot))));
    QVERIFY(g.calchourz.isEmpty());
}

// A grid column's picker slot is the slot of its name; the working periods and the other
// columns have none.
void DatesTest::pickerSlotsOfColumns()
{
    QStringList names;
    for (int n = 0; n < kNamedCount; ++n)
        names << nameOf(Named(n));
    // The list fixes the order of the slots as well as their names. The loops that start at m_ddr
    // depend on that order, so a new slot must be entered here in its place.
    QCOMPARE(names, (QStringList{"statdate0", "statdate1", "gstatdate0", "gstatdate1", "jdate0", "jdate1", "m_ddr", "m_ddub", "m_ddn",
                                 "m_ddk", "m_ttn", "m_ttk", "m_ddp", "m_ddo", "m_ttp", "m_tto", "m_ttpf", "m_ttof",
                                 "m_ttz", "m_ttv"}));
    for (int n = int(Named::m_ddr); n < kNamedCount; ++n)
        QCOMPARE(pickerSlot(nameOf(Named(n)).mid(2)), std::optional(Named(n)));
    // "tatdate0" is "gstatdate0" without its first two characters, so a search that cut every name
    // without looking at its prefix would wrongly find it. "m_ddr" shows that the prefix must not
    // be given, and "DDN" that case counts.
    for (const char *column : {"tatdate0", "ckomn", "", "m_ddr", "DDN"})
        QVERIFY2(!pickerSlot(QString::fromLatin1(column)), column);
}

QTEST_GUILESS_MAIN(DatesTest)
#include "test_dates.moc"
