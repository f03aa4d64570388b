// The record navigation and edit bar: button states over a row set, the button actions,
// the window's own actions, setallprop over every kind of control, and the grid companion.
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "widgets/mypicbtns.h"
#include "core/rowset.h"
#include "widgets/rowsetgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDateEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The order must match the mypicbtns::Button enum, because buttonNamed turns a position in this
// list into the enum value. "cmdEdit" is at index 5, so it becomes Button(5).
// eachButtonHasAnIconAndNoCaption checks the match by comparing object names.
const QStringList kButtonNames{"cmdTop",    "cmdBack",   "cmdNext", "cmdEnd",  "cmdNew", "cmdEdit",
                               "cmdDelete", "cmdLocate", "cmdClose", "cmdSave", "cmdUndo"};

// Builds rows whose n and ckorp hold the same 1-based number, so a value tells which record it
// came from. numbered(3) gives 1, 2, 3 at indexes 0, 1, 2. With 0 the loop adds nothing and the
// tests expect a current index of -1.
RowSet numbered(int rows)
{
    // buttonStates expects bar->alias() to return this set name once the set is bound.
    RowSet set(QStringLiteral("curkorpstat"), {Field::integer(QStringLiteral("n")), Field::text(QStringLiteral("ckorp"), 5)});
    for (int i = 1; i <= rows; ++i)
        set.appendRow({{QStringLiteral("n"), i}, {QStringLiteral("ckorp"), QString::number(i)}});
    // Puts the set on index 0 before it is handed out; the expected positions in the tests are
    // counted from there.
    set.first();
    return set;
}

// A bar bound to `rows` numbered rows, Init() done, in a window not shown.
struct BarOnRows {
    // Members are built in declaration order, so window exists before bar takes it as parent. The
    // window owns the bar and deletes it in its own destructor, which runs after set has been
    // destroyed.
    explicit BarOnRows(int rows) : set(numbered(rows)), bar(new mypicbtns(&window))
    {
        // The rows are bound before Init(), so that the button states Init() sets can reflect
        // them.
        bar->setRowSet(&set);
        bar->Init();
    }
    QWidget window;
    RowSet set;
    mypicbtns *bar;
};

// The name must be in kButtonNames: for any other word indexOf gives -1, which is no button.
// buttonStates therefore handles its special step words before it calls this.
mypicbtns::Button buttonNamed(const QString &name)
{
    return mypicbtns::Button(kButtonNames.indexOf(name));
}

// A window with a grid over `set` and, below it, a bar bound to the same rows and attached
// to the grid; Init() done, not yet shown.
struct GridWithBar {
    QWidget window;
    // Created without a parent; adding it to the window's layout gives it to the window, which
    // then deletes it. The same goes for the bar.
    RowSetGrid *grid = new RowSetGrid;
    mypicbtns *bar = new mypicbtns;

    // The grid and the bar keep working on the caller's set, so that set has to live as long as
    // the fixture is in use.
    GridWithBar(RowSet &set, const QVector<GridColumn> &columns)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(bar);
        grid->bind(&set, columns);
        bar->setRowSet(&set);
        // Attached once both sides have the same rows. From here a move in the grid and a move by
        // the bar are expected to keep one common current row.
        bar->attachGrid(grid);
        bar->Init();
    }
};

// A window holding every kind of control the bar's setallprop knows, and a second bar.
struct SampleWindow {
    QWidget window;
    mypicbtns *bar = new mypicbtns;
    mypicbtns *otherBar = new mypicbtns;
    QTabWidget *tabs = new QTabWidget;
    QLineEdit *pageBox = new QLineEdit;
    QComboBox *pageCombo = new QComboBox;
    QListWidget *list = new QListWidget;
    QComboBox *combo = new QComboBox;
    QSpinBox *spinner = new QSpinBox;
    QCheckBox *check = new QCheckBox(QStringLiteral("Реб./сопр."));
    QLineEdit *box = new QLineEdit;
    QTextEdit *editBox = new QTextEdit;
    QPlainTextEdit *plainBox = new QPlainTextEdit;
    RowSetGrid *grid = new RowSetGrid;
    QTableView *plainGrid = new QTableView;
    QGroupBox *options = new QGroupBox(QStringLiteral("Фильтр"));
    QRadioButton *option = new QRadioButton(QStringLiteral("ВСЕ"));
    QLabel *label = new QLabel(QStringLiteral("Фамилия"));
    QPushButton *command = new QPushButton(QStringLiteral("Переселить"));
    // Disabled in the constructor. It shows that unlocking the form does not enable a command the
    // window itself had switched off.
    QPushButton *lockedCommand = new QPushButton(QStringLiteral("Полная картина"));
    QFrame *line = new QFrame;
    QScrollArea *scroll = new QScrollArea;
    QLineEdit *scrolledBox = new QLineEdit;
    QDateEdit *dateBox = new QDateEdit;
    RowSet rows = numbered(2);

