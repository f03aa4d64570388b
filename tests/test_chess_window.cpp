// The chessboard window on a small resort: pages, labels, the grid and its colours,
// scrolling with the headers, resizing, hovering and the middle button.
#include "chessfixture.h"

#include "app/dialogs.h"
#include "app/windows.h"
#include "class/mygrid.h"
#include "class/mypageframe.h"
#include "class/mysbcont.h"
#include "forms/frmchess_cs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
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
    void firstOpeningMaximises();
    void hoverGreysDayAndRoom();
    void pressesWithKeysOrOffTheGridDoNothing();
    void middleButtonListsTheRoom();
    void wrappingTabs();

private:
    std::unique_ptr<FrmChess> openWindow(const QDate &first = kFirst, const QDate &last = kLast);
    QLabel *label(FrmChess &w, const QString &name);
    void move(FrmChess &w, int page, QPoint pos);
    void press(FrmChess &w, int page, QPoint pos, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier);
    static QColor back(QLabel *l) { return l->palette().color(QPalette::Window); }

    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_admin;
    std::unique_ptr<db::Connection> m_desk;
    QVector<db::StatementFailure> m_failures;
};

void ChessWindowTest::initTestCase()
{
    fillGlobals();
}

void ChessWindowTest::init()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    QVERIFY(loadResort(*m_db));
    m_admin = m_db->connectAdmin();
    m_desk = m_db->connectDesk();
    QVERIFY(m_admin && m_desk);
    m_failures.clear();
    db::setFailureHandler([this](const db::StatementFailure &f) { m_failures.append(f); });
    scriptDialogs().shown.clear();
    // Room 101 (2 beds): a guest from the 5th to the 10th of March, a booking of one bed from
    // the 8th to the 12th; room 103 (no beds): a booking over the night to the 4th.
    QVERIFY(addStay(*m_admin, 1, "1", "101", at(3, 5, 14), at(3, 10, 12)));
    QVERIFY(addBooking(*m_admin, 1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    QVERIFY(addBooking(*m_admin, 1, "1", "103", 1, at(3, 3, 14), at(3, 4, 12)));
}

void ChessWindowTest::cleanup()
{
    QCOMPARE(m_failures.size(), 0);
    db::setFailureHandler({});
    m_desk.reset();
    m_admin.reset();
    m_db.reset();
}

std::unique_ptr<FrmChess> ChessWindowTest::openWindow(const QDate &first, const QDate &last)
{
    auto w = std::make_unique<FrmChess>(m_desk.get(), QStringLiteral("WS-A"));
    if (!w->load(first, last))
        return nullptr;
    w->resize(1000, 600);
    w->show();
    return w;
}

QLabel *ChessWindowTest::label(FrmChess &w, const QString &name)
{
    return w.findChild<QLabel *>(name);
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
    const auto log = m_admin->exec(QStringLiteral("SELECT `user`, event, DATE(dt) = CURDATE() AS today FROM mylog"));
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
    QCOMPARE(w->page(0).dates->clientArea()->findChildren<QLabel *>().size(), 2 * 92);
    QCOMPARE(w->page(1).dates->clientArea()->findChildren<QLabel *>().size(), 2 * 92);
    QLabel *first = label(*w, "d20160301");
    QCOMPARE(first->text(), QStringLiteral("|1 МАР"));
    QCOMPARE(first->pos(), QPoint(0, 0));
    QCOMPARE(label(*w, "d_20160301")->text(), QStringLiteral("|ВТ"));
    QCOMPARE(label(*w, "d_20160301")->pos(), QPoint(0, 12));
    QCOMPARE(label(*w, "d20160531")->text(), QStringLiteral("|31 МАЙ"));
    QCOMPARE(label(*w, "d20160531")->pos(), QPoint(40 * 91, 0));
    // Rooms in ascending order of code, "101(2)", 20 pixels apart.
    const QStringList rooms{"n101", "n102", "n103", "n104"};
    const QStringList captions{"101(2)", "102(1)", "103(0)", "104(3)"};
    for (int j = 0; j < rooms.size(); ++j) {
        QLabel *l = w->page(0).numbers->clientArea()->findChild<QLabel *>(rooms[j]);
        QVERIFY(l);
        QCOMPARE(l->text(), captions[j]);
        QCOMPARE(l->pos(), QPoint(0, 20 * j));
        QCOMPARE(t.ckomn(j).trimmed(), captions[j].left(3));
    }
    QCOMPARE(w->page(1).numbers->clientArea()->findChild<QLabel *>("n201")->text(), QStringLiteral("201(3)"));
}

void ChessWindowTest::februaryAndSundays()
{
    auto w = openWindow(QDate(2016, 2, 1), QDate(2016, 2, 29));
    QVERIFY(w);
    QCOMPARE(label(*w, "d20160201")->text(), QStringLiteral("|1 ФЕВ"));
    QCOMPARE(w->board().table(0).dayCount(), 29);
    for (const QDate day : w->board().days()) {
        const QString ymd = day.toString("yyyyMMdd");
        QLabel *weekday = label(*w, "d_" + ymd);
        const bool sunday = day.dayOfWeek() == 7;
        QCOMPARE(weekday->text(), sunday ? QStringLiteral("|ВС") : "|" + globals().weekdays[day.dayOfWeek() - 1]);
        QCOMPARE(weekday->palette().color(QPalette::WindowText), sunday ? QColor(255, 0, 0) : QColor(0, 0, 0));
        QCOMPARE(label(*w, "d" + ymd)->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        QVERIFY(label(*w, "d" + ymd)->font().bold() && weekday->font().bold());
        QCOMPARE(weekday->font().pointSize(), 8);
    }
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
    QCOMPARE(empty->page(0).dates->clientArea()->findChildren<QLabel *>().size(), 0);
    QCOMPARE(empty->board().cellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 9), at(3, 9, 14), at(3, 12, 12)),
             -1);
    empty->grab();
}

