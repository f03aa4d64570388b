/*
 * Asks for a period and passes it to voucherReport, which works on a new Spreadsheet. The dates
 * live in the globals gstatdate0 and gstatdate1, set to today by the constructor, changed through
 * the boxes and read back by transfer.
 */
#include "forms/frmrpp_cs.h"

#include "app/dialogs.h"
#include "app/globals.h"
#include "app/windows.h"
#include "class/datebox.h"
#include "class/reportdata.h"
#include "class/voucherreport.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kFirst = QStringLiteral("gstatdate0");
const QString kLast = QStringLiteral("gstatdate1");
} // namespace

FrmRpp::FrmRpp(db::Connection *connection, QWidget *parent) : QWidget(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("frmrpp_cs"));
    setWindowTitle(QStringLiteral("Отчет по путевкам"));
    const QDate today = QDate::currentDate();
    // The globals are set before the boxes are built on them; the chart window shares both names.
    globals().setValue(kFirst, today);
    globals().setValue(kLast, today);

    auto *grid = new QGridLayout(this);
    const PeriodBoxes period = periodBoxes(kFirst, kLast, grid, 0, this);
    m_first = period.first.field;
    m_last = period.last.field;
    m_firstCalendar = period.first.calendar;
    m_lastCalendar = period.last.calendar;
    m_transfer = new QPushButton(QStringLiteral("Передать в Excel"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton *button : {m_transfer, m_cancel})
        button->setAccessibleName(button->text());
    connect(m_transfer, &QPushButton::clicked, this, [this] { transfer(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWindow(this); });
    grid->addWidget(m_transfer, 2, 1);
    grid->addWidget(m_cancel, 2, 2);
}

bool FrmRpp::transfer()
{
    const QVariant first = globals().value(kFirst), last = globals().value(kLast);
    // A text from periodProblem stops the transfer before anything is read from the server.
    if (const QString problem = periodProblem(first, last); !problem.isEmpty()) {
        warn(problem);
        return false;
    }
    Spreadsheet calc;
    // The report also gets the two hours calchourz and calchourv from the globals, read anew at
    // each transfer.
    return voucherReport(*m_connection, calc, first.toDate(), last.toDate(), globals().calchourz, globals().calchourv);
}

void frmrpp_cs()
{
    if (bringForwardOpen(QStringLiteral("frmrpp_cs")))
        return;
    // Nothing is loaded beforehand, so this opening has no failure path.
    showWindow(new FrmRpp(globals().gnsoed));
}
