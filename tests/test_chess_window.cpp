// The chessboard window on a small resort: pages, labels, the grid and its colours,
// scrolling with the headers, resizing, hovering and the middle button.
#include "chessfixture.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "widgets/windowarea.h"
#include "widgets/mygrid.h"
#include "widgets/mypageframe.h"
#include "core/changefeed.h"
#include "widgets/mysbcont.h"
#include "windows/frmchess_cs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using namespace chessfixture;

class ChessWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensWithPagesAndLog();
    void dayColumnsAndLabels();
    void februaryAndSundays();
    void cellsAndColours();
    void headersFollowTheGrid();
    void headersNeverScrollOnTheirOwn();
    void resizingKeepsHeaders();
    void emptyBuildingAndEmptyPeriod();
    void periodOutsideTheRuleRefused_data();
    void periodOutsideTheRuleRefused();
    void firstOpeningMaximises();
    void hoverGreysDayAndRoom();
    void pressesWithKeysOrOffTheGridDoNothing();
    void middleButtonListsTheRoom();
    void keyboardCursorActsAsThePointer();
    void zoomKeepsPointerOnItsCell();
    void wrappingTabs();
    void secondLoadAfterABuildingIsAdded();
    void periodLongerThanThreeYearsIsRefused();
    void followsOtherDesksWithoutMovingTheView();

private:
    std::unique_ptr<FrmChess> openWindow(const QDate &first = kFirst, const QDate &last = kLast);
    // The caption of a day ("|1 МАР"), of its weekday, of a room row, on a page.
    static const myheader::Caption &dayCaption(FrmChess &w, int page, int day) { return w.page(page).dayHeader->caption(day); }
    static const myheader::Caption &weekdayCaption(FrmChess &w, int page, int day)
    {
        return w.page(page).dayHeader->caption(w.board().table(page).dayCount() + day);
    }
    void move(FrmChess &w, int page, QPoint pos);
    void press(FrmChess &w, int page, QPoint pos, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier);

    testdb::DeskDatabase m_f;
};

void ChessWindowTest::initTestCase()
{
    fillGlobals();
}

