// The counting procedures: chessboard by the noon rule, the room state at a moment, and
// the stays-with-vouchers listing of the reports.
#include "test_procedures.h"

// Checks the counting procedures by storing rooms, stays, booking lines and vouchers through the
// fixture f, calling one procedure and comparing its result sets with counts worked out by hand.
// The chessboard tests count per room and day at noon, the state tests at a single moment, and the
// mainquery test joins stays to vouchers over a window. The chessboard helper turns result rows
// into a map, so those tests compare cells by key and leave row order to direct calls. Expected
// sizes are exact, so a test needs the tables free of rows left by another one.
class CountsTest : public ProcedureTest {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there; stateCounts works the same way. Renaming one of a pair without the other
    // breaks the link, and QFETCH then finds no data.
    void noonRuleBoundaries_data();
    void noonRuleBoundaries();
    void chessboardEveryRoomAndDay();
    void chessboardEmptyPeriod();
    void chessboardLongPeriod();
    void stateCounts_data();
    void stateCounts();
    void stateResultSetsInOrder();
    void mainqueryStaysWithTheirVouchers();

private:
    // Cells of the chessboard as "ckorp/ckomn/YYYY-MM-DD" -> "zanmest/bronmest".
    QMap<QString, QString> chessboard(const QDate &d0, const QDate &d1);
};

// Calls the procedure for d0 to d1, both days included, and keys each row by building, room and
// ISO date. Rows with the same key would overwrite each other, so the size of the map is the
// number of distinct cells, not of rows.
QMap<QString, QString> CountsTest::chessboard(const QDate &d0, const QDate &d1)
{
    const auto r = f.call(QStringLiteral("chessboard"), {Param::date(d0), Param::date(d1)});
    QMap<QString, QString> cells;
    // A failed call or an unexpected number of result sets gives an empty map, which callers
    // notice through their size or content checks. The map alone cannot tell a failure from a
    // period without days.
    if (!r.ok || r.sets.size() != 1)
        return cells;
    const db::ResultSet &s = r.sets[0];
    // Both counts are kept as text, so one person staying and two beds booked read "1/2" and an
    // unused room reads "0/0".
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
    // Position 0 stands for 4 January and position 7 for 11 January. A start at 14:00 on the 5th
    // misses that day's noon, so the first 1 is at position 2, the 6th; an end at 12:00 on the
    // 10th still includes position 6.
    QTest::addColumn<QString>("counted"); // one character per day from the 4th to the 11th

    QTest::newRow("14:00 to 12:00") << at("2026-01-05 14:00:00") << at("2026-01-10 12:00:00") << "00111110";
    QTest::newRow("starts at 12:00:00") << at("2026-01-05 12:00:00") << at("2026-01-10 12:00:00") << "01111110";
    QTest::newRow("starts at 12:00:01") << at("2026-01-05 12:00:01") << at("2026-01-10 12:00:00") << "00111110";
    QTest::newRow("ends at 11:59:59") << at("2026-01-05 14:00:00") << at("2026-01-10 11:59:59") << "00111100";
    QTest::newRow("ends at 22:00") << at("2026-01-05 14:00:00") << at("2026-01-09 22:00:00") << "00111100";
    // An interval of zero length lying exactly on noon counts for that day, because both ends are
    // included. The next row lasts five hours but contains no noon and counts nowhere.
    QTest::newRow("noon to noon") << at("2026-01-07 12:00:00") << at("2026-01-07 12:00:00") << "00010000";
    QTest::newRow("within one afternoon") << at("2026-01-07 13:00:00") << at("2026-01-07 18:00:00") << "00000000";
    QTest::newRow("over the whole period") << at("2025-12-01 14:00:00") << at("2026-02-01 12:00:00") << "11111111";
}

