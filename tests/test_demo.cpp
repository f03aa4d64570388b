// The demo data: it loads after the schema and the procedures, places its rooms on the
// floor plans correctly, and looks like a working desk without ever over-filling a room.
#include "testsupport.h"

#include <QRegularExpression>
#include <QtTest>

using db::Param;

// Checks the loaded demo data through SQL alone, against one database that every test shares.
// initTestCase builds it, loads the demo and opens the admin connection; the tests then only read,
// so they can run in any order, and cleanupTestCase takes both down. Most checks count the rows
// that break a rule and expect 0, while the checks for a busy-looking desk set lower bounds
// instead. Since the data is placed around the current date, those bounds are written relative to
// CURDATE() and NOW().
class DemoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roomsOnThePlanGrid();
    void dictionaries();
    void namesRussianUpperCase();
    void momentsFollowTheSiteHours();
    void currentAndComingThreeMonths();
    void noRoomOverFullAtAnyNoon();
    void vouchersLinkedWithArrivals();

private:
    // Reads the first column of the first row of the first result set, which is where a COUNT(*)
    // puts its figure. value() yields a default for a missing row or column, so an empty result
    // reads as 0.
    qint64 count(const QString &sql) { return m_c->exec(sql).first().rows.value(0).value(0).toLongLong(); }
    // Declared before m_c, so that even without cleanupTestCase the connection is destroyed before
    // the database it belongs to.
    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_c;
};

void DemoTest::initTestCase()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    // The demo goes in only once the database reports ready. A failed check in this function makes
    // Qt Test skip the test functions, so they may use m_c without testing it for null.
    QVERIFY(testdb::loadDemo(*m_db));
    m_c = m_db->connectAdmin();
    QVERIFY(m_c);
}

void DemoTest::cleanupTestCase()
{
    m_c.reset();
    m_db.reset();
}

void DemoTest::roomsOnThePlanGrid()
{
    const auto buildings = m_c->exec(QStringLiteral("SELECT ckorp, netag FROM korpstat ORDER BY ckorp")).first();
    QCOMPARE(buildings.size(), 3);
    QHash<QString, int> floors;
    for (int i = 0; i < buildings.size(); ++i) {
        QCOMPARE(buildings.value(i, QStringLiteral("netag")).toInt(), 2);
        floors.insert(buildings.value(i, QStringLiteral("ckorp")).toString(), 2);
    }
    const auto rooms = m_c->exec(QStringLiteral("SELECT ckorp, ckomn, netag, x, y, nmest, nkateg FROM korpus")).first();
    QVERIFY(rooms.size() >= 50 && rooms.size() <= 70);
    QSet<QString> positions, numbers, categories;
    QSet<int> beds;
    for (int i = 0; i < rooms.size(); ++i) {
        const QString ckorp = rooms.value(i, QStringLiteral("ckorp")).toString();
        const QString ckomn = rooms.value(i, QStringLiteral("ckomn")).toString();
        const int x = rooms.value(i, QStringLiteral("x")).toInt(), y = rooms.value(i, QStringLiteral("y")).toInt();
        // A building absent from korpstat gives 0, so the next line fails with that building's
        // code before a floor is worked out from it.
        const int floorCount = floors.value(ckorp, 0);
        QVERIFY2(floorCount > 0, qPrintable(ckorp));
        // Each floor is a band 168 units high, with the top floor drawn first. With two floors, y
        // = 25 gives 2 - 24/168 = 2, and y = 193 gives 2 - 192/168 = 1.
        const int floor = floorCount - (y - 1) / 168;
        // The inverse of the line above: floor 2 of 2 starts at 1 and floor 1 at 169.
        const int bandTop = 1 + 168 * (floorCount - floor);
        // Columns are 24 apart starting at 1, so x runs 1, 25, 49 and so on up to 1177, which is
        // 50 possible columns.
        QVERIFY2((x - 1) % 24 == 0 && x >= 1 && x <= 1 + 24 * 49, qPrintable(ckomn));
        // A room sits 24, 72 or 120 below the top of its band, so floor 2 allows y = 25, 73 or
        // 121. The test for >= 0 matters because y = -23 gives -48, which the remainder alone
        // would accept.
        QVERIFY2(y - bandTop - 24 >= 0 && (y - bandTop - 24) % 48 == 0 && (y - bandTop - 24) / 48 <= 2, qPrintable(ckomn));
        QCOMPARE(rooms.value(i, QStringLiteral("netag")).toInt(), floor);
        // Catches a y past the last band: 361 fits the row pattern of a band starting at 337, yet
        // its floor comes out as 0.
        QVERIFY(floor >= 1 && floor <= floorCount);
        const int n = rooms.value(i, QStringLiteral("nmest")).toInt();
        QVERIFY(n >= 1 && n <= 3);
        beds.insert(n);
        // Position and room number are unique within a building only, hence the building code in
        // both keys.
        QVERIFY2(!positions.contains(ckorp + u'/' + QString::number(x) + u'/' + QString::number(y)), qPrintable(ckomn));
        positions.insert(ckorp + u'/' + QString::number(x) + u'/' + QString::number(y));
        QVERIFY2(!numbers.contains(ckorp + u'/' + ckomn), qPrintable(ckomn));
        numbers.insert(ckorp + u'/' + ckomn);
        categories.insert(rooms.value(i, QStringLiteral("nkateg")).toString());
    }
    // With nmest held to 1..3 above, three distinct values mean that rooms of each size occur.
    QCOMPARE(beds.size(), 3);
    QVERIFY(categories.size() >= 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM korpus k LEFT JOIN kateg c ON c.nkod = k.nkateg WHERE c.nkod IS NULL")),
             0);
}

