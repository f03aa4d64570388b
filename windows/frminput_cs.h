#pragma once
// The working period dialog "Начальная и конечная даты" (window frminput): two date fields
// bound straight to the program-wide values statdate0 and statdate1, whatever is typed or
// picked being the new period at once. An open chessboard keeps its own period; the new
// one applies when the chessboard next opens. The dialog states the longest period a
// chessboard is built for, and OK refuses any other period.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class FrmInput : public QWidget {
    Q_OBJECT
public:
    explicit FrmInput(QWidget *parent = nullptr);

    QLineEdit *firstField() const { return m_first; }
    QLineEdit *lastField() const { return m_last; }
    QPushButton *firstCalendar() const { return m_firstCalendar; }
    QPushButton *lastCalendar() const { return m_lastCalendar; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *ruleLabel() const { return m_rule; }

private:
    QLineEdit *m_first;
    QLineEdit *m_last;
    QPushButton *m_firstCalendar;
    QPushButton *m_lastCalendar;
    QPushButton *m_ok;
    QLabel *m_rule;
};

// Opens the working period dialog (the menu's "ВВОД ДАТ").
void frminput_cs();
