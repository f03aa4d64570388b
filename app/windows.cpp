#include "app/windows.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> a;
    return a;
}

bool isOpen(const QWidget *w)
{
    return w && w->isVisible();
}
} // namespace

QString programFile(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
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

QWidget *FormRef(const QString &name)
{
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
