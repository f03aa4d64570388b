/*
 * Binds a line edit and a button to one named program-wide value. Typing goes through readDate
 * into the value; the button hands the value to pickDate, and showDateValue then copies the result
 * back into the box. Both paths meet in the value, and a change made elsewhere reaches the box
 * only through showDateValue.
 */
#include "widgets/datebox.h"

#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/calendar.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DateBox dateBox(Named valueName, const QString &label, QWidget *owner)
{
    auto *field = new QLineEdit(owner);
    field->setObjectName(nameOf(valueName));
    field->setAccessibleName(label);
    field->setInputMask(QStringLiteral("99.99.9999"));
    showDateValue(field, valueName);
    // The box is the value: every keystroke sets it, a box that holds no date empties it.
    QObject::connect(field, &QLineEdit::textEdited, field, [valueName](const QString &text) {
        const QDate d = readDate(text);
        // A half-typed date puts a null QVariant into the value, so the last good date does not
        // linger behind an unfinished text.
        globals().setValue(valueName, d.isValid() ? QVariant(d) : QVariant());
    });

    auto *button = new QPushButton(QStringLiteral("Календарь..."), owner);
    button->setAccessibleName(button->text());
    QObject::connect(button, &QPushButton::clicked, owner, [owner, valueName, field] {
        if (pusto(globals().value(valueName)))
            return;
        pickDate(valueName, globals().value(valueName), owner);
        // setText emits no textEdited, so showing the value does not write it a second time.
        showDateValue(field, valueName);
    });
    return {field, button};
}

void showDateValue(QLineEdit *field, Named valueName)
{
    field->setText(showDate(globals().value(valueName).toDate()));
}

PeriodBoxes periodBoxes(Named firstName, Named lastName, QGridLayout *grid, int row, QWidget *owner)
{
    const QString firstLabel = QStringLiteral("Начальная дата:");
    const QString lastLabel = QStringLiteral("Конечная дата:");
    const PeriodBoxes boxes{dateBox(firstName, firstLabel, owner), dateBox(lastName, lastLabel, owner)};
    grid->addWidget(new QLabel(firstLabel, owner), row, 0);
    grid->addWidget(boxes.first.field, row, 1);
    grid->addWidget(boxes.first.calendar, row, 2);
    grid->addWidget(new QLabel(lastLabel, owner), row + 1, 0);
    grid->addWidget(boxes.last.field, row + 1, 1);
    grid->addWidget(boxes.last.calendar, row + 1, 2);
    return boxes;
}
