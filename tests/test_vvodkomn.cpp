// The room layout editor and its room dialog against the server: the plan geometry, the
// marker's moves, placing, removing and editing rooms, and a new building's rooms becoming
// a page of the chessboard on the demo database.
#include "core/fields/korpstat.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "core/chessboard.h"
#include "widgets/mypicbtns.h"
#include "widgets/mysbcont.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmkomn_cs.h"
#include "windows/frmkorpstat_cs.h"
#include "windows/frmvvodkomn_cs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace fields;
using namespace roomplan;
using testdb::onModal;

namespace {
// Positions are compared as "x,y" text, so the data rows can write them plainly and a failure
// prints both.
QString positionText(const QPoint &p)
{
    return QString::number(p.x()) + u',' + QString::number(p.y());
}

} // namespace

class VvodKomnTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void floorOfAPosition_data();
    void floorOfAPosition();
    void planIsDrawnToTheGeometry_data();
    void planIsDrawnToTheGeometry();
    void markerMoves_data();
    void markerMoves();
    void placedRoomsGetTheirFloor();
    void insertDrawsTheBoxAndRefusesAnOccupiedPlace();
    void deleteAsksOnlyWhereARoomStands();
    void dialogChangesTheRoomClicked();
    void cancelStoresNothing();
    void refusedUpdateKeepsTheDialogOpen();
    void failedInsertOrDeleteIsTold_data();
    void failedInsertOrDeleteIsTold();
    void namedRoomKept();
    void newBuildingBecomesAChessboardPage();

private:
    // A room's item by its kind and position; null when it is not drawn.
    static QWidget *item(FrmVvodKomn &w, const QString &prefix, const QPoint &at)
    {
        // Items are found by object name, which is made of the kind and the position. After a
        // redraw they have to be looked up again, as the old pointer may be gone.
        return w.surface()->clientArea()->findChild<QWidget *>(itemName(prefix, at));
    }
    static QString itemText(FrmVvodKomn &w, const QString &prefix, const QPoint &at)
    {
        // "(none)" stands both for an item that is not drawn and for one that is not a label, so
        // neither passes for an empty text.
        auto *label = qobject_cast<QLabel *>(item(w, prefix, at));
        return label ? label->text() : QStringLiteral("(none)");
    }
    static void key(FrmVvodKomn &w, Qt::Key k)
    {
        // To whatever control of the window has the focus: the window takes the key first.
        // (On a loaded machine the focus may still be in the window that opened it.)
        QWidget *focus = QApplication::focusWidget();
        QWidget *to = focus && focus->window() == &w ? focus : w.surface();
        QTest::keyClick(to, k);
    }
    static void markerTo(FrmVvodKomn &w, const QString &keys);
    QString storedRooms(const QString &ckorp);

    // Started in init() and stopped in cleanup(). The windows borrow its desk connection; they are
    // local to the tests and so are gone before it stops.
    testdb::DeskDatabase m_f;
};

void VvodKomnTest::init()
{
    // The whole record is replaced, not just the boxes shown, so an answer that one test left
    // unused cannot reply to a question in the next.
    scriptDialogs() = ScriptedDialogs();
    // Building A has two floors and no rooms. The room of B stands at 1,25, where the marker
    // starts, so code that forgot to ask for the building would find it in A's plan.
    QVERIFY(m_f.start(QStringLiteral("INSERT INTO korpstat (ckorp, netag) VALUES ('A', 2), ('B', 1);\n"
                                     "INSERT INTO kateg (nkod, ckateg) VALUES (3, 'ЛЮКС'), (2, 'ПОЛУЛЮКС');\n"
                                     // A room of another building on the same place.
                                     "INSERT INTO korpus (ckorp, ckomn, netag, x, y) VALUES ('B', '101', 1, 1, 25);\n")));
}

void VvodKomnTest::cleanup()
{
    m_f.stop();
}

QString VvodKomnTest::storedRooms(const QString &ckorp)
{
    QStringList rows;
    const db::ResultSet r =
        m_f.desk->exec(QStringLiteral("SELECT ckomn, netag, x, y, nmest, nkateg FROM korpus WHERE ckorp = ? ORDER BY y, x"),
                     {db::Param::text(ckorp)})
            .first();
    for (int i = 0; i < r.size(); ++i) {
        QStringList values;
        // The values follow the order of the SELECT above, so a change there changes the texts
        // expected throughout this class.
        for (int c = 0; c < r.columns.size(); ++c)
            values << r.rows[i][c].toString();
        rows << values.join(u'/');
    }
    return rows.join(u' ');
}

