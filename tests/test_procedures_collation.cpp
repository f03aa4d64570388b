// The procedures on a database created with another default collation than the tables'
// (a stock server's utf8mb4_general_ci): every capacity call works, and text compares as
// in the tables, telling apart characters that utf8mb4_general_ci takes as equal.
#include "test_procedures.h"

// Runs the capacity procedures on a database first created with utf8mb4_general_ci. One test
// checks the default the database ends up with, one takes stays and bookings through their life
// from creation to cancellation, and one checks which room numbers count as the same. The steps of
// the long test build on each other: the ids returned by earlier calls are passed to later ones.
// Stays are made through the procedure and not inserted directly, because its comparisons of text
// are what is being tested.
class CollationTest : public QObject {
    Q_OBJECT

private slots:
    // The class does not use the shared base for procedure tests because that one opens the
    // database with the fixture's default collation.
    void init() { QVERIFY(f.open("CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")); }
    void cleanup() { f.close(); }
    void databaseTakesTheTablesDefault();
    void capacityCallsWork();
    void roomsToldApartAsInTheTables();

private:
    // Asks zaseltr for a stay in building "К", unlike the fixture's own stay(), which inserts the
    // row without judging capacity.
    db::ResultSet stay(qint64 nid, const QString &ckomn, const char *ttz, const char *ttv)
    {
        return f
            .call(QStringLiteral("zaseltr"), {Param::integer(nid), Param::moment(at(ttz)), Param::moment(at(ttv)),
                                              Param::text(QStringLiteral("К")), Param::text(ckomn), Param::integer(0)})
            .first();
    }
    ProcedureFixture f;
};

// The database was created with general_ci, yet by the time it is ready its default must be
// unicode_520_ci.
void CollationTest::databaseTakesTheTablesDefault()
{
    const auto r = f.admin().exec(QStringLiteral("SELECT DEFAULT_COLLATION_NAME AS c FROM information_schema.SCHEMATA "
                                                 "WHERE SCHEMA_NAME = DATABASE()"));
    QCOMPARE(r.first().value(0, QStringLiteral("c")).toString(), QStringLiteral("utf8mb4_unicode_520_ci"));
}

