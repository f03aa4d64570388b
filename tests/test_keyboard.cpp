// The windows and dialogs worked from the keyboard, on the demo database: Tab goes through
// every window's fields and buttons in reading order (row by row, left to right, a group
// or section as a whole), and in every dialog Enter presses the dialog's default button and
// Escape closes it without choosing.
#include "widgetsupport.h"

#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "app/startup.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "core/roomplan.h"
#include "reports/spreadsheet.h"
#include "scripteddialogs.h"
#include "widgets/calendar.h"
#include "widgets/mygrid.h"
#include "widgets/mypicbtns.h"
#include "widgets/windowarea.h"
#include "windows/dates.h"
#include "windows/frmagestat_cs.h"
#include "windows/frmbron_cs.h"
#include "windows/frmchess_cs.h"
#include "windows/frmkomn_cs.h"
#include "windows/frmkorpstat_cs.h"
#include "windows/frmmovedialog.h"
#include "windows/frmselecttip_cs.h"
#include "windows/frmstate_cs.h"
#include "windows/frmzasel_cs.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {

// What Tab stops on as one: a spin box, list box, calendar or grid rather than its parts.
QWidget *stop(QWidget *w, const QWidget *root)
{
    QWidget *unit = w;
    for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QCalendarWidget *>(p) ||
            qobject_cast<QAbstractItemView *>(p))
            unit = p;
    return unit;
}

// The widgets Tab reaches in `root`, in the order it reaches them.
QList<QWidget *> tabChain(QWidget *root)
{
    QList<QWidget *> chain;
    QWidget *w = root;
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        if (w == root)
            break;
        if (!root->isAncestorOf(w) || !w->isVisibleTo(root) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->focusProxy())
            continue;
        QWidget *unit = stop(w, root);
        if (chain.isEmpty() || chain.last() != unit)
            chain << unit;
    }
    return chain;
}

QList<QWidget *> ancestry(QWidget *w, const QWidget *root)
{
    QList<QWidget *> path;
    for (; w && w != root; w = w->parentWidget())
        path.prepend(w);
    return path;
}

// Reading order, decided where the two widgets' branches part: the branch above comes
// first; of two side by side (overlapping rows) the left one.
bool readBefore(QWidget *a, QWidget *b, const QWidget *root)
{
    const QList<QWidget *> pa = ancestry(a, root), pb = ancestry(b, root);
    qsizetype i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i])
        ++i;
    if (i == pa.size() || i == pb.size())
        return true;
    const QRect ra = pa[i]->geometry(), rb = pb[i]->geometry();
    if (ra.bottom() < rb.top())
        return true;
    if (rb.bottom() < ra.top())
        return false;
    return ra.left() <= rb.left();
}

QString named(const QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The places where Tab goes back against reading order. Tab goes round the window, so the
// round is read from its first stop in reading order.
QStringList tabFaults(const QString &window, QWidget *root)
{
    QStringList faults;
    QList<QWidget *> chain = tabChain(root);
    if (chain.isEmpty())
        faults << window + QStringLiteral(": Tab reaches nothing");
    qsizetype first = 0;
    for (qsizetype i = 1; i < chain.size(); ++i)
        if (readBefore(chain[i], chain[first], root))
            first = i;
    std::rotate(chain.begin(), chain.begin() + first, chain.end());
    for (qsizetype i = 1; i < chain.size(); ++i)
        if (!readBefore(chain[i - 1], chain[i], root))
            faults << QStringLiteral("%1: Tab from \"%2\" back to \"%3\"").arg(window, named(chain[i - 1]), named(chain[i]));
    return faults;
}

// A key pressed where the clerk's typing goes when the dialog has come up.
void press(QDialog *d, int key)
{
    d->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(d)); // one that is not active takes the key itself
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && d->isAncestorOf(focus) ? focus : d, Qt::Key(key));
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuWindowsTabInReadingOrder();
    void dialogs_data();
    void dialogs();
    void windowsOpenedFromTheChessboardTakeTheKeyboard();

private:
    testdb::MenuDesk m_desk;
};

