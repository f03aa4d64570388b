// The room state view's rules without a window: the fill of every bed from a room's counts,
// the room's caption, the reading of the `state` answer, the room under a press, and the
// occupancy totals with their exact widths.
#include "core/roomstate.h"

#include <QtTest>

using namespace roomstate;

namespace {
db::ResultSet resultSet(const QStringList &columns, const QVector<QVector<QVariant>> &rows)
{
    db::ResultSet rs;
    rs.columns = columns;
    for (const auto &row : rows)
        rs.rows.append(row);
    return rs;
}

Lists smallResort()
{
    Lists l;
    l.buildings = {{"1", 2}, {"10", 1}, {"2", 1}, {"3", 1}};
    l.rooms = {{"1", "101", QPoint(1, 25), 2, 1},   {"1", "102", QPoint(25, 25), 3, 2},
               {"1", "111", QPoint(1, 193), 1, 2},  {"10", "1001", QPoint(49, 25), 2, 1},
               {"2", "201", QPoint(1, 25), 1, 1}};
    return l;
}
} // namespace

class RoomStateTest : public QObject {
    Q_OBJECT

private slots:
    void bedFill_data();
    void bedFill();
    void captionWithMorePeopleThanBeds();
    void bedCellsAndMarkers();
    void firstRowOfEachRoomAndKind();
    void planOfOneBuilding();
    void roomUnderAPress();
    void totalsLines();
    void totalsCountGuestsNotRows();
};

void RoomStateTest::bedFill_data()
{
    QTest::addColumn<int>("beds");
    QTest::addColumn<RoomCounts>("counts");
    QTest::addColumn<QVector<Bed>>("expected");
    const auto counts = [](int o, int w, int br, int brso, int brsoo, int f) {
        RoomCounts c;
        c.occupied = c.real = o;
        c.waiting = w;
        c.booked[0] = br;
        c.booked[1] = brso;
        c.booked[2] = brsoo;
        c.free = f;
        return c;
    };
    using F = Fill;
    QTest::newRow("3 beds, O=1 BR=1 F=1: X=0") << 3 << counts(1, 0, 1, 0, 0, 1)
                                               << QVector<Bed>{{F::Booked, {}}, {F::Occupied, {}}, {F::Free, {}}};
    QTest::newRow("2 beds, O=1 BRSO=1: X=0") << 2 << counts(1, 0, 0, 1, 0, 0)
                                             << QVector<Bed>{{F::BookedInvoiced, {}}, {F::Occupied, {}}};
    QTest::newRow("2 beds, O=2 BRSOO=1: X=1, marker on bed 1")
        << 2 << counts(2, 0, 0, 0, 1, 0) << QVector<Bed>{{F::Occupied, F::BookedPaid}, {F::Occupied, {}}};
    QTest::newRow("1 bed, W=1 BR=1: X=1, yellow under the marker")
        << 1 << counts(0, 1, 1, 0, 0, 0) << QVector<Bed>{{F::Waiting, F::Booked}};
    QTest::newRow("2 beds, BR=3, nobody: X=1, white without marker")
        << 2 << counts(0, 0, 3, 0, 0, 0) << QVector<Bed>{{F::White, {}}, {F::White, {}}};
    QTest::newRow("0 beds") << 0 << counts(1, 0, 1, 0, 0, 0) << QVector<Bed>{};
    QTest::newRow("nothing known: all free") << 2 << RoomCounts{} << QVector<Bed>{{F::Free, {}}, {F::Free, {}}};
    QTest::newRow("3 beds, each kind once") << 3 << counts(0, 0, 1, 1, 1, 0)
                                            << QVector<Bed>{{F::Booked, {}}, {F::BookedInvoiced, {}}, {F::BookedPaid, {}}};
    // The occupied guests take the taken bookings first, the waiting one the next, both
    // under their kinds' markers; the third booked bed is not taken.
    QTest::newRow("3 beds, O=1 W=1 BR=1 BRSO=2: X=2")
        << 3 << counts(1, 1, 1, 2, 0, 0)
        << QVector<Bed>{{F::Occupied, F::Booked}, {F::Waiting, F::BookedInvoiced}, {F::BookedInvoiced, {}}};
    QTest::newRow("3 beds, O=1 W=1 F=1: red, yellow, green")
        << 3 << counts(1, 1, 0, 0, 0, 1) << QVector<Bed>{{F::Occupied, {}}, {F::Waiting, {}}, {F::Free, {}}};
}

