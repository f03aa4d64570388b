/*
 * Shows one guest record in entry fields, gathers the typed values back into the row and stores
 * them on the server. The fields and combos are kept in maps by column name, and both showing and
 * gathering run over these maps. Typed text stays in the controls until a save, so an undo only
 * has to show the row again. The bar's actions move, add, edit or delete the guest first and then
 * have the shared lock bring the vouchers, periods and stays into line.
 */
#include "windows/frmzasel_guest.h"

#include "core/dialogs.h"
#include "core/fields/dictionaries.h"
#include "core/fields/handover.h"
#include "core/fields/ludi.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/calendar.h"
#include "widgets/textlimit.h"
#include "windows/frmludifind_cs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fields;

namespace {
// Each 9 is a place for a digit. The dots stay in the text of a masked field, so a blank date
// reads as ".." and not as an empty string.
const QString kDateMask = QStringLiteral("99.99.9999");
} // namespace

// The bar was made by the window; adding it to the layout makes it a child of this section. The
// fields must be built before the lock is given their box, because buildFields creates it.
GuestSection::GuestSection(CheckinLock &lock, mypicbtns *bar, QWidget *window)
    : QWidget(window), m_lock(lock), m_t(lock.tables()), m_window(window), m_bar(bar)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sectionLabel(QStringLiteral("ОСНОВНЫЕ СВЕДЕНИЯ ОБ ОТДЫХАЮЩЕМ:"), this));
    layout->addWidget(m_bar);
    layout->addWidget(buildFields());
    m_lock.setGuestFields(m_fieldsBox);
    wireBar();
    // While the guest is being entered the fields hold what is typed.
    connect(&m_lock, &CheckinLock::refreshed, this, [this] {
        if (!m_bar->editmode())
            showGuest();
    });
}

// The column name is the key for both showing and gathering, so a field added here is loaded and
// saved without further code. A width of 0 sets no length limit.
QLineEdit *GuestSection::addField(const QString &column, int width, bool upperCase)
{
    auto *edit = new QLineEdit(m_fieldsBox);
    edit->setObjectName(column);
    if (width > 0)
        limitText(edit, width);
    if (upperCase)
        forceUpperCase(edit);
    m_fields.insert(column, edit);
    return edit;
}

// Kept apart from the plain fields because a combo stores the code behind its entry, not the text
// shown.
QComboBox *GuestSection::addCombo(const QString &column)
{
    auto *combo = new QComboBox(m_fieldsBox);
    combo->setObjectName(QStringLiteral("cmb") + column);
    m_combos.insert(column, combo);
    return combo;
}

