// A row set in a grid: columns by field, shown texts, read-only columns, hidden columns,
// header clicks, and the spinner, drop-down list and check box of a column.
#include "testsupport.h"

#include "core/proc_cs.h"
#include "core/rowset.h"
#include "widgets/rowsetgrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The fixture of these tests: two row sets and a grid bound to them. A test changes values through
// the grid's model or through an open editor and then reads them from curput, so both ends of the
// binding are checked. The grid is handed the addresses of both row sets. Members are destroyed in
// reverse order, so the grid goes first; keep it declared last.
struct Vouchers {
    RowSet curput{QStringLiteral("curput"),
                  {Field::integer(QStringLiteral("pnid")), Field::text(QStringLiteral("cnomer"), 10),
                   Field::date(QStringLiteral("ddp")), Field::moment(QStringLiteral("ttp")),
                   Field::integer(QStringLiteral("ntip")), Field::flag(QStringLiteral("lotrtalon")),
                   Field::decimal(QStringLiteral("price"))}};
    // The names behind the ntip codes. nkod is an integer like ntip, so a code found in one can be
    // looked up in the other.
    RowSet curtipus{QStringLiteral("curtipus"), {Field::text(QStringLiteral("ctip"), 30), Field::integer(QStringLiteral("nkod"))}};
    RowSetGrid grid;

    Vouchers()
    {
        // Codes start at 1 but list positions at 0, so a test would notice one taken for the
        // other: code 2, СОЦСТРАХ, stands at position 1.
        curtipus.appendRow({{QStringLiteral("ctip"), QStringLiteral("ПЛАТНАЯ")}, {QStringLiteral("nkod"), 1}});
        curtipus.appendRow({{QStringLiteral("ctip"), QStringLiteral("СОЦСТРАХ")}, {QStringLiteral("nkod"), 2}});
        // Row 0 has a value in every field, while row 1 has only its pnid. Tests take row 0 for
        // shown texts and edits, and row 1 for nulls and for edits that must not land.
        curput.appendRow({{QStringLiteral("pnid"), 7},
                          {QStringLiteral("cnomer"), QStringLiteral("А-1")},
                          {QStringLiteral("ddp"), QDate(2016, 1, 5)},
                          {QStringLiteral("ttp"), wallClock(QDate(2016, 1, 5), QTime(9, 5))},
                          {QStringLiteral("ntip"), 2},
                          {QStringLiteral("lotrtalon"), true},
                          {QStringLiteral("price"), 1500}});
        curput.appendRow({{QStringLiteral("pnid"), 8}});
        // Appending moves the current row, so it is put back to row 0, which the tests of the
        // editable grid count on.
        curput.first();
        // Buffering starts after the rows are in, so they are the old state that edits are
        // measured against: once А-1 is changed to Б-2, oldValue still gives А-1.
        curput.setBuffered(true);
        // Width 0 hides the column. It still has its place in the model, which therefore has seven
        // columns, and the first shown one is number 1.
        GridColumn hidden{QStringLiteral("pnid"), QString(), 0};
        // The two flags at the end are read-only and upper case: this column may be edited, and
        // what is typed is stored in capitals.
        GridColumn number{QStringLiteral("cnomer"), QStringLiteral("Номер"), 80, false, true};
        GridColumn arrival{QStringLiteral("ddp"), QStringLiteral("Дата приезда"), 90};
        GridColumn moment{QStringLiteral("ttp"), QStringLiteral("Время приезда"), 130, true};
        GridColumn type{QStringLiteral("ntip"), QStringLiteral("Тип"), 100};
        // A list column needs all four settings: the row set to search, the field holding the code
        // and the field holding the name. For ntip 2 the row with nkod 2 supplies the shown text.
        type.editor = GridColumn::Editor::List;
        type.list = &curtipus;
        type.listCode = QStringLiteral("nkod");
        type.listName = QStringLiteral("ctip");
        GridColumn coupon{QStringLiteral("lotrtalon"), QStringLiteral("Отр. талон")};
        coupon.editor = GridColumn::Editor::CheckBox;
        GridColumn price{QStringLiteral("price"), QStringLiteral("Цена"), 70};
        grid.bind(&curput, {hidden, number, arrival, moment, type, coupon, price});
        grid.resize(700, 200);
    }

