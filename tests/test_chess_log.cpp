// The cell update with its walk at noon and the change log; the refresh from the server's
// change feed between desks on one server, against a fresh board each time; finally a
// chessboard kept by cell updates against a fresh one.
#include "chessfixture.h"

#include "widgets/windowarea.h"
#include "core/checkinstays.h"
#include "core/chessboard.h"
#include "core/deskchanges.h"
#include "windows/frmchess_cs.h"

#include <QtTest>

#include <thread>

using namespace chessfixture;

class ChessLogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void walkCountsNoonsWithinTheInterval_data();
    void walkCountsNoonsWithinTheInterval();
    void bookingWritesOneRowPerCellAndCancelLowersThem();
    void changeIsOneStatementAlsoOnAConnectionOpenedAgain();
    void nothingWithoutAnOpenChessboard();
    void changeAndItsLogRowsAreStoredTogether();
    void releaseMoveAndDeleteStoreTheirLogRowsTogether_data();
    void releaseMoveAndDeleteStoreTheirLogRowsTogether();
    void otherWorkstationsChangeArrivesOnRefresh();
    void threeDesksShowTheBedTakenLast();
    void sameSecondAndAfterMidnight();
    void changeCommittedLastIsNotSkipped();
    void connectionLostWhileCatchingUp();
    void forgedRowsAreRefusedAndTheLogIsNotTrusted();
    void roomsChangedOrRowsPurgedBuildTheBoardAgain();
    void cursorAsksForSkippedIdsUntilTheyAreOld();
    void mirroredCellsMatchAFreshChessboard();

private:
    std::unique_ptr<Chessboard> openBoard(db::Connection *c, const QString &workstation);
    // A booking line of `beds` from 14:00 on day `fromDay` of March to noon after `toDay`,
    // stored by `desk` through the booking procedure; `board`, when given, shows it at once.
    bool book(db::Connection &desk, const QString &korp, const QString &komn, int beds, int fromDay, int toDay,
              Chessboard *board);
    void compareWithFresh(const Chessboard &board);
    QStringList events(const QString &workstation);
    // While it stands, the change log refuses every row of room 102.
    bool refuseLogRowsOf102(bool refuse);
    static QString cell(const Chessboard &b, int page, const QString &room, int month, int day);

    testdb::DeskDatabase m_f; // its desk is desk A
    std::unique_ptr<db::Connection> m_deskB;
};

void ChessLogTest::initTestCase()
{
    fillGlobals();
}

void ChessLogTest::init()
{
    QVERIFY(m_f.start(loadResort));
    m_deskB = m_f.db->connectDesk();
    QVERIFY(m_deskB);
}

void ChessLogTest::cleanup()
{
    QCOMPARE(m_f.failures.size(), 0);
    m_deskB.reset();
    m_f.stop();
}

std::unique_ptr<Chessboard> ChessLogTest::openBoard(db::Connection *c, const QString &workstation)
{
    auto b = std::make_unique<Chessboard>(c, workstation);
    return b->open(kFirst, kLast) ? std::move(b) : nullptr;
}

QStringList ChessLogTest::events(const QString &workstation)
{
    QStringList list;
    const auto r = m_f.admin->exec(QStringLiteral("SELECT event FROM mylog WHERE `user` = ? AND event <> 'openfrmchess' "
                                                "AND DATE(dt) = CURDATE() ORDER BY id"),
                                 {db::Param::text(workstation)});
    for (const auto &row : r.first().rows)
        list << row.value(0).toString();
    return list;
}

QString ChessLogTest::cell(const Chessboard &b, int page, const QString &room, int month, int day)
{
    const ChessTable &t = b.table(page);
    return t.cell(t.roomRow(room), t.dayColumn(QDate(2016, month, day)));
}

void ChessLogTest::walkCountsNoonsWithinTheInterval_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<int>("lastDay");
    QTest::newRow("14:00 on the 5th to noon on the 10th") << at(3, 5, 14) << at(3, 10, 12) << 6 << 10;
    QTest::newRow("starting at noon counts the 5th") << at(3, 5, 12) << at(3, 7, 12) << 5 << 7;
    QTest::newRow("a second after noon counts from the 6th") << at(3, 5, 12, 0, 1) << at(3, 7, 12) << 6 << 7;
    QTest::newRow("leaving a second before noon") << at(3, 5, 14) << at(3, 7, 11, 59, 59) << 6 << 6;
    QTest::newRow("within one day: no noon") << at(3, 5, 13) << at(3, 5, 18) << 0 << -1;
}

void ChessLogTest::walkCountsNoonsWithinTheInterval()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, firstDay);
    QFETCH(int, lastDay);
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    const int page = a->cellUpdate("1", "101", CellPart::Occupied, 1, start.date(), start, end);
    QCOMPARE(page, firstDay > 0 ? 0 : -1);
    for (int d = 1; d <= 20; ++d)
        QCOMPARE(cell(*a, 0, "101", 3, d), QString(d >= firstDay && d <= lastDay ? "  1  0" : "  0  0"));
    QCOMPARE(events("WS-A").size(), firstDay > 0 ? lastDay - firstDay + 1 : 0);
}

