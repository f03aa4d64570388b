#pragma once
// The age range dialog "Введите диапазон возрастов" of the age statistics: the bounds "ОТ"
// and "ДО" (0 to 120, both 0 at first); "ОК" builds the workbook for the span of months it
// was opened on and stays open for other bounds; "Отмена" closes it.

#include "reports/agestat.h"

#include <QDialog>

class QPushButton;
class QSpinBox;

class FrmAgeStat : public QDialog {
    Q_OBJECT
public:
    FrmAgeStat(db::Connection *connection, const AgeSpan &span, QWidget *parent = nullptr);

    QSpinBox *lowerBox() const { return m_lower; }
    QSpinBox *upperBox() const { return m_upper; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "ОК", with the dialog's buttons greyed while it runs; false when nothing was made.
    bool build();

private:
    db::Connection *m_connection;
    AgeSpan m_span;
    QSpinBox *m_lower;
    QSpinBox *m_upper;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
