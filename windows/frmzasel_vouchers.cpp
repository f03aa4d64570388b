/*
 * Takes a voucher from the clerk's choice of a new or an existing one to the server, and passes on
 * what should happen with the guest's stay. newVoucher() records the choice in m_mark,
 * storeVoucher() picks the statement by it and keeps the resulting instruction in m_stay, and
 * afterVoucherSave() unlocks the window and emits it with stayAsked(). The arrival and departure
 * date rules run when the cursor leaves a date cell, and also before a save and around a picker,
 * where the code calls them itself.
 */
#include "windows/frmzasel_vouchers.h"

#include "core/dialogs.h"
#include "core/errlog.h"
#include "core/fields/dictionaries.h"
#include "core/fields/ludi.h"
#include "core/fields/putevki.h"
#include "core/globals.h"
#include "widgets/calendar.h"

#include <QPushButton>
#include <QToolButton>

using namespace fields;

namespace {
QVector<GridColumn> voucherColumns(const RowSet *types)
{
    // Wide enough for the longest type names ("САНАТОРНО-КУРОРТНАЯ") beside the list arrow.
    GridColumn tip = gridColumn(putevki::ntip, QStringLiteral("Тип"), 205);
    tip.editor = GridColumn::Editor::List;
    // The column holds a pointer to the types table that belongs to CheckinLock, so the lock must
    // live as long as the grid uses its list.
    tip.list = types;
    tip.listCode = fields::tip::nkod;
    tip.listName = fields::tip::ctip;
    GridColumn talon = gridColumn(putevki::lotrtalon, QStringLiteral("Отр. талон"), 80);
    talon.editor = GridColumn::Editor::CheckBox;
    return {gridColumn(putevki::pnid, {}, 0),
            gridColumn(putevki::cnomer, QStringLiteral("Номер"), 110),
            gridColumn(putevki::ddp, QStringLiteral("Дата приезда"), 95),
            gridColumn(putevki::ddo, QStringLiteral("Дата отъезда"), 95),
            gridColumn(putevki::ttp, QStringLiteral("Время приезда"), 135),
            gridColumn(putevki::tto, QStringLiteral("Время отъезда"), 135),
            tip,
            talon,
            gridColumn(putevki::price, QStringLiteral("Цена"), 90)};
}
} // namespace

// The types table is reached through `lock` because m_t is a member of the base class, which is
// not yet constructed while its arguments are evaluated.
VoucherSection::VoucherSection(CheckinLock &lock, mypicbtns *bar, QWidget *parent)
    : ChildSection(lock, Vouchers, bar, QStringLiteral("ПУТЕВКИ:"), voucherColumns(&lock.tables().curtipus), parent)
{
    for (auto b : {mypicbtns::cmdLocate, mypicbtns::cmdClose})
        m_bar->button(b)->hide();
    m_bar->setAction(mypicbtns::cmdNew, [this] { newVoucher(); });
    m_bar->setAction(mypicbtns::cmdUndo, [this] { undoVoucher(); });
    m_bar->setAction(mypicbtns::cmdDelete, [this] { deleteVoucher(); });
    // Unlike the periods and the stays, a voucher asks for KeepEditing on refusal: the typed row
    // remains for another try or for Undo.
    m_bar->setSaveAction([this] { return storeVoucher(); }, OnRefusal::KeepEditing,
                         [this](SaveAnswer answer) { afterVoucherSave(answer); });
    connect(m_grid, &RowSetGrid::headerClicked, this, [this](int, const QString &field) { pickVoucherDate(field); });
    // Cursor moves made by pickVoucherDate() itself are skipped, as it has already applied the
    // date rules.
    connect(m_grid, &RowSetGrid::cellLeft, this, [this](int column) {
        if (!m_placingCursor)
            voucherCellLeft(column);
    });
}

void VoucherSection::newVoucher()
{
    using namespace checkinvouchers;
    const Answer answer = dialogs().ask(kNewOrExisting, kNewOrExistingTitle, Buttons::YesNoCancel, Answer::Cancel);
    // Leaving before the bar's own New means that Cancel adds no row and locks nothing.
    if (answer == Answer::Cancel)
        return;
    const QVariant guest = m_t.curludi.value(ludi::lnid);
    m_bar->ownAction(mypicbtns::cmdNew);
    m_lock.enterEditing(Vouchers);
    m_t.curput.setValue(putevki::lnid, guest);
    if (answer == Answer::Yes) {
        startNew(m_t.curput, QDate::currentDate());
        m_mark = Mark::NewVoucher;
        return;
    }
    // An existing voucher; with none to choose the row stays blank and the Save says so.
    if (const std::optional<db::ResultSet> existing = existingVouchers(*m_lock.connection()))
        takeExisting(m_t.curput, *existing, dialogs().pickRow(existingList(*existing), kListTitle));
    // Set even when the list could not be read or nothing was picked, so a Save never creates a
    // new voucher from this choice.
    m_mark = Mark::ExistingVoucher;
}