void ChessWindowTest::init()
{
    QVERIFY(m_f.start(loadResort));
    scriptDialogs().shown.clear();
    // Room 101 (2 beds): a guest from the 5th to the 10th of March, a booking of one bed from
    // the 8th to the 12th; room 103 (no beds): a booking over the night to the 4th.
    QVERIFY(addStay(*m_f.admin, 1, "1", "101", at(3, 5, 14), at(3, 10, 12)));
    QVERIFY(addBooking(*m_f.admin, 1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    QVERIFY(addBooking(*m_f.admin, 1, "1", "103", 1, at(3, 3, 14), at(3, 4, 12)));
}

void ChessWindowTest::cleanup()
{
    QCOMPARE(m_f.failures.size(), 0);
    m_f.stop();
}

std::unique_ptr<FrmChess> ChessWindowTest::openWindow(const QDate &first, const QDate &last)
{
    return testdb::openChessboard(m_f.desk.get(), first, last);
}

void ChessWindowTest::move(FrmChess &w, int page, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, w.page(page).shape->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w.page(page).shape, &e);
}

void ChessWindowTest::press(FrmChess &w, int page, QPoint pos, Qt::MouseButton b, Qt::KeyboardModifiers m)
{
    QTest::mousePress(w.page(page).shape, b, m, pos);
}

void ChessWindowTest::opensWithPagesAndLog()
{
    auto w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("FRMCHESS_CS"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Шахматка"));
    QCOMPARE(w->refreshButton()->text(), QStringLiteral("Обновить"));
    const QStringList help = w->findChild<QPlainTextEdit *>()->toPlainText().split(u'\n');
    QCOMPARE(help.size(), 11);
    QCOMPARE(help[4], QStringLiteral("Для каждого номера даны количество занятых и забр. мест"));
    QCOMPARE(help[10], QStringLiteral("Средняя кнопка мыши - состояние"));
    // Pages in the building list's order, named and captioned by building.
    mypageframe *pgf = w->pageFrame();
    QCOMPARE(pgf->objectName(), QStringLiteral("pgfexecproc"));
    QCOMPARE(pgf->geometry(), QRect(75, 0, 925, 600));
    QCOMPARE(pgf->pageCount(), 3);
    QCOMPARE(pgf->caption(0), QStringLiteral("Корпус 1"));
    QCOMPARE(pgf->caption(1), QStringLiteral("Корпус 2"));
    QCOMPARE(w->board().table(0).name, QStringLiteral("curfull1"));
    QCOMPARE(w->board().table(1).name, QStringLiteral("curfull2"));
    QVERIFY(w->findChild<mysbconth *>("dates1") && w->findChild<mysbcontv *>("numbers2") &&
            w->findChild<mysbcontmain *>("setka3"));
    const auto log = m_f.admin->exec(QStringLiteral("SELECT `user`, event, DATE(dt) = CURDATE() AS today FROM mylog"));
    QCOMPARE(log.first().size(), 1);
    QCOMPARE(log.first().value(0, "user").toString(), QStringLiteral("WS-A"));
    QCOMPARE(log.first().value(0, "event").toString(), QStringLiteral("openfrmchess"));
    QCOMPARE(log.first().value(0, "today").toLongLong(), 1);
}

void ChessWindowTest::dayColumnsAndLabels()
{
    auto w = openWindow();
    QVERIFY(w);
    const ChessTable &t = w->board().table(0);
    QCOMPARE(t.dayCount(), 92);
    QCOMPARE(t.fieldNames().size(), 94);
    QCOMPARE(t.fieldNames().first(), QStringLiteral("ckomn"));
    QCOMPARE(t.fieldNames()[1], QStringLiteral("D_20160301"));
    QCOMPARE(t.fieldNames()[92], QStringLiteral("D_20160531"));
    QCOMPARE(t.fieldNames().last(), QStringLiteral("nmest"));
    QCOMPARE(w->page(0).grid->size(), QSize(3680, 80));
    QCOMPARE(w->page(0).setka->clientArea()->size(), QSize(3680, 80));
    QCOMPARE(w->page(0).shape->geometry(), QRect(0, 0, 3680, 80));
    // Two captions a day, each 40 by 12 pixels: the date over the weekday.
    QCOMPARE(w->page(0).dayHeader->count(), 2 * 92);
    QCOMPARE(w->page(1).dayHeader->count(), 2 * 92);
    QCOMPARE(w->page(0).dayHeader->size(), QSize(40 * 92, 24));
    QCOMPARE(dayCaption(*w, 0, 0).text, QStringLiteral("|1 МАР"));
    QCOMPARE(dayCaption(*w, 0, 0).rect, QRect(0, 0, 40, 12));
    QCOMPARE(weekdayCaption(*w, 0, 0).text, QStringLiteral("|ВТ"));
    QCOMPARE(weekdayCaption(*w, 0, 0).rect, QRect(0, 12, 40, 12));
    QCOMPARE(dayCaption(*w, 0, 91).text, QStringLiteral("|31 МАЙ"));
    QCOMPARE(dayCaption(*w, 0, 91).rect, QRect(40 * 91, 0, 40, 12));
    // Rooms in ascending order of code, "101(2)", 20 pixels apart.
    const QStringList captions{"101(2)", "102(1)", "103(0)", "104(3)"};
    QCOMPARE(w->page(0).roomHeader->count(), captions.size());
    for (int j = 0; j < captions.size(); ++j) {
        QCOMPARE(w->page(0).roomHeader->caption(j).text, captions[j]);
        QCOMPARE(w->page(0).roomHeader->caption(j).rect, QRect(0, 20 * j, 50, 20));
        QCOMPARE(t.ckomn(j).trimmed(), captions[j].left(3));
    }
    QCOMPARE(w->page(1).roomHeader->caption(0).text, QStringLiteral("201(3)"));
    // The captions as painted: the room column's first caption on the plain background.
    const QImage rooms = w->page(0).roomHeader->grab().toImage();
    QCOMPARE(rooms.pixelColor(49, 1), myheader::kBack);
}

void ChessWindowTest::februaryAndSundays()
{
    auto w = openWindow(QDate(2016, 2, 1), QDate(2016, 2, 29));
    QVERIFY(w);
    QCOMPARE(dayCaption(*w, 0, 0).text, QStringLiteral("|1 ФЕВ"));
    QCOMPARE(w->board().table(0).dayCount(), 29);
    for (int j = 0; j < 29; ++j) {
        const QDate day = w->board().days()[j];
        const myheader::Caption &weekday = weekdayCaption(*w, 0, j);
        const bool sunday = day.dayOfWeek() == 7;
        QCOMPARE(weekday.text, sunday ? QStringLiteral("|ВС") : "|" + globals().weekdays[day.dayOfWeek() - 1]);
        QCOMPARE(weekday.colour, sunday ? QColor(255, 0, 0) : QColor(0, 0, 0));
        QCOMPARE(dayCaption(*w, 0, j).colour, QColor(0, 0, 0));
    }
    const QFont font = w->page(0).dayHeader->font();
    QVERIFY(font.bold());
    QCOMPARE(font.pointSize(), 8);
    // A Sunday's weekday is painted in red: 7 February 2016.
    const QImage header = w->page(0).dayHeader->grab().toImage();
    bool red = false;
    for (int x = 40 * 6; x < 40 * 7; ++x)
        for (int y = 12; y < 24; ++y)
            red = red || header.pixelColor(x, y) == QColor(255, 0, 0);
    QVERIFY(red);
}

void ChessWindowTest::cellsAndColours()
{
    auto w = openWindow();
    QVERIFY(w);
    const ChessTable &t = w->board().table(0);
    struct Case {
        int row;
        int day;
        const char *text;
        QColor colour;
    };
    const QVector<Case> cases{
        {0, 5, "  0  0", QColor(0, 255, 0)},   // 101 on the 5th: the guest counts from the 6th
        {0, 6, "  1  0", QColor(255, 255, 0)}, // 1 of 2 beds
        {0, 9, "  1  1", QColor(255, 0, 0)},   // 1 occupied, 1 booked of 2
        {0, 10, "  1  1", QColor(255, 0, 0)},  // the guest leaves at noon: still counted
        {0, 11, "  0  1", QColor(255, 255, 0)},
        {0, 13, "  0  0", QColor(0, 255, 0)},
        {2, 4, "  0  1", QColor(255, 0, 0)},   // room of no beds, booked
        {2, 5, "  0  0", QColor(0, 255, 0)},
    };
    const QImage image = w->page(0).grid->grab().toImage();
    for (const Case &c : cases) {
        const int column = t.dayColumn(QDate(2016, 3, c.day));
        QCOMPARE(t.cell(c.row, column), QString::fromLatin1(c.text));
        // The cell's corner, clear of its text, shows its colour; the grid line follows it.
        QCOMPARE(image.pixelColor(40 * column + 1, 20 * c.row + 1), c.colour);
        QVERIFY(image.pixelColor(40 * column + 39, 20 * c.row + 1) != c.colour);
        // The whole text fits in its cell: nothing of it touches the cell's left or right edge.
        for (int y = 20 * c.row; y < 20 * c.row + 19; ++y) {
            QCOMPARE(image.pixelColor(40 * column, y), c.colour);
            QCOMPARE(image.pixelColor(40 * column + 38, y), c.colour);
        }
    }
    QCOMPARE(t.nmest(2), 0);
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        w->resize(1100, 420);
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/chess.png");
    }
}

void ChessWindowTest::headersFollowTheGrid()
{
    auto w = openWindow();
    QVERIFY(w);
    const FrmChess::Page &p = w->page(0);
    w->resize(400, 120); // the grid no longer fits: both directions scroll
    QScrollBar *v = p.setka->verticalScrollBar();
    QScrollBar *h = p.setka->horizontalScrollBar();
    QVERIFY(v->maximum() > 0 && h->maximum() > 0);
    QSignalSpy codes(p.setka, &mysbcontmain::scrolled);
    const auto aligned = [&] {
        return p.numbers->clientTop() == p.setka->clientTop() && p.dates->clientLeft() == p.setka->clientLeft();
    };
    struct Step {
        QScrollBar *bar;
        QAbstractSlider::SliderAction action;
        int code;
    };
    const QVector<Step> steps{
        {v, QAbstractSlider::SliderSingleStepAdd, 1}, {v, QAbstractSlider::SliderSingleStepSub, 0},
        {v, QAbstractSlider::SliderPageStepAdd, 3},   {v, QAbstractSlider::SliderPageStepSub, 2},
        {h, QAbstractSlider::SliderSingleStepAdd, 5}, {h, QAbstractSlider::SliderPageStepAdd, 7},
        {h, QAbstractSlider::SliderPageStepSub, 6},   {h, QAbstractSlider::SliderSingleStepSub, 4},
    };
    for (const Step &s : steps) {
        if (s.action == QAbstractSlider::SliderSingleStepSub || s.action == QAbstractSlider::SliderPageStepSub)
            s.bar->setValue(s.bar->maximum());
        codes.clear();
        s.bar->triggerAction(s.action);
        QVERIFY(!codes.isEmpty());
        QCOMPARE(codes.last().at(0).toInt(), s.code);
        QVERIFY(aligned());
    }
    // Dragging the thumbs.
    for (QScrollBar *bar : {v, h}) {
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum());
        bar->setSliderDown(false);
        QVERIFY(aligned());
        QVERIFY(p.setka->clientTop() < 0 || bar == h);
    }
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/chess-scrolled.png");
    QCOMPARE(p.dates->clientLeft(), -h->maximum());
    QCOMPARE(p.numbers->clientTop(), -v->maximum());
    QCOMPARE(p.dates->clientLeft(), -40 * 92 + p.setka->viewport()->width());
    QCOMPARE(p.numbers->clientTop(), -20 * 4 + p.setka->viewport()->height());
}

