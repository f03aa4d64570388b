// The five reference dictionaries on the private server, offscreen: each window's rows,
// grid and buttons, the store of new and changed names, delete, undo, statements the
// server refuses, and the reference menu opening each window.
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/errlog.h"
#include "core/globals.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "widgets/windowarea.h"
#include "core/dictionary.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmdictionary.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

namespace {
// Lets the data tables name a dictionary by its window, as a plain string. An unknown name is a
// mistake in the test itself, so qFatal ends the program; that is also why no return follows.
const DictionaryTable &member(const QString &window)
{
    for (const DictionaryTable *t : {&dictionaries::diagnoses, &dictionaries::lpu, &dictionaries::soc,
                                     &dictionaries::kateg, &dictionaries::tip})
        if (t->window == window)
            return *t;
    qFatal("no dictionary %s", qPrintable(window));
}

// One fresh database, the desk's connection as the program's, failures through ErrLog
// into the scripted dialogs.
struct Desk {
    // The member order matters: both connections are opened from the database, so it is built
    // first, and members are destroyed in reverse, so it goes last.
    testdb::TestDatabase database;
    std::unique_ptr<db::Connection> desk = database.connectDesk();
    std::unique_ptr<db::Connection> admin = database.connectAdmin();

    Desk()
    {
        // The windows work on this borrowed pointer, which Desk keeps owning. The scripted dialogs
        // are shared by all tests too, so what an earlier test showed or left unanswered is
        // cleared here.
        globals().gnsoed = desk.get();
        scriptDialogs().shown.clear();
        scriptDialogs().answers.clear();
    }
    ~Desk()
    {
        // The destructor body runs before the members are destroyed, so windows a failed test left
        // open are deleted while their connection still exists. topLevelWidgets() returns a list
        // of its own, so deleting during the loop does not disturb it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<FrmDictionary *>(w))
                delete w;
        globals().gnsoed = nullptr;
    }
    bool ready() const { return database.ready() && desk && admin; }

    // The table's rows become these (the schema gives the categories one of its own).
    bool seed(const DictionaryTable &t, const QList<int> &keys)
    {
        // DELETE leaves the table's auto-increment counter where it was;
        // newRowStoresTheTrimmedUpperCaseName relies on that.
        if (!admin->exec(QStringLiteral("DELETE FROM `%1`").arg(t.table)).ok)
            return false;
        // Keys are given explicitly and in the order of the list, which may be unsorted, and key 7
        // gets the name ИМЯ 7. Tests build their expected rows from this pattern.
        for (int key : keys)
            if (!admin->exec(QStringLiteral("INSERT INTO `%1` (`%2`, `%3`) VALUES (?, ?)").arg(t.table, t.key, t.name),
                             {db::Param::integer(key), db::Param::text(QStringLiteral("ИМЯ %1").arg(key))})
                     .ok)
                return false;
        return true;
    }

    // The stored rows as "key name".
    QStringList stored(const DictionaryTable &t)
    {
        // Read through the admin connection, so the result is what reached the server and not what
        // the window holds in memory. The arguments are matched by their numbers, so %1 may come
        // last.
        const QString select = QStringLiteral("SELECT `%2` AS k, `%3` AS n FROM `%1` ORDER BY `%2`");
        const db::ResultSet rows = admin->exec(select.arg(t.table, t.key, t.name)).first();
        QStringList out;
        for (int r = 0; r < rows.size(); ++r)
            out << rows.value(r, "k").toString() + u' ' + rows.value(r, "n").toString();
        return out;
    }