void ChessLogTest::bookingWritesOneRowPerCellAndCancelLowersThem()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    QCOMPARE(a->cellUpdate(" 2 ", "201", CellPart::Booked, 2, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12)), 1);
    QStringList expected;
    for (int d = 6; d <= 10; ++d)
        expected << QStringLiteral("update curfull2 set D_201603%1='  0  2' where ckomn='201  '").arg(d, 2, 10, QLatin1Char('0'));
    QCOMPARE(events("WS-A"), expected);
    // Cancelled: the same five cells go down again.
    a->cellUpdate("2", "201  ", CellPart::Booked, -2, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12));
    for (int d = 6; d <= 10; ++d)
        expected << QStringLiteral("update curfull2 set D_201603%1='  0  0' where ckomn='201  '").arg(d, 2, 10, QLatin1Char('0'));
    QCOMPARE(events("WS-A"), expected);
    // Lowering a free cell keeps the minus inside its part.
    a->cellUpdate("2", "201", CellPart::Occupied, -1, QDate(2016, 3, 5), at(3, 5, 12), at(3, 5, 12));
    QCOMPARE(cell(*a, 1, "201", 3, 5), QStringLiteral(" -1  0"));
    // Days outside the period are passed over; unknown buildings and rooms change nothing.
    a->cellUpdate("1", "102", CellPart::Occupied, 1, QDate(2016, 2, 20), at(2, 20, 14), at(3, 2, 12));
    QCOMPARE(cell(*a, 0, "102", 3, 1), QStringLiteral("  1  0"));
    QCOMPARE(cell(*a, 0, "102", 3, 2), QStringLiteral("  1  0"));
    QCOMPARE(cell(*a, 0, "102", 3, 3), QStringLiteral("  0  0"));
    a->cellUpdate("1", "104", CellPart::Booked, 1, QDate(2016, 5, 30), at(5, 30, 14), at(6, 12, 12));
    QCOMPARE(cell(*a, 0, "104", 5, 31), QStringLiteral("  0  1"));
    const int before = events("WS-A").size();
    QCOMPARE(a->cellUpdate("9", "101", CellPart::Booked, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12)), -1);
    QCOMPARE(a->cellUpdate("1", "999", CellPart::Booked, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12)), -1);
    QCOMPARE(a->cellUpdate("1", "101", CellPart::Booked, 1, QDate(2016, 3, 5), QDateTime(), at(3, 10, 12)), -1);
    QCOMPARE(events("WS-A").size(), before);
}

void ChessLogTest::changeIsOneStatementAlsoOnAConnectionOpenedAgain()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    const auto inserts = [&] {
        return m_f.desk->exec("SHOW SESSION STATUS LIKE 'Com_insert'").first().value(0, "Value").toLongLong();
    };
    // A booking of 90 days, from 14:00 on 1 March to noon on 30 May: 90 rows in one statement.
    const qint64 before = inserts();
    bool logged = false;
    QCOMPARE(a->cellUpdate("1", "104", CellPart::Booked, 1, QDate(2016, 3, 1), at(3, 1, 14), at(5, 30, 12), &logged), 0);
    QVERIFY(logged);
    QCOMPARE(inserts(), before + 1);
    const QStringList written = events("WS-A");
    QCOMPARE(written.size(), 90);
    QCOMPARE(written.first(), QStringLiteral("update curfull1 set D_20160302='  0  1' where ckomn='104  '"));
    QCOMPARE(written.last(), QStringLiteral("update curfull1 set D_20160530='  0  1' where ckomn='104  '"));

    // The connection gone while the desk was idle: the change goes on the connection opened
    // again, in one statement, with nothing told.
    QVERIFY(testdb::killConnection(*m_f.admin, *m_f.desk) >= 0);
    // The line moved to room 101: its beds off one room and onto another, one change.
    const CellChange off{"1", "104", CellPart::Booked, -1, QDate(2016, 3, 1), at(3, 1, 14), at(5, 30, 12)};
    CellChange on = off;
    on.ckomn = "101";
    on.delta = 1;
    QCOMPARE(a->cellUpdate({off, on}, &logged), QVector<int>{0});
    QVERIFY(logged);
    QVERIFY(m_f.failures.isEmpty());
    QCOMPARE(inserts(), 1); // the new session's first
    for (const auto &[month, day] : {std::pair{3, 2}, {5, 30}}) { // the first and last day
        QCOMPARE(cell(*a, 0, "101", month, day), QStringLiteral("  0  1"));
        QCOMPARE(cell(*a, 0, "104", month, day), QStringLiteral("  0  0"));
    }
    QCOMPARE(events("WS-A").size(), 270);
    // The line moved back: the rows of both rooms in one statement.
    const qint64 reopened = inserts();
    QCOMPARE(a->cellUpdate({CellChange{on.ckorp, on.ckomn, on.part, -1, on.d0, on.start, on.end},
                            CellChange{off.ckorp, off.ckomn, off.part, 1, off.d0, off.start, off.end}},
                           &logged),
             QVector<int>{0});
    QVERIFY(logged);
    QCOMPARE(inserts(), reopened + 1);
    const QStringList moved = events("WS-A");
    QCOMPARE(moved.size(), 450);
    QCOMPARE(moved[270], QStringLiteral("update curfull1 set D_20160302='  0  0' where ckomn='101  '"));
    QCOMPARE(moved[449], QStringLiteral("update curfull1 set D_20160530='  0  1' where ckomn='104  '"));
}

