#pragma once
// The period picker "dates" of the monthly reports and the age statistics, in one of three
// modes: "period" (one month and year, "Введите период"), "periods" (a start and an end month,
// "Введите начальный и конечный периоды") and "mydate" (one day, "Введите, на какую дату
// выдать информацию"). It opens on today; "ОК" sets the program-wide values of its mode
// (period; period0 and period1 as year × 100 + month; mydate) and closes; any other close
// sets nothing, so the caller keeps its defaults.

#include <QDialog>
#include <QVector>

class QCalendarWidget;
class QComboBox;
class QPushButton;
class QSpinBox;

class dates : public QDialog {
    Q_OBJECT
public:
    explicit dates(const QString &mode, QWidget *parent = nullptr);

    // The month and year selectors ("period": one, "periods": two) and the full calendar
    // ("mydate"); the others are null.
    QComboBox *monthList(int i) const { return m_months.value(i); }
    QSpinBox *yearBox(int i) const { return m_years.value(i); }
    QCalendarWidget *calendarControl() const { return m_calendar; }
    QPushButton *okButton() const { return m_ok; }

    void accept() override;

private:
    int chosenPeriod(int i) const;
    void addMonthSelector(const QString &label, QWidget *box);

    QString m_mode;
    QVector<QComboBox *> m_months;
    QVector<QSpinBox *> m_years;
    QCalendarWidget *m_calendar = nullptr;
    QPushButton *m_ok;
};

// Asks with the picker, modally.
void askDates(const QString &mode);