void KeyboardTest::initTestCase()
{
    QVERIFY(m_desk.start(QStringLiteral("WS-KEYS")));
}

void KeyboardTest::cleanupTestCase()
{
    m_desk.stop();
}

void KeyboardTest::menuWindowsTabInReadingOrder()
{
    // The report entries go on to Calc; their dialogs are among the dialogs below.
    const QStringList notHere{"ОТЧЕТ ПО ПУТЕВКАМ ЗА ПЕРИОД", "ЖУРНАЛ-ОТЧЕТ ПО ПУТЕВКАМ",
                              "РЕЕСТР БОЛЬНЫХ, ПОЛУЧИВШИХ ЛЕЧЕНИЕ ЗА ПЕРИОД", "ВОЗРАСТНАЯ СТАТИСТИКА", "ВЫХОД"};
    QStringList faults;
    for (QAction *entry : testdb::menuEntries(m_desk.menu)) {
        if (notHere.contains(entry->text()))
            continue;
        const QList<QMdiSubWindow *> before = m_desk.main->area()->subWindowList();
        bool dialog = false;
        testdb::onNextDialog(&dialog, [&](QDialog *d) { faults << tabFaults(entry->text(), d); });
        entry->trigger();
        QCoreApplication::processEvents();
        if (dialog)
            continue;
        for (QMdiSubWindow *sub : m_desk.main->area()->subWindowList())
            if (!before.contains(sub)) {
                faults << tabFaults(entry->text(), sub->widget());
                sub->close();
            }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

namespace {
// What a key does in a dialog.
enum class Does {
    Default, // presses the default button, or closes the dialog with the choice made
    Closes,  // closes the dialog (Escape: nothing chosen)
    Nothing, // the dialog stays as it is
};
} // namespace
Q_DECLARE_METATYPE(Does)

void KeyboardTest::dialogs_data()
{
    QTest::addColumn<std::function<void()>>("open");
    QTest::addColumn<Does>("enter");
    QTest::addColumn<Does>("escape");
    QTest::addColumn<QString>("owner"); // the window that opened the dialog, closed after it
    db::Connection *c = m_desk.database.desk.get();
    static RoomPlan plan(c, QStringLiteral("1"), 1);
    using Open = std::function<void()>;
    for (const auto &[name, mode] : {std::pair{"dates period", DatesMode::Month},
                                     std::pair{"dates periods", DatesMode::Months}, std::pair{"dates mydate", DatesMode::Day}})
        QTest::newRow(name) << Open([mode] { dates(mode).exec(); }) << Does::Default << Does::Closes << QString();
    QTest::newRow("voucher type") << Open([c] { FrmSelectTip(c, 14).exec(); }) << Does::Default << Does::Closes
                                  << QString();
    QTest::newRow("age span") << Open([c] { FrmAgeStat(c, AgeSpan{}).exec(); }) << Does::Default << Does::Closes
                              << QString();
    QTest::newRow("room characteristics") << Open([] { FrmKomn(plan, QPoint(1, 1)).exec(); }) << Does::Default
                                          << Does::Closes << QString();
    // The pickers have no buttons: closing them is the choice, by Enter as by Escape.
    QTest::newRow("date picker") << Open([] { pickDate(Named::m_ddn, QDate::currentDate(), nullptr); })
                                 << Does::Closes << Does::Closes << QString();
    QTest::newRow("time picker") << Open([] { pickMoment(Named::m_ttn, nowMoment(), nullptr); })
                                 << Does::Closes << Does::Closes << QString();
    QTest::newRow("booking search") << Open([] {
        frmbron_cs();
        qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")))->bookerBar()->click(mypicbtns::cmdLocate);
    }) << Does::Default << Does::Closes << QStringLiteral("FRMBRON_CS");
    QTest::newRow("guest search") << Open([] {
        frmzasel_cs();
        qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")))->bar(FrmZasel::Guest)->click(mypicbtns::cmdLocate);
    }) << Does::Default << Does::Closes << QStringLiteral("FRMZASEL_CS");
    static RowSet stays(QStringLiteral("curzasel"),
                        {Field::moment(QStringLiteral("ttz")), Field::moment(QStringLiteral("ttv"))});
    QTest::newRow("move") << Open([] { FrmMoveDialog(stays, nullptr).exec(); }) << Does::Default << Does::Closes
                          << QString();
    // The layout editor takes every key for its plan: it closes by its close box only.
    QTest::newRow("room layout") << Open([] {
        frmkorpstat_cs();
        qobject_cast<FrmKorpstat *>(FormRef(QStringLiteral("FRMKORPSTAT_CS")))->layoutButton()->click();
    }) << Does::Nothing << Does::Nothing << QStringLiteral("FRMKORPSTAT_CS");
}

void KeyboardTest::dialogs()
{
    QFETCH(std::function<void()>, open);
    QFETCH(Does, enter);
    QFETCH(Does, escape);
    QFETCH(QString, owner);
    // What a key did to the dialog.
    const auto pressKey = [&open](int key, QStringList *faults) {
        bool opened = false, pressedDefault = false, visible = true;
        int result = -1;
        testdb::onNextDialog(&opened, [&](QDialog *d) {
            if (faults)
                *faults << tabFaults(QString::fromLatin1(QTest::currentDataTag()), d);
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->isDefault() && b->isVisibleTo(d) && b->isEnabled())
                    QObject::connect(b, &QPushButton::clicked, d, [&pressedDefault] { pressedDefault = true; });
            press(d, key);
            visible = d->isVisible();
            result = d->result();
        });
        open();
        QCoreApplication::processEvents();
        if (!opened)
            return QStringLiteral("no dialog");
        if (pressedDefault || (!visible && result == QDialog::Accepted))
            return QStringLiteral("default");
        return visible ? QStringLiteral("nothing") : QStringLiteral("closed");
    };
    const auto expected = [](Does d) {
        return d == Does::Default ? QStringLiteral("default")
               : d == Does::Closes ? QStringLiteral("closed")
                                   : QStringLiteral("nothing");
    };
    QStringList faults;
    QCOMPARE(pressKey(Qt::Key_Escape, &faults), expected(escape));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(pressKey(Qt::Key_Return, nullptr), expected(enter));
    if (!owner.isEmpty())
        closeWindow(FormRef(owner));
}

// Enter (the left button) and Shift+F10 (the right one) on the chessboard's keyboard cursor
// open the booking and the check-in window on the cell; the typing goes there at once, so
// that their keys work without the mouse.
void KeyboardTest::windowsOpenedFromTheChessboardTakeTheKeyboard()
{
    frmchess_cs(false);
    auto *board = qobject_cast<FrmChess *>(FormRef(QStringLiteral("FRMCHESS_CS")));
    QVERIFY(board);
    myshape *cursor = board->page(0).shape;
    m_desk.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_desk.main.get()));
    const struct {
        QKeyCombination key;
        const char *window;
    } presses[] = {{Qt::Key_Return, "FRMBRON_CS"}, {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10), "FRMZASEL_CS"}};
    for (const auto &press : presses) {
        bringForward(board);
        cursor->setFocus(Qt::TabFocusReason);
        QVERIFY(cursor->hasFocus());
        QTest::keyClick(cursor, press.key.key(), press.key.keyboardModifiers());
        QCoreApplication::processEvents();
        QWidget *opened = FormRef(QString::fromLatin1(press.window));
        QVERIFY2(opened, press.window);
        QVERIFY2(opened->isAncestorOf(QApplication::focusWidget()), press.window);
    }
    // The booking window's bar answers its key: Ctrl+N starts a new booker.
    auto *booking = qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")));
    bringForward(booking);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(booking->box(QStringLiteral("cfam"))->hasFocus());
    QVERIFY(booking->box(QStringLiteral("cfam"))->text().isEmpty());
    booking->bookerBar()->click(mypicbtns::cmdUndo);
    for (const char *name : {"FRMZASEL_CS", "FRMBRON_CS", "FRMCHESS_CS"})
        closeWindow(FormRef(QString::fromLatin1(name)));
}

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
