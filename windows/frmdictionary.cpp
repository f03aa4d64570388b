/*
 * Builds one kind of window for any dictionary table, taking names, captions and columns from its
 * DictionaryTable. Grid and bar work on the same row set inside m_dictionary, so a change made
 * through one concerns the other. The bar's buttons run the lambdas set in wireEditing; delete,
 * save and undo go through m_dictionary and end in showReRead, which rebinds the grid and resets
 * the bar.
 */
#include "windows/frmdictionary.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "widgets/windowarea.h"
#include "widgets/readonlynote.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

FrmDictionary::FrmDictionary(const DictionaryTable &table, db::Connection &connection, QWidget *parent)
    : QWidget(parent), m_dictionary(table, connection), m_grid(new RowSetGrid(this)), m_bar(new mypicbtns(this))
{
    setObjectName(table.window);
    setWindowTitle(table.caption);
    setAccessibleName(table.caption);
    m_grid->setAccessibleName(table.caption);
    m_grid->setShowGrid(true);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_bar);

    // Read first: the grid and the bar are both given the address of this row set just below.
    m_dictionary.read();
    bindGrid();
    m_bar->setRowSet(&m_dictionary.rows());
    m_bar->attachGrid(m_grid);
    // Browsing only comes about in two ways. A table that is not editable gets no edit actions and
    // its change buttons are hidden; an editable one the account may not change keeps them on a
    // read-only bar, with a note above the grid.
    if (table.editable) {
        wireEditing();
        if (!mayChange(connection, table.table)) {
            m_bar->setReadOnly(true);
            layout->insertWidget(0, readOnlyNote(this));
        }
    } else {
        for (mypicbtns::Button b : {mypicbtns::cmdNew, mypicbtns::cmdEdit, mypicbtns::cmdDelete, mypicbtns::cmdLocate,
                                    mypicbtns::cmdSave, mypicbtns::cmdUndo})
            m_bar->button(b)->hide();
    }
    m_bar->Init();
}

QSize FrmDictionary::sizeHint() const
{
    return {640, 440};
}

void FrmDictionary::bindGrid()
{
    const DictionaryTable &t = m_dictionary.table();
    GridColumn key{t.key, QStringLiteral("Код"), 75};
    GridColumn name{t.name, QStringLiteral("Название"), 500};
    name.upperCase = true;
    m_grid->bind(&m_dictionary.rows(), {key, name});
}

void FrmDictionary::wireEditing()
{
    // Copies, because the lambdas below capture them by value and run long after this function has
    // returned.
    const QString key = m_dictionary.table().key;
    const QString name = m_dictionary.table().name;
    // New and Edit: the bar's own, then the name cell takes the focus (the column types in
    // upper case); an existing row's key is never edited.
    m_bar->setAction(mypicbtns::cmdNew, [this, name] {
        m_bar->ownAction(mypicbtns::cmdNew);
        m_bar->redisplay(); // the grid shows the appended row before its cell takes the focus
        m_grid->focusCell(name);
    });
    m_bar->setAction(mypicbtns::cmdEdit, [this, key, name] {
        m_bar->ownAction(mypicbtns::cmdEdit);
        m_grid->setColumnReadOnly(key, true);
        m_grid->focusCell(name);
    });
    m_bar->setAction(mypicbtns::cmdDelete, [this] {
        if (!confirmDelete())
            return;
        m_dictionary.deleteCurrent();
        showReRead();
    });
    m_bar->setAction(mypicbtns::cmdLocate, [] {});
    // addmode() is asked at the moment of saving and tells store whether the row is new. The last
    // callback ignores its answer, so the rows are read again after a failed save as after a good
    // one.
    m_bar->setSaveAction([this] { return m_dictionary.store(m_bar->addmode()); }, OnRefusal::Revert,
                         [this](SaveAnswer) {
                             m_dictionary.reReadAfterSave();
                             showReRead();
                         });
    m_bar->setAction(mypicbtns::cmdUndo, [this] {
        m_dictionary.undo(m_bar->addmode());
        showReRead();
    });
}

void FrmDictionary::showReRead()
{
    bindGrid();
    m_bar->Init();
    m_bar->setallprop();
    m_grid->focusCell(m_dictionary.table().key);
}

void openDictionary(const DictionaryTable &table)
{
    // An open window is raised even without a connection; a new one needs it, as the pointer is
    // dereferenced below.
    if (bringForwardOpen(table.window) || !globals().gnsoed)
        return;
    showWindow(new FrmDictionary(table, *globals().gnsoed));
}
