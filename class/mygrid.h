#pragma once
// The chessboard grid of one building page, painted straight from its grid table (only
// the cells in view are drawn), the transparent pointer surface `myshape` over it, and the
// painted headers `myheader` of its days and rooms.
// Each day column is 39 pixels plus the grid line (pitch 40), each row 20 pixels; the
// grid has no headers and no scrollbars of its own.

#include <QColor>
#include <QFont>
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
    // The grid's size: 40 by 20 pixels per cell.
    QSize gridSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ChessTable *m_table;
};

// Receives every pointer event over the grid: presses with their button and keys, moves
// and the pointer leaving. Positions are in the grid's own pixels.
class myshape : public QWidget {
    Q_OBJECT
public:
    explicit myshape(QWidget *parent = nullptr);

signals:
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void moved(QPoint position);
    void left();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<Caption> m_captions;
    int m_lit = -1;
};