    // The window opened and shown on a table holding the rows of these keys; null when that failed.
    FrmDictionary *open(const DictionaryTable &t, const QList<int> &keys)
    {
        if (!ready() || !seed(t, keys))
            return nullptr;
        // The window is opened as the program does it and then looked up by name, so a window that
        // failed to open or is of another class comes back as null.
        openDictionary(t);
        auto *w = qobject_cast<FrmDictionary *>(FormRef(t.window));
        return w && QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }
};

RowSet &rows(FrmDictionary *w)
{
    // A reference to the window's own row set: setting a value through it changes what the window
    // shows and saves.
    return w->dictionary().rows();
}

QVariant currentKey(FrmDictionary *w)
{
    // With no current row this is an invalid QVariant, which the delete test uses as its mark for
    // an empty list.
    return rows(w).hasCurrent() ? rows(w).value(w->dictionary().table().key) : QVariant();
}

// What the window shows after an undo or a refused statement: the stored rows, one of them
// current, nothing pending, browsing with the grid locked.
QString browsingState(FrmDictionary *w)
{
    // The whole state goes into one string, so that a single comparison checks it and a failure
    // prints all of it side by side.
    const QString name = w->dictionary().table().name;
    return QStringLiteral("%1 rows, current %2 %3, pending %4, editing %5 %6, read-only %7")
        .arg(rows(w).count())
        .arg(currentKey(w).toString(), rows(w).value(name).toString())
        .arg(int(rows(w).hasChanges()))
        .arg(int(w->bar()->editmode()))
        .arg(int(w->bar()->addmode()))
        .arg(int(w->grid()->isReadOnly()));
}

QString browsingOn(int key)
{
    // Fits only a window seeded with three rows, since the count is fixed. Both %1 take the key: 4
    // gives "current 4 ИМЯ 4", which also shows that a typed name did not stay.
    return QStringLiteral("3 rows, current %1 ИМЯ %1, pending 0, editing 0 0, read-only 1").arg(key);
}

// Opens the editor of the current row's cell and types into it.
bool typeInto(FrmDictionary *w, const QString &field, const QString &text)
{
    // Works through the real cell editor, so the column's own editing rules apply. The editor
    // stays open afterwards; callers read its text or go on to click Save. The result is false
    // when no line editor took the focus.
    RowSetGrid *grid = w->grid();
    grid->setFocus();
    grid->edit(grid->model()->index(rows(w).current(), grid->rowSetModel()->columnOf(field)));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor)
        return false;
    // Selecting the old text makes the first key replace it, so the cell ends up holding just the
    // given text.
    editor->selectAll();
    // Key by key with its text: Cyrillic letters have no key codes of their own.
    for (const QChar c : text) {
        // sendEvent delivers at once and does not take ownership, so the events can live on the
        // stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
    return true;
}

// Leaves out dialogs of other kinds, so the delete question is not counted among the refusals.
QVector<ScriptedDialogs::Shown> messages()
{
    QVector<ScriptedDialogs::Shown> out;
    for (const auto &s : scriptDialogs().shown)
        if (s.kind == QLatin1String("message"))
            out << s;
    return out;
}
} // namespace

// Drives the dictionary windows against a real server, with the dialogs answered by a script. Each
// test makes its own Desk, so none sees the rows or the key counter of another. A typical test
// seeds keys, opens the window, clicks bar buttons or types into cells, and then compares two
// things: the stored rows read over the admin connection, and the state of the window. Answers
// must be queued before the click that asks, because the dialog is answered while the click runs.
class DictionaryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowShowsItsTable_data();
    void windowShowsItsTable();
    void newRowStoresTheTrimmedUpperCaseName_data();
    void newRowStoresTheTrimmedUpperCaseName();
    void savedRowIsFoundAmongLaterOnes();
    void editStoresTheNameOfTheSameRow();
    void deleteMakesTheRowBelowCurrent_data();
    void deleteMakesTheRowBelowCurrent();
    void changeNotKept_data();
    void changeNotKept();
    void entryInUseKept_data();
    void entryInUseKept();
    void menuOpensEachReferenceWindow_data();
    void menuOpensEachReferenceWindow();
};

void DictionaryTest::initTestCase()
{
    scriptDialogs();
    installErrLog();
}

