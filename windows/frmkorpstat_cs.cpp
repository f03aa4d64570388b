/*
 * Runs the buildings grid from the edit bar and opens the room layout of the current building.
 * Grid and bar share the row set in m_list, which the bar's actions change. After a delete, or a
 * save that got past the check, showRows binds the grid again and positionRule follows. Saving has
 * two stages, checkCurrent and then storeCurrent, reported to the bar as one SaveAnswer.
 */
#include "windows/frmkorpstat_cs.h"

#include "core/dialogs.h"
#include "core/fields/korpstat.h"
#include "core/globals.h"
#include "widgets/mypicbtns.h"
#include "widgets/readonlynote.h"
#include "widgets/rowsetgrid.h"
#include "widgets/taborder.h"
#include "widgets/windowarea.h"
#include "windows/frmvvodkomn_cs.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace fields;

FrmKorpstat::FrmKorpstat(db::Connection *connection, QWidget *parent)
    : QWidget(parent),
      m_list(connection),
      m_grid(new RowSetGrid(this)),
      m_bar(new mypicbtns(this)),
      m_layout(new QPushButton(QStringLiteral("Размещение комнат в корпусе"), this))
{
    setObjectName(QStringLiteral("FRMKORPSTAT_CS"));
    setWindowTitle(QStringLiteral("Корпуса и этажи"));
    m_grid->setObjectName(QStringLiteral("grdkorpstat"));
    m_grid->setAccessibleName(windowTitle());
    // Fixed keeps the clerk from dragging rows to another height than kRowHeight.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_layout->setObjectName(QStringLiteral("cmdLayout"));
    m_layout->setAccessibleName(m_layout->text());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_layout, 0, Qt::AlignLeft);
    layout->addWidget(m_bar);
    tabInOrder({m_grid, m_layout, m_bar});

    m_list.read();
    showRows();
    m_bar->setRowSet(&m_list.rows());
    m_bar->attachGrid(m_grid);
    // mayChange takes a reference, so a null connection must skip the question.
    if (connection && !mayChange(*connection, QStringLiteral("korpstat"))) {
        m_bar->setReadOnly(true);
        layout->insertWidget(0, readOnlyNote(this));
    }
    m_bar->Init();
    m_bar->setallprop();

    m_bar->setAction(mypicbtns::cmdNew, [this] {
        m_bar->ownAction(mypicbtns::cmdNew);
        m_list.startNewRow();
        m_grid->focusCell(korpstat::ckorp);
    });
    m_bar->setAction(mypicbtns::cmdEdit, [this] {
        m_bar->ownAction(mypicbtns::cmdEdit);
        m_grid->focusCell(korpstat::ckorp);
    });
    m_bar->setAction(mypicbtns::cmdDelete, [this] { cmdDelete(); });
    // The check comes first, so an invalid row is never passed to storeCurrent; the clerk gets the
    // problem's text instead. addmode() tells storeCurrent whether the row is new.
    m_bar->setSaveAction(
        [this] {
            const QString problem = m_list.checkCurrent();
            if (!problem.isEmpty()) {
                warn(problem);
                return SaveAnswer::Invalid;
            }
            return m_list.storeCurrent(m_bar->addmode()) ? SaveAnswer::Stored : SaveAnswer::Failed;
        },
        OnRefusal::Revert,
        [this](SaveAnswer answer) {
            // Stored and Failed both read the list again. Invalid leaves before that, because a
            // fresh read would replace the row the clerk still has to mend.
            if (answer == SaveAnswer::Invalid)
                return;
            m_list.readAfterSave();
            showRows();
            m_bar->positionRule(true);
        });
    connect(m_layout, &QPushButton::clicked, this, &FrmKorpstat::openLayout);
    resize(360, 320);
}

void FrmKorpstat::showRows()
{
    GridColumn code{korpstat::ckorp, QStringLiteral("Корпус"), kColumnWidth};
    GridColumn floors{korpstat::netag, QStringLiteral("Этажей"), kColumnWidth};
    // The number of floors is picked with a spinner limited to 1 or 2, not typed as free text.
    floors.editor = GridColumn::Editor::Spinner;
    floors.minimum = 1;
    floors.maximum = 2;
    m_grid->bind(&m_list.rows(), {code, floors});
}

void FrmKorpstat::cmdDelete()
{
    // A declined confirmation leaves the rows, the grid and the bar as they were.
    if (!confirmDelete())
        return;
    m_list.deleteCurrent();
    showRows();
    m_bar->positionRule(true);
}

void FrmKorpstat::openLayout()
{
    const RowSet &rows = m_list.rows();
    // While a row is being edited its code and floors may differ from what is stored, so the
    // layout does not open on them. Without a current row there is no building to open.
    if (m_bar->editmode() || !rows.hasCurrent())
        return;
    frmvvodkomn_cs(rows.value(korpstat::ckorp).toString(), rows.value(korpstat::netag).toInt(), this);
}

void frmkorpstat_cs()
{
    if (bringForwardOpen(QStringLiteral("FRMKORPSTAT_CS")))
        return;
    // The connection goes on as a pointer and may be null here; the constructor tests it before
    // asking for rights.
    showWindow(new FrmKorpstat(globals().gnsoed));
}
