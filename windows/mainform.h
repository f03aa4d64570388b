#pragma once
// The title window: the program's picture, shown while start-up goes on, for five seconds
// or until a click.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class MainForm : public QWidget {
public:
    static constexpr int kShowMs = 5000;

    MainForm();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPixmap m_picture;
    QTimer m_timer{this};
};
