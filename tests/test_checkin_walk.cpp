// A clerk's whole check-in on the demo database, from the chessboard: a right press on a
// free room opens the check-in window there; a new guest, a new voucher, the stay the voucher
// leads to (the pressed room, now, the voucher's departure), a move to another room, and then
// an existing voucher attached, which extends the stay. After every stored step a second
// workstation's chessboard, on its own connection, shows every cell of the first after
// "Обновить", and the server rows and the change log are as the steps make them.
#include "checkinfixture.h"
#include "core/fields/handover.h"
#include "core/fields/ludi.h"
#include "core/fields/putevki.h"
#include "core/fields/zasel.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "widgets/windowarea.h"
#include "core/checkinstays.h"
#include "core/deskchanges.h"
#include "core/checkinvouchers.h"
#include "widgets/mygrid.h"
#include "widgets/mypageframe.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmchess_cs.h"
#include "windows/frmmovedialog.h"
#include "windows/frmzasel_cs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace fields;
using namespace checkinfixture;
using S = FrmZasel::Section;

namespace {
// A room of the chessboard: its page and its code.
struct Room {
    int page = -1;
    QString ckorp;
    QString ckomn;
};

// The first day whose noon lies at or after a check-in, the last whose noon lies at or
// before a check-out: the days a stay counts on the chessboard.
QDate firstCountedDay(const QDateTime &ttz)
{
    return ttz.time() <= QTime(12, 0) ? ttz.date() : ttz.date().addDays(1);
}
QDate lastCountedDay(const QDateTime &ttv)
{
    return ttv.time() >= QTime(12, 0) ? ttv.date() : ttv.date().addDays(-1);
}
int countedDays(const QDateTime &ttz, const QDateTime &ttv)
{
    return int(firstCountedDay(ttz).daysTo(lastCountedDay(ttv))) + 1;
}
} // namespace

class CheckinWalkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aGuestFromTheChessboardToAnotherRoom();
    void aMoveIsLoggedWholeOrNotAtAll();
    void aRoomHandedOverIsForItsOwnOpening();

private:
    // A room with a bed free on every day of [from, to] (with `emptyToday` no one in it or
    // booked at today's noon), other than `besides`; on another building's page when there
    // is one.
    Room freeRoom(const QDate &from, const QDate &to, bool emptyToday, const Room &besides = {});
    bool bedFree(const ChessTable &t, int row, const QDate &from, const QDate &to);
    void rightPress(const Room &room, const QDate &day);
    int occupied(const Room &room, const QDate &day);
    // Every cell of the second workstation's chessboard, after "Обновить", as the first's.
    void secondBoardAgrees();
    // The change-log rows of the first workstation for a room, the opening left out.
    int logRows(const Room &room);
    // The guest's stays as stored: "ttz-ttv korp/komn; ...".
    QString staysOnServer(qint64 guest);
    void setCell(S section, const QString &field, const QVariant &value);
    void moveToCell(S section, const QString &field);
    void shot(const QString &name);
    // A button of a section's bar pressed as the clerk presses it: only when it is enabled.
    bool press(S section, mypicbtns::Button button);

    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_admin;
    std::unique_ptr<db::Connection> m_desk;
    std::unique_ptr<db::Connection> m_desk2;
    std::unique_ptr<FrmChess> m_chess;
    std::unique_ptr<FrmChess> m_other;
    FrmZasel *m_w = nullptr;
    QVector<db::StatementFailure> m_failures;
    QDate m_today;
    int m_shot = 0;
};

void CheckinWalkTest::initTestCase()
{
    scriptDialogs();
    fillGlobals();
    m_today = QDate::currentDate();
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    QVERIFY(m_db->loadFile(testdb::sourcePath(QStringLiteral("data/demo.sql"))));
    m_admin = m_db->connectAdmin();
    m_desk = m_db->connectDesk();
    m_desk2 = m_db->connectDesk();
    QVERIFY(m_admin && m_desk && m_desk2);
    globals().gnsoed = m_desk.get();
    globals().workstation = QStringLiteral("WS-A");
    globals().curnewzasel.deleteAll();
    globals().curbronzasel.deleteAll();
    db::setFailureHandler([this](const db::StatementFailure &f) { m_failures.append(f); });
}

