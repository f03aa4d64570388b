#pragma once
// One building's page of the chessboard: the dates header, the room column and the grid
// of occupied and booked beds per room and day in their scrolling containers, with the
// pointer surface over the grid. It draws at the window's zoom, lights the day and room
// captions under the pointer and moves the keyboard cursor from cell to cell; what a
// press does is the window's.

#include "core/chessboard.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class mygrid;
class myheader;
class myshape;
class mypageframe;
class mysbconth;
class mysbcontv;
class mysbcontmain;

struct ChessPage {
    // The room column's width and the dates header's height at 100 %.
    static constexpr int kRoomColumnWidth = 50;
    static constexpr int kHeaderHeight = 30;

    QWidget *page = nullptr;
    mysbconth *dates = nullptr;
    mysbcontv *numbers = nullptr;
    mysbcontmain *setka = nullptr;
    mygrid *grid = nullptr;
    myshape *shape = nullptr;
    // Captions by day ("|1 МАР") and then by day again (the weekday "|ВТ"); by row.
    myheader *dayHeader = nullptr;
    myheader *roomHeader = nullptr;

    // The page `index` (from 0) of the table, added to the page frame; its containers are
    // shown by the caller once it has wired them.
    static ChessPage build(mypageframe *frame, const ChessTable &table, int index, double zoom);
    // The page drawn at `zoom`, and placed below the header and right of the column of
    // the zoomed sizes in a page of `width` × `height`.
    void applyZoom(double zoom);
    void place(double zoom, int width, int height);
    // Where a cursor key (0: the grid took the focus without a cursor) takes the keyboard
    // cursor of the grid.
    void moveCursor(const ChessTable &table, int key, double zoom);
    // The day's and the room's captions of a cell lit; none lit.
    void light(const QPoint &cell);
    void unlight();
};

// The cell (x = day column, y = room row) at a position of a page's grid; none when the
// position is off the grid.
std::optional<QPoint> chessCellAt(const ChessTable &table, const QPoint &position);