SaveAnswer VoucherSection::storeVoucher()
{
    using namespace checkinvouchers;
    // Save takes the cursor out of the cell it stands in.
    voucherCellLeft(m_grid->currentIndex().column());
    RowSet &put = m_t.curput;
    switch (check(put)) {
    case Check::Missing: dialogs().message(kIncomplete, kProgramTitle); return SaveAnswer::Invalid;
    case Check::OutOfOrder: dialogs().message(kOutOfOrder, kProgramTitle); return SaveAnswer::Invalid;
    case Check::Complete: break;
    }
    db::Connection &connection = *m_lock.connection();
    std::optional<StayInstruction> stay = StayInstruction{};
    // Three ways to the server: Edit goes to editVoucher(), New answered with Yes to
    // createVoucher(), and New answered with No to attachVoucher(). Only the last two can change
    // `stay`; an edit keeps the default instruction it starts with.
    if (!m_bar->addmode()) {
        if (!editVoucher(connection, put))
            return SaveAnswer::Failed;
    } else if (m_mark == Mark::ExistingVoucher) {
        stay = attachVoucher(connection, put.value(putevki::lnid).toLongLong(),
                             put.value(putevki::pnid).toLongLong());
    } else {
        stay = createVoucher(connection, m_t.curludi.value(ludi::lnid).toLongLong(), put);
    }
    if (!stay)
        return SaveAnswer::Failed; // the error handler has spoken; the row stays as typed
    if (stay->kind == StayInstruction::Kind::NotStored) {
        warn(stay->refusal); // the row stays as typed, for Undo
        return SaveAnswer::Refused;
    }
    // Kept in a member because the bar calls afterVoucherSave() with the answer alone.
    m_stay = *stay;
    // The rows of every listed guest as the server now holds them: an attached voucher
    // with its stored values, a shared one changed for all its guests.
    QVector<qint64> guests;
    for (int r = 0; r < m_t.curludi.count(); ++r)
        guests << m_t.curludi.value(r, ludi::lnid).toLongLong();
    m_lock.logic().readChildren(m_t, guests);
    return SaveAnswer::Stored;
}

void VoucherSection::afterVoucherSave(SaveAnswer answer)
{
    // After any other answer the locks and m_mark stay, so a second Save of the same row takes the
    // same way to the server.
    if (answer != SaveAnswer::Stored)
        return;
    // backToBrowsing() does not close the type list as afterChildEditing() does, so it is closed
    // here.
    m_grid->setColumnReadOnly(putevki::ntip, true);
    m_lock.backToBrowsing();
    m_lock.bookingButton()->setEnabled(true);
    m_mark = checkinvouchers::Mark::None;
    m_lock.refreshAll();
    // Emitted last, when the window is unlocked: a stay opened in reply locks it anew, and a
    // backToBrowsing() after that would lift those locks. The exchange empties m_stay first, so an
    // instruction is handed on only once.
    emit stayAsked(std::exchange(m_stay, {}));
}

void VoucherSection::undoVoucher()
{
    m_bar->ownAction(mypicbtns::cmdUndo);
    m_lock.afterChildEditing(Vouchers);
    // Forgets the choice made in newVoucher(), which no longer applies once the row is undone.
    m_mark = checkinvouchers::Mark::None;
}

void VoucherSection::deleteVoucher()
{
    RowSet &put = m_t.curput;
    if (!put.hasCurrent() || !confirmDelete())
        return;
    const checkinvouchers::Removal removal =
        checkinvouchers::removeVoucher(*m_lock.connection(), put.value(putevki::pnid).toLongLong(),
                                       m_t.curludi.value(ludi::lnid).toLongLong());
    if (removal == checkinvouchers::Removal::Failed)
        return; // the error handler has spoken; the row stays as the server still has it
    // Only a confirmed removal takes the row out of the table; the steps after this block run for
    // a voucher the server kept as well.
    if (removal == checkinvouchers::Removal::Removed) {
        put.deleteCurrent();
        put.commit();
    }
    // Kept by the server (the guest no longer held it there): told; the row stays.
    m_lock.follow();
    // Evaluates the stays bar and so clears its lock. The lock for a guest without vouchers has to
    // come after it, or it would be lifted at once.
    m_lock.afterChildEditing(Vouchers);
    // A guest without a voucher is not placed in a room.
    if (put.isEmpty())
        m_lock.lock(Stays);
}

void VoucherSection::pickVoucherDate(const QString &column)
{
    if (!m_bar->editmode() || !m_t.curput.hasCurrent())
        return;
    // Only four columns open a picker: ddp and ddo one for a date, ttp and tto one for a date with
    // a time. A press on another header does nothing.
    const bool isDate = column == putevki::ddp || column == putevki::ddo;
    const std::optional<Named> slot = pickerSlot(column);
    if (!slot || (!isDate && column != putevki::ttp && column != putevki::tto))
        return;
    m_grid->finishEditing();
    // The picker takes the cursor out of the cell it stood in.
    voucherCellLeft(m_grid->currentIndex().column());
    RowSet &put = m_t.curput;
    // A picked date gets the same rule as one typed and left. With the cursor in ddp and the
    // header of ddo pressed, arrivalDateLeft() runs before the picker opens and
    // departureDateLeft() after the choice.
    if (isDate) {
        put.setValue(column, pickDate(*slot, put.value(column), m_window));
        if (column == putevki::ddp)
            checkinvouchers::arrivalDateLeft(put);
        else
            checkinvouchers::departureDateLeft(put);
    } else {
        put.setValue(column, ::pickMoment(*slot, put.value(column), m_window));
    }
    // focusCell() can make the grid report a cell as left, which would run a date rule once more;
    // the flag holds that off until the cursor is in place.
    m_placingCursor = true;
    m_grid->focusCell(column);
    m_placingCursor = false;
    m_lock.refreshAll();
}

void VoucherSection::voucherCellLeft(int column)
{
    // A grid without a current cell gives column -1, which is why callers can pass
    // currentIndex().column() unchecked.
    if (!m_bar->editmode() || !m_t.curput.hasCurrent() || column < 0)
        return;
    const QString field = m_grid->rowSetModel()->column(column).field;
    if (field == putevki::ddp)
        checkinvouchers::arrivalDateLeft(m_t.curput);
    else if (field == putevki::ddo)
        checkinvouchers::departureDateLeft(m_t.curput);
    else
        return;
    // A date rule works on the row set, not on the cell being left, so the whole visible grid is
    // repainted. Other columns have returned by now.
    m_grid->viewport()->update();
}