void CollationTest::capacityCallsWork()
{
    f.room(QStringLiteral("К"), QStringLiteral("101"), 1);
    f.room(QStringLiteral("К"), QStringLiteral("102"), 2);
    const qint64 g1 = f.guest(), g2 = f.guest(QStringLiteral("ПЕТРОВ"));
    const db::ResultSet first = stay(g1, QStringLiteral("101"), "2026-07-01 14:00:00", "2026-07-05 12:00:00");
    QCOMPARE(first.value(0, QStringLiteral("otkat")).toInt(), 0);
    QCOMPARE(first.value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    // Falls inside the first guest's stay in a one-bed room, so it is refused: neperesek is "0"
    // while otkat stays 0, the two being separate answers.
    const db::ResultSet full = stay(g2, QStringLiteral("101"), "2026-07-02 14:00:00", "2026-07-03 12:00:00");
    QCOMPARE(full.value(0, QStringLiteral("otkat")).toInt(), 0);
    QCOMPARE(full.value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
    const qint64 s1 = first.value(0, QStringLiteral("lid")).toLongLong();

    // Extends the stay by a day to 6 July. Its own bed must not count against it, since the room
    // has only one.
    const auto edited = f.call(QStringLiteral("editzaseltr"),
                               {Param::integer(s1), Param::moment(at("2026-07-01 14:00:00")),
                                Param::moment(at("2026-07-06 12:00:00")), Param::text(QStringLiteral("К")),
                                Param::text(QStringLiteral("101")), Param::integer(0)});
    QCOMPARE(edited.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    // Moves the guest on 3 July, within the stay, to room 102, where both beds are still free.
    const auto moved = f.call(QStringLiteral("movezaseltr"),
                              {Param::integer(s1), Param::moment(at("2026-07-03 10:00:00")),
                               Param::text(QStringLiteral("К")), Param::text(QStringLiteral("102")), Param::integer(0)});
    QCOMPARE(moved.first().value(0, QStringLiteral("otkat")).toInt(), 0);
    QCOMPARE(moved.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));

    const qint64 b = f.booker();
    // Takes both beds of room 102 in August, well after the guest's stay there.
    const auto line = f.call(QStringLiteral("bronirtr"),
                             {Param::integer(b), Param::date(day("2026-08-01")), Param::date(day("2026-08-03")),
                              Param::integer(2), Param::text(QStringLiteral("К")), Param::text(QStringLiteral("102")),
                              Param::null(), Param::null()});
    QCOMPARE(line.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    const qint64 rowid = line.first().value(0, QStringLiteral("lid")).toLongLong();
    // The line changes room, length and beds in one call; the one bed left fits room 101, which
    // nobody holds in August.
    const auto changed = f.call(QStringLiteral("edit_bronirtr"),
                                {Param::integer(rowid), Param::null(), Param::date(day("2026-08-01")),
                                 Param::date(day("2026-08-04")), Param::integer(1), Param::text(QStringLiteral("К")),
                                 Param::text(QStringLiteral("101")), Param::null(), Param::null()});
    QCOMPARE(changed.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    // One bed is all the line has left, so cancelling it removes the row.
    QVERIFY(f.call(QStringLiteral("_bronirtr"), {Param::integer(rowid), Param::integer(1)}).ok);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM bronir")), 0);

    const auto board = f.call(QStringLiteral("chessboard"), {Param::date(day("2026-07-01")), Param::date(day("2026-07-10"))});
    QVERIFY(board.ok);
    // Two rooms over ten days, 1 to 10 July with both ends counted: 2 * 10 = 20 rows.
    QCOMPARE(board.first().size(), 20);
    const auto state = f.call(QStringLiteral("state"), {Param::moment(at("2026-07-04 15:00:00"))});
    QVERIFY(state.ok);
    // This procedure answers with several result sets, so the sets are counted rather than the
    // rows of the first.
    QCOMPARE(state.sets.size(), 4);
}

// Two one-bed rooms whose numbers differ only in a character outside the basic plane:
// utf8mb4_general_ci would take them for one room and refuse the second guest.
void CollationTest::roomsToldApartAsInTheTables()
{
    // Built from UTF-32 because each symbol takes two UTF-16 units in a QString. The two numbers
    // share the leading "1" and differ in the symbol alone.
    const QString sun = QStringLiteral("1") + QString::fromUcs4(U"\U0001F31E"),
                  moon = QStringLiteral("1") + QString::fromUcs4(U"\U0001F31D");
    f.room(QStringLiteral("К"), sun, 1);
    f.room(QStringLiteral("К"), moon, 1);
    // Both guests ask for the same dates and each room has one bed, so the second can be accepted
    // only if the rooms are told apart.
    QCOMPARE(stay(f.guest(), sun, "2026-07-01 14:00:00", "2026-07-05 12:00:00").value(0, QStringLiteral("neperesek")).toString(),
             QStringLiteral("1"));
    const db::ResultSet other = stay(f.guest(QStringLiteral("ПЕТРОВ")), moon, "2026-07-01 14:00:00", "2026-07-05 12:00:00");
    QCOMPARE(other.value(0, QStringLiteral("otkat")).toInt(), 0);
    QCOMPARE(other.value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    // DISTINCT compares by the column's collation, so 2 shows that the table also sees two
    // different numbers.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(DISTINCT ckomn) FROM zasel")), 2);
    // Letters compare without regard to case, as the tables do: the room "1а" is "1А".
    f.room(QStringLiteral("К"), QStringLiteral("1А"), 1);
    // The room was placed with a capital letter and is asked for with a small one; were the two
    // not equal, the procedure would not find the room.
    QCOMPARE(stay(f.guest(QStringLiteral("СИДОРОВ")), QStringLiteral("1а"), "2026-07-01 14:00:00", "2026-07-05 12:00:00")
                 .value(0, QStringLiteral("neperesek"))
                 .toString(),
             QStringLiteral("1"));
}

// Only the database is used, so no GUI application is started.
QTEST_GUILESS_MAIN(CollationTest)
#include "test_procedures_collation.moc"