void RoomStateTest::bedFill()
{
    QFETCH(int, beds);
    QFETCH(RoomCounts, counts);
    QFETCH(QVector<Bed>, expected);
    QCOMPARE(bedFills(beds, counts), expected);
}

void RoomStateTest::captionWithMorePeopleThanBeds()
{
    RoomCounts c;
    c.occupied = 2;
    c.real = 3;
    QCOMPARE(roomCaption(" 1 01 ", c), QStringLiteral("101+"));
    c.real = 2;
    QCOMPARE(roomCaption("101", c), QStringLiteral("101"));
}

// Cells of 24 / n pixels side by side in the box 4 pixels below the position; the marker
// a line 4 pixels thick over its cell, just above the box.
void RoomStateTest::bedCellsAndMarkers()
{
    const QPoint at(25, 193);
    QCOMPARE(bedWidth(1), 24);
    QCOMPARE(bedWidth(2), 12);
    QCOMPARE(bedWidth(3), 8);
    QCOMPARE(bedRect(at, 1, 1), QRect(25, 197, 24, 20));
    QCOMPARE(bedRect(at, 2, 2), QRect(37, 197, 12, 20));
    QCOMPARE(bedRect(at, 3, 3), QRect(41, 197, 8, 20));
    QCOMPARE(markerRect(at, 3, 2), QRect(33, 193, 8, 4));
}

// Of the four results only the first row of a room (of a room and kind) counts; codes are
// compared without trailing blanks and never run together ("1" + "01" is not "10" + "1").
void RoomStateTest::firstRowOfEachRoomAndKind()
{
    RoomStates s;
    s.read({resultSet({"ckorp", "ckomn", "nwait"}, {{"1", "01", 1}, {"1", "01", 5}, {"10", "1", 2}}),
            resultSet({"ckorp", "ckomn", "nzan", "nzanreal"}, {{"1 ", "101", 2, "3"}, {"1", "101", 1, "1"}}),
            resultSet({"ckorp", "ckomn", "priznak", "nbr"},
                      {{"1", "101", "BRSO", 1}, {"1", "101", "BR", 2}, {"1", "101", "BRSO", 4}, {"1", "101", "XX", 9}}),
            resultSet({"ckorp", "ckomn", "nsvob"}, {{"1", "101", 7}})});
    const RoomCounts r = s.counts("1", "101 ");
    QCOMPARE(r.occupied, 2);
    QCOMPARE(r.real, 3);
    QCOMPARE(r.booked[0], 2);
    QCOMPARE(r.booked[1], 1);
    QCOMPARE(r.booked[2], 0);
    QCOMPARE(r.free, 7);
    QCOMPARE(s.counts("1", "01").waiting, 1);
    QCOMPARE(s.counts("10", "1").waiting, 2);
    QCOMPARE(s.counts("10", "1").occupied, 0);
    QCOMPARE(s.counts("3", "301").free, 0); // not in the answer: all 0
    // An answer short of results leaves the rest at 0.
    s.read({resultSet({"ckorp", "ckomn", "nwait"}, {{"1", "101", 1}})});
    QCOMPARE(s.counts("1", "101").waiting, 1);
    QCOMPARE(s.counts("1", "101").occupied, 0);
}

// A building's plan holds its own rooms only (building 1 never gets building 10's), and
// with a category only that category's rooms.
void RoomStateTest::planOfOneBuilding()
{
    const Lists l = smallResort();
    RoomStates s;
    s.read({resultSet({"ckorp", "ckomn", "nwait"}, {}),
            resultSet({"ckorp", "ckomn", "nzan", "nzanreal"}, {{"10", "1001", 1, "1"}})});
    const auto codes = [](const QVector<PlanRoom> &plan) {
        QStringList c;
        for (const PlanRoom &r : plan)
            c << r.ckomn;
        return c;
    };
    QCOMPARE(codes(buildingPlan(l, "1", {}, &s)), (QStringList{"101", "102", "111"}));
    QCOMPARE(codes(buildingPlan(l, "1 ", 2, &s)), (QStringList{"102", "111"}));
    QCOMPARE(codes(buildingPlan(l, "3", {}, &s)), QStringList());
    const QVector<PlanRoom> ten = buildingPlan(l, "10", {}, &s);
    QCOMPARE(ten.size(), 1);
    QCOMPARE(ten[0].beds, (QVector<Bed>{{Fill::Occupied, {}}, {Fill::Free, {}}}));
    // Without an answer every bed keeps the plain white fill.
    QCOMPARE(buildingPlan(l, "10", {}, nullptr)[0].beds, (QVector<Bed>{{}, {}}));
}

