// The calendar pickers, driven offscreen: start values from the exchange slots, the
// write-back on close to every target set, and the window they open as.
#include "core/fields/bronir.h"
#include "core/fields/zasel.h"
#include "widgetsupport.h"

#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/calendar.h"
#include "core/rowset.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QtTest>

using namespace fields;

namespace {
// Expected moments are built with wallClock, whose values are marked UTC, as
// untouchedCloseWritesTheStartValue checks. The time defaults to midnight.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return wallClock(QDate(y, m, d), QTime(h, min, s));
}

// The slots are global to the process, so a value left by one test would become the start value of
// a picker in the next. An invalid QVariant stands for an empty slot.
void clearSlots()
{
    for (const Named slot : {Named::m_ddn, Named::m_ddk, Named::m_ttn, Named::m_ttk, Named::m_ddr, Named::statdate0})
        globals().setValue(slot, QVariant());
}
} // namespace

// Pickers read their start value from a global slot when built and write to their targets when
// closed. The tests therefore fill the slot first, then construct, then close and look.
class PickersTest : public QObject {
    Q_OBJECT

private slots:
    void init() { clearSlots(); }
    void calendarStartsFromTheSlot_data();
    void calendarStartsFromTheSlot();
    void calendarWritesEveryTargetSet();
    void untouchedCloseWritesTheStartValue();
    void timecalendarStartsFromTheSlot_data();
    void timecalendarStartsFromTheSlot();
    void timecalendarWritesSecondsAsSet();
    void timecalendar1RebuildsWithTheMoment();
    void pickersOpenAsTheDeskExpects();
    void pickForAFieldOpensModallyOnTheSlot();
};

void PickersTest::calendarStartsFromTheSlot_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QDate>("shown");
    QTest::newRow("date") << QVariant(QDate(2016, 1, 5)) << QDate(2016, 1, 5);
    // The time of day is dropped. Late evening on a leap day would reveal a shift to the next
    // date.
    QTest::newRow("moment") << QVariant(at(2016, 2, 29, 23, 30)) << QDate(2016, 2, 29);
    QTest::newRow("text dd.mm.yyyy") << QVariant(QStringLiteral("05.01.2016")) << QDate(2016, 1, 5);
    QTest::newRow("empty: today") << QVariant() << QDate::currentDate();
    // The text has the right form, but February has no 31st, so it counts as no date at all and is
    // not rolled over into March.
    QTest::newRow("not a date: today") << QVariant(QStringLiteral("31.02.2016")) << QDate::currentDate();
}

void PickersTest::calendarStartsFromTheSlot()
{
    QFETCH(QVariant, start);
    QFETCH(QDate, shown);
    // Filled before the picker is built: the selected date is checked without showing the dialog,
    // so the constructor must already have read the slot.
    globals().setValue(Named::m_ddn, start);
    calendar picker(Named::m_ddn);
    QCOMPARE(picker.calendarControl()->selectedDate(), shown);
    // The calendar page must be turned to the month of the start date too, not merely have that
    // date selected.
    QCOMPARE(picker.calendarControl()->yearShown(), shown.year());
    QCOMPARE(picker.calendarControl()->monthShown(), shown.month());
}

void PickersTest::calendarWritesEveryTargetSet()
{
    RowSet curbronir(QStringLiteral("curbronir"), {Field::date(QStringLiteral("ddk"))});
    curbronir.appendRow();
    curbronir.appendRow();
    // Of the two rows only the current one may be written, and row 1 is checked for staying null.
    curbronir.setCurrent(0);

    globals().setValue(Named::m_ddk, QDate(2016, 3, 1));
    calendar picker(Named::m_ddk);
    // The targets are independent of each other: a column in the current row of columnSet, a
    // moment variable and a date variable. Those that are set are all written on close.
    picker.myd_column = QStringLiteral("ddk");
    picker.columnSet = &curbronir;
    picker.mydt_var = Named::m_ttk;
    picker.myd_var = Named::m_ddn;
    picker.show();
    picker.calendarControl()->setSelectedDate(QDate(2016, 3, 8));
    picker.close();

    QCOMPARE(curbronir.value(0, bronir::ddk).toDate(), QDate(2016, 3, 8));
    QVERIFY(curbronir.value(1, bronir::ddk).isNull());
    // The date picker has no time to offer, so the moment variable gets 23:59:00 of the chosen
    // day.
    QCOMPARE(globals().value(Named::m_ttk).toDateTime(), at(2016, 3, 8, 23, 59, 0));
    QCOMPARE(globals().value(Named::m_ddn).toDate(), QDate(2016, 3, 8));
    QCOMPARE(globals().value(Named::m_ddk).toDate(), QDate(2016, 3, 1)); // not a target

    // Nothing set, nothing written.
    calendar bare(Named::m_ddk);
    bare.show();
    bare.calendarControl()->setSelectedDate(QDate(2017, 1, 1));
    bare.close();
    QCOMPARE(globals().value(Named::m_ddk).toDate(), QDate(2016, 3, 1));
    QCOMPARE(globals().value(Named::m_ddn).toDate(), QDate(2016, 3, 8));
}