// One letter is one arrow key: "RDD" is a step right and two down. Other letters are passed over.
void VvodKomnTest::markerTo(FrmVvodKomn &w, const QString &keys)
{
    for (QChar c : keys) {
        switch (c.unicode()) {
        case 'L': key(w, Qt::Key_Left); break;
        case 'R': key(w, Qt::Key_Right); break;
        case 'U': key(w, Qt::Key_Up); break;
        case 'D': key(w, Qt::Key_Down); break;
        default: break;
        }
    }
}

void VvodKomnTest::floorOfAPosition_data()
{
    QTest::addColumn<int>("floors");
    QTest::addColumn<int>("floor");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("roomRow");
    QTest::addColumn<QString>("position");
    // Floors are drawn from the highest down, so floor 2 of 2 is at the top. Its band starts at 1,
    // and the first room row lies 24 lower, under the caption.
    QTest::newRow("highest floor, first room row") << 2 << 2 << 0 << 0 << "1,25";
    // x is 1 + 24 * 49 = 1177, the last column. Room rows are 48 apart, so the third lies at 25 +
    // 2 * 48 = 121.
    QTest::newRow("highest floor, third room row") << 2 << 2 << 49 << 2 << "1177,121";
    QTest::newRow("floor 1 of 2, first room row") << 2 << 1 << 0 << 0 << "1,193";
    // Floor 1 lies one band of 168 below floor 2: 1 + 168 + 24 + 2 * 48 = 289, and x is 1 + 24 * 3
    // = 73.
    QTest::newRow("floor 1 of 2, third room row") << 2 << 1 << 3 << 2 << "73,289";
    QTest::newRow("one floor, second room row") << 1 << 1 << 1 << 1 << "25,73";
}

void VvodKomnTest::floorOfAPosition()
{
    QFETCH(int, floors);
    QFETCH(int, floor);
    QFETCH(int, column);
    QFETCH(int, roomRow);
    QFETCH(QString, position);
    // The name is qualified because the fetched column "position" hides the function.
    const QPoint at = roomplan::position(floors, floor, column, roomRow);
    QCOMPARE(positionText(at), position);
    // The way back needs only y: floor and room row must come out as they went in.
    QCOMPARE(floorOf(floors, at.y()), floor);
    QCOMPARE(roomRowOf(floors, at.y()), roomRow);
}

void VvodKomnTest::planIsDrawnToTheGeometry_data()
{
    QTest::addColumn<QString>("ckorp");
    QTest::addColumn<int>("floors");
    QTest::newRow("two floors") << "A" << 2;
    QTest::newRow("one floor") << "B" << 1;
}

