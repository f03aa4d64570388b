// Three desks, each with its chessboard on its own connection, change bookings and stays in
// random order through the server's procedures, as the windows do; some saves lose their
// connection between the change and its follow-up (the change-log rows), and some changes
// are cut off before their commit. After every refresh the refreshed board equals a board
// opened afresh, cell by cell.
#include "chessfixture.h"

#include "core/chessboard.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace chessfixture;

namespace {
constexpr int kGuests = 12;
constexpr int kSteps = 160;

struct Room {
    const char *korp;
    const char *komn;
};
const QVector<Room> kRooms{{"1", "101"}, {"1", "102"}, {"1", "103"}, {"1", "104"}, {"2", "201"}};

bool loadDesks(const testdb::TestDatabase &db)
{
    QString guests = QStringLiteral("INSERT INTO ludi (nid, cfam) VALUES ");
    for (int i = 3; i <= kGuests; ++i)
        guests += QStringLiteral("(%1, 'ГОСТЬ %1')%2").arg(i).arg(i < kGuests ? QStringLiteral(",") : QStringLiteral(";"));
    return loadResort(db) && db.runSql(guests);
}
} // namespace

class ChessDesksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void randomChangesOfThreeDesks_data();
    void randomChangesOfThreeDesks();

private:
    struct Desk {
        std::unique_ptr<db::Connection> connection;
        std::unique_ptr<Chessboard> board;
    };
    // A day of the working period, now and then a little before or after it.
    QDate randomDay();
    QDateTime randomMoment();
    const Room &randomRoom() { return kRooms[m_random.bounded(int(kRooms.size()))]; }
    // One random change by `desk`; true when the server stored something.
    bool change(Desk &desk);
    // Drops the desk's connection as a crash or a network fault would; the gateway opens it
    // again with the next statement.
    void cut(Desk &desk);
    // A change of the administrator's whose connection dies before the commit.
    void changeCutBeforeCommit();
    void compareWithFresh(const Chessboard &board, const QString &when);

    testdb::DeskDatabase m_f;
    std::vector<Desk> m_desks;
    QVector<qint64> m_lines;
    QVector<qint64> m_stays;
    QRandomGenerator m_random;
    int m_cuts = 0;
};

void ChessDesksTest::initTestCase()
{
    fillGlobals();
}

void ChessDesksTest::init()
{
    QVERIFY(m_f.start(loadDesks));
    m_desks.clear();
    m_lines.clear();
    m_stays.clear();
    for (const char *name : {"WS-A", "WS-B", "WS-C"}) {
        Desk d;
        d.connection = m_f.db->connectDesk();
        QVERIFY(d.connection);
        nameWorkstation(*d.connection, QString::fromLatin1(name));
        d.board = std::make_unique<Chessboard>(d.connection.get(), QString::fromLatin1(name));
        QVERIFY(d.board->open(kFirst, kLast));
        m_desks.push_back(std::move(d));
    }
}

void ChessDesksTest::cleanup()
{
    m_desks.clear();
    m_f.stop();
}

QDate ChessDesksTest::randomDay()
{
    return kFirst.addDays(m_random.bounded(-6, int(kFirst.daysTo(kLast)) + 6));
}

QDateTime ChessDesksTest::randomMoment()
{
    static const QVector<QTime> times{QTime(12, 0), QTime(12, 0, 1), QTime(11, 59, 59), QTime(14, 0), QTime(9, 30)};
    return wallClock(randomDay(), times[m_random.bounded(int(times.size()))]);
}

