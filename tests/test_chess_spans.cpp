// The chessboard's compact opening (procedure chessboard_spans and the running sums of the
// grid tables) gives exactly the cells of the chessboard procedure: on the demo data and on
// random stays and lines starting and ending around noon and beyond both ends of the
// period. The chessboard procedure answers any period whole; the longest period the
// window shows is three years.
#include "testsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/proc_cs.h"
#include "core/chessboard.h"

#include <QRandomGenerator>
#include <QtTest>

class ChessSpansTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameCellsOnTheDemo_data();
    void sameCellsOnTheDemo();
    void sameCellsOnRandomRows_data();
    void sameCellsOnRandomRows();
    void cellTextsFromSpans();
    void chessboardWithAStayOfACentury();
    void longestPeriod_data();
    void longestPeriod();

private:
    // Compares every cell of the opened grid tables with the procedure's answer.
    void compareWithProcedure(const QDate &first, const QDate &last);
    void addRandomRows(quint32 seed, const QDate &first, const QDate &last);
    // The procedure's cells against a count of the random rows by the noon rule itself.
    void compareWithNoonRule(const QDate &first, const QDate &last);

    struct Row {
        QString room; // "ckorp/ckomn"
        QDateTime start, end;
        int zan = 0, bron = 0;
    };
    QVector<Row> m_rows;

    testdb::DeskDatabase m_f;
};

void ChessSpansTest::init()
{
    QVERIFY(m_f.start());
    m_rows.clear();
    scriptDialogs().shown.clear(); // a refused period is told to the clerk
}

void ChessSpansTest::cleanup()
{
    for (const auto &f : m_f.failures)
        qWarning() << f.error.message << f.statement;
    QCOMPARE(m_f.failures.size(), 0);
    m_f.stop();
}

void ChessSpansTest::compareWithProcedure(const QDate &first, const QDate &last)
{
    Chessboard board(m_f.desk.get(), QStringLiteral("test"));
    QVERIFY(board.open(first, last));
    const db::QueryResult r =
        m_f.desk->exec(QStringLiteral("CALL chessboard(?, ?)"), {db::Param::date(first), db::Param::date(last)});
    QVERIFY(r.ok);
    QHash<QString, QString> expected;
    const db::ResultSet &cells = r.first();
    for (int i = 0; i < cells.size(); ++i)
        expected.insert(cells.value(i, QStringLiteral("ckorp")).toString() + u'/' +
                            cells.value(i, QStringLiteral("ckomn")).toString() + u'/' +
                            cells.value(i, QStringLiteral("curdate")).toDate().toString(Qt::ISODate),
                        meststate{int(cells.value(i, QStringLiteral("zanmest")).toLongLong()),
                                  int(cells.value(i, QStringLiteral("bronmest")).toLongLong())}
                            .text());
    QSet<QString> seen;
    int compared = 0;
    for (int p = 0; p < board.pageCount(); ++p) {
        const ChessTable &t = board.table(p);
        QCOMPARE(t.dayCount(), int(first.daysTo(last) + 1));
        for (int row = 0; row < t.rowCount(); ++row)
            for (int d = 0; d < t.dayCount(); ++d) {
                const QString key = t.ckorp + u'/' + t.ckomn(row).trimmed() + u'/' + t.day(d).toString(Qt::ISODate);
                QVERIFY2(expected.contains(key), qPrintable(key));
                QCOMPARE(t.cell(row, d), expected.value(key));
                seen.insert(key);
                ++compared;
            }
    }
    // Every cell of the procedure is on the board (a room placed twice has two rows).
    QCOMPARE(seen.size(), expected.size());
    QVERIFY(compared >= expected.size());
}

void ChessSpansTest::sameCellsOnTheDemo_data()
{
    QTest::addColumn<int>("from"); // days from today
    QTest::addColumn<int>("days");
    QTest::newRow("the working period") << 0 << 92;
    QTest::newRow("a year around today") << -150 << 366;
    QTest::newRow("one day") << 3 << 1;
}

void ChessSpansTest::sameCellsOnTheDemo()
{
    QFETCH(int, from);
    QFETCH(int, days);
    QVERIFY(testdb::loadDemo(*m_f.db));
    const QDate first = QDate::currentDate().addDays(from);
    compareWithProcedure(first, first.addDays(days - 1));
}