void VvodKomnTest::planIsDrawnToTheGeometry()
{
    QFETCH(QString, ckorp);
    QFETCH(int, floors);
    // The code is passed with a blank behind it, as a fixed-width column may give it. The title
    // and the search for rooms must work without that blank.
    FrmVvodKomn w(m_f.desk.get(), ckorp + u' ', floors);
    QCOMPARE(w.objectName(), QStringLiteral("FRMVVODKOMN_CS"));
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Размещение комнат в корпусе № ") + ckorp + QStringLiteral(" Ins-добавить, Del-удалить, мышь-редактировать"));
    QWidget *client = w.surface()->clientArea();
    QCOMPARE(w.surface()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(w.surface()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (int k = 1; k <= floors; ++k) {
        // The top of the floor's band: with two floors, 1 for floor 2 and 169 for floor 1.
        const int top = 1 + 168 * (floors - k);
        auto *label = client->findChild<QLabel *>(QStringLiteral("etag") + QString::number(k));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Этаж № ") + QString::number(k));
        QVERIFY(label->font().bold());
        QCOMPARE(label->pos(), QPoint(1, top));
        // 51 vertical lines of 144 pixels and 8 horizontal ones of 1201 in the band.
        QSet<int> verticals, horizontals;
        // Lines are recognised by their size and place, and the sets hold distinct coordinates.
        // That matters where bands meet: with two floors the line at 193 is the last of floor 2
        // and the first of floor 1, and it counts once for each.
        for (QWidget *line : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QRect g = line->geometry();
            if (g.width() == 1 && g.height() == 144 && g.top() == top + 24)
                verticals.insert(g.left());
            if (g.height() == 1 && g.width() == 1201 && g.left() == 1 && g.top() >= top + 24 && g.top() <= top + 192)
                horizontals.insert(g.top());
        }
        QCOMPARE(verticals.size(), 51);
        for (int i = 0; i <= 50; ++i)
            QVERIFY(verticals.contains(1 + 24 * i));
        QCOMPARE(horizontals.size(), 8);
        // The verticals cover only the first six of the seven strips. The seventh, between the
        // last two lines, is the caption strip of the floor below.
        for (int j = 0; j <= 7; ++j)
            QVERIFY(horizontals.contains(top + 24 + 24 * j));
    }
    // The marker covers the top four pixels of a place, and the box of a room begins right under
    // it, at 29.
    QCOMPARE(w.marker()->geometry(), QRect(1, 25, 24, 4));
    QCOMPARE(w.marker()->palette().color(QPalette::Window), QColor(Qt::yellow));
    // The scroll range reaches the last item: the lowest horizontal line.
    QVERIFY(client->width() >= 1202);
    // For two floors this is 1 + 168 + 24 + 168 + 1 = 362, one more than the y of the lowest line,
    // 361; for one floor it is 194.
    QCOMPARE(client->height(), 1 + 168 * (floors - 1) + 24 + 24 * 7 + 1);
    // Only this building's rooms are drawn: "B" has one, "A" none.
    QCOMPARE(item(w, QStringLiteral("room"), QPoint(1, 25)) != nullptr, ckorp == QStringLiteral("B"));

    // The picture is saved only on request, and no check depends on it.
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        w.resize(1260, 420);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmvvodkomn_" + ckorp + ".png");
    }
}

void VvodKomnTest::markerMoves_data()
{
    QTest::addColumn<int>("floors");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("position");
    QTest::newRow("nothing left of column 0") << 2 << "L" << "1,25";
    QTest::newRow("nothing above the highest floor") << 2 << "U" << "1,25";
    QTest::newRow("right and left") << 2 << "RRRL" << "49,25";
    // Sixty steps are eleven more than there are columns to the right, so the marker must stop at
    // 1 + 24 * 49.
    QTest::newRow("to column 49 and no further") << 1 << QString(60, u'R') << "1177,25";
    QTest::newRow("down within a floor") << 2 << "DD" << "1,121";
    // A step within a floor is 48. Past the third row the caption strip adds 24, which takes the
    // marker from 121 to 193.
    QTest::newRow("down from floor 2's third row, 72 lower") << 2 << "DDD" << "1,193";
    // Five steps reach the lowest row through 73, 121, 193, 241 and 289; the sixth does nothing.
    QTest::newRow("nothing below floor 1's third row") << 2 << "DDDDDD" << "1,289";
    QTest::newRow("up from floor 1's first row to floor 2's third") << 2 << "DDDU" << "1,121";
    QTest::newRow("one floor: three room rows") << 1 << "DD" << "1,121";
    QTest::newRow("one floor: nothing below the third row") << 1 << "DDDD" << "1,121";
    QTest::newRow("one floor: back up") << 1 << "DDUU" << "1,25";
}

void VvodKomnTest::markerMoves()
{
    QFETCH(int, floors);
    QFETCH(QString, keys);
    QFETCH(QString, position);
    // The number of floors comes from the caller. Building A is stored with two, yet the rows for
    // one floor open it with one, and the marker must keep to that.
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), floors);
    QVERIFY(testdb::showActive(w));
    w.surface()->setFocus();
    markerTo(w, keys);
    QCOMPARE(positionText(w.markerPosition()), position);
    QCOMPARE(w.marker()->size(), QSize(24, 4));
    // A step against the edge is ignored without a box.
    QVERIFY(scriptDialogs().shown.isEmpty());
}

void VvodKomnTest::placedRoomsGetTheirFloor()
{
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    QVERIFY(testdb::showActive(w));
    key(w, Qt::Key_Insert);  // floor 2, first room row
    // The letters carry on from where the marker stands, so the four rooms land at 1,25, then
    // 25,121, then 25,193, then 49,289.
    markerTo(w, "RDD");
    key(w, Qt::Key_Insert);  // floor 2, third room row
    markerTo(w, "D");
    key(w, Qt::Key_Insert);  // floor 1, first room row
    markerTo(w, "RDD");
    key(w, Qt::Key_Insert);  // floor 1, third room row
    // The key asks for no floor: the stored one has to follow from the marker's height. A new room
    // gets the number "*", one bed and category 1.
    QCOMPARE(storedRooms(QStringLiteral("A")),
             QStringLiteral("*/2/1/25/1/1 */2/25/121/1/1 */1/25/193/1/1 */1/49/289/1/1"));
}

