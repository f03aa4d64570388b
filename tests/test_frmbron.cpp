// The booking window on a small resort, offscreen against the real server: opening from the
// menu and from chessboard cells, the pre-fill row, the two bars and their states, pickers
// and cell rules, saving bookers and lines, the line checks and refusals, cancelling beds,
// and the chessboard cells and change log that follow every accepted change.
#include "chessfixture.h"
#include "core/fields/bronir.h"
#include "core/fields/handover.h"
#include "core/fields/ktobron.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "app/mmenu.h"
#include "widgets/windowarea.h"
#include "widgets/calendar.h"
#include "widgets/mygrid.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmbron_cs.h"
#include "windows/frmbronfind_cs.h"
#include "windows/frmchess_cs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <utility>

using namespace fields;
using namespace chessfixture;

namespace {
using B = mypicbtns;

// Only sets the day and leaves the dialog open; closing it is up to the dialog script that calls
// this. The first calendar found below the dialog is used without a null check, so the dialog
// passed in must hold one.
void pickDay(QDialog *picker, const QDate &day)
{
    picker->findChild<QCalendarWidget *>()->setSelectedDate(day);
}
} // namespace

// QtTest runs initTestCase once, then init and cleanup around each test function, and around each
// data row where a test has a _data twin. So the eight rows of cancelCounts each start from a
// newly loaded resort, and no test may count on lines or bookers left by another.
class FrmBronTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensEmptyFromTheMenu();
    void bookingFromAFreeCellWithTwoClicks();
    void prefillKeptUntilANewLineTakesIt();
    void bookerWithTwoLinesListedTwice();
    void pickersOnlyWhileEditing();
    void leavingDateCellsResetsMoments();
    void lineChecks_data();
    void lineChecks();
    void refusedLinesVanishOrRevert();
    void bookerSaveDeleteAndUndo();
    void removedElsewhereAndUnplacedRoomsTold();
    void changeOfRoomMovesBookedBeds();
    void cancelCounts_data();
    void cancelCounts();
    void cancelQuestionRefused();
    void cancellingTheLastLineRemovesTheBooker();
    void clickOnBrowsedLineWithDatesChangesNothing();
    void locateReloadsTheBooker();

private:
    // Looked up by form name at every call, so it gives null before the window opens and again
    // once it is gone. A pointer kept from an earlier call dangles after the window is deleted;
    // tests that reopen the window ask again.
    FrmBron *bron() const { return qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS"))); }
    // The window opened on a room of building 1 for the lines not ended by noon of the 1st of March.
    FrmBron *openOnRoom(const QString &room)
    {
        // The date and time set the limit for loading: a line is listed only if its end moment
        // lies after it. The strictness at the limit itself is checked in
        // bookerWithTwoLinesListedTwice.
        frmbron_cs("1", room, kFirst, "12:00:00");
        return bron();
    }
    // The pointer is borrowed: m_chess owns the chessboard, and opening a second one or resetting
    // m_chess destroys the first.
    FrmChess *openChess();
    // The chessboard and, beside it, the window opened on a room of building 1; a null
    // where either did not open.
    std::pair<FrmChess *, FrmBron *> openBesideChess(const QString &room)
    {
        // The chessboard comes first and the booking window is not tried without it. Callers check
        // both halves of the pair before using either.
        FrmChess *chess = openChess();
        return {chess, chess ? openOnRoom(room) : nullptr};
    }
    // The row counts from 0 on the chessboard's first page, so with this resort row 1 is room 102
    // and row 3 is room 104.
    void press(FrmChess &chess, int row, const QDate &day);
    // Types into a booker box as the clerk does.
    static void type(QLineEdit *box, const QString &text);
    // A new booker saved through the window.
    void newBooker(FrmBron &w, const QString &cfam, const QString &cimya, const QString &cotch, const QDate &ddr);
    // The booked beds of a room's chessboard cell.
    static int booked(FrmChess &chess, const QString &room, const QDate &day);
    // Counts over the whole log of the current test, not since the last call, so expected numbers
    // after a second change include those of the first.
    int logRows(const QString &room);
    // First column of the first row, or an invalid QVariant when the query gives no rows, which
    // toInt() then turns into 0.
    QVariant stored(const QString &sql);
    // A stored line, booked on the 1st of February.
    bool book(int booker, const QString &korp, const QString &komn, int beds, const QDateTime &ttn,
              const QDateTime &ttk);
    // Entering and leaving cells is what triggers the window's date rules. Setting a value in the
    // row set alone does not, so tests pair setValue with a cursor move when they want the moments
    // to follow.
    void moveCursor(FrmBron &w, const QString &field);

    // Declared before m_chess, and members are destroyed in reverse order, so a chessboard still
    // open goes before the desk it was opened on.
    testdb::DeskDatabase m_f;
    std::unique_ptr<FrmChess> m_chess;
};

void FrmBronTest::initTestCase()
{
    fillGlobals();
}

void FrmBronTest::init()
{
    // Loads the resort afresh for every test and data row. A failure here makes QtTest skip the
    // test function that would have followed.
    QVERIFY(m_f.start(loadResort));
    testdb::programOnDesk(m_f);
}

void FrmBronTest::cleanup()
{
    // The windows go while the database still runs. Some tests have closed the booking window by
    // now; deleting the null pointer that bron() then returns does nothing.
    delete bron();
    m_chess.reset();
    // A test whose own checks passed still fails here if failures were gathered in m_f while it
    // ran.
    QCOMPARE(m_f.failures.size(), 0);
    m_f.stop();
}

FrmChess *FrmBronTest::openChess()
{
    m_chess = testdb::openChessboard(m_f.desk.get(), kFirst, kLast);
    return m_chess.get();
}

void FrmBronTest::press(FrmChess &chess, int row, const QDate &day)
{
    // Columns are days counted from kFirst, the 1st of March: the 5th is column 4, so the press
    // lands 4 pitches and 5 pixels from the left. The 5 pixels bring the point inside the cell
    // instead of onto its edge. The day must not lie before kFirst.
    const int column = int(kFirst.daysTo(day));
    QTest::mousePress(chess.page(0).shape, Qt::LeftButton, Qt::NoModifier,
                      QPoint(column * mygrid::kPitchX + 5, row * mygrid::kPitchY + 5));
}

void FrmBronTest::type(QLineEdit *box, const QString &text)
{
    // Key by key, each with its text, so that Cyrillic letters go as typed.
    box->clear();
    // sendEvent delivers each key before it returns, so the box holds the whole text, with
    // whatever the window makes of it, when the loop ends. The key code is left unknown because
    // the character travels in the event's text.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
    }
}

