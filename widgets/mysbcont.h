#pragma once
// Scrollable containers of the chessboard: a viewport over a client area whose left and
// top can be set from code. The grid container shows both scrollbars and reports every
// scroll with a direction code; the two header containers have no scrollbars and never
// scroll on their own: the chessboard moves them after the grid.
//
// Direction codes of `scrolled`: 0 line up, 1 line down, 2 page up, 3 page down (a drag of
// the vertical thumb reports 0 upwards and 1 downwards); 4 line left, 5 line right,
// 6 page left, 7 page right (the horizontal thumb: 4 or 5).

#include <QScrollArea>

class QScrollBar;

class mysbcont : public QScrollArea {
    Q_OBJECT
public:
    explicit mysbcont(QWidget *parent = nullptr);

    // The client area, created with the container; children are placed on it.
    QWidget *clientArea() const { return widget(); }
    void setClientSize(int width, int height);

    // Left and top of the client area within the viewport: 0 when not scrolled, negative
    // after scrolling right or down.
    int clientLeft() const;
    int clientTop() const;
    void setClientLeft(int left);
    void setClientTop(int top);
};

// Header containers: no scrollbars; wheel and keys go past them to the window.
class mysbconth : public mysbcont {
    Q_OBJECT
public:
    explicit mysbconth(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
};

class mysbcontv : public mysbconth {
    Q_OBJECT
public:
    using mysbconth::mysbconth;
};

// The grid container: both scrollbars, scroll range from the client area's size.
class mysbcontmain : public mysbcont {
    Q_OBJECT
public:
    explicit mysbcontmain(QWidget *parent = nullptr);

signals:
    void scrolled(int direction);

private:
    void watch(QScrollBar *bar, int lineBackCode);
    int m_action = 0; // the scrollbar action that led to the value change under way
};