void CheckinWalkTest::cleanupTestCase()
{
    delete FormRef(QStringLiteral("FRMZASEL_CS"));
    m_chess.reset();
    m_other.reset();
    setWindowArea(nullptr);
    db::setFailureHandler({});
    globals().gnsoed = nullptr;
    m_desk2.reset();
    m_desk.reset();
    m_admin.reset();
    m_db.reset();
}

Room CheckinWalkTest::freeRoom(const QDate &from, const QDate &to, bool emptyToday, const Room &besides)
{
    const Chessboard &board = m_chess->board();
    Room found;
    for (int p = 0; p < board.pageCount(); ++p) {
        const ChessTable &t = board.table(p);
        for (int r = 0; r < t.rowCount(); ++r) {
            if (p == besides.page && t.ckomn(r).trimmed() == besides.ckomn)
                continue;
            const meststate today = meststate::read(t.cell(r, t.dayColumn(m_today)));
            if ((emptyToday && (today.zan != 0 || today.bron != 0)) || !bedFree(t, r, from, to))
                continue;
            found = Room{p, t.ckorp, t.ckomn(r).trimmed()};
            if (p != besides.page)
                return found;
        }
    }
    return found;
}

bool CheckinWalkTest::bedFree(const ChessTable &t, int row, const QDate &from, const QDate &to)
{
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const meststate s = meststate::read(t.cell(row, t.dayColumn(d)));
        if (s.zan + s.bron >= t.nmest(row))
            return false;
    }
    return true;
}

void CheckinWalkTest::rightPress(const Room &room, const QDate &day)
{
    m_chess->pageFrame()->setActivePage(room.page);
    const ChessTable &t = m_chess->board().table(room.page);
    QTest::mousePress(m_chess->page(room.page).shape, Qt::RightButton, Qt::NoModifier,
                      QPoint(t.dayColumn(day) * mygrid::kPitchX + 5, t.roomRow(room.ckomn) * mygrid::kPitchY + 5));
}

int CheckinWalkTest::occupied(const Room &room, const QDate &day)
{
    const ChessTable &t = m_chess->board().table(room.page);
    return meststate::read(t.cell(t.roomRow(room.ckomn), t.dayColumn(day))).zan;
}

void CheckinWalkTest::secondBoardAgrees()
{
    m_other->refreshButton()->click();
    const Chessboard &mine = m_chess->board(), &theirs = m_other->board();
    QCOMPARE(theirs.pageCount(), mine.pageCount());
    for (int p = 0; p < mine.pageCount(); ++p) {
        const ChessTable &a = mine.table(p), &b = theirs.table(p);
        QCOMPARE(b.rowCount(), a.rowCount());
        for (int r = 0; r < a.rowCount(); ++r)
            for (int d = 0; d < a.dayCount(); ++d)
                if (b.cell(r, d) != a.cell(r, d))
                    QFAIL(qPrintable(QStringLiteral("%1/%2 %3: %4 there, %5 here")
                                         .arg(a.ckorp, a.ckomn(r).trimmed(), showDate(a.day(d)), b.cell(r, d),
                                              a.cell(r, d))));
    }
}

int CheckinWalkTest::logRows(const Room &room)
{
    const db::QueryResult r = m_admin->exec(
        QStringLiteral("SELECT event FROM mylog WHERE `user` LIKE ? AND event <> 'openfrmchess'"),
        {db::Param::text(QStringLiteral("%WS-A%"))});
    int n = 0;
    for (const auto &row : r.first().rows) {
        testdb::LoggedCell e;
        if (testdb::readLoggedCell(row.value(0).toString(), &e) &&
            e.table == m_chess->board().table(room.page).name && e.room.trimmed() == room.ckomn)
            ++n;
    }
    return n;
}