void ChessLogTest::nothingWithoutAnOpenChessboard()
{
    globals().gnsoed = m_f.desk.get();
    globals().workstation = "WS-A";
    globals().setValue(Named::statdate0, kFirst);
    globals().setValue(Named::statdate1, kLast);
    const CellChange stay{"1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12)};
    deskChanges().announceBeds({stay});
    QCOMPARE(m_f.admin->exec("SELECT COUNT(*) AS n FROM mylog").first().value(0, "n").toLongLong(), 0);
    frmchess_cs(false);
    auto *w = qobject_cast<FrmChess *>(FormRef("FRMCHESS_CS"));
    QVERIFY(w);
    QVERIFY(w->feedTimer()->isActive());
    QCOMPARE(w->feedTimer()->intervalAsDuration(), kFeedInterval);
    // The announced change shows at once; its change-log rows are not written a second
    // time by the desk (the procedure that stored the change wrote them).
    deskChanges().announceBeds({stay});
    QCOMPARE(cell(w->board(), 0, "101", 3, 6), QStringLiteral("  1  0"));
    QCOMPARE(events("WS-A").size(), 0);
    w->close();
    deskChanges().announceBeds({stay});
    QCOMPARE(events("WS-A").size(), 0);
    globals().gnsoed = nullptr;
}

// A change a procedure stores carries the change-log rows the desk's open chessboards write
// for it, worked out before the call without changing a cell; the rows are stored in the
// change's transaction or not at all. The procedures' earlier parameter lists, as desks of
// an earlier version call them, store the change and leave the rows to the desk.
void ChessLogTest::changeAndItsLogRowsAreStoredTogether()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    deskChanges().addBoard(a.get());
    const auto forget = qScopeGuard([&] { deskChanges().removeBoard(a.get()); });
    // Booked from the 5th to the 7th: the noons of the 6th to the 8th.
    const auto booked = [](const QString &komn, int beds) {
        return QVector<CellChange>{{"1", komn, CellPart::Booked, beds, QDate(2016, 3, 5), at(3, 5, 14), at(3, 8, 12)}};
    };
    const QStringList rows101 = a->logEvents(booked("101", 1));
    QCOMPARE(rows101, (QStringList{"update curfull1 set D_20160306='  0  1' where ckomn='101  '",
                                   "update curfull1 set D_20160307='  0  1' where ckomn='101  '",
                                   "update curfull1 set D_20160308='  0  1' where ckomn='101  '"}));
    QCOMPARE(cell(*a, 0, "101", 3, 6), QStringLiteral("  0  0"));
    // An edit's two changes on one room: the second counts on the first.
    QCOMPARE(a->logEvents(booked("101", 1) << booked("101", 1)).mid(3, 1),
             QStringList{"update curfull1 set D_20160306='  0  2' where ckomn='101  '"});

    const auto book = [&](const QString &procedure, const QString &komn, int beds, bool withLog) {
        db::Params params{db::Param::date(QDate(2016, 3, 5)), db::Param::date(QDate(2016, 3, 7)),
                          db::Param::integer(beds), db::Param::text("1"), db::Param::text(komn)};
        if (withLog)
            params << deskChanges().changeLog(booked(komn, beds));
        const QString marks = withLog ? "?, ?, ?, ?, ?, NULL, NULL, ?" : "?, ?, ?, ?, ?, NULL, NULL";
        return m_f.desk->exec("CALL " + procedure + "(1, " + marks + ")", params).first().value(0, "neperesek").toString();
    };
    const auto linesIn = [&](const QString &komn) {
        return m_f.admin->exec("SELECT COUNT(*) AS n FROM bronir WHERE ckomn = ?", {db::Param::text(komn)})
            .first()
            .value(0, "n")
            .toInt();
    };
    QCOMPARE(book("bronirtr_logged", "101", 1, true), QStringLiteral("1"));
    QCOMPARE(events("WS-A"), rows101);
    // Refused (room 102 has one bed): neither the line nor its rows.
    QCOMPARE(book("bronirtr_logged", "102", 2, true), QStringLiteral("0"));
    QCOMPARE(linesIn("102"), 0);
    QCOMPARE(events("WS-A"), rows101);
    // The log refuses the rows: the line is not stored either.
    QVERIFY(refuseLogRowsOf102(true));
    QCOMPARE(book("bronirtr_logged", "102", 1, true), QStringLiteral("0"));
    QCOMPARE(linesIn("102"), 0);
    QVERIFY(refuseLogRowsOf102(false));
    // As an earlier version calls it: stored, and no rows.
    QCOMPARE(book("bronirtr", "101", 1, false), QStringLiteral("1"));
    QCOMPARE(linesIn("101"), 2);
    QCOMPARE(events("WS-A"), rows101);
    // A stay the same ways.
    const auto settle = [&](bool withLog) {
        const CellChange stay{"1", "104", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 8, 12)};
        db::Params params{db::Param::integer(1), db::Param::moment(stay.start), db::Param::moment(stay.end),
                          db::Param::text("1"), db::Param::text("104"), db::Param::integer(0)};
        if (withLog)
            params << deskChanges().changeLog({stay});
        return m_f.desk->exec(withLog ? "CALL zaseltr_logged(?, ?, ?, ?, ?, ?, ?)" : "CALL zaseltr(?, ?, ?, ?, ?, ?)",
                              params)
            .first()
            .value(0, "neperesek")
            .toString();
    };
    QCOMPARE(settle(true), QStringLiteral("1"));
    QCOMPARE(events("WS-A").size(), 6);
    QCOMPARE(events("WS-A").last(), QStringLiteral("update curfull1 set D_20160308='  1  0' where ckomn='104  '"));
    QVERIFY(m_f.db->runSql("DELETE FROM zasel;"));
    QCOMPARE(settle(false), QStringLiteral("1"));
    QCOMPARE(events("WS-A").size(), 6);
    // The board's own cells follow without writing rows again.
    QCOMPARE(a->cellUpdate(booked("101", 1), nullptr, false), QVector<int>{0});
    QCOMPARE(cell(*a, 0, "101", 3, 6), QStringLiteral("  0  1"));
    QCOMPARE(events("WS-A").size(), 6);
}