// The booker bar must be browsing, since it offers no cmdNew while either bar is editing. A failed
// QVERIFY in here returns from this helper only: the test is marked as failed, but the caller runs
// on.
void FrmBronTest::newBooker(FrmBron &w, const QString &cfam, const QString &cimya, const QString &cotch,
                            const QDate &ddr)
{
    w.bookerBar()->click(B::cmdNew);
    type(w.box(ktobron::cfam), cfam);
    type(w.box(ktobron::cimya), cimya);
    type(w.box(ktobron::cotch), cotch);
    bool opened = false;
    // The script has to be in place before the click, because the picker opens and is answered
    // within the click itself: opened is checked right after it with no wait.
    testdb::onNextDialog(&opened, [ddr](QDialog *p) { pickDay(p, ddr); });
    QTest::mouseClick(w.birthDateButton(), Qt::LeftButton);
    QVERIFY(opened);
    w.bookerBar()->click(B::cmdSave);
}

int FrmBronTest::booked(FrmChess &chess, const QString &room, const QDate &day)
{
    // The room may stand on a later page, so the pages are tried in turn until one has a row for
    // it. A room found nowhere gives -1000, which cannot be mistaken for a bed count and fails the
    // comparison, where 0 could pass for a free room.
    for (int p = 0; p < chess.board().pageCount(); ++p) {
        const ChessTable &t = chess.board().table(p);
        const int row = t.roomRow(room);
        if (row >= 0)
            return meststate::read(t.cell(row, t.dayColumn(day))).bron;
    }
    return -1000;
}

int FrmBronTest::logRows(const QString &room)
{
    // Opening the chessboard writes an event of its own, left out here. Of the rest, only events
    // that parse as a cell change count, and the room is trimmed before comparing because the
    // logged text may be padded.
    const auto r = m_f.admin->exec(QStringLiteral("SELECT event FROM mylog WHERE event <> 'openfrmchess'"));
    int n = 0;
    for (const auto &row : r.first().rows) {
        testdb::LoggedCell e;
        if (testdb::readLoggedCell(row.value(0).toString(), &e) && e.room.trimmed() == room)
            ++n;
    }
    return n;
}

QVariant FrmBronTest::stored(const QString &sql)
{
    // Goes through the admin connection, not the window's row sets, so the checks see what was
    // really written to the server.
    const auto r = m_f.admin->exec(sql);
    return r.first().isEmpty() ? QVariant() : r.first().rows.first().value(0);
}

bool FrmBronTest::book(int booker, const QString &korp, const QString &komn, int beds, const QDateTime &ttn,
                       const QDateTime &ttk)
{
    // The last night ddk is the day before the end moment: a booking that ends on the 12th at
    // 12:00 is stored with ddk on the 11th. The row goes straight into the table, past the window,
    // so it leaves no entry in the cell log. Tests insert their lines before opening the windows
    // that should show them.
    return m_f.admin
        ->exec(QStringLiteral("INSERT INTO bronir (nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest) "
                              "VALUES (?, '2016-02-01', ?, ?, ?, ?, ?, ?, ?)"),
               {db::Param::integer(booker), db::Param::date(ttn.date()), db::Param::date(ttk.date().addDays(-1)),
                db::Param::moment(ttn), db::Param::moment(ttk), db::Param::text(korp), db::Param::text(komn),
                db::Param::integer(beds)})
        .ok;
}

void FrmBronTest::moveCursor(FrmBron &w, const QString &field)
{
    // The row is the current line of the row set, so there has to be a current line; only the
    // column changes. If the cursor stood in a date cell, leaving it resets that date's moment.
    RowSetGrid *g = w.grid();
    g->setCurrentIndex(g->rowSetModel()->index(w.lines().current(), g->rowSetModel()->columnOf(field)));
}

void FrmBronTest::opensEmptyFromTheMenu()
{
    // If the menu has no such entry the loop opens nothing, and the null check on bron() below
    // fails the test.
    for (const MenuEntry &e : mainMenu())
        if (e.prompt == QStringLiteral("БРОНИРОВАНИЕ")) {
            QCOMPARE(e.window, QStringLiteral("FRMBRON_CS"));
            QVERIFY(e.open);
            e.open();
            e.open(); // a second choice brings the one window forward
        }
    FrmBron *w = bron();
    QVERIFY(w);
    QCOMPARE(QApplication::topLevelWidgets().count(w), 1);
    QCOMPARE(w->windowTitle(), QStringLiteral("Бронирование"));
    QVERIFY(w->bookers().isEmpty());
    QVERIFY(w->lines().isEmpty());
    // With no booker loaded there is nothing to step through, edit or delete, and a line cannot be
    // added without a booker to own it, so the line bar stays empty.
    QCOMPARE(testdb::barButtons(*w->bookerBar()), (QStringList{"cmdNew", "cmdLocate", "cmdClose"}));
    QCOMPARE(testdb::barButtons(*w->lineBar()), QStringList());
    QVERIFY(w->lineBar()->button(B::cmdLocate)->isHidden() && w->lineBar()->button(B::cmdClose)->isHidden());
    QVERIFY(w->box(ktobron::cfam)->isReadOnly() && w->box(ktobron::ddr)->isReadOnly() && w->grid()->isReadOnly());
    // The eleven columns, the line id hidden.
    const RowSetModel *m = w->grid()->rowSetModel();
    QCOMPARE(m->columnCount(), 11);
    QStringList headers;
    for (int c = 0; c < m->columnCount(); ++c)
        headers << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(headers, (QStringList{"ИДброн", "Дата уст.", "Дата нач.", "Дата кон.", "Время нач.", "Время кон.",
                                   "Корпус", "Комната", "Мест", "Дата сч.", "Дата опл."}));
    QVERIFY(w->grid()->isColumnHidden(0));
    w->bookerBar()->click(B::cmdClose);
    // The window need not be gone the moment the click returns, so the check is repeated while
    // events are processed until bron() finds nothing or the time runs out.
    QTRY_VERIFY(!bron());
}

