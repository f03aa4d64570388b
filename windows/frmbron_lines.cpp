/*
 * Runs the grid of booking lines for the booker current in the window, on row sets it shares with
 * that window by reference. New and Edit disable the booker bar, because a line is stored under
 * the id of the booker current at that moment; undo, or a save that ends the editing, brings the
 * bar back with Init(). Start and end dates have follow-up rules that run when the cursor leaves
 * their cell, so code that bypasses the cursor calls dateCellLeft() itself. Changes in booked beds
 * are announced to the other open windows.
 */
#include "windows/frmbron_lines.h"

#include "core/deskchanges.h"
#include "core/dialogs.h"
#include "core/fields/bronir.h"
#include "core/fields/ktobron.h"
#include "core/globals.h"
#include "widgets/calendar.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"
#include "widgets/windowarea.h"

#include <QToolButton>
#include <QVBoxLayout>

using namespace fields;

namespace {
// Built once and kept for the program's life. dateCellLeft() turns a column number into its field
// through the grid's model, so columns can be reordered without changing the rules.
const QVector<GridColumn> &lineColumns()
{
    static const QVector<GridColumn> columns{
        {.field = bronir::rowid, .header = QStringLiteral("ИДброн"), .width = 0},
        {.field = bronir::ddub, .header = QStringLiteral("Дата уст."), .width = 80},
        {.field = bronir::ddn, .header = QStringLiteral("Дата нач."), .width = 80},
        {.field = bronir::ddk, .header = QStringLiteral("Дата кон."), .width = 80},
        {.field = bronir::ttn, .header = QStringLiteral("Время нач."), .width = 150},
        {.field = bronir::ttk, .header = QStringLiteral("Время кон."), .width = 150},
        {.field = bronir::ckorp, .header = QStringLiteral("Корпус"), .width = 60, .upperCase = true},
        {.field = bronir::ckomn, .header = QStringLiteral("Комната"), .width = 65, .upperCase = true},
        {.field = bronir::nmest, .header = QStringLiteral("Мест"), .width = 45},
        {.field = bronir::ddso, .header = QStringLiteral("Дата сч."), .width = 80},
        {.field = bronir::ddo, .header = QStringLiteral("Дата опл."), .width = 80},
    };
    return columns;
}

// The booked beds of one stored change, announced to the open chessboard and room state
// windows; its change-log rows were stored with it.
void announceChanges(const QVector<booking::BookedChange> &changes)
{
    deskChanges().announceBeds(booking::bookedCells(changes));
}
} // namespace