bool ChessLogTest::refuseLogRowsOf102(bool refuse)
{
    return m_f.db->runSql(refuse ? "DELIMITER $$\nCREATE TRIGGER mylog_no_102 BEFORE INSERT ON mylog FOR EACH ROW\n"
                                   "  IF NEW.event LIKE '%ckomn=''102%' THEN SIGNAL SQLSTATE '45000' "
                                   "SET MESSAGE_TEXT = 'no 102'; END IF $$\nDELIMITER ;\n"
                                 : "DROP TRIGGER mylog_no_102;");
}

// The other changes of beds go the same way: the release of booked beds, a guest's move
// (out of 101 into 102) and the delete of a stay store the change-log rows of the open
// chessboards with the change, none when nothing is stored, and nothing at all when the log
// refuses the rows; the earlier parameter lists store the change and no rows.
void ChessLogTest::releaseMoveAndDeleteStoreTheirLogRowsTogether_data()
{
    QTest::addColumn<QString>("kind");
    // The same change once more: refused (the line is gone, the stay already ends at the
    // move), or a delete of nothing.
    QTest::addColumn<bool>("againStored");
    QTest::newRow("release booked beds") << "release" << false;
    QTest::newRow("move a stay") << "move" << false;
    QTest::newRow("delete a stay") << "delete" << true;
}

void ChessLogTest::releaseMoveAndDeleteStoreTheirLogRowsTogether()
{
    QFETCH(QString, kind);
    QFETCH(bool, againStored);
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    deskChanges().addBoard(a.get());
    const auto forget = qScopeGuard([&] { deskChanges().removeBoard(a.get()); });
    const QDateTime in = at(3, 5, 14), out = at(3, 8, 12), moved = at(3, 6, 10);
    const bool booking = kind == "release";
    // The row changed: a line of one bed in 102, or a stay in 101 (moved) or 102 (deleted).
    const auto place = [&] {
        const bool placed = booking ? addBooking(*m_f.admin, 1, "1", "102", 1, in, out)
                                    : addStay(*m_f.admin, 1, "1", kind == "move" ? "101" : "102", in, out);
        const QString newest = booking ? "SELECT MAX(rowid) AS id FROM bronir" : "SELECT MAX(rowid) AS id FROM zasel";
        return placed ? m_f.admin->exec(newest).first().value(0, "id").toLongLong() : 0;
    };
    QVector<CellChange> change;
    if (booking)
        change = {{"1", "102", CellPart::Booked, -1, in.date(), in, out}};
    else if (kind == "move")
        change = {stays::occupiedChange("1", "101", -1, moved.addSecs(1), out),
                  stays::occupiedChange("1", "102", 1, moved.addSecs(1), out)};
    else
        change = {stays::occupiedChange("1", "102", -1, in, out)};
    // The change sent as this desk sends it (with the rows) or as an earlier version does.
    const auto send = [&](qint64 id, bool withLog) {
        const db::Param log = deskChanges().changeLog(change);
        if (booking)
            return (withLog ? m_f.desk->tryExec("CALL _bronirtr_logged(?, 1, ?)", {db::Param::integer(id), log})
                            : m_f.desk->tryExec("CALL _bronirtr(?, 1)", {db::Param::integer(id)}))
                .ok;
        if (kind == "move") {
            db::Params params{db::Param::integer(id), db::Param::moment(moved), db::Param::text("1"),
                              db::Param::text("102")};
            if (withLog)
                params << log;
            const db::QueryResult r = m_f.desk->tryExec(
                withLog ? "CALL movezaseltr_logged(?, ?, ?, ?, 0, ?)" : "CALL movezaseltr(?, ?, ?, ?, 0)", params);
            return r.ok && r.first().value(0, "neperesek").toString() == QStringLiteral("1");
        }
        return stays::deleteStay(m_f.desk.get(), id, change.first());
    };
    const auto stored = [&] {
        return m_f.admin
            ->exec("SELECT CONCAT((SELECT COALESCE(GROUP_CONCAT(ckomn, nmest ORDER BY rowid), '') FROM bronir), '/', "
                   "(SELECT COALESCE(GROUP_CONCAT(ckomn, ttz, ttv ORDER BY rowid), '') FROM zasel)) AS s")
            .first()
            .value(0, "s")
            .toString();
    };
    const qint64 id = place();
    QVERIFY(id > 0);
    const QStringList rows = a->logEvents(change);
    QVERIFY(!rows.isEmpty());
    const QString before = stored();

    QVERIFY(refuseLogRowsOf102(true));
    QVERIFY(!send(id, true));
    QCOMPARE(stored(), before);
    QCOMPARE(events("WS-A"), QStringList());
    QVERIFY(refuseLogRowsOf102(false));
    // The delete's refused rows were told as the failed statement they are.
    QCOMPARE(m_f.failures.size(), booking || kind == "move" ? 0 : 1);
    m_f.failures.clear();

    QVERIFY(send(id, true));
    QVERIFY(stored() != before);
    QCOMPARE(events("WS-A"), rows);
    QCOMPARE(send(id, true), againStored);
    QCOMPARE(events("WS-A"), rows);
    if (kind != "delete") {
        QVERIFY(m_f.db->runSql("DELETE FROM zasel;")); // the guest is somewhere else no more
        QVERIFY(send(place(), false));
        QCOMPARE(events("WS-A"), rows);
    }
}

