#include "forms/frminput_cs.h"

#include "app/windows.h"
#include "class/datebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {
const QString kFirst = QStringLiteral("statdate0");
const QString kLast = QStringLiteral("statdate1");
} // namespace

FrmInput::FrmInput(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frminput"));
    setWindowTitle(QStringLiteral("Начальная и конечная даты"));
    const DateBox first = dateBox(kFirst, QStringLiteral("Начальная дата:"), this);
    const DateBox last = dateBox(kLast, QStringLiteral("Конечная дата:"), this);
    m_first = first.field;
    m_last = last.field;
    m_firstCalendar = first.calendar;
    m_lastCalendar = last.calendar;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // In the main window's area the dialog's window is its sub-window.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Начальная дата:"), this), 0, 0);
    layout->addWidget(m_first, 0, 1);
    layout->addWidget(m_firstCalendar, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Конечная дата:"), this), 1, 0);
    layout->addWidget(m_last, 1, 1);
    layout->addWidget(m_lastCalendar, 1, 2);
    layout->addWidget(m_ok, 2, 1, Qt::AlignCenter);
}

void frminput_cs()
{
    if (bringForwardOpen(QStringLiteral("frminput")))
        return;
    showWindow(new FrmInput);
}