void DictionaryTest::windowShowsItsTable_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("enabled"); // the bar's enabled buttons on opening
    // Out of order on purpose: the window must show 2, 7, 30.
    const QList<int> some{7, 2, 30};
    // The window opens on the first row, so Top and Back are missing from the enabled buttons. The
    // two read-only dictionaries also lack New, Edit, Delete and Locate.
    const QStringList editing{"cmdNext", "cmdEnd", "cmdNew", "cmdEdit", "cmdDelete", "cmdLocate", "cmdClose"};
    const QStringList browsing{"cmdNext", "cmdEnd", "cmdClose"};
    QTest::newRow("diagnoses") << "FRMDIAG_CS" << "Диагнозы" << some << editing;
    QTest::newRow("institutions") << "FRMLPU_CS" << "ЛПУ" << some << editing;
    QTest::newRow("social statuses") << "FRMSOC_CS" << "Социальные статусы" << some << editing;
    QTest::newRow("room categories") << "FRMKATEG_CS" << "Категории номеров" << some << browsing;
    QTest::newRow("voucher types") << "FRMTIP_CS" << "Типы путевок" << some << browsing;
    // With no rows there is nowhere to move and nothing to edit, delete or locate, but an editable
    // dictionary must still accept its first entry.
    QTest::newRow("diagnoses, empty") << "FRMDIAG_CS" << "Диагнозы" << QList<int>{}
                                      << QStringList{"cmdNew", "cmdClose"};
    QTest::newRow("voucher types, empty") << "FRMTIP_CS" << "Типы путевок" << QList<int>{} << QStringList{"cmdClose"};
}

void DictionaryTest::windowShowsItsTable()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, enabled);
    Desk desk;
    const DictionaryTable &t = member(window);
    FrmDictionary *w = desk.open(t, keys);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(scriptDialogs().shown.isEmpty()); // an empty dictionary is no error either

    // Every row, ordered by the key, the first current.
    std::sort(keys.begin(), keys.end());
    // keys is sorted by now, so row r of the grid must hold keys[r].
    QCOMPARE(rows(w).count(), keys.size());
    for (int r = 0; r < keys.size(); ++r) {
        QCOMPARE(w->grid()->model()->index(r, 0).data().toString(), QString::number(keys[r]));
        QCOMPARE(w->grid()->model()->index(r, 1).data().toString(), QStringLiteral("ИМЯ %1").arg(keys[r]));
    }
    // An empty list has no current row, which the row set reports as -1.
    QCOMPARE(rows(w).current(), keys.isEmpty() ? -1 : 0);

    QHeaderView *header = w->grid()->horizontalHeader();
    QCOMPARE(w->grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Код"));
    QCOMPARE(w->grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Название"));
    QCOMPARE(header->sectionSize(0), 75);
    QCOMPARE(header->sectionSize(1), 500);
    QVERIFY(w->grid()->showGrid());
    QCOMPARE(w->grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w->grid()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(w->grid()->isReadOnly());

    const QStringList all{"cmdTop", "cmdBack", "cmdNext", "cmdEnd", "cmdNew", "cmdEdit",
                          "cmdDelete", "cmdLocate", "cmdClose", "cmdSave", "cmdUndo"};
    const QStringList browsing{"cmdTop", "cmdBack", "cmdNext", "cmdEnd", "cmdClose"};
    // With false the helper lists the buttons the bar has, with true those enabled as well. A
    // read-only dictionary must not have the editing buttons at all, not merely greyed.
    QCOMPARE(testdb::barButtons(*w->bar(), false), t.editable ? all : browsing);
    QCOMPARE(testdb::barButtons(*w->bar(), true), enabled);

    // Pictures are saved only when STEVARA_SHOTS names a folder; an ordinary run skips this.
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + u'/' + window.toLower() +
                       (keys.isEmpty() ? "_empty.png" : ".png"));

    // The grid follows the bar and the bar the grid; the list changes nothing stored.
    if (!keys.isEmpty()) {
        // Checks both directions: a bar click must move the grid's cell, and a cell chosen in the
        // grid must move the current row. Row 1 of three is a middle row, so all four movement
        // buttons become enabled.
        w->bar()->click(mypicbtns::cmdEnd);
        QCOMPARE(w->grid()->currentIndex().row(), keys.size() - 1);
        w->grid()->setCurrentIndex(w->grid()->model()->index(1, 1));
        QCOMPARE(rows(w).current(), 1);
        QCOMPARE(testdb::barButtons(*w->bar(), true).mid(0, 4), (QStringList{"cmdTop", "cmdBack", "cmdNext", "cmdEnd"}));
    }
    QStringList expected;
    for (int key : keys)
        expected << QStringLiteral("%1 ИМЯ %1").arg(key);
    QCOMPARE(desk.stored(t), expected);

    w->bar()->click(mypicbtns::cmdClose);
    // Closing may finish only once events are processed, so the macro keeps checking until the
    // window is gone.
    QTRY_VERIFY(!FormRef(window));
}

void DictionaryTest::newRowStoresTheTrimmedUpperCaseName_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("typed"); // else put into the row as it is, past the editor's upper case
    QTest::newRow("diagnoses, typed") << "FRMDIAG_CS" << true;
    QTest::newRow("institutions, typed") << "FRMLPU_CS" << true;
    QTest::newRow("social statuses, typed") << "FRMSOC_CS" << true;
    // Here the name reaches the row without passing the editor, so upper case in the stored row
    // must come from the saving step.
    QTest::newRow("diagnoses, lower case in the row") << "FRMDIAG_CS" << false;
}

