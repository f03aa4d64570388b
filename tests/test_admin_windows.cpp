// The administrator's windows opened on a clerk's account (made by scripts/clerk) and on an
// administrator's: for the clerk the buildings list, the three editable dictionaries, the
// constants and the layout editor with its room dialog are for reading only (change
// buttons greyed, a press on them doing nothing, the read-only line shown once); for the
// administrator they are as before.
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/accountrights.h"
#include "core/dictionary.h"
#include "widgets/mypicbtns.h"
#include "widgets/mysbcont.h"
#include "core/roomplan.h"
#include "windows/frmconst.h"
#include "windows/frmdictionary.h"
#include "windows/frmkomn_cs.h"
#include "windows/frmkorpstat_cs.h"
#include "windows/frmvvodkomn_cs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {
// How many times the window states that it is for reading only.
qsizetype readOnlyNotes(const QWidget &w)
{
    // findChildren searches the whole widget tree and also returns hidden labels, so a window that
    // was never shown can be checked too. The whole text has to match, so a note merged into a
    // longer label would not count.
    qsizetype n = 0;
    for (const QLabel *label : w.findChildren<QLabel *>())
        n += label->text() == kReadOnlyNote;
    return n;
}

// The strings are compared whole, so the order of the names matters as much as their presence.
// Both describe a bar on the first of several rows, where only moving forward is possible. They
// differ just in cmdNew, cmdEdit and cmdDelete.
const QString kBrowsing = QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose");
const QString kReading = QStringLiteral("cmdNext cmdEnd cmdLocate cmdClose");
} // namespace

// Three connections share one test database: the windows run on the clerk's or the
// administrator's, while the row counts are read through the server administrator's, so that a
// check does not depend on the rights under test.
class AdminWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void mayChangeFollowsTheGrants_data();
    void mayChangeFollowsTheGrants();
    void listWindows_data();
    void listWindows();
    void constants_data();
    void constants();
    void layoutEditorOnlyShowsTheRooms();

private:
    db::Connection &account(bool admin) { return admin ? *m_admin : *m_clerk; }
    qint64 count(const QString &table);

    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_clerk, m_admin, m_root;
};

// The accounts must exist before connectAs can log in with them, and each password there repeats
// the text handed to the script without its newline. A failed check here makes Qt Test skip the
// test functions, so they may use the three connections without testing them for null.
void AdminWindowsTest::initTestCase()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    QVERIFY(loadDemo(*m_db));
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), testdb::accountName("clerk")}, "c\n"));
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), testdb::accountName("admin"), QStringLiteral("--admin")}, "a\n"));
    m_clerk = m_db->connectAs(testdb::accountName("clerk"), QStringLiteral("c"));
    m_admin = m_db->connectAs(testdb::accountName("admin"), QStringLiteral("a"));
    m_root = m_db->connectAdmin();
    QVERIFY(m_clerk && m_admin && m_root);
}

// The connections of the two accounts are closed before the accounts are removed, and the database
// goes last because clerkScript still needs it.
void AdminWindowsTest::cleanupTestCase()
{
    m_clerk.reset();
    m_admin.reset();
    for (const char *role : {"clerk", "admin"})
        testdb::clerkScript(*m_db, {QStringLiteral("remove"), testdb::accountName(role)});
    m_db.reset();
}

// Only the record of shown boxes is emptied before each test function and data row, so a check for
// no dialogs is not upset by an earlier row. The answer queues are left as they are.
void AdminWindowsTest::init()
{
    scriptDialogs().shown.clear();
}

// A table name cannot be a bound parameter, so it is put into the statement between backquotes.
// Pass only names fixed in the code.
qint64 AdminWindowsTest::count(const QString &table)
{
    return m_root->exec(QStringLiteral("SELECT COUNT(*) AS n FROM `%1`").arg(table)).first().value(0, "n").toLongLong();
}