void VvodKomnTest::insertDrawsTheBoxAndRefusesAnOccupiedPlace()
{
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    QVERIFY(testdb::showActive(w));
    const QPoint at(1, 25);
    key(w, Qt::Key_Insert);
    // Building B has a room at this very place, so the insert also shows that only rooms of the
    // same building make a place occupied.
    QCOMPARE(storedRooms(QStringLiteral("A")), QStringLiteral("*/2/1/25/1/1"));
    // At once only the box and the click area.
    QWidget *box = item(w, QStringLiteral("room"), at);
    QVERIFY(box);
    // The box starts four pixels down, under the marker, and ends at 49, the bottom of the upper
    // strip. The strip below is for the number.
    QCOMPARE(box->geometry(), QRect(1, 29, 24, 20));
    QVERIFY(box->isVisible());
    QVERIFY(item(w, QStringLiteral("shaperoom"), at));
    QCOMPARE(item(w, QStringLiteral("shaperoom"), at)->geometry(), QRect(1, 29, 24, 20));
    QVERIFY(!item(w, QStringLiteral("roomplace"), at));
    QVERIFY(!item(w, QStringLiteral("roomnumber"), at));
    QVERIFY(scriptDialogs().shown.isEmpty());

    // The marker has not moved after the first insert, so this one meets the room just placed.
    key(w, Qt::Key_Insert);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("На этом месте уже есть комната!"));
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
    QCOMPARE(storedRooms(QStringLiteral("A")), QStringLiteral("*/2/1/25/1/1"));

    // The next full redraw shows the bed count inside and the number below.
    w.redraw();
    QCOMPARE(itemText(w, QStringLiteral("roomplace"), at), QStringLiteral("1"));
    QCOMPARE(itemText(w, QStringLiteral("roomnumber"), at), QStringLiteral("*"));
    // The bed count lies one pixel inside the box, and the number one pixel under its lower edge
    // at 49.
    QCOMPARE(item(w, QStringLiteral("roomplace"), at)->geometry().topLeft(), QPoint(2, 30));
    QCOMPARE(item(w, QStringLiteral("roomplace"), at)->width(), 20);
    QCOMPARE(item(w, QStringLiteral("roomnumber"), at)->geometry().topLeft(), QPoint(1, 50));
    QCOMPARE(item(w, QStringLiteral("roomnumber"), at)->width(), 24);
    QCOMPARE(item(w, QStringLiteral("room"), at)->geometry(), QRect(1, 29, 24, 20));
    // The four items of one room: box, bed count, click area and number. More would mean that the
    // redraw added to the old items instead of replacing them.
    QCOMPARE(w.surface()->clientArea()->findChildren<QWidget *>(QRegularExpression("^(room|shaperoom)")).size(), 4);

    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        markerTo(w, "RRDD");
        key(w, Qt::Key_Insert);
        w.grab(QRect(0, 0, 300, 200)).save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmvvodkomn_rooms.png");
    }
}

void VvodKomnTest::deleteAsksOnlyWhereARoomStands()
{
    // The room stands one column right of the marker's start, so the first Delete finds the place
    // empty and the second, after a step, does not.
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y) VALUES ('A', '201', 2, 25, 25);")));
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    QVERIFY(testdb::showActive(w));
    // Nothing of this building stands at the marker ("B" has a room there).
    key(w, Qt::Key_Delete);
    // An empty place brings neither a question nor a notice, and the next check shows that the
    // room of B at the same position is untouched.
    QVERIFY(scriptDialogs().shown.isEmpty());
    QCOMPARE(storedRooms(QStringLiteral("B")), QStringLiteral("101/1/1/25/1/1"));

    markerTo(w, "R");
    // The reply is set before the key is pressed, because the question is answered from this list
    // while the key is being handled.
    scriptDialogs().answers = {Answer::Cancel};
    key(w, Qt::Key_Delete);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Действительно удалить?"));
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
    QVERIFY(scriptDialogs().shown[0].buttons == Buttons::OkCancel);
    QCOMPARE(storedRooms(QStringLiteral("A")), QStringLiteral("201/2/25/25/1/1"));
    QVERIFY(item(w, QStringLiteral("roomnumber"), QPoint(25, 25)));

    // The list of answers is used up. The scripted dialog then agrees by itself, as the room being
    // gone shows.
    key(w, Qt::Key_Delete);
    QCOMPARE(storedRooms(QStringLiteral("A")), QString());
    // All four items of the room must go. A click area left behind would still open a dialog for a
    // room that no longer exists.
    for (const char *prefix : {"room", "roomplace", "shaperoom", "roomnumber"})
        QVERIFY(!item(w, QString::fromLatin1(prefix), QPoint(25, 25)));
    QCOMPARE(storedRooms(QStringLiteral("B")), QStringLiteral("101/1/1/25/1/1"));
}

