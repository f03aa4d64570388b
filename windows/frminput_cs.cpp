/*
 * Builds the working period dialog around two date fields and checks the period when OK is
 * pressed. OK has nothing to copy from the fields: it reads both dates back from globals() and
 * either warns or closes the window.
 */
#include "windows/frminput_cs.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "widgets/calendar.h"
#include "core/chessboard.h"
#include "widgets/datebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr Named kFirst = Named::statdate0;
constexpr Named kLast = Named::statdate1;
} // namespace

FrmInput::FrmInput(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frminput"));
    setWindowTitle(QStringLiteral("Начальная и конечная даты"));
    auto *layout = new QGridLayout(this);
    // The two dates start at row 0; the rule and OK are placed in rows 2 and 3 below them.
    const PeriodBoxes period = periodBoxes(kFirst, kLast, layout, 0, this);
    m_first = period.first.field;
    m_last = period.last.field;
    m_firstCalendar = period.first.calendar;
    m_lastCalendar = period.last.calendar;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The clerk mends a period the chessboard is not built for here, not at its opening.
        if (!chessPeriodAllowed(globals().statdate0(), globals().statdate1())) {
            warn(chessPeriodRefusal(globals().statdate0(), globals().statdate1()));
            return;
        }
        closeWindow(this);
    });

    // The clerk learns the longest period here, before the chessboard refuses one.
    m_rule = new QLabel(kChessPeriodRule, this);
    m_rule->setObjectName(QStringLiteral("rule"));
    m_rule->setWordWrap(true);
    layout->addWidget(m_rule, 2, 0, 1, 3);
    layout->addWidget(m_ok, 3, 1, Qt::AlignCenter);
}

void frminput_cs()
{
    if (bringForwardOpen(QStringLiteral("frminput")))
        return;
    showWindow(new FrmInput);
}
