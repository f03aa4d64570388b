/*
 * Sends the clerk's corrections of a guest's actual arrival and departure times to the server. A
 * save checks both times of the current row, passes them on with the row's key and turns the
 * outcome into the SaveAnswer the bar acts on. A delete removes the row from the row set only
 * after the server has removed it. Both refresh the guest bar and the child tables' filters
 * through CheckinLock, while Edit and Undo are those ChildSection sets up.
 */
#include "windows/frmzasel_periods.h"

#include "core/dialogs.h"
#include "core/fields/priot.h"

#include <QPushButton>
#include <QToolButton>

using namespace fields;

PeriodSection::PeriodSection(CheckinLock &lock, mypicbtns *bar, QWidget *parent)
    : ChildSection(lock, Periods, bar, QStringLiteral("ПРИЕЗД / ОТЪЕЗД:"),
                   {gridColumn(priot::ponid, {}, 0),
                    gridColumn(priot::ttpf, QStringLiteral("Факт. вр. приезда"), 135),
                    gridColumn(priot::ttof, QStringLiteral("Факт. вр. отъезда"), 135)},
                   parent)
{
    for (auto b : {mypicbtns::cmdNew, mypicbtns::cmdLocate, mypicbtns::cmdClose})
        m_bar->button(b)->hide();
    m_bar->setSaveAction([this] { return storePeriod(); }, OnRefusal::Revert, [this](SaveAnswer answer) {
        // An Invalid answer leaves the other sections locked while the times are corrected.
        // Stored, Refused and Failed alike end the editing state.
        if (answer == SaveAnswer::Invalid)
            return;
        m_lock.backToBrowsing();
        m_lock.bookingButton()->setEnabled(true);
    });
    m_bar->setAction(mypicbtns::cmdDelete, [this] { deletePeriod(); });
    connect(m_grid, &RowSetGrid::headerClicked, this, [this](int, const QString &field) {
        if (field == priot::ttpf || field == priot::ttof)
            pickMoment(field);
    });
}

SaveAnswer PeriodSection::storePeriod()
{
    RowSet &po = m_t.curpo;
    const QVariant ttpf = po.value(priot::ttpf);
    const QVariant ttof = po.value(priot::ttof);
    switch (Checkin::checkPeriod(ttpf, ttof)) {
    case Checkin::PeriodCheck::Missing: warn(QStringLiteral("Недостаточно введенных данных.")); return SaveAnswer::Invalid;
    case Checkin::PeriodCheck::Reversed: warn(QStringLiteral("Неверное время приезда/отъезда.")); return SaveAnswer::Invalid;
    case Checkin::PeriodCheck::Complete: break;
    }
    // Three outcomes: no value is Failed, false is Refused and true is Stored, so the value may be
    // read only after the test for none.
    const std::optional<bool> stored = m_lock.logic().editPeriod(po.value(priot::ponid).toLongLong(),
                                                                 ttpf.toDateTime(), ttof.toDateTime());
    if (!stored)
        return SaveAnswer::Failed;
    return *stored ? SaveAnswer::Stored : SaveAnswer::Refused;
}

void PeriodSection::deletePeriod()
{
    if (!confirmDelete())
        return;
    RowSet &po = m_t.curpo;
    if (!m_lock.logic().deletePeriod(po.value(priot::ponid).toLongLong()))
        return; // the error handler has spoken; the row stays as the server still has it
    po.deleteCurrent();
    po.commit();
    // follow() evaluates the three child bars but not the guest bar, which therefore gets its own
    // call.
    m_lock.evaluate(Guest);
    m_lock.follow();
    m_lock.bookingButton()->setEnabled(true);
}