void FrmBronTest::bookingFromAFreeCellWithTwoClicks()
{
    FrmChess *chess = openChess();
    QVERIFY(chess);
    // Room 102 (row 1) is free on the 5th of March: the window opens empty on it.
    press(*chess, 1, QDate(2016, 3, 5));
    FrmBron *w = bron();
    QVERIFY(w);
    QVERIFY(w->bookers().isEmpty());
    // The press on a free cell left one row with the room and the day, which waits there for the
    // first new line. It is still untouched after the booker is saved.
    QCOMPARE(globals().curnewbron.count(), 1);

    // The names are typed in small letters with blanks around them on purpose: what reaches the
    // server must be trimmed and in capitals.
    newBooker(*w, QStringLiteral("  петрова "), QStringLiteral("анна "), QStringLiteral(" ивановна"),
              QDate(1980, 2, 1));
    QVERIFY(!w->bookerBar()->editmode());
    const qint64 nid = w->bookers().value(ktobron::nid).toLongLong();
    // Booker 1 comes with the loaded resort, so a larger id shows that a new row was made and its
    // id brought back into the window.
    QVERIFY(nid > 1);
    QCOMPARE(stored(QStringLiteral("SELECT CONCAT(cfam, '|', cimya, '|', cotch, '|', ddr) FROM ktobron WHERE nid = %1")
                        .arg(nid))
                 .toString(),
             QStringLiteral("ПЕТРОВА|АННА|ИВАНОВНА|1980-02-01"));
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("ПЕТРОВА"));
    QVERIFY(testdb::barButtons(*w->lineBar()).contains("cmdNew"));

    // The first new line takes the pre-fill row.
    w->lineBar()->click(B::cmdNew);
    QCOMPARE(globals().curnewbron.count(), 0);
    RowSet &l = w->lines();
    QCOMPARE(l.value(bronir::ddub).toDate(), QDate::currentDate());
    QCOMPARE(l.value(bronir::nmest).toInt(), 1);
    QCOMPARE(l.value(bronir::ckorp).toString(), QStringLiteral("1"));
    QCOMPARE(l.value(bronir::ckomn).toString(), QStringLiteral("102"));
    QCOMPARE(l.value(bronir::ddn).toDate(), QDate(2016, 3, 5));
    // A cell gives only a day; the start moment is that day at 14:00. The end stays empty until a
    // second press names the last night.
    QCOMPARE(l.value(bronir::ttn).toDateTime(), at(3, 5, 14));
    QVERIFY(l.value(bronir::ddk).isNull());
    // The two bars exclude each other: while a line is edited the booker bar offers nothing, so
    // the booker cannot be changed or left under an unsaved line.
    QCOMPARE(testdb::barButtons(*w->bookerBar()), QStringList());
    QCOMPARE(testdb::barButtons(*w->lineBar()), (QStringList{"cmdSave", "cmdUndo"}));
    QVERIFY(w->box(ktobron::cfam)->isReadOnly());
    QVERIFY(!w->grid()->isReadOnly());

    // Start date given: the next click on the 9th gives the last night, the one after only
    // the room (room 104, row 3).
    l.setValue(bronir::ddn, QVariant());
    // With the start date emptied, the first press fills the start again. Which date a press fills
    // depends on what the line still lacks: first the start, then the last night, and with both
    // set only the room.
    press(*chess, 1, QDate(2016, 3, 5));
    press(*chess, 1, QDate(2016, 3, 9));
    QCOMPARE(l.value(bronir::ddn).toDate(), QDate(2016, 3, 5));
    QCOMPARE(l.value(bronir::ttn).toDateTime(), at(3, 5, 14));
    QCOMPARE(l.value(bronir::ddk).toDate(), QDate(2016, 3, 9));
    // The last night is the 9th, so the guest leaves the day after: the 10th at 12:00.
    QCOMPARE(l.value(bronir::ttk).toDateTime(), at(3, 10, 12));
    press(*chess, 3, QDate(2016, 3, 20));
    QCOMPARE(l.value(bronir::ddn).toDate(), QDate(2016, 3, 5));
    QCOMPARE(l.value(bronir::ddk).toDate(), QDate(2016, 3, 9));
    QCOMPARE(l.value(bronir::ttk).toDateTime(), at(3, 10, 12));
    QCOMPARE(l.value(bronir::ckomn).toString(), QStringLiteral("104"));

    w->lineBar()->click(B::cmdSave);
    QVERIFY(!w->lineBar()->editmode());
    // The id is given by the server on saving and must come back into the current line, since
    // later changes and deletions need it to find the row.
    QVERIFY(l.value(bronir::rowid).toLongLong() > 0);
    QCOMPARE(l.value(bronir::nid).toLongLong(), nid);
    QCOMPARE(stored(QStringLiteral("SELECT CONCAT(ckomn, '|', nmest, '|', ttn, '|', ttk) FROM bronir WHERE rowid = %1")
                        .arg(l.value(bronir::rowid).toLongLong()))
                 .toString(),
             QStringLiteral("104|1|2016-03-05 14:00:00|2016-03-10 12:00:00"));
    // The cells of the five noons from 14:00 on the 5th to 12:00 on the 10th rise, each logged.
    QCOMPARE(booked(*chess, "104", QDate(2016, 3, 5)), 0);
    for (int d = 6; d <= 10; ++d)
        QCOMPARE(booked(*chess, "104", QDate(2016, 3, d)), 1);
    // Noon of the 11th lies after the end at noon of the 10th, so the rise stops there. Together
    // with the unchanged 5th this pins both edges of the range.
    QCOMPARE(booked(*chess, "104", QDate(2016, 3, 11)), 0);
    QCOMPARE(logRows("104"), 5);
    QCOMPARE(testdb::barButtons(*w->lineBar()), (QStringList{"cmdNew", "cmdEdit", "cmdDelete"}));
    QVERIFY(w->grid()->isReadOnly());
}

void FrmBronTest::prefillKeptUntilANewLineTakesIt()
{
    FrmChess *chess = openChess();
    QVERIFY(chess);
    press(*chess, 1, QDate(2016, 3, 7));
    QVERIFY(bron());
    delete bron(); // closed without a new line: the pre-fill stays
    QCOMPARE(globals().curnewbron.count(), 1);
    // Both windows are gone now, so the row found below can only have survived in the globals.
    m_chess.reset();

    frmbron_cs();
    FrmBron *w = bron();
    QVERIFY(w);
    // A line needs a booker, and this window was opened without a room, so it lists none yet.
    newBooker(*w, "СИДОРОВ", "ПАВЕЛ", "ПЕТРОВИЧ", QDate(1970, 1, 1));
    w->lineBar()->click(B::cmdNew);
    QCOMPARE(w->lines().value(bronir::ckomn).toString(), QStringLiteral("102"));
    QCOMPARE(w->lines().value(bronir::ddn).toDate(), QDate(2016, 3, 7));
    // Undone, the line goes and so does the pre-fill: the next new line starts blank.
    w->lineBar()->click(B::cmdUndo);
    QVERIFY(w->lines().isEmpty());
    QCOMPARE(globals().curnewbron.count(), 0);
    QVERIFY(testdb::barButtons(*w->bookerBar()).contains("cmdNew"));
    w->lineBar()->click(B::cmdNew);
    QVERIFY(w->lines().value(bronir::ddn).isNull());
    QVERIFY(w->lines().value(bronir::ckomn).toString().isEmpty());
}