void VvodKomnTest::dialogChangesTheRoomClicked()
{
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    QVERIFY(testdb::showActive(w));
    // Two steps between the rooms put them at x = 1, 49 and 97, so the middle one has a neighbour
    // on either side that must not change.
    for (int i = 0; i < 3; ++i) {
        key(w, Qt::Key_Insert);
        markerTo(w, "RR");
    }
    w.redraw();
    const QPoint second(49, 25);
    QWidget *area = item(w, QStringLiteral("shaperoom"), second);
    QVERIFY(area);
    // The click is aimed inside the area, so the area has to be scrolled into view first.
    w.surface()->ensureWidgetVisible(area);

    // The dialog's values are only collected while it is open and compared after it has closed. A
    // QCOMPARE that fails inside the lambda would leave just the lambda, before the button that
    // closes the dialog is pressed.
    QString shown, title;
    QPoint place;
    int beds = 0;
    QStringList categories;
    QString categoryWidths;
    // The first function opens the dialog and the second drives it while it is open. It must end
    // with a button that closes the dialog, or the click would not return.
    onModal([&] { QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, 5)); },
            [&](QWidget *modal) {
                auto *dialog = qobject_cast<FrmKomn *>(modal);
                if (!dialog)
                    return;
                if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
                    dialog->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmkomn.png");
                    dialog->categoryField()->showPopup();
                    dialog->categoryField()->view()->window()->grab().save(qEnvironmentVariable("STEVARA_SHOTS") +
                                                                           "/frmkomn_categories.png");
                    dialog->categoryField()->hidePopup();
                }
                title = dialog->windowTitle();
                place = dialog->pos();
                shown = dialog->numberField()->text();
                beds = dialog->bedsField()->value();
                for (int i = 0; i < dialog->categoryField()->count(); ++i)
                    categories << dialog->categoryField()->itemText(i);
                // The list drops down as a table of two columns. If it were another kind of view,
                // the text would stay empty and the comparison of widths would fail.
                auto *view = qobject_cast<QTableView *>(dialog->categoryField()->view());
                if (view)
                    categoryWidths = QString::number(view->columnWidth(0)) + u'/' + QString::number(view->columnWidth(1));
                QTest::keyClicks(dialog->numberField(), QStringLiteral("205"));
                // The blanks around the number must not reach the table: "205" is expected there.
                dialog->numberField()->setText(QStringLiteral(" 205 "));
                dialog->bedsField()->setValue(3);
                dialog->categoryField()->setCurrentIndex(2); // ЛЮКС, code 3
                dialog->okButton()->click();
            });
    QCOMPARE(title, QStringLiteral("Характеристики комнаты"));
    const QRect screen = w.screen()->geometry();
    // The dialog's place depends on the screen: on one of 1280 by 1024 it would be 525,382.
    QCOMPARE(place, QPoint(screen.width() / 2 - 115, screen.height() / 2 - 130));
    QCOMPARE(shown, QStringLiteral("*"));
    QCOMPARE(beds, 1);
    // ЛЮКС was inserted before ПОЛУЛЮКС but has the higher code, 3 against 2, and comes after it
    // here.
    QCOMPARE(categories, (QStringList{"ОБЫЧНАЯ", "ПОЛУЛЮКС", "ЛЮКС"}));
    QCOMPARE(categoryWidths, QStringLiteral("100/30"));
    // Only the middle room has changed, to three beds and category 3. An update that missed the
    // position would have changed its neighbours too, as all three were numbered "*".
    QCOMPARE(storedRooms(QStringLiteral("A")), QStringLiteral("*/2/1/25/1/1 205/2/49/25/3/3 */2/97/25/1/1"));
    // The full redraw shows the new values; the other rooms keep theirs.
    QCOMPARE(itemText(w, QStringLiteral("roomnumber"), second), QStringLiteral("205"));
    QCOMPARE(itemText(w, QStringLiteral("roomplace"), second), QStringLiteral("3"));
    QCOMPARE(itemText(w, QStringLiteral("roomnumber"), QPoint(1, 25)), QStringLiteral("*"));
    QCOMPARE(itemText(w, QStringLiteral("roomnumber"), QPoint(97, 25)), QStringLiteral("*"));
    QVERIFY(scriptDialogs().shown.isEmpty());
}