bool ChessLogTest::book(db::Connection &desk, const QString &korp, const QString &komn, int beds, int fromDay, int toDay,
                        Chessboard *board)
{
    const db::QueryResult r = desk.exec(
        "CALL bronirtr(1, ?, ?, ?, ?, ?, NULL, NULL)",
        {db::Param::date(QDate(2016, 3, fromDay)), db::Param::date(QDate(2016, 3, toDay)), db::Param::integer(beds),
         db::Param::text(korp), db::Param::text(komn)});
    if (!r.ok || r.first().value(0, "neperesek").toString() != QStringLiteral("1"))
        return false;
    // As the booking window does: its own board shows the beds at once and logs them.
    if (board)
        board->cellUpdate(korp, komn, CellPart::Booked, beds, QDate(2016, 3, fromDay), at(3, fromDay, 14),
                          at(3, toDay + 1, 12));
    return true;
}

void ChessLogTest::compareWithFresh(const Chessboard &board)
{
    auto fresh = openBoard(m_f.admin.get(), "FRESH");
    QVERIFY(fresh);
    QCOMPARE(board.pageCount(), fresh->pageCount());
    for (int page = 0; page < board.pageCount(); ++page) {
        const ChessTable &t = board.table(page);
        const ChessTable &f = fresh->table(page);
        QCOMPARE(t.fieldNames(), f.fieldNames());
        QCOMPARE(t.rowCount(), f.rowCount());
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.dayCount(); ++c)
                if (t.cell(r, c) != f.cell(r, c))
                    QFAIL(qPrintable(QStringLiteral("%1/%2 %3: '%4', fresh '%5'")
                                         .arg(t.ckorp, t.ckomn(r).trimmed(), t.day(c).toString(Qt::ISODate),
                                              t.cell(r, c), f.cell(r, c))));
    }
}

void ChessLogTest::otherWorkstationsChangeArrivesOnRefresh()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    auto b = openBoard(m_deskB.get(), "WS-B");
    QVERIFY(a && b);
    QVERIFY(book(*m_f.desk, "1", "104", 2, 5, 6, a.get()));
    QCOMPARE(cell(*b, 0, "104", 3, 6), QStringLiteral("  0  0"));
    const Chessboard::Refreshed done = b->refresh();
    QVERIFY(done.ok && !done.rebuilt);
    QCOMPARE(done.cells, 2);
    QCOMPARE(done.pages, QVector<int>{0});
    QCOMPARE(cell(*b, 0, "104", 3, 6), QStringLiteral("  0  2"));
    QCOMPARE(cell(*b, 0, "104", 3, 7), QStringLiteral("  0  2"));
    QCOMPARE(cell(*b, 0, "104", 3, 8), QStringLiteral("  0  0"));
    // Nothing new: nothing changes. The writer's own refresh finds its cells right.
    QCOMPARE(b->refresh().cells, 0);
    QCOMPARE(a->refresh().cells, 0);
    compareWithFresh(*b);
}

void ChessLogTest::threeDesksShowTheBedTakenLast()
{
    std::unique_ptr<db::Connection> deskC = m_f.db->connectDesk();
    QVERIFY(deskC);
    // B's board predates C's booking of one of the two beds of 1/101; A opens after it.
    auto b = openBoard(m_deskB.get(), "WS-B");
    QVERIFY(b);
    QVERIFY(book(*deskC, "1", "101", 1, 10, 11, nullptr));
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    QCOMPARE(cell(*a, 0, "101", 3, 11), QStringLiteral("  0  1"));
    // B books the second bed: its own board shows what it knew plus one, and logs that.
    QVERIFY(book(*m_deskB, "1", "101", 1, 10, 11, b.get()));
    QCOMPARE(cell(*b, 0, "101", 3, 11), QStringLiteral("  0  1"));
    QVERIFY(events("WS-B").contains("update curfull1 set D_20160311='  0  1' where ckomn='101  '"));
    // A and B both show the room full, as a fresh board does.
    QVERIFY(a->refresh().ok);
    QCOMPARE(cell(*a, 0, "101", 3, 11), QStringLiteral("  0  2"));
    QCOMPARE(cellColour(cell(*a, 0, "101", 3, 11), 2), CellColour::Red);
    QVERIFY(b->refresh().ok);
    QCOMPARE(cell(*b, 0, "101", 3, 11), QStringLiteral("  0  2"));
    compareWithFresh(*a);
    compareWithFresh(*b);
}