BookingLines::BookingLines(db::Connection *connection, RowSet &bookers, RowSet &lines, mypicbtns *bookerBar,
                           QWidget *window)
    : QWidget(window),
      m_connection(connection),
      m_bookers(bookers),
      m_lines(lines),
      m_bookerBar(bookerBar),
      m_window(window),
      m_bar(new mypicbtns(this)),
      m_grid(new RowSetGrid(this))
{
    m_bar->setObjectName(QStringLiteral("mypicbtns2"));
    // Search and close belong to the booker bar.
    m_bar->button(mypicbtns::cmdLocate)->hide();
    m_bar->button(mypicbtns::cmdClose)->hide();
    m_grid->setObjectName(QStringLiteral("grid1"));
    m_grid->setAccessibleName(QStringLiteral("Бронирования"));
    for (int b = 0; b < mypicbtns::buttonCount; ++b) {
        QToolButton *button = m_bar->button(mypicbtns::Button(b));
        button->setAccessibleName(button->toolTip());
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    layout->addWidget(m_grid, 1);

    using B = mypicbtns;
    m_bar->setAction(B::cmdNew, [this] { lineNew(); });
    m_bar->setAction(B::cmdEdit, [this] { lineEdit(); });
    m_bar->setAction(B::cmdDelete, [this] { lineCancel(); });
    m_bar->setAction(B::cmdUndo, [this] { lineUndo(); });
    // On refusal the line reverts, so in afterLineSave() only Invalid means that editing goes on.
    m_bar->setSaveAction([this] { return storeLine(); }, OnRefusal::Revert, [this](SaveAnswer a) { afterLineSave(a); });
    m_bar->attachGrid(m_grid);
    connect(m_grid, &RowSetGrid::headerClicked, this, [this](int, const QString &field) { headerClicked(field); });
    // Cursor moves made by focusCell() are left out; the date rules answer to the clerk's own
    // moves.
    connect(m_grid, &RowSetGrid::cellLeft, this, [this](int column) {
        if (!m_placingCursor)
            dateCellLeft(column);
    });
}

void BookingLines::bind()
{
    m_bar->setRowSet(&m_lines);
    m_grid->bind(&m_lines, lineColumns());
}

// Needs the right booker to be current beforehand. With `firstLine` false no line is chosen here.
void BookingLines::showBookerLines(bool firstLine)
{
    booking::filterToBooker(m_lines, m_bookers.value(ktobron::nid));
    if (firstLine)
        m_lines.first();
    m_bar->Init();
    m_grid->refresh();
}

void BookingLines::lineNew()
{
    m_bar->ownAction(mypicbtns::cmdNew);
    // Fills the row that the New action has just made current, using the room and day left in
    // curnewbron and today's date.
    booking::startNewLine(m_lines, globals().curnewbron, QDate::currentDate());
    // Empties the picker slots, so that dates and times of an earlier line do not carry over.
    for (const Named slot : {Named::m_ddn, Named::m_ddk, Named::m_ttn, Named::m_ttk})
        globals().setValue(slot, QVariant());
    setBookerBoxesReadOnly(true);
    m_bookerBar->allbtnsdisable();
}

void BookingLines::lineEdit()
{
    m_bar->ownAction(mypicbtns::cmdEdit);
    setBookerBoxesReadOnly(true);
    m_bookerBar->allbtnsdisable();
}

void BookingLines::lineUndo()
{
    m_bar->ownAction(mypicbtns::cmdUndo);
    m_bookerBar->Init();
}

SaveAnswer BookingLines::storeLine()
{
    // Save takes the cursor out of the cell it stands in.
    dateCellLeft(m_grid->currentIndex().column());
    QVector<booking::BookedChange> changes;
    const SaveAnswer answer = booking::storeLine(m_connection, m_lines, m_bookers.value(ktobron::nid), &changes);
    announceChanges(changes);
    return answer;
}

void BookingLines::afterLineSave(SaveAnswer answer)
{
    // The line is still open, so the booker bar must stay disabled.
    if (answer == SaveAnswer::Invalid)
        return;
    m_bookerBar->Init();
    showBookerLines(false);
    m_bar->setallprop();
}

// Cancels some or all beds of the current line. The prompt offers the line's full number, so a
// line of 3 beds shows "3", and cancelCount() gets both the answer and that 3. If cancelBeds()
// fails, nothing is refreshed or announced.
void BookingLines::lineCancel()
{
    if (!m_lines.hasCurrent() ||
        dialogs().ask(booking::kCancelQuestion, kAttention, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return;
    const int beds = int(m_lines.value(bronir::nmest).toLongLong());
    const int count = booking::cancelCount(
        dialogs().input(booking::kCancelPrompt, booking::kCancelTitle, QString::number(beds)), beds);
    booking::BookedChange change;
    if (!booking::cancelBeds(m_connection, m_bookers, m_lines, count, globals().curbronzasel, &change))
        return;
    m_bookerBar->Init();
    // The cancellation can leave no current booker. The filter would then still hold the old id,
    // so it is lifted and the line bar disabled.
    if (!m_bookers.hasCurrent()) {
        m_lines.clearFilter();
        m_lines.first();
        m_bar->allbtnsdisable();
    } else {
        showBookerLines(true);
    }
    m_bookerBar->button(mypicbtns::cmdLocate)->setEnabled(true);
    if (change.beds != 0)
        announceChanges({change});
    showBooker();
    m_grid->refresh();
    if (m_bookers.hasCurrent()) {
        // Runs lineEdit() and then lineUndo(). The order matters: with Edit last, the line would
        // stay open and the booker bar disabled.
        m_bar->click(mypicbtns::cmdEdit);
        m_bar->click(mypicbtns::cmdUndo);
    }
}

// Pickers and cell rules.

void BookingLines::headerClicked(const QString &field)
{
    if (!m_bar->editmode() || !m_lines.hasCurrent())
        return;
    const bool isDate = field == bronir::ddub || field == bronir::ddn || field == bronir::ddk;
    const std::optional<Named> slot = pickerSlot(field);
    if (!slot || (!isDate && field != bronir::ttn && field != bronir::ttk))
        return;
    // The picker takes the cursor out of the cell it stood in.
    dateCellLeft(m_grid->currentIndex().column());
    if (isDate) {
        // A value set in code does not make the cursor leave a cell, so the start or end date rule
        // is called right after it. The ddub date has no such rule.
        m_lines.setValue(field, pickDate(*slot, m_lines.value(field), m_window));
        if (field == bronir::ddn)
            booking::startDateLeft(m_lines);
        else if (field == bronir::ddk)
            booking::endDateLeft(m_lines);
    } else {
        m_lines.setValue(field, pickMoment(*slot, m_lines.value(field), m_window));
    }
    // Keeps the cursor's jump to the picked cell from running the date rule of the cell it leaves.
    m_placingCursor = true;
    m_grid->focusCell(field);
    m_placingCursor = false;
    m_bar->redisplay();
}

void BookingLines::dateCellLeft(int column)
{
    // Column -1 means that no cell is current.
    if (!m_bar->editmode() || !m_lines.hasCurrent() || column < 0)
        return;
    const QString field = m_grid->rowSetModel()->column(column).field;
    if (field == bronir::ddn)
        booking::startDateLeft(m_lines);
    else if (field == bronir::ddk)
        booking::endDateLeft(m_lines);
    else
        return;
    // The rules write to the row set directly, so the grid is told to repaint.
    m_grid->viewport()->update();
}

void BookingLines::fillFromCell(const QString &ckorp, const QString &ckomn, const QDate &day)
{
    // Returns the field to go on with, and the cursor is placed there once the grid has been
    // refreshed.
    const QString filled = booking::fillFromCell(m_lines, m_bar->editmode(), ckorp, ckomn, day);
    m_grid->refresh();
    // The clerk goes on here, not on the chessboard or plan pressed.
    bringForward(m_window);
    m_placingCursor = true;
    m_grid->focusCell(filled);
    m_placingCursor = false;
}

