// The cell update with its walk at noon and the change log, and the refresh between two
// workstations on one server; finally a chessboard kept by cell updates against a fresh one.
#include "chessfixture.h"

#include "app/windows.h"
#include "class/chessboard.h"
#include "forms/frmchess_cs.h"

#include <QtTest>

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
    void changeIsOneStatementAndOneBoxWithTheConnectionGone();
    void nothingWithoutAnOpenChessboard();
    void otherWorkstationsChangeArrivesOnRefresh();
    void rowsBeforeOwnLatestRowAreNotApplied();
    void foreignAndMalformedEventsAreSkipped();
    void openedBeforeMidnightWaitsForItsOwnRowOfTheDay();
    void mirroredCellsMatchAFreshChessboard();

private:
    std::unique_ptr<Chessboard> openBoard(db::Connection *c, const QString &workstation);
    QStringList events(const QString &workstation);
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

void ChessLogTest::changeIsOneStatementAndOneBoxWithTheConnectionGone()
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

    // The connection gone: one failure for the whole change, and the cells change all the same.
    const qint64 id = m_f.desk->exec("SELECT CONNECTION_ID() AS id").first().value(0, "id").toLongLong();
    QVERIFY(m_f.admin->exec("KILL CONNECTION " + QString::number(id)).ok);
    QTRY_COMPARE(m_f.admin->exec("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = ?", {db::Param::integer(id)})
                     .first()
                     .value(0, "n")
                     .toLongLong(),
                 0);
    // The line moved to room 101: its beds off one room and onto another, one change.
    const CellChange off{"1", "104", CellPart::Booked, -1, QDate(2016, 3, 1), at(3, 1, 14), at(5, 30, 12)};
    CellChange on = off;
    on.ckomn = "101";
    on.delta = 1;
    QCOMPARE(a->cellUpdate({off, on}, &logged), QVector<int>{0});
    QVERIFY(!logged);
    QCOMPARE(m_f.failures.size(), 1);
    QVERIFY(m_f.failures[0].statement.startsWith(QStringLiteral("INSERT INTO mylog")));
    m_f.failures.clear();
    for (const auto &[month, day] : {std::pair{3, 2}, {5, 30}}) { // the first and last day
        QCOMPARE(cell(*a, 0, "101", month, day), QStringLiteral("  0  1"));
        QCOMPARE(cell(*a, 0, "104", month, day), QStringLiteral("  0  0"));
    }
    QCOMPARE(events("WS-A").size(), 90);
    // The next statement opens the connection again; the failed rows are not sent twice.
    // The line moved back: the rows of both rooms in one statement.
    const qint64 reopened = inserts();
    QCOMPARE(a->cellUpdate({CellChange{on.ckorp, on.ckomn, on.part, -1, on.d0, on.start, on.end},
                            CellChange{off.ckorp, off.ckomn, off.part, 1, off.d0, off.start, off.end}},
                           &logged),
             QVector<int>{0});
    QVERIFY(logged);
    QCOMPARE(inserts(), reopened + 1);
    const QStringList moved = events("WS-A");
    QCOMPARE(moved.size(), 270);
    QCOMPARE(moved[90], QStringLiteral("update curfull1 set D_20160302='  0  0' where ckomn='101  '"));
    QCOMPARE(moved[269], QStringLiteral("update curfull1 set D_20160530='  0  1' where ckomn='104  '"));
}

void ChessLogTest::nothingWithoutAnOpenChessboard()
{
    globals().gnsoed = m_f.desk.get();
    globals().workstation = "WS-A";
    globals().setValue("statdate0", kFirst);
    globals().setValue("statdate1", kLast);
    QVERIFY(chessCellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12)));
    QCOMPARE(m_f.admin->exec("SELECT COUNT(*) AS n FROM mylog").first().value(0, "n").toLongLong(), 0);
    frmchess_cs(false);
    auto *w = qobject_cast<FrmChess *>(FormRef("FRMCHESS_CS"));
    QVERIFY(w);
    QVERIFY(chessCellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12)));
    QCOMPARE(events("WS-A").size(), 5);
    QCOMPARE(cell(w->board(), 0, "101", 3, 6), QStringLiteral("  1  0"));
    w->close();
    QVERIFY(chessCellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 10, 12)));
    QCOMPARE(events("WS-A").size(), 5);
    globals().gnsoed = nullptr;
}