void DemoTest::dictionaries()
{
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tip WHERE nkod = 14")), 1);
    for (const char *table : {"tip", "diagnoses", "lpu", "soc", "kateg"})
        QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) >= 3, table);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kateg WHERE nkod = 1")), 1);
}

void DemoTest::namesRussianUpperCase()
{
    // The range А-Я does not contain Ё, so it is listed apart. The + rejects an empty string, so a
    // NULL name fails too, and Latin letters fail even where they look like Cyrillic ones.
    const QRegularExpression russian(QStringLiteral("^[А-ЯЁ0-9 .,№«»()-]+$"));
    const QStringList reads{
        QStringLiteral("SELECT cfam, cimya, cotch FROM ludi"),
        QStringLiteral("SELECT cfam, cimya, cotch FROM ktobron"),
        QStringLiteral("SELECT addrstr, mrstr, kem FROM ludi WHERE kem IS NOT NULL"),
        QStringLiteral("SELECT ctip FROM tip"),
        QStringLiteral("SELECT ckateg FROM kateg"),
        QStringLiteral("SELECT name FROM diagnoses UNION ALL SELECT name FROM lpu UNION ALL SELECT name FROM soc"),
    };
    for (const QString &sql : reads) {
        const auto r = m_c->exec(sql).first();
        // An empty read would pass the loop below without checking anything.
        QVERIFY2(!r.isEmpty(), qPrintable(sql));
        for (const auto &row : r.rows)
            for (const QVariant &v : row)
                QVERIFY2(russian.match(v.toString()).hasMatch() && v.toString() == v.toString().trimmed(),
                         qPrintable(v.toString()));
    }
    // Guests carry passports, children excepted.
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ludi WHERE seria IS NOT NULL AND nomer IS NOT NULL AND kogda IS NOT NULL")) >
            count(QStringLiteral("SELECT COUNT(*) FROM ludi")) / 2);
}

void DemoTest::momentsFollowTheSiteHours()
{
    // ddk is the last night, so the line ends at noon on the day after it: ddn 1 June and ddk 3
    // June give 1 June 14:00 to 4 June 12:00. ddk equal to ddn is a single night.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ttn <> TIMESTAMP(ddn, '14:00:00') "
                                  "OR ttk <> TIMESTAMP(ddk + INTERVAL 1 DAY, '12:00:00') OR ddk < ddn")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM zasel WHERE TIME(ttz) <> '14:00:00' OR TIME(ttv) <> '12:00:00' "
                                  "OR ttv <= ttz")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM putevki WHERE ttp <> TIMESTAMP(ddp, '14:00:00') "
                                  "OR tto <> TIMESTAMP(ddo + INTERVAL 1 DAY, '12:00:00')")),
             0);
    // Lines of every kind: preliminary, invoiced, paid; none booked after it starts.
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ddso IS NULL AND ddo IS NULL")) > 10);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ddso IS NOT NULL AND ddo IS NULL")) > 10);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ddo IS NOT NULL")) > 10);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ddub > ddn OR ddub > CURDATE() OR ddso > CURDATE()")), 0);
}

