#pragma once
// The chessboard grid of one building page, painted straight from its grid table (only
// the cells in view are drawn), and the transparent pointer surface `myshape` over it.
// Each day column is 39 pixels plus the grid line (pitch 40), each row 20 pixels; the
// grid has no headers and no scrollbars of its own.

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
