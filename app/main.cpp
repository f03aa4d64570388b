// Стевара: start-up, the event loop, shutdown.
#include "app/dialogs.h"
#include "app/globals.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "app/startup.h"
#include "app/windows.h"
#include "forms/mainform.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPointer>

#include <cstdio>

namespace {
// For the program's own tests only: with STEVARA_SCRIPTED_DIALOGS set, boxes are answered
// by script and listed on standard output when the program ends, one per line.
bool scriptedDialogs()
{
    return qEnvironmentVariableIsSet("STEVARA_SCRIPTED_DIALOGS");
}

int finish(int status)
{
    if (scriptedDialogs()) {
        for (const ScriptedDialogs::Shown &box : scriptDialogs().shown)
            std::printf("%s|%s|%s\n", qPrintable(box.kind), qPrintable(box.title),
                        qPrintable(QString(box.text).replace(u'\n', QStringLiteral("\\n"))));
        std::fflush(stdout);
    }
    return status;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // only "ВЫХОД" ends the run
    loadQtTranslations();
    installWindowRules();
    app.setWindowIcon(QIcon(programFile(QStringLiteral("face.ico"))));
    if (scriptedDialogs())
        scriptDialogs();

    if (!startUp(QDir::current().absoluteFilePath(QStringLiteral("connect.ini"))))
        return finish(1);

    QPointer<MainForm> title = new MainForm; // closes itself; start-up goes on meanwhile
    title->show();
    MainWindow window;
    window.showAccount(globals().account);
    installMenu(&window);
    window.showMaximized();

    const int status = app.exec();
    delete title; // the run may end while it still shows
    shutDown();
    return finish(status);
}
