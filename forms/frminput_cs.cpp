#include "forms/frminput_cs.h"

#include "app/dialogs.h"
#include "app/globals.h"
#include "app/proc_cs.h"
#include "app/windows.h"
#include "class/calendar.h"
#include "class/chessboard.h"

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
    m_first = dateField(kFirst);
    m_last = dateField(kLast);
    m_firstCalendar = calendarButton(kFirst, m_first);
    m_lastCalendar = calendarButton(kLast, m_last);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The clerk mends a period the chessboard is not built for here, not at its opening.
        if (!chessPeriodAllowed(globals().statdate0(), globals().statdate1())) {
            warn(chessPeriodRefusal(globals().statdate0(), globals().statdate1()));
            return;
        }
        closeWindow(this);
    });

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Начальная дата:"), this), 0, 0);
    layout->addWidget(m_first, 0, 1);
    layout->addWidget(m_firstCalendar, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Конечная дата:"), this), 1, 0);
    layout->addWidget(m_last, 1, 1);
    layout->addWidget(m_lastCalendar, 1, 2);
    // The clerk learns the longest period here, before the chessboard refuses one.
    m_rule = new QLabel(kChessPeriodRule, this);
    m_rule->setObjectName(QStringLiteral("rule"));
    m_rule->setWordWrap(true);
    layout->addWidget(m_rule, 2, 0, 1, 3);
    layout->addWidget(m_ok, 3, 1, Qt::AlignCenter);
}

QLineEdit *FrmInput::dateField(const QString &valueName)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(valueName);
    field->setInputMask(QStringLiteral("99.99.9999"));
    showValue(field, valueName);
    // The field is the value: every keystroke sets it, a field that is no date empties it.
    connect(field, &QLineEdit::textEdited, this, [valueName](const QString &text) {
        const QDate d = readDate(text);
        globals().setValue(valueName, d.isValid() ? QVariant(d) : QVariant());
    });
    return field;
}

QPushButton *FrmInput::calendarButton(const QString &valueName, QLineEdit *field)
{
    auto *button = new QPushButton(QStringLiteral("Календарь..."), this);
    connect(button, &QPushButton::clicked, this, [this, valueName, field] {
        if (pusto(globals().value(valueName)))
            return;
        pickDate(valueName, globals().value(valueName), this);
        showValue(field, valueName);
    });
    return button;
}

void FrmInput::showValue(QLineEdit *field, const QString &valueName)
{
    field->setText(showDate(globals().value(valueName).toDate()));
}

void frminput_cs()
{
    if (bringForwardOpen(QStringLiteral("frminput")))
        return;
    showWindow(new FrmInput);
}
