/*
 * Lets the clerk set the period statdate0 to statdate1, which the room board reads when it opens.
 * The date boxes work on these names, so the window has no store step of its own.
 */
#include "forms/frminput_cs.h"

#include "app/windows.h"
#include "class/datebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kFirst = QStringLiteral("statdate0");
const QString kLast = QStringLiteral("statdate1");
} // namespace

FrmInput::FrmInput(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frminput"));
    setWindowTitle(QStringLiteral("Начальная и конечная даты"));
    auto *layout = new QGridLayout(this);
    const PeriodBoxes period = periodBoxes(kFirst, kLast, layout, 0, this);
    m_first = period.first.field;
    m_last = period.last.field;
    m_firstCalendar = period.first.calendar;
    m_lastCalendar = period.last.calendar;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // Only closes: no date is checked or copied here.
    connect(m_ok, &QPushButton::clicked, this, [this] { closeWindow(this); });

    layout->addWidget(m_ok, 2, 1, Qt::AlignCenter);
}

void frminput_cs()
{
    // This name must match the object name set in the constructor.
    if (bringForwardOpen(QStringLiteral("frminput")))
        return;
    showWindow(new FrmInput);
}
