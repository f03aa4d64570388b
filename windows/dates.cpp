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
QString caption(const QString &mode)
{
    if (mode == QLatin1String("periods"))
        return QStringLiteral("Введите начальный и конечный периоды");
    if (mode == QLatin1String("mydate"))
        return QStringLiteral("Введите, на какую дату выдать информацию");
    return QStringLiteral("Введите период");
}
} // namespace

dates::dates(const QString &mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("dates"));
    setModal(true);
    setWindowTitle(caption(mode));
    auto *layout = new QVBoxLayout(this);
    if (mode == QLatin1String("mydate")) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setSelectedDate(QDate::currentDate());
        m_calendar->setAccessibleName(QStringLiteral("Дата"));
        layout->addWidget(m_calendar);
    } else if (mode == QLatin1String("periods")) {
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

void dates::addMonthSelector(const QString &label, QWidget *owner)
{
    auto *box = new QGroupBox(label, owner);
    auto *row = new QHBoxLayout(box);
    auto *month = new QComboBox(box);
    month->addItems(globals().months);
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

int dates::chosenPeriod(int i) const
{
    return m_years[i]->value() * 100 + m_months[i]->currentIndex() + 1;
}

void dates::accept()
{
    if (m_calendar)
        globals().setValue(QStringLiteral("mydate"), m_calendar->selectedDate());
    else if (m_months.size() == 2) {
        globals().setValue(QStringLiteral("period0"), chosenPeriod(0));
        globals().setValue(QStringLiteral("period1"), chosenPeriod(1));
    } else
        globals().setValue(QStringLiteral("period"), chosenPeriod(0));
    QDialog::accept();
}

void askDates(const QString &mode)
{
    dates picker(mode);
    picker.exec();
}
