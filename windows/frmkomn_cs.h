#pragma once
// The room dialog "Характеристики комнаты" (window FRMKOMN_CS) of the room layout editor:
// the number, beds and category of the room at one position. OK stores them on the server
// and closes; a refusal keeps the dialog open with its message. "Отмена" stores nothing.

#include "core/roomplan.h"

#include <QDialog>
#include <QPoint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class FrmKomn : public QDialog {
    Q_OBJECT
public:
    // The room of `plan` at `at`, its fields filled with the room's values in the room
    // list; the categories are read from the server. `readOnly`: the fields are locked and
    // OK greyed, the dialog only shows the room.
    FrmKomn(RoomPlan &plan, const QPoint &at, bool readOnly = false, QWidget *parent = nullptr);

    QLineEdit *numberField() const { return m_number; }
    QSpinBox *bedsField() const { return m_beds; }
    QComboBox *categoryField() const { return m_category; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The code of the chosen category; null when none is chosen.
    QVariant category() const;

private:
    void fillCategories(db::Connection *connection);
    void store();

    RoomPlan &m_plan;
    QPoint m_at;
    RowSet m_categories;
    QLineEdit *m_number;
    QSpinBox *m_beds;
    QComboBox *m_category;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