void ChessWindowTest::headersNeverScrollOnTheirOwn()
{
    auto w = openWindow();
    QVERIFY(w);
    w->resize(400, 120);
    const FrmChess::Page &p = w->page(0);
    for (mysbcont *header : std::initializer_list<mysbcont *>{p.dates, p.numbers}) {
        QWheelEvent wheel(QPointF(5, 5), header->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(-120, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(header->viewport(), &wheel);
        QCOMPARE(header->clientLeft(), 0);
        QCOMPARE(header->clientTop(), 0);
        QCOMPARE(header->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(header->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
}

void ChessWindowTest::resizingKeepsHeaders()
{
    auto w = openWindow();
    QVERIFY(w);
    for (const QSize size : {QSize(1000, 600), QSize(640, 300), QSize(1600, 1000)}) {
        w->resize(size);
        mypageframe *pgf = w->pageFrame();
        QCOMPARE(pgf->geometry(), QRect(75, 0, size.width() - 75, size.height()));
        const int ph = pgf->pageHeight();
        QVERIFY(ph > 0 && ph < size.height());
        for (int i = 0; i < pgf->pageCount(); ++i) {
            const FrmChess::Page &p = w->page(i);
            QCOMPARE(p.dates->geometry(), QRect(50, 0, pgf->width() - 50, 30));
            QCOMPARE(p.numbers->geometry(), QRect(0, 30, 50, ph - 30));
            QCOMPARE(p.setka->geometry(), QRect(50, 30, pgf->width() - 50, ph - 30));
        }
    }
}

void ChessWindowTest::emptyBuildingAndEmptyPeriod()
{
    auto w = openWindow();
    QVERIFY(w);
    // Building 3 has no rooms: its page holds the dates and an empty grid.
    QCOMPARE(w->board().table(2).rowCount(), 0);
    QCOMPARE(w->page(2).grid->size(), QSize(3680, 0));
    w->pageFrame()->setActivePage(2);
    move(*w, 2, QPoint(5, 5));
    press(*w, 2, QPoint(5, 5), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.size(), 0);

    // A last day before the first: pages with their rooms and no day columns.
    auto empty = openWindow(QDate(2016, 3, 10), QDate(2016, 3, 9));
    QVERIFY(empty);
    QCOMPARE(empty->board().days().size(), 0);
    QCOMPARE(empty->board().table(0).rowCount(), 4);
    QCOMPARE(empty->page(0).grid->size(), QSize(0, 80));
    QCOMPARE(empty->page(0).dayHeader->count(), 0);
    QCOMPARE(empty->board().cellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 9), at(3, 9, 14), at(3, 12, 12)),
             -1);
    empty->grab();
}

void ChessWindowTest::periodOutsideTheRuleRefused_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("days"); // 0: refused
    QTest::newRow("1016 typed for 2016") << QDate(1016, 3, 1) << kLast << 0;
    QTest::newRow("2106 typed for 2016") << kFirst << QDate(2106, 5, 31) << 0;
    QTest::newRow("three years and a day") << kFirst << QDate(2019, 3, 1) << 0;
    QTest::newRow("three years") << kFirst << QDate(2019, 2, 28) << 1095;
    QTest::newRow("to the last day of 2099") << QDate(2099, 1, 1) << QDate(2099, 12, 31) << 365;
}

// A period the chessboard is not built for is told to the clerk with the rule, and nothing
// is asked of the server; the longest one allowed is built whole.
void ChessWindowTest::periodOutsideTheRuleRefused()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, days);
    Chessboard board(m_f.desk.get(), QStringLiteral("WS-A"));
    QCOMPARE(board.open(first, last), days > 0);
    QCOMPARE(board.days().size(), days);
    QVERIFY(m_f.failures.isEmpty());
    const qint64 logRows = m_f.admin->exec("SELECT COUNT(*) AS n FROM mylog").first().value(0, "n").toLongLong();
    if (days > 0) {
        QCOMPARE(board.table(0).dayCount(), days);
        QCOMPARE(scriptDialogs().shown.size(), 0);
        QCOMPARE(logRows, 1);
        return;
    }
    QCOMPARE(logRows, 0);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    const QString text = scriptDialogs().shown[0].text;
    QVERIFY2(text.contains(kChessPeriodRule), qPrintable(text));
    QVERIFY2(text.contains(showDate(first)) && text.contains(showDate(last)), qPrintable(text));
}

