/*
 * Draws one floor plan page per building for a single moment and keeps the pages current. The
 * clerk's controls go through build(), while this desk's signals and the timed feed only mark the
 * plans stale and leave the work to rebuildWhenIdle(). Both ways meet in buildPlans(), which reads
 * the states, and showStates(), which deletes the page frame and makes a new one, so a pointer to
 * a plan lasts only until the next build. m_moment is the moment drawn; the fields may differ from
 * it while the clerk types.
 */
#include "windows/frmstate_cs.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "widgets/calendar.h"
#include "core/chessboard.h"
#include "core/deskchanges.h"
#include "widgets/mygrid.h"
#include "widgets/mypageframe.h"
#include "widgets/mystatecont.h"
#include "widgets/zoom.h"
#include "windows/frmstate_strip.h"
#include "windows/openers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

using namespace roomstate;

namespace {
// showStates() writes the time in this form and fieldMoment() parses it back, so both must use the
// same one.
const QString kTimeFormat = QStringLiteral("HH:mm:ss");
} // namespace

FrmState::FrmState(db::Connection *connection, QWidget *parent)
    : QWidget(parent), m_connection(connection), m_feed(connection), m_feedTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("FRMSTATE_CS"));
    setWindowTitle(QStringLiteral("Состояние номеров"));
    buildStrip();
    zoom::addShortcuts(
        this, [this] { return m_zoom; }, [this](double scale) { setZoom(scale); }, [this] { return fitZoom(); });
    m_feedTimer->setInterval(kFeedInterval);
    connect(m_feedTimer, &QTimer::timeout, this, &FrmState::followChanges);
    connect(&deskChanges(), &DeskChanges::bedsStored, this, [this](const QVector<CellChange> &changes) {
        // The mark is only ever added to here: a change that misses the moment must not undo an
        // earlier one that touched it.
        for (const CellChange &c : changes)
            m_stale = m_stale || touches(m_moment, c.start, c.end);
        rebuildWhenIdle();
    });
    connect(&deskChanges(), &DeskChanges::layoutStored, this, [this] {
        // A change of the layout counts whatever moment is shown, and the lists have to be read
        // again before the plans.
        m_stale = m_listsStale = true;
        rebuildWhenIdle();
    });
    resize(900, 600);
}

bool FrmState::touches(const QDateTime &moment, const QDateTime &from, const QDateTime &to)
{
    // The start is compared by day, the end by exact time. For 10.05 12:00, a stay from 10.05
    // 18:00 to 12.05 touches the moment, as does one ending at 12:00 sharp; one that ended at
    // 11:00 or begins on 11.05 does not.
    return moment.isValid() && from.isValid() && to.isValid() && from.date() <= moment.date() && to >= moment;
}

void FrmState::followChanges()
{
    const FeedBatch batch = m_feed.read(false);
    // The server out of reach: nothing learnt, and no rebuild tried until it answers again.
    if (!batch.ok)
        return;
    // The feed is restarted before anything is read again, so that a change made in between is
    // still reported by the next look.
    if (batch.afresh)
        m_feed.start(false);
    if (batch.afresh || batch.plans)
        m_stale = m_listsStale = true;
    for (const RoomChange &c : batch.rooms)
        m_stale = m_stale || touches(m_moment, c.from, c.to);
    // Called even when this batch brought nothing: an earlier change may still be waiting for the
    // clerk to finish typing or for the server to answer.
    rebuildWhenIdle();
}

void FrmState::rebuildWhenIdle()
{
    // Returning here leaves the marks set, so the next look of the timer tries again.
    if (m_building || !m_stale || fieldMoment() != m_moment)
        return;
    // The guard restores the value it found, so the inner one in buildPlans() puts back true and
    // the flag holds until this method ends.
    const QScopedValueRollback<bool> building(m_building, true);
    // The lists come first because the plans are laid out from them. When they cannot be read both
    // marks stay set, and m_outageTold keeps the following tries quiet.
    if (m_listsStale && !m_lists.read(m_connection, !m_outageTold)) {
        m_outageTold = true;
        return;
    }
    // Cleared before the build, not after it: buildPlans() sets m_stale again when the states
    // cannot be read, and that mark has to survive.
    m_stale = m_listsStale = false;
    buildPlans(m_moment, true);
}

