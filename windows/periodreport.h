#pragma once
// What the two period report windows (the occupancy chart and the voucher-type report)
// share: the period boxes bound to gstatdate0 and gstatdate1, both set to today when the
// window opens, and the buttons "Передать в Excel" and "Отмена" in the row given. The window
// is not modal and stays open after each transfer. Opening it starts Calc in the
// background, so that the first press finds it ready.

#include "widgets/datebox.h"
#include "core/gateway.h"

#include <QDate>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QLineEdit;
class QPushButton;

// Greys a report window's buttons while its report runs (Calc's wait lets presses through:
// a second press must not start a second report, nor a close pull the window away), and
// gives them back afterwards.
class ButtonsGreyed {
public:
    explicit ButtonsGreyed(std::initializer_list<QWidget *> buttons);
    ~ButtonsGreyed();
    ButtonsGreyed(const ButtonsGreyed &) = delete;
    ButtonsGreyed &operator=(const ButtonsGreyed &) = delete;

private:
    std::vector<QWidget *> m_buttons;
};

class PeriodReportWindow : public QWidget {
    Q_OBJECT
public:
    QLineEdit *firstField() const { return m_period.first.field; }
    QLineEdit *lastField() const { return m_period.last.field; }
    QPushButton *firstCalendar() const { return m_period.first.calendar; }
    QPushButton *lastCalendar() const { return m_period.last.calendar; }
    QPushButton *transferButton() const { return m_transfer; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "Передать в Excel" with the window's buttons greyed; false when nothing was made (a bad
    // period, a failure).
    bool press();

protected:
    PeriodReportWindow(db::Connection *connection, const QString &name, const QString &caption, int buttonRow,
                       QWidget *parent);
    // The report itself.
    virtual bool transfer() = 0;
    // The period of the boxes; nothing, after a warning, when it cannot be reported on.
    std::optional<std::pair<QDate, QDate>> period() const;

    QGridLayout *grid() const { return m_grid; }
    db::Connection *m_connection;

private:
    QGridLayout *m_grid;
    PeriodBoxes m_period;
    QPushButton *m_transfer;
    QPushButton *m_cancel;
};