void CountsTest::noonRuleBoundaries()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, counted);
    // The stay adds one person and the line two beds, so a counted day must read "1/2". The
    // different numbers would show up a swap of the two columns, and a rule applied to only one of
    // the tables.
    f.room(QStringLiteral("1"), QStringLiteral("101"), 3);
    f.stay(f.guest(), start, end, QStringLiteral("1"), QStringLiteral("101"));
    f.line(f.booker(), start, end, QStringLiteral("1"), QStringLiteral("101"), 2);

    const auto cells = chessboard(day("2026-01-04"), day("2026-01-11"));
    QCOMPARE(cells.size(), 8);
    // The key is rebuilt from the day's offset. A missing cell yields an empty string, which
    // matches neither "1/2" nor "0/0", so it cannot pass for a free day.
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
    // These two stays overlap at one noon only: on 3 March the first ends at 12:00:00 while the
    // second is under way, giving 2 in room 101. On the 2nd only the first counts, on the 4th only
    // the second.
    f.stay(g1, at("2026-03-01 14:00:00"), at("2026-03-03 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    f.stay(g2, at("2026-03-02 14:00:00"), at("2026-03-05 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    f.stay(g1, at("2026-03-03 14:00:00"), at("2026-03-04 12:00:00"), QStringLiteral("2"), QStringLiteral("201"));
    // Booked beds are summed, not lines. At noon on 4 March the first line is just ending with 2
    // beds and the second is running with 1, so the cell shows 3 booked beds beside the one stay.
    f.line(b, at("2026-03-02 14:00:00"), at("2026-03-04 12:00:00"), QStringLiteral("2"), QStringLiteral("201"), 2);
    f.line(b, at("2026-03-03 14:00:00"), at("2026-03-09 12:00:00"), QStringLiteral("2"), QStringLiteral("201"), 1);
    // Rows of other rooms and other periods do not count here.
    f.stay(g2, at("2026-02-01 14:00:00"), at("2026-02-05 12:00:00"), QStringLiteral("1"), QStringLiteral("102"));
    // The room number matches 1/101 but the building does not, so the zero booked beds expected
    // for 1/101 hold only if both parts of the room's key are compared.
    f.line(b, at("2026-03-02 14:00:00"), at("2026-03-04 12:00:00"), QStringLiteral("3"), QStringLiteral("101"), 1);

    const QMap<QString, QString> expected{
        {"1/101/2026-03-01", "0/0"}, {"1/101/2026-03-02", "1/0"}, {"1/101/2026-03-03", "2/0"},
        {"1/101/2026-03-04", "1/0"}, {"1/102/2026-03-01", "0/0"}, {"1/102/2026-03-02", "0/0"},
        {"1/102/2026-03-03", "0/0"}, {"1/102/2026-03-04", "0/0"}, {"2/201/2026-03-01", "0/0"},
        {"2/201/2026-03-02", "0/0"}, {"2/201/2026-03-03", "0/2"}, {"2/201/2026-03-04", "1/3"},
    };
    // The whole map is compared, so an extra or missing cell fails as well as a wrong count; rooms
    // with nothing in them must still appear with "0/0".
    QCOMPARE(chessboard(day("2026-03-01"), day("2026-03-04")), expected);

    // The rows come ordered by building, room and day, with the column types the grid reads.
    const auto r = f.call(QStringLiteral("chessboard"), {Param::date(day("2026-03-01")), Param::date(day("2026-03-04"))});
    const db::ResultSet &s = r.first();
    // Three rooms times four days make rows 0 to 11. Rows 0 to 3 belong to room 101, so row 4 is
    // the first day of 102 and row 5 its second, while row 11 is the last day of 201.
    QCOMPARE(s.columns, (QStringList{"ckorp", "ckomn", "curdate", "zanmest", "bronmest"}));
    QCOMPARE(s.value(0, QStringLiteral("curdate")).typeId(), QMetaType::QDate);
    QCOMPARE(s.value(11, QStringLiteral("bronmest")).typeId(), QMetaType::LongLong);
    QCOMPARE(s.value(4, QStringLiteral("ckomn")).toString(), QStringLiteral("102"));
    QCOMPARE(s.value(5, QStringLiteral("curdate")).toDate(), day("2026-03-02"));
}

void CountsTest::chessboardEmptyPeriod()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    // The end lies before the start. The procedure is called directly because success with one
    // empty result set must be told apart from a failure, which the helper would hide.
    const auto r = f.call(QStringLiteral("chessboard"), {Param::date(day("2026-03-04")), Param::date(day("2026-03-01"))});
    QVERIFY(r.ok);
    QCOMPARE(r.sets.size(), 1);
    QVERIFY(r.sets[0].isEmpty());
    // The same day as start and end is a period of one day, so one room gives one cell.
    QCOMPARE(chessboard(day("2026-03-04"), day("2026-03-04")).size(), 1);
}