void FrmState::buildStrip()
{
    const StateStrip strip = buildStateStrip(this, kStripWidth);
    m_txtDate = strip.txtDate;
    m_txtTime = strip.txtTime;
    m_filter = strip.filter;
    m_combo = strip.combo;
    for (QLineEdit *field : {m_txtDate, m_txtTime})
        field->installEventFilter(this);
    // Button i runs action i, so this order must match the captions in buildStateStrip(), and
    // there must be a button for each action.
    const QVector<void (FrmState::*)()> actions{&FrmState::cmdCalendar, &FrmState::cmdNow, &FrmState::cmdDayStart,
                                                &FrmState::cmdTotals};
    for (int i = 0; i < actions.size(); ++i)
        connect(strip.buttons[i], &QPushButton::clicked, this, actions[i]);
    // clicked, unlike toggled, is not emitted when code sets the box, so only the clerk's click
    // builds.
    connect(m_filter, &QCheckBox::clicked, this, &FrmState::filterClicked);
}

bool FrmState::open(const QDateTime &moment)
{
    if (!m_lists.read(m_connection))
        return false;
    // The item shows the category's name and carries its code, which showStates() takes as the
    // filter.
    for (const Category &c : m_lists.categories)
        m_combo->addItem(c.ckateg, c.nkod);
    // The opened list may be wider than the narrow box in the strip, so it shows more of a long
    // name.
    m_combo->view()->setMinimumWidth(160);
    QStringList names;
    for (int i = 0; i < m_combo->count(); ++i)
        names << m_combo->itemText(i);
    narrowToFit(m_combo, names, comboTextSpace(m_combo));
    // The first category is chosen before the list is watched: choosing it builds nothing.
    m_combo->setCurrentIndex(m_combo->count() > 0 ? 0 : -1);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { build(fieldMoment()); });
    // The feed is taken up before the states are read: a change in between is seen.
    m_feed.start(false);
    build(moment);
    // Started last, so that no look at the feed falls before the first build is done.
    m_feedTimer->start();
    return true;
}

QDateTime FrmState::fieldMoment() const
{
    // One unreadable half makes the whole moment invalid. While the plans show a valid moment,
    // that also holds back rebuildWhenIdle().
    const QDate date = readDate(m_txtDate->text());
    const QTime time = QTime::fromString(m_txtTime->text(), kTimeFormat);
    return date.isValid() && time.isValid() ? wallClock(date, time) : QDateTime();
}

void FrmState::build(const QDateTime &moment)
{
    buildPlans(moment, false);
}

void FrmState::buildPlans(const QDateTime &moment, bool rebuild)
{
    const QScopedValueRollback<bool> building(m_building, true);
    std::optional<RoomStates> states;
    // An empty moment asks the server nothing: no state is known, so no bed gets a colour.
    if (moment.isValid()) {
        // The clerk's own build is always told; the window's rebuilds only until told once.
        states = readStates(m_connection, moment, !rebuild || !m_outageTold);
        // A successful read clears the note, so the next outage is told again.
        m_outageTold = !states;
        if (!states) {
            // The mark makes the timer try again. A rebuild then returns and keeps the old plans,
            // while the clerk's own build goes on to draw the moment asked for without states.
            m_stale = true;
            if (rebuild)
                return;
        }
    }
    showStates(moment, states);
}