void FrmBronTest::bookerWithTwoLinesListedTwice()
{
    // Booker 1 has two lines in room 101 not ended by noon of the 10th (one later), one that
    // ends exactly then and one in another room; booker 2 one line in 101.
    QVERIFY(m_f.db->runSql("INSERT INTO ktobron (nid, cfam, cimya, cotch) VALUES (2, 'ПЕТРОВ', 'ОЛЕГ', 'ИГОРЕВИЧ');"));
    // Lines are inserted out of order, the one of the 20th first, so that the ascending starts
    // checked below come from sorting and not from the order of insertion.
    QVERIFY(book(1, "1", "101", 1, at(3, 20, 14), at(3, 22, 12)));
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    QVERIFY(book(1, "1", "101", 1, at(3, 6, 14), at(3, 10, 12)));
    QVERIFY(book(1, "1", "104", 1, at(3, 8, 14), at(3, 12, 12)));
    QVERIFY(book(2, "1", "101", 1, at(3, 9, 14), at(3, 11, 12)));
    // Building and room are passed with blanks around them and must still match the stored "1" and
    // "101".
    frmbron_cs(" 1 ", "101 ", QDate(2016, 3, 10), "12:00:00");
    FrmBron *w = bron();
    QVERIFY(w);
    RowSet &k = w->bookers();
    // One row for each line that matches, not for each booker: two for booker 1 and one for booker
    // 2. The line ending at noon of the 10th is out because its end is not later than the limit,
    // and the one in 104 is another room.
    QCOMPARE(k.count(), 3);
    k.clearFilter();
    QCOMPARE((QList<qint64>{k.value(0, ktobron::nid).toLongLong(), k.value(1, ktobron::nid).toLongLong(),
                            k.value(2, ktobron::nid).toLongLong()}),
             (QList<qint64>{1, 1, 2}));
    // The first booker's lines, ordered by start.
    QCOMPARE(k.current(), 0);
    // Booker 1 is listed twice, yet either listing shows the same two lines, since lines are
    // chosen by the booker's id.
    QCOMPARE(w->lines().count(), 2);
    QCOMPARE(w->lines().value(0, bronir::ttn).toDateTime(), at(3, 8, 14));
    QCOMPARE(w->lines().value(1, bronir::ttn).toDateTime(), at(3, 20, 14));
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("ИВАНОВ"));
    // Standing on the first of three, the bar offers only the steps forward.
    QCOMPARE(testdb::barButtons(*w->bookerBar()),
             (QStringList{"cmdNext", "cmdEnd", "cmdNew", "cmdEdit", "cmdDelete", "cmdLocate", "cmdClose"}));
    w->bookerBar()->click(B::cmdEnd);
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("ПЕТРОВ"));
    QCOMPARE(w->lines().count(), 1);
    QCOMPARE(w->lines().current(), 0);
    QCOMPARE(w->lines().value(bronir::ttn).toDateTime(), at(3, 9, 14));
}

void FrmBronTest::pickersOnlyWhileEditing()
{
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    FrmBron *w = openOnRoom("101");
    QVERIFY(w);
    w->show();
    QHeaderView *header = w->grid()->horizontalHeader();
    const auto clickHeader = [&](const QString &field) {
        // The section is found by field name, so the clicks keep hitting the right header if the
        // columns are reordered.
        const int section = w->grid()->rowSetModel()->columnOf(field);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    // Starts as true so that the first check below also proves that onNextDialog clears the flag
    // when it is set up. With a false start, a flag never touched would pass as well.
    bool opened = true;
    for (const char *field : {"ddub", "ddn", "ddk", "ttn", "ttk"}) {
        testdb::onNextDialog(&opened);
        clickHeader(QLatin1String(field));
        // To show that no dialog comes, events must run for a while; a check straight after the
        // click could pass before a late dialog appeared.
        QTest::qWait(20);
        QVERIFY2(!opened, field);
    }
    testdb::onNextDialog(&opened);
    QTest::mouseClick(w->birthDateButton(), Qt::LeftButton);
    QTest::qWait(20);
    QVERIFY(!opened);

    // Editing the line: the end date's calendar moves the end moment along.
    w->lineBar()->click(B::cmdEdit);
    QString title;
    testdb::onNextDialog(&opened, [&](QDialog *p) {
        title = p->windowTitle();
        pickDay(p, QDate(2016, 3, 15));
    });
    clickHeader(bronir::ddk);
    QVERIFY(opened);
    QCOMPARE(title, QStringLiteral("Календарь"));
    QCOMPARE(w->lines().value(bronir::ddk).toDate(), QDate(2016, 3, 15));
    // The picked day is the last night, so the end moment becomes noon of the 16th.
    QCOMPARE(w->lines().value(bronir::ttk).toDateTime(), at(3, 16, 12));
    // Picking through the header also moves the cursor into that column, so the next move away
    // counts as leaving the end date.
    QCOMPARE(w->grid()->currentIndex().column(), w->grid()->rowSetModel()->columnOf(bronir::ddk));
    // The start moment's picker; the cursor left the end-date cell for it.
    testdb::onNextDialog(&opened, [&](QDialog *p) {
        title = p->windowTitle();
        pickDay(p, QDate(2016, 3, 8));
        // The first spin box of the dialog sets the hour, as the check for 9 below shows. The
        // lookup goes by the order of the child widgets and breaks if that changes.
        p->findChildren<QSpinBox *>().at(0)->setValue(9);
    });
    clickHeader(bronir::ttn);
    QVERIFY(opened);
    QCOMPARE(title, QStringLiteral("Время"));
    QCOMPARE(w->lines().value(bronir::ttn).toDateTime().time().hour(), 9);
    // Leaving the end date for the start moment sets the end again from the 15th, which gives the
    // same noon of the 16th.
    QCOMPARE(w->lines().value(bronir::ttk).toDateTime(), at(3, 16, 12));
    // A header without a picker does nothing; the birth date's button waits for the booker bar.
    testdb::onNextDialog(&opened);
    clickHeader(bronir::ckomn);
    QTest::qWait(20);
    QVERIFY(!opened);
    testdb::onNextDialog(&opened);
    QTest::mouseClick(w->birthDateButton(), Qt::LeftButton);
    QTest::qWait(20);
    QVERIFY(!opened);
    w->lineBar()->click(B::cmdUndo);
    // Undo goes back to the stored line: its end is the 12th at noon, so its last night is the
    // 11th.
    QCOMPARE(w->lines().value(bronir::ddk).toDate(), QDate(2016, 3, 11));

    // The birth date's calendar starts on the last birth date picked.
    w->bookerBar()->click(B::cmdEdit);
    globals().setValue(Named::m_ddr, QDate(1955, 5, 5));
    QDate start;
    // The script only reads the day shown and picks none, so the birth date checked below is the
    // remembered one, taken over when the dialog closes.
    testdb::onNextDialog(&opened, [&](QDialog *p) { start = p->findChild<QCalendarWidget *>()->selectedDate(); });
    QTest::mouseClick(w->birthDateButton(), Qt::LeftButton);
    QVERIFY(opened);
    QCOMPARE(start, QDate(1955, 5, 5));
    QCOMPARE(w->bookers().value(ktobron::ddr).toDate(), QDate(1955, 5, 5));
    QCOMPARE(w->box(ktobron::ddr)->text(), QStringLiteral("05.05.1955"));
}

void FrmBronTest::leavingDateCellsResetsMoments()
{
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    FrmBron *w = openOnRoom("101");
    QVERIFY(w);
    RowSet &l = w->lines();
    w->lineBar()->click(B::cmdEdit);
    // The cursor is put into the start moment before 9:30 is written there. Entering the start
    // date next must keep the 9:30; it is leaving that cell that brings back 14:00.
    moveCursor(*w, bronir::ttn);
    l.setValue(bronir::ttn, at(3, 8, 9, 30));
    moveCursor(*w, bronir::ddn);
    QCOMPARE(l.value(bronir::ttn).toDateTime(), at(3, 8, 9, 30));
    moveCursor(*w, bronir::ddk); // leaving the start date, unchanged, resets the start moment
    QCOMPARE(l.value(bronir::ttn).toDateTime(), at(3, 8, 14));
    // Nothing follows from this value until the cursor leaves the cell: then the last night of the
    // 13th gives an end at noon of the 14th.
    l.setValue(bronir::ddk, QDate(2016, 3, 13));
    moveCursor(*w, bronir::ckorp);
    QCOMPARE(l.value(bronir::ttk).toDateTime(), at(3, 14, 12));
    // Save takes the cursor out of the date cell it stands in.
    moveCursor(*w, bronir::ddk);
    l.setValue(bronir::ddk, QDate(2016, 3, 14));
    w->lineBar()->click(B::cmdSave);
    // Without the cursor being taken out on saving, the end would still be noon of the 14th, left
    // from the earlier date, and the stored line would contradict its own last night.
    QCOMPARE(l.value(bronir::ttk).toDateTime(), at(3, 15, 12));
    QCOMPARE(stored("SELECT ttk FROM bronir").toDateTime(), at(3, 15, 12));
}

// Each row spoils one field of an otherwise complete line that runs from the 5th at 14:00 to the
// 6th at 12:00. An empty message means that the line must be accepted and stored.
void FrmBronTest::lineChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("Недостаточно введенных данных.");
    const QString order = QStringLiteral("Неверное время бронирования.");
    QTest::newRow("0 beds") << "nmest" << QVariant(0) << missing;
    // A room of blanks only counts as no room.
    QTest::newRow("no room") << "ckomn" << QVariant(QStringLiteral("  ")) << missing;
    QTest::newRow("no booking date") << "ddub" << QVariant() << missing;
    QTest::newRow("no end moment") << "ttk" << QVariant() << missing;
    // The last night of the 4th lies before the start on the 5th. Leaving the cell on saving also
    // moves the end moment, to noon of the 5th, which is before 14:00 as well.
    QTest::newRow("end date before start") << "ddk" << QVariant(QDate(2016, 3, 4)) << order;
    QTest::newRow("end moment before start") << "ttk" << QVariant(at(3, 5, 13)) << order;
    // Only an end before the start is refused; two equal moments pass.
    QTest::newRow("end equal to start") << "ttk" << QVariant(at(3, 5, 14)) << QString();
}