    QModelIndex cell(int row, const QString &field) const
    {
        // Going by field name keeps most checks independent of the column order given to bind.
        return grid.model()->index(row, grid.rowSetModel()->columnOf(field));
    }
    QString text(int row, const QString &field) const { return cell(row, field).data().toString(); }
};
} // namespace

class RowSetGridTest : public QObject {
    Q_OBJECT

private slots:
    void columnsShowTheirFields();
    void readOnlyGridAndColumns();
    void headerClickNamesTheField();
    void listAndCheckBoxColumns();
    void typedCellsTakeTheFieldType_data();
    void typedCellsTakeTheFieldType();
    void spinnerKeepsItsRange();
    void refreshFollowsTheRowSet();
    void editableGridEditsOnlyItsCurrentRow();
    void columnOfAMissingFieldIsHarmless();
    void tabLeavesTheGrid_data();
    void tabLeavesTheGrid();
};

void RowSetGridTest::columnsShowTheirFields()
{
    Vouchers v;
    QCOMPARE(v.grid.model()->columnCount(), 7);
    QCOMPARE(v.grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Номер"));
    QVERIFY(v.grid.isColumnHidden(0));
    QCOMPARE(v.grid.columnWidth(1), 80);
    QCOMPARE(v.text(0, QStringLiteral("cnomer")), QStringLiteral("А-1"));
    QCOMPARE(v.text(0, QStringLiteral("ddp")), QStringLiteral("05.01.2016"));
    QCOMPARE(v.text(0, QStringLiteral("ttp")), QStringLiteral("05.01.2016 09:05:00"));
    // The value was appended as the integer 1500; the decimal field shows it with two places.
    QCOMPARE(v.text(0, QStringLiteral("price")), QStringLiteral("1500.00"));
    QCOMPARE(v.text(0, QStringLiteral("ntip")), QStringLiteral("СОЦСТРАХ"));
    // The name is for display only. The edit role still gives the code, and the code is what the
    // row set stores.
    QCOMPARE(v.cell(0, QStringLiteral("ntip")).data(Qt::EditRole).toInt(), 2);
    for (const QString &field : {QStringLiteral("cnomer"), QStringLiteral("ddp"), QStringLiteral("ttp"),
                                 QStringLiteral("ntip"), QStringLiteral("price")})
        QCOMPARE(v.text(1, field), QString()); // null shows as empty text
}

void RowSetGridTest::readOnlyGridAndColumns()
{
    Vouchers v;
    // Editing is refused in three places: no trigger opens an editor, the flags deny it, and
    // setData returns false. The last matters for code that calls the model directly without
    // asking for the flags.
    QVERIFY(v.grid.isReadOnly());
    QCOMPARE(v.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(v.cell(0, QStringLiteral("cnomer")).flags() & Qt::ItemIsEditable));
    QVERIFY(!v.grid.model()->setData(v.cell(0, QStringLiteral("cnomer")), QStringLiteral("Б-2")));

    // Opening the grid does not open a column that is read-only by itself: ttp still refuses both
    // the flag and setData.
    v.grid.setReadOnly(false);
    QVERIFY(v.cell(0, QStringLiteral("cnomer")).flags() & Qt::ItemIsEditable);
    QVERIFY(!(v.cell(0, QStringLiteral("ttp")).flags() & Qt::ItemIsEditable)); // read-only column
    QVERIFY(!v.grid.model()->setData(v.cell(0, QStringLiteral("ttp")), QStringLiteral("01.01.2000 00:00:00")));
    QVERIFY(v.grid.model()->setData(v.cell(0, QStringLiteral("cnomer")), QStringLiteral("б-2")));
    QCOMPARE(v.curput.value(0, QStringLiteral("cnomer")).toString(), QStringLiteral("Б-2")); // upper case
    QCOMPARE(v.curput.oldValue(0, QStringLiteral("cnomer")).toString(), QStringLiteral("А-1"));

    // A column's own setting can be changed after bind, in both directions, while the grid stays
    // editable.
    v.grid.setColumnReadOnly(QStringLiteral("cnomer"), true);
    QVERIFY(!(v.cell(0, QStringLiteral("cnomer")).flags() & Qt::ItemIsEditable));
    v.grid.setColumnReadOnly(QStringLiteral("ttp"), false);
    QVERIFY(v.cell(0, QStringLiteral("ttp")).flags() & Qt::ItemIsEditable);
}

void RowSetGridTest::headerClickNamesTheField()
{
    Vouchers v;
    v.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.grid));
    QSignalSpy clicks(&v.grid, &RowSetGrid::headerClicked);
    QHeaderView *header = v.grid.horizontalHeader();
    const int column = v.grid.rowSetModel()->columnOf(QStringLiteral("ddp"));
    // The section's middle, in viewport coordinates. Near an edge a press could start a resize
    // instead of a click.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toInt(), column);
    QCOMPARE(clicks[0][1].toString(), QStringLiteral("ddp"));
    QCOMPARE(v.curput.current(), 0); // a header click moves no row
}