void DemoTest::currentAndComingThreeMonths()
{
    // Guests in the house now, and stays and bookings in each of the coming three months.
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM zasel WHERE ttz <= NOW() AND ttv >= NOW()")) >= 30);
    for (int month = 0; month < 3; ++month) {
        // The windows are days 0-30, 30-60 and 60-90 from today. BETWEEN includes both ends, so
        // day 30 counts in two of them.
        const QString window = QStringLiteral("BETWEEN CURDATE() + INTERVAL %1 DAY AND CURDATE() + INTERVAL %2 DAY")
                                   .arg(month * 30)
                                   .arg(month * 30 + 30);
        // DATE() drops the arrival hour; without it a 14:00 arrival on the last day would compare
        // as later than that day's midnight and be left out.
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM zasel WHERE DATE(ttz) ") + window) >= 20);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ddn ") + window) >= 10);
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM zasel WHERE ttz > NOW() + INTERVAL 4 MONTH")), 0);
    // Every booker has lines; a guest is in one room at a time.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ktobron k LEFT JOIN bronir b ON b.nid = k.nid WHERE b.rowid IS NULL")),
             0);
    // The rowid comparison takes each pair once and keeps a stay from meeting itself. The strict
    // time comparisons let one stay begin at the moment another ends.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM zasel a JOIN zasel b ON a.nid = b.nid AND a.rowid < b.rowid "
                                  "AND a.ttz < b.ttv AND b.ttz < a.ttv")),
             0);
}

// perDay gives one row per room and day, from 30 days back to 130 days ahead, using MariaDB's
// sequence table. A stay from 1 June 14:00 to 4 June 12:00 counts at noon on 2, 3 and 4 June, so a
// guest arriving at 14:00 on the 4th does not collide with it. A stay takes one bed, a booking
// line takes nmest beds.
void DemoTest::noRoomOverFullAtAnyNoon()
{
    // Counted here directly: a stay counts on day d when ttz <= d 12:00 <= ttv, a line likewise.
    const QString perDay = QStringLiteral(
        "SELECT k.ckorp, k.ckomn, d.day, k.nmest,"
        " (SELECT COUNT(*) FROM zasel z WHERE z.ckorp = k.ckorp AND z.ckomn = k.ckomn"
        "   AND z.ttz <= TIMESTAMP(d.day, '12:00:00') AND z.ttv >= TIMESTAMP(d.day, '12:00:00')) AS zan,"
        " (SELECT COALESCE(SUM(b.nmest), 0) FROM bronir b WHERE b.ckorp = k.ckorp AND b.ckomn = k.ckomn"
        "   AND b.ttn <= TIMESTAMP(d.day, '12:00:00') AND b.ttk >= TIMESTAMP(d.day, '12:00:00')) AS bron"
        " FROM korpus k JOIN (SELECT CURDATE() - INTERVAL 30 DAY + INTERVAL seq DAY AS day FROM seq_0_to_160) d");
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (") + perDay + QStringLiteral(") t WHERE zan + bron > nmest")),
             0);
    // The desk is busy but not full.
    const double share = m_c->exec(QStringLiteral("SELECT SUM(zan + bron) / SUM(nmest) AS share FROM (") + perDay +
                                   QStringLiteral(") t WHERE day BETWEEN CURDATE() AND CURDATE() + INTERVAL 80 DAY"))
                             .first()
                             .value(0, QStringLiteral("share"))
                             .toDouble();
    // With no rooms the SUMs are NULL and share reads as 0, which the lower bound rejects.
    QVERIFY2(share > 0.4 && share < 0.95, qPrintable(QString::number(share)));
}

void DemoTest::vouchersLinkedWithArrivals()
{
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM putevki")) > count(QStringLiteral("SELECT COUNT(*) FROM ludi")) / 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM putevki p LEFT JOIN ludiput l ON l.nidput = p.nid WHERE l.id IS NULL")),
             0);
    // Follows each link from voucher to guest and looks for an arrival of that guest with exactly
    // the voucher's two moments; a mismatch in either leaves a.rowid NULL.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ludiput l JOIN putevki p ON p.nid = l.nidput "
                                  "LEFT JOIN priot a ON a.nid = l.nidchel AND a.ttpf = p.ttp AND a.ttof = p.tto "
                                  "WHERE a.rowid IS NULL")),
             0);
    QVERIFY(count(QStringLiteral("SELECT COUNT(DISTINCT ntip) FROM putevki")) >= 3);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM putevki WHERE ntip = 14")) > 0);
    // The reports find each stay with its voucher.
    const auto rows = m_c->exec(QStringLiteral("CALL mainquery(NOW(), NOW())")).first();
    // Both arguments are the present moment, so this asks for as many guests as
    // currentAndComingThreeMonths requires in the house now.
    QVERIFY(rows.size() >= 30);
    int withVoucher = 0;
    for (int i = 0; i < rows.size(); ++i)
        withVoucher += rows.value(i, QStringLiteral("pnid")).isNull() ? 0 : 1;
    QVERIFY(withVoucher > rows.size() / 2);
}

QTEST_GUILESS_MAIN(DemoTest)
#include "test_demo.moc"
