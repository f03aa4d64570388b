#include "app/mmenu.h"

#include "core/proc_cs.h"
#include "app/reportmenu.h"
#include "widgets/windowarea.h"
#include "windows/frmbron_cs.h"
#include "windows/frmchess_cs.h"
#include "windows/frmconst.h"
#include "windows/frmdiag_cs.h"
#include "windows/frmgraph_cs.h"
#include "windows/frminput_cs.h"
#include "windows/frmjournal.h"
#include "windows/frmkateg_cs.h"
#include "windows/frmkorpstat_cs.h"
#include "windows/frmlpu_cs.h"
#include "windows/frmrpp_cs.h"
#include "windows/frmsoc_cs.h"
#include "windows/frmstate_cs.h"
#include "windows/frmtip_cs.h"
#include "windows/frmzasel_cs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>

QVector<MenuEntry> mainMenu()
{
    const QVector<MenuEntry> dictionaries{
        {QStringLiteral("КОНСТАНТЫ"), QStringLiteral("FRMCONST"), frmconst, {}},
        {QStringLiteral("КАТЕГОРИИ НОМЕРОВ"), QStringLiteral("FRMKATEG_CS"), frmkateg_cs, {}},
        {QStringLiteral("ТИПЫ ПУТЕВОК"), QStringLiteral("FRMTIP_CS"), frmtip_cs, {}},
        {QStringLiteral("ДИАГНОЗЫ"), QStringLiteral("FRMDIAG_CS"), frmdiag_cs, {}},
        {QStringLiteral("ЛПУ"), QStringLiteral("FRMLPU_CS"), frmlpu_cs, {}},
        {QStringLiteral("СОЦИАЛЬНЫЕ СТАТУСЫ"), QStringLiteral("FRMSOC_CS"), frmsoc_cs, {}},
    };
    const QVector<MenuEntry> reports{
        {QStringLiteral("ГРАФИКИ ЗАСЕЛЕННОСТИ"), {}, frmgraph_cs, {}},
        {QStringLiteral("ОТЧЕТ ПО ТИПАМ ПУТЕВОК"), {}, frmrpp_cs, {}},
        {QStringLiteral("ОТЧЕТ ПО ПУТЕВКАМ ЗА ПЕРИОД"), {}, opp0, {}},
        {QStringLiteral("ЖУРНАЛ-ОТЧЕТ ПО ПУТЕВКАМ"), {}, opp1, {}},
        {QStringLiteral("РЕЕСТР БОЛЬНЫХ, ПОЛУЧИВШИХ ЛЕЧЕНИЕ ЗА ПЕРИОД"), {}, reestr, {}},
        {QStringLiteral("ВОЗРАСТНАЯ СТАТИСТИКА"), {}, agestat, {}},
        {QStringLiteral("ЖУРНАЛ ИЗМЕНЕНИЙ"), QStringLiteral("FRMJOURNAL"), frmjournal, {}},
    };
    return {
        {QStringLiteral("СПРАВОЧНИКИ"), {}, nullptr, dictionaries},
        {QStringLiteral("КОРПУСА И КОМНАТЫ"), QStringLiteral("FRMKORPSTAT_CS"), frmkorpstat_cs, {}},
        {QStringLiteral("ВВОД ДАТ"), QStringLiteral("FRMINPUT"), frminput_cs, {}},
        {QStringLiteral("БРОНИРОВАНИЕ"), QStringLiteral("FRMBRON_CS"), [] { frmbron_cs(); }, {}},
        {QStringLiteral("ЗАСЕЛЕНИЕ"), QStringLiteral("FRMZASEL_CS"), [] { frmzasel_cs(); }, {}},
        // Several room state windows may be open at once: never greyed.
        {QStringLiteral("СОСТОЯНИЕ НОМЕРОВ"), {}, [] { frmstate_cs(nowMoment(), true); }, {}},
        {QStringLiteral("ШАХМАТКА"), QStringLiteral("FRMCHESS_CS"), [] { frmchess_cs(true); }, {}},
        {QStringLiteral("ГРАФИКИ И ОТЧЕТЫ"), {}, nullptr, reports},
        {QStringLiteral("ВЫХОД"), {}, vihod, {}},
    };
}