void DictionaryTest::newRowStoresTheTrimmedUpperCaseName()
{
    QFETCH(QString, window);
    QFETCH(bool, typed);
    Desk desk;
    QVERIFY(desk.ready());
    const DictionaryTable &t = member(window);
    // A key the server gave once and took back: the next one is 6, whatever is typed.
    QVERIFY(desk.admin->exec(QStringLiteral("INSERT INTO `%1` (`%2`) VALUES (5)").arg(t.table, t.key)).ok);
    QVERIFY(desk.admin->exec(QStringLiteral("DELETE FROM `%1` WHERE `%2` = 5").arg(t.table, t.key)).ok);
    // Seeding keys 1 and 2 does not move the counter back, since both lie below it. The next key
    // is therefore 6, where a count of rows or the highest key would suggest 3.
    FrmDictionary *w = desk.open(t, {1, 2});
    QVERIFY(w);

    w->bar()->click(mypicbtns::cmdNew);
    // The new row is already in the window's list but not yet on the server.
    QCOMPARE(rows(w).count(), 3);
    QVERIFY(!w->grid()->isReadOnly());
    QCOMPARE(w->grid()->currentIndex(), w->grid()->model()->index(2, 1)); // the name cell
    QCOMPARE(testdb::barButtons(*w->bar(), true), (QStringList{"cmdSave", "cmdUndo"}));
    // The typed key is accepted by the cell but must have no effect: the row is stored under 6
    // below.
    QVERIFY(typeInto(w, t.key, QStringLiteral("77")));
    if (typed) {
        QVERIFY(typeInto(w, t.name, QStringLiteral("  острый бронхит  ")));
        // The editor changes the case and keeps the spaces; they are trimmed on saving.
        QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(), QStringLiteral("  ОСТРЫЙ БРОНХИТ  "));
    } else {
        // Closes the editor left open on the key cell before the row is changed behind it.
        w->grid()->finishEditing();
        rows(w).setValue(t.name, QStringLiteral(" острый бронхит"));
    }
    // While editing the grid stays on the new row.
    w->grid()->setCurrentIndex(w->grid()->model()->index(0, 1));
    // Selecting another cell must not leave the unsaved row, otherwise Save would act on a
    // different one.
    QCOMPARE(rows(w).current(), 2);

    w->bar()->click(mypicbtns::cmdSave);
    QCOMPARE(desk.stored(t), (QStringList{"1 ИМЯ 1", "2 ИМЯ 2", "6 ОСТРЫЙ БРОНХИТ"}));
    QVERIFY(scriptDialogs().shown.isEmpty());
    // The window must take over the key the server assigned; with the typed 77 still in the row,
    // the edit below could not reach the stored one.
    QCOMPARE(currentKey(w), QVariant(qint64(6)));
    QCOMPARE(rows(w).value(t.name).toString(), QStringLiteral("ОСТРЫЙ БРОНХИТ"));
    QVERIFY(!rows(w).hasChanges());
    QVERIFY(w->grid()->isReadOnly());
    QVERIFY(!w->bar()->editmode());
    // The saved row has the highest key and so is last, which is why Next and End are missing.
    QCOMPARE(testdb::barButtons(*w->bar(), true),
             (QStringList{"cmdTop", "cmdBack", "cmdNew", "cmdEdit", "cmdDelete", "cmdLocate", "cmdClose"}));

    // The row stored is the row edited next: its key is the server's.
    w->bar()->click(mypicbtns::cmdEdit);
    QVERIFY(typeInto(w, t.name, QStringLiteral("хронический бронхит")));
    w->bar()->click(mypicbtns::cmdSave);
    QCOMPARE(desk.stored(t), (QStringList{"1 ИМЯ 1", "2 ИМЯ 2", "6 ХРОНИЧЕСКИЙ БРОНХИТ"}));
}

