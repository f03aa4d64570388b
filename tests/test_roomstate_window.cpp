// The room state window on a small resort and on the demo database: opening from the menu,
// the controls that rebuild the plans, the category filter, the totals box, the floor
// labels, the bed colours the server's counts give, and the presses on a room.
#include "chessfixture.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "widgets/calendar.h"
#include "core/changefeed.h"
#include "core/deskchanges.h"
#include "widgets/mygrid.h"
#include "widgets/mypageframe.h"
#include "widgets/mystatecont.h"
#include "windows/frmbron_cs.h"
#include "windows/frmstate_cs.h"
#include "windows/frmzasel_cs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <thread>

using namespace roomstate;
using chessfixture::at;

namespace {
// Buildings in code order: "1" (two floors), "10", "2", "3" (no rooms). Building 10 has a
// room where building 1 has none, at (49, 25).
const char *kResort =
    "INSERT INTO korpstat (ckorp, netag) VALUES ('2', 1), ('1', 2), ('10', 1), ('3', 1);\n"
    "INSERT INTO kateg (nkod, ckateg) VALUES (2, 'ЛЮКС'), (3, 'ПОЛУЛЮКС');\n"
    "INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest, nkateg) VALUES\n"
    "  ('1', '101', 2, 1, 25, 2, 1), ('1', '102', 2, 25, 25, 3, 2), ('1', '103', 2, 73, 25, 0, 1),\n"
    "  ('1', '111', 1, 1, 193, 1, 2), ('10', '1001', 1, 49, 25, 2, 1), ('2', '201', 1, 1, 25, 1, 1);\n"
    "INSERT INTO ktobron (nid, cfam, cimya, cotch) VALUES (1, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ');\n"
    "INSERT INTO ludi (nid, cfam, cimya, cotch) VALUES (1, 'ПЕТРОВ', 'ПЁТР', 'ПЕТРОВИЧ'),\n"
    "  (2, 'СИДОРОВА', 'АННА', 'ПАВЛОВНА'), (3, 'КОЗЛОВ', 'ОЛЕГ', 'ИГОРЕВИЧ');\n";

QPoint centre(const QRect &r)
{
    return QPoint(r.left() + r.width() / 2, r.top() + r.height() / 2);
}
} // namespace

class RoomStateWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openedFromTheMenu();
    void everyRebuildKeepsThePage();
    void filterByCategory();
    void dayStartOverAnEarlierDate();
    void calendarRebuildsWithThePickedMoment();
    void emptyMoment();
    void floorLabelsAndPlan();
    void bedColoursFromTheServer();
    void totals();
    void pressesFindTheRoomOfThePlan();
    void leftAndRightButtonsBookAndCheckIn();
    void middleButtonAtTheWindowsMoment();
    void keyboardCursorGoesRoomToRoom();
    void zoomKeepsPressesOnTheirRooms();
    void demoDatabase();
    void rebuildsWhenAChangeTouchesItsMoment();
    void followsAnotherDesksMoves();
    void rebuildCutByALostConnection();

private:
    std::unique_ptr<FrmState> openWindow(const QDateTime &moment);
    bool addStay(int guest, const QString &korp, const QString &komn, const QDateTime &ttz, const QDateTime &ttv)
    {
        return chessfixture::addStay(*m_f.admin, guest, korp, komn, ttz, ttv);
    }
    bool addBooking(const QString &korp, const QString &komn, int beds, const QDateTime &ttn, const QDateTime &ttk,
                    const QDate &ddso = {}, const QDate &ddo = {})
    {
        return chessfixture::addBooking(*m_f.admin, 1, korp, komn, beds, ttn, ttk, ddso, ddo);
    }
    static QStringList roomsShown(FrmState &w, int page);
    static void leave(QLineEdit *field, Qt::FocusReason reason = Qt::TabFocusReason);
    static void press(mystatecont *plan, const QPoint &at, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(plan->shape(), b, m, at);
    }

    testdb::DeskDatabase m_f;
};

void RoomStateWindowTest::initTestCase()
{
    chessfixture::fillGlobals();
}

void RoomStateWindowTest::init()
{
    QVERIFY(m_f.start(QString::fromUtf8(kResort)));
    testdb::programOnDesk(m_f);
}

void RoomStateWindowTest::cleanup()
{
    for (const char *name : {"FRMSTATE_CS", "FRMBRON_CS", "FRMZASEL_CS"})
        while (QWidget *w = FormRef(QString::fromLatin1(name)))
            delete w;
    QCOMPARE(m_f.failures.size(), 0);
    m_f.stop();
}

std::unique_ptr<FrmState> RoomStateWindowTest::openWindow(const QDateTime &moment)
{
    auto w = std::make_unique<FrmState>(m_f.desk.get());
    if (!w->open(moment))
        return nullptr;
    w->resize(1000, 700);
    w->show();
    return w;
}

QStringList RoomStateWindowTest::roomsShown(FrmState &w, int page)
{
    QStringList rooms;
    for (const PlanRoom &r : w.plan(page)->rooms())
        rooms << r.ckomn;
    rooms.sort();
    return rooms;
}

void RoomStateWindowTest::leave(QLineEdit *field, Qt::FocusReason reason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(field, &out);
}

