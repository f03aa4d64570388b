/*
 * Edits the stored check-in and check-out hours. The constructor builds the form, locks it for an
 * account without the UPDATE right and then fills it from the database; "ОК" checks the texts,
 * stores them and closes the window only when both steps succeed. The minus sign of the check-out
 * hour has its own check box, because the field's mask takes digits only: it is split off on
 * reading and passed back beside the text on storing.
 */
#include "windows/frmconst.h"

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/fields/const.h"
#include "core/globals.h"
#include "widgets/mypicbtns.h"
#include "widgets/readonlynote.h"
#include "widgets/windowarea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace fields;

// hourField() runs while the members are still being initialised, so it must not use any of them;
// the QWidget base it needs as parent is already complete.
FrmConst::FrmConst(db::Connection &connection, QWidget *parent)
    : QWidget(parent), m_connection(connection), m_checkIn(hourField(const_::calchourz)),
      m_checkOut(hourField(const_::calchourv)), m_minus(new QCheckBox(this)),
      m_note(new QLabel(this)), m_ok(new QPushButton(QStringLiteral("ОК"), this))
{
    setObjectName(QStringLiteral("FRMCONST"));
    setWindowTitle(QStringLiteral("Константы"));
    setAccessibleName(windowTitle());

    auto *checkInLabel = new QLabel(QStringLiteral("Расчетный час (заселение)"), this);
    auto *checkOutLabel = new QLabel(QStringLiteral("Расчетный час (выселение)"), this);
    auto *minusLabel = new QLabel(QStringLiteral("минус"), this);
    checkInLabel->setBuddy(m_checkIn);
    checkOutLabel->setBuddy(m_checkOut);
    minusLabel->setBuddy(m_minus);
    m_checkIn->setAccessibleName(checkInLabel->text());
    m_checkOut->setAccessibleName(checkOutLabel->text());
    m_minus->setObjectName(QStringLiteral("minus"));
    m_minus->setAccessibleName(minusLabel->text());
    m_minus->setChecked(false); // cleared at every opening, whatever sign is stored
    m_note->setText(QStringLiteral("Расчетный час выселения (РЧВ) должен быть меньше\n"
                                   "расчетного часа заселения (РЧЗ).\n"
                                   "По умолчанию:\n"
                                   "Время заселения = Дата начала путевки + РЧЗ.\n"
                                   "Время выселения = (Дата конца путевки + 1 сутки) + РЧВ."));
    m_ok->setAccessibleName(m_ok->text());
    connect(m_ok, &QPushButton::clicked, this, &FrmConst::ok);

    auto *layout = new QGridLayout(this);
    layout->addWidget(checkInLabel, 0, 0);
    layout->addWidget(m_checkIn, 0, 1);
    layout->addWidget(checkOutLabel, 1, 0);
    layout->addWidget(m_checkOut, 1, 1);
    auto *minusRow = new QHBoxLayout;
    minusRow->addWidget(m_minus);
    minusRow->addWidget(minusLabel);
    minusRow->addStretch();
    layout->addLayout(minusRow, 1, 2);
    layout->addWidget(m_note, 2, 0, 1, 3);
    layout->addWidget(m_ok, 3, 0, 1, 3, Qt::AlignCenter);
    layout->setColumnStretch(2, 1);

    // The right is asked once, at opening. Locking before the hours are filled in does no harm, as
    // a read-only QLineEdit still accepts setText().
    if (!mayChange(m_connection, QStringLiteral("const"), {QStringLiteral("UPDATE")})) {
        m_checkIn->setReadOnly(true);
        m_checkOut->setReadOnly(true);
        setCheckBoxReadOnly(m_minus, true);
        m_ok->setEnabled(false);
        layout->addWidget(readOnlyNote(this), 4, 0, 1, 3);
    }

    // When the hours cannot be read, the fields stay blank and the box unticked.
    if (const std::optional<SiteHours> stored = readSiteHours(m_connection)) {
        m_checkIn->setText(shownHour(stored->calchourz));
        m_checkOut->setText(shownHour(stored->calchourv));
        // The box takes its sign from the stored text: "-02:00:00" ticks it, "02:00:00" leaves it
        // clear.
        m_minus->setChecked(stored->calchourv.startsWith(u'-'));
    }
}

QLineEdit *FrmConst::hourField(const QString &name)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    // The mask limits the characters, not the values: 99:99:99 fits it, so the range has to be
    // checked afterwards. A field left blank gives "::" as its text, not an empty string.
    field->setInputMask(QStringLiteral("99:99:99"));
    // Eight characters in the field's own font, plus 24 pixels for frame and margins.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 24);
    return field;
}

void FrmConst::ok()
{
    const std::optional<SiteHours> hours = checkedHours(m_checkIn->text(), m_checkOut->text(), m_minus->isChecked());
    // Nothing is stored and the window stays open, with the typed text left for correction.
    if (!hours) {
        warn(QStringLiteral("Время введено некорректно. Пожалуйста исправьте."));
        return;
    }
    // A failed statement has been reported by the error handler; the window stays open
    // with what was typed.
    if (storeSiteHours(m_connection, *hours))
        closeWindow(this);
}

void frmconst()
{
    // The constructor takes the connection by reference, so a null pointer has to be turned away
    // before it is dereferenced below.
    if (bringForwardOpen(QStringLiteral("FRMCONST")) || !globals().gnsoed)
        return;
    showWindow(new FrmConst(*globals().gnsoed));
}