// Works on Dictionary directly, without a window, so that a foreign row can be inserted between
// the store and the re-read. A click on Save leaves no gap for that.
void DictionaryTest::savedRowIsFoundAmongLaterOnes()
{
    Desk desk;
    const DictionaryTable &t = dictionaries::diagnoses;
    QVERIFY(desk.ready() && desk.seed(t, {1}));
    Dictionary d(t, *desk.desk);
    QVERIFY(d.read());
    d.rows().setBuffered(true);
    d.rows().appendRow({{t.name, QStringLiteral("свой")}});
    QCOMPARE(d.store(true), SaveAnswer::Stored);
    // Another workstation stores a row before this one reads its rows again.
    QVERIFY(desk.admin->exec(QStringLiteral("INSERT INTO diagnoses (name) VALUES ('ЧУЖОЙ')")).ok);
    d.rows().commit();
    // The list is now 1, 2 СВОЙ, 3 ЧУЖОЙ. Going to the last row after a save would land on 3, the
    // other workstation's entry; the current row must be the one stored here.
    d.reReadAfterSave();
    QCOMPARE(d.rows().count(), 3);
    QCOMPARE(d.rows().value(t.key), QVariant(qint64(2)));
    QCOMPARE(d.rows().value(t.name), QVariant(QStringLiteral("СВОЙ")));
}

void DictionaryTest::editStoresTheNameOfTheSameRow()
{
    Desk desk;
    const DictionaryTable &t = dictionaries::soc;
    FrmDictionary *w = desk.open(t, {1, 2, 3});
    QVERIFY(w);
    // Moves to key 2, so that the edit is made on a row with neighbours on both sides, and both
    // must stay as they were.
    w->bar()->click(mypicbtns::cmdNext);
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmsoc_cs_browsing.png");
    w->bar()->click(mypicbtns::cmdEdit);
    // The key of an existing row is never editable; the name is, in upper case.
    QVERIFY(!w->grid()->rowSetModel()->isEditable(0));
    QVERIFY(w->grid()->rowSetModel()->isEditable(1));
    QCOMPARE(w->grid()->currentIndex(), w->grid()->model()->index(1, 1));
    QVERIFY(typeInto(w, t.name, QStringLiteral("пенсионер ")));
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmsoc_cs_editing.png");
    w->bar()->click(mypicbtns::cmdSave);
    // The trailing space typed above is gone from the stored name, and the key is unchanged.
    QCOMPARE(desk.stored(t), (QStringList{"1 ИМЯ 1", "2 ПЕНСИОНЕР", "3 ИМЯ 3"}));
    QCOMPARE(currentKey(w), QVariant(qint64(2)));
    QVERIFY(w->grid()->isReadOnly());
    // The next New may take a key typed again: the key column is editable on a new row only.
    w->bar()->click(mypicbtns::cmdNew);
    QVERIFY(w->grid()->rowSetModel()->isEditable(0));
    // Drops the new row, so the window is not destroyed in the middle of an edit.
    w->bar()->click(mypicbtns::cmdUndo);
}

