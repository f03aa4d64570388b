/*
 * Shows one booker in four edit boxes and that booker's lines in a section below, both working on
 * the two row sets this window owns. Typing goes straight into the current booker row, and
 * showBooker() copies the row back to the boxes. After a load, bindTables() ties the tables to the
 * bars; after a move, save, delete or undo the lines are filtered again to the current booker.
 * While a booker is edited the line side is locked, and the section locks this side through two
 * callbacks. The free functions at the end keep to one open window, found by its object name.
 */
#include "windows/frmbron_cs.h"

#include "core/fields/handover.h"
#include "core/fields/ktobron.h"
#include "windows/frmbron_lines.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "widgets/calendar.h"
#include "core/deskchanges.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"
#include "widgets/textlimit.h"
#include "windows/frmbronfind_cs.h"
#include "widgets/taborder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fields;

namespace {
// Both the object name and the key by which frmbron_cs and bronFromCell find an open window, so
// the two uses must stay the same.
const QString kWindowName = QStringLiteral("FRMBRON_CS");

} // namespace

// The section keeps references to both row sets and a pointer to the booker bar, so these members
// must be declared, and thus initialised, before it.
FrmBron::FrmBron(db::Connection *connection, QWidget *parent)
    : QWidget(parent),
      m_connection(connection),
      m_bookers(booking::bookersTable()),
      m_lines(booking::linesTable()),
      m_bar1(new mypicbtns(this)),
      m_lineSection(new BookingLines(connection, m_bookers, m_lines, m_bar1, this)),
      m_cfam(new QLineEdit(this)),
      m_cimya(new QLineEdit(this)),
      m_cotch(new QLineEdit(this)),
      m_ddr(new QLineEdit(this)),
      m_ddrButton(new QPushButton(QStringLiteral("..."), this))
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Бронирование"));
    buildControls();

    using B = mypicbtns;
    // `b` is captured by value because the loop variable is gone when the button is pressed.
    for (B::Button b : {B::cmdTop, B::cmdBack, B::cmdNext, B::cmdEnd})
        m_bar1->setAction(b, [this, b] { bookerMove(b); });
    m_bar1->setAction(B::cmdNew, [this] { bookerNew(); });
    m_bar1->setAction(B::cmdEdit, [this] { bookerEdit(); });
    m_bar1->setAction(B::cmdDelete, [this] { bookerDelete(); });
    m_bar1->setAction(B::cmdUndo, [this] { bookerUndo(); });
    m_bar1->setAction(B::cmdLocate, [this] { bookerLocate(); });
    // A refused booker stays in editing with what was typed, whereas the line bar reverts a
    // refused line.
    m_bar1->setSaveAction([this] { return booking::storeBooker(m_connection, m_bookers); }, OnRefusal::KeepEditing,
                          [this](SaveAnswer a) { afterBookerSave(a); });
    connect(m_bar1, &mypicbtns::redisplayed, this, &FrmBron::showBooker);
    // The section calls these two without testing them, and an empty std::function throws, so they
    // are set before a line action can run.
    m_lineSection->showBooker = [this] { showBooker(); };
    m_lineSection->setBookerBoxesReadOnly = [this](bool on) { setBookerBoxesReadOnly(on); };
    connect(m_ddrButton, &QPushButton::clicked, this, &FrmBron::birthDatePicked);
    resize(960, 420);
}