    // Nests some controls on purpose: a box and a combo on separate tab pages, a radio button in a
    // group box, and a box inside a scroll area. setallprop has to descend through these
    // containers to reach them.
    SampleWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        auto *page1 = new QWidget;
        auto *pageLayout = new QVBoxLayout(page1);
        pageLayout->addWidget(pageBox);
        auto *page2 = new QWidget;
        (new QVBoxLayout(page2))->addWidget(pageCombo);
        tabs->addTab(page1, QStringLiteral("1"));
        // The second page is not the current tab, so pageCombo is on a hidden page and must still
        // be locked and unlocked.
        tabs->addTab(page2, QStringLiteral("2"));
        (new QVBoxLayout(options))->addWidget(option);
        line->setFrameShape(QFrame::HLine);
        lockedCommand->setEnabled(false);
        auto *client = new QWidget;
        (new QVBoxLayout(client))->addWidget(scrolledBox);
        // The client already has its layout when it is handed over, as QScrollArea requires for
        // the content to show. The scroll area takes ownership of it.
        scroll->setWidget(client);
        for (QWidget *w : std::initializer_list<QWidget *>{tabs, list, combo, spinner, check, box, editBox, plainBox,
                                                           grid, plainGrid, options, label, command, lockedCommand,
                                                           line, scroll, dateBox, bar, otherBar})
            layout->addWidget(w);
        grid->bind(&rows, {{QStringLiteral("n"), QStringLiteral("N")}, {QStringLiteral("ckorp"), QStringLiteral("Корпус")}});
        bar->setRowSet(&rows);
        bar->attachGrid(grid);
        bar->Init();
        // With all its buttons off, any button that setallprop on the first bar wrongly enabled in
        // this one would show up in expectControls.
        otherBar->allbtnsdisable();
    }

    // Every control is editable (true) or locked (false) as its kind is treated.
    void expectControls(bool editing) const
    {
        // A failing QCOMPARE returns from this helper only, not from the test that called it. Text
        // boxes are judged by read-only state, while lists, combos and spinners are judged by
        // being enabled.
        QCOMPARE(pageBox->isReadOnly(), !editing);
        QCOMPARE(pageCombo->isEnabled(), editing);
        QCOMPARE(list->isEnabled(), editing);
        QCOMPARE(combo->isEnabled(), editing);
        QCOMPARE(spinner->isEnabled(), editing);
        // QCheckBox has no read-only property of its own, so the lock is asked for through a
        // helper. The box stays enabled throughout.
        QCOMPARE(isCheckBoxReadOnly(check), !editing);
        QVERIFY(check->isEnabled()); // looks normal either way
        QCOMPARE(box->isReadOnly(), !editing);
        QCOMPARE(editBox->isReadOnly(), !editing);
        QCOMPARE(plainBox->isReadOnly(), !editing);
        QCOMPARE(grid->isReadOnly(), !editing);
        // A plain table view has no read-only flag, so locked means no edit triggers at all, and
        // any other set of triggers counts as editable.
        QCOMPARE(plainGrid->editTriggers() == QAbstractItemView::NoEditTriggers, !editing);
        // The radio button is locked by itself while its group box stays enabled. Disabling the
        // group would disable its children too, whatever their own setting.
        QCOMPARE(option->isEnabled(), editing);
        QVERIFY(options->isEnabled());
        QVERIFY(label->isEnabled());
        QVERIFY(command->isEnabled());
        QVERIFY(!lockedCommand->isEnabled());
        QVERIFY(line->isEnabled());
        QCOMPARE(scrolledBox->isReadOnly(), !editing);
        QCOMPARE(dateBox->isReadOnly(), !editing);
        QVERIFY(dateBox->isEnabled());
        // The second bar was switched off by the constructor and must stay so in both modes:
        // setallprop does not treat a bar's buttons as controls of the form.
        QCOMPARE(testdb::enabledButtons(*otherBar), QString());
    }
};
} // namespace

