// The counting procedures: chessboard by the noon rule, the room state at a moment, and
// the stays-with-vouchers listing of the reports.
#include "test_procedures.h"

class CountsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }
    void noonRuleBoundaries_data();
    void noonRuleBoundaries();
    void chessboardEveryRoomAndDay();
    void chessboardEmptyPeriod();

private:
    // Cells of the chessboard as "ckorp/ckomn/YYYY-MM-DD" -> "zanmest/bronmest".
    QMap<QString, QString> chessboard(const QDate &d0, const QDate &d1);
    ProcedureFixture f;
};

QMap<QString, QString> CountsTest::chessboard(const QDate &d0, const QDate &d1)
{
    const auto r = f.call(QStringLiteral("chessboard"), {Param::date(d0), Param::date(d1)});
    QMap<QString, QString> cells;
    if (!r.ok || r.sets.size() != 1)
        return cells;
    const db::ResultSet &s = r.sets[0];
    for (int i = 0; i < s.size(); ++i)
        cells.insert(s.value(i, QStringLiteral("ckorp")).toString() + u'/' + s.value(i, QStringLiteral("ckomn")).toString() +
                         u'/' + s.value(i, QStringLiteral("curdate")).toDate().toString(Qt::ISODate),
                     s.value(i, QStringLiteral("zanmest")).toString() + u'/' +
                         s.value(i, QStringLiteral("bronmest")).toString());
    return cells;
}

// A stay and a booking line with the same moments count on the same days: the day d counts
// when the interval contains d 12:00:00, both ends included.
void CountsTest::noonRuleBoundaries_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("counted"); // one character per day from the 4th to the 11th

    QTest::newRow("14:00 to 12:00") << at("2026-01-05 14:00:00") << at("2026-01-10 12:00:00") << "00111110";
    QTest::newRow("starts at 12:00:00") << at("2026-01-05 12:00:00") << at("2026-01-10 12:00:00") << "01111110";
    QTest::newRow("starts at 12:00:01") << at("2026-01-05 12:00:01") << at("2026-01-10 12:00:00") << "00111110";
    QTest::newRow("ends at 11:59:59") << at("2026-01-05 14:00:00") << at("2026-01-10 11:59:59") << "00111100";
    QTest::newRow("ends at 22:00") << at("2026-01-05 14:00:00") << at("2026-01-09 22:00:00") << "00111100";
    QTest::newRow("noon to noon") << at("2026-01-07 12:00:00") << at("2026-01-07 12:00:00") << "00010000";
    QTest::newRow("within one afternoon") << at("2026-01-07 13:00:00") << at("2026-01-07 18:00:00") << "00000000";
    QTest::newRow("over the whole period") << at("2025-12-01 14:00:00") << at("2026-02-01 12:00:00") << "11111111";
}

void CountsTest::noonRuleBoundaries()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, counted);
    f.room(QStringLiteral("1"), QStringLiteral("101"), 3);
    f.stay(f.guest(), start, end, QStringLiteral("1"), QStringLiteral("101"));
    f.line(f.booker(), start, end, QStringLiteral("1"), QStringLiteral("101"), 2);

    const auto cells = chessboard(day("2026-01-04"), day("2026-01-11"));
    QCOMPARE(cells.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const QString key = QStringLiteral("1/101/") + day("2026-01-04").addDays(i).toString(Qt::ISODate);
        QCOMPARE(cells.value(key), counted[i] == u'1' ? QStringLiteral("1/2") : QStringLiteral("0/0"));
    }
}

void CountsTest::chessboardEveryRoomAndDay()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    f.room(QStringLiteral("1"), QStringLiteral("102"), 1);
    f.room(QStringLiteral("2"), QStringLiteral("201"), 3);
    const qint64 g1 = f.guest(), g2 = f.guest(QStringLiteral("СИДОРОВ")), b = f.booker();
    f.stay(g1, at("2026-03-01 14:00:00"), at("2026-03-03 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    f.stay(g2, at("2026-03-02 14:00:00"), at("2026-03-05 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    f.stay(g1, at("2026-03-03 14:00:00"), at("2026-03-04 12:00:00"), QStringLiteral("2"), QStringLiteral("201"));
    f.line(b, at("2026-03-02 14:00:00"), at("2026-03-04 12:00:00"), QStringLiteral("2"), QStringLiteral("201"), 2);
    f.line(b, at("2026-03-03 14:00:00"), at("2026-03-09 12:00:00"), QStringLiteral("2"), QStringLiteral("201"), 1);
    // Rows of other rooms and other periods do not count here.
    f.stay(g2, at("2026-02-01 14:00:00"), at("2026-02-05 12:00:00"), QStringLiteral("1"), QStringLiteral("102"));
    f.line(b, at("2026-03-02 14:00:00"), at("2026-03-04 12:00:00"), QStringLiteral("3"), QStringLiteral("101"), 1);

    const QMap<QString, QString> expected{
        {"1/101/2026-03-01", "0/0"}, {"1/101/2026-03-02", "1/0"}, {"1/101/2026-03-03", "2/0"},
        {"1/101/2026-03-04", "1/0"}, {"1/102/2026-03-01", "0/0"}, {"1/102/2026-03-02", "0/0"},
        {"1/102/2026-03-03", "0/0"}, {"1/102/2026-03-04", "0/0"}, {"2/201/2026-03-01", "0/0"},
        {"2/201/2026-03-02", "0/0"}, {"2/201/2026-03-03", "0/2"}, {"2/201/2026-03-04", "1/3"},
    };
    QCOMPARE(chessboard(day("2026-03-01"), day("2026-03-04")), expected);

    // The rows come ordered by building, room and day, with the column types the grid reads.
    const auto r = f.call(QStringLiteral("chessboard"), {Param::date(day("2026-03-01")), Param::date(day("2026-03-04"))});
    const db::ResultSet &s = r.first();
    QCOMPARE(s.columns, (QStringList{"ckorp", "ckomn", "curdate", "zanmest", "bronmest"}));
    QCOMPARE(s.value(0, QStringLiteral("curdate")).typeId(), QMetaType::QDate);
    QCOMPARE(s.value(11, QStringLiteral("bronmest")).typeId(), QMetaType::LongLong);
    QCOMPARE(s.value(4, QStringLiteral("ckomn")).toString(), QStringLiteral("102"));
    QCOMPARE(s.value(5, QStringLiteral("curdate")).toDate(), day("2026-03-02"));
}

void CountsTest::chessboardEmptyPeriod()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    const auto r = f.call(QStringLiteral("chessboard"), {Param::date(day("2026-03-04")), Param::date(day("2026-03-01"))});
    QVERIFY(r.ok);
    QCOMPARE(r.sets.size(), 1);
    QVERIFY(r.sets[0].isEmpty());
    QCOMPARE(chessboard(day("2026-03-04"), day("2026-03-04")).size(), 1);
}

QTEST_GUILESS_MAIN(CountsTest)
#include "test_procedures_counts.moc"