void FrmBronTest::lineChecks()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    frmbron_cs();
    FrmBron *w = bron();
    QVERIFY(w);
    newBooker(*w, "ПЕТРОВ", "ОЛЕГ", "ИГОРЕВИЧ", QDate(1990, 1, 1));
    w->lineBar()->click(B::cmdNew);
    RowSet &l = w->lines();
    // The two presses on one cell make a stay of one night: the first gives the start on the 5th,
    // the second makes the 5th the last night too, hence the end at noon of the 6th.
    w->fillFromCell("1", "104", QDate(2016, 3, 5));
    w->fillFromCell("1", "104", QDate(2016, 3, 5));
    QCOMPARE(l.value(bronir::ttk).toDateTime(), at(3, 6, 12));
    // The move has to come before setValue. The cursor leaves the end date here, which resets ttk
    // to noon of the 6th; a test value written into ttk earlier would be overwritten by that.
    moveCursor(*w, field); // the press left it in the end date's cell
    l.setValue(field, value);
    // Forgets dialogs shown while the line was prepared, so that the counts below concern this
    // save alone.
    scriptDialogs().shown.clear();
    w->lineBar()->click(B::cmdSave);
    if (message.isEmpty()) {
        QCOMPARE(scriptDialogs().shown.size(), 0);
        QVERIFY(!w->lineBar()->editmode());
        QCOMPARE(stored("SELECT COUNT(*) FROM bronir").toInt(), 1);
        return;
    }
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, message);
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Стевара"));
    // After a failed check the line stays open with what was typed, so it can be corrected or
    // undone, and nothing has reached the server.
    QVERIFY(w->lineBar()->editmode());
    QCOMPARE(testdb::barButtons(*w->lineBar()), (QStringList{"cmdSave", "cmdUndo"}));
    QCOMPARE(stored("SELECT COUNT(*) FROM bronir").toInt(), 0);
}

void FrmBronTest::refusedLinesVanishOrRevert()
{
    // Room 102 has one bed, booked from the 8th to the 11th; room 101's two beds all March.
    QVERIFY(book(1, "1", "102", 1, at(3, 8, 14), at(3, 12, 12)));
    // Both beds of 101 are taken, so even a single bed moved there on these days makes three in a
    // room for two.
    QVERIFY(book(1, "1", "101", 2, at(3, 1, 14), at(3, 31, 12)));
    const auto [chess, w] = openBesideChess("102");
    QVERIFY(chess && w);
    QCOMPARE(w->lines().count(), 1);
    w->lineBar()->click(B::cmdNew);
    // The new line runs from the 10th to noon of the 14th and shares the noons of the 11th and
    // 12th with the stored one, which the single bed of 102 cannot serve.
    w->fillFromCell("1", "102", QDate(2016, 3, 10));
    w->fillFromCell("1", "102", QDate(2016, 3, 13));
    w->lineBar()->click(B::cmdSave);
    // The clerk is told why; the new line vanishes.
    QCOMPARE(testdb::shownTexts(), QStringList{"Комната 102 в корпусе 1 занята на эти дни: бронь не записана."});
    QCOMPARE(scriptDialogs().shown[0].title, kAttention);
    QCOMPARE(w->lines().count(), 1);
    // A full room ends the editing, unlike a failed check or an unknown room, which both leave the
    // line open.
    QVERIFY(!w->lineBar()->editmode());
    QCOMPARE(stored("SELECT COUNT(*) FROM bronir WHERE ckomn = '102'").toInt(), 1);
    // A change that would over-fill another room reverts, told as well.
    scriptDialogs().shown.clear();
    w->lineBar()->click(B::cmdEdit);
    w->lines().setValue(bronir::ckomn, "101");
    w->lineBar()->click(B::cmdSave);
    QCOMPARE(testdb::shownTexts(), QStringList{"Комната 101 в корпусе 1 занята на эти дни: бронь не записана."});
    QCOMPARE(w->lines().value(bronir::ckomn).toString(), QStringLiteral("102"));
    QVERIFY(!w->lines().hasChanges());
    QCOMPARE(booked(*chess, "102", QDate(2016, 3, 9)), 1);
    // A refused save must leave no trace: neither the room asked for nor the one the line already
    // had gets a log entry.
    QCOMPARE(logRows("102") + logRows("101"), 0);
    QCOMPARE(testdb::barButtons(*w->bookerBar()), (QStringList{"cmdNew", "cmdEdit", "cmdDelete", "cmdLocate", "cmdClose"}));
}

