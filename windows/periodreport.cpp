/*
 * Keeps a report's period in two global values: the constructor sets both to today, and period()
 * reads them back and checks them. A click on the transfer button goes through press(), which
 * disables the buttons around the subclass's transfer(). The values are shared by all windows
 * built on this class, so opening another one resets the period of the first.
 */
#include "windows/periodreport.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "widgets/windowarea.h"
#include "reports/reportdata.h"
#include "reports/spreadsheet.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr Named kFirst = Named::gstatdate0;
constexpr Named kLast = Named::gstatdate1;
} // namespace

PeriodReportWindow::PeriodReportWindow(db::Connection *connection, const QString &name, const QString &caption,
                                       int buttonRow, QWidget *parent)
    : QWidget(parent), m_connection(connection), m_grid(new QGridLayout(this))
{
    setObjectName(name);
    setWindowTitle(caption);
    const QDate today = QDate::currentDate();
    globals().setValue(kFirst, today);
    globals().setValue(kLast, today);
    m_period = periodBoxes(kFirst, kLast, m_grid, 0, this);
    m_transfer = new QPushButton(QStringLiteral("Передать в Excel"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton *button : {m_transfer, m_cancel})
        button->setAccessibleName(button->text());
    connect(m_transfer, &QPushButton::clicked, this, [this] { press(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWindow(this); });
    m_grid->addWidget(m_transfer, buttonRow, 1);
    m_grid->addWidget(m_cancel, buttonRow, 2);
    // Runs from the event loop, after the constructors have finished; with the window as context,
    // the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [] { prestartCalc(); });
}

bool PeriodReportWindow::press()
{
    // Held until transfer() has returned, so the buttons come back on success and failure alike.
    const ButtonsGreyed greyed{m_transfer, m_cancel, m_period.first.calendar, m_period.last.calendar};
    return transfer();
}

ButtonsGreyed::ButtonsGreyed(std::initializer_list<QWidget *> buttons)
{
    // A button that was already disabled is not remembered, so the destructor leaves it disabled.
    for (QWidget *button : buttons)
        if (button->isEnabled()) {
            button->setEnabled(false);
            m_buttons.push_back(button);
        }
}

ButtonsGreyed::~ButtonsGreyed()
{
    for (QWidget *button : m_buttons)
        button->setEnabled(true);
}

std::optional<std::pair<QDate, QDate>> PeriodReportWindow::period() const
{
    const QVariant first = globals().value(kFirst), last = globals().value(kLast);
    if (const QString problem = periodProblem(first, last); !problem.isEmpty()) {
        warn(problem);
        return std::nullopt;
    }
    return std::pair{first.toDate(), last.toDate()};
}
