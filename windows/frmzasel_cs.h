#pragma once
// The check-in window "Заселение" (window FRMZASEL_CS): the guest record with its bar, and
// under it the guest's vouchers, actual arrivals and departures and stays, each a section
// with its own bar (frmzasel_guest, frmzasel_vouchers, frmzasel_periods, frmzasel_stays).
// The four sections share one editing state (CheckinLock): while one edits, the others are
// locked. Opened empty from the menu, or on a room at a moment (the guests there then).

#include "windows/frmzasel_guest.h"
#include "windows/frmzasel_periods.h"
#include "windows/frmzasel_stays.h"
#include "windows/frmzasel_vouchers.h"
#include "windows/openers.h"

#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class FrmZasel : public QWidget, public CheckinSections {
    Q_OBJECT
public:
    explicit FrmZasel(db::Connection *connection, QWidget *parent = nullptr);

    // Opening empty, or on the guests in a room at a moment; false when the server could
    // not give the window's data.
    bool load();
    bool load(const QString &ckorp, const QString &ckomn, const QDateTime &moment);

    CheckinTables &tables() { return m_lock->tables(); }
    mypicbtns *bar(Section s) const { return m_lock->bar(s); }
    RowSetGrid *grid(Section s) const { return m_lock->grid(s); } // grid1, grid2, grid3 for the child sections
    QLineEdit *field(const QString &column) const { return m_guest->field(column); }
    QCheckBox *lrisBox() const { return m_guest->lrisBox(); }
    QComboBox *combo(const QString &column) const { return m_guest->combo(column); }
    QPushButton *birthDateButton() const { return m_guest->birthDateButton(); }
    QPushButton *bookingButton() const { return m_cmdbron; }
    QPushButton *fullPictureButton() const { return m_cmdfullpicture; }
    QPushButton *moveButton() const { return m_cmdMove; }

    // True while any section adds or edits.
    bool editing() const { return m_lock->editing(); }
    // "Полная картина": every child row of the current guest, whatever its dates.
    void fullPicture() { m_lock->fullPicture(); }

    // Stays
    // A new stay of the current guest, exactly as the stays bar's New: checked in now, the
    // room the chessboard handed over (once), checked out at the latest voucher departure,
    // then the question whether to take the cancelled booking's room. The stays bar is then
    // adding; the clerk completes and saves the stay or undoes it.
    void beginNewStay() { m_stays->beginNewStay(); }
    // The current guest's stay `stayId` edited, exactly as after the stays bar's Edit, with
    // the check-in and check-out times already changed to `ttz` and `ttv`. False, and
    // nothing changes, when the guest has no such stay in the window.
    bool beginStayEdit(qint64 stayId, const QDateTime &ttz, const QDateTime &ttv)
    {
        return m_stays->beginStayEdit(stayId, ttz, ttv);
    }
    // The right button on a room and day of the chessboard or a floor plan while a stay row
    // is current (see stays::fillFromCell); the window comes to the front with the focus in
    // the cell filled.
    void fillStayFromCell(const QString &ckorp, const QString &ckomn, const QDate &day)
    {
        m_stays->fillStayFromCell(ckorp, ckomn, day);
    }
    // Moving a guest
    // True from the move dialog's OK until the move is saved or undone.
    bool moveMode() const { return m_stays->moveMode(); }
    // Vouchers: what the row being added is (none outside adding).
    checkinvouchers::Mark voucherMark() const { return m_vouchers->mark(); }

private:
    // After opening: browsing, the first guest followed.
    void settle();
    // The one step by which a voucher Save hands over to the stays section: the stay the
    // server asked for after a new or attached voucher, entered through the stays bar as
    // if its own New (a new stay of the current guest) or Edit (the named stay, if the
    // guest has it, with the new check-in and check-out times) had been pressed.
    void followStayInstruction(const checkinvouchers::StayInstruction &instruction);

    CheckinLock *m_lock;
    GuestSection *m_guest = nullptr;
    VoucherSection *m_vouchers = nullptr;
    StaySection *m_stays = nullptr;
    QPushButton *m_cmdbron = nullptr;
    QPushButton *m_cmdfullpicture = nullptr;
    QPushButton *m_cmdMove = nullptr;
};