// Each test builds its own window and rows. The scripted dialogs are the state the tests share,
// and init() resets them. Slots ending in _data supply the rows for the slot of the same name
// without that ending.
class MypicbtnsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test and each data row, so neither a queued answer nor the
    // record of shown dialogs carries over to the next one.
    void init() { scriptDialogs() = ScriptedDialogs(); }
    void buttonStates_data();
    void buttonStates();
    void deleteAsksFirst();
    void eachButtonHasAnIconAndNoCaption();
    void windowActionsReplaceAndExtend();
    void saveCommitsOnlyWhatTheServerStored_data();
    void saveCommitsOnlyWhatTheServerStored();
    void setallpropTreatsControlsByKind();
    void readOnlyCheckBoxCannotBeToggled();
    void subWindowBarsActOnTheirOwnForm();
    void keysPressTheNearestBarsButtons();
    void gridCompanionFollowsAndRefuses();
    void cellBeingTypedIsKeptBySave();
};

// The steps are run from left to right, then the remaining columns are compared. The enabled names
// must be in button order, as the whole string is compared. current is a zero-based index, with -1
// for no current row.
void MypicbtnsTest::buttonStates_data()
{
    QTest::addColumn<int>("rows"); // -1: no row set
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("adding");

    // current and count are not compared in this row, since there is no bound set to ask. Locate
    // is on here, yet off for a bound set that is empty.
    QTest::newRow("no row set") << -1 << "" << "cmdNew cmdLocate cmdClose" << -1 << 0 << false << false;
    QTest::newRow("empty") << 0 << "" << "cmdNew cmdClose" << -1 << 0 << false << false;
    QTest::newRow("one record") << 1 << "" << "cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 0 << 1 << false << false;
    QTest::newRow("several, first") << 3 << "" << "cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 0 << 3
                                    << false << false;
    // Goes from index 0 to 1 and back to 0, so the buttons must again be those of the first
    // record, with Top and Back off.
    QTest::newRow("back to the first") << 3 << "cmdNext cmdBack"
                                       << "cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 0 << 3 << false
                                       << false;
    // Index 1 of three rows is neither first nor last, so all four movement buttons are on.
    QTest::newRow("next to the middle") << 3 << "cmdNext"
                                        << "cmdTop cmdBack cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"
                                        << 1 << 3 << false << false;
    QTest::newRow("end") << 3 << "cmdEnd" << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 2 << 3
                         << false << false;
    QTest::newRow("top from the end") << 3 << "cmdEnd cmdTop"
                                      << "cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 0 << 3 << false
                                      << false;
    // No answer is queued, and the deletion is still expected to go through: an unscripted
    // question counts as agreed to. Only a "cancel" step stops it.
    QTest::newRow("delete the only") << 1 << "cmdDelete" << "cmdNew cmdClose" << -1 << 0 << false << false;
    // End moves to index 2. After the deletion that index no longer exists, so the current row
    // becomes index 1, the new last one.
    QTest::newRow("delete the last of several")
        << 3 << "cmdEnd cmdDelete" << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 1 << 2 << false
        << false;
    // Index 1 is deleted and the current index stays 1. That is now the former third record and
    // also the last of two, so Next and End go off.
    QTest::newRow("delete in the middle") << 3 << "cmdNext cmdDelete"
                                          << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 1 << 2
                                          << false << false;
    QTest::newRow("delete cancelled") << 2 << "cancel cmdDelete"
                                      << "cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 0 << 2 << false
                                      << false;
    // The new record is appended, so with two rows it takes index 2 and the count becomes 3. It is
    // already counted before it is saved.
    QTest::newRow("new") << 2 << "cmdNew" << "cmdSave cmdUndo" << 2 << 3 << true << true;
    QTest::newRow("new on empty") << 0 << "cmdNew" << "cmdSave cmdUndo" << 0 << 1 << true << true;
    QTest::newRow("edit") << 2 << "cmdEdit" << "cmdSave cmdUndo" << 0 << 2 << true << false;
    // Undo removes the appended row and leaves the last remaining one current, index 1. It does
    // not return to index 0, where the user was before New.
    QTest::newRow("undo after new") << 2 << "cmdNew cmdUndo"
                                    << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 1 << 2 << false
                                    << false;
    QTest::newRow("undo after new on empty") << 0 << "cmdNew cmdUndo" << "cmdNew cmdClose" << -1 << 0 << false << false;
    QTest::newRow("save after new") << 2 << "cmdNew cmdSave"
                                    << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 2 << 3 << false
                                    << false;
    // With the current index at -1 when Save runs, the bar falls back to the last record, index 2
    // of three, and still leaves editing.
    QTest::newRow("save finding no current record")
        << 3 << "cmdEdit lost cmdSave" << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 2 << 3
        << false << false;
    // Init() on a bar that is in editing mode puts it back to browsing with the row unchanged.
    QTest::newRow("init after editing") << 2 << "cmdEdit init"
                                        << "cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose" << 0 << 2
                                        << false << false;
    // Only the buttons are affected: the row position, the count and both modes stay as they were.
    QTest::newRow("all disabled") << 2 << "allbtnsdisable" << "" << 0 << 2 << false << false;
}

