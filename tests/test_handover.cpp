// A press on the chessboard or on a floor plan that fills the open booking or check-in
// window leaves that window in front, the active sub-window of the main window, with the
// focus in the cell it filled, however maximised the pressed window is; so does the right
// press that picks the room of a move. The clerk's next click lands on that window.
#include "checkinfixture.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "app/mainwindow.h"
#include "widgets/windowarea.h"
#include "widgets/mygrid.h"
#include "widgets/mypageframe.h"
#include "widgets/mystatecont.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmbron_cs.h"
#include "windows/frmchess_cs.h"
#include "windows/frmstate_cs.h"
#include "windows/frmzasel_cs.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

using namespace checkinfixture;
using chessfixture::addBooking;
using chessfixture::kFirst;
using chessfixture::kLast;

namespace {
enum class Source { Chessboard, FloorPlan };
enum class Target { Booking, CheckIn, Move };

// The day and room pressed: a free day of room 103 in building "1".
const QDate kPressedDay(2016, 3, 9);
const QString kPressedRoom = QStringLiteral("103");
} // namespace
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Target)

class HandOverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void filledWindowStaysInFront_data();
    void filledWindowStaysInFront();

private:
    // The pressed window, maximised as the menu opens it.
    QWidget *openSource(Source source);
    // The target window with a line being filled; the field a press fills in it.
    QWidget *openTarget(Target target, QString *field);
    void press(Source source, QWidget *window, Qt::MouseButton button);

    testdb::DeskDatabase m_f;
    std::unique_ptr<MainWindow> m_main;
};

void HandOverTest::initTestCase()
{
    fillGlobals();
}

void HandOverTest::init()
{
    QVERIFY(m_f.start(loadGuests));
    testdb::programOnDesk(m_f);
    // Room 101, besides its guests: ИВАНОВ's booking of the 8th to the 12th.
    QVERIFY(m_f.admin->exec(QStringLiteral("INSERT INTO ktobron (nid, cfam) VALUES (1, 'ИВАНОВ')")).ok);
    QVERIFY(addBooking(*m_f.admin, 1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    // Rooms placed as the layout editor places them, one pixel into their grid square.
    QVERIFY(m_f.admin->exec(QStringLiteral("UPDATE korpus SET x = x + 1, y = y + 1")).ok);
    m_main = std::make_unique<MainWindow>();
    m_main->resize(1600, 1000);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void HandOverTest::cleanup()
{
    m_main.reset(); // the windows go with its area
    setWindowArea(nullptr);
    globals().gnsoed = nullptr;
    QCOMPARE(m_f.failures.size(), 0);
    m_f.stop();
}

QWidget *HandOverTest::openSource(Source source)
{
    QWidget *window = nullptr;
    if (source == Source::Chessboard) {
        auto *chess = new FrmChess(m_f.desk.get(), globals().workstation);
        if (!chess->load(kFirst, kLast))
            return nullptr;
        window = chess;
    } else {
        auto *state = new FrmState(m_f.desk.get());
        if (!state->open(wallClock(kPressedDay, QTime(12, 0))))
            return nullptr;
        window = state;
    }
    showWindow(window);
    maximiseWindow(window);
    return window;
}

QWidget *HandOverTest::openTarget(Target target, QString *field)
{
    if (target == Target::Booking) {
        frmbron_cs(QStringLiteral("1"), QStringLiteral("101"), QDate(2016, 3, 8), QStringLiteral("12:00:00"));
        auto *w = qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")));
        if (!w || !w->bookers().hasCurrent())
            return nullptr;
        w->lineBar()->click(mypicbtns::cmdNew); // a new line: the press gives its first day
        *field = QStringLiteral("ddn");
        return w;
    }
    FrmZasel *w = openZasel();
    if (!w || !w->tables().curzasel.hasCurrent())
        return nullptr;
    *field = QStringLiteral("ckomn"); // the stay has its times: the press gives its room
    if (target == Target::CheckIn) {
        w->bar(FrmZasel::Stays)->click(mypicbtns::cmdEdit);
        return w;
    }
    bool opened = false;
    testdb::onNextDialog(&opened, [](QDialog *move) { move->accept(); });
    w->moveButton()->click();
    QCoreApplication::processEvents();
    return opened && w->moveMode() ? w : nullptr;
}

void HandOverTest::press(Source source, QWidget *window, Qt::MouseButton button)
{
    if (source == Source::Chessboard) {
        auto *chess = static_cast<FrmChess *>(window);
        const ChessTable &t = chess->board().table(0);
        int row = 0;
        while (row < t.rowCount() && t.ckomn(row).trimmed() != kPressedRoom)
            ++row;
        const QPoint cell(t.dayColumn(kPressedDay) * 40 + 20, row * 20 + 10);
        QTest::mousePress(chess->page(0).shape, button, Qt::NoModifier, cell);
        return;
    }
    auto *state = static_cast<FrmState *>(window);
    mystatecont *plan = state->plan(state->pageFrame()->activePage());
    for (int y = 0; y < 400; y += 4)
        for (int x = 0; x < 400; x += 4)
            if (const int r = plan->roomAtPoint(QPoint(x, y)); r >= 0 && plan->rooms().at(r).ckomn.trimmed() == kPressedRoom)
                return QTest::mousePress(plan->shape(), button, Qt::NoModifier, QPoint(x, y));
    QFAIL("room 103 is not on the plan");
}

void HandOverTest::filledWindowStaysInFront_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<Target>("target");
    QTest::newRow("chessboard left: booking") << Source::Chessboard << Target::Booking;
    QTest::newRow("chessboard right: check-in") << Source::Chessboard << Target::CheckIn;
    QTest::newRow("chessboard right: room of a move") << Source::Chessboard << Target::Move;
    QTest::newRow("floor plan left: booking") << Source::FloorPlan << Target::Booking;
    QTest::newRow("floor plan right: check-in") << Source::FloorPlan << Target::CheckIn;
    QTest::newRow("floor plan right: room of a move") << Source::FloorPlan << Target::Move;
}

void HandOverTest::filledWindowStaysInFront()
{
    QFETCH(Source, source);
    QFETCH(Target, target);
    QWidget *pressed = openSource(source);
    QVERIFY(pressed);
    QString field;
    QWidget *filled = openTarget(target, &field);
    QVERIFY(filled);
    // The clerk turns to the maximised window to press on it.
    bringForward(pressed);
    QCOMPARE(m_main->area()->activeSubWindow()->widget(), pressed);

    press(source, pressed, target == Target::Booking ? Qt::LeftButton : Qt::RightButton);
    QCoreApplication::processEvents();

    QVERIFY(m_main->area()->activeSubWindow());
    QCOMPARE(m_main->area()->activeSubWindow()->widget(), filled);
    RowSetGrid *grid = target == Target::Booking ? static_cast<FrmBron *>(filled)->grid()
                                                 : static_cast<FrmZasel *>(filled)->grid(FrmZasel::Stays);
    QCOMPARE(m_main->focusWidget(), grid);
    QCOMPARE(grid->currentIndex().row(), grid->rowSet()->current());
    QCOMPARE(grid->currentIndex().column(), grid->rowSetModel()->columnOf(field));
    const QVariant value = grid->rowSet()->value(field);
    if (field == QLatin1String("ddn"))
        QCOMPARE(value.toDate(), kPressedDay);
    else
        QCOMPARE(value.toString(), kPressedRoom);
    QCOMPARE(scriptDialogs().shown.size(), 0);
}

QTEST_MAIN(HandOverTest)
#include "test_handover.moc"