namespace {
// Keeps the menu's actions enabled or greyed as the program's windows open and close. It
// watches the showing and hiding of every widget named like one of the menu's windows and
// of the sub-windows holding them, so a window counts however it was opened.
class MenuState : public QObject {
public:
    MenuState(QMenuBar *bar) : QObject(bar)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    void add(QAction *action, const MenuEntry &entry)
    {
        m_items.append({action, entry.window, entry.open != nullptr});
        if (!entry.window.isEmpty())
            m_windows.insert(entry.window.toUpper());
        if (entry.open)
            QObject::connect(action, &QAction::triggered, action, entry.open);
    }

    void refresh()
    {
        for (const Item &item : m_items)
            item.action->setEnabled(item.built && (item.window.isEmpty() || !FormRef(item.window)));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Hide) && isMenuWindow(watched))
            refresh();
        // Judged again just before the bar takes a press, in case a window came or went
        // unseen (deleted without being closed).
        else if (type == QEvent::MouseButtonPress && watched == parent())
            refresh();
        return false;
    }

private:
    // One of the menu's windows, or the sub-window of the main window's area that holds one.
    bool isMenuWindow(QObject *watched) const
    {
        if (!watched->isWidgetType())
            return false;
        const QWidget *w = static_cast<QWidget *>(watched);
        if (const auto *sub = qobject_cast<const QMdiSubWindow *>(w); sub && sub->widget())
            w = sub->widget();
        return m_windows.contains(w->objectName().toUpper());
    }

    struct Item {
        QAction *action;
        QString window;
        bool built;
    };
    QVector<Item> m_items;
    QSet<QString> m_windows;
};
} // namespace

namespace {
// Every pad in view whatever the window's width: a bar that cannot show them all at its
// normal font (a 1600-pixel screen of ratio 2 gives the window 800 pixels) takes a smaller
// one, down to kSmallestPercent of it, rather than hiding its last pads behind its extension
// button. It is judged again when the window's width changes and when a maximised window
// puts its buttons on the bar or takes them away. The pop-ups, windows of their own, keep
// the normal font.
class MenuFit : public QObject {
public:
    MenuFit(QMenuBar *bar, QMainWindow *window) : QObject(bar), m_bar(bar), m_window(window)
    {
        window->installEventFilter(this);
        bar->installEventFilter(this);
    }

    void fit()
    {
        const Room room{m_window->width(), m_bar->cornerWidget(Qt::TopLeftCorner) != nullptr,
                        m_bar->cornerWidget(Qt::TopRightCorner) != nullptr};
        if (room == m_fitted)
            return;
        m_fitted = room;
        QFont font = QApplication::font(m_bar);
        const qreal normal = font.pointSizeF();
        for (int percent = 100; percent >= kSmallestPercent; percent -= 5) {
            font.setPointSizeF(normal * percent / 100);
            m_bar->setFont(font);
            if (m_bar->sizeHint().width() <= room.width)
                return;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((watched == m_window && type == QEvent::Resize) ||
            (watched == m_bar && (type == QEvent::ChildAdded || type == QEvent::ChildRemoved)))
            QMetaObject::invokeMethod(this, &MenuFit::fit, Qt::QueuedConnection); // once the bar is settled
        return false;
    }

private:
    struct Room {
        int width = -1;
        bool left = false, right = false; // a maximised window's icon and buttons
        bool operator==(const Room &) const = default;
    };
    static constexpr int kSmallestPercent = 70;
    QMenuBar *m_bar;
    QMainWindow *m_window;
    Room m_fitted;
};
} // namespace

QMenuBar *installMenu(QMainWindow *window, const QVector<MenuEntry> &entries)
{
    auto *bar = new QMenuBar(window);
    auto *state = new MenuState(bar);
    for (const MenuEntry &pad : entries) {
        if (pad.popup.isEmpty()) {
            state->add(bar->addAction(pad.prompt), pad);
            continue;
        }
        QMenu *menu = bar->addMenu(pad.prompt);
        for (const MenuEntry &item : pad.popup)
            state->add(menu->addAction(item.prompt), item);
        QObject::connect(menu, &QMenu::aboutToShow, state, &MenuState::refresh);
    }
    state->refresh();
    // F10 takes the keyboard to the menu, as on the desktop: the arrows then go from pad to
    // pad and Enter opens one.
    auto *toMenu = new QShortcut(QKeySequence(Qt::Key_F10), bar);
    toMenu->setContext(Qt::WindowShortcut);
    QObject::connect(toMenu, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
    window->setMenuBar(bar); // the bar that was in place goes with its window
    (new MenuFit(bar, window))->fit();
    return bar;
}

void vihod()
{
    // exit(), not quit(): quit would first ask every window to close, and the main window
    // refuses.
    QCoreApplication::exit(0);
}