void PickersTest::untouchedCloseWritesTheStartValue()
{
    // The same slot is both start and target, so closing untouched turns the text into a real
    // date.
    globals().setValue(Named::m_ddr, QStringLiteral("08.03.1970"));
    calendar picker(Named::m_ddr);
    picker.myd_var = Named::m_ddr;
    picker.show();
    picker.close();
    QCOMPARE(globals().value(Named::m_ddr), QVariant(QDate(1970, 3, 8)));

    globals().setValue(Named::m_ttn, at(2016, 1, 5, 14, 0, 0));
    timecalendar timePicker(Named::m_ttn);
    timePicker.mydt_var = Named::m_ttn;
    timePicker.myd_var = Named::m_ddn;
    timePicker.show();
    timePicker.close();
    QCOMPARE(globals().value(Named::m_ttn).toDateTime(), at(2016, 1, 5, 14, 0, 0));
    // The stored moment must keep its UTC mark as well as its clock reading, so that 14:00 is not
    // shifted by the local time zone.
    QCOMPARE(globals().value(Named::m_ttn).toDateTime().timeSpec(), Qt::UTC);
    QCOMPARE(globals().value(Named::m_ddn), QVariant(QDate(2016, 1, 5)));
}

void PickersTest::timecalendarStartsFromTheSlot_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QDateTime>("shown");
    QTest::newRow("moment") << QVariant(at(2016, 1, 5, 9, 5, 7)) << at(2016, 1, 5, 9, 5, 7);
    // A date without a time starts at midnight, so all three spinners show 0.
    QTest::newRow("date") << QVariant(QDate(2016, 1, 5)) << at(2016, 1, 5);
    QTest::newRow("text with time") << QVariant(QStringLiteral("31.12.2015 23:59:59")) << at(2015, 12, 31, 23, 59, 59);
    QTest::newRow("text dd.mm.yyyy") << QVariant(QStringLiteral("05.01.2016")) << at(2016, 1, 5);
}

void PickersTest::timecalendarStartsFromTheSlot()
{
    QFETCH(QVariant, start);
    QFETCH(QDateTime, shown);
    globals().setValue(Named::m_ttn, start);
    timecalendar picker(Named::m_ttn);
    QCOMPARE(picker.calendarControl()->selectedDate(), shown.date());
    QCOMPARE(picker.spnHours->value(), shown.time().hour());
    QCOMPARE(picker.spnMin->value(), shown.time().minute());
    QCOMPARE(picker.spnSec->value(), shown.time().second());
    // moment() puts the calendar date and the three spinners together again, and must give back
    // exactly the start value.
    QCOMPARE(picker.moment(), shown);
}

void PickersTest::timecalendarWritesSecondsAsSet()
{
    RowSet curzasel(QStringLiteral("curzasel"), {Field::moment(QStringLiteral("ttz"))});
    curzasel.appendRow();
    // Starts with 45 seconds so that the 0 set below is a real change, and a picker that kept the
    // old seconds would be noticed.
    globals().setValue(Named::m_ttk, at(2016, 1, 5, 12, 30, 45));
    timecalendar picker(Named::m_ttk);
    picker.mydt_column = QStringLiteral("ttz");
    picker.columnSet = &curzasel;
    picker.mydt_var = Named::m_ttk;
    picker.myd_var = Named::m_ddk;
    picker.show();
    picker.calendarControl()->setSelectedDate(QDate(2016, 1, 7));
    picker.spnHours->setValue(9);
    picker.spnMin->setValue(5);
    picker.spnSec->setValue(0);
    // The spinners pad to two digits, so 9 is shown as "09".
    QCOMPARE(picker.spnHours->text(), QStringLiteral("09"));
    QCOMPARE(picker.spnMin->text(), QStringLiteral("05"));
    QCOMPARE(picker.spnSec->text(), QStringLiteral("00"));
    picker.close();
    QCOMPARE(globals().value(Named::m_ttk).toDateTime(), at(2016, 1, 7, 9, 5, 0));
    QCOMPARE(showMoment(globals().value(Named::m_ttk).toDateTime()), QStringLiteral("07.01.2016 09:05:00"));
    QCOMPARE(globals().value(Named::m_ddk), QVariant(QDate(2016, 1, 7)));
    // Read without a row number, so this is the value in the set's current row, the one appended
    // above.
    QCOMPARE(curzasel.value(zasel::ttz).toDateTime(), at(2016, 1, 7, 9, 5, 0));
}

void PickersTest::timecalendar1RebuildsWithTheMoment()
{
    QVector<QDateTime> builds;
    QVariant slotAtBuild;
    // This picker takes its start moment directly and calls the given function on close. The
    // function also copies the slot, to show what it held at the time of the call.
    timecalendar1 picker(at(2016, 5, 1, 12, 0, 0), [&](const QDateTime &moment) {
        builds << moment;
        slotAtBuild = globals().value(Named::m_ttn);
    });
    picker.mydt_var = Named::m_ttn;
    QCOMPARE(picker.moment(), at(2016, 5, 1, 12, 0, 0));
    picker.show();
    // Showing the picker must not trigger a rebuild; it comes once, on close, with the hour
    // changed from 12 to 18.
    QVERIFY(builds.isEmpty());
    picker.spnHours->setValue(18);
    picker.close();
    QCOMPARE(builds, (QVector<QDateTime>{at(2016, 5, 1, 18, 0, 0)}));
    QCOMPARE(slotAtBuild.toDateTime(), at(2016, 5, 1, 18, 0, 0)); // written back first
}