// From the menu: now, page 1, the filter off and the list disabled on its first category,
// maximised; a second choice opens a second window.
void RoomStateWindowTest::openedFromTheMenu()
{
    MainWindow main;
    QMenuBar *bar = installMenu(&main);
    main.show();
    const QString entry = QStringLiteral("СОСТОЯНИЕ НОМЕРОВ");
    const QDateTime before = nowMoment();
    QVERIFY(testdb::chooseOnMenu(bar, entry));
    auto *w = qobject_cast<FrmState *>(FormRef(QStringLiteral("FRMSTATE_CS")));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Состояние номеров"));
    QVERIFY(qobject_cast<QMdiSubWindow *>(w->parentWidget())->isMaximized());
    const QDateTime shown = w->fieldMoment();
    QVERIFY(shown.isValid());
    QVERIFY(shown >= before.addSecs(-1) && shown <= nowMoment());
    QCOMPARE(w->txtDate()->text(), showDate(QDate::currentDate()));
    QCOMPARE(w->pageFrame()->objectName(), QStringLiteral("pgfstate"));
    QCOMPARE(w->pageFrame()->pageCount(), 4);
    QCOMPARE(w->pageFrame()->caption(0), QStringLiteral("Корпус 1"));
    QCOMPARE(w->pageFrame()->caption(1), QStringLiteral("Корпус 10"));
    QCOMPARE(w->pageFrame()->activePage(), 0);
    QCOMPARE(w->plan(0)->objectName(), QStringLiteral("state1"));
    QVERIFY(!w->filter()->isChecked());
    QVERIFY(!w->combo1()->isEnabled());
    QCOMPARE(w->combo1()->currentText(), QStringLiteral("ОБЫЧНАЯ"));
    QCOMPARE(w->combo1()->count(), 3);
    // Every control is named for the clerk's reader.
    for (QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (c->focusPolicy() != Qt::NoFocus)
            QVERIFY2(!c->accessibleName().isEmpty() || !c->property("text").toString().isEmpty(),
                     qPrintable(c->objectName()));
    QVERIFY(testdb::chooseOnMenu(bar, entry));
    QCOMPARE(main.area()->subWindowList().size(), 2);
    QVERIFY(testdb::menuEntry(bar, entry)->isEnabled());
}

// With page 3 active, every control that rebuilds leaves page 3 active on new plans.
void RoomStateWindowTest::everyRebuildKeepsThePage()
{
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    w->pageFrame()->setActivePage(2);
    const QVector<std::function<void()>> rebuilds{
        [&] { w->cmdNow(); },
        [&] { w->cmdDayStart(); },
        [&] {
            w->txtDate()->setText(QStringLiteral("07.03.2016"));
            leave(w->txtDate());
        },
        [&] {
            w->txtTime()->setText(QStringLiteral("15:30:00"));
            leave(w->txtTime());
        },
        [&] { w->filter()->click(); },
        [&] { w->combo1()->setCurrentIndex(1); },
        [&] { w->filter()->click(); },
    };
    for (int i = 0; i < rebuilds.size(); ++i) {
        QPointer<mystatecont> old = w->plan(2);
        rebuilds[i]();
        QTRY_VERIFY2(!old, qPrintable(QString::number(i)));
        QCOMPARE(w->pageFrame()->activePage(), 2);
        QCOMPARE(w->pageFrame()->pageCount(), 4);
    }
    QCOMPARE(w->fieldMoment(), at(3, 7, 15, 30));
    // The window losing the focus builds nothing, unless a typed moment is not shown yet.
    QPointer<mystatecont> old = w->plan(2);
    leave(w->txtTime(), Qt::ActiveWindowFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(old);
    w->txtTime()->setText(QStringLiteral("16:00:00"));
    leave(w->txtTime(), Qt::ActiveWindowFocusReason);
    QTRY_VERIFY(!old);
    QCOMPARE(w->plan(2)->rooms().size(), 1);
    QCOMPARE(w->fieldMoment(), at(3, 7, 16));
    // The plans fill the page frame's pages, right of the strip and its line.
    QCOMPARE(w->pageFrame()->geometry(), QRect(75, 0, 925, 700));
    QCOMPARE(w->plan(2)->size(), QSize(925, w->pageFrame()->pageHeight()));
    w->resize(800, 500);
    QCOMPARE(w->pageFrame()->geometry(), QRect(75, 0, 725, 500));
    QCOMPARE(w->plan(0)->size(), QSize(725, w->pageFrame()->pageHeight()));
}

// Category 2 with the filter: only its rooms on every plan; unticked: all again, list off.
void RoomStateWindowTest::filterByCategory()
{
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    QCOMPARE(roomsShown(*w, 0), (QStringList{"101", "102", "103", "111"}));
    w->combo1()->setCurrentIndex(1); // disabled list: the plans stay as they are
    QCOMPARE(w->combo1()->currentData().toInt(), 2);
    w->filter()->click();
    QVERIFY(w->combo1()->isEnabled());
    QCOMPARE(roomsShown(*w, 0), (QStringList{"102", "111"}));
    QCOMPARE(roomsShown(*w, 1), QStringList());
    QCOMPARE(roomsShown(*w, 2), QStringList());
    w->combo1()->setCurrentIndex(0);
    QCOMPARE(roomsShown(*w, 0), (QStringList{"101", "103"}));
    QCOMPARE(roomsShown(*w, 1), QStringList{"1001"});
    w->filter()->click();
    QVERIFY(!w->combo1()->isEnabled());
    QCOMPARE(roomsShown(*w, 0), (QStringList{"101", "102", "103", "111"}));
    QCOMPARE(roomsShown(*w, 2), QStringList{"201"});
}

// "Начало дня" over an earlier date: today at midnight; "Тек. время": now.
void RoomStateWindowTest::dayStartOverAnEarlierDate()
{
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    QCOMPARE(w->txtDate()->text(), QStringLiteral("07.03.2016"));
    QCOMPARE(w->txtTime()->text(), QStringLiteral("12:00:00"));
    w->button(QStringLiteral("Начало дня"))->click();
    QCOMPARE(w->txtDate()->text(), showDate(QDate::currentDate()));
    QCOMPARE(w->txtTime()->text(), QStringLiteral("00:00:00"));
    const QDateTime before = nowMoment();
    w->button(QStringLiteral("Тек. время"))->click();
    QVERIFY(w->fieldMoment() >= before.addSecs(-1) && w->fieldMoment() <= nowMoment());
}

// "Календарь" opens on the window's moment; closing it builds the plans for the moment
// picked, keeping the page.
void RoomStateWindowTest::calendarRebuildsWithThePickedMoment()
{
    QVERIFY(addStay(1, "2", "201", at(3, 9, 14), at(3, 12, 12)));
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    w->pageFrame()->setActivePage(2);
    QCOMPARE(w->plan(2)->rooms().at(0).beds.at(0).fill, Fill::Free);
    QDateTime openedOn;
    testdb::onModal([&] { w->button(QStringLiteral("Календарь"))->click(); },
                    [&openedOn](QWidget *modal) {
                        auto *picker = qobject_cast<timecalendar1 *>(modal);
                        QVERIFY(picker);
                        openedOn = picker->moment();
                        picker->calendarControl()->setSelectedDate(QDate(2016, 3, 10));
                        picker->spnHours->setValue(9);
                        picker->spnMin->setValue(15);
                        picker->accept();
                    });
    QCOMPARE(openedOn, at(3, 7, 12));
    QCOMPARE(w->fieldMoment(), at(3, 10, 9, 15));
    QCOMPARE(w->pageFrame()->activePage(), 2);
    QCOMPARE(w->plan(2)->rooms().at(0).beds.at(0).fill, Fill::Occupied);
}

// A date that cannot be read: the plans show every bed plain white and nobody is asked;
// the picker does not open on an empty date.
void RoomStateWindowTest::emptyMoment()
{
    QVERIFY(addStay(1, "1", "101", at(3, 5, 14), at(3, 10, 12)));
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    QCOMPARE(w->plan(0)->rooms().at(0).beds.at(0).fill, Fill::Occupied);
    w->txtDate()->setText(QStringLiteral("45.13.2016"));
    leave(w->txtDate());
    QTRY_VERIFY(w->txtDate()->text().remove(u'.').trimmed().isEmpty());
    for (const PlanRoom &r : w->plan(0)->rooms())
        for (const Bed &b : r.beds)
            QCOMPARE(b, Bed{});
    w->button(QStringLiteral("Календарь"))->click(); // nothing modal opens
    QVERIFY(!QApplication::activeModalWidget());
}

// Building 1 of two floors: "Этаж № 2" at the top, "Этаж № 1" 168 pixels lower; the rooms
// stand where the layout editor placed them, their numbers below them.
void RoomStateWindowTest::floorLabelsAndPlan()
{
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    mystatecont *plan = w->plan(0);
    QLabel *two = plan->clientArea()->findChild<QLabel *>(QStringLiteral("label2"));
    QLabel *one = plan->clientArea()->findChild<QLabel *>(QStringLiteral("label1"));
    QVERIFY(one && two);
    QCOMPARE(two->text(), QStringLiteral("Этаж № 2"));
    QCOMPARE(two->geometry().topLeft(), QPoint(1, 1));
    QCOMPARE(one->geometry().topLeft(), QPoint(1, 169));
    QVERIFY(one->font().bold());
    QCOMPARE(plan->findChildren<QLabel *>().size(), 2);
    QCOMPARE(plan->shape()->objectName(), QStringLiteral("myshape0"));
    QCOMPARE(plan->shape()->geometry().topLeft(), QPoint(0, 0));
    QVERIFY(plan->shape()->height() >= 1 + 2 * 168);
    // A building of one floor: its label at the top.
    QCOMPARE(w->plan(2)->clientArea()->findChild<QLabel *>(QStringLiteral("label1"))->geometry().topLeft(),
             QPoint(1, 1));
}

// The counts of `state` at a moment turn into the colours of the beds as the window draws
// them: stays, waiting arrivals and the three kinds of booking.
void RoomStateWindowTest::bedColoursFromTheServer()
{
    // Room 101 (2 beds): two guests in and a paid booking of one bed, which the first of
    // them takes.
    QVERIFY(addStay(1, "1", "101", at(3, 5, 14), at(3, 10, 12)));
    QVERIFY(addStay(3, "1", "101", at(3, 6, 14), at(3, 10, 12)));
    QVERIFY(addBooking("1", "101", 1, at(3, 5, 14), at(3, 10, 12), QDate(2016, 2, 1), QDate(2016, 2, 2)));
    // Room 102 (3 beds): a preliminary booking of one bed, an invoiced one, and a guest
    // expected at 16:00 today.
    QVERIFY(addBooking("1", "102", 1, at(3, 6, 14), at(3, 9, 12)));
    QVERIFY(addBooking("1", "102", 1, at(3, 6, 14), at(3, 9, 12), QDate(2016, 2, 1)));
    QVERIFY(addStay(2, "1", "102", at(3, 7, 16), at(3, 12, 12)));
    // Room 111 (1 bed): two guests in it at once (an over-fill confirmed at the desk).
    QVERIFY(addStay(2, "1", "111", at(3, 1, 14), at(3, 8, 12)));
    QVERIFY(addStay(3, "1", "111", at(3, 1, 14), at(3, 8, 12)));
    // Room 201 (1 bed): a guest in on a preliminary booking of the bed: red under the
    // booking's marker.
    QVERIFY(addStay(2, "2", "201", at(3, 6, 14), at(3, 9, 12)));
    QVERIFY(addBooking("2", "201", 1, at(3, 1, 14), at(3, 20, 12)));
    // Building 10's room 1001 with a guest: never counted for building 1.
    QVERIFY(addStay(3, "10", "1001", at(3, 1, 14), at(3, 8, 12)));
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    QHash<QString, PlanRoom> rooms;
    for (const PlanRoom &r : w->plan(0)->rooms())
        rooms.insert(r.ckomn, r);
    using B = Bed;
    QCOMPARE(rooms["101"].beds, (QVector<B>{{Fill::Occupied, Fill::BookedPaid}, {Fill::Occupied, {}}}));
    QCOMPARE(rooms["101"].caption, QStringLiteral("101"));
    QCOMPARE(rooms["102"].beds,
             (QVector<B>{{Fill::Booked, {}}, {Fill::BookedInvoiced, {}}, {Fill::Waiting, {}}}));
    QCOMPARE(rooms["111"].beds, (QVector<B>{{Fill::Occupied, {}}}));
    QCOMPARE(rooms["111"].caption, QStringLiteral("111+"));
    QCOMPARE(rooms["103"].beds, QVector<B>());
    QCOMPARE(rooms["103"].caption, QStringLiteral("103"));
    const PlanRoom r1001 = w->plan(1)->rooms().at(0);
    QCOMPARE(r1001.beds, (QVector<B>{{Fill::Occupied, {}}, {Fill::Free, {}}}));
    QCOMPARE(w->plan(2)->rooms().at(0).beds, (QVector<B>{{Fill::Occupied, Fill::Booked}}));

    // The painted plan shows those colours: every bed cell inside its black border, the
    // marker over the taken paid booking, and the room's box.
    mystatecont *plan = w->plan(0);
    const QImage image = plan->clientArea()->grab().toImage();
    for (const PlanRoom &r : plan->rooms())
        for (int j = 1; j <= r.beds.size(); ++j) {
            const QRect cell = bedRect(r.at, r.nmest, j);
            QCOMPARE(image.pixelColor(centre(cell)), colour(r.beds[j - 1].fill));
            QCOMPARE(image.pixelColor(cell.topLeft()), QColor(Qt::black));
            QCOMPARE(image.pixelColor(cell.bottomRight()), QColor(Qt::black));
        }
    QCOMPARE(image.pixelColor(centre(markerRect(QPoint(1, 25), 2, 1))), colour(Fill::BookedPaid));
    QVERIFY(image.pixelColor(centre(markerRect(QPoint(1, 25), 2, 2))) != colour(Fill::BookedPaid));
    // The legend pairs each caption with its colour in the plan.
    const QStringList captions{"Предв.забр.", "Забр.со сч.", "Забр.и опл.", "Свободно", "Занято", "Ожидание"};
    const QVector<Fill> fills{Fill::Booked, Fill::BookedInvoiced, Fill::BookedPaid,
                              Fill::Free,   Fill::Occupied,       Fill::Waiting};
    const QImage strip = w->grab(QRect(0, 0, 75, 400)).toImage();
    for (int i = 0; i < captions.size(); ++i) {
        QLabel *swatch = w->findChild<QLabel *>(QStringLiteral("swatch%1").arg(i + 1));
        QVERIFY(swatch);
        QCOMPARE(swatch->accessibleName(), captions[i]);
        QCOMPARE(strip.pixelColor(centre(swatch->geometry())), colour(fills[i]));
    }
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmstate_small.png");
}

// "Итого": distinct guests per building at the moment, however many vouchers each has,
// over all beds of the building whatever the filter; buildings without rooms left out.
void RoomStateWindowTest::totals()
{
    QVERIFY(addStay(1, "1", "101", at(3, 5, 14), at(3, 10, 12)));
    QVERIFY(addStay(2, "1", "102", at(3, 7, 12), at(3, 12, 12))); // starts at the moment
    QVERIFY(addStay(3, "2", "201", at(3, 1, 14), at(3, 7, 11, 59, 59))); // ended before it
    QVERIFY(addStay(3, "10", "1001", at(3, 7, 12), at(3, 8, 12)));
    // Guest 1 on two vouchers overlapping the stay: mainquery gives two rows for the one stay.
    QVERIFY(m_f.admin->exec("INSERT INTO putevki (nid, ttp, tto) VALUES (1, '2016-03-01 14:00:00', "
                          "'2016-03-06 12:00:00'), (2, '2016-03-06 14:00:00', '2016-03-20 12:00:00')").ok);
    QVERIFY(m_f.admin->exec("INSERT INTO ludiput (nidchel, nidput) VALUES (1, 1), (1, 2)").ok);
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    const QString expected = QStringLiteral("Корпус №1     Занято:     2 Всего:     6 Процент: 33.33\r"
                                            "Корпус №10    Занято:     1 Всего:     2 Процент: 50.00\r"
                                            "Корпус №2     Занято:     0 Всего:     1 Процент:  0.00\r"
                                            "Итого:        Занято:     3 Всего:     9 Процент: 33.33");
    w->button(QStringLiteral("Итого"))->click();
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Информация о заселении"));
    QCOMPARE(scriptDialogs().shown.last().text, expected);
    // The filter hides rooms from the plans, not beds from the totals.
    w->combo1()->setCurrentIndex(1);
    w->filter()->click();
    w->button(QStringLiteral("Итого"))->click();
    QCOMPARE(scriptDialogs().shown.last().text, expected);
    // A server that cannot answer: the error handler speaks, no box of zeros.
    QVERIFY(m_f.admin->exec("RENAME TABLE zasel TO zasel_away").ok);
    w->button(QStringLiteral("Итого"))->click();
    QVERIFY(m_f.admin->exec("RENAME TABLE zasel_away TO zasel").ok);
    QVERIFY(m_f.failures.size() >= 1);
    m_f.failures.clear();
    QCOMPARE(scriptDialogs().shown.size(), 2);
}

// The room under a press: the one standing exactly on the pressed grid square of the
// page's own building among the rooms the plan shows.
void RoomStateWindowTest::pressesFindTheRoomOfThePlan()
{
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    mystatecont *plan = w->plan(0);
    QCOMPARE(plan->roomAtPoint(QPoint(12, 36)), 0); // 101's box
    QCOMPARE(plan->rooms().at(plan->roomAtPoint(QPoint(30, 30))).ckomn, QStringLiteral("102"));
    QCOMPARE(plan->rooms().at(plan->roomAtPoint(QPoint(1, 193))).ckomn, QStringLiteral("111"));
    QCOMPARE(plan->roomAtPoint(QPoint(100, 30)), -1); // between rooms
    QCOMPARE(plan->roomAtPoint(QPoint(12, 60)), -1);  // the number's row below 101
    QCOMPARE(plan->roomAtPoint(QPoint(55, 30)), -1);  // where building 10 has its room
    QCOMPARE(w->plan(1)->rooms().at(w->plan(1)->roomAtPoint(QPoint(55, 30))).ckomn, QStringLiteral("1001"));
    // Presses that find no room, or come with Shift, Ctrl or Alt, do nothing.
    press(plan, QPoint(100, 30), Qt::MiddleButton);
    press(plan, QPoint(55, 30), Qt::LeftButton);
    for (const Qt::KeyboardModifiers m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            press(plan, QPoint(12, 36), b, m);
    QCOMPARE(scriptDialogs().shown.size(), 0);
    QVERIFY(!FormRef(QStringLiteral("FRMBRON_CS")) && !FormRef(QStringLiteral("FRMZASEL_CS")));
    // A room the filter hides cannot be pressed.
    w->combo1()->setCurrentIndex(1);
    w->filter()->click();
    plan = w->plan(0);
    QCOMPARE(plan->roomAtPoint(QPoint(12, 36)), -1);
    press(plan, QPoint(12, 36), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.size(), 0);
}

// Left: the booking window opens on the room and the window's date, the new line starting
// that day at the check-in hour; right: the same for the check-in window.
void RoomStateWindowTest::leftAndRightButtonsBookAndCheckIn()
{
    auto w = openWindow(at(3, 7, 15, 30));
    QVERIFY(w);
    w->pageFrame()->setActivePage(2);
    press(w->plan(2), QPoint(10, 34), Qt::LeftButton);
    auto *bron = qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")));
    QVERIFY(bron);
    // The room and day left for the next new line or stay: building, room, day, moment.
    const auto handedOver = [](const RowSet &r, const char *day, const char *moment) {
        return r.count() == 1 ? QVariantList{r.value(QStringLiteral("ckorp")), r.value(QStringLiteral("ckomn")),
                                             r.value(QLatin1String(day)), r.value(QLatin1String(moment))}
                              : QVariantList();
    };
    QCOMPARE(handedOver(globals().curnewbron, "ddn", "ttn"),
             (QVariantList{"2", "201", QDate(2016, 3, 7), at(3, 7, 14)}));
    delete bron;

    press(w->plan(0), QPoint(40, 30), Qt::RightButton);
    QVERIFY(FormRef(QStringLiteral("FRMZASEL_CS")));
    QCOMPARE(handedOver(globals().curnewzasel, "ddz", "ttz"),
             (QVariantList{"1", "102", QDate(2016, 3, 7), at(3, 7, 14)}));
    QCOMPARE(m_f.failures.size(), 0);
}

// Middle at 15:30: the bookings not ended then and the stays covering 15:30 of the date.
void RoomStateWindowTest::middleButtonAtTheWindowsMoment()
{
    QVERIFY(addStay(1, "1", "102", at(3, 1, 14), at(3, 7, 15, 30)));        // ends at 15:30: listed
    QVERIFY(addStay(2, "1", "102", at(3, 7, 15, 30, 1), at(3, 9, 12)));     // starts after: not
    QVERIFY(addStay(3, "1", "102", at(3, 1, 14), at(3, 7, 12)));            // ended at noon: not
    QVERIFY(addBooking("1", "102", 2, at(3, 1, 14), at(3, 7, 15, 30)));     // ended at 15:30: not
    QVERIFY(addBooking("1", "102", 1, at(3, 7, 14), at(3, 9, 12)));         // listed
    auto w = openWindow(at(3, 7, 15, 30));
    QVERIFY(w);
    press(w->plan(0), QPoint(30, 30), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    const auto &shown = scriptDialogs().shown.last();
    QCOMPARE(shown.kind, QStringLiteral("message"));
    QCOMPARE(shown.title, QStringLiteral("ОКНО СОСТОЯНИЯ: Корпус 1; Комната 102"));
    QCOMPARE(shown.text, QStringLiteral("01.03.2016 14:00:00-07.03.2016 15:30:00 | заселение | ПЕТРОВ ПЁТР ПЕТРОВИЧ | мест: 1\r"
                                        "07.03.2016 14:00:00-09.03.2016 12:00:00 | бронь | ИВАНОВ ИВАН ИВАНОВИЧ | мест: 1\r"));
    // A free room: an empty box.
    press(w->plan(2), QPoint(10, 34), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("ОКНО СОСТОЯНИЯ: Корпус 2; Комната 201"));
    QCOMPARE(scriptDialogs().shown.last().text, QString());
}

// The demo database now: every bed of every plan painted in the colour of its state, the
// occupied beds as many as the guests in each room (at most its beds), and the picture of
// the window with its legend.
void RoomStateWindowTest::demoDatabase()
{
    QVERIFY(m_f.start(testdb::loadDemo));
    globals().gnsoed = m_f.desk.get();
    const QDateTime moment = wallClock(QDate::currentDate(), QTime(12, 0));
    auto w = openWindow(moment);
    QVERIFY(w);
    w->resize(1280, 800);
    const db::ResultSet guests = m_f.admin
        ->exec(QStringLiteral("SELECT z.ckorp, z.ckomn, LEAST(COUNT(*), MAX(k.nmest)) FROM zasel z "
                              "JOIN korpus k ON k.ckorp = z.ckorp AND k.ckomn = z.ckomn "
                              "WHERE z.ttz <= ? AND z.ttv >= ? GROUP BY z.ckorp, z.ckomn"),
               {db::Param::moment(moment), db::Param::moment(moment)})
        .first();
    QHash<QString, int> expected;
    for (int i = 0; i < guests.size(); ++i)
        expected.insert(guests.rows[i].value(0).toString() + u'/' + guests.rows[i].value(1).toString(),
                        guests.rows[i].value(2).toInt());
    QVERIFY(!expected.isEmpty());
    QSet<int> seen;
    for (int page = 0; page < w->pageFrame()->pageCount(); ++page) {
        w->pageFrame()->setActivePage(page);
        mystatecont *plan = w->plan(page);
        const QImage image = plan->clientArea()->grab().toImage();
        for (const PlanRoom &r : plan->rooms()) {
            int occupied = 0;
            for (int j = 1; j <= r.beds.size(); ++j) {
                seen.insert(int(r.beds[j - 1].fill));
                occupied += r.beds[j - 1].fill == Fill::Occupied;
                QCOMPARE(image.pixelColor(centre(bedRect(r.at, r.nmest, j))), colour(r.beds[j - 1].fill));
            }
            QCOMPARE(occupied, expected.value(plan->ckorp() + u'/' + r.ckomn));
        }
        if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
            w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + QStringLiteral("/frmstate_demo%1.png").arg(page + 1));
    }
    QVERIFY(seen.contains(int(Fill::Occupied)) && seen.contains(int(Fill::Free)));
    QVERIFY(!seen.contains(int(Fill::White)));
}

// The keyboard cursor of a plan: Tab reaches it, the arrows go from room to room, Space lists
// the room; a rebuild keeps the plan's keyboard and the cursor's room.
void RoomStateWindowTest::keyboardCursorGoesRoomToRoom()
{
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    const auto cursorRoom = [&] {
        const mystatecont *plan = w->plan(0);
        return plan->cursorRoom() < 0 ? QString() : plan->rooms().at(plan->cursorRoom()).ckomn;
    };
    w->txtTime()->setFocus();
    w->plan(0)->shape()->setFocus(Qt::TabFocusReason);
    // Leaving the time field rebuilt the plans: the new plan has the keyboard.
    QCoreApplication::processEvents();
    QVERIFY(w->plan(0)->shape()->hasFocus());
    QCOMPARE(cursorRoom(), QStringLiteral("101"));
    const struct {
        Qt::Key key;
        const char *room;
    } walk[] = {// Left and Right in reading order, on to the next floor's rooms
                {Qt::Key_Right, "102"}, {Qt::Key_Right, "103"}, {Qt::Key_Right, "111"}, {Qt::Key_Right, "111"},
                // Up and Down to the nearest room of the next row
                {Qt::Key_Up, "101"},    {Qt::Key_Right, "102"}, {Qt::Key_Down, "111"},  {Qt::Key_Down, "111"},
                {Qt::Key_Left, "103"},  {Qt::Key_Home, "101"},  {Qt::Key_End, "111"},   {Qt::Key_PageUp, "101"},
                {Qt::Key_Right, "102"}};
    for (const auto &step : walk) {
        QTest::keyClick(w->plan(0)->shape(), step.key);
        QCOMPARE(cursorRoom(), QString::fromUtf8(step.room));
    }
    QTest::keyClick(w->plan(0)->shape(), Qt::Key_Space);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("ОКНО СОСТОЯНИЯ: Корпус 1; Комната 102"));
    w->cmdNow();
    QVERIFY(w->plan(0)->shape()->hasFocus());
    QCOMPARE(cursorRoom(), QStringLiteral("102"));
}

// Zoomed plans (kept over a rebuild) still find the room under a press.
void RoomStateWindowTest::zoomKeepsPressesOnTheirRooms()
{
    auto w = openWindow(at(3, 7, 12));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->txtDate()->setFocus();
    QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(w->zoom(), 1.25);
    w->setZoom(2.0);
    w->cmdNow();
    mystatecont *plan = w->plan(0);
    QCOMPARE(plan->zoom(), 2.0);
    QCOMPARE(plan->shape()->size(), plan->planSize() * 2);
    QCOMPARE(plan->findChild<QLabel *>(QStringLiteral("label1"))->pos(), QPoint(2, 2 * 169));
    press(plan, QPoint(2 * 30, 2 * 30), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("ОКНО СОСТОЯНИЯ: Корпус 1; Комната 102"));
    press(plan, QPoint(30, 30), Qt::MiddleButton); // 101 at 100 %: at 200 % the gap above it
    QCOMPARE(scriptDialogs().shown.size(), 1);
    // As painted: the red occupied bed of 101 where the zoomed plan shows it.
    QVERIFY(addStay(1, "1", "101", at(3, 6, 14), at(3, 9, 12)));
    w->build(at(3, 7, 12));
    plan = w->plan(0);
    const QImage shown = plan->clientArea()->grab().toImage();
    QCOMPARE(shown.pixelColor(2 * 7, 2 * 36), QColor(255, 0, 0));
    QCOMPARE(shown.pixelColor(2 * 7, 2 * 29 + 1), QColor(0, 0, 0)); // the box's border, twice as thick
    QCOMPARE(shown.pixelColor(2 * 7, 2 * 29 + 3), QColor(0, 0, 0));
    // Fit to the window: the whole plan in view; Ctrl+1 back to 100 %.
    QTest::keyClick(w.get(), Qt::Key_0, Qt::ControlModifier);
    plan = w->plan(0);
    QVERIFY(w->zoom() > 0.5);
    // the floor labels and every room in view, as large as the window allows
    const QRect used(QPoint(0, 0), plan->usedSize() * w->zoom());
    QVERIFY(QRect(QPoint(0, 0), plan->viewport()->size()).contains(used));
    QVERIFY(used.width() * 1.1 > plan->viewport()->width() || used.height() * 1.1 > plan->viewport()->height());
    QTest::keyClick(w.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(w->plan(0)->shape()->size(), w->plan(0)->planSize());
}

// Changes of any desk that touch the moment shown build the plans again; others do not;
// nor while the clerk types another moment.
void RoomStateWindowTest::rebuildsWhenAChangeTouchesItsMoment()
{
    auto w = openWindow(at(3, 10, 12));
    QVERIFY(w);
    QVERIFY(w->findChild<QTimer *>());
    QCOMPARE(w->findChild<QTimer *>()->intervalAsDuration(), kFeedInterval);
    QPointer<mystatecont> plan = w->plan(0);
    // Another desk's stay that ends before the moment's day changes nothing shown.
    QVERIFY(addStay(1, "1", "101", at(3, 1, 14), at(3, 9, 12)));
    w->followChanges();
    QVERIFY(plan);
    // Expected later on the moment's day: the plans are built again.
    QVERIFY(addStay(2, "1", "101", at(3, 10, 15), at(3, 12, 12)));
    w->followChanges();
    QVERIFY(!plan);
    plan = w->plan(0);
    // This desk's own change, announced: built again at once.
    deskChanges().announceBeds({CellChange{"1", "102", CellPart::Booked, 1, QDate(2016, 3, 9), at(3, 9, 14), at(3, 11, 12)}});
    QVERIFY(!plan);
    plan = w->plan(0);
    // While the fields name another moment, the change waits for them to show this one.
    w->txtTime()->setText(QStringLiteral("13:00:00"));
    QVERIFY(addStay(3, "1", "102", at(3, 10, 11), at(3, 11, 12)));
    w->followChanges();
    QVERIFY(plan);
    w->txtTime()->setText(QStringLiteral("12:00:00"));
    w->followChanges();
    QVERIFY(!plan);
    QCOMPARE(w->fieldMoment(), at(3, 10, 12));
}

// Another desk moving a guest to another room, or a room on its floor plan: the plans show
// it at the next look, as a fresh window would.
void RoomStateWindowTest::followsAnotherDesksMoves()
{
    QVERIFY(addStay(1, "1", "101", at(3, 5, 14), at(3, 12, 12)));
    auto w = openWindow(at(3, 10, 12));
    QVERIFY(w);
    const auto shown = [&](const char *room) {
        for (const PlanRoom &r : w->plan(0)->rooms())
            if (r.ckomn == QLatin1String(room))
                return r;
        return PlanRoom{};
    };
    QCOMPARE(shown("101").beds.value(0).fill, Fill::Occupied);
    auto other = m_f.db->connectDesk();
    QVERIFY(other);
    const db::QueryResult stay = m_f.admin->exec(QStringLiteral("SELECT rowid FROM zasel WHERE nid = 1"));
    const db::QueryResult moved =
        other->exec(QStringLiteral("CALL movezaseltr(?, ?, '1', '111', 0)"),
                    {db::Param::integer(stay.first().value(0, "rowid").toLongLong()), db::Param::moment(at(3, 8, 10))});
    QVERIFY(moved.ok);
    QCOMPARE(moved.first().value(0, "otkat").toInt(), 0);
    w->followChanges();
    QCOMPARE(shown("101").beds.value(0).fill, Fill::Free);
    QCOMPARE(shown("111").beds.value(0).fill, Fill::Occupied);
    QVERIFY(other->exec(QStringLiteral("UPDATE korpus SET x = 121, y = 97 WHERE ckorp = '1' AND ckomn = '102'")).ok);
    w->followChanges();
    QCOMPARE(shown("102").at, QPoint(121, 97));
    QCOMPARE(shown("111").beds.value(0).fill, Fill::Occupied);
}

// The connection lost in the middle of a rebuild, the server out of reach for a while: the
// plans stay as they were last read (none half built, none blank), the clerk is told once
// however often the window looks again meanwhile, and the first rebuild once the server
// answers shows what a fresh window shows.
void RoomStateWindowTest::rebuildCutByALostConnection()
{
    QVERIFY(addStay(1, "1", "101", at(3, 5, 14), at(3, 12, 12)));
    // A desk account of the test's own, so that its logins can be refused for a while.
    const QString user = testdb::accountName("statecut");
    const QString password = QStringLiteral("pw") + user;
    QVERIFY(m_f.db->setUpDeskAccount(user, password));
    const auto dropAccount = qScopeGuard([&] { m_f.admin->exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user)); });
    auto desk = m_f.db->connectAs(user, password);
    QVERIFY(desk);
    FrmState w(desk.get());
    QVERIFY(w.open(at(3, 10, 12)));
    w.resize(1000, 700);
    w.show();
    const auto beds = [](FrmState &window) {
        QMap<QString, QVector<Bed>> shown;
        for (const PlanRoom &r : window.plan(0)->rooms())
            shown.insert(r.ckomn, r.beds);
        return shown;
    };
    const auto before = beds(w);
    QCOMPARE(before["101"].value(0).fill, Fill::Occupied);
    QPointer<mystatecont> plan = w.plan(0);
    const qint64 session = desk->exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, "id").toLongLong();

    // Another desk's stay at the moment: the look at the feed learns of it, the reading of
    // the states waits for the stays, and meanwhile the connection goes and no new one is let in.
    QVERIFY(addStay(2, "1", "102", at(3, 9, 14), at(3, 11, 12)));
    auto locker = m_f.db->connectAdmin();
    QVERIFY(locker && locker->exec(QStringLiteral("LOCK TABLES zasel WRITE")).ok);
    bool held = false, cut = false;
    std::thread outage([&] {
        auto admin = m_f.db->connectAdmin();
        if (!admin)
            return;
        for (int i = 0; i < 400 && !held; ++i, QThread::msleep(25))
            held = admin->exec(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = ? "
                                              "AND STATE = 'Waiting for table metadata lock'"),
                               {db::Param::integer(session)})
                       .first()
                       .value(0, "n")
                       .toInt() == 1;
        cut = admin->exec(QStringLiteral("ALTER USER '%1'@'127.0.0.1' ACCOUNT LOCK").arg(user)).ok &&
              admin->exec(QStringLiteral("KILL CONNECTION ?"), {db::Param::integer(session)}).ok;
        locker->exec(QStringLiteral("UNLOCK TABLES"));
    });
    w.followChanges();
    outage.join();
    QVERIFY(held && cut);
    QVERIFY(plan);
    QCOMPARE(beds(w), before);
    QCOMPARE(m_f.failures.size(), 1);

    // Looks and this desk's own change while the server is out of reach: nothing built,
    // nothing told again.
    const CellChange own{"1", "111", CellPart::Booked, 1, QDate(2016, 3, 9), at(3, 9, 14), at(3, 11, 12)};
    for (int i = 0; i < 3; ++i) {
        w.followChanges();
        deskChanges().announceBeds({own});
    }
    QVERIFY(plan);
    QCOMPARE(beds(w), before);
    QCOMPARE(m_f.failures.size(), 1);

    // A build the clerk asks for is the clerk's action: it is told, each time.
    w.build(at(3, 10, 12));
    w.build(at(3, 10, 12));
    QCOMPARE(m_f.failures.size(), 3);
    plan = w.plan(0);

    // The logins let in again: the next rebuild shows the plans as a fresh window does.
    QVERIFY(m_f.admin->exec(QStringLiteral("ALTER USER '%1'@'127.0.0.1' ACCOUNT UNLOCK").arg(user)).ok);
    deskChanges().announceBeds({own});
    QVERIFY(!plan);
    auto fresh = openWindow(at(3, 10, 12));
    QVERIFY(fresh);
    QCOMPARE(beds(w), beds(*fresh));
    QCOMPARE(beds(w)["102"].value(0).fill, Fill::Occupied);
    m_f.failures.clear();
}

QTEST_MAIN(RoomStateWindowTest)
#include "test_roomstate_window.moc"