// A period with more rooms and days than the session's limit for in-memory tables holds
// is counted all the same, and the session keeps its limit.
void CountsTest::chessboardLongPeriod()
{
    for (const char *ckomn : {"101", "102", "103"})
        f.room(QStringLiteral("1"), QString::fromLatin1(ckomn), 2);
    // The stay is in the last room and the last year, far down the result: by room and day its row
    // comes after 2 * 1096 + 733 others. A count cut short by the limit would lose it.
    f.stay(f.guest(), at("2030-01-01 14:00:00"), at("2030-01-03 12:00:00"), QStringLiteral("1"), QStringLiteral("103"));
    // The limit belongs to this session, so it has to be set before the call and read back on the
    // same connection afterwards.
    QVERIFY(f.desk().exec(QStringLiteral("SET SESSION max_heap_table_size = 16384")).ok);
    // The longest period a chessboard is built for: three years.
    const auto cells = chessboard(day("2028-01-01"), day("2030-12-31"));
    // 2028 is a leap year, so the period has 366 + 365 + 365 = 1096 days for each of the three
    // rooms.
    QCOMPARE(cells.size(), 3 * 1096);
    QCOMPARE(cells.value(QStringLiteral("1/103/2030-01-03")), QStringLiteral("1/0"));
    QCOMPARE(cells.value(QStringLiteral("1/103/2030-01-04")), QStringLiteral("0/0"));
    QCOMPARE(f.desk().exec(QStringLiteral("SELECT @@max_heap_table_size AS n")).first().value(0, QStringLiteral("n")).toInt(),
             16384);
}

// The cases of the floor plan: beds, people in the room at the moment, guests expected
// later that day, booked beds by kind, and what the room state answers.
void CountsTest::stateCounts_data()
{
    QTest::addColumn<int>("beds");
    QTest::addColumn<int>("inRoom");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("booked"); // BR, BRSO, BRSOO
    QTest::addColumn<int>("nzan");
    QTest::addColumn<int>("nsvob");

    // In these rows nsvob is the beds less those in the room, expected and booked, and not below
    // zero: 3 - 1 - 0 - 1 = 1 here, while 2 beds with 3 BR would give -1 and answer 0. nzan is
    // capped at the number of beds, so 3 people in 2 beds answer 2.
    QTest::newRow("3 beds, 1 in, 1 BR") << 3 << 1 << 0 << QList<int>{1, 0, 0} << 1 << 1;
    QTest::newRow("2 beds, 1 in, 1 BRSO") << 2 << 1 << 0 << QList<int>{0, 1, 0} << 1 << 0;
    QTest::newRow("2 beds, 2 in, 1 BRSOO") << 2 << 2 << 0 << QList<int>{0, 0, 1} << 2 << 0;
    QTest::newRow("1 bed, 1 expected, 1 BR") << 1 << 0 << 1 << QList<int>{1, 0, 0} << 0 << 0;
    QTest::newRow("2 beds, 3 BR") << 2 << 0 << 0 << QList<int>{3, 0, 0} << 0 << 0;
    QTest::newRow("2 beds, 3 in") << 2 << 3 << 0 << QList<int>{0, 0, 0} << 2 << 0;
    QTest::newRow("3 beds, 1 expected, all kinds") << 3 << 0 << 1 << QList<int>{1, 1, 1} << 0 << 0;
    QTest::newRow("3 beds, empty") << 3 << 0 << 0 << QList<int>{0, 0, 0} << 0 << 3;
}