void ChessWindowTest::firstOpeningMaximises()
{
    globals().gnsoed = m_f.desk.get();
    globals().workstation = QStringLiteral("WS-A");
    globals().setValue(Named::statdate0, kFirst);
    globals().setValue(Named::statdate1, kLast);
    QVERIFY(!FormRef("FRMCHESS_CS"));
    frmchess_cs(true);
    QWidget *w = FormRef("FRMCHESS_CS");
    QVERIFY(w);
    QVERIFY(w->isMaximized());
    QCOMPARE(qobject_cast<FrmChess *>(w)->board().days().size(), 92);
    frmchess_cs(true); // a second opening finds the open one
    QCOMPARE(m_f.admin->exec("SELECT COUNT(*) AS n FROM mylog").first().value(0, "n").toLongLong(), 1);
    w->close();
    QVERIFY(!FormRef("FRMCHESS_CS"));
    frmchess_cs(false);
    w = FormRef("FRMCHESS_CS");
    QVERIFY(w && !w->isMaximized());
    w->close();
    globals().gnsoed = nullptr;
}

void ChessWindowTest::hoverGreysDayAndRoom()
{
    auto w = openWindow();
    QVERIFY(w);
    const FrmChess::Page &p = w->page(0);
    // The lit captions as "day" / "room" numbers; every other caption on the plain background.
    const auto lit = [&] {
        QStringList names;
        for (myheader *header : {p.dayHeader, p.roomHeader})
            for (int i = 0; i < header->count(); ++i)
                if (header->background(i) == myheader::kLit)
                    names << (header == p.dayHeader ? "d" : "n") + QString::number(i);
        return names;
    };
    QCOMPARE(lit(), QStringList());
    move(*w, 0, QPoint(40 * 2 + 5, 20 * 1 + 5));
    QCOMPARE(lit(), (QStringList{"d2", "n1"}));
    // As painted: the day's caption grey, the next day's plain.
    const QImage header = p.dayHeader->grab().toImage();
    QCOMPARE(header.pixelColor(40 * 2 + 38, 1), myheader::kLit);
    QCOMPARE(header.pixelColor(40 * 3 + 38, 1), myheader::kBack);
    QCOMPARE(header.pixelColor(40 * 2 + 38, 13), myheader::kBack);
    QCOMPARE(p.roomHeader->grab().toImage().pixelColor(49, 21), myheader::kLit);
    // The grid line at the right of a cell still belongs to it.
    move(*w, 0, QPoint(40 * 3 + 39, 20 * 3 + 19));
    QCOMPARE(lit(), (QStringList{"d3", "n3"}));
    QCOMPARE(w->board().table(0).rowCount(), 4);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(p.shape, &leave);
    QCOMPARE(lit(), QStringList());
    // The weekday captions are never lit.
    move(*w, 0, QPoint(5, 5));
    QCOMPARE(lit(), (QStringList{"d0", "n0"}));
    // Showing another page restores the captions too.
    w->pageFrame()->setActivePage(1);
    QCOMPARE(lit(), QStringList());
}