void FrmBronTest::bookerSaveDeleteAndUndo()
{
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    FrmBron *w = openOnRoom("101");
    QVERIFY(w);
    // An incomplete booker stays in editing; the new booker's grid holds no line yet.
    w->bookerBar()->click(B::cmdNew);
    QVERIFY(!w->box(ktobron::cfam)->isReadOnly());
    QVERIFY(w->grid()->isReadOnly());
    QCOMPARE(w->grid()->model()->rowCount(), 0);
    QCOMPARE(testdb::barButtons(*w->lineBar()), QStringList());
    QCOMPARE(testdb::barButtons(*w->bookerBar()), (QStringList{"cmdSave", "cmdUndo"}));
    // Capitals appear while typing, not only on saving.
    type(w->box(ktobron::cfam), "ка");
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("КА"));
    w->bookerBar()->click(B::cmdSave);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Не все данные заполнены."));
    QVERIFY(w->bookerBar()->editmode());
    // Undone, the loaded booker and its line come back.
    w->bookerBar()->click(B::cmdUndo);
    QCOMPARE(w->bookers().count(), 1);
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("ИВАНОВ"));
    QCOMPARE(w->lines().count(), 1);
    QVERIFY(testdb::barButtons(*w->bookerBar()).contains("cmdLocate"));
    QVERIFY(testdb::barButtons(*w->lineBar()).contains("cmdEdit"));

    // A changed booker is updated, names tidied; the birth date is required.
    w->bookerBar()->click(B::cmdEdit);
    type(w->box(ktobron::cimya), " пётр  ");
    w->bookerBar()->click(B::cmdSave);
    // The birth date of the loaded booker is empty, so the save is refused a second time although
    // only the name was touched.
    QCOMPARE(scriptDialogs().shown.size(), 2); // no birth date yet
    w->bookers().setValue(ktobron::ddr, QDate(1960, 6, 1));
    w->bookerBar()->click(B::cmdSave);
    QVERIFY(!w->bookerBar()->editmode());
    QCOMPARE(stored("SELECT CONCAT(cimya, '|', ddr) FROM ktobron WHERE nid = 1").toString(),
             QStringLiteral("ПЁТР|1960-06-01"));

    // A booker with lines is kept, and the clerk told why; one without lines is deleted.
    w->bookerBar()->click(B::cmdDelete);
    // The list of dialogs was not cleared, so this counts the two refusals above, the question and
    // the reason for keeping the booker.
    QCOMPARE(scriptDialogs().shown.size(), 4);
    QCOMPARE(scriptDialogs().shown[2].text, QStringLiteral("Действительно удалить?"));
    QCOMPARE(scriptDialogs().shown.last().text, booking::bookerKeptText(1));
    QCOMPARE(w->bookers().count(), 1);
    newBooker(*w, "НОВИКОВ", "ИЛЬЯ", "ИЛЬИЧ", QDate(2000, 1, 1));
    QCOMPARE(w->bookers().count(), 2);
    QCOMPARE(w->lines().count(), 0);
    QCOMPARE(testdb::barButtons(*w->lineBar()), QStringList{"cmdNew"});
    // Holds for one question only. The next deletion finds no scripted answer left and goes
    // through, as the first question did.
    scriptDialogs().answers = {Answer::Cancel};
    w->bookerBar()->click(B::cmdDelete);
    QCOMPARE(w->bookers().count(), 2);
    w->bookerBar()->click(B::cmdDelete);
    QCOMPARE(w->bookers().count(), 1);
    QCOMPARE(stored("SELECT COUNT(*) FROM ktobron").toInt(), 1);
    // With the new booker gone the window falls back to the one before, and its line is loaded
    // again.
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("ИВАНОВ"));
    QCOMPARE(w->lines().count(), 1);
}

// A room the building does not hold is refused by the server and told; a line or a booker another
// desk removed is told; each leaves the window editing what was typed.
void FrmBronTest::removedElsewhereAndUnplacedRoomsTold()
{
    QVERIFY(book(1, "1", "102", 1, at(3, 8, 14), at(3, 12, 12)));
    FrmBron *w = openOnRoom("102");
    QVERIFY(w);
    w->lineBar()->click(B::cmdNew);
    // The middle character is the letter O, not a zero, so building 1 has no such room.
    w->fillFromCell("1", "1O1", QDate(2016, 3, 20));
    w->fillFromCell("1", "1O1", QDate(2016, 3, 22));
    w->lineBar()->click(B::cmdSave);
    QCOMPARE(testdb::shownTexts(), QStringList{"Нет комнаты 1O1 в корпусе 1."});
    QVERIFY(w->lineBar()->editmode());
    QCOMPARE(stored("SELECT COUNT(*) FROM bronir").toInt(), 1);
    w->lineBar()->click(B::cmdUndo);

    // Stands in for another desk: the row is removed on the server while the window still lists
    // the line.
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM bronir")).ok);
    scriptDialogs().shown.clear();
    w->lineBar()->click(B::cmdEdit);
    // Two beds would not fit into 102 either, yet the message expected is that the line is gone,
    // not that the room is full.
    w->lines().setValue(bronir::nmest, 2);
    w->lineBar()->click(B::cmdSave);
    QCOMPARE(testdb::shownTexts(), QStringList{booking::kLineGone});
    QVERIFY(w->lineBar()->editmode());
    QCOMPARE(w->lines().value(bronir::nmest).toInt(), 2);
    // Editing must end before the booker bar can be used again.
    w->lineBar()->click(B::cmdUndo);

    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM ktobron WHERE nid = 1")).ok);
    scriptDialogs().shown.clear();
    w->bookerBar()->click(B::cmdEdit);
    type(w->box(ktobron::cimya), QStringLiteral("ПАВЕЛ"));
    // Without a birth date the save would stop at the check for missing data and never get as far
    // as the missing booker.
    w->bookers().setValue(ktobron::ddr, QDate(1960, 6, 1));
    w->bookerBar()->click(B::cmdSave);
    QCOMPARE(testdb::shownTexts(), QStringList{booking::kBookerGone});
    QVERIFY(w->bookerBar()->editmode());
    // The save must not bring the removed booker back by inserting it again.
    QCOMPARE(stored("SELECT COUNT(*) FROM ktobron WHERE nid = 1").toInt(), 0);
}