void CountsTest::stateCounts()
{
    QFETCH(int, beds);
    QFETCH(int, inRoom);
    QFETCH(int, expected);
    QFETCH(QList<int>, booked);
    QFETCH(int, nzan);
    QFETCH(int, nsvob);
    const QString b = QStringLiteral("1"), r = QStringLiteral("101");
    f.room(b, r, beds);
    // A second room without stays or bookings shows that counts do not spill over from 101 and
    // that unused rooms are still listed.
    f.room(b, QStringLiteral("102"), 2);
    const QDateTime moment = at("2026-05-05 15:30:00");
    for (int i = 0; i < inRoom; ++i) // the last one leaves exactly at the moment: still in
        f.stay(100 + i, at("2026-05-01 14:00:00"), i == 0 ? moment : at("2026-05-10 12:00:00"), b, r);
    // These guests arrive at 18:00 on the day of the moment, 15:30, so they are not in the room
    // yet but already take a free bed.
    for (int i = 0; i < expected; ++i)
        f.stay(200 + i, at("2026-05-05 18:00:00"), at("2026-05-10 12:00:00"), b, r);
    // Neither in nor expected: left before the moment, arrives tomorrow.
    f.stay(300, at("2026-05-01 14:00:00"), at("2026-05-05 15:29:59"), b, r);
    f.stay(301, at("2026-05-06 09:00:00"), at("2026-05-10 12:00:00"), b, r);
    const qint64 booker = f.booker();
    // The kind follows from which dates a line carries: neither gives BR, the first alone BRSO,
    // both BRSOO.
    const QDate invoiced = day("2026-04-01"), paid = day("2026-04-02");
    // BR beds are stored as separate lines of one bed each, so 3 BR must come back as one row with
    // nbr 3, which proves that lines of a kind are added up.
    for (int i = 0; i < booked[0]; ++i)
        f.line(booker, at("2026-05-01 14:00:00"), at("2026-05-10 12:00:00"), b, r, 1);
    if (booked[1])
        f.line(booker, at("2026-05-05 14:00:00"), at("2026-05-06 12:00:00"), b, r, booked[1], invoiced);
    // This line ends at the very moment asked about and must still count, just as a stay does.
    if (booked[2])
        f.line(booker, at("2026-05-02 14:00:00"), at("2026-05-05 15:30:00"), b, r, booked[2], invoiced, paid);
    // This line includes noon of 5 May but ended before 15:30. The chessboard's rule would count
    // it on that day; the state goes by the moment and must not.
    f.line(booker, at("2026-05-01 14:00:00"), at("2026-05-05 12:00:00"), b, r, 1); // ended

    const auto res = f.call(QStringLiteral("state"), {Param::moment(moment)});
    QVERIFY(res.ok);
    QCOMPARE(res.sets.size(), 4);
    const db::ResultSet &wait = res.sets[0], &zan = res.sets[1], &br = res.sets[2], &svob = res.sets[3];
    QCOMPARE(wait.size(), 2);
    QCOMPARE(wait.value(0, QStringLiteral("ckomn")).toString(), r);
    QCOMPARE(wait.value(0, QStringLiteral("nwait")).toInt(), expected);
    QCOMPARE(zan.value(0, QStringLiteral("nzan")).toInt(), nzan);
    QCOMPARE(zan.value(0, QStringLiteral("nzanreal")).typeId(), QMetaType::QString);
    // nzanreal is the number of people without the cap and arrives as text: with 3 people in 2
    // beds nzan is 2 and nzanreal is "3".
    QCOMPARE(zan.value(0, QStringLiteral("nzanreal")).toString(), QString::number(inRoom));
    const QStringList kinds{"BR", "BRSO", "BRSOO"};
    QList<int> seen{0, 0, 0};
    // Each row must belong to room 101, so a row for the empty room next door fails. A kind
    // without a row leaves its zero in seen, which is what booked expects for it.
    for (int i = 0; i < br.size(); ++i) {
        QCOMPARE(br.value(i, QStringLiteral("ckomn")).toString(), r);
        const int k = kinds.indexOf(br.value(i, QStringLiteral("priznak")).toString());
        // An unknown kind gives index -1. QVERIFY leaves the test at that point, so seen is not
        // indexed with it.
        QVERIFY(k >= 0);
        QCOMPARE(seen[k], 0); // one row per kind
        seen[k] = br.value(i, QStringLiteral("nbr")).toInt();
    }
    QCOMPARE(seen, booked);
    QCOMPARE(svob.value(0, QStringLiteral("nsvob")).toInt(), nsvob);
    // The room next door is all free.
    QCOMPARE(wait.value(1, QStringLiteral("nwait")).toInt(), 0);
    QCOMPARE(zan.value(1, QStringLiteral("nzan")).toInt(), 0);
    QCOMPARE(svob.value(1, QStringLiteral("nsvob")).toInt(), 2);
}

