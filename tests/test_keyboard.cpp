// The windows and dialogs worked from the keyboard, on the demo database: Tab goes through
// every window's fields and buttons in reading order (row by row, left to right, a group
// or section as a whole) and leaves each of them (a grid too); every dialog comes up with
// the keyboard in its first field, Enter presses its default button and Escape closes it
// without choosing; after a box or dialog the keyboard is where the clerk goes on.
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
#include "widgets/qtdialogs.h"
#include "widgets/rowsetgrid.h"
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
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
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
        // Greyed stops count: a bar greyed now takes Tab in the same place once enabled.
        if (!root->isAncestorOf(w) || !w->isVisibleTo(root) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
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

// The stops that Tab does not leave, pressed there (forwards and back): a table goes round its
// cells for ever unless told otherwise, and then nothing after it is reached.
QStringList tabTraps(const QString &window, QWidget *root)
{
    QStringList faults;
    const QList<QWidget *> chain = tabChain(root);
    if (chain.size() < 2)
        return faults; // nowhere else to go
    for (QWidget *at : chain) {
        if (!at->isEnabled())
            continue;
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            at->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            QWidget *focus = QApplication::focusWidget();
            if (!focus || stop(focus, root) != at)
                continue; // not one the keyboard can be put on now
            QTest::keyClick(focus, key);
            if (QApplication::focusWidget() && stop(QApplication::focusWidget(), root) == at)
                faults << QStringLiteral("%1: %2 keeps the keyboard on \"%3\"")
                              .arg(window, key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"),
                                   named(at));
        }
    }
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
    void keyboardStaysWhereTheClerkWorks();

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
    m_desk.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_desk.main.get()));
    for (QAction *entry : testdb::menuEntries(m_desk.menu)) {
        if (notHere.contains(entry->text()))
            continue;
        const QList<QMdiSubWindow *> before = m_desk.main->area()->subWindowList();
        bool dialog = false;
        testdb::onNextDialog(&dialog, [&](QDialog *d) {
            faults << tabFaults(entry->text(), d);
            d->activateWindow();
            if (QTest::qWaitForWindowActive(d))
                faults << tabTraps(entry->text(), d);
        });
        entry->trigger();
        QCoreApplication::processEvents();
        if (dialog)
            continue;
        for (QMdiSubWindow *sub : m_desk.main->area()->subWindowList())
            if (!before.contains(sub)) {
                faults << tabFaults(entry->text(), sub->widget()) << tabTraps(entry->text(), sub->widget());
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
    QTest::addColumn<QString>("first"); // the field that has the keyboard when it comes up (any when empty)
    db::Connection *c = m_desk.database.desk.get();
    static RoomPlan plan(c, QStringLiteral("1"), 1);
    using Open = std::function<void()>;
    for (const auto &[name, mode] : {std::pair{"dates period", DatesMode::Month},
                                     std::pair{"dates periods", DatesMode::Months}, std::pair{"dates mydate", DatesMode::Day}})
        QTest::newRow(name) << Open([mode] { dates(mode).exec(); }) << Does::Default << Does::Closes << QString()
                            << QString();
    QTest::newRow("voucher type") << Open([c] { FrmSelectTip(c, 14).exec(); }) << Does::Default << Does::Closes
                                  << QString() << QString();
    QTest::newRow("age span") << Open([c] { FrmAgeStat(c, AgeSpan{}).exec(); }) << Does::Default << Does::Closes
                              << QString() << QString();
    QTest::newRow("room characteristics") << Open([] { FrmKomn(plan, QPoint(1, 1)).exec(); }) << Does::Default
                                          << Does::Closes << QString() << QString();
    // The pickers have no buttons: closing them is the choice, by Enter as by Escape.
    QTest::newRow("date picker") << Open([] { pickDate(Named::m_ddn, QDate::currentDate(), nullptr); })
                                 << Does::Closes << Does::Closes << QString() << QString();
    QTest::newRow("time picker") << Open([] { pickMoment(Named::m_ttn, nowMoment(), nullptr); })
                                 << Does::Closes << Does::Closes << QString() << QString();
    QTest::newRow("booking search") << Open([] {
        frmbron_cs();
        qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")))->bookerBar()->click(mypicbtns::cmdLocate);
    }) << Does::Default << Does::Closes << QStringLiteral("FRMBRON_CS") << QStringLiteral("Фамилия");
    QTest::newRow("guest search") << Open([] {
        frmzasel_cs();
        qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")))->bar(FrmZasel::Guest)->click(mypicbtns::cmdLocate);
    }) << Does::Default << Does::Closes << QStringLiteral("FRMZASEL_CS") << QStringLiteral("Фамилия");
    static RowSet stays(QStringLiteral("curzasel"),
                        {Field::moment(QStringLiteral("ttz")), Field::moment(QStringLiteral("ttv"))});
    QTest::newRow("move") << Open([] { FrmMoveDialog(stays, nullptr).exec(); }) << Does::Default << Does::Closes
                          << QString() << QStringLiteral("Время");
    // The record list view: Enter closes it on the row, as Escape and its close box do.
    QTest::newRow("record list") << Open([] {
        QtDialogs().pickRow({{QStringLiteral("Фамилия")}, {{QStringLiteral("ИВАНОВ")}, {QStringLiteral("ПЕТРОВ")}}},
                            QStringLiteral("Бронировавшие"));
    }) << Does::Default << Does::Closes << QString() << QString();
    // The layout editor takes every key for its plan: it closes by its close box only.
    QTest::newRow("room layout") << Open([] {
        frmkorpstat_cs();
        qobject_cast<FrmKorpstat *>(FormRef(QStringLiteral("FRMKORPSTAT_CS")))->layoutButton()->click();
    }) << Does::Nothing << Does::Nothing << QStringLiteral("FRMKORPSTAT_CS") << QString();
}

void KeyboardTest::dialogs()
{
    QFETCH(std::function<void()>, open);
    QFETCH(Does, enter);
    QFETCH(Does, escape);
    QFETCH(QString, owner);
    QFETCH(QString, first);
    // What a key did to the dialog.
    const auto pressKey = [&open, &first, enter](int key, QStringList *faults) {
        bool opened = false, pressedDefault = false, visible = true;
        int result = -1;
        testdb::onNextDialog(&opened, [&](QDialog *d) {
            const QString tag = QString::fromLatin1(QTest::currentDataTag());
            if (faults) {
                d->activateWindow();
                if (!QTest::qWaitForWindowActive(d))
                    *faults << tag + QStringLiteral(": not active");
                QWidget *focus = QApplication::focusWidget();
                if (!first.isEmpty() && (!focus || focus->accessibleName() != first))
                    *faults << QStringLiteral("%1: the keyboard is on \"%2\", not \"%3\"")
                                   .arg(tag, focus ? named(focus) : QStringLiteral("nothing"), first);
                *faults << tabFaults(tag, d);
                if (enter != Does::Nothing) // one that keeps every key keeps Tab too
                    *faults << tabTraps(tag, d);
                if (focus)
                    focus->setFocus(); // where it was, for the key below
            }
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

namespace {
// A key pressed on a control that has the keyboard; `answer` meanwhile answers the box or
// dialog that the key brings up (false when none came).
bool pressAnswering(QWidget *on, QKeyCombination key, const std::function<void(QDialog *)> &answer)
{
    bool shown = false;
    testdb::onNextDialog(&shown, answer);
    on->setFocus(Qt::TabFocusReason);
    QTest::keyClick(on, key.key(), key.keyboardModifiers());
    QCoreApplication::processEvents();
    // Back from the box, the window active again (the platform of the tests, like a desktop
    // now and then, leaves no window active when a dialog closes).
    static_cast<void>(QTest::qWaitForWindowActive(on->window()));
    return shown;
}

void pressReturn(QDialog *d)
{
    press(d, Qt::Key_Return);
}

QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? named(w) : QStringLiteral("nothing");
}
} // namespace

// With Qt's own boxes: after a box or dialog that a key of a section brought up, the keyboard
// is in that section's grid, where the clerk goes on, never on a field of another section (a
// greyed button that had it would send it on along the window).
void KeyboardTest::keyboardStaysWhereTheClerkWorks()
{
    // Qt's boxes for this test only; one that nobody answers is closed and fails the test.
    setDialogs(std::make_unique<QtDialogs>());
    keepKeyboardAfterDialogs();
    QStringList unanswered;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&unanswered] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            unanswered << box->windowTitle();
            box->close();
        }
    });
    watch.start(2000);
    const auto restore = qScopeGuard([] { scriptDialogs(); });
    m_desk.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_desk.main.get()));
    const auto first = [this](const QString &sql) {
        const db::QueryResult r = m_desk.database.admin->exec(sql);
        return r.ok && !r.sets.isEmpty() && !r.sets.first().isEmpty() ? r.sets.first().rows.first() : QVector<QVariant>();
    };

    // A line that the server refuses (more beds than the room has), saved by the bar's button
    // and by Ctrl+S from the grid: its box answered, the keyboard is in the lines' grid.
    frmbron_cs();
    auto *booking = qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")));
    QVERIFY(booking);
    booking->loadBooker(first(QStringLiteral("SELECT MIN(nid) FROM ktobron")).value(0).toLongLong());
    QVERIFY(booking->bookers().hasCurrent());
    const QDate day = QDate::currentDate().addDays(3);
    for (QWidget *from : std::initializer_list<QWidget *>{booking->lineBar()->button(mypicbtns::cmdSave), booking->grid()}) {
        booking->lineBar()->click(mypicbtns::cmdNew);
        booking->fillFromCell(QStringLiteral("1"), QStringLiteral("101"), day);
        booking->fillFromCell(QStringLiteral("1"), QStringLiteral("101"), day.addDays(1));
        booking->lines().setValue(QStringLiteral("nmest"), 99);
        const QKeyCombination key = from == booking->grid() ? QKeyCombination(Qt::ControlModifier, Qt::Key_S)
                                                            : QKeyCombination(Qt::Key_Space);
        QVERIFY(pressAnswering(from, key, pressReturn));
        QVERIFY(!booking->lineBar()->editmode());
        QVERIFY2(QApplication::focusWidget() == booking->grid(), qPrintable(focusName()));
    }
    closeWindow(booking);

    // In the check-in window on a guest staying now: a new voucher by its button, the
    // question answered Yes; then "Переселить" and its dialog's OK by Enter.
    const QVector<QVariant> staying = first(QStringLiteral(
        "SELECT z.ckorp, z.ckomn FROM zasel z JOIN priot p ON p.nid = z.nid JOIN ludiput l ON l.nidchel = z.nid "
        "JOIN putevki v ON v.nid = l.nidput WHERE NOW() BETWEEN z.ttz AND z.ttv AND NOW() BETWEEN p.ttpf AND p.ttof "
        "AND NOW() BETWEEN v.ttp AND v.tto ORDER BY z.ckorp, z.ckomn LIMIT 1"));
    QVERIFY(!staying.isEmpty());
    frmzasel_cs(staying[0].toString(), staying[1].toString(), QDate::currentDate(),
                QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    auto *checkin = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(checkin);
    QVERIFY(checkin->tables().curzasel.hasCurrent());
    QVERIFY(pressAnswering(checkin->bar(FrmZasel::Vouchers)->button(mypicbtns::cmdNew), Qt::Key_Space,
                           [](QDialog *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click(); }));
    QVERIFY(checkin->bar(FrmZasel::Vouchers)->addmode());
    QVERIFY2(QApplication::focusWidget() == checkin->grid(FrmZasel::Vouchers), qPrintable(focusName()));
    checkin->bar(FrmZasel::Vouchers)->click(mypicbtns::cmdUndo);
    QVERIFY(pressAnswering(checkin->moveButton(), Qt::Key_Space, pressReturn));
    QVERIFY(checkin->moveMode());
    QVERIFY2(QApplication::focusWidget() == checkin->grid(FrmZasel::Stays), qPrintable(focusName()));
    checkin->bar(FrmZasel::Stays)->click(mypicbtns::cmdUndo);
    closeWindow(checkin);
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(u'\n')));
}

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