void ChessLogTest::sameSecondAndAfterMidnight()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    auto b = openBoard(m_deskB.get(), "WS-B");
    QVERIFY(a && b);
    QVERIFY(book(*m_f.desk, "1", "101", 1, 5, 5, a.get()));
    QVERIFY(book(*m_deskB, "2", "201", 1, 5, 5, b.get()));
    QVERIFY(book(*m_f.desk, "1", "102", 1, 5, 5, a.get()));
    // All in one second, and that second before midnight: neither plays a part.
    QVERIFY(m_f.admin->exec("UPDATE change_feed SET at = CURDATE() - INTERVAL 1 SECOND").ok);
    QVERIFY(m_f.admin->exec("UPDATE mylog SET dt = CURDATE() - INTERVAL 1 SECOND").ok);
    QVERIFY(a->refresh().ok);
    QCOMPARE(cell(*a, 1, "201", 3, 6), QStringLiteral("  0  1"));
    QVERIFY(b->refresh().ok);
    QCOMPARE(cell(*b, 0, "101", 3, 6), QStringLiteral("  0  1"));
    QCOMPARE(cell(*b, 0, "102", 3, 6), QStringLiteral("  0  1"));
    // And what comes after midnight arrives as well.
    QVERIFY(book(*m_deskB, "1", "104", 3, 20, 21, b.get()));
    QVERIFY(a->refresh().ok);
    QCOMPARE(cell(*a, 0, "104", 3, 21), QStringLiteral("  0  3"));
    compareWithFresh(*a);
    compareWithFresh(*b);
}

void ChessLogTest::changeCommittedLastIsNotSkipped()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    {
        // The administrator's transaction writes its feed row first and commits last.
        db::Transaction late(*m_f.admin);
        QVERIFY(late.isActive());
        QVERIFY(addStay(*m_f.admin, 1, "1", "102", at(3, 7, 14), at(3, 9, 12)));
        QVERIFY(book(*m_deskB, "2", "201", 2, 7, 8, nullptr));
        QVERIFY(a->refresh().ok);
        QCOMPARE(cell(*a, 1, "201", 3, 8), QStringLiteral("  0  2"));
        QCOMPARE(cell(*a, 0, "102", 3, 8), QStringLiteral("  0  0"));
        QVERIFY(late.commit());
    }
    QVERIFY(a->refresh().ok);
    QCOMPARE(cell(*a, 0, "102", 3, 8), QStringLiteral("  1  0"));
    compareWithFresh(*a);
    // A board opened while such a transaction is open waits for it too.
    db::Transaction late(*m_f.admin);
    QVERIFY(addStay(*m_f.admin, 2, "1", "104", at(4, 7, 14), at(4, 9, 12)));
    QVERIFY(book(*m_deskB, "2", "201", 1, 20, 20, nullptr));
    auto c = openBoard(m_deskB.get(), "WS-C");
    QVERIFY(c);
    QVERIFY(late.commit());
    QVERIFY(c->refresh().ok);
    QCOMPARE(cell(*c, 0, "104", 4, 8), QStringLiteral("  1  0"));
    compareWithFresh(*c);
}

// The connection lost while the desk catches up, after its look at the feed and before the
// changed rooms are read: nothing of that look is lost, and once the connection is back the
// board equals a fresh opening.
void ChessLogTest::connectionLostWhileCatchingUp()
{
    // A desk account of the test's own, so that its logins can be refused for a while.
    const QString user = testdb::accountName("catchup");
    const QString password = QStringLiteral("pw") + user;
    QVERIFY(m_f.db->setUpDeskAccount(user, password));
    const auto logins = [&](const char *state) {
        return m_f.admin->exec(QStringLiteral("ALTER USER '%1'@'127.0.0.1' ACCOUNT %2").arg(user, QLatin1String(state))).ok;
    };
    const auto dropAccount = qScopeGuard([&] { m_f.admin->exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user)); });
    auto desk = m_f.db->connectAs(user, password);
    QVERIFY(desk);
    auto a = openBoard(desk.get(), "WS-A");
    QVERIFY(a);
    QVERIFY(book(*m_deskB, "1", "104", 2, 5, 7, nullptr));
    QVERIFY(addStay(*m_f.admin, 1, "2", "201", at(3, 5, 14), at(3, 8, 12)));
    const qint64 session = desk->exec("SELECT CONNECTION_ID() AS id").first().value(0, "id").toLongLong();
    // The stays held back: the look at the feed passes, the reading of the rooms waits.
    auto locker = m_f.db->connectAdmin();
    QVERIFY(locker && locker->exec("LOCK TABLES zasel WRITE").ok);
    Chessboard::Refreshed cut;
    std::thread catchUp([&] { cut = a->refresh(false); });
    const auto waiting = [&] {
        return m_f.admin->exec("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = ? AND STATE LIKE "
                               "'Waiting for table metadata lock'",
                               {db::Param::integer(session)})
                   .first()
                   .value(0, "n")
                   .toInt() == 1;
    };
    bool held = false;
    for (int i = 0; i < 400 && !(held = waiting()); ++i)
        QThread::msleep(25);
    // The connection gone, and no new one to be had until the logins are let in again.
    const bool refused = logins("LOCK");
    QVERIFY(m_f.admin->exec("KILL CONNECTION ?", {db::Param::integer(session)}).ok);
    QVERIFY(locker->exec("UNLOCK TABLES").ok);
    catchUp.join();
    QVERIFY(held && refused);
    QVERIFY(!cut.ok);
    QCOMPARE(cell(*a, 0, "104", 3, 6), QStringLiteral("  0  0"));
    QVERIFY(logins("UNLOCK"));
    QVERIFY(book(*m_deskB, "1", "101", 1, 10, 11, nullptr));
    QVERIFY(a->refresh().ok); // on the connection opened again
    QCOMPARE(cell(*a, 0, "104", 3, 6), QStringLiteral("  0  2"));
    QCOMPARE(cell(*a, 1, "201", 3, 6), QStringLiteral("  1  0"));
    compareWithFresh(*a);
}

