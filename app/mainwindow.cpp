#include "app/mainwindow.h"

#include "core/programfile.h"
#include "widgets/windowarea.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QStatusBar>

MainWindow::MainWindow() : m_area(new QMdiArea(this)), m_account(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Стевара 5.0 - версия КЛИЕНТ-СЕРВЕР * ДОРВЕЛ 2016"));
    setWindowIcon(QIcon(programFile(QStringLiteral("face.ico"))));
    // The tile is drawn at twice its size on the screen, for screens of ratio 2.
    QPixmap background(programFile(QStringLiteral("shipping.ico")));
    background.setDevicePixelRatio(2);
    if (!background.isNull())
        m_area->setBackground(QBrush(background)); // tiled, as a window's background picture
    // A maximised chessboard must not make every window opened over it (a small dialog)
    // maximised too.
    m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_area);
    m_account->setObjectName(QStringLiteral("account"));
    statusBar()->addPermanentWidget(m_account);
    setWindowArea(m_area);
    resize(1280, 800);
}

void MainWindow::showAccount(const QString &account)
{
    m_account->setText(QStringLiteral("Работает: ") + account);
    m_account->setAccessibleName(m_account->text());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