void VvodKomnTest::cancelStoresNothing()
{
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest, nkateg) "
                                        "VALUES ('A', '201', 2, 25, 25, 2, 2);")));
    // The window is not shown in this test: openRoom() is called directly with the room's click
    // area in place of a mouse click.
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    const QPoint at(25, 25);
    // Opens the same room again and hands its dialog to the given function, which has to close it.
    // The area is looked up anew for each opening.
    const auto openDialog = [&](const std::function<void(FrmKomn &)> &drive) {
        onModal([&] { w.openRoom(item(w, QStringLiteral("shaperoom"), at)); },
                [&](QWidget *modal) {
                    if (auto *dialog = qobject_cast<FrmKomn *>(modal))
                        drive(*dialog);
                });
    };
    // All three fields are changed before Cancel, so a value stored too early would show in any of
    // the last columns.
    openDialog([](FrmKomn &d) {
        d.numberField()->setText(QStringLiteral("999"));
        d.bedsField()->setValue(3);
        d.categoryField()->setCurrentIndex(0);
        d.cancelButton()->click();
    });
    QCOMPARE(storedRooms(QStringLiteral("A")), QStringLiteral("201/2/25/25/2/2"));
    QCOMPARE(itemText(w, QStringLiteral("roomnumber"), at), QStringLiteral("201"));
    QString again;
    openDialog([&](FrmKomn &d) {
        // Opened a second time, the dialog must start from the stored values and not from those
        // given up with Cancel.
        again = d.numberField()->text() + u'/' + QString::number(d.bedsField()->value()) + u'/' +
                d.categoryField()->currentText() + u'/' + d.category().toString();
        d.numberField()->setText(QString::fromUcs4(U"1😀3456"));
        // Six characters were put in and five remain, although those five are six UTF-16 units.
        QCOMPARE(d.numberField()->text(), QString::fromUcs4(U"1😀345")); // five characters, as the column
        QCOMPARE(d.bedsField()->minimum(), 1);
        QCOMPARE(d.bedsField()->maximum(), 3);
        QVERIFY(!d.categoryField()->isEditable());
        d.cancelButton()->click();
    });
    QCOMPARE(again, QStringLiteral("201/2/ПОЛУЛЮКС/2"));
}

void VvodKomnTest::refusedUpdateKeepsTheDialogOpen()
{
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest, nkateg) "
                                        "VALUES ('A', '201', 2, 25, 25, 2, 2);")));
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    const QPoint at(25, 25);
    // Collects what was seen inside the dialogs; it is checked outside, after they have closed.
    QStringList openAfter;
    onModal([&] { w.openRoom(item(w, QStringLiteral("shaperoom"), at)); },
            [&](QWidget *modal) {
                auto *dialog = qobject_cast<FrmKomn *>(modal);
                if (!dialog)
                    return;
                // A number of blanks only is not sent.
                dialog->numberField()->setText(QStringLiteral("   "));
                dialog->okButton()->click();
                // "1" means that the dialog is still open after the refusal, so the clerk can
                // correct the number at once.
                openAfter << QString::number(dialog->isVisible());
                // A number is cut to five characters as it is typed.
                dialog->numberField()->setText(QStringLiteral("2011234"));
                openAfter << dialog->numberField()->text();
                // The same values again are stored (the server changes no row).
                dialog->numberField()->setText(QStringLiteral("201"));
                // An UPDATE with equal values reports no changed row, just like one that finds no
                // room. The two must be told apart: this one closes the dialog, the one further
                // down does not.
                dialog->okButton()->click();
                openAfter << QString::number(dialog->isVisible());
            });
    QCOMPARE(openAfter, (QStringList{"1", "20112", "0"}));
    // The single box is for the blank number. Neither the cut to five characters nor the unchanged
    // values brought one.
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Введите номер комнаты!"));

    // Removed at another desk meanwhile: the update stores nothing and says so.
    scriptDialogs().shown.clear();
    onModal([&] { w.openRoom(item(w, QStringLiteral("shaperoom"), at)); },
            [&](QWidget *modal) {
                auto *dialog = qobject_cast<FrmKomn *>(modal);
                if (!dialog)
                    return;
                // The room is deleted while the dialog is open, after its values were read, so the
                // update has no row left to change.
                m_f.desk->exec(QStringLiteral("DELETE FROM korpus WHERE ckorp = 'A'"));
                dialog->numberField()->setText(QStringLiteral("202"));
                dialog->okButton()->click();
                openAfter << QString::number(dialog->isVisible());
                // The refused update left the dialog open, so it has to be closed here for
                // openRoom() to return.
                dialog->cancelButton()->click();
            });
    QCOMPARE(openAfter.last(), QStringLiteral("1"));
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Ошибка. Попробуйте еще раз."));
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
    // The plan still shows the old number, so the one that was not stored has not been drawn.
    QCOMPARE(itemText(w, QStringLiteral("roomnumber"), at), QStringLiteral("201"));
}