void CountsTest::stateResultSetsInOrder()
{
    // The rooms are added in reverse so that the order checked at the end, building first and then
    // room, cannot come from the order of insertion.
    f.room(QStringLiteral("2"), QStringLiteral("201"), 1);
    f.room(QStringLiteral("1"), QStringLiteral("102"), 1);
    f.room(QStringLiteral("1"), QStringLiteral("101"), 1);
    const auto res = f.call(QStringLiteral("state"), {Param::moment(at("2026-05-05 15:30:00"))});
    QCOMPARE(res.sets.size(), 4);
    // Readers pick the sets by position, so both the order of the sets and the columns in each are
    // fixed here. No booking is stored, yet the third set must still be present with its column
    // names.
    const QList<QStringList> columns{{"ckorp", "ckomn", "nwait"},
                                     {"ckorp", "ckomn", "nzan", "nzanreal"},
                                     {"ckorp", "ckomn", "priznak", "nbr"},
                                     {"ckorp", "ckomn", "nsvob"}};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(res.sets[i].columns, columns[i]);
    const db::ResultSet &svob = res.sets[3];
    QCOMPARE(svob.size(), 3);
    QCOMPARE(svob.value(0, QStringLiteral("ckomn")).toString() + svob.value(1, QStringLiteral("ckomn")).toString() +
                 svob.value(2, QStringLiteral("ckomn")).toString(),
             QStringLiteral("101102201"));
}