void AdminWindowsTest::mayChangeFollowsTheGrants_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("privileges");
    QTest::addColumn<bool>("may");
    // The two rows for `ludi` belong together: the clerk holds UPDATE there but not all three
    // rights, so mayChange has to require every privilege in the list and not just one of them.
    // The `tip` row shows that the administrator's account is limited as well, and the last row
    // that rights granted globally count for a single table.
    const QStringList all{"INSERT", "UPDATE", "DELETE"};
    QTest::newRow("clerk, diagnoses") << "clerk" << "diagnoses" << all << false;
    QTest::newRow("clerk, constants") << "clerk" << "const" << QStringList{"UPDATE"} << false;
    QTest::newRow("clerk, guests: updates only") << "clerk" << "ludi" << QStringList{"UPDATE"} << true;
    QTest::newRow("clerk, guests: not all") << "clerk" << "ludi" << all << false;
    QTest::newRow("administrator, rooms") << "admin" << "korpus" << all << true;
    QTest::newRow("administrator, constants") << "admin" << "const" << QStringList{"UPDATE"} << true;
    QTest::newRow("administrator, voucher types") << "admin" << "tip" << all << false;
    QTest::newRow("server's administrator: global rights") << "root" << "soc" << all << true;
}

void AdminWindowsTest::mayChangeFollowsTheGrants()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QStringList, privileges);
    QFETCH(bool, may);
    db::Connection &c = who == QLatin1String("clerk") ? *m_clerk : who == QLatin1String("admin") ? *m_admin : *m_root;
    QCOMPARE(mayChange(c, table, privileges), may);
}

void AdminWindowsTest::listWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("admin");
    for (const char *window : {"FRMKORPSTAT_CS", "FRMDIAG_CS", "FRMLPU_CS", "FRMSOC_CS"}) {
        QTest::addRow("%s, clerk", window) << QString::fromLatin1(window) << false;
        QTest::addRow("%s, administrator", window) << QString::fromLatin1(window) << true;
    }
}

void AdminWindowsTest::listWindows()
{
    QFETCH(QString, window);
    QFETCH(bool, admin);
    std::unique_ptr<QWidget> w;
    mypicbtns *bar = nullptr;
    QString table;
    if (window == QLatin1String("FRMKORPSTAT_CS")) {
        auto *list = new FrmKorpstat(&account(admin));
        w.reset(list);
        bar = list->bar();
        table = QStringLiteral("korpstat");
    } else {
        // The dictionaries share one window class and are told apart by the window name in their
        // description. A name that matches none leaves `bar` null, which the check after the
        // branches catches before anything is dereferenced.
        for (const DictionaryTable *t : {&dictionaries::diagnoses, &dictionaries::lpu, &dictionaries::soc})
            if (t->window == window) {
                auto *dictionary = new FrmDictionary(*t, account(admin));
                w.reset(dictionary);
                bar = dictionary->bar();
                table = t->table;
            }
    }
    QVERIFY(bar);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(testdb::enabledButtons(*bar), admin ? kBrowsing : kReading);
    QCOMPARE(readOnlyNotes(*w), admin ? 0 : 1);
    // Moving to another row makes the bar work out its buttons again, which could switch the
    // greyed ones back on.
    bar->click(mypicbtns::cmdNext); // moving on keeps them greyed
    QCOMPARE(bar->button(mypicbtns::cmdEdit)->isEnabled(), admin);
    if (admin)
        return;
    // The count would reveal an added or deleted row but not an altered one; for cmdEdit the proof
    // is that the bar never enters edit mode.
    const qint64 before = count(table);
    for (mypicbtns::Button b : {mypicbtns::cmdNew, mypicbtns::cmdEdit, mypicbtns::cmdDelete}) {
        bar->click(b);
        QVERIFY(!bar->editmode());
    }
    QVERIFY(scriptDialogs().shown.isEmpty()); // not even the delete question
    QCOMPARE(count(table), before);
}

void AdminWindowsTest::constants_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("clerk") << false;
    QTest::newRow("administrator") << true;
}

