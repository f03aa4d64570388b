/*
 * Keeps the check-in window's four sections from being edited at the same time and gives the three
 * child sections their common build. CheckinLock holds the tables, bars and grids. A section's
 * Edit or New calls enterEditing(), its Undo calls afterChildEditing(), and a finished save goes
 * through backToBrowsing(), which filters the child tables by the current guest again. The bars,
 * the guest's fields and the booking button must be registered before any of this runs;
 * ChildSection registers its grid itself.
 */
#include "windows/frmzasel_sections.h"

#include "core/fields/ludi.h"
#include "core/fields/putevki.h"
#include "core/globals.h"
#include "widgets/calendar.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace fields;

namespace {
// A null on either side is no match: without a current guest the filter in follow() accepts no
// row, not even one whose own guest id is null.
bool sameGuest(const QVariant &a, const QVariant &b)
{
    return !a.isNull() && !b.isNull() && compareValues(a, b) == 0;
}
} // namespace

QLabel *sectionLabel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

GridColumn gridColumn(const QString &field, const QString &header, int width)
{
    GridColumn c;
    c.field = field;
    c.header = header;
    c.width = width;
    return c;
}

CheckinLock::CheckinLock(db::Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection), m_logic(connection)
{
}

bool CheckinLock::editing() const
{
    for (const mypicbtns *bar : m_bars)
        if (bar->editmode())
            return true;
    return false;
}

void CheckinLock::follow()
{
    // The filter keeps this copy of the id, so the tables go on showing the same guest until
    // follow() is called again after a change of guest.
    const QVariant id = m_t.curludi.value(ludi::lnid);
    for (Section s : {Vouchers, Periods, Stays}) {
        RowSet *set = m_bars[s]->rowSet();
        set->setFilter([id](const Record &r) { return sameGuest(r[ludi::lnid], id); });
        set->first();
        if (m_t.curludi.hasCurrent())
            evaluate(s);
        else
            lock(s);
    }
}

void CheckinLock::lock(Section s)
{
    // The flag outlasts the disabling of the buttons: ChildSection reads it when its grid's row
    // changes and disables the bar again.
    m_locked[s] = true;
    m_bars[s]->allbtnsdisable();
}

void CheckinLock::evaluate(Section s)
{
    m_locked[s] = false;
    m_bars[s]->Init();
    if (s == Guest)
        m_bars[s]->button(mypicbtns::cmdLocate)->setEnabled(true);
}

// The loops leave out the guest section because it has no grid. With Periods editing, the guest's
// fields and the Vouchers and Stays grids become read-only, and the bars of Guest, Vouchers and
// Stays are locked.
void CheckinLock::enterEditing(Section s)
{
    if (s == Guest) {
        for (Section child : {Vouchers, Periods, Stays})
            m_grids[child]->setReadOnly(true);
    } else {
        setControlsEditable(m_guestFields, false);
        for (Section child : {Vouchers, Periods, Stays})
            if (child != s)
                m_grids[child]->setReadOnly(true);
    }
    // The voucher type list only while the vouchers edit.
    m_grids[Vouchers]->setColumnReadOnly(putevki::ntip, s != Vouchers);
    for (int other = Guest; other <= Stays; ++other)
        if (other != s)
            lock(Section(other));
    m_booking->setEnabled(false);
}

// Unlike backToBrowsing(), this neither filters the child tables again nor moves their current
// rows, and it leaves the bar of `s` itself as it is.
void CheckinLock::afterChildEditing(Section s)
{
    m_grids[Vouchers]->setColumnReadOnly(putevki::ntip, true);
    for (int other = Guest; other <= Stays; ++other)
        if (other != s)
            evaluate(Section(other));
    m_booking->setEnabled(true);
}

// The booking button is not touched here; the child sections' save handlers enable it themselves
// afterwards.
void CheckinLock::backToBrowsing()
{
    evaluate(Guest);
    m_bars[Guest]->setallprop();
    follow();
}

void CheckinLock::fullPicture()
{
    if (editing())
        return;
    const QVariant id = m_t.curludi.value(ludi::lnid);
    // A null id asks for an empty list of guests. If the read fails, bars and filters stay as they
    // were.
    if (!m_logic.readChildren(m_t, id.isNull() ? QVector<qint64>{} : QVector<qint64>{id.toLongLong()}))
        return;
    backToBrowsing();
}

void CheckinLock::refreshAll()
{
    for (Section s : {Vouchers, Periods, Stays})
        m_grids[s]->refresh();
    emit refreshed();
}

ChildSection::ChildSection(CheckinLock &lock, Section s, mypicbtns *bar, const QString &caption,
                           const QVector<GridColumn> &columns, QWidget *window)
    : QWidget(window), m_lock(lock), m_t(lock.tables()), m_window(window), m_section(s), m_bar(bar),
      m_grid(new RowSetGrid(this))
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 6, 0, 0);
    v->addWidget(sectionLabel(caption, this));
    v->addWidget(m_bar);
    m_grid->setObjectName(QStringLiteral("grid%1").arg(s));
    m_grid->setAccessibleName(caption);
    m_grid->bind(m_bar->rowSet(), columns);
    m_bar->attachGrid(m_grid);
    // Moving through a locked section's rows leaves its bar locked.
    connect(m_grid, &RowSetGrid::rowChanged, this, [this] {
        if (m_lock.locked(m_section))
            m_bar->allbtnsdisable();
    });
    v->addWidget(m_grid, 1);
    m_lock.setGrid(s, m_grid);

    // Edit and Undo set here serve a section that sets none of its own. StaySection and
    // VoucherSection set another Undo once this constructor has run.
    m_bar->setAction(mypicbtns::cmdEdit, [this] {
        m_bar->ownAction(mypicbtns::cmdEdit);
        m_lock.enterEditing(m_section);
    });
    m_bar->setAction(mypicbtns::cmdUndo, [this] {
        m_bar->ownAction(mypicbtns::cmdUndo);
        m_lock.afterChildEditing(m_section);
    });
}

void ChildSection::pickMoment(const QString &column)
{
    RowSet *set = m_bar->rowSet();
    const std::optional<Named> slot = pickerSlot(column);
    if (!slot || !m_bar->editmode() || !set->hasCurrent())
        return;
    m_grid->finishEditing();
    // The `::` is needed: without it the name would find this member function and not the picker.
    const QDateTime picked = ::pickMoment(*slot, set->value(column), m_window);
    set->setValue(column, picked);
    m_lock.refreshAll();
}