void VvodKomnTest::failedInsertOrDeleteIsTold_data()
{
    QTest::addColumn<QString>("refused"); // the statement the server refuses
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("position");
    // The insert needs a free place and the delete needs a room, so the rows use different
    // positions: 49,25 is empty and 25,25 holds room 201.
    QTest::newRow("insert") << "INSERT" << int(Qt::Key_Insert) << "49,25";
    QTest::newRow("delete") << "DELETE" << int(Qt::Key_Delete) << "25,25";
}

void VvodKomnTest::failedInsertOrDeleteIsTold()
{
    QFETCH(QString, refused);
    QFETCH(int, key);
    QFETCH(QString, position);
    // The trigger is created after the room is inserted; the other way round, the row that refuses
    // INSERT would refuse the test's own room.
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y) VALUES ('A', '201', 2, 25, 25);\n"
                                        "CREATE TRIGGER refuse_room BEFORE %1 ON korpus FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'отказ';")
                             .arg(refused)));
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    QVERIFY(testdb::showActive(w));
    const QStringList parts = position.split(u',');
    const QPoint at(parts[0].toInt(), parts[1].toInt());
    markerTo(w, at.x() == 25 ? "R" : "RR");
    QCOMPARE(w.markerPosition(), at);
    // Counted before the key, because the refused statement must neither draw a new room nor take
    // a drawn one away.
    const int items = w.surface()->clientArea()->findChildren<QWidget *>(QRegularExpression("^(room|shaperoom)")).size();
    // The call is qualified because the fetched column "key" hides the method.
    VvodKomnTest::key(w, Qt::Key(key));
    QCOMPARE(storedRooms(QStringLiteral("A")), QStringLiteral("201/2/25/25/1/1"));
    QCOMPARE(w.surface()->clientArea()->findChildren<QWidget *>(QRegularExpression("^(room|shaperoom)")).size(), items);
    // The table holds two rooms, 201 and the one of B from init(). The plan's rows must still
    // count two, with no half-made row after the insert and none lost after the delete.
    QCOMPARE(w.plan().rooms().count(), 2);
    // The clerk is told (after the delete's own question).
    const bool deleting = refused == QStringLiteral("DELETE");
    // The delete asks first and is agreed to, so its notice is the second box; the insert asks
    // nothing.
    QCOMPARE(scriptDialogs().shown.size(), deleting ? 2 : 1);
    QCOMPARE(scriptDialogs().shown.last().text, deleting ? kRoomNotRemoved : kRoomNotPlaced);
}

// A room that a stay names keeps its number and its place, and the clerk is told what
// names it; a room without stays or lines is renumbered as before.
void VvodKomnTest::namedRoomKept()
{
    // The stay refers to the room by building code and number only, so a new number or a deletion
    // would leave it naming a room that is not there.
    QVERIFY(m_f.db->runSql(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y) VALUES ('A', '201', 2, 25, 25);\n"
                                        "INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES "
                                        "(1, '2026-07-01 14:00:00', '2026-07-05 12:00:00', 'A', '201');")));
    FrmVvodKomn w(m_f.desk.get(), QStringLiteral("A"), 2);
    QVERIFY(testdb::showActive(w));
    // The plan is called directly, without the dialog, so the refusal and its text come from the
    // plan itself.
    QCOMPARE(w.plan().update(QPoint(25, 25), QStringLiteral("202"), 1, 1), RoomPlan::Updated::Refused);
    QCOMPARE(testdb::shownTexts(), QStringList{roomInUseText("201", 1, 0, QStringLiteral("не переименована"))});
    markerTo(w, "R");
    scriptDialogs().shown.clear();
    scriptDialogs().answers = {Answer::Ok};
    VvodKomnTest::key(w, Qt::Key_Delete);
    // The question comes first and is answered with Ok; the refusal follows it, so agreeing does
    // not override the stay.
    QCOMPARE(testdb::shownTexts(),
             (QStringList{"Действительно удалить?", roomInUseText("201", 1, 0, QStringLiteral("не удалена"))}));
    QCOMPARE(storedRooms(QStringLiteral("A")), QStringLiteral("201/2/25/25/1/1"));
    QVERIFY(m_f.db->runSql(QStringLiteral("DELETE FROM zasel;")));
    // The same call on the same plan now succeeds. The stays are therefore looked up at the time
    // of the update, not when the window was opened.
    QCOMPARE(w.plan().update(QPoint(25, 25), QStringLiteral("202"), 1, 1), RoomPlan::Updated::Done);
}