bool ChessDesksTest::change(Desk &desk)
{
    db::Connection &c = *desk.connection;
    const Room &room = randomRoom();
    const db::Param korp = db::Param::text(QString::fromLatin1(room.korp));
    const db::Param komn = db::Param::text(QString::fromLatin1(room.komn));
    const db::Param force = db::Param::integer(m_random.bounded(4) == 0);
    const auto stored = [](const db::QueryResult &r) {
        return r.ok && r.first().value(0, QStringLiteral("neperesek")).toString() == QStringLiteral("1");
    };
    switch (m_random.bounded(7)) {
    case 0: { // a new booking line, shown at once on the desk's own board
        const QDate ddn = randomDay();
        const QDate ddk = ddn.addDays(m_random.bounded(0, 12));
        const int beds = m_random.bounded(1, 3);
        const db::QueryResult r = c.exec(QStringLiteral("CALL bronirtr(1, ?, ?, ?, ?, ?, NULL, NULL)"),
                                         {db::Param::date(ddn), db::Param::date(ddk), db::Param::integer(beds), korp, komn});
        if (!stored(r))
            return false;
        m_lines << r.first().value(0, QStringLiteral("lid")).toLongLong();
        if (m_random.bounded(3) == 0)
            cut(desk);
        desk.board->cellUpdate(QString::fromLatin1(room.korp), QString::fromLatin1(room.komn), CellPart::Booked, beds,
                               ddn, wallClock(ddn, QTime(14, 0)), wallClock(ddk.addDays(1), QTime(12, 0)));
        return true;
    }
    case 1: { // a line changed: other dates, beds or room
        if (m_lines.isEmpty())
            return false;
        const QDate ddn = randomDay();
        return stored(c.exec(QStringLiteral("CALL edit_bronirtr(?, CURDATE(), ?, ?, ?, ?, ?, NULL, NULL)"),
                             {db::Param::integer(m_lines[m_random.bounded(int(m_lines.size()))]), db::Param::date(ddn),
                              db::Param::date(ddn.addDays(m_random.bounded(0, 8))),
                              db::Param::integer(m_random.bounded(1, 3)), korp, komn}));
    }
    case 2: { // beds of a line cancelled; a line left without beds is gone
        if (m_lines.isEmpty())
            return false;
        const int i = m_random.bounded(int(m_lines.size()));
        const bool done = c.exec(QStringLiteral("CALL _bronirtr(?, ?)"),
                                 {db::Param::integer(m_lines[i]), db::Param::integer(m_random.bounded(1, 3))})
                              .ok;
        if (m_f.admin->exec(QStringLiteral("SELECT rowid FROM bronir WHERE rowid = ?"), {db::Param::integer(m_lines[i])})
                .first()
                .isEmpty())
            m_lines.removeAt(i);
        return done;
    }
    case 3: { // a new stay
        const QDateTime ttz = randomMoment();
        const QDateTime ttv = ttz.addSecs(3600 * m_random.bounded(2, 24 * 10));
        const db::QueryResult r =
            c.exec(QStringLiteral("CALL zaseltr(?, ?, ?, ?, ?, ?)"),
                   {db::Param::integer(m_random.bounded(1, kGuests + 1)), db::Param::moment(ttz),
                    db::Param::moment(ttv), korp, komn, force});
        if (!stored(r))
            return false;
        m_stays << r.first().value(0, QStringLiteral("lid")).toLongLong();
        if (m_random.bounded(3) == 0)
            cut(desk);
        desk.board->cellUpdate(QString::fromLatin1(room.korp), QString::fromLatin1(room.komn), CellPart::Occupied, 1,
                               ttz.date(), ttz, ttv);
        return true;
    }
    case 4: { // a stay changed
        if (m_stays.isEmpty())
            return false;
        const QDateTime ttz = randomMoment();
        return stored(c.exec(QStringLiteral("CALL editzaseltr(?, ?, ?, ?, ?, ?)"),
                             {db::Param::integer(m_stays[m_random.bounded(int(m_stays.size()))]),
                              db::Param::moment(ttz), db::Param::moment(ttz.addSecs(3600 * m_random.bounded(1, 200))),
                              korp, komn, force}));
    }
    case 5: { // a guest moved to another room at a moment of the stay
        if (m_stays.isEmpty())
            return false;
        const qint64 stay = m_stays[m_random.bounded(int(m_stays.size()))];
        const db::QueryResult span = m_f.admin->exec(QStringLiteral("SELECT ttz, ttv FROM zasel WHERE rowid = ?"),
                                                     {db::Param::integer(stay)});
        if (span.first().isEmpty())
            return false;
        const QDateTime ttz = span.first().value(0, QStringLiteral("ttz")).toDateTime();
        const QDateTime ttv = span.first().value(0, QStringLiteral("ttv")).toDateTime();
        const QDateTime moment = ttz.addSecs(m_random.bounded(qint64(1), std::max<qint64>(2, ttz.secsTo(ttv))));
        const db::QueryResult r = c.exec(QStringLiteral("CALL movezaseltr(?, ?, ?, ?, ?)"),
                                         {db::Param::integer(stay), db::Param::moment(moment), korp, komn, force});
        if (!stored(r))
            return false;
        m_stays << r.first().value(0, QStringLiteral("lid")).toLongLong();
        return true;
    }
    default: // a stay deleted, the desk's own plain statement
        if (m_stays.isEmpty())
            return false;
        return c.exec(QStringLiteral("DELETE FROM zasel WHERE rowid = ?"),
                      {db::Param::integer(m_stays.takeAt(m_random.bounded(int(m_stays.size()))))})
            .ok;
    }
}

