#include "widgets/windowarea.h"

#include "core/programfile.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {
QPointer<QMdiArea> &area()
{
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
// A sub-window as large as its window asks and as its title needs, within the area and
// wholly inside it.
void fitInArea(QMdiSubWindow *sub, QSize wanted)
{
    const QSize frame = sub->size() - sub->widget()->size();
    wanted.setWidth(std::max(wanted.width(), titleWidth(sub->windowTitle()) - frame.width()));
    const QSize room = sub->mdiArea()->viewport()->size();
    sub->resize((wanted + frame).boundedTo(room));
    sub->move(std::clamp(sub->x(), 0, std::max(0, room.width() - sub->width())),
              std::clamp(sub->y(), 0, std::max(0, room.height() - sub->height())));
}
// The window a dialog belongs to: the sub-window or the dialog holding the widget it was
// opened from, else the active sub-window of the area.
QWidget *ownerOf(const QWidget *dialog)
{
    for (QWidget *w = dialog->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow *>(w) || qobject_cast<QDialog *>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return area() ? area()->activeSubWindow() : nullptr;
}

// Every dialog, as it shows: at least as wide as its title, and over the window it belongs
// to rather than over the main window, wholly on the screen. Every text field that the
// clerk cannot change, drawn on the window's colour rather than on an editable white.
class WindowRules : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow())
                place(dialog);
        } else if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::Polish) {
            drawReadOnly(static_cast<QWidget *>(watched));
        }
        return false;
    }

private:
    static void drawReadOnly(QWidget *w)
    {
        bool readOnly = false;
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            readOnly = edit->isReadOnly();
        else if (auto *text = qobject_cast<QPlainTextEdit *>(w))
            readOnly = text->isReadOnly();
        else
            return;
        const QPalette standard = QApplication::palette(w);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, standard.color(readOnly ? QPalette::Window : QPalette::Base));
        w->setPalette(p);
    }

    static void place(QDialog *dialog)
    {
        const int need = titleWidth(dialog->windowTitle());
        QSize size = dialog->size();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            // A message box sets its own fixed size from its layout when it shows.
            if (auto *grid = qobject_cast<QGridLayout *>(box->layout()); grid && !box->property(kWidened).toBool()) {
                grid->addItem(new QSpacerItem(need, 0), grid->rowCount(), 0, 1, grid->columnCount());
                box->setProperty(kWidened, true);
            }
            size = box->layout() ? box->layout()->totalMinimumSize().expandedTo(QSize(need, 0)) : size;
        } else if (dialog->width() < need) {
            dialog->setMaximumWidth(std::max(dialog->maximumWidth(), need));
            dialog->setMinimumWidth(need);
            dialog->resize(need, dialog->height());
            size = dialog->size();
        }
        const QWidget *owner = ownerOf(dialog);
        if (!owner || dialog->testAttribute(Qt::WA_Moved))
            return;
        const QRect over(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        QRect at(QPoint(0, 0), size);
        at.moveCenter(over.center());
        if (const QScreen *screen = owner->screen()) {
            const QRect free = screen->availableGeometry();
            at.moveLeft(std::clamp(at.left(), free.left(), std::max(free.left(), free.right() - at.width())));
            at.moveTop(std::clamp(at.top(), free.top(), std::max(free.top(), free.bottom() - at.height())));
        }
        dialog->move(at.topLeft());
    }

    static constexpr const char *kWidened = "stevaraWidened";
};

// The keyboard goes into a window brought to the clerk: to the field it last had, else to
// its first stop, so that its keys work at once however it was opened (from the
// chessboard's keyboard cursor the press would otherwise leave the typing on the board).
void takeKeyboard(QWidget *window)
{
    QWidget *target = window->focusWidget();
    for (QWidget *w = window->nextInFocusChain(); !target && w != window; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            target = w;
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace

void installWindowRules()
{
    static WindowRules *rules = nullptr;
    if (!rules) {
        rules = new WindowRules;
        QCoreApplication::instance()->installEventFilter(rules);
    }
}

int titleWidth(const QString &title)
{
    // Window managers draw titles in a bold font, with an icon and three buttons beside.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleDecoration;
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
    if (!area()) {
        window->show();
        return;
    }
    // The size the window asked for (else its layout's), taken before the sub-window's
    // layout gives it one of its own.
    QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    wanted = wanted.expandedTo(window->minimumSizeHint());
    QMdiSubWindow *sub = area()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    fitInArea(sub, wanted);
    takeKeyboard(window);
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
    if (!(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        frame->showMaximized();
}

void bringForward(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()); sub && sub->mdiArea()) {
        if (sub->isMinimized())
            sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
        takeKeyboard(window);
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
