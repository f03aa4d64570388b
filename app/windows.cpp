/*
 * Opens, finds, raises and closes the program's windows, either inside the main window's area or,
 * while no area is set, as separate top-level windows. The area is one shared pointer that
 * setWindowArea fills and the others read at each call, so it must be set before showWindow for
 * windows to land in it. Lookup is by object name and passes over windows that are not open. The
 * file also resolves the paths of the program's data files.
 */
#include "app/windows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QMdiArea> &area()
{
    // The QPointer turns null by itself when the area is destroyed; windows shown after that
    // become top-level ones.
    static QPointer<QMdiArea> a;
    return a;
}

// A window in the main window's area is open while its sub-window shows it, and while the
// sub-window is minimised or rolled up (it then hides the window itself). A sub-window
// closing closes its window first, so the window is no longer open from that moment.
bool isOpen(const QWidget *w)
{
    if (!w)
        return false;
    if (const auto *sub = qobject_cast<const QMdiSubWindow *>(w->parentWidget()))
        return sub->isVisible() && (w->isVisible() || sub->isMinimized() || sub->isShaded());
    return w->isVisible();
}
} // namespace

QString programFile(const QString &programFolder, const QString &name)
{
    const QDir folder(programFolder);
    const QString beside = folder.filePath(name);
    const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral(STEVARA_DATA_FROM_PROGRAM "/") + name));
    // The installed copy is taken only when it exists and none lies beside the program. With
    // neither present the path beside the program is returned, so the result may name a file that
    // does not exist.
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

QString programFile(const QString &name)
{
    return programFile(QCoreApplication::applicationDirPath(), name);
}

void setWindowArea(QMdiArea *a)
{
    area() = a;
}

QMdiArea *windowArea()
{
    return area();
}

void showWindow(QWidget *window)
{
    // The window must come from new, and a caller's plain pointer to it dangles once the window
    // closes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (area()) {
        QMdiSubWindow *sub = area()->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(window->windowTitle());
        sub->show();
    } else {
        window->show();
    }
}

void closeWindow(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

void maximiseWindow(QWidget *window)
{
    QWidget *frame = window->parentWidget() ? window->parentWidget() : window;
    // A minimised window stays minimised, since showMaximized would open it again.
    if (!(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        frame->showMaximized();
}

void bringForward(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()); sub && sub->mdiArea()) {
        if (sub->isMinimized())
            sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    window->raise();
    window->activateWindow();
}

bool bringForwardOpen(const QString &name)
{
    QWidget *open = FormRef(name);
    if (open)
        bringForward(open);
    return open != nullptr;
}

QWidget *FormRef(const QString &name)
{
    // Windows in the area are not top-level widgets, hence the two searches; the area's come
    // first.
    if (area())
        for (QMdiSubWindow *sub : area()->subWindowList())
            if (sub->widget() && sub->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0 &&
                isOpen(sub->widget()))
                return sub->widget();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 && isOpen(w))
            return w;
    return nullptr;
}