void ChessLogTest::forgedRowsAreRefusedAndTheLogIsNotTrusted()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    QVERIFY(book(*m_deskB, "1", "101", 1, 5, 6, nullptr));
    // The desk account reads the feed but cannot write it.
    for (const char *sql : {"INSERT INTO change_feed (at, account, tbl, op, new_ckorp, new_ckomn, new_from, new_to) "
                            "VALUES (NOW(), 'x', 'zasel', 'I', '1', '102', '2016-03-01', '2016-03-20')",
                            "UPDATE change_feed SET new_ckomn = '102'", "DELETE FROM change_feed",
                            "UPDATE change_feed_purged SET upto = 1000000"}) {
        const db::QueryResult r = m_deskB->tryExec(QString::fromLatin1(sql));
        QVERIFY2(!r.ok && r.error.number == 1142, sql);
    }
    QVERIFY(m_deskB->exec("SELECT COUNT(*) FROM change_feed").ok);
    // A well-formed change-log row of the desk's own making is not taken in.
    QVERIFY(m_deskB->exec("INSERT INTO mylog (dt, `user`, event) VALUES (NOW(), 'WS-B', ?)",
                          {db::Param::text("update curfull1 set D_20160306='999999' where ckomn='101  '")})
                .ok);
    QVERIFY(a->refresh().ok);
    QCOMPARE(cell(*a, 0, "101", 3, 6), QStringLiteral("  0  1"));
    compareWithFresh(*a);
    // The feed names the account and the workstation of the change, by the server's clock.
    nameWorkstation(*m_deskB, "WS-B");
    QVERIFY(book(*m_deskB, "1", "104", 1, 5, 6, nullptr));
    const db::QueryResult r = m_f.admin->exec(
        "SELECT account, workstation, tbl, op, TIMESTAMPDIFF(SECOND, at, NOW(6)) AS age FROM change_feed "
        "ORDER BY id DESC LIMIT 1");
    QVERIFY(r.first().value(0, "account").toString().startsWith(qEnvironmentVariable("STEVARA_DESK_USER") + u'@'));
    QCOMPARE(r.first().value(0, "workstation").toString(), QStringLiteral("WS-B"));
    QCOMPARE(r.first().value(0, "tbl").toString(), QStringLiteral("bronir"));
    QCOMPARE(r.first().value(0, "op").toString(), QStringLiteral("I"));
    QVERIFY(r.first().value(0, "age").toLongLong() < 60);
}

void ChessLogTest::roomsChangedOrRowsPurgedBuildTheBoardAgain()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    // A room moved on its plan changes no board; a room placed does.
    QVERIFY(m_f.admin->exec("UPDATE korpus SET x = 96 WHERE ckorp = '1' AND ckomn = '104'").ok);
    Chessboard::Refreshed done = a->refresh();
    QVERIFY(done.ok && !done.rebuilt);
    QVERIFY(m_f.admin->exec("INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('2', '202', 24, 0, 2)").ok);
    QVERIFY(addStay(*m_f.admin, 1, "2", "202", at(3, 7, 14), at(3, 9, 12)));
    done = a->refresh();
    QVERIFY(done.ok && done.rebuilt);
    QCOMPARE(cell(*a, 1, "202", 3, 8), QStringLiteral("  1  0"));
    compareWithFresh(*a);

    // Start-up purges only what is a week old: a day-old change still reaches A.
    QVERIFY(book(*m_deskB, "1", "101", 1, 12, 12, nullptr));
    QVERIFY(m_f.admin->exec("UPDATE change_feed SET at = NOW() - INTERVAL 1 DAY").ok);
    purgeChangeFeed(*m_deskB);
    QVERIFY(m_f.admin->exec("SELECT COUNT(*) AS n FROM change_feed").first().value(0, "n").toLongLong() > 0);
    done = a->refresh();
    QVERIFY(done.ok && !done.rebuilt);
    QCOMPARE(cell(*a, 0, "101", 3, 13), QStringLiteral("  0  1"));
    // A desk that has not looked for over a week builds its board afresh.
    QVERIFY(book(*m_deskB, "1", "102", 1, 14, 14, nullptr));
    QVERIFY(m_f.admin->exec("UPDATE change_feed SET at = NOW() - INTERVAL 8 DAY").ok);
    purgeChangeFeed(*m_deskB);
    QCOMPARE(m_f.admin->exec("SELECT COUNT(*) AS n FROM change_feed").first().value(0, "n").toLongLong(), 0);
    done = a->refresh();
    QVERIFY(done.ok && done.rebuilt);
    QCOMPARE(cell(*a, 0, "102", 3, 15), QStringLiteral("  0  1"));
    QCOMPARE(a->refresh().rebuilt, false);
    compareWithFresh(*a);
}

