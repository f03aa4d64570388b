/*
 * Shows a picture in a fixed-size window that stays on top and closes by itself. Showing it starts
 * a single-shot timer, and both the timeout and a mouse press end in close(). Closing also deletes
 * the object, so it must be created with new and not used afterwards.
 */
#include "windows/mainform.h"

#include "core/programfile.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>

namespace {
const QSize kSize(640, 400); // half the size buvet.jpg is drawn at
}

MainForm::MainForm()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MAINFORM"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Стевара версия 5.0 КЛИЕНТ-СЕРВЕР"));
    setWindowIcon(QIcon(programFile(QStringLiteral("face.ico"))));
    m_picture.load(programFile(QStringLiteral("buvet.jpg")));
    setFixedSize(kSize);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kShowMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    // Half the size, 320 and 200, taken from the centre gives the top-left corner; without a
    // screen the window system places the window.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kSize.width() / 2, kSize.height() / 2));
}

void MainForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xf4, 0xee, 0xe0));
    // The picture has twice the window's pixels: shown as it is at ratio 2, smoothly
    // halved at 100 %.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // If the picture failed to load, the plain fill is all that shows.
    if (!m_picture.isNull())
        painter.drawPixmap(rect(), m_picture);
}

void MainForm::mousePressEvent(QMouseEvent *)
{
    close();
}

void MainForm::showEvent(QShowEvent *)
{
    m_timer.start();
}
