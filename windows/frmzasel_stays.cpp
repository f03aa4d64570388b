/*
 * Runs a guest's stays from a new or edited row to the stored change, and the move to another room
 * as a special kind of edit. The bar's actions fill or change the current row of curzasel,
 * storeStay() sends it, and afterStaySave() frees the window. A move starts at its own button,
 * finds the stay on the server, asks in a dialog and then sets the bar's "movemode" property,
 * which makes the next save store a move. Bed changes from saves and deletes are announced through
 * deskChanges().
 */
#include "windows/frmzasel_stays.h"

#include "core/checkinmove.h"
#include "core/checkinstays.h"
#include "core/deskchanges.h"
#include "core/dialogs.h"
#include "core/fields/ludi.h"
#include "core/fields/zasel.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "windows/frmmovedialog.h"

#include <QPushButton>
#include <QToolButton>

using namespace fields;

namespace {
// Building and room codes are typed as the chessboard shows them.
GridColumn upper(GridColumn c)
{
    c.upperCase = true;
    return c;
}
} // namespace

StaySection::StaySection(CheckinLock &lock, mypicbtns *bar, QPushButton *moveButton, QWidget *parent)
    : ChildSection(lock, Stays, bar, QStringLiteral("ЗАСЕЛЕНИЕ:"),
                   {gridColumn(zasel::znid, {}, 0),
                    gridColumn(zasel::ttz, QStringLiteral("Время заселения"), 135),
                    upper(gridColumn(zasel::ckorp, QStringLiteral("Корпус"), 60)),
                    upper(gridColumn(zasel::ckomn, QStringLiteral("Комната"), 65)),
                    gridColumn(zasel::ttv, QStringLiteral("Время выселения"), 135)},
                   parent),
      m_move(moveButton)
{
    for (auto b : {mypicbtns::cmdLocate, mypicbtns::cmdClose})
        m_bar->button(b)->hide();
    m_bar->setProperty("movemode", false);
    // Takes the place of the Undo set by ChildSection, as an undone move must also drop the move
    // mode; otherwise the next plain edit would be stored as a move.
    m_bar->setAction(mypicbtns::cmdUndo, [this] {
        m_bar->ownAction(mypicbtns::cmdUndo);
        m_bar->setProperty("movemode", false);
        m_lock.afterChildEditing(Stays);
    });
    m_bar->setAction(mypicbtns::cmdNew, [this] { newStay(); });
    m_bar->setSaveAction([this] { return storeStay(); }, OnRefusal::Revert,
                         [this](SaveAnswer answer) { afterStaySave(answer); });
    m_bar->setAction(mypicbtns::cmdDelete, [this] { deleteStay(); });
    connect(m_grid, &RowSetGrid::headerClicked, this, [this](int, const QString &field) {
        if (field == zasel::ttz || field == zasel::ttv)
            pickMoment(field);
    });
    connect(m_move, &QPushButton::clicked, this, &StaySection::startMove);
    connect(&m_lock, &CheckinLock::refreshed, this, &StaySection::showMoveButton);
}

void StaySection::newStay()
{
    m_bar->ownAction(mypicbtns::cmdNew);
    m_lock.enterEditing(Stays);
    // The row needs the guest's id from the start: follow() filters the stays by it and would hide
    // a row without one.
    m_t.curzasel.setValue(zasel::lnid, m_t.curludi.value(ludi::lnid));
    stays::startNewStay(m_t.curzasel, globals().curnewzasel, m_t.curput, nowMoment());
    // The grid shows the new row before the question about the booking comes up. Any answer but Ok
    // keeps the row as startNewStay() filled it.
    m_grid->refresh();
    if (dialogs().ask(stays::kFromBooking, kQuestion, Buttons::OkCancel, Answer::Cancel) == Answer::Ok)
        stays::takeBookedRoom(m_t.curzasel, globals().curbronzasel);
}

// The stays opened after a voucher save, and a move begun, take the keyboard: the clerk goes
// on in the stay's row.
void StaySection::beginNewStay()
{
    m_bar->click(mypicbtns::cmdNew);
    m_grid->setFocus(Qt::OtherFocusReason);
}

bool StaySection::beginStayEdit(qint64 stayId, const QDateTime &ttz, const QDateTime &ttv)
{
    RowSet &z = m_t.curzasel;
    const int was = z.current();
    if (!z.locate([stayId](const Record &r) { return r[zasel::znid].toLongLong() == stayId; })) {
        // A search that finds nothing must not leave another row current, so the earlier one is
        // set again and no editing begins.
        z.setCurrent(was);
        return false;
    }
    m_bar->click(mypicbtns::cmdEdit);
    // The times go in once editing has begun, so they wait for the clerk's Save like typed ones.
    z.setValue(zasel::ttz, ttz);
    z.setValue(zasel::ttv, ttv);
    m_grid->refresh();
    m_grid->setFocus(Qt::OtherFocusReason);
    return true;
}

