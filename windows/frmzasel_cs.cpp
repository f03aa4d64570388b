/*
 * Puts the four check-in sections together in one window and opens it empty, on a room at a
 * moment, or from a chessboard cell. The bars are made first and registered with the lock, from
 * which the sections then take their bar, their tables and the shared editing state. Loading reads
 * the dictionaries and guests, fills the combos and settles the window on the first guest. A saved
 * voucher reaches the stays section through a signal that the window turns into a new or edited
 * stay.
 */
#include "windows/frmzasel_cs.h"

#include "core/fields/handover.h"
#include "core/fields/putevki.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/taborder.h"
#include "widgets/windowarea.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace fields;

FrmZasel::FrmZasel(db::Connection *connection, QWidget *parent)
    : QWidget(parent), m_lock(new CheckinLock(connection, this))
{
    setObjectName(QStringLiteral("FRMZASEL_CS"));
    setWindowTitle(QStringLiteral("Заселение"));
    CheckinTables &t = m_lock->tables();
    // Indexed by Section, so the order here must match the order of that enumeration: a swap would
    // tie a bar to another section's rows.
    RowSet *sets[4] = {&t.curludi, &t.curput, &t.curpo, &t.curzasel};
    for (int s = Guest; s <= Stays; ++s) {
        auto *bar = new mypicbtns(this);
        bar->setObjectName(QStringLiteral("mypicbtns%1").arg(s + 1));
        bar->setRowSet(sets[s]);
        m_lock->setBar(Section(s), bar);
    }

    auto *layout = new QVBoxLayout(this);
    m_guest = new GuestSection(*m_lock, bar(Guest), this);
    layout->addWidget(m_guest);

    m_cmdbron = new QPushButton(QStringLiteral("Бронирование / снятие бронирования"), this);
    m_cmdbron->setObjectName(QStringLiteral("cmdbron"));
    m_cmdfullpicture = new QPushButton(QStringLiteral("\"Полная картина\""), this);
    m_cmdfullpicture->setObjectName(QStringLiteral("cmdfullpicture"));
    m_cmdMove = new QPushButton(QStringLiteral("Переселить"), this);
    m_cmdMove->setObjectName(QStringLiteral("cmdMove"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_cmdbron, m_cmdfullpicture, m_cmdMove}) {
        b->setAccessibleName(b->text());
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    // The guest section reaches this button through the lock, to enable it again after a save or
    // an undo.
    m_lock->setBookingButton(m_cmdbron);
    connect(m_cmdbron, &QPushButton::clicked, this, [] { frmbron_cs(); });
    connect(m_cmdfullpicture, &QPushButton::clicked, this, [this] {
        fullPicture();
        m_lock->refreshAll();
    });

    m_vouchers = new VoucherSection(*m_lock, bar(Vouchers), this);
    layout->addWidget(m_vouchers, 1);
    auto *lower = new QHBoxLayout;
    auto *periods = new PeriodSection(*m_lock, bar(Periods), this);
    lower->addWidget(periods, 2);
    // The stays section is given the move button, so the button row has to be built before it.
    m_stays = new StaySection(*m_lock, bar(Stays), m_cmdMove, this);
    lower->addWidget(m_stays, 3);
    layout->addLayout(lower, 1);
    // The bars were made before their sections: Tab goes by the sections as they are shown.
    tabInOrder({m_guest, m_cmdbron, m_cmdfullpicture, m_cmdMove, m_vouchers, periods, m_stays});
    connect(m_vouchers, &VoucherSection::stayAsked, this, &FrmZasel::followStayInstruction);

    // A redisplay of any one bar refreshes all the sections, since they share one state.
    for (int s = Guest; s <= Stays; ++s)
        connect(bar(Section(s)), &mypicbtns::redisplayed, m_lock, &CheckinLock::refreshAll);
    // "Полная картина" does nothing while a section edits: greyed then.
    for (int s = Guest; s <= Stays; ++s)
        connect(bar(Section(s)), &mypicbtns::redisplayed, this, [this] { m_cmdfullpicture->setEnabled(!editing()); });
    // Every column of the vouchers in view.
    resize(1160, 880);
}

// Guest id 0 is what opens the window empty. The combos are filled before settling, because
// showing a guest looks its codes up in their lists.
bool FrmZasel::load()
{
    if (!m_lock->logic().readDictionaries(tables()) || !m_lock->logic().readGuest(tables(), 0))
        return false;
    m_guest->fillCombos();
    settle();
    return true;
}

bool FrmZasel::load(const QString &ckorp, const QString &ckomn, const QDateTime &moment)
{
    // If the dictionaries cannot be read, the room is not asked for at all.
    if (!m_lock->logic().readDictionaries(tables()) || !m_lock->logic().readRoom(tables(), ckorp, ckomn, moment))
        return false;
    m_guest->fillCombos();
    settle();
    return true;
}

// The first guest is made current before follow, which brings the child rows to the current guest.
// The refresh comes last, when the rows and the bar's state are in place.
void FrmZasel::settle()
{
    tables().curludi.first();
    m_lock->evaluate(Guest);
    bar(Guest)->setallprop();
    grid(Vouchers)->setColumnReadOnly(putevki::ntip, true);
    m_lock->follow();
    m_cmdbron->setEnabled(true);
    m_lock->refreshAll();
}

void FrmZasel::followStayInstruction(const checkinvouchers::StayInstruction &instruction)
{
    using Kind = checkinvouchers::StayInstruction::Kind;
    // Without a stay to enter, the stays bar is left alone. A new stay needs no more data from
    // here, while an edit takes the stay's id and both times from the instruction.
    switch (instruction.kind) {
    case Kind::Nothing:
    case Kind::NotStored: return;
    case Kind::NewStay: beginNewStay(); return;
    case Kind::EditStay: beginStayEdit(instruction.stayId, instruction.ttz, instruction.ttv); return;
    }
}

void frmzasel_cs(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &timeOfDay)
{
    // An open window is only brought forward: the room and moment asked for are not loaded into
    // it.
    if (bringForwardOpen(QStringLiteral("FRMZASEL_CS")))
        return;
    // A room handed over by a pointer press is for the window that press opened: one left
    // from an earlier opening must not place a guest of this one.
    if (!day.isValid())
        globals().curnewzasel.deleteAll();
    auto *window = new FrmZasel(globals().gnsoed);
    bool loaded = false;
    if (day.isValid()) {
        // The time must have seconds: "14:30:00" is taken as it is, while "14:30" does not match
        // and the room is read for midnight.
        const QTime time = QTime::fromString(timeOfDay, QStringLiteral("HH:mm:ss"));
        loaded = window->load(ckorp, ckomn, wallClock(day, time.isValid() ? time : QTime(0, 0)));
    } else {
        loaded = window->load();
    }
    if (!loaded) {
        delete window; // the error handler has told the clerk why
        return;
    }
    showWindow(window);
}

void zaselFromCell(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    // With a stay row current in the open window, the cell goes into that row and nothing is
    // handed over.
    if (auto *open = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
        open && open->tables().curzasel.hasCurrent()) {
        open->fillStayFromCell(ckorp, ckomn, day);
        return;
    }
    // Handed over before the window opens, for the new stay to take its room from. If the window
    // is already open without a current stay, the call below just brings it forward and the room
    // waits there.
    handOver(globals().curnewzasel, {{curnewzasel::ckorp, ckorp.trimmed()},
                                     {curnewzasel::ckomn, ckomn.trimmed()},
                                     {curnewzasel::ddz, day},
                                     {curnewzasel::ttz, startMoment(day, globals().calchourz)}});
    frmzasel_cs(ckorp, ckomn, day, time);
}
