// The buildings list "Корпуса и этажи" against the server: the grid, Save and Delete with
// the building each leaves current, refusals shown only by the list read again, the floor
// spinner's limits, and the layout button opening the editor only while browsing.
#include "core/fields/korpstat.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "widgets/windowarea.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmkorpstat_cs.h"
#include "windows/frmvvodkomn_cs.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace fields;

namespace {
// The spinner of a cell being edited, which has the focus itself or through its text box.
QSpinBox *openSpinner()
{
    // With no focus this is null, and so is the result. A plain text editor also ends in null,
    // because its parent is not a spinner; typeCell relies on that to tell the two kinds of editor
    // apart.
    QWidget *editor = QApplication::focusWidget();
    if (auto *spin = qobject_cast<QSpinBox *>(editor))
        return spin;
    return editor ? qobject_cast<QSpinBox *>(editor->parentWidget()) : nullptr;
}

// Joins the grid's rows as code:floors pairs in display order, for example "2:2 3:2 4:1". The
// format is the same as that of stored(), so one expected string can be held against both the
// screen and the table. An empty grid gives an empty string.
QString shownRows(const FrmKorpstat &w)
{
    QStringList rows;
    const QAbstractItemModel *m = w.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->index(r, 0).data().toString() + u':' + m->index(r, 1).data(Qt::EditRole).toString();
    return rows.join(u' ');
}
} // namespace

// Qt Test runs init before and cleanup after each test, and once more for each row of a _data
// function, so every case starts from the same three buildings. The forms are locals holding a raw
// pointer to the desk connection, so they are gone before cleanup stops the database.
class KorpstatTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheStoredBuildings();
    void newBuildingSortingFirstBecomesCurrent();
    void editedCodeAndFloorsAreStored();
    void namedBuildingKept();
    void storedFloorsKeptWhenTheSpinnerOpens();
    void refusedSaveShowsWhatIsStored_data();
    void refusedSaveShowsWhatIsStored();
    void buildingWithoutCodeIsNotSent();
    void deleteLeavesTheNextCurrent_data();
    void deleteLeavesTheNextCurrent();
    void failedDeleteLeavesTheFirstCurrent();
    void spinnerStaysWithinOneAndTwo();
    void onlyTheEditedRowsSpinnerLooksLive();
    void layoutButtonOpensTheEditorOnlyWhileBrowsing();
    void menuOpensOneWindow();

private:
    // Types a value into a cell of the current row as the clerk does, in the cell's editor.
    void typeCell(FrmKorpstat &w, const QString &field, const QVariant &value);
    // Goes through the bar's own click, so a test needs no mouse position.
    void click(FrmKorpstat &w, mypicbtns::Button b) { w.bar()->click(b); }
    QString stored();

    testdb::DeskDatabase m_f;
};

void KorpstatTest::init()
{
    // The script is shared by all tests; answers or recorded dialogs left from the previous one
    // would spoil the checks on shown.
    scriptDialogs() = ScriptedDialogs();
    // Inserted out of code order on purpose: "2:2 3:2 4:1" in the grid then proves that the list
    // is sorted by code and not shown as inserted.
    QVERIFY(m_f.start(QStringLiteral("INSERT INTO korpstat (ckorp, netag) VALUES ('2', 2), ('4', 1), ('3', 2);")));
}

void KorpstatTest::cleanup()
{
    m_f.stop();
}

// Reads the table itself and not the form's list, so a change that reached only the screen, or
// only the server, shows up when this is compared beside shownRows().
QString KorpstatTest::stored()
{
    QStringList rows;
    const db::ResultSet r = m_f.desk->exec(QStringLiteral("SELECT ckorp, netag FROM korpstat ORDER BY ckorp")).first();
    for (int i = 0; i < r.size(); ++i)
        rows << r.value(i, QStringLiteral("ckorp")).toString() + u':' + r.value(i, QStringLiteral("netag")).toString();
    return rows.join(u' ');
}