void FrmBron::buildControls()
{
    m_bar1->setObjectName(QStringLiteral("mypicbtns1"));
    for (int b = 0; b < mypicbtns::buttonCount; ++b) {
        QToolButton *button = m_bar1->button(mypicbtns::Button(b));
        button->setAccessibleName(button->toolTip());
    }

    const struct {
        QLineEdit *box;
        QLatin1StringView field;
        const char *label;
    } boxes[] = {{m_cfam, ktobron::cfam, "Фамилия"},
                 {m_cimya, ktobron::cimya, "Имя"},
                 {m_cotch, ktobron::cotch, "Отчество"},
                 {m_ddr, ktobron::ddr, "Дата рождения"}};
    auto *booker = new QGridLayout;
    int column = 0;
    for (const auto &b : boxes) {
        const QString field = b.field;
        const QString caption = QString::fromUtf8(b.label);
        // box() finds an edit box by this name, so it has to be the field name.
        b.box->setObjectName(field);
        b.box->setAccessibleName(caption);
        auto *label = new QLabel(caption, this);
        label->setBuddy(b.box);
        booker->addWidget(label, 0, column);
        booker->addWidget(b.box, 1, column);
        ++column;
        if (b.box == m_ddr) {
            b.box->setInputMask(QStringLiteral("99.99.9999"));
            b.box->setFixedWidth(90);
            // textEdited reports typing but not setText, so showBooker() can fill the boxes
            // without writing to the row. Text that readDate cannot turn into a valid date stores
            // null, so a half-typed date never leaves the old one in the row.
            connect(b.box, &QLineEdit::textEdited, this, [this] {
                const QDate d = readDate(m_ddr->text());
                m_bookers.setValue(ktobron::ddr, d.isValid() ? QVariant(d) : QVariant());
            });
        } else {
            limitText(b.box, 50);
            forceUpperCase(b.box);
            // `b` refers to an entry of the local array, so the handler takes its own copies of
            // the field name and the box pointer.
            connect(b.box, &QLineEdit::textEdited, this,
                    [this, field, box = b.box] { m_bookers.setValue(field, box->text()); });
        }
    }
    m_ddrButton->setObjectName(QStringLiteral("cmdDdr"));
    m_ddrButton->setAccessibleName(QStringLiteral("Календарь"));
    m_ddrButton->setToolTip(QStringLiteral("Календарь"));
    m_ddrButton->setFixedWidth(28);
    // The loop has moved `column` on to 4, right of the birth date.
    booker->addWidget(m_ddrButton, 1, column);
    booker->setColumnStretch(0, 3);
    booker->setColumnStretch(1, 2);
    booker->setColumnStretch(2, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar1);
    layout->addLayout(booker);
    layout->addSpacing(6);
    layout->addWidget(m_lineSection, 1);
    tabInOrder({m_bar1, m_cfam, m_cimya, m_cotch, m_ddr, m_ddrButton, m_lineSection->bar(), m_lineSection->grid()});
}

mypicbtns *FrmBron::lineBar() const
{
    return m_lineSection->bar();
}

RowSetGrid *FrmBron::grid() const
{
    return m_lineSection->grid();
}

// Null for a name that is none of the four fields.
QLineEdit *FrmBron::box(const QString &field) const
{
    for (QLineEdit *b : {m_cfam, m_cimya, m_cotch, m_ddr})
        if (b->objectName() == field)
            return b;
    return nullptr;
}

void FrmBron::loadEmpty()
{
    booking::loadBooker(m_connection, 0, m_bookers, m_lines);
    bindTables();
}

void FrmBron::loadRoom(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    booking::loadRoom(m_connection, ckorp, ckomn, booking::openingMoment(day, time), m_bookers, m_lines);
    bindTables();
}

// bindTables() filters the lines without choosing one, so the first is made current here and the
// grid is refreshed again to show it.
void FrmBron::loadBooker(qint64 nid)
{
    booking::loadBooker(m_connection, nid, m_bookers, m_lines);
    bindTables();
    m_lines.first();
    grid()->refresh();
}

// Runs after each load. The bars get their row sets before Init() works on them. With no booker
// there is nobody to attach a line to, so the line bar is disabled; otherwise the lines are
// filtered to the booker.
void FrmBron::bindTables()
{
    m_bar1->setRowSet(&m_bookers);
    m_lineSection->bind();
    m_bar1->Init();
    m_bar1->setallprop();
    if (!m_bookers.hasCurrent()) {
        lineBar()->allbtnsdisable();
        m_lines.setBuffered(true);
    } else {
        m_lineSection->showBookerLines(false);
    }
    // Set after Init() and setallprop(), so that a search can be started even from an empty
    // window.
    m_bar1->button(mypicbtns::cmdLocate)->setEnabled(true);
    showBooker();
    grid()->refresh();
}

void FrmBron::showBooker()
{
    const bool any = m_bookers.hasCurrent();
    m_cfam->setText(any ? m_bookers.value(ktobron::cfam).toString() : QString());
    m_cimya->setText(any ? m_bookers.value(ktobron::cimya).toString() : QString());
    m_cotch->setText(any ? m_bookers.value(ktobron::cotch).toString() : QString());
    m_ddr->setText(any ? showDate(m_bookers.value(ktobron::ddr).toDate()) : QString());
}

void FrmBron::setBookerBoxesReadOnly(bool on)
{
    for (QLineEdit *b : {m_cfam, m_cimya, m_cotch, m_ddr})
        b->setReadOnly(on);
}

