#pragma once
// The left strip of the room state window: the legend in the plan's colours, the moment's
// date and time fields, the buttons "Календарь", "Тек. время", "Начало дня" and "Итого",
// the category filter and the line at the strip's right edge. The controls are the
// window's own children, each at its place in the strip; the window gives them their work.

#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

struct StateStrip {
    QLineEdit *txtDate = nullptr;
    QLineEdit *txtTime = nullptr;
    QVector<QPushButton *> buttons; // in the order named above
    QCheckBox *filter = nullptr;
    QComboBox *combo = nullptr;
};
StateStrip buildStateStrip(QWidget *window, int stripWidth);

// A strip control's font narrowed, down to three quarters of its width, until the widest
// of `texts` fits in `space` pixels: the strip is only as wide as the plans leave it.
void narrowToFit(QWidget *control, const QStringList &texts, int space);
// The pixels a combo box has for the text of its entry.
int comboTextSpace(const QComboBox *combo);