void ChessSpansTest::addRandomRows(quint32 seed, const QDate &first, const QDate &last)
{
    // Two buildings; room 102 of building "1" placed twice; rows also name a room that no
    // plan has.
    QVERIFY(m_f.db->runSql(QStringLiteral(
        "INSERT INTO korpstat (ckorp) VALUES ('1'), ('2');\n"
        "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 0, 0, 2), ('1', '102', 24, 0, 1),\n"
        "  ('1', '102', 48, 0, 1), ('1', '103', 72, 0, 3), ('2', '201', 0, 0, 2), ('2', '202', 24, 0, 4);\n")));
    const QStringList rooms{"1/101", "1/102", "1/103", "2/201", "2/202", "2/999"};
    const QVector<QTime> times{QTime(11, 59, 59), QTime(12, 0, 0), QTime(12, 0, 1), QTime(14, 0, 0),
                               QTime(0, 0, 0),    QTime(23, 59, 59)};
    QRandomGenerator random(seed);
    const int span = int(first.daysTo(last)) + 1;
    const auto moment = [&](const QDate &day) { return wallClock(day, times[random.bounded(int(times.size()))]); };
    for (const char *table : {"zasel", "bronir"}) {
        const bool stays = QByteArray(table) == "zasel";
        QString sql = stays ? QStringLiteral("INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES ")
                            : QStringLiteral("INSERT INTO bronir (nid, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest) VALUES ");
        db::Params params;
        for (int i = 0; i < 250; ++i) {
            // Starts from 40 days before the period to 40 after it; mostly short, some over
            // the whole period or far beyond it, a few ending before they start.
            const QDate start = first.addDays(random.bounded(-40, span + 40));
            const int kind = random.bounded(20);
            const int length = kind == 0 ? random.bounded(300, 5000) : kind == 1 ? -random.bounded(0, 3)
                                                                                  : random.bounded(0, 30);
            const QDateTime ttz = moment(start);
            const QDateTime ttv = moment(start.addDays(length));
            const QString code = rooms[random.bounded(int(rooms.size()))];
            const QStringList room = code.split(u'/');
            const int beds = stays ? 1 : random.bounded(1, 4);
            m_rows.append(Row{code, ttz, ttv, stays ? 1 : 0, stays ? 0 : beds});
            sql += (i ? QStringLiteral(", ") : QString()) + (stays ? QStringLiteral("(0, ?, ?, ?, ?)")
                                                                   : QStringLiteral("(0, ?, ?, ?, ?, ?, ?, ?)"));
            if (!stays)
                params << db::Param::date(ttz.date()) << db::Param::date(ttv.date());
            params << db::Param::moment(ttz) << db::Param::moment(ttv) << db::Param::text(room[0])
                   << db::Param::text(room[1]);
            if (!stays)
                params << db::Param::integer(beds);
        }
        QVERIFY(m_f.admin->exec(sql, params).ok);
    }
}

void ChessSpansTest::sameCellsOnRandomRows_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("a quarter") << 1u << QDate(2026, 3, 1) << QDate(2026, 5, 31);
    QTest::newRow("a quarter, other rows") << 2u << QDate(2026, 3, 1) << QDate(2026, 5, 31);
    QTest::newRow("a fortnight") << 3u << QDate(2026, 2, 20) << QDate(2026, 3, 5);
    QTest::newRow("one day") << 4u << QDate(2026, 1, 1) << QDate(2026, 1, 1);
}

void ChessSpansTest::sameCellsOnRandomRows()
{
    QFETCH(quint32, seed);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    addRandomRows(seed, first, last);
    compareWithNoonRule(first, last);
    compareWithProcedure(first, last);
    // The same rows seen from a period that starts within them and ends long after.
    compareWithNoonRule(first.addDays(5), first.addDays(400));
    compareWithProcedure(first.addDays(5), first.addDays(400));
}

void ChessSpansTest::compareWithNoonRule(const QDate &first, const QDate &last)
{
    const db::QueryResult r =
        m_f.desk->exec(QStringLiteral("CALL chessboard(?, ?)"), {db::Param::date(first), db::Param::date(last)});
    QVERIFY(r.ok);
    const db::ResultSet &cells = r.first();
    // Five rooms of the plans (102 once) on every day.
    QCOMPARE(cells.size(), 5 * int(first.daysTo(last) + 1));
    for (int i = 0; i < cells.size(); ++i) {
        const QString room = cells.value(i, QStringLiteral("ckorp")).toString() + u'/' +
                             cells.value(i, QStringLiteral("ckomn")).toString();
        const QDateTime noon = wallClock(cells.value(i, QStringLiteral("curdate")).toDate(), QTime(12, 0));
        int zan = 0, bron = 0;
        for (const Row &row : m_rows)
            if (row.room == room && row.start <= noon && noon <= row.end) {
                zan += row.zan;
                bron += row.bron;
            }
        QCOMPARE(cells.value(i, QStringLiteral("zanmest")).toLongLong(), zan);
        QCOMPARE(cells.value(i, QStringLiteral("bronmest")).toLongLong(), bron);
    }
}