// "Below" here means the next lower key, which is the row above in the grid.
void DictionaryTest::deleteMakesTheRowBelowCurrent_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QVariant>("currentAfter"); // key; null: empty list
    const QList<int> three{3, 5, 8};
    // Deleting 5 from 3, 5, 8 makes 3 current, not 8.
    QTest::newRow("middle: the one below") << "FRMDIAG_CS" << three << 5 << true << QVariant(qint64(3));
    QTest::newRow("last: the one below") << "FRMLPU_CS" << three << 8 << true << QVariant(qint64(5));
    // No lower key exists, so the first remaining row, 5, becomes current.
    QTest::newRow("smallest key: the first") << "FRMSOC_CS" << three << 3 << true << QVariant(qint64(5));
    QTest::newRow("the only row: empty") << "FRMDIAG_CS" << QList<int>{4} << 4 << true << QVariant();
    QTest::newRow("cancelled") << "FRMDIAG_CS" << three << 5 << false << QVariant(qint64(5));
}

void DictionaryTest::deleteMakesTheRowBelowCurrent()
{
    QFETCH(QString, window);
    QFETCH(QList<int>, keys);
    QFETCH(int, deleted);
    QFETCH(bool, confirmed);
    QFETCH(QVariant, currentAfter);
    Desk desk;
    const DictionaryTable &t = member(window);
    FrmDictionary *w = desk.open(t, keys);
    QVERIFY(w);
    // The key lists of this test are ascending, so a key's position in the list is also its row in
    // the grid.
    w->grid()->setCurrentIndex(w->grid()->model()->index(int(keys.indexOf(deleted)), 0));
    QCOMPARE(currentKey(w), QVariant(qint64(deleted)));

    scriptDialogs().answers = {confirmed ? Answer::Ok : Answer::Cancel};
    w->bar()->click(mypicbtns::cmdDelete);
    // Exactly one dialog: the question, with no message after it whether the answer was Ok or
    // Cancel.
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Действительно удалить?"));
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
    QCOMPARE(scriptDialogs().shown[0].buttons, Buttons::OkCancel);

    if (confirmed)
        keys.removeAll(deleted);
    QStringList expected;
    for (int key : keys)
        expected << QStringLiteral("%1 ИМЯ %1").arg(key);
    QCOMPARE(desk.stored(t), expected);
    QCOMPARE(rows(w).count(), keys.size());
    // For the emptied list both sides are an invalid QVariant.
    QCOMPARE(currentKey(w), currentAfter);
    if (!currentAfter.isNull())
        QCOMPARE(w->grid()->currentIndex().row(), rows(w).current());
    const QStringList enabled = testdb::barButtons(*w->bar(), true);
    // These three need a row to act on, so they must be enabled exactly when rows remain; New
    // stays enabled even on an empty list.
    for (const char *b : {"cmdEdit", "cmdDelete", "cmdLocate"})
        QCOMPARE(enabled.contains(QLatin1String(b)), !keys.isEmpty());
    QVERIFY(enabled.contains(QStringLiteral("cmdNew")));
    QVERIFY(w->grid()->isReadOnly());
}

void DictionaryTest::changeNotKept_data()
{
    QTest::addColumn<QString>("refused"); // the statement the server refuses; empty: none
    // Kept as int because the test converts the value back to a button. Delete has no second
    // click, so its row carries 0 as an ending that is not clicked.
    QTest::addColumn<int>("button");      // what the clerk does: New or Edit and then Undo or Save, or Delete
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("currentAfter");
    const int newRow = mypicbtns::cmdNew, edit = mypicbtns::cmdEdit, del = mypicbtns::cmdDelete;
    const int undo = mypicbtns::cmdUndo, save = mypicbtns::cmdSave;
    // The edit starts on key 4, so ending on 9 shows that undoing a new row goes to the last row
    // and not back to where the clerk was.
    QTest::newRow("undo while adding: the last row") << "" << newRow << undo << 9;
    QTest::newRow("undo while editing: the same row") << "" << edit << undo << 4;
    QTest::newRow("insert refused: the new row is gone, the last current") << "INSERT" << newRow << save << 9;
    QTest::newRow("update refused: the stored name stays") << "UPDATE" << edit << save << 4;
    QTest::newRow("delete refused: the row stays, the first current") << "DELETE" << del << 0 << 1;
}