void MypicbtnsTest::buttonStates()
{
    QFETCH(int, rows);
    QFETCH(QString, steps);
    QFETCH(QString, enabled);
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(bool, editing);
    QFETCH(bool, adding);

    QWidget window;
    auto *bar = new mypicbtns(&window);
    // For -1 an empty set is still created but not bound, so the bar has no rows at all, which
    // differs from being bound to zero rows.
    RowSet set = numbered(qMax(rows, 0));
    if (rows >= 0)
        bar->setRowSet(&set);
    bar->Init();
    // Words that name no button are caught first; everything else is taken as a button name and
    // clicked.
    for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (step == QLatin1String("cancel"))
            scriptDialogs().answers << Answer::Cancel;
        else if (step == QLatin1String("lost"))
            set.setCurrent(-1); // the window's re-read did not find its record again
        else if (step == QLatin1String("init"))
            bar->Init();
        else if (step == QLatin1String("allbtnsdisable"))
            bar->allbtnsdisable();
        else
            bar->click(buttonNamed(step));
    }
    QCOMPARE(testdb::enabledButtons(*bar), enabled);
    QCOMPARE(bar->editmode(), editing);
    QCOMPARE(bar->addmode(), adding);
    if (rows >= 0) {
        QCOMPARE(set.current(), current);
        QCOMPARE(set.count(), count);
        QVERIFY(set.isBuffered());
        // Checks one direction only. Outside editing nothing may be pending, while in editing mode
        // pending changes are allowed but not required, as after Edit with nothing typed.
        QVERIFY(editing || !set.hasChanges());
        QCOMPARE(bar->alias(), QStringLiteral("curkorpstat"));
    } else {
        QCOMPARE(bar->alias(), QString());
    }
}

void MypicbtnsTest::deleteAsksFirst()
{
    BarOnRows rig(2);
    // The names bind to the members of BarOnRows in declaration order, so reordering the members
    // there would change what each name means here.
    auto &[window, set, bar] = rig;
    // One answer is queued for two clicks. The first click uses it up and deletes nothing, and the
    // second finds none and goes ahead.
    scriptDialogs().answers << Answer::Cancel;
    bar->click(mypicbtns::cmdDelete);
    QCOMPARE(set.count(), 2);
    bar->click(mypicbtns::cmdDelete);
    QCOMPARE(set.count(), 1);
    // The record with n = 1 was deleted from index 0, so the one with n = 2 has moved up and is
    // current.
    QCOMPARE(set.value(QStringLiteral("n")).toInt(), 2);
    QVERIFY(!set.hasChanges()); // the deletion is committed in the copy
    const auto &shown = scriptDialogs().shown;
    // Both clicks must have asked, the cancelled one as well as the one that deleted.
    QCOMPARE(shown.size(), 2);
    for (const auto &question : shown) {
        QCOMPARE(question.text, QStringLiteral("Действительно удалить?"));
        QCOMPARE(question.title, QStringLiteral("Внимание!"));
        QCOMPARE(question.buttons, Buttons::OkCancel);
    }
}

void MypicbtnsTest::eachButtonHasAnIconAndNoCaption()
{
    // Neither rows nor Init() are needed here: names and icons have to be in place right after
    // construction.
    mypicbtns bar;
    QVector<QImage> looks;
    for (int b = 0; b < mypicbtns::buttonCount; ++b) {
        QToolButton *button = bar.button(mypicbtns::Button(b));
        // Ties the enum to kButtonNames, on which buttonNamed and the step lists in buttonStates
        // depend.
        QCOMPARE(button->objectName(), kButtonNames[b]);
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        // Icons cannot be compared directly, so each is drawn at the same size and the pixels are
        // compared.
        const QImage look = button->icon().pixmap(24, 24).toImage();
        QVERIFY(!looks.contains(look)); // eleven different pictures
        looks << look;
    }
}