SaveAnswer StaySection::storeStay()
{
    QVector<CellChange> changes;
    const QVariant guest = m_t.curludi.value(ludi::lnid);
    db::Connection *connection = m_lock.connection();
    // The move mode is tested first because a move runs under the bar's Edit: by addmode() alone
    // it would pass for an ordinary change of the row. storeMove() also gets the id startMove()
    // kept, while storeStay() learns from addmode() whether the row is new.
    const SaveAnswer answer = moveMode()
                                  ? stays::storeMove(connection, m_t.curzasel, m_movedStay, guest, &changes)
                                  : stays::storeStay(connection, m_t.curzasel, m_bar->addmode(), guest, &changes);
    // The change-log rows were stored with the change.
    deskChanges().announceBeds(changes);
    return answer;
}

void StaySection::afterStaySave(SaveAnswer answer)
{
    if (answer == SaveAnswer::Invalid)
        return; // the stay stays in editing (a move stays open)
    // Refused and Failed end the move mode as well as Stored, so a later edit is not taken for a
    // move.
    m_bar->setProperty("movemode", false);
    m_lock.backToBrowsing();
    m_lock.bookingButton()->setEnabled(true);
}

void StaySection::deleteStay()
{
    RowSet &z = m_t.curzasel;
    if (!z.hasCurrent())
        return;
    // Taken while the row still exists, since the deletion below removes the values it is made
    // from. It is announced only once the server has deleted the stay.
    const CellChange off = stays::currentStayOff(z);
    if (dialogs().ask(stays::kDeleteQuestion, kAttention, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return;
    if (!stays::deleteStay(m_lock.connection(), z.value(zasel::znid).toLongLong(), off))
        return; // the error handler has spoken; the row stays as the server still has it
    z.deleteCurrent();
    z.commit();
    m_lock.evaluate(Guest);
    m_lock.follow();
    deskChanges().announceBeds({off});
    m_lock.afterChildEditing(Stays);
}

void StaySection::fillStayFromCell(const QString &ckorp, const QString &ckomn, const QDate &day)
{
    m_grid->finishEditing();
    // Returns the column that was filled, which then gets the cursor after the window has come
    // forward.
    const QString filled = stays::fillFromCell(m_t.curzasel, m_bar->editmode(), ckorp, ckomn, day);
    m_grid->refresh();
    // The clerk goes on here, not on the chessboard or plan pressed.
    bringForward(m_window);
    m_grid->focusCell(filled);
}

// Moving a guest

bool StaySection::canMove() const
{
    return !m_lock.editing() && !m_lock.locked(Stays) && m_t.curzasel.hasCurrent();
}

void StaySection::showMoveButton()
{
    // The button is brought up to date only on refreshed(), so the state may have changed by the
    // time it is pressed; startMove() asks canMove() again for that reason.
    m_move->setEnabled(canMove());
}

bool StaySection::moveMode() const
{
    return m_bar->property("movemode").toBool();
}

void StaySection::startMove()
{
    RowSet &z = m_t.curzasel;
    if (!canMove())
        return;
    // The stay is looked up by guest and both times, not by the id in the row. No value means the
    // lookup failed, 0 means the server has no such stay, and any other number, say 42, becomes
    // the row's id and m_movedStay.
    const std::optional<qint64> id =
        stays::findStayId(m_lock.connection(), z.value(zasel::lnid),
                          z.value(zasel::ttz).toDateTime(), z.value(zasel::ttv).toDateTime());
    if (!id)
        return; // the error handler has spoken
    if (*id == 0) {
        // Changed or deleted at another workstation: the guest's stays as the server has
        // them now, and no move.
        warn(stays::kChangedElsewhere);
        m_lock.fullPicture();
        m_lock.refreshAll();
        return;
    }
    z.setValue(zasel::znid, *id);
    z.commit();
    m_movedStay = *id;
    // Nothing is locked while the dialog is open, so when it is refused there is only the grid to
    // repaint.
    if (!frmmovedialog(z, m_window)) {
        m_grid->refresh();
        return;
    }
    m_bar->setProperty("movemode", true);
    m_bar->ownAction(mypicbtns::cmdEdit);
    // Read before enterEditing(), which disables the booking button, and put back after it: a move
    // leaves the button as it found it.
    const bool bookingEnabled = m_lock.bookingButton()->isEnabled();
    m_lock.enterEditing(Stays);
    m_lock.bookingButton()->setEnabled(bookingEnabled);
    m_bar->redisplay();
    m_grid->setFocus(Qt::OtherFocusReason);
}
