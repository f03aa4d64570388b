#pragma once
// The check-in window "Заселение" (window FRMZASEL_CS): the guest record with its bar, and
// under it the guest's vouchers, actual arrivals and departures and stays, each with its
// own bar. The four sections share one editing state: while one edits, the others are
// locked. Opened empty from the menu, or on a room at a moment (the guests there then).

#include "core/checkin.h"
#include "core/checkinvouchers.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class FrmZasel : public QWidget {
    Q_OBJECT
public:
    // The sections, in the order of their bars mypicbtns1 to mypicbtns4.
    enum Section { Guest, Vouchers, Periods, Stays };

    explicit FrmZasel(db::Connection *connection, QWidget *parent = nullptr);

    // Opening empty, or on the guests in a room at a moment; false when the server could
    // not give the window's data.
    bool load();
    bool load(const QString &ckorp, const QString &ckomn, const QDateTime &moment);

    CheckinTables &tables() { return m_t; }
    mypicbtns *bar(Section s) const { return m_bars[s]; }
    RowSetGrid *grid(Section s) const; // grid1, grid2, grid3 for the child sections
    QLineEdit *field(const QString &column) const { return m_fields.value(column); }
    QCheckBox *lrisBox() const { return m_lris; }
    QComboBox *combo(const QString &column) const { return m_combos.value(column); }
    QPushButton *birthDateButton() const { return m_ddrButton; }
    QPushButton *bookingButton() const { return m_cmdbron; }
    QPushButton *fullPictureButton() const { return m_cmdfullpicture; }
    QPushButton *moveButton() const { return m_cmdMove; }

    // True while any section adds or edits.
    bool editing() const;
    // "Полная картина": every child row of the current guest, whatever its dates.
    void fullPicture();

    // Stays
    // A new stay of the current guest, exactly as the stays bar's New: checked in now, the
    // room the chessboard handed over (once), checked out at the latest voucher departure,
    // then the question whether to take the cancelled booking's room. The stays bar is then
    // adding; the clerk completes and saves the stay or undoes it.
    void beginNewStay();
    // The current guest's stay `stayId` edited, exactly as after the stays bar's Edit, with
    // the check-in and check-out times already changed to `ttz` and `ttv`. False, and
    // nothing changes, when the guest has no such stay in the window.
    bool beginStayEdit(qint64 stayId, const QDateTime &ttz, const QDateTime &ttv);
    // The right button on a room and day of the chessboard or a floor plan while a stay row
    // is current (see stays::fillFromCell); the window comes to the front with the focus in
    // the cell filled.
    void fillStayFromCell(const QString &ckorp, const QString &ckomn, const QDate &day);
    // Moving a guest
    // True from the move dialog's OK until the move is saved or undone.
    bool moveMode() const;
    // Vouchers: what the row being added is (none outside adding).
    checkinvouchers::Mark voucherMark() const { return m_voucherMark; }

private:
    QWidget *buildGuestSection();
    QWidget *buildChildSection(Section s, const QString &caption, const QVector<GridColumn> &columns);
    QLineEdit *addField(const QString &column, int width, bool upperCase);
    QComboBox *addCombo(const QString &column);
    void fillCombos();
    void wireGuestBar();
    void wireChildBars();

    // After opening, a search or "Полная картина": browsing, the first guest followed.
    void settle();
    // Each child table shows the current guest's rows from its first one, and its bar
    // follows; without a current guest the child bars are disabled.
    void follow();
    // A bar's buttons for its rows as they are now (the guest bar's Locate always enabled).
    void evaluate(Section s);
    // Every button of a bar disabled until the bar is evaluated again.
    void lock(Section s);
    // What one section's editing locks in the rest of the window.
    void enterEditing(Section s);
    // The other bars after one section's Undo or Save, and the booking button.
    void afterChildEditing(Section s);

    void showGuest();
    void gatherGuest();
    SaveAnswer storeGuest();
    void newGuest();
    void deleteGuest();
    void locateGuest();
    void pickBirthDate();
    SaveAnswer storePeriod();
    void deletePeriod();
    void refreshAll();

    // Stays
    void wireStaysBar();
    void newStay();
    SaveAnswer storeStay();
    void afterStaySave(SaveAnswer answer);
    void deleteStay();
    // A header's date-time picker for a field of a child section's current row, while its
    // bar edits (the periods' and the stays' times).
    void pickChildMoment(Section s, const QString &column);
    // Moving a guest
    // "Переселить" acts, and is enabled, only while no section edits and a stay is current.
    bool canMove() const;
    void showMoveButton();
    void startMove();
    // Vouchers
    void wireVouchers();
    void newVoucher();
    SaveAnswer storeVoucher();
    void afterVoucherSave(SaveAnswer answer);
    void undoVoucher();
    void deleteVoucher();
    void pickVoucherDate(const QString &column);
    void voucherCellLeft(int column);
    // The one step by which a voucher Save hands over to the stays section: the stay the
    // server asked for after a new or attached voucher, entered through the stays bar as
    // if its own New (a new stay of the current guest) or Edit (the named stay, if the
    // guest has it, with the new check-in and check-out times) had been pressed.
    void followStayInstruction(const checkinvouchers::StayInstruction &instruction);

    db::Connection *m_connection;
    Checkin m_logic;
    CheckinTables m_t;
    mypicbtns *m_bars[4] = {};
    RowSetGrid *m_grids[4] = {}; // none for the guest section
    bool m_locked[4] = {};
    QWidget *m_guestBox = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QComboBox *> m_combos;
    QCheckBox *m_lris = nullptr;
    QPushButton *m_ddrButton = nullptr;
    QPushButton *m_cmdbron = nullptr;
    QPushButton *m_cmdfullpicture = nullptr;
    QPushButton *m_cmdMove = nullptr;
    qint64 m_movedStay = 0; // the stay being moved, while the stays bar is in move mode

    // Vouchers
    checkinvouchers::Mark m_voucherMark = checkinvouchers::Mark::None;
    checkinvouchers::StayInstruction m_voucherStay; // asked for by the last voucher Save
    bool m_placingVoucherCursor = false;            // a picker puts the cursor on its column
};

// Opens the check-in window: without a building, room and date it starts empty; with them
// it lists the guests in that room at the date and time of day ("HH:MM:SS"; empty for
// midnight). An open check-in window is brought to the front instead.
void frmzasel_cs(const QString &ckorp = QString(), const QString &ckomn = QString(), const QDate &day = QDate(),
                 const QString &timeOfDay = QString());

// The right button on a room and day (chessboard, floor plans): with the check-in window open
// on a stay row it fills that row; otherwise the room and day are left in curnewzasel for the
// next new stay and the window opens (or comes to the front) on the room, the day and the
// time of day (the chessboard's "12:00:00", a floor plan's own time).
void zaselFromCell(const QString &ckorp, const QString &ckomn, const QDate &day,
                   const QString &time = QStringLiteral("12:00:00"));