void ChessDesksTest::cut(Desk &desk)
{
    QVERIFY(testdb::killConnection(*m_f.admin, *desk.connection) >= 0);
    ++m_cuts;
}

void ChessDesksTest::changeCutBeforeCommit()
{
    std::unique_ptr<db::Connection> doomed = m_f.db->connectAdmin();
    QVERIFY(doomed);
    db::Transaction t(*doomed);
    const Room &room = randomRoom();
    QVERIFY(addStay(*doomed, 1, QString::fromLatin1(room.korp), QString::fromLatin1(room.komn), randomMoment(),
                    wallClock(randomDay(), QTime(12, 0))));
    QVERIFY(testdb::killConnection(*m_f.admin, *doomed) >= 0);
}

void ChessDesksTest::compareWithFresh(const Chessboard &board, const QString &when)
{
    Chessboard fresh(m_f.admin.get(), QStringLiteral("FRESH"));
    QVERIFY(fresh.open(kFirst, kLast));
    QCOMPARE(board.pageCount(), fresh.pageCount());
    for (int page = 0; page < board.pageCount(); ++page) {
        const ChessTable &t = board.table(page);
        const ChessTable &f = fresh.table(page);
        QCOMPARE(t.rowCount(), f.rowCount());
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.dayCount(); ++c)
                if (t.cell(r, c) != f.cell(r, c))
                    QFAIL(qPrintable(QStringLiteral("%1: %2/%3 on %4 shows '%5', a fresh board '%6'")
                                         .arg(when, t.ckorp, t.ckomn(r).trimmed(), t.day(c).toString(Qt::ISODate),
                                              t.cell(r, c), f.cell(r, c))));
    }
}

void ChessDesksTest::randomChangesOfThreeDesks_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 28") << quint32(28);
    QTest::newRow("seed 2016") << quint32(2016);
}

void ChessDesksTest::randomChangesOfThreeDesks()
{
    QFETCH(quint32, seed);
    m_random.seed(seed);
    m_cuts = 0;
    int stored = 0;
    for (int step = 0; step < kSteps; ++step) {
        const int what = m_random.bounded(10);
        Desk &desk = m_desks[m_random.bounded(int(m_desks.size()))];
        if (what < 6) {
            stored += change(desk);
        } else if (what < 9) {
            QVERIFY(desk.board->refresh().ok);
            compareWithFresh(*desk.board, QStringLiteral("step %1").arg(step));
        } else {
            changeCutBeforeCommit();
        }
        if (QTest::currentTestFailed())
            return;
    }
    for (Desk &desk : m_desks) {
        QVERIFY(desk.board->refresh().ok);
        compareWithFresh(*desk.board, QStringLiteral("the end"));
    }
    // The run was a real one: changes stored, saves cut off after their change.
    QVERIFY2(stored > kSteps / 5, qPrintable(QString::number(stored)));
    QVERIFY(m_cuts > 0);
    // Only the first statement after each cut failed, the change-log rows of the save or
    // the next call, on a connection found lost.
    for (const db::StatementFailure &f : m_f.failures)
        QVERIFY2(f.error.number == 2006 || f.error.number == 2013 || f.error.state.startsWith(QStringLiteral("08")) ||
                     f.error.message.contains(QStringLiteral("Broken pipe")),
                 qPrintable(f.statement + u' ' + f.error.message));
    QVERIFY(m_f.failures.size() <= m_cuts);
}

QTEST_MAIN(ChessDesksTest)
#include "test_chess_desks.moc"
