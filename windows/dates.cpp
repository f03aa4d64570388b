/*
 * Builds a modal picker for one month, two months or one day and hands the choice back as an
 * optional. The mode decides which controls the constructor creates, and so which getter may be
 * called: period() reads the month and year selectors, day() the calendar. The ask functions pair
 * each mode with its getter, and a picker closed without "ОК" gives nullopt.
 */
#include "windows/dates.h"

#include "core/globals.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Month leaves the switch for the return below it. With no default label, a compiler can warn when
// a new mode has no caption.
QString caption(DatesMode mode)
{
    switch (mode) {
    case DatesMode::Months: return QStringLiteral("Введите начальный и конечный периоды");
    case DatesMode::Day: return QStringLiteral("Введите, на какую дату выдать информацию");
    case DatesMode::Month: break;
    }
    return QStringLiteral("Введите период");
}
} // namespace

dates::dates(DatesMode mode, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dates"));
    setModal(true);
    setWindowTitle(caption(mode));
    // Has to come before the selectors: addMonthSelector reaches this layout through layout().
    auto *layout = new QVBoxLayout(this);
    if (mode == DatesMode::Day) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setSelectedDate(QDate::currentDate());
        m_calendar->setAccessibleName(QStringLiteral("Дата"));
        layout->addWidget(m_calendar);
    } else if (mode == DatesMode::Months) {
        addMonthSelector(QStringLiteral("Начальный период"), this);
        addMonthSelector(QStringLiteral("Конечный период"), this);
    } else {
        addMonthSelector(QStringLiteral("Период"), this);
    }
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setAccessibleName(m_ok->text());
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &dates::accept);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    // The calendar takes Enter for its day: there Enter presses "ОК" all the same.
    if (m_calendar)
        connect(m_calendar, &QCalendarWidget::activated, m_ok, &QPushButton::click);
}

// Appends the month list and the year box together, so one index in m_months and m_years means the
// same selector.
void dates::addMonthSelector(const QString &label, QWidget *owner)
{
    auto *box = new QGroupBox(label, owner);
    auto *row = new QHBoxLayout(box);
    auto *month = new QComboBox(box);
    month->addItems(globals().months);
    // List indexes start at 0: March, month 3, is index 2. This needs globals().months to start
    // with January.
    month->setCurrentIndex(QDate::currentDate().month() - 1);
    month->setAccessibleName(label + QStringLiteral(": месяц"));
    auto *year = new QSpinBox(box);
    year->setRange(1900, 2999);
    year->setValue(QDate::currentDate().year());
    year->setAccessibleName(label + QStringLiteral(": год"));
    row->addWidget(month, 1);
    row->addWidget(year);
    layout()->addWidget(box);
    m_months.append(month);
    m_years.append(year);
}

// March 2024 is 2024 × 100 + 2 + 1 = 202403. `i` must be an existing selector; in Day mode there
// is none.
int dates::period(int i) const
{
    return m_years[i]->value() * 100 + m_months[i]->currentIndex() + 1;
}

// Valid in Day mode alone, since the calendar is null in the others.
QDate dates::day() const
{
    return m_calendar->selectedDate();
}

namespace {
// The picker in `mode`, modally; `read` takes the choice from it after "ОК".
template <class Choice, class Read> std::optional<Choice> ask(DatesMode mode, Read read)
{
    dates picker(mode);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the picker still exists; its controls go with it on return.
    return read(picker);
}
} // namespace

std::optional<int> askMonth()
{
    return ask<int>(DatesMode::Month, [](const dates &p) { return p.period(0); });
}

std::optional<std::pair<int, int>> askMonths()
{
    return ask<std::pair<int, int>>(DatesMode::Months, [](const dates &p) { return std::pair{p.period(0), p.period(1)}; });
}

std::optional<QDate> askDay()
{
    return ask<QDate>(DatesMode::Day, [](const dates &p) { return p.day(); });
}