QString CheckinWalkTest::staysOnServer(qint64 guest)
{
    const db::QueryResult r = m_admin->exec(
        QStringLiteral("SELECT ttz, ttv, ckorp, ckomn FROM zasel WHERE nid = ? ORDER BY ttz, rowid"),
        {db::Param::integer(guest)});
    QStringList rows;
    for (int i = 0; i < r.first().size(); ++i)
        rows << QStringLiteral("%1-%2 %3/%4")
                    .arg(showMoment(r.first().value(i, "ttz").toDateTime()),
                         showMoment(r.first().value(i, "ttv").toDateTime()), r.first().value(i, "ckorp").toString(),
                         r.first().value(i, "ckomn").toString());
    return rows.join(QStringLiteral("; "));
}

void CheckinWalkTest::setCell(S section, const QString &field, const QVariant &value)
{
    checkinfixture::setCell(*m_w, section, field, value);
}

void CheckinWalkTest::moveToCell(S section, const QString &field)
{
    RowSetGrid *grid = m_w->grid(section);
    grid->setCurrentIndex(grid->model()->index(grid->rowSet()->current(), grid->rowSetModel()->columnOf(field)));
}

bool CheckinWalkTest::press(S section, mypicbtns::Button button)
{
    QToolButton *b = m_w->bar(section)->button(button);
    if (!b->isEnabled() || b->isHidden()) {
        qWarning("%s of bar %d is not enabled", qPrintable(kButtonNames[button]), int(section));
        return false;
    }
    b->click();
    return true;
}

void CheckinWalkTest::shot(const QString &name)
{
    if (qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        return;
    m_w->resize(1100, 720);
    m_w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") +
                     QStringLiteral("/walk-%1-%2.png").arg(++m_shot, 2, 10, QLatin1Char('0')).arg(name));
}

