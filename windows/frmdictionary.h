#pragma once
// The window of one reference dictionary: its rows in a grid of codes and names under the
// navigation and edit bar. The five dictionary windows (frmdiag_cs, frmlpu_cs, frmsoc_cs,
// frmkateg_cs, frmtip_cs) are this one window on their own table; the room categories and
// voucher types are browsed and closed only, and so are the others for an account that may
// not change their table. The statements and the current-row rules
// live in class/dictionary.

#include "core/dictionary.h"

#include <QWidget>

class RowSetGrid;
class mypicbtns;

class FrmDictionary : public QWidget {
    Q_OBJECT
public:
    FrmDictionary(const DictionaryTable &table, db::Connection &connection, QWidget *parent = nullptr);

    Dictionary &dictionary() { return m_dictionary; }
    RowSetGrid *grid() const { return m_grid; }
    mypicbtns *bar() const { return m_bar; }

    // Room for both columns, their scroll bar and a dozen rows.
    QSize sizeHint() const override;

private:
    void bindGrid();
    void wireEditing();
    // After every re-read: the grid on the new rows, the bar browsing, the controls locked
    // and the key column's cell with the focus.
    void showReRead();

    Dictionary m_dictionary;
    RowSetGrid *m_grid;
    mypicbtns *m_bar;
};

// Opens the dictionary's window, or brings it forward when it is open.
void openDictionary(const DictionaryTable &table);
