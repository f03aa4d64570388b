/*
 * Implements modal pickers for a day and for a day with a time. A picker takes its start from a
 * program-wide value, and when it ends, done() calls writeBack(), which stores the choice in the
 * column and the program-wide values that the caller has set on it. Closing the window, Enter and
 * Escape all lead to done(), so there is no way to cancel: the selection shown at that moment is
 * stored. pickDate() and pickMoment() wrap this for a single field by using one named value as
 * both input and output.
 */
#include "widgets/calendar.h"

#include "core/globals.h"
#include "core/proc_cs.h"
#include "core/rowset.h"
#include "widgets/taborder.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Hours, minutes and seconds shown and typed as two digits.
class TwoDigitSpinBox : public QSpinBox {
public:
    TwoDigitSpinBox(int maximum, QWidget *parent) : QSpinBox(parent)
    {
        setRange(0, maximum);
        // lineEdit() is a protected member of the spin box, which is why this is set inside a
        // subclass.
        lineEdit()->setMaxLength(2);
        setAlignment(Qt::AlignRight);
    }

protected:
    // Pads with a zero to two places: 7 is shown as "07".
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};

// Modal, fixed border, close box only, caption "Календарь".
void makePickerWindow(QDialog *picker)
{
    picker->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    picker->setModal(true);
    picker->setWindowTitle(QStringLiteral("Календарь"));
}

QCalendarWidget *makeCalendar(QWidget *picker, QWidget *caller)
{
    auto *control = new QCalendarWidget(picker);
    control->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    control->setFirstDayOfWeek(Qt::Monday);
    control->setGridVisible(true);
    control->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Its inline date editor, opened by typing a digit, can make impossible dates out of
    // half-typed ones; the day is chosen with the pointer or the arrow keys.
    control->setDateEditEnabled(false);
    control->setMinimumSize(300, 210);
    // Enter on the day closes the picker, as its close box does (the view takes the key).
    QObject::connect(control, &QCalendarWidget::activated, picker, &QWidget::close);
    // Only the window colour is taken from the caller; the other palette roles stay the calendar's
    // own.
    if (caller) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::Window, caller->palette().color(QPalette::Window));
        control->setPalette(palette);
    }
    return control;
}

void centreOnScreen(QWidget *picker)
{
    // The size must be settled before the centre is worked out. On a free area of 1600x1000 at the
    // origin, whose centre is (799, 499), a picker of 320x260 goes to (639, 369).
    picker->adjustSize();
    if (const QScreen *screen = picker->screen()) {
        const QRect area = screen->availableGeometry();
        picker->move(area.center() - QPoint(picker->width() / 2, picker->height() / 2));
    }
}

// The start value of a picker from the named program-wide value.
QDateTime slotMoment(std::optional<Named> slot)
{
    // An unset slot, or a value of a type not handled below, gives an invalid moment, which the
    // constructors test for.
    if (!slot)
        return {};
    const QVariant v = globals().value(*slot);
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        // Rebuilt from the date and the clock reading alone, so the time zone of the stored value
        // is not carried over.
        const QDateTime m = v.toDateTime();
        return wallClock(m.date(), m.time());
    }
    case QMetaType::QDate: return wallClock(v.toDate(), QTime(0, 0));
    case QMetaType::QString: return readMoment(v.toString());
    default: return {};
    }
}
} // namespace

// calendar

calendar::calendar(std::optional<Named> myd_init, QWidget *caller) : QDialog(caller), m_calendar(makeCalendar(this, caller))
{
    makePickerWindow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    // Ties the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // With no valid start the calendar widget keeps its own default, the current day.
    const QDateTime start = slotMoment(myd_init);
    if (start.isValid())
        m_calendar->setSelectedDate(start.date());
}

QDate calendar::date() const
{
    return m_calendar->selectedDate();
}

void calendar::writeBack()
{
    const QDate d = date();
    if (!myd_column.isEmpty() && columnSet)
        columnSet->setValue(myd_column, d);
    // A variable that holds a moment gets the end of the chosen day, 23:59:00, while myd_var gets
    // the bare date.
    if (mydt_var)
        globals().setValue(*mydt_var, wallClock(d, QTime(23, 59, 0)));
    if (myd_var)
        globals().setValue(*myd_var, d);
}

void calendar::done(int result)
{
    // Stored before the base class ends the dialog, so the values are in place when exec()
    // returns. The result code plays no part.
    writeBack();
    QDialog::done(result);
}

void calendar::showEvent(QShowEvent *event)
{
    // An explicit move also keeps QDialog::showEvent from placing the window over its parent.
    centreOnScreen(this);
    QDialog::showEvent(event);
}

// timecalendar

