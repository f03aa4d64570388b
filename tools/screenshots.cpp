// Pictures of the program's main windows for the README, taken from the program itself:
// started as a workstation is (connect.ini in the working folder), it opens the chessboard,
// the booking and check-in windows from a chessboard cell and the room state window, and
// saves each view of the main window into the given folder. Run by scripts/screenshots on
// the demo database; boxes that would ask something are answered as their defaults.
#include "tests/scripteddialogs.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "core/proc_cs.h"
#include "app/startup.h"
#include "core/programfile.h"
#include "widgets/windowarea.h"
#include "windows/frmbron_cs.h"
#include "windows/frmchess_cs.h"
#include "windows/frmstate_cs.h"
#include "windows/frmzasel_cs.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace {
// Lets the windows lay themselves out and paint, then saves the main window.
bool save(QWidget &window, const QDir &folder, const QString &name)
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void closeNamed(const QString &name)
{
    while (QWidget *w = FormRef(name))
        closeWindow(w);
    QCoreApplication::processEvents();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: stevara_screenshots FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    app.setWindowIcon(QIcon(programFile(QStringLiteral("face.ico"))));
    scriptDialogs();
    if (!startUp(QDir::current().absoluteFilePath(QStringLiteral("connect.ini"))))
        return 1;
    MainWindow window;
    installMenu(&window);
    window.resize(1600, 1000);
    window.show();

    bool ok = true;
    frmchess_cs(true);
    auto *chess = qobject_cast<FrmChess *>(FormRef(QStringLiteral("FRMCHESS_CS")));
    if (!chess || chess->board().pageCount() == 0) {
        std::fprintf(stderr, "the chessboard did not open\n");
        return 1;
    }
    ok &= save(window, folder, QStringLiteral("chessboard"));
    // A cell of today in the page's third room, pressed as the clerk presses it.
    const ChessTable &table = chess->board().table(0);
    const QString room = table.ckomn(std::min(2, table.rowCount() - 1)).trimmed();
    const QDate today = nowMoment().date();
    bronFromCell(table.ckorp, room, today);
    ok &= save(window, folder, QStringLiteral("booking"));
    closeNamed(QStringLiteral("FRMBRON_CS"));
    zaselFromCell(table.ckorp, room, today);
    ok &= save(window, folder, QStringLiteral("checkin"));
    closeNamed(QStringLiteral("FRMZASEL_CS"));
    closeNamed(QStringLiteral("FRMCHESS_CS"));
    frmstate_cs(nowMoment(), true);
    if (auto *state = qobject_cast<FrmState *>(FormRef(QStringLiteral("FRMSTATE_CS")))) {
        save(window, folder, QStringLiteral("roomstate")); // lays the window out at its size
        state->setZoom(state->fitZoom());
        ok &= save(window, folder, QStringLiteral("roomstate"));
    } else {
        ok = false;
    }
    closeNamed(QStringLiteral("FRMSTATE_CS"));
    shutDown();
    return ok ? 0 : 1;
}