void ChessWindowTest::pressesWithKeysOrOffTheGridDoNothing()
{
    auto w = openWindow();
    QVERIFY(w);
    for (const Qt::KeyboardModifiers m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        press(*w, 0, QPoint(5, 5), Qt::MiddleButton, m);
    QCOMPARE(scriptDialogs().shown.size(), 0);
    QVERIFY(!w->cellAt(0, QPoint(-1, 5)));
    QVERIFY(!w->cellAt(0, QPoint(5, 80)));
    QVERIFY(!w->cellAt(0, QPoint(3680, 5)));
    QCOMPARE(*w->cellAt(0, QPoint(3679, 79)), QPoint(91, 3));
    QCOMPARE(*w->cellAt(0, QPoint(0, 0)), QPoint(0, 0));
}

void ChessWindowTest::middleButtonListsTheRoom()
{
    // Room 104 on the 20th of March: a stay ending exactly at noon is listed, one starting a
    // second after noon is not; a booking ending at noon is not listed, a later one is.
    QVERIFY(addStay(*m_f.admin, 2, "1", "104", at(3, 15, 14), at(3, 20, 12)));
    QVERIFY(addStay(*m_f.admin, 1, "1", "104", at(3, 20, 12, 0, 1), at(3, 25, 12)));
    QVERIFY(addBooking(*m_f.admin, 1, "1", "104", 2, at(3, 18, 14), at(3, 20, 12)));
    QVERIFY(addBooking(*m_f.admin, 1, "1", "104", 2, at(3, 5, 14), at(3, 21, 12)));
    QVERIFY(addBooking(*m_f.admin, 1, "1", "104", 1, at(4, 1, 14), at(4, 3, 12)));
    auto w = openWindow();
    QVERIFY(w);
    press(*w, 0, QPoint(40 * 19 + 10, 20 * 3 + 10), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    const auto &shown = scriptDialogs().shown.last();
    QCOMPARE(shown.kind, QStringLiteral("message"));
    QCOMPARE(shown.title, QStringLiteral("Корпус 1; Комната 104"));
    QCOMPARE(shown.text, QStringLiteral("05.03.2016 14:00:00-21.03.2016 12:00:00 | бронь | ИВАНОВ ИВАН ИВАНОВИЧ | мест: 2\r"
                                        "15.03.2016 14:00:00-20.03.2016 12:00:00 | заселение | СИДОРОВА АННА ПАВЛОВНА | мест: 1\r"
                                        "01.04.2016 14:00:00-03.04.2016 12:00:00 | бронь | ИВАНОВ ИВАН ИВАНОВИЧ | мест: 1\r"));
    // A free room gives an empty box.
    press(*w, 0, QPoint(40 * 19 + 10, 20 * 1 + 10), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Корпус 1; Комната 102"));
    QCOMPARE(scriptDialogs().shown.last().text, QString());
    // A list the server could not give goes to the error handler, not into a box that would
    // show the room as free.
    QVERIFY(m_f.admin->exec("RENAME TABLE ludi TO ludi_away").ok);
    press(*w, 0, QPoint(40 * 19 + 10, 20 * 1 + 10), Qt::MiddleButton);
    QVERIFY(m_f.admin->exec("RENAME TABLE ludi_away TO ludi").ok);
    QCOMPARE(m_f.failures.size(), 1);
    m_f.failures.clear();
    QCOMPARE(scriptDialogs().shown.size(), 2);
}

void ChessWindowTest::keyboardCursorActsAsThePointer()
{
    auto w = openWindow();
    QVERIFY(w);
    const FrmChess::Page &p = w->page(0);
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    const auto lit = [&] { return QPoint(p.dayHeader->lit(), p.roomHeader->lit()); };
    // Tab reaches the grid (a click does not take the focus); the cursor starts on the first
    // day of a period without today, on the first room, and lights their captions.
    QCOMPARE(p.shape->focusPolicy(), Qt::TabFocus);
    w->refreshButton()->setFocus();
    QTest::keyClick(w->refreshButton(), Qt::Key_Tab);
    QVERIFY(p.shape->hasFocus());
    QCOMPARE(lit(), QPoint(0, 0));
    QCoreApplication::processEvents();
    QCOMPARE(p.setka->clientLeft(), 0); // the cursor's cell in view, not the middle of the grid
    QCOMPARE(p.dates->clientLeft(), 0);
    const struct {
        Qt::Key key;
        QPoint cell;
    } walk[] = {{Qt::Key_Right, {1, 0}}, {Qt::Key_Right, {2, 0}}, {Qt::Key_Down, {2, 1}}, {Qt::Key_Left, {1, 1}},
                {Qt::Key_Up, {1, 0}},    {Qt::Key_Up, {1, 0}},    {Qt::Key_End, {91, 0}}, {Qt::Key_Right, {91, 0}},
                {Qt::Key_PageDown, {91, 3}}, {Qt::Key_Home, {0, 3}}, {Qt::Key_PageUp, {0, 0}}, {Qt::Key_Down, {0, 1}}};
    for (const auto &step : walk) {
        QTest::keyClick(p.shape, step.key);
        QCOMPARE(lit(), step.cell);
        QCOMPARE(p.shape->keyCursor(), QRect(step.cell.x() * 40, step.cell.y() * 20, 40, 20));
    }
    // The cursor's cell is scrolled into view, with the headers following.
    QTest::keyClick(p.shape, Qt::Key_End);
    QVERIFY(p.setka->clientLeft() + 40 * 91 >= 0);
    QVERIFY(p.setka->clientLeft() + 40 * 92 <= p.setka->viewport()->width());
    QCOMPARE(p.dates->clientLeft(), p.setka->clientLeft());
    QTest::keyClick(p.shape, Qt::Key_Home);
    QCOMPARE(p.setka->clientLeft(), 0);
    QCOMPARE(p.dates->clientLeft(), 0);
    // Space is the middle button: the list of room 102 on the day of the cursor.
    QTest::keyClick(p.shape, Qt::Key_Space);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Корпус 1; Комната 102"));
    // Enter is the left button, the context-menu key and Shift+F10 the right one, on the
    // cell (the window's booking and check-in are left out here: they open windows).
    QObject::disconnect(p.shape, &myshape::pressed, w.get(), nullptr);
    QSignalSpy presses(p.shape, &myshape::pressed);
    QTest::keyClick(p.shape, Qt::Key_Right);
    QTest::keyClick(p.shape, Qt::Key_Return);
    QTest::keyClick(p.shape, Qt::Key_Menu);
    QTest::keyClick(p.shape, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(presses.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(presses[i][0].value<Qt::MouseButton>(), i == 0 ? Qt::LeftButton : Qt::RightButton);
        QCOMPARE(presses[i][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::NoModifier));
        QCOMPARE(*w->cellAt(0, presses[i][2].toPoint()), QPoint(1, 1));
    }
    // Leaving the grid puts the captions back.
    w->refreshButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(lit(), QPoint(-1, -1));
}

void ChessWindowTest::zoomKeepsPointerOnItsCell()
{
    auto w = openWindow();
    QVERIFY(w);
    const FrmChess::Page &p = w->page(0);
    QCOMPARE(p.grid->size(), QSize(3680, 80));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->refreshButton()->setFocus();
    // Ctrl++ twice: 125 %, 150 %; the grid, the headers and their containers grow as a whole.
    QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w->zoom(), 1.5);
    QCOMPARE(p.grid->size(), QSize(5520, 120));
    QCOMPARE(p.shape->size(), p.grid->size());
    QCOMPARE(p.dayHeader->width(), 5520);
    QCOMPARE(p.roomHeader->height(), 120);
    QCOMPARE(p.setka->geometry(), QRect(75, 45, w->pageFrame()->width() - 75, w->pageFrame()->pageHeight() - 45));
    // The pointer over the shown cell of day 5, room 103 finds that day and room.
    move(*w, 0, QPoint(int(1.5 * (40 * 5 + 38)), int(1.5 * (20 * 2 + 19))));
    QCOMPARE(QPoint(p.dayHeader->lit(), p.roomHeader->lit()), QPoint(5, 2));
    press(*w, 0, QPoint(int(1.5 * (40 * 5 + 1)), int(1.5 * (20 * 2 + 1))), Qt::MiddleButton);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Корпус 1; Комната 103"));
    // The lit caption is painted where the zoomed header shows it.
    const QImage header = p.dayHeader->grab().toImage();
    QCOMPARE(header.pixelColor(int(1.5 * (40 * 5 + 20)), 2), myheader::kLit);
    QCOMPARE(header.pixelColor(int(1.5 * (40 * 6 + 20)), 2), myheader::kBack);
    // The wheel with Ctrl steps the zoom; without, it leaves it.
    const auto wheel = [&](Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(10, 10), p.shape->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(p.shape, &e);
    };
    wheel(Qt::ControlModifier);
    QCOMPARE(w->zoom(), 1.25);
    wheel(Qt::NoModifier);
    QCOMPARE(w->zoom(), 1.25);
    QTest::keyClick(w.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w->zoom(), 1.0);
    QCOMPARE(p.setka->geometry(), QRect(50, 30, w->pageFrame()->width() - 50, w->pageFrame()->pageHeight() - 30));
    // Fit to the window shows the whole grid of the page with its headers.
    QTest::keyClick(w.get(), Qt::Key_0, Qt::ControlModifier);
    QVERIFY(w->zoom() < 1.0);
    QVERIFY(p.setka->viewport()->width() >= p.grid->width());
    QVERIFY(p.setka->viewport()->height() >= p.grid->height());
    QTest::keyClick(w.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(w->zoom(), 1.0);
    QCOMPARE(p.grid->size(), QSize(3680, 80));
}

void ChessWindowTest::wrappingTabs()
{
    mypageframe pgf;
    pgf.resize(200, 300);
    for (int i = 1; i <= 8; ++i)
        pgf.addPage(QStringLiteral("Корпус %1").arg(i));
    pgf.relayout();
    const int rows = pgf.tabs()->heightAt(200) / mytabrow::kTabHeight;
    QVERIFY(rows > 1);
    QCOMPARE(pgf.pageHeight(), 300 - rows * mytabrow::kTabHeight);
    for (int i = 0; i < 8; ++i)
        QVERIFY(pgf.tabs()->tabRect(i).right() < 200);
    QVERIFY(pgf.tabs()->tabRect(7).top() > 0);
    pgf.resize(2000, 300);
    QCOMPARE(pgf.pageHeight(), 300 - mytabrow::kTabHeight);
    // A click on a tab shows its page.
    pgf.resize(200, 300);
    QSignalSpy changed(&pgf, &mypageframe::activePageChanged);
    QTest::mouseClick(pgf.tabs(), Qt::LeftButton, {}, pgf.tabs()->tabRect(6).center());
    QCOMPARE(pgf.activePage(), 6);
    QCOMPARE(changed.size(), 1);
}

// The buildings window and the working period rebuild an open chessboard: the old pages go
// with the grid tables they painted (under AddressSanitizer a painted old page shows).
void ChessWindowTest::secondLoadAfterABuildingIsAdded()
{
    auto w = openWindow();
    QVERIFY(w);
    w->pageFrame()->setActivePage(1);
    move(*w, 1, QPoint(5, 5));
    QVERIFY(m_f.admin->exec("INSERT INTO korpstat (ckorp) VALUES ('0')").ok);
    QVERIFY(m_f.admin->exec("INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('0', '001', 0, 0, 1)").ok);
    QVERIFY(w->load(QDate(2016, 3, 1), QDate(2016, 3, 31)));
    mypageframe *pgf = w->pageFrame();
    QCOMPARE(pgf->pageCount(), 4);
    QCOMPARE(pgf->caption(0), QStringLiteral("Корпус 0"));
    QCOMPARE(pgf->caption(1), QStringLiteral("Корпус 1"));
    QCOMPARE(w->findChildren<mygrid *>().size(), 4);
    QCOMPARE(w->findChildren<myheader *>().size(), 8);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w->page(i).grid->table(), &w->board().table(i));
        pgf->setActivePage(i);
        w->grab();
    }
    QCOMPARE(w->page(1).grid->size(), QSize(40 * 31, 80));
    QCOMPARE(w->board().table(1).cell(0, 5), QStringLiteral("  1  0"));
    move(*w, 1, QPoint(5, 5));
    QCOMPARE(w->page(1).dayHeader->lit(), 0);

    // A load the server cannot give leaves the pages shown as they were.
    QVERIFY(m_f.admin->exec("RENAME TABLE korpus TO korpus_away").ok);
    QVERIFY(!w->load(kFirst, kLast));
    QVERIFY(m_f.admin->exec("RENAME TABLE korpus_away TO korpus").ok);
    QCOMPARE(m_f.failures.size(), 1);
    m_f.failures.clear();
    QCOMPARE(pgf->pageCount(), 4);
    QCOMPARE(w->board().table(1).dayCount(), 31);
    w->grab();
}

void ChessWindowTest::periodLongerThanThreeYearsIsRefused()
{
    globals().gnsoed = m_f.desk.get();
    globals().workstation = QStringLiteral("WS-A");
    globals().setValue(Named::statdate0, QDate(2016, 3, 1));
    globals().setValue(Named::statdate1, QDate(2019, 3, 1));
    frmchess_cs(true);
    QVERIFY(!FormRef("FRMCHESS_CS"));
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QVERIFY(scriptDialogs().shown[0].text.startsWith(chessPeriodRefusal(QDate(2016, 3, 1), QDate(2019, 3, 1))));
    QCOMPARE(m_f.admin->exec("SELECT COUNT(*) AS n FROM mylog").first().value(0, "n").toLongLong(), 0);
    // Three years to the day open.
    globals().setValue(Named::statdate1, QDate(2019, 2, 28));
    frmchess_cs(false);
    QWidget *w = FormRef("FRMCHESS_CS");
    QVERIFY(w);
    QCOMPARE(qobject_cast<FrmChess *>(w)->board().days().size(), 1095);
    w->close();
    globals().gnsoed = nullptr;
}

void ChessWindowTest::followsOtherDesksWithoutMovingTheView()
{
    auto w = openWindow();
    QVERIFY(w);
    QVERIFY(w->feedTimer()->isActive());
    QCOMPARE(w->feedTimer()->intervalAsDuration(), kFeedInterval);
    w->resize(400, 200);
    w->pageFrame()->setActivePage(0);
    const FrmChess::Page &p = w->page(0);
    p.setka->horizontalScrollBar()->setValue(200);
    p.setka->verticalScrollBar()->setValue(20);
    move(*w, 0, QPoint(40 * 8 + 5, 20 * 3 + 5));
    const auto view = [&] {
        return QStringList{QString::number(w->pageFrame()->activePage()), QString::number(p.setka->clientLeft()),
                           QString::number(p.setka->clientTop()), QString::number(p.dates->clientLeft()),
                           QString::number(p.numbers->clientTop()), QString::number(p.dayHeader->lit()),
                           QString::number(p.roomHeader->lit())};
    };
    const QStringList before = view();
    // Another desk books the last free beds of room 104 for the 9th: the timer shows them.
    std::unique_ptr<db::Connection> other = m_f.db->connectDesk();
    QVERIFY(other->exec("CALL bronirtr(1, '2016-03-08', '2016-03-08', 3, '1', '104', NULL, NULL)").ok);
    const ChessTable &t = w->board().table(0);
    QTRY_COMPARE_WITH_TIMEOUT(t.cell(t.roomRow("104"), t.dayColumn(QDate(2016, 3, 9))), QStringLiteral("  0  3"),
                              3 * kFeedInterval.count());
    QCOMPARE(view(), before);
    // A room placed elsewhere builds the pages again, on the page and scrolling shown.
    QVERIFY(other->exec("INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '105', 96, 0, 2)").ok);
    w->cmdRefresh();
    QCOMPARE(w->board().table(0).rowCount(), 5);
    QCOMPARE(w->page(0).grid->table(), &w->board().table(0));
    QCOMPARE(w->pageFrame()->activePage(), 0);
    QVERIFY(w->page(0).setka->isVisible());
    QTRY_COMPARE(w->page(0).setka->clientLeft(), before[1].toInt());
    QCOMPARE(w->page(0).setka->clientTop(), before[2].toInt());
    QCOMPARE(w->page(0).dates->clientLeft(), before[1].toInt());
    QCOMPARE(w->page(0).numbers->clientTop(), before[2].toInt());
    w->grab();
}

QTEST_MAIN(ChessWindowTest)
#include "test_chess_window.moc"
