#pragma once
// The chessboard grid of one building page, painted straight from its grid table (only
// the cells in view are drawn), the transparent pointer surface `myshape` over it, and the
// painted headers `myheader` of its days and rooms.
// Each day column is 39 pixels plus the grid line (pitch 40), each row 20 pixels; the
// grid has no headers and no scrollbars of its own. All three are drawn at a zoom: their
// geometry stays that of 100 % and only the drawing is scaled.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QVector>
#include <QWidget>

class ChessTable;

class mygrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPitchX = 40;
    static constexpr int kPitchY = 20;

    explicit mygrid(const ChessTable *table, QWidget *parent = nullptr);
    const ChessTable *table() const { return m_table; }
    // The grid's size at 100 %: 40 by 20 pixels per cell.
    QSize gridSize() const;
    double zoom() const { return m_zoom; }
    // Draws the grid at `zoom` times its size.
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ChessTable *m_table;
    double m_zoom = 1.0;
};

// Receives every pointer event over the grid (or a floor plan): presses with their button
// and keys, moves and the pointer leaving, at positions of the drawing at 100 %. It also
// carries the keyboard cursor, a frame on one cell or room that acts as the pointer does:
// Enter presses the left button on it, the context-menu key or Shift+F10 the right one,
// Space the middle one; each move of the cursor is a pointer move to it. The owner says
// where the arrows and Home, End, Page Up and Page Down take it (cursorKey).
class myshape : public QWidget {
    Q_OBJECT
public:
    explicit myshape(QWidget *parent = nullptr);

    // Covers a drawing of `size` (at 100 %) shown at `zoom`.
    void setZoom(double zoom, const QSize &size);
    double zoom() const { return m_zoom; }

    // The keyboard cursor's cell at 100 %; empty while there is none.
    QRect keyCursor() const { return m_cursor; }
    // Puts the cursor on a cell: it is scrolled into view and reported as a pointer move.
    void setKeyCursor(const QRect &cell);

signals:
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void moved(QPoint position);
    void left();
    // A cursor key (0 when the surface takes the focus without a cursor): the owner moves
    // the cursor by setKeyCursor.
    void cursorKey(int key);
    // The wheel turned with Ctrl held, by whole steps (up positive).
    void zoomWheel(int steps);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPoint unzoomed(const QPointF &position) const;
    QRect zoomed(const QRect &rect) const;
    void pressCursor(Qt::MouseButton button);
    void scrollToCursor();

    double m_zoom = 1.0;
    QRect m_cursor;
    int m_wheel = 0; // eighths of a degree not yet taken as a step
};

// A header of the grid painted as one widget: captions in cells of their own, left-aligned
// and centred in height, on the plain background, except one caption that may be lit (the
// day or the room under the pointer). Lighting another caption repaints only the two cells.
class myheader : public QWidget {
    Q_OBJECT
public:
    struct Caption {
        QRect rect;
        QString text;
        QColor colour; // of the text
    };
    static const QColor kBack;
    static const QColor kLit;

    myheader(QVector<Caption> captions, const QFont &font, QWidget *parent = nullptr);

    int count() const { return m_captions.size(); }
    const Caption &caption(int i) const { return m_captions.at(i); }
    QColor background(int i) const { return i == m_lit ? kLit : kBack; }
    int lit() const { return m_lit; }
    // Lights caption i, -1 for none; the caption lit before goes back to the plain background.
    void setLit(int i);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect zoomed(const QRect &rect) const;

    QVector<Caption> m_captions;
    QSize m_size; // at 100 %
    int m_lit = -1;
    double m_zoom = 1.0;
};