// Needs the form in edit mode, as the grid is read-only while browsing; callers click cmdNew or
// cmdEdit first. The editor is found through the keyboard focus, so the window must be active too.
void KorpstatTest::typeCell(FrmKorpstat &w, const QString &field, const QVariant &value)
{
    RowSetGrid *grid = w.grid();
    // The row comes from the list and the column from the field's name, so callers depend on
    // neither the grid's selection nor its column order.
    const QModelIndex cell = grid->model()->index(w.list().rows().current(), grid->rowSetModel()->columnOf(field));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    if (QSpinBox *spin = openSpinner()) {
        // QSpinBox clamps a value outside its range, so a number above the maximum would arrive as
        // the maximum.
        spin->setValue(value.toInt());
    } else {
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        // Without the selection the typed keys would be added to the old code instead of replacing
        // it.
        line->selectAll();
        QTest::keyClicks(line, value.toString());
    }
    // Ends this edit before returning, since the next typeCell call finds its own editor by focus
    // alone.
    grid->finishEditing();
}

void KorpstatTest::showsTheStoredBuildings()
{
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A picture of the window is saved only when the variable names a directory; the checks are
    // the same either way.
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w.grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmkorpstat.png");
    QCOMPARE(w.objectName(), QStringLiteral("FRMKORPSTAT_CS"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Корпуса и этажи"));
    QCOMPARE(shownRows(w), QStringLiteral("2:2 3:2 4:1"));
    QCOMPARE(w.list().rows().current(), 0);
    QCOMPARE(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Корпус"));
    QCOMPARE(w.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Этажей"));
    QCOMPARE(w.grid()->columnWidth(0), 75);
    QCOMPARE(w.grid()->columnWidth(1), 75);
    QCOMPARE(w.grid()->rowHeight(2), 25);
    QVERIFY(w.grid()->verticalHeader()->isHidden());
    QVERIFY(w.grid()->isReadOnly());
    // Every button stays on the bar in every state; the ones that do not apply are disabled, not
    // hidden.
    for (int b = 0; b < mypicbtns::buttonCount; ++b)
        QVERIFY(w.bar()->button(mypicbtns::Button(b))->isVisible());
    // The first row is current, so cmdTop and cmdBack are missing, and cmdSave and cmdUndo are
    // missing because nothing is being edited.
    QCOMPARE(testdb::enabledButtons(*w.bar()), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    QCOMPARE(w.layoutButton()->text(), QStringLiteral("Размещение комнат в корпусе"));
    QVERIFY(w.layoutButton()->y() > w.grid()->geometry().bottom());
    QCOMPARE(w.bar()->button(mypicbtns::cmdSave)->accessibleName(), QStringLiteral("Сохранить"));
    // The grid companion: a row chosen in the grid becomes current and the bar follows.
    w.grid()->setCurrentIndex(w.grid()->model()->index(2, 0));
    QCOMPARE(w.list().rows().current(), 2);
    QCOMPARE(testdb::enabledButtons(*w.bar()), QStringLiteral("cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    // cmdLocate does nothing here.
    click(w, mypicbtns::cmdLocate);
    QCOMPARE(w.list().rows().current(), 2);
    QVERIFY(scriptDialogs().shown.isEmpty());
}

void KorpstatTest::newBuildingSortingFirstBecomesCurrent()
{
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    // Starting from the last row makes the later check meaningful: the current row has to move
    // from index 2 to index 0, which cannot come from staying put.
    click(w, mypicbtns::cmdEnd);
    click(w, mypicbtns::cmdNew);
    QVERIFY(!w.grid()->isReadOnly());
    QCOMPARE(testdb::enabledButtons(*w.bar()), QStringLiteral("cmdSave cmdUndo"));
    QCOMPARE(w.list().rows().value(korpstat::netag).toInt(), 1); // the table's default
    typeCell(w, korpstat::ckorp, QStringLiteral("1"));
    typeCell(w, korpstat::netag, 2);
    click(w, mypicbtns::cmdSave);
    QCOMPARE(stored(), QStringLiteral("1:2 2:2 3:2 4:1"));
    QCOMPARE(shownRows(w), QStringLiteral("1:2 2:2 3:2 4:1"));
    QCOMPARE(w.list().rows().current(), 0);
    // The grid keeps a current index of its own, which must follow the list's current row after
    // the new building is sorted in.
    QCOMPARE(w.grid()->currentIndex().row(), 0);
    QVERIFY(w.grid()->isReadOnly());
    QVERIFY(!w.bar()->editmode());
    QCOMPARE(testdb::enabledButtons(*w.bar()), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    // The column widths set when the window opened must outlast the save.
    QCOMPARE(w.grid()->columnWidth(0), 75);
    QCOMPARE(w.grid()->columnWidth(1), 75);
    QVERIFY(!w.list().rows().hasChanges());
    QVERIFY(scriptDialogs().shown.isEmpty());
}

// A building that rooms, stays or booking lines name keeps its code and its row: it is told
// what names it.
void KorpstatTest::namedBuildingKept()
{
    // One room and one stay in building "4" and no booking line, which gives the counts 1, 1, 0 in
    // the expected messages. The rows must be there before the rename and the delete are tried.
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, x, y) VALUES ('4', '401', 1, 25); "
                                        "INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES "
                                        "(1, '2026-07-01 14:00:00', '2026-07-05 12:00:00', '4', '401');")));
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    click(w, mypicbtns::cmdEnd); // "4"
    click(w, mypicbtns::cmdEdit);
    typeCell(w, korpstat::ckorp, QStringLiteral("5"));
    click(w, mypicbtns::cmdSave);
    QCOMPARE(testdb::shownTexts(), QStringList{buildingInUseText("4", 1, 1, 0, QStringLiteral("не переименован"))});
    // Drops the refusal of the rename, so that the next comparison sees only the dialogs of the
    // delete.
    scriptDialogs().shown.clear();
    scriptDialogs().answers = {Answer::Ok};
    // Makes "4" current again whichever row the refused save left.
    click(w, mypicbtns::cmdEnd);
    click(w, mypicbtns::cmdDelete);
    QCOMPARE(testdb::shownTexts(),
             (QStringList{"Действительно удалить?", buildingInUseText("4", 1, 1, 0, QStringLiteral("не удален"))}));
    QCOMPARE(stored(), QStringLiteral("2:2 3:2 4:1"));
}

void KorpstatTest::editedCodeAndFloorsAreStored()
{
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    click(w, mypicbtns::cmdEnd); // "4", one floor
    click(w, mypicbtns::cmdEdit);
    // The trailing blank is typed on purpose; the code is expected back as "0". It also sorts
    // before "2", so the edited building moves from the last row to the first.
    typeCell(w, korpstat::ckorp, QStringLiteral("0 "));
    typeCell(w, korpstat::netag, 2);
    click(w, mypicbtns::cmdSave);
    QCOMPARE(stored(), QStringLiteral("0:2 2:2 3:2"));
    QCOMPARE(w.list().rows().current(), 0); // found again by its new code
    QCOMPARE(w.list().rows().value(korpstat::ckorp).toString(), QStringLiteral("0"));
}

void KorpstatTest::refusedSaveShowsWhatIsStored_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("code");
    // The code of the building expected to be current after the refusal.
    QTest::addColumn<QString>("current");
    // A duplicate code: the new row is gone, the last building current.
    QTest::newRow("new with a code in use") << true << "2" << "4";
    // An edited code taken by another: the building keeps its stored values and stays current.
    QTest::newRow("edited to a code in use") << false << "2" << "3";
}

void KorpstatTest::refusedSaveShowsWhatIsStored()
{
    QFETCH(bool, adding);
    QFETCH(QString, code);
    QFETCH(QString, current);
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    // Starting on "3" separates the outcomes: jumping to the first row would give "2", staying
    // gives "3" and going to the last gives "4".
    click(w, mypicbtns::cmdNext); // "3"
    click(w, adding ? mypicbtns::cmdNew : mypicbtns::cmdEdit);
    typeCell(w, korpstat::ckorp, code);
    // A second changed field shows whether anything of the refused row got through: in the editing
    // case a partial save would read "3:1" instead of "3:2".
    typeCell(w, korpstat::netag, 1);
    click(w, mypicbtns::cmdSave);
    QCOMPARE(stored(), QStringLiteral("2:2 3:2 4:1"));
    QCOMPARE(shownRows(w), QStringLiteral("2:2 3:2 4:1"));
    QCOMPARE(w.list().rows().value(korpstat::ckorp).toString(), current);
    QVERIFY(!w.bar()->editmode());
    QVERIFY(w.grid()->isReadOnly());
    QCOMPARE(testdb::shownTexts(), QStringList{kDuplicateBuilding}); // and the list shows what is stored
}

void KorpstatTest::buildingWithoutCodeIsNotSent()
{
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    click(w, mypicbtns::cmdNew);
    // A code of blanks only counts as no code.
    typeCell(w, korpstat::ckorp, QStringLiteral("   "));
    click(w, mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Введите код корпуса!"));
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
    // Unlike a duplicate code, which ends the edit, a missing code leaves the form in edit mode so
    // that the clerk can go on typing.
    QVERIFY(w.bar()->editmode());
    QCOMPARE(stored(), QStringLiteral("2:2 3:2 4:1"));
    // The unsaved row exists only in the form, and cmdUndo has to take it out of the grid again.
    click(w, mypicbtns::cmdUndo);
    QCOMPARE(shownRows(w), QStringLiteral("2:2 3:2 4:1"));
}

void KorpstatTest::deleteLeavesTheNextCurrent_data()
{
    // SQL run before the form opens; when empty, the three buildings from init are used.
    QTest::addColumn<QString>("buildings"); // stored before, besides none
    QTest::addColumn<int>("row");           // the row deleted
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("first") << "" << 0 << "3:2 4:1" << "3" << "cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose";
    // Deleting "3" makes "4" current, and as that is now the last row, cmdNext and cmdEnd are
    // disabled.
    QTest::newRow("middle") << "" << 1 << "2:2 4:1" << "4" << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose";
    // There is no row after the deleted one, so the one before it becomes current.
    QTest::newRow("last in code order") << "" << 2 << "2:2 3:2" << "3"
                                        << "cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose";
    // With the list empty there is no current code, and only cmdNew and cmdClose remain enabled.
    QTest::newRow("the only one") << "DELETE FROM korpstat WHERE ckorp <> '3';" << 0 << "" << "" << "cmdNew cmdClose";
}

void KorpstatTest::deleteLeavesTheNextCurrent()
{
    QFETCH(QString, buildings);
    QFETCH(int, row);
    QFETCH(QString, left);
    QFETCH(QString, current);
    QFETCH(QString, enabled);
    if (!buildings.isEmpty())
        QVERIFY(m_f.db->runSql(buildings));
    // Rooms of another building stay.
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, x, y) VALUES ('9', '901', 1, 25);")));
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    w.grid()->setCurrentIndex(w.grid()->model()->index(row, 0));
    const QString before = stored();
    // Answers the first question only; a cancelled delete must change neither the table nor the
    // current row.
    scriptDialogs().answers = {Answer::Cancel};
    click(w, mypicbtns::cmdDelete);
    QCOMPARE(stored(), before);
    QCOMPARE(w.list().rows().current(), row);

    // No answer is scripted for this second question, and the test counts on it being taken as
    // consent.
    click(w, mypicbtns::cmdDelete);
    QCOMPARE(scriptDialogs().shown.size(), 2);
    QCOMPARE(scriptDialogs().shown[1].text, QStringLiteral("Действительно удалить?"));
    QCOMPARE(scriptDialogs().shown[1].title, QStringLiteral("Внимание!"));
    QVERIFY(scriptDialogs().shown[1].buttons == Buttons::OkCancel);
    QCOMPARE(stored(), left);
    QCOMPARE(shownRows(w), left);
    QCOMPARE(w.list().rows().value(korpstat::ckorp).toString(), current);
    QCOMPARE(testdb::enabledButtons(*w.bar()), enabled);
    QCOMPARE(w.grid()->columnWidth(1), 75);
    QCOMPARE(m_f.desk->exec(QStringLiteral("SELECT COUNT(*) FROM korpus")).first().rows.value(0).value(0).toInt(), 1);
}

void KorpstatTest::failedDeleteLeavesTheFirstCurrent()
{
    // SQLSTATE 45000 is the general state for errors raised by user code. Raised before the
    // delete, it keeps the row, and its message text is what the clerk is expected to see.
    QVERIFY(m_f.db->runSql(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON korpstat FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'отказ';")));
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    // Starts on the last row, so ending at index 0 shows that a failed delete moves to the first
    // building rather than keeping its place.
    click(w, mypicbtns::cmdEnd);
    click(w, mypicbtns::cmdDelete);
    QCOMPARE(testdb::shownTexts(), (QStringList{"Действительно удалить?", "отказ"})); // the server's own text
    QCOMPARE(stored(), QStringLiteral("2:2 3:2 4:1"));
    QCOMPARE(shownRows(w), QStringLiteral("2:2 3:2 4:1"));
    QCOMPARE(w.list().rows().current(), 0);
    QCOMPARE(testdb::enabledButtons(*w.bar()), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
}

// Three floors stored by another client: opening the spinner and saving without a change
// stores three again, never the spinner's top.
void KorpstatTest::storedFloorsKeptWhenTheSpinnerOpens()
{
    QVERIFY(m_f.db->runSql(QStringLiteral("UPDATE korpstat SET netag = 3 WHERE ckorp = '4';")));
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    click(w, mypicbtns::cmdEnd);
    click(w, mypicbtns::cmdEdit);
    const QModelIndex cell = w.grid()->model()->index(w.list().rows().current(), 1);
    w.grid()->setCurrentIndex(cell);
    w.grid()->edit(cell);
    QVERIFY(openSpinner());
    // Saves while the spinner is still open. If its range of 1 to 2 were forced on the untouched
    // value, the last building would be stored as "4:2".
    click(w, mypicbtns::cmdSave);
    QCOMPARE(stored(), QStringLiteral("2:2 3:2 4:3"));
}

void KorpstatTest::spinnerStaysWithinOneAndTwo()
{
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Edits the current row, reads the limits of its spinner, tries a value that is too large and
    // saves. Returns "1-2", or "none" when no spinner opened, so that the comparison fails with a
    // readable text.
    const auto spinnerLimits = [&] {
        click(w, mypicbtns::cmdEdit);
        const QModelIndex cell = w.grid()->model()->index(w.list().rows().current(), 1);
        w.grid()->setCurrentIndex(cell);
        w.grid()->edit(cell);
        QSpinBox *spin = openSpinner();
        const QString limits = spin ? QString::number(spin->minimum()) + u'-' + QString::number(spin->maximum()) : "none";
        if (spin)
            spin->setValue(7); // beyond the range: the spinner keeps 2
        click(w, mypicbtns::cmdSave);
        return limits;
    };
    // Each round adds a building and deletes the first, so the limits are checked again after the
    // list has changed. The codes go from 2, 3, 4 to 3, 4, 90, then 4, 90, 91, then 90, 91, 92;
    // the list never runs empty.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(spinnerLimits(), QStringLiteral("1-2"));
        click(w, mypicbtns::cmdNew);
        typeCell(w, korpstat::ckorp, QStringLiteral("9") + QString::number(round));
        click(w, mypicbtns::cmdSave);
        click(w, mypicbtns::cmdTop);
        click(w, mypicbtns::cmdDelete);
    }
    QCOMPARE(spinnerLimits(), QStringLiteral("1-2"));
    // The 7 set in each call must not have reached any row.
    for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
        QVERIFY(w.grid()->model()->index(r, 1).data(Qt::EditRole).toInt() <= 2);
}

// While a row is edited the clerk cannot change another row, so only that row's spinner is
// drawn enabled: its text box has the base colour, the other rows' the greyed one.
void KorpstatTest::onlyTheEditedRowsSpinnerLooksLive()
{
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The middle row is edited, so there is an idle row both above and below to compare with.
    click(w, mypicbtns::cmdNext);
    click(w, mypicbtns::cmdEdit);
    RowSetGrid *grid = w.grid();
    const QImage picture = grid->viewport()->grab().toImage();
    const auto fieldColour = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        // A point a little inside the left edge at mid-height, meant to fall on the background of
        // the spinner's text box.
        return picture.pixelColor(cell.left() + 6, cell.center().y());
    };
    const QColor live = grid->palette().color(QPalette::Active, QPalette::Base);
    QCOMPARE(fieldColour(1), live);
    QVERIFY(fieldColour(0) != live);
    QVERIFY(fieldColour(2) != live);
    click(w, mypicbtns::cmdUndo);
}

void KorpstatTest::layoutButtonOpensTheEditorOnlyWhileBrowsing()
{
    FrmKorpstat w(m_f.desk.get());
    QVERIFY(testdb::showActive(w));
    QString opened;
    bool maximised = false;
    // Clicks the layout button and records the title of the window that opens. The title is
    // cleared first, so an empty one afterwards means that nothing opened.
    const auto clickLayout = [&] {
        opened.clear();
        // Set up before the click, because a modal window can hold click() until it is closed.
        testdb::onNextDialog<QWidget>(nullptr, [&](QWidget *modal) {
            opened = modal->windowTitle();
            maximised = modal->isMaximized();
        });
        w.layoutButton()->click();
        QCoreApplication::processEvents(); // the timer fires here when nothing opened
    };
    click(w, mypicbtns::cmdNew);
    clickLayout();
    QCOMPARE(opened, QString());
    click(w, mypicbtns::cmdUndo);
    click(w, mypicbtns::cmdEdit);
    clickLayout();
    QCOMPARE(opened, QString());
    click(w, mypicbtns::cmdUndo);

    // Undo may leave another row current; going to the top and one down makes it "3", the number
    // expected in the editor's title.
    click(w, mypicbtns::cmdTop);
    click(w, mypicbtns::cmdNext);
    clickLayout();
    QCOMPARE(opened, QStringLiteral("Размещение комнат в корпусе № 3 Ins-добавить, Del-удалить, мышь-редактировать"));
    QVERIFY(maximised);
}

void KorpstatTest::menuOpensOneWindow()
{
    // frmkorpstat_cs() takes no arguments, so the connection is put in the globals before the
    // call.
    globals().gnsoed = m_f.desk.get();
    frmkorpstat_cs();
    QWidget *open = FormRef(QStringLiteral("FRMKORPSTAT_CS"));
    QVERIFY(open);
    frmkorpstat_cs();
    // The second call must bring back the same window, not a new one under the same name.
    QCOMPARE(FormRef(QStringLiteral("FRMKORPSTAT_CS")), open);
    int windows = 0;
    // Counts by object name among visible windows only; each match adds one, so a second window
    // would give 2 even if FormRef still returned the first.
    for (QWidget *top : QApplication::topLevelWidgets())
        windows += top->objectName() == QStringLiteral("FRMKORPSTAT_CS") && top->isVisible();
    QCOMPARE(windows, 1);
    open->close();
    // The global is a plain pointer to the fixture's connection, which cleanup stops next, so it
    // must not outlive this test.
    globals().gnsoed = nullptr;
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(KorpstatTest)
#include "test_korpstat.moc"