void FrmState::showStates(const QDateTime &moment, const std::optional<RoomStates> &states)
{
    // Painting is held until the new pages are laid out, so the window is not drawn half built. A
    // way out added below must turn it on again.
    setUpdatesEnabled(false);
    // rebuildWhenIdle() compares m_moment with the fields, so they are set together. The time text
    // holds whole seconds; a moment with milliseconds would not compare equal when read back.
    m_moment = moment;
    m_txtDate->setText(moment.isValid() ? showDate(moment.date()) : QString());
    m_txtTime->setText(moment.isValid() ? moment.time().toString(kTimeFormat) : QString());
    int active = 0;
    // A plan that had the keyboard has it again after the build, its cursor on the same room.
    std::optional<QPoint> cursorRoom;
    if (m_pgf) {
        active = m_pgf->activePage();
        // An empty cursorRoom means the keyboard was elsewhere; QPoint(), which is (0, 0), stands
        // for a plan that had the keyboard but no room under its cursor.
        if (const mystatecont *plan = m_plans.value(active); plan && plan->shape()->hasFocus())
            cursorRoom = plan->cursorRoom() >= 0 ? plan->rooms().at(plan->cursorRoom()).at : QPoint();
        // The plans were made on this frame's pages and go with it, so the list of pointers is
        // emptied at once.
        delete m_pgf;
        m_plans.clear();
    }
    // No value draws without a filter: the box is unticked or no category is selected.
    std::optional<int> category;
    if (m_filter->isChecked() && m_combo->currentIndex() >= 0)
        category = m_combo->currentData().toInt();

    m_pgf = new mypageframe(this);
    m_pgf->setObjectName(QStringLiteral("pgfstate"));
    // Page i, building i and m_plans[i] belong together; plan(), fitZoom() and the cursor's return
    // look a plan up by its page number.
    for (int i = 0; i < m_lists.buildings.size(); ++i) {
        const Building &b = m_lists.buildings[i];
        QWidget *page = m_pgf->addPage(QStringLiteral("Корпус ") + b.ckorp.trimmed());
        auto *plan = new mystatecont(b.ckorp, b.netag,
                                     buildingPlan(m_lists, b.ckorp, category, states ? &*states : nullptr), page);
        plan->setObjectName(QStringLiteral("state%1").arg(i + 1));
        plan->setZoom(m_zoom);
        connect(plan->shape(), &myshape::zoomWheel, this, [this](int steps) { setZoom(zoom::stepped(m_zoom, steps)); });
        connect(plan, &mystatecont::pressed, this,
                [this, plan](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
                    pointerPressed(plan, button, modifiers, at);
                });
        m_plans.append(plan);
    }
    // With fewer buildings than before, the last page is taken: page 4 active and 3 pages left
    // gives min(4, 2), page 2.
    if (m_pgf->pageCount() > 0)
        m_pgf->setActivePage(std::min(active, m_pgf->pageCount() - 1));
    layoutPages();
    m_pgf->show();
    if (mystatecont *plan = m_plans.value(m_pgf->activePage()); plan && cursorRoom) {
        plan->shape()->setFocus();
        plan->setCursorRoom(*cursorRoom);
    }
    setUpdatesEnabled(true);
    update();
}

void FrmState::setZoom(double scale)
{
    m_zoom = std::clamp(scale, zoom::kMin, zoom::kMax);
    for (mystatecont *plan : m_plans)
        plan->setZoom(m_zoom);
}

double FrmState::fitZoom() const
{
    const mystatecont *plan = m_pgf ? m_plans.value(m_pgf->activePage()) : nullptr;
    if (!plan)
        return m_zoom;
    // Room for both scroll bars is taken off whether they show or not, so the result does not
    // depend on the present zoom having them.
    const QSize bars(plan->verticalScrollBar()->sizeHint().width(), plan->horizontalScrollBar()->sizeHint().height());
    // The floors' labels and rooms, not the empty rest of the floors' grid.
    return zoom::fit(plan->usedSize() + QSize(4, 4), plan->size() - bars);
}

void FrmState::closeEvent(QCloseEvent *event)
{
    m_feedTimer->stop();
    // This cuts the lambdas connected in the constructor too, since this window was given as their
    // context.
    disconnect(&deskChanges(), nullptr, this, nullptr);
    QWidget::closeEvent(event);
}

void FrmState::resizeEvent(QResizeEvent *)
{
    layoutPages();
}

