// Стевара: start-up, the event loop, shutdown.
#include "app/dialogs.h"
#include "app/errlog.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "app/startup.h"
#include "app/windows.h"
#include "forms/mainform.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <exception>

namespace {
// An exception escaping a window's handler is an unexpected error like any other: ErrLog
// shows it and the program carries on.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            ErrLog(-1, QString::fromLocal8Bit(e.what()), {}, 0, QString::fromLatin1(receiver->metaObject()->className()));
        } catch (...) {
            ErrLog(-1, QStringLiteral("unknown error"), {}, 0, QString::fromLatin1(receiver->metaObject()->className()));
        }
        return false;
    }
};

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
    Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // only "ВЫХОД" ends the run
    app.setWindowIcon(QIcon(programFile(QStringLiteral("face.ico"))));
    if (scriptedDialogs())
        scriptDialogs();

    if (!startUp(QDir::current().absoluteFilePath(QStringLiteral("connect.ini"))))
        return finish(1);

    (new MainForm)->show(); // closes itself; start-up goes on meanwhile
    MainWindow window;
    installMenu(&window);
    window.showMaximized();

    const int status = app.exec();
    shutDown();
    return finish(status);
}
