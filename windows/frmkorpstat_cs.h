#pragma once
// The buildings list "Корпуса и этажи" (window FRMKORPSTAT_CS): every building's code and
// number of floors in a grid driven by the edit bar, stored on the server by the window's
// Delete and Save, and the way into the room layout editor of the current building. For an
// account that may not change the buildings the bar keeps its change buttons greyed.

#include "core/korpstat.h"

#include <QWidget>

class QPushButton;
class RowSetGrid;
class mypicbtns;

class FrmKorpstat : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 25;
    static constexpr int kColumnWidth = 75;

    explicit FrmKorpstat(db::Connection *connection, QWidget *parent = nullptr);

    Korpstat &list() { return m_list; }
    RowSetGrid *grid() const { return m_grid; }
    mypicbtns *bar() const { return m_bar; }
    QPushButton *layoutButton() const { return m_layout; }

private:
    // Shows the row set again in the grid: headers, widths and the floor spinner.
    void showRows();
    void cmdDelete();
    void openLayout();

    Korpstat m_list;
    RowSetGrid *m_grid;
    mypicbtns *m_bar;
    QPushButton *m_layout;
};

// Opens the buildings list (the menu's "КОРПУСА И КОМНАТЫ").
void frmkorpstat_cs();