void PickersTest::pickersOpenAsTheDeskExpects()
{
    calendar datePicker;
    timecalendar timePicker;
    for (QDialog *picker : std::initializer_list<QDialog *>{&datePicker, &timePicker}) {
        QVERIFY(picker->isModal());
        QCOMPARE(picker->windowTitle(), QStringLiteral("Календарь"));
        const Qt::WindowFlags flags = picker->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(picker->minimumSize(), picker->maximumSize()); // fixed border
        const QPoint screenCentre = picker->screen()->availableGeometry().center();
        // A few pixels of tolerance allow for rounding and for the window frame when centring.
        QVERIFY((picker->frameGeometry().center() - screenCentre).manhattanLength() <= 4);
        picker->close();
    }
    QCOMPARE(datePicker.calendarControl()->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(timePicker.calendarControl()->firstDayOfWeek(), Qt::Monday);

    const QList<QPair<QSpinBox *, int>> spinners{{timePicker.spnHours, 23}, {timePicker.spnMin, 59}, {timePicker.spnSec, 59}};
    for (const auto &[spin, maximum] : spinners) {
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), maximum);
    }
    QStringList labels;
    for (const QLabel *label : timePicker.findChildren<QLabel *>())
        labels << label->text();
    // The list is compared as a whole, so it fixes the order of the labels and that the picker
    // holds no others.
    QCOMPARE(labels, (QStringList{QStringLiteral("Часы:"), QStringLiteral("Минуты:"), QStringLiteral("Секунды:")}));
}

void PickersTest::pickForAFieldOpensModallyOnTheSlot()
{
    QWidget window;
    window.show();

    // An empty field opens on today, and closing untouched gives today.
    QString title;
    // Registered beforehand because pickDate returns only after its dialog has closed, so nothing
    // after the call could reach the open picker.
    testdb::onNextDialog(nullptr, [&](QDialog *picker) { title = picker->windowTitle(); });
    QCOMPARE(pickDate(Named::m_ddn, QVariant(), &window), QDate::currentDate());
    QCOMPARE(title, QStringLiteral("Календарь"));

    testdb::onNextDialog(nullptr, [](QDialog *picker) {
        // The cast is unchecked and relies on pickDate opening a calendar; the pickMoment case
        // below casts to timecalendar in the same way.
        static_cast<calendar *>(picker)->calendarControl()->setSelectedDate(QDate(2016, 1, 20));
    });
    QCOMPARE(pickDate(Named::m_ddk, QDate(2016, 1, 10), &window), QDate(2016, 1, 20));
    // The chosen date is returned and also left in the slot, replacing the 10 January it was
    // opened with.
    QCOMPARE(globals().value(Named::m_ddk).toDate(), QDate(2016, 1, 20));

    // A field held as text opens on its date, and on its moment.
    testdb::onNextDialog(nullptr);
    QCOMPARE(pickDate(Named::m_ddr, QStringLiteral("08.03.1970"), &window), QDate(1970, 3, 8));
    testdb::onNextDialog(nullptr);
    QCOMPARE(pickMoment(Named::m_ttk, QStringLiteral("05.01.2016 09:05:00"), &window),
             at(2016, 1, 5, 9, 5, 0));
    testdb::onNextDialog(nullptr);
    // A date mask with nothing typed in holds only dots and spaces, and must count as empty, so
    // the picker opens on today.
    QCOMPARE(pickDate(Named::m_ddr, QStringLiteral("  .  .    "), &window), QDate::currentDate());

    testdb::onNextDialog(nullptr, [&](QDialog *picker) {
        title = picker->windowTitle();
        static_cast<timecalendar *>(picker)->spnMin->setValue(5);
    });
    // Only the minutes are touched, so 14:00:00 becomes 14:05:00 and the date and hour are kept.
    QCOMPARE(pickMoment(Named::m_ttn, at(2016, 1, 10, 14, 0, 0), &window), at(2016, 1, 10, 14, 5, 0));
    QCOMPARE(title, QStringLiteral("Время"));

    testdb::onNextDialog(nullptr);
    const QDateTime before = nowMoment();
    const QDateTime picked = pickMoment(Named::m_ttk, QVariant(), &window);
    // An empty moment opens on the current time, which cannot be known exactly, so the result is
    // held between readings taken before and after.
    QVERIFY(picked >= before && picked <= nowMoment());
}

// Creates the QApplication and runs the tests; the moc output follows because PickersTest is
// declared in this source file.
QTEST_MAIN(PickersTest)
#include "test_pickers.moc"