void ChessLogTest::otherWorkstationsChangeArrivesOnRefresh()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    auto b = openBoard(m_deskB.get(), "WS-B");
    QVERIFY(a && b);
    a->cellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 7, 12));
    QCOMPARE(cell(*b, 0, "101", 3, 6), QStringLiteral("  0  0"));
    QCOMPARE(b->refresh(), 2);
    QCOMPARE(cell(*b, 0, "101", 3, 6), QStringLiteral("  1  0"));
    QCOMPARE(cell(*b, 0, "101", 3, 7), QStringLiteral("  1  0"));
    QCOMPARE(cell(*b, 0, "101", 3, 8), QStringLiteral("  0  0"));
    // A second press applies the same texts again: nothing changes.
    const QVector<ChessTable> tables{b->table(0), b->table(1)};
    b->refresh();
    for (int page = 0; page < 2; ++page)
        for (int r = 0; r < tables[page].rowCount(); ++r)
            for (int c = 0; c < tables[page].dayCount(); ++c)
                QCOMPARE(b->table(page).cell(r, c), tables[page].cell(r, c));
    // A's own refresh skips its own rows and B's opening.
    QCOMPARE(a->refresh(), 0);
}

void ChessLogTest::rowsBeforeOwnLatestRowAreNotApplied()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    auto b = openBoard(m_deskB.get(), "WS-B");
    QVERIFY(a && b);
    a->cellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12));
    b->cellUpdate("2", "201", CellPart::Booked, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12));
    a->cellUpdate("1", "102", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12));
    QCOMPARE(b->refresh(), 1);
    QCOMPARE(cell(*b, 0, "101", 3, 6), QStringLiteral("  0  0")); // written before B's own row
    QCOMPARE(cell(*b, 0, "102", 3, 6), QStringLiteral("  1  0"));
    QCOMPARE(cell(*b, 1, "201", 3, 6), QStringLiteral("  0  1"));
    // A, whose latest own row is after B's, sees nothing of B's.
    QCOMPARE(a->refresh(), 0);
    QCOMPARE(cell(*a, 1, "201", 3, 6), QStringLiteral("  0  0"));
}

void ChessLogTest::foreignAndMalformedEventsAreSkipped()
{
    auto b = openBoard(m_deskB.get(), "WS-B");
    QVERIFY(b);
    const QStringList hostile{
        "openfrmchess",
        "update curfull1 set D_20160306='  9  9' where ckomn='101'; DELETE FROM korpus",
        "DELETE FROM korpus",
        "update korpus set D_20160306='  9  9' where ckomn='101  '",
        "update curfull1 set nmest='  9  9' where ckomn='101  '",
        "update curfull1 set D_20160306='xx'); ' where ckomn='101  '",
        "update curfull4 set D_20160306='  9  9' where ckomn='101  '", // a page B does not have
        "update curfull1 set D_20160601='  9  9' where ckomn='101  '", // a day outside B's period
        "update curfull1 set D_20160306='  9  9' where ckomn='999  '", // a room B does not have
        "update curfull1 set D_20160306='  9  9' where ckomn='101' OR '1'='1'",
        "update curfull1 set D_20160307='  2  1' where ckomn='101  '", // the one good event
    };
    for (const QString &event : hostile)
        QVERIFY(m_f.admin->exec("INSERT INTO mylog (dt, `user`, event) VALUES (NOW(), 'WS-A', ?)", {db::Param::text(event)}).ok);
    QCOMPARE(b->refresh(), 1);
    QCOMPARE(cell(*b, 0, "101", 3, 7), QStringLiteral("  2  1"));
    for (int page = 0; page < b->pageCount(); ++page)
        for (int r = 0; r < b->table(page).rowCount(); ++r)
            for (int c = 0; c < b->table(page).dayCount(); ++c)
                QVERIFY(!b->table(page).cell(r, c).contains(u'9'));
    QCOMPARE(m_f.admin->exec("SELECT COUNT(*) AS n FROM korpus").first().value(0, "n").toLongLong(), 5);
}

void ChessLogTest::openedBeforeMidnightWaitsForItsOwnRowOfTheDay()
{
    auto a = openBoard(m_f.desk.get(), "WS-A");
    auto b = openBoard(m_deskB.get(), "WS-B");
    QVERIFY(a && b);
    // B opened yesterday evening: its rows lie before today's midnight.
    QVERIFY(m_f.admin->exec("UPDATE mylog SET dt = CURDATE() - INTERVAL 5 MINUTE WHERE `user` = 'WS-B'").ok);
    a->cellUpdate("1", "101", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12));
    QCOMPARE(b->refresh(), 0);
    QCOMPARE(cell(*b, 0, "101", 3, 6), QStringLiteral("  0  0"));
    // Once B has written a row today, what A writes after it arrives.
    b->cellUpdate("2", "201", CellPart::Booked, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12));
    a->cellUpdate("1", "102", CellPart::Occupied, 1, QDate(2016, 3, 5), at(3, 5, 14), at(3, 6, 12));
    QCOMPARE(b->refresh(), 1);
    QCOMPARE(cell(*b, 0, "102", 3, 6), QStringLiteral("  1  0"));
    QCOMPARE(cell(*b, 0, "101", 3, 6), QStringLiteral("  0  0"));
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