// On the demo database a building added in the buildings list, with rooms placed in its
// editor, is a page of the chessboard the next time it opens.
void VvodKomnTest::newBuildingBecomesAChessboardPage()
{
    // The rows from init() are cleared so that only the demo's buildings, rooms and categories
    // count below.
    QVERIFY(m_f.db->runSql(QStringLiteral("DELETE FROM korpus; DELETE FROM korpstat; DELETE FROM kateg;")));
    QVERIFY(testdb::loadDemo(*m_f.db));
    globals().gnsoed = m_f.desk.get();
    FrmKorpstat list(m_f.desk.get());
    QVERIFY(testdb::showActive(list));
    list.bar()->click(mypicbtns::cmdNew);
    list.list().rows().setValue(korpstat::ckorp, QStringLiteral("4"));
    // After saving, the new building must still be the current row, because the layout button
    // below opens the editor for that row.
    list.bar()->click(mypicbtns::cmdSave);
    QCOMPARE(list.list().rows().value(korpstat::ckorp).toString(), QStringLiteral("4"));

    // Modal windows are nested here: the editor opens over the list, and the room dialogs open
    // over the editor from inside its own driver.
    onModal([&] { list.layoutButton()->click(); },
            [&](QWidget *modal) {
                auto *editor = qobject_cast<FrmVvodKomn *>(modal);
                if (!editor)
                    return;
                // With two steps right between the inserts the rooms stand at 1,25 and 49,25, the
                // positions by which they are opened next.
                key(*editor, Qt::Key_Insert);
                key(*editor, Qt::Key_Right);
                key(*editor, Qt::Key_Right);
                key(*editor, Qt::Key_Insert);
                editor->redraw();
                onModal([&] { editor->openRoom(item(*editor, QStringLiteral("shaperoom"), QPoint(1, 25))); },
                        [](QWidget *dialog) {
                            if (auto *d = qobject_cast<FrmKomn *>(dialog)) {
                                d->numberField()->setText(QStringLiteral("401"));
                                d->bedsField()->setValue(2);
                                d->okButton()->click();
                            }
                        });
                // Looked up by position again, since storing the first room redraws the plan. Only
                // the number is set, so this room keeps its one bed.
                onModal([&] { editor->openRoom(item(*editor, QStringLiteral("shaperoom"), QPoint(49, 25))); },
                        [](QWidget *dialog) {
                            if (auto *d = qobject_cast<FrmKomn *>(dialog)) {
                                d->numberField()->setText(QStringLiteral("402"));
                                d->okButton()->click();
                            }
                        });
            });
    // Both rooms are on floor 1 at y = 25, the top room row, so the new building was opened with a
    // single floor.
    QCOMPARE(storedRooms(QStringLiteral("4")), QStringLiteral("401/1/1/25/2/1 402/1/49/25/1/1"));

    Chessboard board(m_f.desk.get(), QStringLiteral("desk1"));
    const QDate today = QDate::currentDate();
    QVERIFY(board.open(today, today.addDays(30)));
    // The new building is the fourth page, and with pages counted from 0 its index is 3.
    QCOMPARE(board.pageCount(), 4);
    const int page = board.pageOfBuilding(QStringLiteral("4"));
    QCOMPARE(page, 3);
    const ChessTable &t = board.table(page);
    QCOMPARE(t.caption, QStringLiteral("Корпус 4"));
    QCOMPARE(t.rowCount(), 2);
    // The blanks are dropped before comparing, as the board may hold the number filled up to its
    // column's width.
    QCOMPARE(t.ckomn(0).trimmed(), QStringLiteral("401"));
    QCOMPARE(t.nmest(0), 2);
    QCOMPARE(t.ckomn(1).trimmed(), QStringLiteral("402"));
    // No stay or booking was made for the new room, so its first day is expected in green.
    QCOMPARE(cellColour(t.cell(0, 0), t.nmest(0)), CellColour::Green);
    // globals() outlives the test, while cleanup() ends the connection, so the pointer must not be
    // left behind for the next test.
    globals().gnsoed = nullptr;
}

QTEST_MAIN(VvodKomnTest)
#include "test_vvodkomn.moc"