void MypicbtnsTest::windowActionsReplaceAndExtend()
{
    BarOnRows rig(3);
    auto &[window, set, bar] = rig;
    QStringList log;
    // The signal goes into the same log as the handlers, so the comparisons below check order as
    // well as occurrence.
    connect(bar, &mypicbtns::redisplayed, &window, [&] { log << QStringLiteral("redisplay"); });

    // The bar's move first, then the window's step.
    bar->setAction(mypicbtns::cmdNext, [&] {
        // ownAction runs the bar's built-in step from inside the replacement. The row moves from n
        // = 1 to n = 2 before the next line reads it, hence "refilter 2".
        bar->ownAction(mypicbtns::cmdNext);
        log << QStringLiteral("refilter %1").arg(set.value(QStringLiteral("n")).toInt());
    });
    bar->click(mypicbtns::cmdNext);
    // redisplayed comes once and after the handler has finished, so a window that listens to it
    // also sees the effect of the handler's own step.
    QCOMPARE(log, (QStringList{QStringLiteral("refilter 2"), QStringLiteral("redisplay")}));

    // The window's server work first, choosing by addmode, then the bar's save.
    log.clear();
    bar->setAction(mypicbtns::cmdSave, [&] {
        // addmode has to be read before ownAction, since the built-in save ends the adding mode.
        log << (bar->addmode() ? QStringLiteral("insert") : QStringLiteral("update"));
        bar->ownAction(mypicbtns::cmdSave);
    });
    bar->click(mypicbtns::cmdNew);
    set.setValue(QStringLiteral("ckorp"), QStringLiteral("9"));
    bar->click(mypicbtns::cmdSave);
    // The first "redisplay" belongs to New; "insert" and the second one belong to Save.
    QCOMPARE(log, (QStringList{QStringLiteral("redisplay"), QStringLiteral("insert"), QStringLiteral("redisplay")}));
    QVERIFY(!bar->editmode() && !set.hasChanges());
    QCOMPARE(set.count(), 4);

    // The window's own delete from the pieces: no question from the bar.
    bar->setAction(mypicbtns::cmdDelete, [&] {
        // Without ownAction the handler must do the whole job: delete, commit so that nothing
        // stays pending, then have the bar set its buttons for the new position.
        set.deleteCurrent();
        set.commit();
        bar->positionRule(true);
    });
    bar->click(mypicbtns::cmdDelete);
    QVERIFY(scriptDialogs().shown.isEmpty());
    QCOMPARE(set.count(), 3);
    // New and Save had left the fourth row current. With it deleted, the last of the three
    // remaining rows is current, so Next and End are off.
    QCOMPARE(testdb::enabledButtons(*bar), QStringLiteral("cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));

    // An empty action gives the button back to the bar.
    bar->setAction(mypicbtns::cmdDelete, {});
    bar->click(mypicbtns::cmdDelete);
    QCOMPARE(scriptDialogs().shown.size(), 1);

    // A window that enters editing itself.
    bar->setEditmode(true);
    bar->editingState();
    QCOMPARE(testdb::enabledButtons(*bar), QStringLiteral("cmdSave cmdUndo"));

    // Close closes the bar's window.
    window.show();
    // The window must really be on screen first, otherwise its being invisible after Close would
    // prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bar->click(mypicbtns::cmdClose);
    QVERIFY(!window.isVisible());
}

// Each row gives the server's answer and the chosen refusal policy, then the state expected after
// Save. The enums travel as int and are cast back in the test.
void MypicbtnsTest::saveCommitsOnlyWhatTheServerStored_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("onRefusal");
    QTest::addColumn<bool>("editingAfter");
    QTest::addColumn<QString>("valueAfter"); // ckorp of the current row
    QTest::addColumn<int>("rowsAfter");
    const int revert = int(OnRefusal::Revert), keep = int(OnRefusal::KeepEditing);
    QTest::newRow("new stored") << true << int(SaveAnswer::Stored) << revert << false << "9" << 4;
    // An invalid entry keeps the user in editing even though the policy is Revert, with the typed
    // "9" and the fourth row still there.
    QTest::newRow("new invalid") << true << int(SaveAnswer::Invalid) << revert << true << "9" << 4;
    // Reverting a new record drops the appended row. The last of the original three becomes
    // current, hence "3" and a count of 3.
    QTest::newRow("new refused, revert") << true << int(SaveAnswer::Refused) << revert << false << "3" << 3;
    QTest::newRow("new failed, keep") << true << int(SaveAnswer::Failed) << keep << true << "9" << 4;
    QTest::newRow("edit stored") << false << int(SaveAnswer::Stored) << keep << false << "9" << 3;
    // Reverting an edit restores the old value of the first row, "1", and the count is unaffected.
    QTest::newRow("edit refused, revert") << false << int(SaveAnswer::Refused) << revert << false << "1" << 3;
    QTest::newRow("edit failed, revert") << false << int(SaveAnswer::Failed) << revert << false << "1" << 3;
    QTest::newRow("edit refused, keep") << false << int(SaveAnswer::Refused) << keep << true << "9" << 3;
}

void MypicbtnsTest::saveCommitsOnlyWhatTheServerStored()
{
    QFETCH(bool, adding);
    QFETCH(int, answer);
    QFETCH(int, onRefusal);
    QFETCH(bool, editingAfter);
    QFETCH(QString, valueAfter);
    QFETCH(int, rowsAfter);

    BarOnRows rig(3);
    auto &[window, set, bar] = rig;
    QStringList log;
    // Takes three parts: the store step that returns the server's answer, the policy for a
    // refusal, and a step that runs afterwards with that answer.
    bar->setSaveAction(
        [&] {
            // The server sees the typed value before anything is committed locally.
            log << QStringLiteral("store %1 pending=%2").arg(set.value(QStringLiteral("ckorp")).toString()).arg(set.hasChanges());
            return SaveAnswer(answer);
        },
        OnRefusal(onRefusal), [&](SaveAnswer a) { log << QStringLiteral("after %1").arg(int(a)); });

    bar->click(adding ? mypicbtns::cmdNew : mypicbtns::cmdEdit);
    // Stands in for the user's typing and leaves a pending change for the store step to see.
    set.setValue(QStringLiteral("ckorp"), QStringLiteral("9"));
    bar->click(mypicbtns::cmdSave);

    // Store runs once, with the value still pending, and the follow-up step runs once after it.
    // This holds for refused and invalid answers too, not just for a stored one.
    QCOMPARE(log, (QStringList{QStringLiteral("store 9 pending=1"), QStringLiteral("after %1").arg(answer)}));
    QCOMPARE(bar->editmode(), editingAfter);
    // Save is on only in editing, where it heads the list. When browsing the list starts with an
    // earlier button, so the prefix is enough to tell the states apart.
    QCOMPARE(testdb::enabledButtons(*bar).startsWith(QStringLiteral("cmdSave")), editingAfter);
    QCOMPARE(set.count(), rowsAfter);
    QCOMPARE(set.value(QStringLiteral("ckorp")).toString(), valueAfter);
    // Committed only when stored: nothing pending after a stored save, the typed change
    // still pending while editing goes on, nothing after a revert.
    QCOMPARE(set.hasChanges(), editingAfter);
}

void MypicbtnsTest::setallpropTreatsControlsByKind()
{
    SampleWindow w;
    // Called by hand once for the initial lock. After this the clicks on Edit, Save, New and Undo
    // must update the controls by themselves.
    w.bar->setallprop();
    w.expectControls(false);
    w.bar->click(mypicbtns::cmdEdit);
    w.expectControls(true);
    w.bar->click(mypicbtns::cmdSave);
    w.expectControls(false);
    w.bar->click(mypicbtns::cmdNew);
    w.expectControls(true);
    w.bar->click(mypicbtns::cmdUndo);
    w.expectControls(false);

    // Given a container, only its controls change.
    w.bar->setEditmode(true);
    // Undo had locked the whole form. Changing the mode alone unlocks nothing: the pass over the
    // tabs frees pageBox and pageCombo, while box and combo outside stay locked.
    w.bar->setallprop(w.tabs);
    QVERIFY(!w.pageBox->isReadOnly());
    QVERIFY(w.pageCombo->isEnabled());
    QVERIFY(w.box->isReadOnly());
    QVERIFY(!w.combo->isEnabled());
}

void MypicbtnsTest::readOnlyCheckBoxCannotBeToggled()
{
    SampleWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.bar->setallprop();
    // Near the left edge at half height, so that the click lands on the check indicator.
    const QPoint onBox(8, w.check->height() / 2);
    QTest::mouseClick(w.check, Qt::LeftButton, {}, onBox);
    // The space key toggles a focused check box, so the lock has to hold for the keyboard as well
    // as the mouse.
    w.check->setFocus();
    QTest::keyClick(w.check, Qt::Key_Space);
    QVERIFY(!w.check->isChecked());
    w.bar->click(mypicbtns::cmdEdit);
    // In editing both ways work again: the click sets the mark and the space key clears it.
    QTest::mouseClick(w.check, Qt::LeftButton, {}, onBox);
    QVERIFY(w.check->isChecked());
    QTest::keyClick(w.check, Qt::Key_Space);
    QVERIFY(!w.check->isChecked());
}

void MypicbtnsTest::subWindowBarsActOnTheirOwnForm()
{
    QMdiArea area;
    // Builds one subwindow with a box and a bar, handing both back through the reference
    // parameters. The area owns the returned subwindow.
    const auto form = [&](QLineEdit *&box, mypicbtns *&bar) {
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        box = new QLineEdit;
        bar = new mypicbtns;
        layout->addWidget(box);
        layout->addWidget(bar);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area.addSubWindow(w);
        // Set on the subwindow as well as on the form inside it, so that closing deletes the frame
        // and the test can see it go.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return sub;
    };
    QLineEdit *box1, *box2;
    mypicbtns *bar1, *bar2;
    // QPointer becomes null when the subwindow is deleted, so the test can ask about it after
    // Close without touching a dead object.
    QPointer<QMdiSubWindow> sub1 = form(box1, bar1);
    QPointer<QMdiSubWindow> sub2 = form(box2, bar2);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // Both forms lie in the same top-level window, so the bar has to stop at its own subwindow and
    // not go up to the area.
    bar1->setallprop();
    QVERIFY(box1->isReadOnly());
    QVERIFY(!box2->isReadOnly()); // another window's box
    bar1->click(mypicbtns::cmdClose);
    // Deletion on close is deferred to the event loop, so this waits and retries instead of
    // checking at once.
    QTRY_VERIFY(sub1.isNull());
    QVERIFY(area.isVisible());
    QVERIFY(!sub2.isNull() && sub2->isVisible());
}

// Every button has its usual key, named in its tooltip; in a window of two bars the key
// presses the button of the bar beside the focused field; a key whose button is disabled is
// left to the window (Escape closes a dialog when there is nothing to undo).
void MypicbtnsTest::keysPressTheNearestBarsButtons()
{
    // A QDialog, because it closes on Escape by default, which the last step relies on.
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    RowSet rows[2] = {numbered(3), numbered(3)};
    QLineEdit *boxes[2];
    mypicbtns *bars[2];
    for (int i = 0; i < 2; ++i) {
        // Each pair of box and bar shares a panel, and this common parent is what makes one bar
        // nearer to a box than the other.
        auto *panel = new QWidget;
        auto *panelLayout = new QHBoxLayout(panel);
        boxes[i] = new QLineEdit;
        bars[i] = new mypicbtns;
        panelLayout->addWidget(boxes[i]);
        panelLayout->addWidget(bars[i]);
        layout->addWidget(panel);
        bars[i]->setRowSet(&rows[i]);
        bars[i]->Init();
    }
    QCOMPARE(bars[0]->button(mypicbtns::cmdSave)->toolTip(), QStringLiteral("Сохранить (Ctrl+S)"));
    QCOMPARE(bars[0]->button(mypicbtns::cmdNew)->toolTip(), QStringLiteral("Новая запись (Ctrl+N)"));
    QCOMPARE(bars[0]->button(mypicbtns::cmdUndo)->toolTip(), QStringLiteral("Отменить (Esc)"));
    // The accessible name leaves out the key that the tooltip shows in brackets.
    QCOMPARE(bars[0]->button(mypicbtns::cmdSave)->accessibleName(), QStringLiteral("Сохранить"));
    window.show();
    // Key shortcuts and focus work only in an active window, so being exposed would not be enough
    // here.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    boxes[1]->setFocus();
    // Alt+Down stands for Next: the second set moves from index 0 to 1 while the first stays at 0.
    QTest::keyClick(boxes[1], Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(rows[1].current(), 1);
    QCOMPARE(rows[0].current(), 0);
    boxes[0]->setFocus();
    QTest::keyClick(boxes[0], Qt::Key_End, Qt::AltModifier);
    QCOMPARE(rows[0].current(), 2);
    QCOMPARE(rows[1].current(), 1);
    QTest::keyClick(boxes[0], Qt::Key_F2);
    QVERIFY(bars[0]->editmode());
    QVERIFY(!bars[1]->editmode());
    // F2 has just started editing, so Undo is enabled and takes this Escape. The dialog stays
    // open; the next Escape finds Undo disabled and closes it.
    QTest::keyClick(boxes[0], Qt::Key_Escape);
    QVERIFY(!bars[0]->editmode());
    QVERIFY(window.isVisible());
    QTest::keyClick(boxes[0], Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void MypicbtnsTest::gridCompanionFollowsAndRefuses()
{
    RowSet set = numbered(3);
    GridWithBar f(set, {{QStringLiteral("n"), QStringLiteral("N")}, {QStringLiteral("ckorp"), QStringLiteral("Корпус")}});
    QWidget &window = f.window;
    RowSetGrid *grid = f.grid;
    mypicbtns *bar = f.bar;
    bar->setallprop();
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // grid itself. The cell must be scrolled into view.
    const auto clickCell = [&](int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };

    // Browsing: the grid's move makes the row current and applies the position rule.
    clickCell(2, 0);
    QCOMPARE(set.current(), 2);
    QCOMPARE(testdb::enabledButtons(*bar), QStringLiteral("cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    // The other direction: a move by the bar has to carry the grid's current cell along.
    bar->click(mypicbtns::cmdTop);
    QCOMPARE(grid->currentIndex().row(), 0);

    // Editing: another row is refused, another column of the row allowed.
    bar->click(mypicbtns::cmdEdit);
    QVERIFY(!grid->isReadOnly());
    clickCell(1, 0);
    // Both sides are checked after a refused click, since the set and the grid's highlight could
    // otherwise drift apart.
    QCOMPARE(set.current(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
    // The arrow key reaches the grid by another path than the mouse and must be refused in the
    // same way.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex().row(), 0);
    clickCell(0, 1);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
    QCOMPARE(testdb::enabledButtons(*bar), QStringLiteral("cmdSave cmdUndo"));

    // A new row is made current by the bar even while the grid is editable.
    bar->click(mypicbtns::cmdUndo);
    bar->click(mypicbtns::cmdNew);
    // Three rows were there, so the new one has index 3. The refusal must apply to the user's
    // moves and not to this one made by the bar.
    QCOMPARE(grid->currentIndex().row(), 3);
    clickCell(0, 0);
    QCOMPARE(set.current(), 3);
    bar->click(mypicbtns::cmdUndo);
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->currentIndex().row(), 2);
    // With editing over, the same click that was refused a moment ago moves the row again.
    clickCell(0, 0);
    QCOMPARE(set.current(), 0);
}

void MypicbtnsTest::cellBeingTypedIsKeptBySave()
{
    RowSet set = numbered(1);
    GridWithBar f(set, {{QStringLiteral("ckorp"), QStringLiteral("Корпус"), 75, false, true}});
    QWidget &window = f.window;
    RowSetGrid *grid = f.grid;
    mypicbtns *bar = f.bar;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The grid is read-only outside editing, so the cell can be opened only after Edit.
    bar->click(mypicbtns::cmdEdit);
    grid->setFocus();
    grid->edit(grid->model()->index(0, 0));
    // The cell editor takes the focus when it opens, which is how it is found here. If no line
    // edit has the focus, the check below ends the test.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selects the old "1" so that typing replaces it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("k12"));
    QCOMPARE(editor->text(), QStringLiteral("K12")); // upper-case input
    // The editor is still open and its text has not been confirmed by Enter or by leaving the
    // cell. Save itself has to bring "K12" into the row before committing.
    bar->click(mypicbtns::cmdSave);
    QCOMPARE(set.value(QStringLiteral("ckorp")).toString(), QStringLiteral("K12"));
    QVERIFY(!set.hasChanges());
    QVERIFY(grid->isReadOnly());
}

// Creates the QApplication and runs the private slots. The moc output is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MypicbtnsTest)
#include "test_mypicbtns.moc"