void CheckinWalkTest::aGuestFromTheChessboardToAnotherRoom()
{
    ScriptedDialogs &dialogs = scriptDialogs();
    const QDate first = m_today.addDays(-10), last = m_today.addDays(80);
    m_chess = testdb::openChessboard(m_desk.get(), first, last);
    QVERIFY(m_chess);
    m_other = std::make_unique<FrmChess>(m_desk2.get(), QStringLiteral("WS-B"));
    QVERIFY(m_other->load(first, last));
    // Another workstation's program hears nothing of this one's notice: only the feed.
    QObject::disconnect(&deskChanges(), nullptr, m_other.get(), nullptr);

    // The voucher: from today to a week on; the stay then runs to the morning after.
    const QDate departure = m_today.addDays(7);
    const QDateTime tto = wallClock(departure.addDays(1), QTime(12, 0));
    const Room roomA = freeRoom(m_today, departure.addDays(1), true);
    QVERIFY2(roomA.page >= 0, "the demo has a free room for a week");

    // A right press on the free room today opens the window there, without guests.
    rightPress(roomA, m_today);
    m_w = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(m_w);
    CheckinTables &t = m_w->tables();
    QCOMPARE(t.curludi.count(), 0);
    QCOMPARE(globals().curnewzasel.value(0, curnewzasel::ckomn).toString(), roomA.ckomn);
    QCOMPARE(enabledButtons(m_w->bar(S::Stays)), QString());
    shot(QStringLiteral("opened"));

    // A new guest.
    dialogs.answers = {Answer::Cancel}; // nothing from a booking
    QVERIFY(press(S::Guest, mypicbtns::cmdNew));
    const QList<QPair<QString, QString>> guest{{ludi::cfam, "ВОРОНЦОВ"},      {ludi::cimya, "ИЛЬЯ"},
                                               {ludi::cotch, "СЕРГЕЕВИЧ"},    {ludi::ddr, "12.04.1971"},
                                               {ludi::addrstr, "Г. КАЛУГА"}, {ludi::mrstr, "Г. КАЛУГА"}};
    for (const auto &[column, text] : guest)
        m_w->field(column)->setText(text);
    shot(QStringLiteral("guest"));
    QVERIFY(press(S::Guest, mypicbtns::cmdSave));
    QVERIFY(!m_w->editing());
    const qint64 lnid = t.curludi.value(ludi::lnid).toLongLong();
    QVERIFY(lnid > 0);
    QCOMPARE(stored(*m_admin, QStringLiteral("SELECT cfam FROM ludi WHERE nid = ?"), {db::Param::integer(lnid)})
                 .toString(),
             QStringLiteral("ВОРОНЦОВ"));

    // A new voucher, its times following the dates as the clerk moves through the row.
    dialogs.shown.clear();
    dialogs.answers = {Answer::Yes};
    QVERIFY(press(S::Vouchers, mypicbtns::cmdNew));
    QCOMPARE(dialogs.shown.last().text, checkinvouchers::kNewOrExisting);
    QCOMPARE(t.curput.value(putevki::ddp).toDate(), m_today);
    moveToCell(S::Vouchers, putevki::cnomer);
    setCell(S::Vouchers, putevki::cnomer, QStringLiteral("ЮГ 123456"));
    moveToCell(S::Vouchers, putevki::ddp);
    moveToCell(S::Vouchers, putevki::ddo);
    setCell(S::Vouchers, putevki::ddo, departure);
    moveToCell(S::Vouchers, putevki::ntip);
    setCell(S::Vouchers, putevki::ntip, 1);
    moveToCell(S::Vouchers, putevki::price);
    setCell(S::Vouchers, putevki::price, QStringLiteral("32400.50"));
    QCOMPARE(t.curput.value(putevki::ttp).toDateTime(), wallClock(m_today, QTime(14, 0)));
    QCOMPARE(t.curput.value(putevki::tto).toDateTime(), tto);
    shot(QStringLiteral("voucher"));

    // Saved: the server asks for a new stay, which the stays bar starts with its defaults.
    dialogs.shown.clear();
    dialogs.answers = {Answer::Cancel}; // nothing from a booking
    const QDateTime before = nowMoment();
    QVERIFY(press(S::Vouchers, mypicbtns::cmdSave));
    const QDateTime after = nowMoment();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.last().text, stays::kFromBooking);
    const qint64 voucher = stored(*m_admin, QStringLiteral("SELECT nidput FROM ludiput WHERE nidchel = ?"),
                                  {db::Param::integer(lnid)})
                               .toLongLong();
    QCOMPARE(stored(*m_admin,
                    QStringLiteral("SELECT CONCAT_WS(',', cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, price) "
                                   "FROM putevki WHERE nid = ?"),
                    {db::Param::integer(voucher)})
                 .toString(),
             QStringLiteral("ЮГ 123456,%1,%2,%1 14:00:00,%3 12:00:00,1,1,32400.50")
                 .arg(m_today.toString(Qt::ISODate), departure.toString(Qt::ISODate),
                      departure.addDays(1).toString(Qt::ISODate)));
    QCOMPARE(t.curput.count(), 1);
    QVERIFY(m_w->bar(S::Stays)->addmode());
    QCOMPARE(enabledButtons(m_w->bar(S::Stays)), QStringLiteral("cmdSave cmdUndo"));
    for (S locked : {S::Guest, S::Vouchers, S::Periods})
        QCOMPARE(enabledButtons(m_w->bar(locked)), QString());
    QVERIFY(!m_w->bookingButton()->isEnabled());
    QVERIFY(!m_w->moveButton()->isEnabled());
    RowSet &z = t.curzasel;
    QDateTime ttz = z.value(zasel::ttz).toDateTime();
    QVERIFY(ttz >= before && ttz <= after);
    QCOMPARE(z.value(zasel::ckorp).toString(), roomA.ckorp);
    QCOMPARE(z.value(zasel::ckomn).toString(), roomA.ckomn);
    QCOMPARE(z.value(zasel::ttv).toDateTime(), tto);
    QVERIFY(globals().curnewzasel.isEmpty());
    shot(QStringLiteral("new-stay"));

    // Undone and entered again: the room handed over is spent, and the clerk takes it on
    // the chessboard; the times stay as New gave them.
    QVERIFY(press(S::Stays, mypicbtns::cmdUndo));
    QVERIFY(!m_w->editing());
    QCOMPARE(z.count(), 0);
    QCOMPARE(enabledButtons(m_w->bar(S::Stays)), QStringLiteral("cmdNew"));
    dialogs.answers = {Answer::Cancel}; // nothing from a booking
    QVERIFY(press(S::Stays, mypicbtns::cmdNew));
    QVERIFY(pusto(z.value(zasel::ckomn)));
    ttz = z.value(zasel::ttz).toDateTime();
    rightPress(roomA, m_today.addDays(2));
    QCOMPARE(z.value(zasel::ckorp).toString(), roomA.ckorp);
    QCOMPARE(z.value(zasel::ckomn).toString(), roomA.ckomn);
    QCOMPARE(z.value(zasel::ttz).toDateTime(), ttz);
    QCOMPARE(z.value(zasel::ttv).toDateTime(), tto);

    // The stay saved: the room's cells raised from the first noon after now to the departure.
    const int wasA = occupied(roomA, departure);
    dialogs.shown.clear();
    QVERIFY(press(S::Stays, mypicbtns::cmdSave));
    QVERIFY(!m_w->editing());
    QCOMPARE(dialogs.shown.size(), 0);
    QCOMPARE(staysOnServer(lnid),
             QStringLiteral("%1-%2 %3/%4").arg(showMoment(ttz), showMoment(tto), roomA.ckorp, roomA.ckomn));
    QCOMPARE(occupied(roomA, departure), wasA + 1);
    const int stayDays = countedDays(ttz, tto);
    QCOMPARE(logRows(roomA), stayDays);
    secondBoardAgrees();
    shot(QStringLiteral("stay-saved"));

    // Moved on the third day at 15:00 to a room of another building, chosen on the chessboard.
    const QDateTime moment = wallClock(m_today.addDays(3), QTime(15, 0));
    // The room moved to holds the guest on also over the voucher attached later: one that
    // begins while the guest is there and ends after.
    const std::optional<db::ResultSet> existing = checkinvouchers::existingVouchers(*m_desk);
    QVERIFY(existing);
    int pick = -1;
    QDateTime longer;
    Room roomB;
    for (int r = 0; r < existing->size() && pick < 0; ++r) {
        const QDateTime end = existing->value(r, "tto").toDateTime();
        if (existing->value(r, "ddp").toDate() > departure || end <= tto || lastCountedDay(end) > last)
            continue;
        roomB = freeRoom(m_today.addDays(4), lastCountedDay(end), false, roomA);
        if (roomB.page >= 0) {
            pick = r;
            longer = end;
        }
    }
    QVERIFY2(pick >= 0, "the demo has a free room and a voucher that runs on after the guest's");
    QVERIFY(m_w->moveButton()->isEnabled());
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<FrmMoveDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogShown = true;
        dialog->timeField()->setText(showMoment(moment));
        if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
            dialog->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + QStringLiteral("/walk-movedialog.png"));
        dialog->okButton()->click();
    });
    m_w->moveButton()->click();
    QVERIFY(dialogShown);
    QVERIFY(m_w->moveMode());
    rightPress(roomB, m_today.addDays(5));
    QCOMPARE(z.value(zasel::ckorp).toString(), roomB.ckorp);
    QCOMPARE(z.value(zasel::ckomn).toString(), roomB.ckomn);
    QCOMPARE(z.value(zasel::ttz).toDateTime(), moment.addSecs(1));
    QCOMPARE(z.value(zasel::ttv).toDateTime(), tto);
    shot(QStringLiteral("move"));
    const int wasB = occupied(roomB, departure);
    QVERIFY(press(S::Stays, mypicbtns::cmdSave));
    QVERIFY(!m_w->moveMode());
    QVERIFY(!m_w->editing());
    QCOMPARE(dialogs.shown.size(), 0);
    QCOMPARE(staysOnServer(lnid), QStringLiteral("%1-%2 %3/%4; %5-%6 %7/%8")
                                      .arg(showMoment(ttz), showMoment(moment), roomA.ckorp, roomA.ckomn,
                                           showMoment(moment.addSecs(1)), showMoment(tto), roomB.ckorp,
                                           roomB.ckomn));
    QCOMPARE(occupied(roomA, departure), wasA);
    QCOMPARE(occupied(roomB, departure), wasB + 1);
    const int movedDays = countedDays(moment.addSecs(1), tto);
    QCOMPARE(logRows(roomA), stayDays + movedDays);
    QCOMPARE(logRows(roomB), movedDays);
    secondBoardAgrees();
    QCOMPARE(z.count(), 2);
    QVERIFY(!z.hasChanges());
    shot(QStringLiteral("moved"));

    // An existing voucher attached: one that begins while the guest is in the second room
    // and ends after; the server asks for that stay to run to its end, and the stays bar
    // edits it so.
    const qint64 attached = existing->value(pick, "pnid").toLongLong();
    const int vouchers = stored(*m_admin, QStringLiteral("SELECT COUNT(*) FROM putevki")).toInt();
    dialogs.shown.clear();
    dialogs.answers = {Answer::No};
    dialogs.rows = {pick};
    QVERIFY(press(S::Vouchers, mypicbtns::cmdNew));
    QCOMPARE(t.curput.value(putevki::pnid).toLongLong(), attached);
    shot(QStringLiteral("attach"));
    QVERIFY(press(S::Vouchers, mypicbtns::cmdSave));
    QCOMPARE(stored(*m_admin, QStringLiteral("SELECT COUNT(*) FROM ludiput WHERE nidchel = ?"),
                    {db::Param::integer(lnid)})
                 .toInt(),
             2);
    QCOMPARE(stored(*m_admin, QStringLiteral("SELECT COUNT(*) FROM putevki")).toInt(), vouchers); // linked, not copied
    QCOMPARE(t.curput.count(), 2);
    QVERIFY(m_w->bar(S::Stays)->editmode());
    QVERIFY(!m_w->bar(S::Stays)->addmode());
    QCOMPARE(z.value(zasel::ckomn).toString(), roomB.ckomn);
    QCOMPARE(z.value(zasel::ttz).toDateTime(), moment.addSecs(1));
    QCOMPARE(z.value(zasel::ttv).toDateTime(), longer);
    shot(QStringLiteral("stay-edit"));
    const int wasLastDay = occupied(roomB, lastCountedDay(longer));
    QVERIFY(press(S::Stays, mypicbtns::cmdSave));
    QVERIFY(!m_w->editing());
    QCOMPARE(staysOnServer(lnid), QStringLiteral("%1-%2 %3/%4; %5-%6 %7/%8")
                                      .arg(showMoment(ttz), showMoment(moment), roomA.ckorp, roomA.ckomn,
                                           showMoment(moment.addSecs(1)), showMoment(longer), roomB.ckorp,
                                           roomB.ckomn));
    QCOMPARE(occupied(roomB, lastCountedDay(longer)), wasLastDay + 1);
    QCOMPARE(occupied(roomB, departure), wasB + 1);
    // The edit took the old stay off and put the longer one on: a row per day each.
    QCOMPARE(logRows(roomB), movedDays + movedDays + countedDays(moment.addSecs(1), longer));
    secondBoardAgrees();
    shot(QStringLiteral("extended"));
    QCOMPARE(m_failures.size(), 0);
    delete m_w;
    m_chess.reset();
    m_other.reset();
}