void FrmBronTest::changeOfRoomMovesBookedBeds()
{
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    const auto [chess, w] = openBesideChess("101");
    QVERIFY(chess && w);
    w->lineBar()->click(B::cmdEdit);
    w->lines().setValue(bronir::ckorp, "2");
    w->lines().setValue(bronir::ckomn, "201");
    w->lines().setValue(bronir::nmest, 2);
    w->lines().setValue(bronir::ddk, QDate(2016, 3, 12));
    // The new last night was written while the cursor stood elsewhere. Putting it into that cell
    // lets the save take it out again, which moves the end to noon of the 13th.
    moveCursor(*w, bronir::ddk);
    w->lineBar()->click(B::cmdSave);
    QVERIFY(!w->lineBar()->editmode());
    QCOMPARE(stored("SELECT CONCAT(ckorp, '|', ckomn, '|', nmest, '|', ttk) FROM bronir").toString(),
             QStringLiteral("2|201|2|2016-03-13 12:00:00"));
    // A cell counts the bookings that cover noon of its day. The old stay from the 8th at 14:00 to
    // the 12th at 12:00 covers four noons, the 9th to the 12th, and they drop to 0. The new one
    // reaches the 13th and raises five cells by two beds.
    for (int d = 9; d <= 12; ++d)
        QCOMPARE(booked(*chess, "101", QDate(2016, 3, d)), 0);
    QCOMPARE(booked(*chess, "201", QDate(2016, 3, 8)), 0);
    for (int d = 9; d <= 13; ++d)
        QCOMPARE(booked(*chess, "201", QDate(2016, 3, d)), 2);
    QCOMPARE(booked(*chess, "201", QDate(2016, 3, 14)), 0);
    QCOMPARE(logRows("101"), 4);
    QCOMPARE(logRows("201"), 5);
    // The old values are now these: a second change starts from them.
    w->lineBar()->click(B::cmdEdit);
    w->lines().setValue(bronir::nmest, 1);
    w->lineBar()->click(B::cmdSave);
    QCOMPARE(booked(*chess, "201", QDate(2016, 3, 10)), 1);
    // Still the four entries of the first change. Had the window kept 101 as the line's old room,
    // this save would have taken beds off there again.
    QCOMPARE(logRows("101"), 4);
}

// An empty optional stands for Cancel in the count dialog, apart from an empty text confirmed with
// OK. Anything but a whole positive number cancels nothing, blanks around the number are ignored,
// and a number above the two booked beds is cut to 2.
void FrmBronTest::cancelCounts_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<int>("count");
    QTest::newRow("Cancel") << std::optional<QString>() << 0;
    QTest::newRow("empty") << std::optional<QString>(QString()) << 0;
    QTest::newRow("text") << std::optional<QString>(QStringLiteral("два")) << 0;
    QTest::newRow("negative") << std::optional<QString>(QStringLiteral("-1")) << 0;
    QTest::newRow("fraction") << std::optional<QString>(QStringLiteral("1.5")) << 0;
    QTest::newRow("one") << std::optional<QString>(QStringLiteral(" 1 ")) << 1;
    QTest::newRow("proposed: all") << std::optional<QString>(QStringLiteral("2")) << 2;
    QTest::newRow("more than booked") << std::optional<QString>(QStringLiteral("7")) << 2;
}

void FrmBronTest::cancelCounts()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(int, count);
    // The birth date is filled in so that its passing on to the check-in window can be checked
    // below.
    QVERIFY(m_f.db->runSql("UPDATE ktobron SET ddr = '1950-01-02' WHERE nid = 1;"));
    QVERIFY(book(1, "1", "104", 2, at(3, 8, 14), at(3, 12, 12)));
    // The second line keeps the booker in the window when the first one is cancelled completely.
    QVERIFY(book(1, "1", "104", 1, at(3, 20, 14), at(3, 22, 12)));
    const auto [chess, w] = openBesideChess("104");
    QVERIFY(chess && w);
    QCOMPARE(w->lines().value(bronir::nmest).toInt(), 2);
    // Only the count is scripted; the question before it is left to the default answer, which
    // confirms.
    scriptDialogs().inputs = {answer};
    w->lineBar()->click(B::cmdDelete);
    const auto &shown = scriptDialogs().shown;
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("Действительно снять бронирование?"));
    QCOMPARE(shown[0].title, QStringLiteral("Внимание!"));
    QCOMPARE(shown[0].buttons, Buttons::OkCancel);
    QCOMPARE(shown[1].kind, QStringLiteral("input"));
    QCOMPARE(shown[1].text, QStringLiteral("Сколько мест?"));
    QCOMPARE(shown[1].title, QStringLiteral("Количество мест для снятия бронирования"));

    const int left = 2 - count;
    // When both beds are cancelled the row is deleted, and a sum over no rows is NULL, so COALESCE
    // turns it into the 0 expected.
    QCOMPARE(stored("SELECT COALESCE(SUM(nmest), 0) FROM bronir WHERE ttn = '2016-03-08 14:00:00'").toInt(), left);
    // A line with a bed left stays with the smaller number; with none left it goes and only the
    // second remains.
    QCOMPARE(w->lines().count(), left > 0 ? 2 : 1);
    QCOMPARE(booked(*chess, "104", QDate(2016, 3, 9)), left);
    // One entry for each of the four cells from the 9th to the 12th, whether one bed or two were
    // taken off.
    QCOMPARE(logRows("104"), count > 0 ? 4 : 0);
    // The booker and room are handed over to the check-in window whatever the count.
    RowSet &h = globals().curbronzasel;
    QCOMPARE(h.count(), 1);
    h.first();
    QCOMPARE(h.value(curbronzasel::cfam).toString() + h.value(curbronzasel::cimya).toString() +
                 h.value(curbronzasel::ckomn).toString(),
             QStringLiteral("ИВАНОВИВАН104"));
    QCOMPARE(h.value(curbronzasel::ddr).toDate(), QDate(1950, 1, 2));
    QCOMPARE(w->bookers().count(), 2); // listed once per line loaded
    QVERIFY(!w->lineBar()->editmode());
    const QStringList lineButtons = testdb::barButtons(*w->lineBar());
    QVERIFY(lineButtons.contains("cmdEdit") && lineButtons.contains("cmdDelete") && !lineButtons.contains("cmdSave"));
    QVERIFY(testdb::barButtons(*w->bookerBar()).contains("cmdLocate"));
}