// A press finds the room standing exactly on the grid square under it, on the plan's own
// rooms; the box, not the number below it, is the room's square.
void RoomStateTest::roomUnderAPress()
{
    const Lists l = smallResort();
    const QVector<PlanRoom> one = buildingPlan(l, "1", {}, nullptr);
    QCOMPARE(pressedPosition(QPoint(0, 24)), QPoint(1, 25));
    QCOMPARE(pressedPosition(QPoint(23, 47)), QPoint(1, 25));
    QCOMPARE(pressedPosition(QPoint(24, 48)), QPoint(25, 49));
    QCOMPARE(pressedPosition(QPoint(-1, 30)), QPoint(-23, 25));
    QCOMPARE(one[roomAt(one, pressedPosition(QPoint(10, 30)))].ckomn, QStringLiteral("101"));
    QCOMPARE(roomAt(one, pressedPosition(QPoint(10, 50))), -1);
    QCOMPARE(roomAt(one, pressedPosition(QPoint(50, 30))), -1); // building 10's place
    QCOMPARE(roomAt(one, pressedPosition(QPoint(-10, 30))), -1);
    const QVector<PlanRoom> luxury = buildingPlan(l, "1", 2, nullptr);
    QCOMPARE(roomAt(luxury, pressedPosition(QPoint(10, 30))), -1);
}

// The lines of the totals box in their exact widths.
void RoomStateTest::totalsLines()
{
    QCOMPARE(totalsText({{"1", 17, 40}}), QStringLiteral("Корпус №1     Занято:    17 Всего:    40 Процент: 42.50\r"
                                                         "Итого:        Занято:    17 Всего:    40 Процент: 42.50"));
    QCOMPARE(totalsText({{"12345", 1, 3}, {"2", 40, 40}}),
             QStringLiteral("Корпус №12345 Занято:     1 Всего:     3 Процент: 33.33\r"
                            "Корпус №2     Занято:    40 Всего:    40 Процент: 100.0\r"
                            "Итого:        Занято:    41 Всего:    43 Процент: 95.35"));
    // No building listed: the totals line alone, at 0 per cent.
    QCOMPARE(totalsText({}), QStringLiteral("Итого:        Занято:     0 Всего:     0 Процент:  0.00"));
    // Half a hundredth goes up; an over-filled building may pass 100 per cent.
    QCOMPARE(percentText(1, 8), QStringLiteral("12.50"));
    QCOMPARE(percentText(1, 16), QStringLiteral(" 6.25"));
    QCOMPARE(percentText(1, 32), QStringLiteral(" 3.13"));
    QCOMPARE(percentText(2, 3), QStringLiteral("66.67"));
    QCOMPARE(percentText(3, 2), QStringLiteral("150.0"));
    QCOMPARE(percentText(250, 2), QStringLiteral("12500"));
    QCOMPARE(percentText(0, 0), QStringLiteral(" 0.00"));
}

// `mainquery` gives a row per voucher overlapping a stay: a guest counts once. The beds are
// all of the building's beds; buildings without rooms are left out.
void RoomStateTest::totalsCountGuestsNotRows()
{
    const Lists l = smallResort();
    const db::ResultSet stays = resultSet({"lnid", "pnid", "ckorp"}, {{7, 1, "1"},
                                                                      {7, 2, "1"},
                                                                      {8, QVariant(), "1 "},
                                                                      {9, 3, "10"},
                                                                      {QVariant(), QVariant(), "2"}});
    const QVector<Occupancy> o = occupancy(l, stays);
    QCOMPARE(o.size(), 3);
    QCOMPARE(o[0].ckorp, QStringLiteral("1"));
    QCOMPARE(o[0].taken, 2);
    QCOMPARE(o[0].beds, 6);
    QCOMPARE(o[1].ckorp, QStringLiteral("10"));
    QCOMPARE(o[1].taken, 1);
    QCOMPARE(o[1].beds, 2);
    QCOMPARE(o[2].ckorp, QStringLiteral("2"));
    QCOMPARE(o[2].taken, 0);
    QCOMPARE(o[2].beds, 1);
    // Nothing listed at all: no building has rooms.
    QCOMPARE(occupancy(Lists{}, stays).size(), 0);
}

QTEST_MAIN(RoomStateTest)
#include "test_roomstate.moc"
