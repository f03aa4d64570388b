#pragma once
// What the two period report windows (the occupancy chart and the voucher-type report)
// share: the period boxes bound to gstatdate0 and gstatdate1, both set to today when the
// window opens, and the buttons "Передать в Excel" and "Отмена" in the row given. The window
// is not modal and stays open after each transfer.

#include "class/datebox.h"
#include "data/gateway.h"

#include <QDate>
#include <QWidget>

#include <optional>
#include <utility>

class QGridLayout;
class QLineEdit;
class QPushButton;

class PeriodReportWindow : public QWidget {
    Q_OBJECT
public:
    QLineEdit *firstField() const { return m_period.first.field; }
    QLineEdit *lastField() const { return m_period.last.field; }
    QPushButton *firstCalendar() const { return m_period.first.calendar; }
    QPushButton *lastCalendar() const { return m_period.last.calendar; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "Передать в Excel"; false when nothing was made (a bad period, a failure).
    virtual bool transfer() = 0;

protected:
    PeriodReportWindow(db::Connection *connection, const QString &name, const QString &caption, int buttonRow,
                       QWidget *parent);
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
