#pragma once
// The calendar pickers: small modal windows in which the clerk picks a date (calendar) or a
// date and a time of day to the second (timecalendar, timecalendar1) with the mouse. A
// picker starts from a program-wide value named by its caller (the exchange slots m_ddn,
// m_ttn, ...) and, when the clerk closes it, writes the value it shows into every target
// the caller set. There is no OK or Cancel: closing the window is the confirmation.

#include "core/globals.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QCalendarWidget;
class QSpinBox;
class RowSet;

class calendar : public QDialog {
    Q_OBJECT

public:
    // Starts from the program-wide value named `myd_init` (a date, a moment or a text
    // dd.mm.yyyy); today when it is empty.
    explicit calendar(std::optional<Named> myd_init = {}, QWidget *caller = nullptr);

    // Targets, each written on close when set.
    QString myd_column;            // a field of the current row of `columnSet`: the date
    RowSet *columnSet = nullptr;
    std::optional<Named> mydt_var; // a program-wide value: the date at 23:59:00
    std::optional<Named> myd_var;  // a program-wide value: the date

    QCalendarWidget *calendarControl() const { return m_calendar; }
    QDate date() const;

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void writeBack();

    QCalendarWidget *m_calendar;
};

class timecalendar : public QDialog {
    Q_OBJECT

public:
    // Starts from the program-wide value named `mydt_init` (a moment, a date or a text
    // dd.mm.yyyy HH:MM:SS); now when it is empty.
    explicit timecalendar(std::optional<Named> mydt_init = {}, QWidget *caller = nullptr);

    // Targets, each written on close when set.
    QString mydt_column;           // a field of the current row of `columnSet`: the moment
    RowSet *columnSet = nullptr;
    std::optional<Named> mydt_var; // a program-wide value: the moment
    std::optional<Named> myd_var;  // a program-wide value: the date part

    QCalendarWidget *calendarControl() const { return m_calendar; }
    QSpinBox *spnHours;
    QSpinBox *spnMin;
    QSpinBox *spnSec;

    QDateTime moment() const;

protected:
    void setStart(const QDateTime &moment);
    virtual void writeBack();
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCalendarWidget *m_calendar;
};

// The room state window's picker: starts from the moment itself and, after writing back,
// runs the window's build again with the chosen moment.
class timecalendar1 : public timecalendar {
    Q_OBJECT

public:
    timecalendar1(const QDateTime &moment, std::function<void(const QDateTime &)> rebuild, QWidget *caller = nullptr);

protected:
    void writeBack() override;

private:
    std::function<void(const QDateTime &)> m_rebuild;
};

// What a window does to let the clerk pick a value for a field: the slot takes the field's
// value (today, or now, when it is empty), the picker opens modally on the slot with the
// slot as its target, and the slot's value after closing is returned for the field.
// Dates open "Календарь", moments "Время".
QDate pickDate(Named slot, const QVariant &fieldValue, QWidget *caller);
QDateTime pickMoment(Named slot, const QVariant &fieldValue, QWidget *caller);