void DictionaryTest::changeNotKept()
{
    QFETCH(QString, refused);
    QFETCH(int, button);
    QFETCH(int, ending);
    QFETCH(int, currentAfter);
    Desk desk;
    const DictionaryTable &t = dictionaries::diagnoses;
    FrmDictionary *w = desk.open(t, {1, 4, 9});
    QVERIFY(w);
    // The trigger is created after the window is open, because seeding inserts and deletes rows in
    // this same table and would be refused too.
    if (!refused.isEmpty())
        QVERIFY(desk.database.runSql(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON diagnoses FOR EACH ROW "
                                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused';")
                                         .arg(refused)));
    w->bar()->click(mypicbtns::cmdNext);
    // Meant for the question that Delete asks.
    scriptDialogs().answers = {Answer::Ok};
    w->bar()->click(mypicbtns::Button(button));
    if (button != mypicbtns::cmdDelete) {
        // Leaves a changed name pending, so that Undo or the refused Save has something to
        // discard.
        QVERIFY(typeInto(w, t.name, QStringLiteral("грипп")));
        w->bar()->click(mypicbtns::Button(ending));
    }

    // The three outcomes, undone, refused and refused delete, must leave the same stored rows;
    // they differ only in which row is current.
    QCOMPARE(desk.stored(t), (QStringList{"1 ИМЯ 1", "4 ИМЯ 4", "9 ИМЯ 9"}));
    QCOMPARE(browsingState(w), browsingOn(currentAfter));
    QCOMPARE(w->grid()->currentIndex().row(), rows(w).current());
    if (ending == mypicbtns::cmdUndo)
        QCOMPARE(w->grid()->currentIndex().column(), 0); // the key column takes the focus
    const QStringList enabled = testdb::barButtons(*w->bar(), true);
    QVERIFY(enabled.contains(QStringLiteral("cmdEdit")) && enabled.contains(QStringLiteral("cmdClose")));
    QVERIFY(!enabled.contains(QStringLiteral("cmdSave")) && !enabled.contains(QStringLiteral("cmdUndo")));
    // A statement the server refuses with a text of its own is that text, in the one box
    // every refusal has; the window adds none.
    const auto shown = messages();
    // A refusal must give one message, not one from the error log and a second from the window.
    QCOMPARE(shown.size(), refused.isEmpty() ? 0 : 1);
    if (!refused.isEmpty()) {
        QCOMPARE(shown[0].title, kAttention);
        QCOMPARE(shown[0].text, QStringLiteral("refused"));
    }
}

void DictionaryTest::menuOpensEachReferenceWindow_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("constants") << "КОНСТАНТЫ" << "FRMCONST" << "Константы";
    QTest::newRow("room categories") << "КАТЕГОРИИ НОМЕРОВ" << "FRMKATEG_CS" << "Категории номеров";
    QTest::newRow("voucher types") << "ТИПЫ ПУТЕВОК" << "FRMTIP_CS" << "Типы путевок";
    QTest::newRow("diagnoses") << "ДИАГНОЗЫ" << "FRMDIAG_CS" << "Диагнозы";
    QTest::newRow("institutions") << "ЛПУ" << "FRMLPU_CS" << "ЛПУ";
    QTest::newRow("social statuses") << "СОЦИАЛЬНЫЕ СТАТУСЫ" << "FRMSOC_CS" << "Социальные статусы";
}