void RowSetGridTest::listAndCheckBoxColumns()
{
    Vouchers v;
    const QModelIndex coupon = v.cell(0, QStringLiteral("lotrtalon"));
    QCOMPARE(coupon.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The flag is null in row 1 and shows as an empty box, the same as false would.
    QCOMPARE(v.cell(1, QStringLiteral("lotrtalon")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(coupon.data().toString(), QString());
    QVERIFY(!(coupon.flags() & Qt::ItemIsUserCheckable));
    QVERIFY(coupon.flags() & Qt::ItemIsEnabled); // looks normal while read-only
    QVERIFY(!v.grid.model()->setData(coupon, Qt::Unchecked, Qt::CheckStateRole));

    v.grid.setReadOnly(false);
    // A check box is toggled through its check state. The editable flag stays off, so no text
    // editor opens over the box.
    QVERIFY(coupon.flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(coupon.flags() & Qt::ItemIsEditable));
    QVERIFY(v.grid.model()->setData(coupon, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(v.curput.value(0, QStringLiteral("lotrtalon")), QVariant(false));

    // The drop-down list shows the names and stores the code.
    v.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.grid));
    const QModelIndex type = v.cell(0, QStringLiteral("ntip"));
    v.grid.setCurrentIndex(type);
    v.grid.edit(type);
    auto *combo = v.grid.findChild<QComboBox *>();
    QVERIFY(combo);
    QCOMPARE(combo->accessibleName(), QStringLiteral("Тип")); // named by its column
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("ПЛАТНАЯ"));
    QCOMPARE(combo->currentText(), QStringLiteral("СОЦСТРАХ"));
    // Position 0 carries code 1. finishEditing hands the choice to the row set, so the checks
    // below see the stored code and the name looked up from it again.
    combo->setCurrentIndex(0);
    v.grid.finishEditing();
    QCOMPARE(v.curput.value(0, QStringLiteral("ntip")).toLongLong(), 1);
    QCOMPARE(v.text(0, QStringLiteral("ntip")), QStringLiteral("ПЛАТНАЯ"));
}

void RowSetGridTest::typedCellsTakeTheFieldType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    // A date is typed as eight digits, day, month, year, without dots: 07012016 is 7 January 2016.
    QTest::newRow("date") << "ddp" << "07012016" << QVariant(QDate(2016, 1, 7));
    QTest::newRow("date left blank") << "ddp" << "" << QVariant();
    // There is no 31 February. The cell becomes null and does not fall back to the 5 January it
    // held before.
    QTest::newRow("impossible date") << "ddp" << "31022016" << QVariant();
    QTest::newRow("decimal with comma") << "price" << "12,5" << QVariant::fromValue(Money::fromKopecks(1250));
    // Neither 1234.56 nor 0.10 is exact as a binary fraction, so the expected amounts are given in
    // whole kopecks: 123456 and 10.
    QTest::newRow("price exactly") << "price" << "1234.56" << QVariant::fromValue(Money::fromKopecks(123456));
    QTest::newRow("ten kopecks") << "price" << "0,10" << QVariant::fromValue(Money::fromKopecks(10));
    // cnomer is 10 wide: of twelve typed letters the first ten are kept, in capitals.
    QTest::newRow("text cut to width") << "cnomer" << "abcdefghijkl" << QVariant(QStringLiteral("ABCDEFGHIJ"));
}

void RowSetGridTest::typedCellsTakeTheFieldType()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    Vouchers v;
    v.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.grid));
    v.grid.setReadOnly(false);
    const QModelIndex index = v.cell(0, field);
    v.grid.setCurrentIndex(index);
    v.grid.edit(index);
    auto *editor = v.grid.findChild<QLineEdit *>();
    QVERIFY(editor);
    // The old value is deleted and the cursor set to the start, so the typed text replaces it
    // whole. For the blank date nothing is typed, and the row tests the deletion itself.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    editor->setCursorPosition(0);
    QTest::keyClicks(editor, typed);
    v.grid.finishEditing();
    QCOMPARE(v.curput.value(0, field), stored);
}