// The grid has twelve columns, labels in the even ones and controls in the odd ones. A control at
// column 4 with span 3 has its label in column 4 and itself fills columns 5 to 7.
QWidget *GuestSection::buildFields()
{
    m_fieldsBox = new QWidget(this);
    m_fieldsBox->setObjectName(QStringLiteral("guest"));
    auto *g = new QGridLayout(m_fieldsBox);
    g->setContentsMargins(0, 0, 0, 0);
    const auto caption = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, m_fieldsBox);
        // The buddy link leads a label's shortcut to its control, and the same text serves screen
        // readers as the control's name.
        l->setBuddy(buddy);
        buddy->setAccessibleName(text);
        return l;
    };
    // A labelled control: the label in `col`, the control after it over `span` columns.
    const auto place = [g, &caption](const QString &text, QWidget *control, int row, int col, int span = 1) {
        g->addWidget(caption(text, control), row, col, Qt::AlignRight);
        g->addWidget(control, row, col + 1, 1, span);
    };

    place(QStringLiteral("Фамилия"), addField(ludi::cfam, 50, true), 0, 0, 3);
    place(QStringLiteral("Имя"), addField(ludi::cimya, 50, true), 0, 4, 3);
    place(QStringLiteral("Отчество"), addField(ludi::cotch, 50, true), 0, 8, 3);

    QLineEdit *ddr = addField(ludi::ddr, 0, false);
    // The mask limits the length, and gatherGuest knows a date field by its having one: a date
    // field without a mask would be stored as plain text.
    ddr->setInputMask(kDateMask);
    g->addWidget(caption(QStringLiteral("Дата рождения"), ddr), 1, 0, Qt::AlignRight);
    m_ddrButton = new QPushButton(QStringLiteral("..."), m_fieldsBox);
    m_ddrButton->setObjectName(QStringLiteral("cmdddr"));
    m_ddrButton->setToolTip(QStringLiteral("Календарь"));
    m_ddrButton->setAccessibleName(QStringLiteral("Календарь"));
    m_ddrButton->setFixedWidth(28);
    auto *ddrRow = new QHBoxLayout;
    ddrRow->addWidget(ddr);
    ddrRow->addWidget(m_ddrButton);
    g->addLayout(ddrRow, 1, 1);
    connect(m_ddrButton, &QPushButton::clicked, this, &GuestSection::pickBirthDate);
    m_lris = new QCheckBox(QStringLiteral("Реб./сопр."), m_fieldsBox);
    m_lris->setObjectName(ludi::lris);
    m_lris->setAccessibleName(m_lris->text());
    g->addWidget(m_lris, 1, 2, 1, 2);

    g->addWidget(sectionLabel(QStringLiteral("ПАСПОРТ:"), m_fieldsBox), 2, 0, Qt::AlignRight);
    place(QStringLiteral("Серия"), addField(ludi::seria, 4, true), 3, 0);
    place(QStringLiteral("Номер"), addField(ludi::nomer, 6, true), 3, 2);
    QLineEdit *kem = addField(ludi::kem, 50, true);
    auto *issuedBy = new QHBoxLayout;
    issuedBy->addWidget(caption(QStringLiteral("Кем"), kem));
    issuedBy->addWidget(new QLabel(QStringLiteral("выдан:"), m_fieldsBox));
    g->addLayout(issuedBy, 3, 4, Qt::AlignRight);
    g->addWidget(kem, 3, 5, 1, 5);
    QLineEdit *kogda = addField(ludi::kogda, 0, false);
    kogda->setInputMask(kDateMask);
    place(QStringLiteral("Когда"), kogda, 3, 10);

    place(QStringLiteral("Диагноз"), addCombo(ludi::diagnose), 4, 0, 5);
    place(QStringLiteral("ЛПУ"), addCombo(ludi::lpu), 4, 6, 5);

    place(QStringLiteral("Прописка"), addField(ludi::addrstr, 255, true), 5, 0, 5);
    place(QStringLiteral("дом"), addField(ludi::dom, 6, false), 5, 6);
    place(QStringLiteral("корпус"), addField(ludi::korp, 4, false), 5, 8);
    place(QStringLiteral("кв."), addField(ludi::kv, 6, false), 5, 10);

    place(QStringLiteral("Место рождения"), addField(ludi::mrstr, 255, true), 6, 0, 5);
    place(QStringLiteral("Соц. состав"), addCombo(ludi::soc), 6, 6, 3);
    QLineEdit *nomerIb = addField(ludi::nomer_ib, 0, false);
    // The upper bound is the largest signed 32-bit integer.
    nomerIb->setValidator(new QIntValidator(0, 2147483647, nomerIb));
    place(QStringLiteral("Номер ИБ"), nomerIb, 6, 10);

    place(QStringLiteral("Примечание"), addField(ludi::prim, 0, false), 7, 0, 11);
    // Spare width goes to the control columns; the labels keep the width of their text.
    for (int c : {1, 3, 5, 7, 9, 11})
        g->setColumnStretch(c, 1);
    // Short values get short fields.
    for (const auto &[column, width] : {std::pair{ludi::ddr, 90}, {ludi::kogda, 90}, {ludi::seria, 60},
                                        {ludi::nomer, 80}, {ludi::dom, 70}, {ludi::korp, 60}, {ludi::kv, 70},
                                        {ludi::nomer_ib, 90}})
        m_fields.value(column)->setMaximumWidth(width);
    // A date field never gets narrower than a whole date, however the row is shared out.
    for (QLineEdit *date : {ddr, kogda})
        date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
    return m_fieldsBox;
}

