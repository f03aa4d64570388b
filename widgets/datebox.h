#pragma once
// A date box bound to a program-wide value (gstatdate0, statdate1, ...), named after it, with its
// "Календарь..." button: whatever is typed or picked is the value at once; the button
// opens the calendar picker on the value and does nothing while the box is empty.

#include "core/globals.h"

#include <QString>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

struct DateBox {
    QLineEdit *field;
    QPushButton *calendar;
};

// The box and its button, children of `owner`; `label` names the box for accessibility.
DateBox dateBox(Named value, const QString &label, QWidget *owner);
// Shows the value's date in the box again.
void showDateValue(QLineEdit *field, Named value);

// A period's two boxes, "Начальная дата:" and "Конечная дата:", with their labels and
// buttons, in rows `row` and `row` + 1 of a grid (label, box, button).
struct PeriodBoxes {
    DateBox first;
    DateBox last;
};
PeriodBoxes periodBoxes(Named first, Named last, QGridLayout *grid, int row, QWidget *owner);