void ChessSpansTest::cellTextsFromSpans()
{
    // Two stays over days 1..3 and 2..2, a line of 2 beds over 3..9 (cut at the period's
    // end), a span before the period and one that counts no day.
    const QVector<CellSpan> spans{{1, 3, 1, 0}, {2, 2, 1, 0}, {3, 9, 0, 2}, {-5, -1, 1, 0}, {4, 3, 1, 0}};
    QCOMPARE(cellTexts(spans, 5), (QVector<QString>{"  0  0", "  1  0", "  2  0", "  1  2", "  0  2"}));
    QCOMPARE(cellTexts({}, 2), (QVector<QString>{"  0  0", "  0  0"}));
}

// Three centuries of one room: every day is answered, up to the last, and a stay near the
// end still counts.
void ChessSpansTest::chessboardWithAStayOfACentury()
{
    QVERIFY(m_f.db->runSql(QStringLiteral(
        "INSERT INTO korpstat (ckorp) VALUES ('1');\n"
        "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 0, 0, 2);\n"
        "INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES (1, '2098-05-01 14:00:00', '2098-05-03 12:00:00', '1', '101'),\n"
        "  (2, '1999-12-01 14:00:00', '2099-12-31 12:00:00', '1', '101');\n")));
    const QDate first(2097, 1, 1);
    const QDate last(2099, 12, 31);
    const db::QueryResult r =
        m_f.desk->exec(QStringLiteral("CALL chessboard(?, ?)"), {db::Param::date(first), db::Param::date(last)});
    QVERIFY(r.ok);
    const db::ResultSet &cells = r.first();
    QCOMPARE(cells.size(), int(first.daysTo(last) + 1));
    QCOMPARE(cells.value(0, QStringLiteral("curdate")).toDate(), first);
    QCOMPARE(cells.value(cells.size() - 1, QStringLiteral("curdate")).toDate(), last);
    const int may2 = int(first.daysTo(QDate(2098, 5, 2)));
    QCOMPARE(cells.value(may2, QStringLiteral("curdate")).toDate(), QDate(2098, 5, 2));
    QCOMPARE(cells.value(may2, QStringLiteral("zanmest")).toLongLong(), 2);
    QCOMPARE(cells.value(may2 + 2, QStringLiteral("zanmest")).toLongLong(), 1);
    QCOMPARE(cells.value(cells.size() - 1, QStringLiteral("zanmest")).toLongLong(), 1);
}

void ChessSpansTest::longestPeriod_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("tooLong");
    QTest::newRow("three years") << QDate(2026, 1, 1) << QDate(2028, 12, 31) << false;
    QTest::newRow("three years and a day") << QDate(2026, 1, 1) << QDate(2029, 1, 1) << true;
    QTest::newRow("from 29 February") << QDate(2028, 2, 29) << QDate(2031, 2, 27) << false;
    QTest::newRow("a year typed as 2925") << QDate(2026, 1, 1) << QDate(2925, 1, 1) << true;
    QTest::newRow("last before first") << QDate(2026, 1, 1) << QDate(2025, 1, 1) << false;
}

void ChessSpansTest::longestPeriod()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, tooLong);
    QCOMPARE(chessPeriodAllowed(first, last), !tooLong);
    // A period too long is refused whole: nothing is read or written.
    Chessboard board(m_f.desk.get(), QStringLiteral("test"));
    QCOMPARE(board.open(first, last), !tooLong);
    QCOMPARE(m_f.admin->exec(QStringLiteral("SELECT COUNT(*) AS n FROM mylog")).first().value(0, QStringLiteral("n")).toInt(),
             tooLong ? 0 : 1);
    QCOMPARE(scriptDialogs().shown.size(), tooLong ? 1 : 0);
}

QTEST_GUILESS_MAIN(ChessSpansTest)
#include "test_chess_spans.moc"