// Where a handler calls ownAction, it does so first, so that the bar has already changed the row
// or the mode when the lock and the fields are brought up to date.
void GuestSection::wireBar()
{
    for (auto b : {mypicbtns::cmdTop, mypicbtns::cmdBack, mypicbtns::cmdNext, mypicbtns::cmdEnd})
        m_bar->setAction(b, [this, b] {
            // The bar moves to the other guest first; follow and fullPicture then work on the
            // guest that has become current.
            m_bar->ownAction(b);
            m_lock.follow();
            m_lock.fullPicture();
        });
    m_bar->setAction(mypicbtns::cmdNew, [this] { newGuest(); });
    m_bar->setAction(mypicbtns::cmdEdit, [this] {
        m_bar->ownAction(mypicbtns::cmdEdit);
        m_lock.enterEditing(Guest);
    });
    // On a refused save the bar stays in editing and the typed values stay in the fields, so the
    // clerk can correct them. The steps after a save run for a stored guest only.
    m_bar->setSaveAction([this] { return storeGuest(); }, OnRefusal::KeepEditing, [this](SaveAnswer answer) {
        if (answer != SaveAnswer::Stored)
            return;
        m_lock.follow();
        // The guest's stays are placed from its vouchers: not until the guest is seen again.
        m_lock.lock(Stays);
        m_lock.bookingButton()->setEnabled(true);
        showGuest();
    });
    // The typed text was never written to the row, so showing the guest again puts the row's own
    // values back in the fields.
    m_bar->setAction(mypicbtns::cmdUndo, [this] {
        m_bar->ownAction(mypicbtns::cmdUndo);
        m_bar->button(mypicbtns::cmdLocate)->setEnabled(true);
        m_lock.follow();
        m_lock.bookingButton()->setEnabled(true);
        showGuest();
    });
    m_bar->setAction(mypicbtns::cmdDelete, [this] { deleteGuest(); });
    m_bar->setAction(mypicbtns::cmdLocate, [this] { locateGuest(); });
}

// Each entry shows the name and carries the code as its data. Qt selects the first entry added to
// an empty combo, so showGuest has to run afterwards to select the guest's own.
void GuestSection::fillCombos()
{
    const QList<QPair<QString, const RowSet *>> dictionaries{{ludi::diagnose, &m_t.tempdiagnose},
                                                             {ludi::lpu, &m_t.templpu},
                                                             {ludi::soc, &m_t.tempsoc}};
    for (const auto &[column, dictionary] : dictionaries) {
        QComboBox *combo = m_combos.value(column);
        // Emptied first, so that filling again does not double the entries.
        combo->clear();
        for (int r = 0; r < dictionary->count(); ++r)
            combo->addItem(dictionary->value(r, coded::name).toString(),
                           dictionary->value(r, coded::code));
    }
}

void GuestSection::showGuest()
{
    const RowSet &g = m_t.curludi;
    for (const auto &[column, edit] : m_fields.asKeyValueRange()) {
        const QVariant v = g.value(column);
        // Dates are written in the form the input mask expects; other values go in as plain text
        // and NULL as an empty field.
        if (v.typeId() == QMetaType::QDate)
            edit->setText(showDate(v.toDate()));
        else
            edit->setText(v.isNull() ? QString() : v.toString());
    }
    m_lris->setChecked(g.value(ludi::lris).toBool());
    for (const auto &[column, combo] : m_combos.asKeyValueRange()) {
        const QVariant code = g.value(column);
        // Index -1 shows no entry. It stands both for a NULL code and for a code the list lacks,
        // and gatherGuest tells the two apart when saving.
        combo->setCurrentIndex(code.isNull() ? -1 : combo->findData(code));
    }
}

// Writes the controls into the current row, without checking them. A combo showing nothing is
// ambiguous: if the row holds code 7 and the list has 7, the clerk has cleared it and NULL is set;
// if the list lacks 7, the code could not be shown and is kept.
void GuestSection::gatherGuest()
{
    RowSet &g = m_t.curludi;
    for (const auto &[column, edit] : m_fields.asKeyValueRange()) {
        const bool isDate = !edit->inputMask().isEmpty();
        const QString text = edit->text();
        g.setValue(column, isDate ? QVariant(readDate(text)) : QVariant(text));
    }
    g.setValue(ludi::lris, m_lris->isChecked());
    // A list without the stored code shows none: the code stays as stored, never NULL.
    for (const auto &[column, combo] : m_combos.asKeyValueRange())
        if (combo->currentIndex() >= 0)
            g.setValue(column, combo->currentData());
        else if (combo->findData(g.value(column)) >= 0)
            g.setValue(column, QVariant()); // cleared
}