void ChessWindowTest::firstOpeningMaximises()
{
    globals().gnsoed = m_desk.get();
    globals().workstation = QStringLiteral("WS-A");
    globals().setValue("statdate0", kFirst);
    globals().setValue("statdate1", kLast);
    QVERIFY(!FormRef("FRMCHESS_CS"));
    frmchess_cs(true);
    QWidget *w = FormRef("FRMCHESS_CS");
    QVERIFY(w);
    QVERIFY(w->isMaximized());
    QCOMPARE(qobject_cast<FrmChess *>(w)->board().days().size(), 92);
    frmchess_cs(true); // a second opening finds the open one
    QCOMPARE(m_admin->exec("SELECT COUNT(*) AS n FROM mylog").first().value(0, "n").toLongLong(), 1);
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
    const auto litLabels = [&] {
        QStringList names;
        for (QLabel *l : p.dates->clientArea()->findChildren<QLabel *>() + p.numbers->clientArea()->findChildren<QLabel *>()) {
            const QColor c = back(l);
            if (c == FrmChess::kLabelLit)
                names << l->objectName();
            else if (c != FrmChess::kLabelBack)
                names << "?" + l->objectName();
        }
        names.sort();
        return names;
    };
    QCOMPARE(litLabels(), QStringList());
    move(*w, 0, QPoint(40 * 2 + 5, 20 * 1 + 5));
    QCOMPARE(litLabels(), (QStringList{"d20160303", "n102"}));
    // The grid line at the right of a cell still belongs to it.
    move(*w, 0, QPoint(40 * 3 + 39, 20 * 3 + 19));
    QCOMPARE(litLabels(), (QStringList{"d20160304", "n104"}));
    QCOMPARE(w->board().table(0).rowCount(), 4);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(p.shape, &leave);
    QCOMPARE(litLabels(), QStringList());
    // The weekday labels are never lit.
    move(*w, 0, QPoint(5, 5));
    QCOMPARE(back(label(*w, "d_20160301")), FrmChess::kLabelBack);
    QCOMPARE(litLabels(), (QStringList{"d20160301", "n101"}));
    // Showing another page restores the labels too.
    w->pageFrame()->setActivePage(1);
    QCOMPARE(litLabels(), QStringList());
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
    QVERIFY(addStay(*m_admin, 2, "1", "104", at(3, 15, 14), at(3, 20, 12)));
    QVERIFY(addStay(*m_admin, 1, "1", "104", at(3, 20, 12, 0, 1), at(3, 25, 12)));
    QVERIFY(addBooking(*m_admin, 1, "1", "104", 2, at(3, 18, 14), at(3, 20, 12)));
    QVERIFY(addBooking(*m_admin, 1, "1", "104", 2, at(3, 5, 14), at(3, 21, 12)));
    QVERIFY(addBooking(*m_admin, 1, "1", "104", 1, at(4, 1, 14), at(4, 3, 12)));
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
    QVERIFY(m_admin->exec("RENAME TABLE ludi TO ludi_away").ok);
    press(*w, 0, QPoint(40 * 19 + 10, 20 * 1 + 10), Qt::MiddleButton);
    QVERIFY(m_admin->exec("RENAME TABLE ludi_away TO ludi").ok);
    QCOMPARE(m_failures.size(), 1);
    m_failures.clear();
    QCOMPARE(scriptDialogs().shown.size(), 2);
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

QTEST_MAIN(ChessWindowTest)
#include "test_chess_window.moc"