void DictionaryTest::menuOpensEachReferenceWindow()
{
    QFETCH(QString, prompt);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    Desk desk;
    QVERIFY(desk.ready());
    // Declared after desk and so destroyed before it, while the connection the windows use is
    // still open.
    MainWindow main;
    QMenuBar *bar = installMenu(&main);
    main.show();
    QMenu *popup = bar->actions().first()->menu();
    QVERIFY(popup);
    QCOMPARE(bar->actions().first()->text(), QStringLiteral("СПРАВОЧНИКИ"));
    QAction *action = nullptr;
    // Before anything is open, each entry must be enabled; the loop also picks out the one under
    // test.
    for (QAction *a : popup->actions()) {
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        if (a->text() == prompt)
            action = a;
    }
    QVERIFY(action);

    action->trigger();
    // QPointer turns null when the window is deleted, which is what the wait near the end watches
    // for.
    QPointer<QWidget> open = FormRef(window);
    QVERIFY(open);
    QCOMPARE(open->windowTitle(), caption);
    QCOMPARE(main.area()->subWindowList().size(), 1);
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        main.resize(1000, 700);
        main.grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/menu_" + window.toLower() + ".png");
    }
    // Greyed while it is open, and only that entry; a second opening makes no second copy.
    for (QAction *a : popup->actions())
        QCOMPARE(a->isEnabled(), a != action);
    // Emitted by hand, as if the clerk opened the menu again: whatever refreshes the entries then
    // must keep this one greyed.
    popup->aboutToShow();
    QVERIFY(!action->isEnabled());
    // Calls the entry's own function, since a disabled action does not trigger. The window count
    // below must stay at 1.
    const QVector<MenuEntry> menu = mainMenu();
    for (const MenuEntry &item : menu.first().popup)
        if (item.prompt == prompt)
            item.open();
    QCOMPARE(main.area()->subWindowList().size(), 1);

    for (QMdiSubWindow *sub : main.area()->subWindowList())
        sub->close();
    QTRY_VERIFY(!open);
    // Closing the window must free its entry again without the menu being reopened.
    QVERIFY(action->isEnabled());
    QVERIFY(scriptDialogs().shown.isEmpty());
}

void DictionaryTest::entryInUseKept_data()
{
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("users"); // rows that hold key 4
    // Two guests hold key 4, which is the 2 expected in the message.
    QTest::newRow("diagnosis") << "diagnoses"
                               << "INSERT INTO ludi (cfam, cimya, cotch, diagnose) VALUES ('А', 'Б', 'В', 4), ('Г', 'Д', 'Е', 4);";
    QTest::newRow("institution") << "lpu" << "INSERT INTO ludi (cfam, cimya, cotch, lpu) VALUES ('А', 'Б', 'В', 4), ('Г', 'Д', 'Е', 4);";
    QTest::newRow("social status") << "soc"
                                   << "INSERT INTO ludi (cfam, cimya, cotch, soc) VALUES ('А', 'Б', 'В', 4), ('Г', 'Д', 'Е', 4);";
}

// An entry that guests use is kept, and the clerk told how many use it; one nobody uses goes.
void DictionaryTest::entryInUseKept()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, users);
    const DictionaryTable &t = dictionary == QLatin1String("diagnoses") ? dictionaries::diagnoses
                               : dictionary == QLatin1String("lpu")     ? dictionaries::lpu
                                                                        : dictionaries::soc;
    Desk desk;
    FrmDictionary *w = desk.open(t, {1, 4, 9});
    QVERIFY(w);
    // Added after open has seeded the dictionary, so key 4 exists when the guests refer to it, and
    // seeding does not have to delete an entry in use.
    QVERIFY(desk.database.runSql(users));
    w->bar()->click(mypicbtns::cmdNext); // 4
    // One Ok for each of the two deletes, so both are confirmed and the first is stopped only by
    // the entry being in use.
    scriptDialogs().answers = {Answer::Ok, Answer::Ok};
    w->bar()->click(mypicbtns::cmdDelete);
    QCOMPARE(desk.stored(t), (QStringList{"1 ИМЯ 1", "4 ИМЯ 4", "9 ИМЯ 9"}));
    QCOMPARE(messages().size(), 1);
    // The expected text is built by the program's own function, so the wording may change without
    // touching this test, but the count of 2 may not.
    QCOMPARE(messages().last().text, entryInUseText(t, 2));
    QCOMPARE(messages().last().title, kAttention);
    // No guest refers to key 9, so the same steps must now remove the row; this shows that the
    // refusal depends on use.
    w->bar()->click(mypicbtns::cmdEnd); // 9
    w->bar()->click(mypicbtns::cmdDelete);
    QCOMPARE(desk.stored(t), (QStringList{"1 ИМЯ 1", "4 ИМЯ 4"}));
}

// Unlike the guiless variant, this creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(DictionaryTest)
#include "test_dictionary.moc"