// The row is filled before the checks, which read it. Invalid means that the entry was refused
// here before any call to the server, Failed that the server did not store it.
SaveAnswer GuestSection::storeGuest()
{
    gatherGuest();
    RowSet &g = m_t.curludi;
    if (!Checkin::guestComplete(g)) {
        warn(QStringLiteral("Не все данные заполнены."));
        return SaveAnswer::Invalid;
    }
    // The typed text is checked, because the row by now holds only what readDate made of it.
    if (!Checkin::dateTextReadable(m_fields.value(ludi::kogda)->text())) {
        warn(QStringLiteral("Неверная дата выдачи паспорта."));
        return SaveAnswer::Invalid;
    }
    // The names are tidied in the row before the parameters are taken from it, so the server and
    // the window get the same spelling.
    Checkin::tidyNames(g);
    const db::Params values = Checkin::guestParams(g);
    // A guest being added is inserted and gets its id from the server; otherwise the guest with
    // the row's id is updated.
    if (m_bar->addmode()) {
        const std::optional<qint64> lid = m_lock.logic().insertGuest(values);
        if (!lid)
            return SaveAnswer::Failed;
        // The row needs its id before the save's follow-up calls follow, which looks for the
        // guest's child rows.
        g.setValue(ludi::lnid, *lid);
        return SaveAnswer::Stored;
    }
    // There are three outcomes: no value means that the call failed, false that no guest with this
    // id was found, true that the record was stored. Only the second is explained to the clerk
    // here.
    const std::optional<bool> updated =
        m_lock.logic().updateGuest(g.value(ludi::lnid).toLongLong(), values);
    if (updated && !*updated)
        warn(QStringLiteral("Отдыхающий не найден: его удалили на другом рабочем месте."));
    return updated.value_or(false) ? SaveAnswer::Stored : SaveAnswer::Failed;
}

// The bar adds the row first, so the booking's names and birth date land in the new guest and not
// in the one shown before. Cancel is the default answer and leaves the row without them.
void GuestSection::newGuest()
{
    m_bar->ownAction(mypicbtns::cmdNew);
    m_lock.follow(); // the new guest has no id yet: no child rows
    if (dialogs().ask(QStringLiteral("Занести данные из бронирования?"), kQuestion, Buttons::OkCancel,
                      Answer::Cancel) == Answer::Ok) {
        // The values come from the first row of the booking hand-over.
        const RowSet &booked = globals().curbronzasel;
        for (QLatin1StringView column :
             {curbronzasel::cfam, curbronzasel::cimya, curbronzasel::cotch, curbronzasel::ddr})
            m_t.curludi.setValue(column, booked.value(0, column));
    }
    m_lock.enterEditing(Guest);
    // pickBirthDate hands this value to the calendar; emptied, it does not carry an earlier
    // guest's birth date over.
    globals().setValue(Named::m_ddr, QVariant());
    // Called directly, because the handler of the lock's refresh leaves the fields alone while the
    // bar is editing.
    showGuest();
}

// The server deletes first, and the row leaves the window only after its consent. Then the bar
// settles on another position and the child sections follow it.
void GuestSection::deleteGuest()
{
    if (!confirmDelete())
        return;
    RowSet &g = m_t.curludi;
    const std::optional<bool> deleted = m_lock.logic().deleteGuest(g.value(ludi::lnid).toLongLong());
    if (!deleted || !*deleted)
        return; // kept by the server (or not answered): nothing changes
    g.deleteCurrent();
    g.commit();
    m_bar->positionRule(true);
    m_lock.follow();
    m_bar->button(mypicbtns::cmdLocate)->setEnabled(true);
}

// The search dialog gives the id of the guest to read. If the reading fails, the method stops
// before the window is put back to browsing.
void GuestSection::locateGuest()
{
    const qint64 id = frmludisearch_cs(m_lock.connection(), m_window);
    if (!m_lock.logic().readGuest(m_t, id))
        return;
    m_lock.backToBrowsing();
}

void GuestSection::pickBirthDate()
{
    // Outside editing the button does nothing, so a date cannot be changed in a record that is
    // only being viewed.
    if (!m_bar->editmode())
        return;
    const Named slot = Named::m_ddr;
    const QDate picked = pickDate(slot, globals().value(slot), m_window);
    // Only the field changes here; the row gets the date when the guest is saved.
    m_fields.value(ludi::ddr)->setText(showDate(picked));
}
