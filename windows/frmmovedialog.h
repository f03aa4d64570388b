#pragma once
// The move dialog "Когда и куда переселять" (frmmovedialog): the moment at which the guest
// leaves the current stay. OK splits the current stay row there (see stays::splitForMove in class/checkinmove);
// the destination room is entered afterwards in the stays grid or from the chessboard.

#include <QDialog>

class QLineEdit;
class QPushButton;
class RowSet;

class FrmMoveDialog : public QDialog {
    Q_OBJECT
public:
    // Works on the current row of `curzasel`; the field starts at the present moment.
    explicit FrmMoveDialog(RowSet &curzasel, QWidget *parent = nullptr);

    QLineEdit *timeField() const { return m_time; }
    QPushButton *pickButton() const { return m_pick; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void pick();
    void ok();

    RowSet &m_curzasel;
    QLineEdit *m_time;
    QPushButton *m_pick;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Runs the dialog modally; true when OK split the rows.
bool frmmovedialog(RowSet &curzasel, QWidget *parent);
