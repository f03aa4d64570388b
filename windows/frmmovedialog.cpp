/*
 * Asks for one moment and has the stay split there. The field starts at the present moment, the
 * picker button replaces its text, and OK parses that text, refuses an unreadable one and
 * otherwise passes the rows and the moment to stays::splitForMove. The rows are held by reference,
 * so the split is made in the caller's own set, which must outlive the dialog.
 */
#include "windows/frmmovedialog.h"

#include "core/dialogs.h"
#include "core/proc_cs.h"
#include "widgets/calendar.h"
#include "core/checkinmove.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmMoveDialog::FrmMoveDialog(RowSet &curzasel, QWidget *parent)
    : QDialog(parent),
      m_curzasel(curzasel),
      m_time(new QLineEdit(this)),
      m_pick(new QPushButton(QStringLiteral("..."), this)),
      m_ok(new QPushButton(QStringLiteral("ОК"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("frmmovedialog"));
    setWindowTitle(stays::kMoveTitle);
    setModal(true);
    auto *layout = new QGridLayout(this);
    auto *label = new QLabel(QStringLiteral("Время"), this);
    label->setBuddy(m_time);
    m_time->setObjectName(QStringLiteral("txttime"));
    m_time->setAccessibleName(label->text());
    // The mask admits digits only and keeps the dots and colons in place, but it checks no ranges:
    // 99.99.9999 can be typed, so ok() still has to test the moment.
    m_time->setInputMask(QStringLiteral("99.99.9999 99:99:99"));
    m_time->setText(showMoment(nowMoment()));
    m_time->setMinimumWidth(150);
    m_pick->setObjectName(QStringLiteral("cmdpick"));
    m_pick->setToolTip(QStringLiteral("Время"));
    m_pick->setAccessibleName(m_pick->toolTip());
    m_pick->setFixedWidth(28);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_time, 0, 1);
    layout->addWidget(m_pick, 0, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setAccessibleName(b->text());
        buttons->addWidget(b);
    }
    m_ok->setObjectName(QStringLiteral("cmdok"));
    m_cancel->setObjectName(QStringLiteral("cmdcancel"));
    m_ok->setDefault(true);
    layout->addLayout(buttons, 1, 0, 1, 3);
    connect(m_pick, &QPushButton::clicked, this, &FrmMoveDialog::pick);
    connect(m_ok, &QPushButton::clicked, this, &FrmMoveDialog::ok);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmMoveDialog::pick()
{
    // The picker is given the present moment, not the one in the field, and its answer replaces
    // what was typed.
    m_time->setText(showMoment(pickMoment(Named::m_ttv, nowMoment(), this)));
}

void FrmMoveDialog::ok()
{
    const QDateTime moment = readMoment(m_time->text());
    // An unreadable moment leaves the dialog open with the text as typed and the rows untouched.
    if (!moment.isValid()) {
        warn(stays::kBadMoveMoment);
        return;
    }
    // The split comes before accept(), so a caller that gets true finds the rows already split.
    stays::splitForMove(m_curzasel, moment);
    accept();
}

bool frmmovedialog(RowSet &curzasel, QWidget *parent)
{
    FrmMoveDialog dialog(curzasel, parent);
    return dialog.exec() == QDialog::Accepted;
}