// The log refuses the rows of the room moved to: then the move is not stored either, so that
// no workstation sees the guest leave one room without entering the other, or moved without
// its rows.
void CheckinWalkTest::aMoveIsLoggedWholeOrNotAtAll()
{
    CheckinDatabase f;
    QVERIFY(f.start());
    globals().workstation = QStringLiteral("WS-A");
    globals().curnewzasel.deleteAll();
    QVERIFY(f.db->runSql(QStringLiteral(
        "DELIMITER $$\nCREATE TRIGGER mylog_no_102 BEFORE INSERT ON mylog FOR EACH ROW\n"
        "  IF NEW.event LIKE '%ckomn=''102%' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no 102'; END IF $$\n"
        "DELIMITER ;\n")));
    FrmChess chess(f.desk.get(), QStringLiteral("WS-A"));
    QVERIFY(chess.load(QDate(2016, 3, 1), QDate(2016, 3, 31)));
    chess.show();
    FrmZasel *w = openZasel(); // ПЕТРОВ in 101 to the 11th
    QVERIFY(w);
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<FrmMoveDialog *>(QApplication::activeModalWidget())) {
            dialog->timeField()->setText(QStringLiteral("05.03.2016 15:00:00"));
            dialog->okButton()->click();
        }
    });
    w->moveButton()->click();
    QVERIFY(w->moveMode());
    checkinfixture::setCell(*w, S::Stays, QStringLiteral("ckorp"), QStringLiteral("1"));
    checkinfixture::setCell(*w, S::Stays, QStringLiteral("ckomn"), QStringLiteral("102"));
    scriptDialogs().shown.clear();
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QVERIFY(!w->moveMode());
    QCOMPARE(stored(*f.admin, QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ckomn, ' ', ttv)) FROM zasel "
                                             "WHERE nid = 1 AND ttv > '2016-03-01'"))
                 .toString(),
             QStringLiteral("101 2016-03-11 12:00:00"));
    QCOMPARE(stored(*f.admin, QStringLiteral("SELECT COUNT(*) FROM mylog WHERE event <> 'openfrmchess'")).toInt(), 0);
    // Told once, with the server's cause.
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QVERIFY2(scriptDialogs().shown.first().text.contains(QStringLiteral("no 102")),
             qPrintable(scriptDialogs().shown.first().text));
    // Nor do this workstation's cells show it.
    const ChessTable &t = chess.board().table(0);
    QCOMPARE(meststate::read(t.cell(t.roomRow(QStringLiteral("102")), t.dayColumn(QDate(2016, 3, 8)))).zan, 0);
    QCOMPARE(meststate::read(t.cell(t.roomRow(QStringLiteral("101")), t.dayColumn(QDate(2016, 3, 8)))).zan,
             meststate::read(t.cell(t.roomRow(QStringLiteral("101")), t.dayColumn(QDate(2016, 3, 4)))).zan);
    QCOMPARE(f.failures.size(), 0);
    f.stop();
}

// A right press opens the window on a room, which the clerk closes without a stay; the
// window opened later from the menu does not place its guests in that room.
void CheckinWalkTest::aRoomHandedOverIsForItsOwnOpening()
{
    CheckinDatabase f;
    QVERIFY(f.start());
    globals().curnewzasel.deleteAll();
    zaselFromCell(QStringLiteral("1"), QStringLiteral("102"), kDay);
    QVERIFY(FormRef(QStringLiteral("FRMZASEL_CS")));
    QCOMPARE(globals().curnewzasel.value(0, curnewzasel::ckomn).toString(), QStringLiteral("102"));
    delete FormRef(QStringLiteral("FRMZASEL_CS"));
    frmzasel_cs();
    auto *w = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(w);
    QVERIFY(globals().curnewzasel.isEmpty());
    f.stop();
}

QTEST_MAIN(CheckinWalkTest)
#include "test_checkin_walk.moc"
