#pragma once
// The period picker "dates" of the monthly reports and the age statistics, in one of three
// modes: one month and year ("Введите период"), a start and an end month ("Введите
// начальный и конечный периоды") and one day ("Введите, на какую дату выдать информацию").
// It opens on today; "ОК" closes it with the choice; any other close chooses nothing, so
// the caller keeps its defaults. Months are year × 100 + month.

#include <QDialog>
#include <QVector>

#include <optional>
#include <utility>

class QCalendarWidget;
class QComboBox;
class QPushButton;
class QSpinBox;

enum class DatesMode { Month, Months, Day };

class dates : public QDialog {
    Q_OBJECT
public:
    explicit dates(DatesMode mode, QWidget *parent = nullptr);

    // The month and year selectors ("period": one, "periods": two) and the full calendar
    // ("mydate"); the others are null.
    QComboBox *monthList(int i) const { return m_months.value(i); }
    QSpinBox *yearBox(int i) const { return m_years.value(i); }
    QCalendarWidget *calendarControl() const { return m_calendar; }
    QPushButton *okButton() const { return m_ok; }

    // What the selectors show: the month of selector `i`; the day.
    int period(int i) const;
    QDate day() const;

private:
    void addMonthSelector(const QString &label, QWidget *box);

    QVector<QComboBox *> m_months;
    QVector<QSpinBox *> m_years;
    QCalendarWidget *m_calendar = nullptr;
    QPushButton *m_ok;
};

// Ask with the picker, modally: the choice, or nothing when it was closed otherwise.
std::optional<int> askMonth();
std::optional<std::pair<int, int>> askMonths();
std::optional<QDate> askDay();