void CountsTest::mainqueryStaysWithTheirVouchers()
{
    f.admin().exec(QStringLiteral("INSERT INTO tip (nkod, ctip) VALUES (14, 'КУРСОВКА'), (2, 'ПУТЕВКА')"));
    const qint64 a = f.guest(QStringLiteral("АВДЕЕВ")), b = f.guest(QStringLiteral("БЕЛОВ")),
                 c = f.guest(QStringLiteral("ВОРОНОВ"));
    const qint64 stayA = f.stay(a, at("2026-06-01 14:00:00"), at("2026-06-20 12:00:00"), "1", "101");
    f.stay(b, at("2026-06-10 14:00:00"), at("2026-06-12 12:00:00"), "1", "102");
    f.stay(c, at("2026-07-01 14:00:00"), at("2026-07-05 12:00:00"), "1", "103"); // after the period
    // Stores a voucher, links it to the guest and returns its id. The two dates are the day parts
    // of ttp and tto, which is why each moment is passed twice.
    auto voucher = [&](qint64 guest, const char *number, const char *ttp, const char *tto, int ntip) {
        f.admin().exec(QStringLiteral("INSERT INTO putevki (cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, price) "
                                      "VALUES (?, DATE(?), DATE(?), ?, ?, ?, 1, 1500.50)"),
                       {Param::text(QString::fromUtf8(number)), Param::moment(at(ttp)), Param::moment(at(tto)),
                        Param::moment(at(ttp)), Param::moment(at(tto)), Param::integer(ntip)});
        // LAST_INSERT_ID() belongs to the connection and a later insert may change it, so it is
        // read before the link row is written.
        const qint64 id = f.count(QStringLiteral("SELECT LAST_INSERT_ID()"));
        f.admin().exec(QStringLiteral("INSERT INTO ludiput (nidchel, nidput) VALUES (?, ?)"),
                       {Param::integer(guest), Param::integer(id)});
        return id;
    };
    const qint64 v1 = voucher(a, "A-1", "2026-06-01 14:00:00", "2026-06-11 12:00:00", 14);
    const qint64 v2 = voucher(a, "A-2", "2026-06-11 14:00:00", "2026-06-20 12:00:00", 2);
    voucher(a, "A-0", "2026-01-01 14:00:00", "2026-01-10 12:00:00", 2); // not within the stay
    voucher(b, "B-1", "2026-07-01 14:00:00", "2026-07-10 12:00:00", 2); // not within the stay

    const auto r = f.call(QStringLiteral("mainquery"),
                          {Param::moment(at("2026-06-05 00:00:00")), Param::moment(at("2026-06-30 23:59:59"))});
    QVERIFY(r.ok);
    const db::ResultSet &s = r.first();
    // Columns are looked up by name, so their order is free, but a missing one fails with its name
    // in the message.
    for (const char *column : {"lnid", "pnid", "cfam", "cimya", "cotch", "ddr", "seria", "nomer", "kem", "kogda",
                               "addrstr", "mrstr", "soc", "diagnose", "lpu", "cnomer", "ctip", "price", "ttp", "tto",
                               "ttz", "ttv", "ckorp"})
        QVERIFY2(s.column(QString::fromLatin1(column)) >= 0, column);
    // Guest a has one row for each of the two vouchers overlapping the stay, and b has one row
    // with empty voucher columns. A stay without a matching voucher must not drop out of the
    // listing, and c's stay begins after the window.
    QCOMPARE(s.size(), 3);
    QCOMPARE(s.value(0, QStringLiteral("lnid")).toLongLong(), a);
    QCOMPARE(s.value(0, QStringLiteral("pnid")).toLongLong(), v1);
    QCOMPARE(s.value(0, QStringLiteral("ctip")).toString(), QStringLiteral("КУРСОВКА"));
    // The stay began before the window opens on 5 June; its own start is returned, not one cut to
    // the window.
    QCOMPARE(s.value(0, QStringLiteral("ttz")).toDateTime(), at("2026-06-01 14:00:00"));
    QCOMPARE(s.value(1, QStringLiteral("pnid")).toLongLong(), v2);
    QCOMPARE(s.value(1, QStringLiteral("cnomer")).toString(), QStringLiteral("A-2"));
    // The price stored as 1500.50 must arrive as exactly 150050 kopecks, without passing through a
    // rounded number.
    QCOMPARE(s.value(1, QStringLiteral("price")).value<Money>(), Money::fromKopecks(150050));
    QCOMPARE(s.value(1, QStringLiteral("tto")).toDateTime(), at("2026-06-20 12:00:00"));
    QCOMPARE(s.value(2, QStringLiteral("lnid")).toLongLong(), b);
    QCOMPARE(s.value(2, QStringLiteral("cfam")).toString(), QStringLiteral("БЕЛОВ"));
    QVERIFY(s.value(2, QStringLiteral("pnid")).isNull());
    QVERIFY(s.value(2, QStringLiteral("ctip")).isNull());
    QCOMPARE(s.value(2, QStringLiteral("ckorp")).toString(), QStringLiteral("1"));

    // A window of one moment: the stays covering it, ends included, each with every voucher
    // that overlaps the stay.
    const auto point = f.call(QStringLiteral("mainquery"),
                              {Param::moment(at("2026-06-20 12:00:00")), Param::moment(at("2026-06-20 12:00:00"))});
    // Voucher A-1 ended on 11 June, long before this moment, and is still listed: the window
    // selects stays, and vouchers are matched to the stay. That makes two rows for the one stay.
    QCOMPARE(point.first().size(), 2);
    QCOMPARE(point.first().value(0, QStringLiteral("znid")).toLongLong(), stayA);
    QCOMPARE(point.first().value(1, QStringLiteral("znid")).toLongLong(), stayA);
}

// Supplies main with a core application, so the tests run without a display. The moc include after
// it is needed because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(CountsTest)
#include "test_procedures_counts.moc"