// The booker bar.

void FrmBron::bookerMove(int button)
{
    // The move comes first: the filter on the next line takes the id of the booker then current.
    m_bar1->ownAction(mypicbtns::Button(button));
    m_lineSection->showBookerLines(true);
}

void FrmBron::bookerNew()
{
    m_bar1->ownAction(mypicbtns::cmdNew);
    // The birth date picker starts from this slot, so a date left by the previous booker would be
    // offered for the new one.
    globals().setValue(Named::m_ddr, QVariant());
    m_lineSection->showBookerLines(false); // a new booker has no lines yet
    grid()->setReadOnly(true);
    lineBar()->allbtnsdisable();
    m_cfam->setFocus();
}

void FrmBron::bookerEdit()
{
    m_bar1->ownAction(mypicbtns::cmdEdit);
    grid()->setReadOnly(true);
    lineBar()->allbtnsdisable();
    m_cfam->setFocus();
}

// Other answers leave the line bar disabled, because the booker is still being edited. Once
// stored, showBookerLines() runs Init() on the line bar.
void FrmBron::afterBookerSave(SaveAnswer answer)
{
    if (answer == SaveAnswer::Stored)
        m_lineSection->showBookerLines(false);
}

// The server deletes first; if it answers anything but Deleted, the local row stays. After that
// the row is removed and committed here, and the lines follow whichever booker is now current.
void FrmBron::bookerDelete()
{
    if (!confirmDelete() || !m_bookers.hasCurrent())
        return;
    const qint64 nid = m_bookers.value(ktobron::nid).toLongLong();
    if (booking::deleteBooker(m_connection, nid) != booking::DeleteAnswer::Deleted)
        return;
    m_bookers.deleteCurrent();
    m_bookers.commit();
    m_bar1->positionRule(true);
    if (!m_bookers.hasCurrent())
        lineBar()->allbtnsdisable();
    else
        m_lineSection->showBookerLines(false);
}

void FrmBron::bookerUndo()
{
    m_bar1->ownAction(mypicbtns::cmdUndo);
    m_bar1->button(mypicbtns::cmdLocate)->setEnabled(true);
    // Undoing a new booker in an empty table can leave no current row, and then the line bar stays
    // disabled.
    if (!m_bookers.hasCurrent())
        lineBar()->allbtnsdisable();
    else
        m_lineSection->showBookerLines(false);
}

// The id found replaces the contents of both tables; 0 loads nothing and leaves the window empty.
void FrmBron::bookerLocate()
{
    loadBooker(frmbronsearch_cs(m_connection, this));
}

// Outside editing a press does nothing. The picked date is set in code, which the box does not
// notice, so showBooker() has to display it.
void FrmBron::birthDatePicked()
{
    if (!m_bar1->editmode() || !m_bookers.hasCurrent())
        return;
    const Named slot = Named::m_ddr;
    m_bookers.setValue(ktobron::ddr, pickDate(slot, globals().value(slot), this));
    showBooker();
    m_ddr->setFocus();
}

void FrmBron::fillFromCell(const QString &ckorp, const QString &ckomn, const QDate &day)
{
    m_lineSection->fillFromCell(ckorp, ckomn, day);
}

// A window already open just comes forward and keeps its contents: the room and day are not
// applied to it. An invalid day opens an empty window.
void frmbron_cs(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    if (bringForwardOpen(kWindowName))
        return;
    auto *window = new FrmBron(globals().gnsoed);
    if (day.isValid())
        window->loadRoom(ckorp, ckomn, day, time);
    else
        window->loadEmpty();
    showWindow(window);
}

// With a current line in the open window, the press fills that line. Otherwise the room and day go
// into curnewbron, from which the section's next new line is started, and this must happen before
// the window opens. `time` serves only to choose the lines loaded; the start moment handed over
// comes from calchourz.
void bronFromCell(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    if (auto *open = qobject_cast<FrmBron *>(FormRef(kWindowName)); open && open->lines().hasCurrent()) {
        open->fillFromCell(ckorp, ckomn, day);
        return;
    }
    handOver(globals().curnewbron, {{curnewbron::ckorp, ckorp.trimmed()},
                                    {curnewbron::ckomn, ckomn.trimmed()},
                                    {curnewbron::ddn, day},
                                    {curnewbron::ttn, startMoment(day, globals().calchourz)}});
    frmbron_cs(ckorp, ckomn, day, time);
}