void ChessLogTest::cursorAsksForSkippedIdsUntilTheyAreOld()
{
    FeedCursor cursor;
    cursor.start(10, {6, 7, 9, 10}, 0);
    QCOMPARE(cursor.last(), 10);
    QCOMPARE(cursor.gaps(), (QVector<qint64>{8}));
    QVERIFY(cursor.take(13, 1000)); // 11 and 12 not yet committed
    QCOMPARE(cursor.gaps(), (QVector<qint64>{8, 11, 12}));
    QVERIFY(cursor.take(12, 2000));
    QVERIFY(!cursor.take(12, 2000)); // read twice: taken once
    QVERIFY(!cursor.take(13, 2000));
    cursor.expire(FeedCursor::kGapWait + 1);
    QCOMPARE(cursor.gaps(), (QVector<qint64>{11}));
    cursor.expire(FeedCursor::kGapWait + 1001);
    QVERIFY(cursor.gaps().isEmpty());
    QVERIFY(!cursor.take(11, FeedCursor::kGapWait + 2000)); // given up
    // A jump far ahead keeps only the latest ids asked for.
    QVERIFY(cursor.take(10'000, 0));
    QCOMPARE(cursor.gaps().size(), FeedCursor::kMaxGaps);
    QCOMPARE(cursor.gaps().first(), 10'000 - FeedCursor::kMaxGaps);
    // Started on ids far apart (a feed whose numbering jumped): only the latest ids below
    // the highest are awaited, none walked from the lowest.
    cursor.start(1'000'000'000'000, {1, 1'000'000'000'000}, 0);
    QCOMPARE(cursor.gaps().size(), FeedCursor::kMaxGaps);
    QCOMPARE(cursor.gaps().first(), 1'000'000'000'000 - FeedCursor::kMaxGaps);
}

void ChessLogTest::mirroredCellsMatchAFreshChessboard()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(a);
    struct Change {
        bool stay;
        const char *korp;
        const char *komn;
        int beds;
        QDateTime start;
        QDateTime end;
    };
    const QVector<Change> changes{
        {true, "1", "101", 1, at(3, 5, 14), at(3, 10, 12)},
        {true, "1", "101", 1, at(3, 10, 12), at(3, 12, 12)},       // starts exactly at noon
        {true, "1", "102", 1, at(3, 10, 12, 0, 1), at(3, 11, 12)}, // a second after noon
        {false, "1", "101", 2, at(3, 8, 14), at(3, 15, 12)},
        {false, "1", "104", 3, at(2, 20, 14), at(3, 3, 12)},  // begins before the period
        {true, "2", "201", 1, at(5, 28, 14), at(6, 10, 12)},  // ends after it
        {false, "2", "201", 1, at(4, 1, 14), at(4, 1, 20)},   // no noon inside
        {true, "1", "103", 1, at(4, 2, 9), at(4, 4, 12)},     // room of no beds
    };
    for (const Change &c : changes) {
        if (c.stay) {
            QVERIFY(addStay(*m_f.admin, 1, c.korp, c.komn, c.start, c.end));
            a->cellUpdate(c.korp, c.komn, CellPart::Occupied, 1, c.start.date(), c.start, c.end);
        } else {
            QVERIFY(addBooking(*m_f.admin, 1, c.korp, c.komn, c.beds, c.start, c.end));
            a->cellUpdate(c.korp, c.komn, CellPart::Booked, c.beds, c.start.date(), c.start, c.end);
        }
    }
    auto fresh = openBoard(m_f.desk.get(), "WS-A");
    QVERIFY(fresh);
    int nonEmpty = 0;
    for (int page = 0; page < a->pageCount(); ++page) {
        const ChessTable &t = a->table(page);
        const ChessTable &f = fresh->table(page);
        QCOMPARE(f.fieldNames(), t.fieldNames());
        QCOMPARE(f.rowCount(), t.rowCount());
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.dayCount(); ++c) {
                QCOMPARE(t.cell(r, c), f.cell(r, c));
                nonEmpty += t.cell(r, c) != QStringLiteral("  0  0");
            }
    }
    QCOMPARE(nonEmpty, 20);
}

QTEST_MAIN(ChessLogTest)
#include "test_chess_log.moc"