timecalendar::timecalendar(std::optional<Named> mydt_init, QWidget *caller)
    : QDialog(caller), spnHours(new TwoDigitSpinBox(23, this)), spnMin(new TwoDigitSpinBox(59, this)),
      spnSec(new TwoDigitSpinBox(59, this)), m_calendar(makeCalendar(this, caller))
{
    spnHours->setObjectName(QStringLiteral("spnHours"));
    spnMin->setObjectName(QStringLiteral("spnMin"));
    spnSec->setObjectName(QStringLiteral("spnSec"));
    makePickerWindow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    auto *time = new QGridLayout;
    const QList<QPair<QString, QSpinBox *>> spinners{{QStringLiteral("Часы:"), spnHours},
                                                     {QStringLiteral("Минуты:"), spnMin},
                                                     {QStringLiteral("Секунды:"), spnSec}};
    // Each pair takes two columns of a single row: labels go to 0, 2 and 4, spinners to 1, 3 and
    // 5.
    for (int i = 0; i < spinners.size(); ++i) {
        auto *label = new QLabel(spinners[i].first, this);
        label->setBuddy(spinners[i].second);
        time->addWidget(label, 0, i * 2, Qt::AlignRight);
        time->addWidget(spinners[i].second, 0, i * 2 + 1);
    }
    layout->addLayout(time);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    tabInOrder({m_calendar, spnHours, spnMin, spnSec});
    const QDateTime start = slotMoment(mydt_init);
    // The spinners would otherwise stay at 00:00:00, so the current moment stands in for a missing
    // start.
    setStart(start.isValid() ? start : nowMoment());
}

void timecalendar::setStart(const QDateTime &moment)
{
    m_calendar->setSelectedDate(moment.date());
    spnHours->setValue(moment.time().hour());
    spnMin->setValue(moment.time().minute());
    spnSec->setValue(moment.time().second());
}

QDateTime timecalendar::moment() const
{
    // The spinners' ranges, 0 to 23 and 0 to 59, keep the QTime valid.
    return wallClock(m_calendar->selectedDate(), QTime(spnHours->value(), spnMin->value(), spnSec->value()));
}

void timecalendar::writeBack()
{
    // Read once, so that the column and both variables get parts of the same moment.
    const QDateTime m = moment();
    if (!mydt_column.isEmpty() && columnSet)
        columnSet->setValue(mydt_column, m);
    if (mydt_var)
        globals().setValue(*mydt_var, m);
    if (myd_var)
        globals().setValue(*myd_var, m.date());
}

void timecalendar::done(int result)
{
    writeBack();
    QDialog::done(result);
}

void timecalendar::keyPressEvent(QKeyEvent *event)
{
    // Enter in a spinner (which lets it through) closes the picker as on the day.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        close();
    else
        QDialog::keyPressEvent(event);
}

void timecalendar::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

// timecalendar1

timecalendar1::timecalendar1(const QDateTime &moment, std::function<void(const QDateTime &)> rebuild, QWidget *caller)
    : timecalendar(std::nullopt, caller), m_rebuild(std::move(rebuild))
{
    // The base constructor, given no slot, has already set the current moment, which stays when
    // `moment` is invalid.
    if (moment.isValid())
        setStart(wallClock(moment.date(), moment.time()));
}

void timecalendar1::writeBack()
{
    // The base class stores the values first, so the callback finds them already updated when it
    // runs.
    timecalendar::writeBack();
    if (m_rebuild)
        m_rebuild(moment());
}

// Opening a picker for a field.

QDate pickDate(Named slot, const QVariant &fieldValue, QWidget *caller)
{
    // The slot holds the field's value as it is (a date, a moment or a text); the picker reads it.
    globals().setValue(slot, pusto(fieldValue) ? QVariant(QDate::currentDate()) : fieldValue);
    // The constructor reads its start from the slot, and myd_var makes writeBack() put the chosen
    // day into the same slot. Without that line the function would return the value it was seeded
    // with.
    calendar picker(slot, caller);
    picker.myd_var = slot;
    picker.exec();
    return globals().value(slot).toDate();
}

QDateTime pickMoment(Named slot, const QVariant &fieldValue, QWidget *caller)
{
    // A blank field starts at the current moment; otherwise the slot takes the field's value,
    // whose type slotMoment() sorts out.
    globals().setValue(slot, pusto(fieldValue) ? QVariant(nowMoment()) : fieldValue);
    timecalendar picker(slot, caller);
    // Replaces the caption set in the constructor, so it has to come after it.
    picker.setWindowTitle(QStringLiteral("Время"));
    picker.mydt_var = slot;
    picker.exec();
    // exec() returns only after done() has stored the choice, so the slot holds the picked moment
    // by now.
    return globals().value(slot).toDateTime();
}