void RowSetGridTest::spinnerKeepsItsRange()
{
    RowSet curkorpstat(QStringLiteral("curkorpstat"), {Field::text(QStringLiteral("ckorp"), 5), Field::integer(QStringLiteral("netag"))});
    curkorpstat.appendRow({{QStringLiteral("ckorp"), QStringLiteral("1")}, {QStringLiteral("netag"), 2}});
    RowSetGrid grid;
    GridColumn floors{QStringLiteral("netag"), QStringLiteral("Этажей"), 75};
    floors.editor = GridColumn::Editor::Spinner;
    floors.minimum = 1;
    floors.maximum = 2;
    grid.bind(&curkorpstat, {{QStringLiteral("ckorp"), QStringLiteral("Корпус"), 75}, floors});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setReadOnly(false);
    // The second round repeats the edit after a new bind with the grid's own columns: the range
    // must survive, and the spinner found must have it.
    for (int round = 0; round < 2; ++round) {
        const QModelIndex index = grid.model()->index(0, 1);
        grid.setCurrentIndex(index);
        grid.edit(index);
        auto *spin = grid.findChild<QSpinBox *>();
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 2);
        QCOMPARE(spin->value(), 2);
        // A QSpinBox holds its value within its range, so 5 becomes 2 and the stored number of
        // floors stays 2.
        spin->setValue(5);
        grid.finishEditing();
        QCOMPARE(curkorpstat.value(QStringLiteral("netag")).toInt(), 2);
        grid.bind(&curkorpstat, grid.rowSetModel()->columns()); // a re-read binds again
        grid.setReadOnly(false);
    }
}

void RowSetGridTest::refreshFollowsTheRowSet()
{
    Vouchers v;
    QCOMPARE(v.grid.currentIndex().row(), 0);
    QCOMPARE(v.grid.currentIndex().column(), 1); // the first shown column
    // The new row becomes current in the row set; refresh then brings the row count and the
    // current row over to the grid.
    v.curput.appendRow();
    v.grid.refresh();
    QCOMPARE(v.grid.model()->rowCount(), 3);
    QCOMPARE(v.grid.currentIndex().row(), 2);
    v.curput.revert();
    // The filter leaves only the voucher with pnid 8, so grid row 0 now stands for the second
    // voucher, whose cnomer is null.
    v.curput.setFilter([](const Record &r) { return r[QStringLiteral("pnid")].toInt() == 8; });
    v.grid.refresh();
    QCOMPARE(v.grid.model()->rowCount(), 1);
    QCOMPARE(v.text(0, QStringLiteral("cnomer")), QString());
    // With -1 the row set has no current row, and the grid must not go on marking one.
    v.curput.setCurrent(-1);
    v.grid.refresh();
    QVERIFY(!v.grid.selectionModel()->hasSelection());
}

// While the grid is editable the clerk edits the current row only: a double click, a click
// on a check box or a Tab past the row's last cell must not reach another row.
void RowSetGridTest::editableGridEditsOnlyItsCurrentRow()
{
    Vouchers v;
    v.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.grid));
    v.grid.setReadOnly(false);
    // Finds the middle of the drawn check box by asking the style, as a click beside the box need
    // not toggle it. Without HasCheckIndicator the style would leave no room for a box in its
    // layout.
    const auto checkPoint = [&](int row) {
        const QRect cell = v.grid.visualRect(v.cell(row, QStringLiteral("lotrtalon")));
        QStyleOptionViewItem option;
        option.initFrom(&v.grid);
        option.rect = cell;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return v.grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &v.grid).center();
    };

    // Row 0 is current, so this click on row 1 must change nothing: the flag stays null and does
    // not turn into true or false.
    QTest::mouseClick(v.grid.viewport(), Qt::LeftButton, {}, checkPoint(1));
    QVERIFY(v.curput.value(1, QStringLiteral("lotrtalon")).isNull());
    QTest::mouseClick(v.grid.viewport(), Qt::LeftButton, {}, checkPoint(0));
    QCOMPARE(v.curput.value(0, QStringLiteral("lotrtalon")), QVariant(false)); // its own row toggles

    // Gives the rows with an open editor. Editors are children of the viewport, so an editor's
    // centre can go straight to indexAt. Hidden ones are skipped, since a closed editor may live
    // on until the event loop deletes it.
    const auto editorRows = [&] {
        QList<int> rows;
        for (QLineEdit *open : v.grid.viewport()->findChildren<QLineEdit *>())
            if (open->isVisible())
                rows << v.grid.indexAt(open->geometry().center()).row();
        return rows;
    };
    QTest::mouseDClick(v.grid.viewport(), Qt::LeftButton, {},
                       v.grid.visualRect(v.cell(1, QStringLiteral("cnomer"))).center());
    QCOMPARE(editorRows(), QList<int>());
    QCOMPARE(v.curput.current(), 0);

    // Tab from the row's last cell stays in the row.
    const QModelIndex price = v.cell(0, QStringLiteral("price"));
    v.grid.setCurrentIndex(price);
    v.grid.edit(price);
    QCOMPARE(editorRows(), QList<int>{0});
    // The key goes to the widget with the focus, the open editor, as it would from a real
    // keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!editorRows().contains(1));
    QCOMPARE(v.grid.currentIndex().row(), 0);
    QCOMPARE(v.curput.current(), 0);
}