void FrmState::layoutPages()
{
    // Before the first build there is no page frame to lay out.
    if (!m_pgf)
        return;
    // A window narrower than the strip gives a width of 0, not a negative one.
    m_pgf->setGeometry(kStripWidth, 0, std::max(0, width() - kStripWidth), height());
    // The frame is laid out after it has its size and before pageHeight() is read for the plans.
    m_pgf->relayout();
    for (mystatecont *plan : m_plans)
        plan->setGeometry(0, 0, m_pgf->width(), m_pgf->pageHeight());
}

QPushButton *FrmState::button(const QString &caption) const
{
    // Only the window's direct children are searched, which leaves out buttons inside the page
    // frame. The first match is returned, null when there is none.
    for (QPushButton *b : findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        if (b->text() == caption)
            return b;
    return nullptr;
}

bool FrmState::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the date or the time field for another control of the window builds the
    // plans again. When the window only loses the focus (to a message box, a menu or
    // another window) they are built again only if the fields now name another moment,
    // so that a typed date never stays beside plans of the old one.
    if (event->type() == QEvent::FocusOut && (watched == m_txtDate || watched == m_txtTime)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool windowLeft = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // Queued: the control taking the focus may lie on a plan that the build replaces.
        if (!windowLeft || fieldMoment() != m_moment)
            QMetaObject::invokeMethod(this, [this] { build(fieldMoment()); }, Qt::QueuedConnection);
    }
    // The event is passed on, so the field still does its own work on losing the focus.
    return QWidget::eventFilter(watched, event);
}

void FrmState::cmdCalendar()
{
    // An empty masked date reads as its dots alone; without them nothing is left and the picker is
    // not opened.
    if (m_txtDate->text().remove(u'.').trimmed().isEmpty())
        return;
    timecalendar1 picker(fieldMoment(), [this](const QDateTime &picked) { build(picked); }, this);
    picker.exec();
    update();
}

void FrmState::cmdNow()
{
    build(nowMoment());
}

void FrmState::cmdDayStart()
{
    build(wallClock(nowMoment().date(), QTime(0, 0, 0)));
}

void FrmState::cmdTotals()
{
    if (const auto text = readTotals(m_connection, m_lists, fieldMoment()))
        dialogs().messageInColumns(*text, QStringLiteral("Информация о заселении"));
}

void FrmState::filterClicked()
{
    m_combo->setEnabled(m_filter->isChecked());
    build(fieldMoment());
}

void FrmState::pointerPressed(const mystatecont *plan, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              const QPoint &planPoint)
{
    // Only a plain click of one of the three buttons acts; with Shift, Ctrl or Alt held it does
    // nothing.
    if ((button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) ||
        (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    const int row = plan->roomAtPoint(planPoint);
    const QDate day = readDate(m_txtDate->text());
    if (row < 0 || !day.isValid())
        return;
    // Copies: the action may open a window whose answer builds these plans again.
    const QString ckorp = plan->ckorp();
    const QString ckomn = plan->rooms().at(row).ckomn;
    if (button == Qt::LeftButton)
        return bronFromCell(ckorp, ckomn, day, m_txtTime->text());
    if (button == Qt::RightButton)
        return zaselFromCell(ckorp, ckomn, day, m_txtTime->text());
    // The left and right buttons need only a readable date and pass the time on as typed. The
    // occupants are asked for at a full moment, so here the time must be readable too.
    const QDateTime moment = fieldMoment();
    if (!moment.isValid())
        return;
    if (const auto lines = roomOccupants(m_connection, ckorp, ckomn, moment))
        dialogs().message(*lines, QStringLiteral("ОКНО СОСТОЯНИЯ: Корпус ") + ckorp + QStringLiteral("; Комната ") + ckomn);
}

void frmstate_cs(const QDateTime &moment, bool firstOpening)
{
    auto *window = new FrmState(globals().gnsoed);
    // The window has no parent and is not shown yet, so after a failed open() it has to be deleted
    // here.
    if (!window->open(moment)) {
        delete window; // the error handler has told the clerk why
        return;
    }
    showWindow(window);
    if (firstOpening)
        maximiseWindow(window);
}