void FrmBronTest::cancelQuestionRefused()
{
    QVERIFY(book(1, "1", "104", 2, at(3, 8, 14), at(3, 12, 12)));
    FrmBron *w = openOnRoom("104");
    QVERIFY(w);
    scriptDialogs().answers = {Answer::Cancel};
    w->lineBar()->click(B::cmdDelete);
    // One dialog only: after a refusal the number of beds is not asked. Nothing is handed over
    // either, whereas Cancel in the later count dialog still hands over the booker and room.
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(globals().curbronzasel.count(), 0);
    QCOMPARE(stored("SELECT nmest FROM bronir").toInt(), 2);
}

void FrmBronTest::cancellingTheLastLineRemovesTheBooker()
{
    // Booker 1 has a line in 104 and one in 101, booker 2 a line in 104.
    QVERIFY(m_f.db->runSql("INSERT INTO ktobron (nid, cfam, cimya, cotch) VALUES (2, 'ПЕТРОВ', 'ОЛЕГ', 'ИГОРЕВИЧ');"));
    QVERIFY(book(1, "1", "104", 1, at(3, 8, 14), at(3, 12, 12)));
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    QVERIFY(book(2, "1", "104", 1, at(3, 9, 14), at(3, 12, 12)));
    FrmBron *w = openOnRoom("104");
    QVERIFY(w);
    QCOMPARE(w->bookers().count(), 2);
    // Neither the question nor the count is scripted, so the question is confirmed and the
    // proposed number, the line's one bed, is taken.
    w->lineBar()->click(B::cmdDelete);
    // The line in 101 was not loaded: booker 1 goes from the window, stays on the server.
    QCOMPARE(w->bookers().count(), 1);
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("ПЕТРОВ"));
    QCOMPARE(w->lines().count(), 1);
    QCOMPARE(stored("SELECT COUNT(*) FROM ktobron WHERE nid = 1").toInt(), 1);
    // The line in 101 is what keeps booker 1 on the server: a booker is removed there only when no
    // line is left at all.
    QCOMPARE(stored("SELECT COUNT(*) FROM bronir WHERE nid = 1").toInt(), 1);
    w->lineBar()->click(B::cmdDelete);
    QVERIFY(w->bookers().isEmpty());
    QVERIFY(w->lines().isEmpty());
    QCOMPARE(testdb::barButtons(*w->lineBar()), QStringList());
    QCOMPARE(testdb::barButtons(*w->bookerBar()), (QStringList{"cmdNew", "cmdLocate", "cmdClose"}));
    QCOMPARE(w->box(ktobron::cfam)->text(), QString());
    // Booker 2 had no other line, so this time the booker is deleted on the server too.
    QCOMPARE(stored("SELECT COUNT(*) FROM ktobron WHERE nid = 2").toInt(), 0);
}

void FrmBronTest::clickOnBrowsedLineWithDatesChangesNothing()
{
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    const auto [chess, w] = openBesideChess("101");
    QVERIFY(chess && w);
    // The line is complete and only browsed, so not even the room changes, though the same press
    // while editing would have taken over room 104.
    press(*chess, 3, QDate(2016, 3, 20));
    QVERIFY(!w->lines().hasChanges());
    QCOMPARE(globals().curnewbron.count(), 0);
    // With no current line the press leaves the pre-fill for the next new line.
    delete w;
    frmbron_cs();
    // The window is open but holds no line that could take the cell, so the press is kept as a
    // pre-fill, just as if it had opened the window itself.
    press(*chess, 3, QDate(2016, 3, 20));
    QCOMPARE(globals().curnewbron.count(), 1);
    QVERIFY(bron()->lines().isEmpty());
}

void FrmBronTest::locateReloadsTheBooker()
{
    QVERIFY(book(1, "1", "101", 1, at(3, 8, 14), at(3, 12, 12)));
    // Lies in building 2 and in April, so the search by building can match this line only, while
    // the lines loaded afterwards must include the one in building 1.
    QVERIFY(book(1, "2", "201", 1, at(4, 8, 14), at(4, 12, 12)));
    frmbron_cs();
    FrmBron *w = bron();
    QVERIFY(w);
    // The dialog, filled and "Найти" pressed, answers the booker chosen in the list.
    QString caption;
    // Set up before the click because the search dialog is answered while the click is still
    // running. No flag is passed; the caption read inside shows that the script ran.
    testdb::onNextDialog<FrmBronSearch>(nullptr, [&](FrmBronSearch *dialog) {
        caption = dialog->windowTitle();
        // A blank in front, small letters and only the start of the name: the search must still
        // find ИВАНОВ.
        dialog->input("cfam")->setText(" иван");
        dialog->input("ckorp")->setText("2");
        dialog->findButton()->click();
    });
    w->bookerBar()->click(B::cmdLocate);
    QCOMPARE(caption, QStringLiteral("Поиск бронировавших"));
    // The list is shown even for a single hit, and its default answer picks that row.
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].kind, QStringLiteral("list"));
    QCOMPARE(scriptDialogs().shown[0].table.rows.size(), 1);
    QCOMPARE(w->bookers().count(), 1);
    QCOMPARE(w->lines().count(), 2); // all of the booker's lines
    QCOMPARE(w->lines().current(), 0);
    QCOMPARE(w->box(ktobron::cfam)->text(), QStringLiteral("ИВАНОВ"));
    QVERIFY(testdb::barButtons(*w->lineBar()).contains("cmdEdit"));
    // Closed without "Найти": both lists empty.
    testdb::onNextDialog(nullptr);
    w->bookerBar()->click(B::cmdLocate);
    QVERIFY(w->bookers().isEmpty());
    QVERIFY(w->lines().isEmpty());
    QCOMPARE(testdb::barButtons(*w->bookerBar()), (QStringList{"cmdNew", "cmdLocate", "cmdClose"}));
    // Nothing found: the message, and the window stays empty.
    testdb::onNextDialog<FrmBronSearch>(nullptr, [](FrmBronSearch *dialog) {
        dialog->input("cfam")->setText("Я");
        dialog->findButton()->click();
    });
    w->bookerBar()->click(B::cmdLocate);
    QCOMPARE(scriptDialogs().shown.last().text, QStringLiteral("Поиск неудачный"));
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    // Both lists were emptied by the search before, and a search without a hit must not bring the
    // old booker back.
    QVERIFY(w->bookers().isEmpty());
}

// Creates the QApplication that the widgets need and runs the private slots. The class with
// Q_OBJECT is defined in this source file, so its generated moc code has to be included here at
// the end.
QTEST_MAIN(FrmBronTest)
#include "test_frmbron.moc"