void AdminWindowsTest::constants()
{
    QFETCH(bool, admin);
    // The fields are made read-only and not disabled. A check box has no such property in Qt,
    // hence the separate isCheckBoxReadOnly, while the OK button is simply disabled.
    FrmConst w(account(admin));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.checkInField()->isReadOnly(), !admin);
    QCOMPARE(w.checkOutField()->isReadOnly(), !admin);
    QCOMPARE(isCheckBoxReadOnly(w.minusBox()), !admin);
    QCOMPARE(w.okButton()->isEnabled(), admin);
    QCOMPARE(readOnlyNotes(w), admin ? 0 : 1);
    QVERIFY(!w.checkInField()->text().isEmpty()); // the hours are shown all the same
}

void AdminWindowsTest::layoutEditorOnlyShowsTheRooms()
{
    const QString rooms = QStringLiteral("SELECT COUNT(*) AS n FROM korpus WHERE ckorp = '1'");
    const qint64 before = m_root->exec(rooms).first().value(0, "n").toLongLong();
    FrmVvodKomn w(m_clerk.get(), QStringLiteral("1"), 2);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(w.isReadOnly());
    QCOMPARE(readOnlyNotes(w), 1);
    // The demo's room 201 stands at the marker's start; the place to its right is free.
    QVERIFY(w.plan().roomAt(roomplan::markerStart()) >= 0);
    // The order of the keys matters. Delete is pressed while the marker stands on room 201, Right
    // then moves it one cell to the free place, and Insert is pressed there, so each change key
    // meets a spot where it would have something to do.
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Right, Qt::Key_Insert})
        QTest::keyClick(w.surface(), key);
    // Without this check the test would also pass if the surface had never received the keys,
    // because nothing would have changed then either.
    QCOMPARE(w.markerPosition(), roomplan::markerStart() + QPoint(roomplan::kCell, 0)); // the keys arrived
    QVERIFY(scriptDialogs().shown.isEmpty()); // no question, no message
    // An equal count alone could hide one room deleted and another added, so the next check also
    // looks for a new room widget at the marker's cell.
    QCOMPARE(m_root->exec(rooms).first().value(0, "n").toLongLong(), before);
    QVERIFY(!w.surface()->clientArea()->findChild<QWidget *>(
        roomplan::itemName(QStringLiteral("room"), roomplan::markerStart() + QPoint(roomplan::kCell, 0))));

    // The room dialog shows the room and stores nothing.
    bool shown = false;
    // The first function opens the dialog and the second examines it while it is open. A QVERIFY
    // that fails inside a lambda leaves only that lambda, not the test function.
    testdb::onModal(
        [&] {
            w.openRoom(w.surface()->clientArea()->findChild<QWidget *>(
                roomplan::itemName(QStringLiteral("shaperoom"), roomplan::markerStart())));
        },
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<FrmKomn *>(modal);
            QVERIFY(dialog);
            shown = true;
            QCOMPARE(dialog->numberField()->text(), QStringLiteral("201"));
            QVERIFY(dialog->numberField()->isReadOnly());
            QVERIFY(dialog->bedsField()->isReadOnly());
            QVERIFY(!dialog->categoryField()->isEnabled());
            QVERIFY(!dialog->okButton()->isEnabled());
            QVERIFY(dialog->cancelButton()->isEnabled());
        });
    // `shown` is set only once the modal window has proved to be a FrmKomn. If no dialog had
    // opened, the checks inside would never have run, and this line is what fails the test.
    QVERIFY(shown);

    // The same building and number on the administrator's connection: the read-only state comes
    // from the account's rights and not from the window itself.
    FrmVvodKomn editable(m_admin.get(), QStringLiteral("1"), 2);
    QVERIFY(!editable.isReadOnly());
    QCOMPARE(readOnlyNotes(editable), 0);
}

QTEST_MAIN(AdminWindowsTest)
#include "test_admin_windows.moc"