// A column naming a field the row set does not have shows nothing and, edited, keeps nothing.
void RowSetGridTest::columnOfAMissingFieldIsHarmless()
{
    Vouchers v;
    v.grid.bind(&v.curput, {{QStringLiteral("cnomer"), QStringLiteral("Номер")}, {QStringLiteral("nosuch"), QStringLiteral("?")}});
    v.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.grid));
    v.grid.setReadOnly(false);
    const QModelIndex cell = v.grid.model()->index(0, 1);
    QCOMPARE(cell.data().toString(), QString());
    v.grid.setCurrentIndex(cell);
    v.grid.edit(cell);
    // edit gives the new editor the focus, so the focus widget is the editor of this very cell.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("x"));
    v.grid.finishEditing();
    QCOMPARE(cell.data().toString(), QString());
    QVERIFY(!v.curput.hasChanges());
}

void RowSetGridTest::tabLeavesTheGrid_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cellsFirst"); // Tab presses that stay in the grid, from cell to cell
    QTest::newRow("read-only") << true << 2 << 0;
    // From cnomer five presses reach ddp, ttp, ntip, lotrtalon and price in turn; the read-only
    // ttp counts too. The sixth press leaves the grid.
    QTest::newRow("row being edited") << false << 2 << 5;
    QTest::newRow("only row being edited") << false << 1 << 5; // a table would go round its one row
}

// Tab hands the keyboard on to the window's next control: a read-only grid at once (the
// arrows go from cell to cell), a row being edited after its last cell.
void RowSetGridTest::tabLeavesTheGrid()
{
    QFETCH(bool, readOnly);
    QFETCH(int, rows);
    QFETCH(int, cellsFirst);
    // Declared before the fixture, so that after a failed check the fixture goes first and the
    // grid takes itself out of the window. The other way round the window would delete a grid it
    // does not own.
    QWidget window;
    Vouchers v;
    // The second voucher is deleted in the row set, and row 0 is made current again; the refresh
    // below shows this in the grid.
    if (rows == 1) {
        v.curput.last();
        v.curput.deleteCurrent();
        v.curput.first();
    }
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(&v.grid);
    auto *next = new QPushButton(QStringLiteral("Далее"), &window);
    layout->addWidget(next);
    v.grid.refresh();
    v.grid.setReadOnly(readOnly);
    window.show();
    window.activateWindow();
    // A widget has the focus only in an active window, so every hasFocus below depends on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    v.grid.setCurrentIndex(v.cell(0, QStringLiteral("cnomer")));
    v.grid.setFocus();
    for (int press = 0; press < cellsFirst; ++press) {
        QTest::keyClick(&v.grid, Qt::Key_Tab);
        QVERIFY2(v.grid.hasFocus(), qPrintable(QString::number(press)));
        QCOMPARE(v.grid.currentIndex().row(), 0);
    }
    QTest::keyClick(&v.grid, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    // Shift+Tab must lead back into the grid, so it stays part of the window's focus order in both
    // modes.
    QTest::keyClick(next, Qt::Key_Backtab);
    QVERIFY(v.grid.hasFocus());
    layout->removeWidget(&v.grid);
    v.grid.setParent(nullptr); // Vouchers owns it
}

QTEST_MAIN(RowSetGridTest)
#include "test_rowsetgrid.moc"
