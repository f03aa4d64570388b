#include "app/program.h"

#include "core/globals.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "app/startup.h"
#include "core/programfile.h"
#include "widgets/qtdialogs.h"
#include "widgets/windowarea.h"
#include "windows/mainform.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPointer>

int runDesk(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false); // only "ВЫХОД" ends the run
    loadQtTranslations();
    installQtDialogs();
    installWindowRules();
    app.setWindowIcon(QIcon(programFile(QStringLiteral("face.ico"))));
    if (!startUp(QDir::current().absoluteFilePath(QStringLiteral("connect.ini"))))
        return 1;

    QPointer<MainForm> title = new MainForm; // closes itself; start-up goes on meanwhile
    title->show();
    MainWindow window;
    window.showAccount(globals().account);
    installMenu(&window);
    window.showMaximized();

    const int status = app.exec();
    delete title; // the run may end while it still shows
    shutDown();
    return status;
}
