// Guests, vouchers with the stay instruction, actual arrivals, stays and moves.
#include "test_procedures.h"

// First row of a stay procedure's answer. The defaults mark a call that failed or returned no row:
// otkat -1 equals neither 0 nor 1 and an empty neperesek equals neither "0" nor "1", so a test
// comparing them fails instead of passing by chance. lid stays a QVariant because a refused call
// is expected to give NULL, which an integer could not tell from 0.
struct StayAnswer {
    int otkat = -1;
    QString neperesek;
    QVariant lid;
};

// The tests read two different kinds of "no". otkat 1 is a rejection that force cannot lift:
// unknown room or row, wrong order of moments, the guest being elsewhere. otkat 0 with neperesek
// "0" means only that the beds do not suffice; nothing is written, and the same call with force 1
// goes through. neperesek "1" means the stay was written.
class StaysTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and around each data row of
    // rolledBack(), so the counts and row codes in one test do not depend on another.
    void init();
    void cleanup() { f.close(); }
    void stayRefusedThenForced();
    void rolledBack_data();
    void rolledBack();
    void editJudgedWithoutItself();
    void moveSplitsAtTheMoment();
    void moveRefusedLeavesTheStay();
    void newVoucherStayInstruction();
    void existingVoucherLinkedOnce();
    void deleteVoucherKeepsSharedOne();
    void editVoucherAndArrival();
    void guestsStoredAndDeleted();
    void errorsLeaveNothingHalfWritten();

private:
    // The three wrappers differ in their first argument: settle() takes a guest's code, edit() and
    // move() the rowid of a stored stay. All three return through stayAnswer(), so their answers
    // can be checked the same way.
    StayAnswer settle(qint64 nid, const char *ttz, const char *ttv, const QString &ckomn, int force = 0);
    StayAnswer edit(qint64 rowid, const char *ttz, const char *ttv, const QString &ckomn, int force = 0);
    StayAnswer move(qint64 rowid, const char *moment, const QString &ckomn, int force = 0);
    db::ResultSet newVoucher(qint64 nid, const char *ttp, const char *tto);
    // A voucher of 10.10–20.10.2026 taken by `holder` and attached to `other` too; its code.
    qint64 sharedVoucher(qint64 holder, qint64 other);
    // Counts the whole table, not one guest's rows, so an expected number has to include the stays
    // a test put in through f.stay() as well as those made by the procedures.
    qint64 stays() { return f.count(QStringLiteral("SELECT COUNT(*) FROM zasel")); }
    // "ttz ttv ckomn" of a stored stay.
    QString stayText(qint64 rowid);
    // The one piece of state shared by the helpers and tests; it is opened in init() and closed in
    // cleanup().
    ProcedureFixture f;
};

static StayAnswer stayAnswer(const db::QueryResult &r)
{
    StayAnswer a;
    // Without this guard a failed call would read as otkat 0, because toInt() turns a missing
    // value into 0, and 0 is the normal answer.
    if (!r.ok || r.first().isEmpty())
        return a;
    a.otkat = r.first().value(0, QStringLiteral("otkat")).toInt();
    a.neperesek = r.first().value(0, QStringLiteral("neperesek")).toString();
    a.lid = r.first().value(0, QStringLiteral("lid"));
    return a;
}

void StaysTest::init()
{
    QVERIFY(f.open());
    // The two codes the voucher tests use as ntip: newVoucher() writes 14 and
    // editVoucherAndArrival() changes it to 2.
    QVERIFY(f.admin().exec(QStringLiteral("INSERT INTO tip (nkod, ctip) VALUES (14, 'КУРСОВКА'), (2, 'ПУТЕВКА')")).ok);
    // The last argument is the number of beds, and the tests choose rooms by it: 101 is full with
    // one guest, 102 takes two, 103 takes three. Changing these numbers changes the expected
    // neperesek in nearly every stay test.
    f.room(QStringLiteral("1"), QStringLiteral("101"), 1);
    f.room(QStringLiteral("1"), QStringLiteral("102"), 2);
    f.room(QStringLiteral("1"), QStringLiteral("103"), 3);
}

// The constant "1" is the first half of the room's key, the same for all rooms made in init(), so
// callers name only the second half. A ckomn that init() did not create, such as "999", therefore
// means an unknown room.
StayAnswer StaysTest::settle(qint64 nid, const char *ttz, const char *ttv, const QString &ckomn, int force)
{
    return stayAnswer(f.call(QStringLiteral("zaseltr"),
                             {Param::integer(nid), Param::moment(at(ttz)), Param::moment(at(ttv)),
                              Param::text(QStringLiteral("1")), Param::text(ckomn), Param::integer(force)}));
}

StayAnswer StaysTest::edit(qint64 rowid, const char *ttz, const char *ttv, const QString &ckomn, int force)
{
    return stayAnswer(f.call(QStringLiteral("editzaseltr"),
                             {Param::integer(rowid), Param::moment(at(ttz)), Param::moment(at(ttv)),
                              Param::text(QStringLiteral("1")), Param::text(ckomn), Param::integer(force)}));
}

StayAnswer StaysTest::move(qint64 rowid, const char *moment, const QString &ckomn, int force)
{
    return stayAnswer(f.call(QStringLiteral("movezaseltr"),
                             {Param::integer(rowid), Param::moment(at(moment)), Param::text(QStringLiteral("1")),
                              Param::text(ckomn), Param::integer(force)}));
}

// Returns the stay instruction that newputzaseltr answers with, not the voucher's code. The
// number, type 14, lotrtalon 1 and price are fixed, and newVoucherStayInstruction() looks for
// exactly these: 1234567 kopecks is stored as 12345.67.
db::ResultSet StaysTest::newVoucher(qint64 nid, const char *ttp, const char *tto)
{
    // The voucher carries both moments and days. The last day is the one before the departure
    // moment: leaving on 2026-10-20 at 12:00 gives 2026-10-19, while the first day is simply the
    // date of arrival.
    const QDateTime p = at(ttp), o = at(tto);
    return f
        .call(QStringLiteral("newputzaseltr"),
              {Param::integer(nid), Param::text(QStringLiteral("№ 17")), Param::date(p.date()),
               Param::date(o.date().addDays(-1)), Param::moment(p), Param::moment(o), Param::integer(14),
               Param::integer(1), Param::money(Money::fromKopecks(1234567))})
        .first();
}

qint64 StaysTest::sharedVoucher(qint64 holder, qint64 other)
{
    newVoucher(holder, "2026-10-10 14:00:00", "2026-10-20 12:00:00");
    // newVoucher() does not give the code back, so it is read as the highest nid. This holds only
    // while codes grow and no other voucher is added between the two statements.
    const qint64 voucher = f.count(QStringLiteral("SELECT MAX(nid) FROM putevki"));
    f.call(QStringLiteral("existputzaseltr"), {Param::integer(other), Param::integer(voucher)});
    return voucher;
}

// Puts the whole stay into one string so that a single comparison covers check-in, check-out and
// room. A rowid with no stay gives an empty string, which differs from any text expected in these
// tests.
QString StaysTest::stayText(qint64 rowid)
{
    const auto r = f.admin().exec(QStringLiteral("SELECT CONCAT(ttz, ' ', ttv, ' ', ckomn) AS t FROM zasel WHERE rowid = ?"),
                                  {Param::integer(rowid)});
    return r.first().isEmpty() ? QString() : r.first().value(0, QStringLiteral("t")).toString();
}

void StaysTest::stayRefusedThenForced()
{
    // Three different guests are needed because a guest's own overlapping stays are rejected with
    // otkat 1, which would hide the bed count this test is about.
    const qint64 g1 = f.guest(), g2 = f.guest(QStringLiteral("ПЕТРОВ")), g3 = f.guest(QStringLiteral("СИДОРОВ"));
    const StayAnswer first = settle(g1, "2026-07-01 14:00:00", "2026-07-05 12:00:00", QStringLiteral("101"));
    QCOMPARE(first.otkat, 0);
    QCOMPARE(first.neperesek, QStringLiteral("1"));
    QCOMPARE(stayText(first.lid.toLongLong()), QStringLiteral("2026-07-01 14:00:00 2026-07-05 12:00:00 101"));

    // Beds are counted by noon. The first stay, 1 July 14:00 to 5 July 12:00, takes the 2nd to the
    // 5th; this one takes the 5th to the 8th. Both need the only bed of 101 on the 5th, so the
    // answer is neperesek "0" with otkat 0, and the count of stays remains 1.
    const StayAnswer refused = settle(g2, "2026-07-04 14:00:00", "2026-07-08 12:00:00", QStringLiteral("101"));
    QCOMPARE(refused.otkat, 0);
    QCOMPARE(refused.neperesek, QStringLiteral("0"));
    QCOMPARE(stays(), 1);
    // The same call with force 1 stores the stay although 101 is then over its one bed on the 5th.
    const StayAnswer forced = settle(g2, "2026-07-04 14:00:00", "2026-07-08 12:00:00", QStringLiteral("101"), 1);
    QCOMPARE(forced.otkat, 0);
    QCOMPARE(forced.neperesek, QStringLiteral("1"));
    QVERIFY(forced.lid.toLongLong() > first.lid.toLongLong());
    QCOMPARE(stays(), 2);
    // Arriving at 14:00 on the day the other leaves at 12:00 takes no counted day twice.
    QCOMPARE(settle(g3, "2026-07-08 14:00:00", "2026-07-09 12:00:00", QStringLiteral("101")).neperesek,
             QStringLiteral("1"));

    // Booked beds count: one of two beds booked, one taken, a third person does not fit.
    f.line(f.booker(), at("2026-07-01 14:00:00"), at("2026-07-10 12:00:00"), QStringLiteral("1"), QStringLiteral("102"), 1);
    // g1 can come here because his stay in 101 ended on the 5th. At noon on the 7th the booking
    // takes one bed of 102 and he takes the second.
    QCOMPARE(settle(g1, "2026-07-06 14:00:00", "2026-07-07 12:00:00", QStringLiteral("102")).neperesek,
             QStringLiteral("1"));
    // The same noon would now need three beds out of two. g3's own stay begins only on the 8th, so
    // the refusal comes from the beds and not from the guest.
    QCOMPARE(settle(g3, "2026-07-06 14:00:00", "2026-07-07 12:00:00", QStringLiteral("102")).neperesek,
             QStringLiteral("0"));
}

// Each row is a call that must be rejected with otkat 1 whatever force says. The rows keep
// everything else valid, so that the reason in the row's name is the one being tested.
void StaysTest::rolledBack_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("ttz");
    QTest::addColumn<QString>("ttv");
    QTest::addColumn<QString>("ckomn");
    // False makes rolledBack() pass a code that has no row: a guest's code for zaseltr, a stay's
    // rowid for editzaseltr.
    QTest::addColumn<bool>("knownRow");
    // The guest already stays in 103 from 2026-08-10 14:00 to 2026-08-15 12:00.
    QTest::newRow("new: room not placed") << "zaseltr" << "2026-08-01 14:00:00" << "2026-08-02 12:00:00" << "999" << true;
    // The check-out is one second before the check-in, the smallest wrong order the stored moments
    // can show.
    QTest::newRow("new: check-out before check-in")
        << "zaseltr" << "2026-08-02 14:00:00" << "2026-08-02 13:59:59" << "102" << true;
    // 102 has free beds on these days; the conflict is the guest's own stay in 103, which lasts
    // until 15 August 12:00, after the asked check-in on the 14th.
    QTest::newRow("new: guest in another room then")
        << "zaseltr" << "2026-08-14 14:00:00" << "2026-08-20 12:00:00" << "102" << true;
    // Same room as the other stay, and 103 has three beds, so neither the room nor the beds give
    // the reason: a guest may not have two stays at once even in one room.
    QTest::newRow("new: within the other stay")
        << "zaseltr" << "2026-08-11 14:00:00" << "2026-08-12 12:00:00" << "103" << true;
    QTest::newRow("new: no such guest") << "zaseltr" << "2026-08-01 14:00:00" << "2026-08-02 12:00:00" << "102" << false;
    QTest::newRow("edit: no such stay") << "editzaseltr" << "2026-08-01 14:00:00" << "2026-08-02 12:00:00" << "102"
                                        << false;
    QTest::newRow("edit: room not placed") << "editzaseltr" << "2026-08-01 14:00:00" << "2026-08-02 12:00:00" << "999"
                                           << true;
    // The new check-out passes the start of the stay in 103, 10 August 14:00:00, by a single
    // second. A guest's own stays are compared by exact moments, not by counted noons.
    QTest::newRow("edit: onto the other stay")
        << "editzaseltr" << "2026-08-01 14:00:00" << "2026-08-10 14:00:01" << "102" << true;
    QTest::newRow("edit: check-out before check-in")
        << "editzaseltr" << "2026-08-02 14:00:00" << "2026-08-01 12:00:00" << "102" << true;
}

void StaysTest::rolledBack()
{
    QFETCH(QString, call);
    QFETCH(QString, ttz);
    QFETCH(QString, ttv);
    QFETCH(QString, ckomn);
    QFETCH(bool, knownRow);
    const qint64 g = f.guest();
    f.stay(g, at("2026-08-10 14:00:00"), at("2026-08-15 12:00:00"), QStringLiteral("1"), QStringLiteral("103"));
    // The stay that the edit rows work on. It lies well before the one in 103, so the two do not
    // conflict until an edit moves this one.
    const qint64 own = f.stay(g, at("2026-08-01 14:00:00"), at("2026-08-03 12:00:00"), QStringLiteral("1"),
                              QStringLiteral("102"));
    const QString before = stayText(own);
    // Only one guest and two stays have been made at this point, so adding 50 gives a code that
    // belongs to nobody.
    const qint64 id = call == QLatin1String("zaseltr") ? (knownRow ? g : g + 50) : (knownRow ? own : own + 50);
    // The new-stay rows ask for days from 1 August on, which this stay partly covers. Left in
    // place, it would itself cause a rejection and hide the reason under test. After the delete
    // one stay remains, which is the 1 expected at the end.
    if (call == QLatin1String("zaseltr"))
        f.admin().exec(QStringLiteral("DELETE FROM zasel WHERE rowid = ?"), {Param::integer(own)});
    // settle() and edit() take plain char pointers, so the byte arrays are kept in named variables
    // that live through both passes of the loop.
    const QByteArray from = ttz.toLatin1(), to = ttv.toLatin1();
    // Both passes expect the same answer: force lifts a lack of beds but not these rejections. If
    // the forced pass wrote anything, the check after the loop would show it.
    for (int force : {0, 1}) {
        const StayAnswer a = call == QLatin1String("zaseltr") ? settle(id, from.constData(), to.constData(), ckomn, force)
                                                              : edit(id, from.constData(), to.constData(), ckomn, force);
        QCOMPARE(a.otkat, 1);
        QCOMPARE(a.neperesek, QStringLiteral("0"));
        QVERIFY(a.lid.isNull());
    }
    // A rejected new stay has no row to look at, so the table is counted. For an edit the count
    // would not change anyway, so the stay's text is compared with the one taken before the calls.
    if (call == QLatin1String("zaseltr"))
        QCOMPARE(stays(), 1);
    else
        QCOMPARE(stayText(own), before);
}

void StaysTest::editJudgedWithoutItself()
{
    const qint64 g1 = f.guest(), g2 = f.guest(QStringLiteral("ПЕТРОВ"));
    // The two guests fill 101 and take one of the two beds in 102 for the same days, which makes
    // 101 the room where an extra guest has no place.
    const qint64 s1 = settle(g1, "2026-07-01 14:00:00", "2026-07-05 12:00:00", QStringLiteral("101")).lid.toLongLong();
    const qint64 s2 = settle(g2, "2026-07-01 14:00:00", "2026-07-05 12:00:00", QStringLiteral("102")).lid.toLongLong();
    // The guest alone in a one-bed room stays longer.
    const StayAnswer longer = edit(s1, "2026-07-01 14:00:00", "2026-07-08 12:00:00", QStringLiteral("101"));
    // The bed count leaves out the stay being edited. If its old version were counted too, noon on
    // 2 to 5 July would need two beds in the one-bed room and extending it would be refused.
    QCOMPARE(longer.otkat, 0);
    QCOMPARE(longer.neperesek, QStringLiteral("1"));
    // An edit changes the row in place and answers with the same rowid, unlike a move, which
    // answers with a new one.
    QCOMPARE(longer.lid.toLongLong(), s1);
    QCOMPARE(stayText(s1), QStringLiteral("2026-07-01 14:00:00 2026-07-08 12:00:00 101"));
    // The other guest cannot join him there, unless forced.
    const StayAnswer full = edit(s2, "2026-07-01 14:00:00", "2026-07-05 12:00:00", QStringLiteral("101"));
    QCOMPARE(full.otkat, 0);
    QCOMPARE(full.neperesek, QStringLiteral("0"));
    // The refused edit must leave the old room and moments as they were, not a half-moved stay.
    QCOMPARE(stayText(s2), QStringLiteral("2026-07-01 14:00:00 2026-07-05 12:00:00 102"));
    const StayAnswer forced = edit(s2, "2026-07-01 14:00:00", "2026-07-05 12:00:00", QStringLiteral("101"), 1);
    QCOMPARE(forced.neperesek, QStringLiteral("1"));
    QCOMPARE(forced.lid.toLongLong(), s2);
    QCOMPARE(stayText(s2), QStringLiteral("2026-07-01 14:00:00 2026-07-05 12:00:00 101"));
}

void StaysTest::moveSplitsAtTheMoment()
{
    // The test follows one guest through three moves; each works on the row returned by the move
    // before it, so their order matters.
    const qint64 g = f.guest();
    const qint64 old = settle(g, "2026-09-05 14:00:00", "2026-09-10 12:00:00", QStringLiteral("101")).lid.toLongLong();
    const StayAnswer moved = move(old, "2026-09-05 15:00:00", QStringLiteral("102"));
    QCOMPARE(moved.otkat, 0);
    QCOMPARE(moved.neperesek, QStringLiteral("1"));
    const qint64 fresh = moved.lid.toLongLong();
    QVERIFY(fresh != old);
    // The old stay ends at the very moment of the move and the new one starts a second later,
    // 15:00:00 and 15:00:01. The pair neither overlaps nor leaves a noon uncounted, and the new
    // part keeps the original check-out.
    QCOMPARE(stayText(old), QStringLiteral("2026-09-05 14:00:00 2026-09-05 15:00:00 101"));
    QCOMPARE(stayText(fresh), QStringLiteral("2026-09-05 15:00:01 2026-09-10 12:00:00 102"));
    QCOMPARE(f.count(QStringLiteral("SELECT nid FROM zasel WHERE rowid = ?"), {Param::integer(fresh)}), g);
    // The old room lost the 6th to the 10th, the new one has them.
    const auto cb = f.call(QStringLiteral("chessboard"), {Param::date(day("2026-09-05")), Param::date(day("2026-09-10"))});
    // One digit per room and day, in the order the rows come: six days of 101, then of 102, then
    // of 103.
    QString counts;
    for (int i = 0; i < cb.first().size(); ++i)
        counts += cb.first().value(i, QStringLiteral("zanmest")).toString();
    // The 5th is 0 in both rooms: the guest arrived at 14:00, after noon. The rest of his time in
    // 101 is one hour without a noon, and 102 has him at noon from the 6th to the 10th.
    QCOMPARE(counts, QStringLiteral("000000" "011111" "000000"));

    // Moving back into the first room at 11:00 on the 7th: the 7th already counts there, and
    // the one-bed room is free again since the first stay ended.
    const StayAnswer back = move(fresh, "2026-09-07 11:00:00", QStringLiteral("101"));
    // After this move 102 keeps only the noon of the 6th, and 101 takes the 7th to the 10th.
    QCOMPARE(back.neperesek, QStringLiteral("1"));
    QCOMPARE(stayText(fresh), QStringLiteral("2026-09-05 15:00:01 2026-09-07 11:00:00 102"));
    QCOMPARE(stayText(back.lid.toLongLong()), QStringLiteral("2026-09-07 11:00:01 2026-09-10 12:00:00 101"));
    // Within the same room: the shortened stay and the new one share no noon.
    QCOMPARE(move(back.lid.toLongLong(), "2026-09-08 18:00:00", QStringLiteral("101")).neperesek, QStringLiteral("1"));
    // One stay entered and three moves, each adding one row. The last move leaves the noons of the
    // 7th and 8th to the shortened stay and the 9th and 10th to the new one, so one bed is enough.
    QCOMPARE(stays(), 4);
}

void StaysTest::moveRefusedLeavesTheStay()
{
    const qint64 g = f.guest(), other = f.guest(QStringLiteral("ПЕТРОВ"));
    const qint64 s = settle(g, "2026-09-05 14:00:00", "2026-09-10 12:00:00", QStringLiteral("102")).lid.toLongLong();
    // This guest holds the only bed of 101 throughout the days of the other stay, so a move there
    // can succeed only by force.
    settle(other, "2026-09-01 14:00:00", "2026-09-20 12:00:00", QStringLiteral("101"));
    const QString before = stayText(s);

    // A move writes two rows, the shortened stay and the new one. A refusal must undo or avoid
    // both, hence the check of the text as well as of the count.
    const StayAnswer full = move(s, "2026-09-07 10:00:00", QStringLiteral("101"));
    QCOMPARE(full.otkat, 0);
    QCOMPARE(full.neperesek, QStringLiteral("0"));
    QCOMPARE(stayText(s), before);
    QCOMPARE(stays(), 2);
    // The first moment is a second before check-in. The second is the check-out itself: the new
    // part would begin at 12:00:01 and end at 12:00:00. Room 103 is empty, so only the moment can
    // be the reason.
    for (const char *moment : {"2026-09-05 13:59:59", "2026-09-10 12:00:00"}) { // outside the stay
        const StayAnswer a = move(s, moment, QStringLiteral("103"));
        QCOMPARE(a.otkat, 1);
        QCOMPARE(stayText(s), before);
    }
    // An unknown room and an unknown stay give otkat 1, not the answer for a full room.
    QCOMPARE(move(s, "2026-09-07 10:00:00", QStringLiteral("999")).otkat, 1);
    QCOMPARE(move(s + 100, "2026-09-07 10:00:00", QStringLiteral("103")).otkat, 1);
    QCOMPARE(stays(), 2);
    const StayAnswer forced = move(s, "2026-09-07 10:00:00", QStringLiteral("101"), 1);
    QCOMPARE(forced.neperesek, QStringLiteral("1"));
    QCOMPARE(stays(), 3);
}

void StaysTest::newVoucherStayInstruction()
{
    const qint64 g = f.guest();
    // Entered directly through the fixture, so that the instruction depends on a known stay and
    // not on what zaseltr does.
    const qint64 s = f.stay(g, at("2026-10-01 14:00:00"), at("2026-10-10 12:00:00"), QStringLiteral("1"),
                            QStringLiteral("101"));
    // A voucher beginning on the day the stay ends: the stay is to be extended.
    const db::ResultSet extend = newVoucher(g, "2026-10-10 14:00:00", "2026-10-20 12:00:00");
    // The column names tell the two kinds of answer apart: these three for a stay to be extended,
    // newzasel for a new stay to be entered. Renaming one in the procedure changes what its
    // readers can find.
    QCOMPARE(extend.columns, (QStringList{"m_rowid", "m_ttz", "p_tto"}));
    QCOMPARE(extend.value(0, QStringLiteral("m_rowid")).toLongLong(), s);
    QCOMPARE(extend.value(0, QStringLiteral("m_ttz")).toDateTime(), at("2026-10-01 14:00:00"));
    // p_tto is the later of the stay's check-out and the voucher's end: here 20 October against
    // the stay's 10 October.
    QCOMPARE(extend.value(0, QStringLiteral("p_tto")).toDateTime(), at("2026-10-20 12:00:00"));
    // Voucher, link and arrival row are stored together.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki p JOIN ludiput l ON l.nidput = p.nid "
                                    "WHERE l.nidchel = ? AND p.cnomer = '№ 17' AND p.ntip = 14 AND p.lotrtalon = 1 "
                                    "AND p.price = 12345.67 AND p.ddp = '2026-10-10' AND p.ddo = '2026-10-19'"),
                     {Param::integer(g)}),
             1);
    // The arrival row starts as a copy of the voucher's two moments; edit_priot can change it
    // later.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM priot WHERE nid = ? AND ttpf = '2026-10-10 14:00:00' "
                                    "AND ttof = '2026-10-20 12:00:00'"),
                     {Param::integer(g)}),
             1);
    // A voucher within the stay keeps the stay's later check-out.
    const db::ResultSet inside = newVoucher(g, "2026-10-02 14:00:00", "2026-10-05 12:00:00");
    QCOMPARE(inside.value(0, QStringLiteral("m_rowid")).toLongLong(), s);
    // The same rule the other way round: the voucher ends on 5 October, the stay on the 10th, so
    // the 10th is returned and the stay is not cut short.
    QCOMPARE(inside.value(0, QStringLiteral("p_tto")).toDateTime(), at("2026-10-10 12:00:00"));
    // Of two stays reaching the voucher, the later one.
    const qint64 later = f.stay(g, at("2026-10-10 12:00:01"), at("2026-10-12 12:00:00"), QStringLiteral("1"),
                                QStringLiteral("102"));
    // The first stay ends at 12:00:00 on 10 October and the second begins a second later, so both
    // touch the voucher's first day.
    QCOMPARE(newVoucher(g, "2026-10-10 14:00:00", "2026-10-25 12:00:00").value(0, QStringLiteral("m_rowid")).toLongLong(),
             later);
    // A voucher from the day after: a new stay is to be entered.
    const db::ResultSet fresh = newVoucher(g, "2026-10-13 14:00:00", "2026-10-20 12:00:00");
    QCOMPARE(fresh.size(), 1);
    QCOMPARE(fresh.columns.value(0), QStringLiteral("newzasel"));
    // A guest that does not exist gets nothing stored.
    QCOMPARE(newVoucher(g + 10, "2026-10-13 14:00:00", "2026-10-20 12:00:00").value(0, QStringLiteral("newzasel")).toInt(),
             0);
    // Four of the five calls stored a voucher. The procedure does not join the repeated number №
    // 17 to an earlier voucher, and the call for the missing guest adds to none of the three
    // tables.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki")), 4);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludiput")), 4);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM priot")), 4);
}

void StaysTest::existingVoucherLinkedOnce()
{
    const qint64 holder = f.guest(), g = f.guest(QStringLiteral("ПЕТРОВА"));
    newVoucher(holder, "2026-10-10 14:00:00", "2026-10-20 12:00:00");
    const qint64 voucher = f.count(QStringLiteral("SELECT MAX(nid) FROM putevki"));
    auto attach = [&](qint64 guest, qint64 put) {
        return f.call(QStringLiteral("existputzaseltr"), {Param::integer(guest), Param::integer(put)}).first();
    };
    const db::ResultSet fresh = attach(g, voucher);
    // This guest has no stay yet, so there is nothing to extend.
    QCOMPARE(fresh.columns.value(0), QStringLiteral("newzasel"));
    // One link for the holder and one for this guest; the voucher itself is not copied.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludiput WHERE nidput = ?"), {Param::integer(voucher)}), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM priot WHERE nid = ? AND ttpf = '2026-10-10 14:00:00' "
                                    "AND ttof = '2026-10-20 12:00:00'"),
                     {Param::integer(g)}),
             1);
    // Attached again: no second link, no second arrival row; now the guest has a stay that
    // ends on the voucher's arrival day, so that stay is to be extended.
    const qint64 s = f.stay(g, at("2026-10-05 14:00:00"), at("2026-10-10 12:00:00"), QStringLiteral("1"),
                            QStringLiteral("101"));
    const db::ResultSet extend = attach(g, voucher);
    // The third column is m_tto here, while newputzaseltr calls it p_tto. Code that reads both
    // answers has to allow for the two names.
    QCOMPARE(extend.columns, (QStringList{"m_rowid", "m_ttz", "m_tto"}));
    QCOMPARE(extend.value(0, QStringLiteral("m_rowid")).toLongLong(), s);
    QCOMPARE(extend.value(0, QStringLiteral("m_ttz")).toDateTime(), at("2026-10-05 14:00:00"));
    QCOMPARE(extend.value(0, QStringLiteral("m_tto")).toDateTime(), at("2026-10-20 12:00:00"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludiput WHERE nidput = ?"), {Param::integer(voucher)}), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM priot WHERE nid = ?"), {Param::integer(g)}), 1);
    // No such voucher: nothing stored.
    QCOMPARE(attach(g, voucher + 5).value(0, QStringLiteral("newzasel")).toInt(), 0);
    // Still the two links made before; the unknown voucher added none.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludiput")), 2);
}

void StaysTest::deleteVoucherKeepsSharedOne()
{
    const qint64 a = f.guest(), b = f.guest(QStringLiteral("ПЕТРОВА"));
    const qint64 voucher = sharedVoucher(a, b);
    // m_zcount is 0 when the guest's link was removed and 1 when this guest has no link to the
    // voucher, in which case nothing is deleted.
    auto remove = [&](qint64 guest) {
        return f.call(QStringLiteral("deleteputtr"), {Param::integer(voucher), Param::integer(guest)})
            .first()
            .value(0, QStringLiteral("m_zcount"))
            .toInt();
    };
    QCOMPARE(remove(a), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki")), 1); // b still holds it
    QCOMPARE(remove(a), 1);                                                // a holds it no more
    // With the last link gone the voucher is deleted too, so no voucher is left without a guest.
    QCOMPARE(remove(b), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludiput")), 0);
}

void StaysTest::editVoucherAndArrival()
{
    const qint64 a = f.guest(), b = f.guest(QStringLiteral("ПЕТРОВА"));
    const qint64 voucher = sharedVoucher(a, b);
    const auto edited = f.call(QStringLiteral("editputtr"),
                               {Param::integer(voucher), Param::text(QStringLiteral("№ 18")),
                                Param::date(day("2026-10-11")), Param::date(day("2026-10-19")),
                                Param::moment(at("2026-10-11 14:00:00")), Param::moment(at("2026-10-20 12:00:00")),
                                Param::integer(2), Param::integer(0), Param::money(Money::fromKopecks(9950))});
    QVERIFY(edited.ok);
    // One voucher, changed for both its guests.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki p JOIN ludiput l ON l.nidput = p.nid WHERE "
                                    "p.cnomer = '№ 18' AND p.ntip = 2 AND p.lotrtalon = 0 AND p.price = 99.50 "
                                    "AND p.ttp = '2026-10-11 14:00:00' AND p.ddp = '2026-10-11'")),
             2);

    // The arrival row is found by the guest alone, which works because attaching gave each guest
    // exactly one.
    const qint64 row = f.count(QStringLiteral("SELECT rowid FROM priot WHERE nid = ?"), {Param::integer(a)});
    auto editArrival = [&](qint64 rowid, const char *ttpf, const char *ttof) {
        return f.call(QStringLiteral("edit_priot"),
                      {Param::integer(rowid), Param::moment(at(ttpf)), Param::moment(at(ttof))})
            .first()
            .value(0, QStringLiteral("success"))
            .toInt();
    };
    QCOMPARE(editArrival(row, "2026-10-10 16:20:00", "2026-10-18 09:00:00"), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM priot WHERE rowid = ? AND ttpf = '2026-10-10 16:20:00' "
                                    "AND ttof = '2026-10-18 09:00:00'"),
                     {Param::integer(row)}),
             1);
    // A departure equal to the arrival is accepted; one second earlier is refused.
    QCOMPARE(editArrival(row, "2026-10-10 16:20:00", "2026-10-10 16:20:00"), 1);
    QCOMPARE(editArrival(row, "2026-10-10 16:20:00", "2026-10-10 16:19:59"), 0);
    QCOMPARE(editArrival(row + 100, "2026-10-10 16:20:00", "2026-10-18 09:00:00"), 0);
    // Shows that the refused edits changed nothing: the row still has the departure of 16:20:00
    // from the last accepted one.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM priot WHERE ttof = '2026-10-10 16:20:00'")), 1);
}

void StaysTest::guestsStoredAndDeleted()
{
    // The values stand in the order of the procedure's parameters, and the names below follow the
    // same order, because the loop pairs them by index. The apostrophe and the letter Ё check that
    // such text comes back unchanged.
    const Params columns{Param::text(QStringLiteral("О'КОННОР")), Param::text(QStringLiteral("ЁЛЕНА")),
                         Param::text(QStringLiteral("ПЕТРОВНА")), Param::date(day("1956-03-08")), Param::integer(1),
                         Param::text(QStringLiteral("4509")), Param::text(QStringLiteral("123456")),
                         Param::text(QStringLiteral("ОВД ЦЕНТРАЛЬНОГО Р-НА")), Param::date(day("2001-05-06")),
                         Param::integer(3), Param::integer(4), Param::text(QStringLiteral("Г. МОСКВА, УЛ. ЛЕНИНА")),
                         Param::text(QStringLiteral("Г. ТУЛА")), Param::text(QStringLiteral("12А")),
                         Param::text(QStringLiteral("2")), Param::text(QStringLiteral("45")), Param::integer(5),
                         Param::integer(777), Param::text(QStringLiteral("ДИЕТА № 5"))};
    const auto created = f.call(QStringLiteral("ludi"), columns);
    const qint64 g = created.first().value(0, QStringLiteral("lid")).toLongLong();
    QVERIFY(g > 0);
    const auto stored = f.admin().exec(QStringLiteral("SELECT * FROM ludi WHERE nid = ?"), {Param::integer(g)}).first();
    const QStringList names{"cfam", "cimya", "cotch", "ddr", "lris", "seria", "nomer", "kem", "kogda", "diagnose",
                            "lpu", "addrstr", "mrstr", "dom", "korp", "kv", "soc", "nomer_ib", "prim"};
    for (int i = 0; i < names.size(); ++i) {
        const QVariant v = stored.value(0, names[i]);
        const Param &p = columns[i];
        // Dates are brought to the ISO form before comparing, since QVariant gives them as QDate
        // and not as text; numbers are compared as decimal strings.
        const QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
        QCOMPARE(text, p.kind() == Param::Kind::Integer ? QString::number(p.integerValue()) : p.textValue());
    }

    // countnid is the number of rows that still refer to the guest. Above 0 the guest is kept; at
    // 0 he is deleted.
    auto remove = [&](qint64 nid) {
        return f.call(QStringLiteral("delete_ludi"), {Param::integer(nid)}).first().value(0, QStringLiteral("countnid")).toInt();
    };
    const qint64 stay = f.stay(g, at("2026-07-01 14:00:00"), at("2026-07-05 12:00:00"), QStringLiteral("1"),
                               QStringLiteral("101"));
    // The stay alone blocks the deletion. The next steps free the guest piece by piece: 2 for a
    // voucher link and an arrival row, 1 once the link is gone, 0 after the arrival row goes as
    // well.
    QCOMPARE(remove(g), 1);
    f.admin().exec(QStringLiteral("DELETE FROM zasel WHERE rowid = ?"), {Param::integer(stay)});
    newVoucher(g, "2026-10-10 14:00:00", "2026-10-20 12:00:00"); // voucher link and arrival row
    QCOMPARE(remove(g), 2);
    f.admin().exec(QStringLiteral("DELETE FROM ludiput"));
    QCOMPARE(remove(g), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludi")), 1);
    f.admin().exec(QStringLiteral("DELETE FROM priot"));
    QCOMPARE(remove(g), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludi")), 0);
}

// A failing statement inside a procedure rolls back all it did: the stay procedures answer
// otkat 1 and the booking procedures neperesek "0", both with the error's number and text;
// the others pass the error on.
void StaysTest::errorsLeaveNothingHalfWritten()
{
    const qint64 g = f.guest();
    // One table for each kind of call: zasel for settling, priot for the new voucher, bronir for
    // the booking. The triggers act on inserts, so the statements before the failing one succeed
    // first and leave something to roll back.
    for (const char *table : {"zasel", "priot", "bronir"})
        QVERIFY(f.admin()
                    .exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'отказ'")
                              .arg(QLatin1String(table)))
                    .ok);
    const StayAnswer a = settle(g, "2026-07-01 14:00:00", "2026-07-05 12:00:00", QStringLiteral("103"));
    QCOMPARE(a.otkat, 1);
    QCOMPARE(a.neperesek, QStringLiteral("0"));
    QVERIFY(a.lid.isNull());

    // The voucher and its link are written before the arrival row fails: all three go.
    const auto voucher = f.desk().tryExec(QStringLiteral("CALL newputzaseltr(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                          {Param::integer(g), Param::text(QStringLiteral("1")),
                                           Param::date(day("2026-07-01")), Param::date(day("2026-07-04")),
                                           Param::moment(at("2026-07-01 14:00:00")),
                                           Param::moment(at("2026-07-05 12:00:00")), Param::integer(14),
                                           Param::integer(1), Param::money(Money::fromKopecks(1000))});
    QVERIFY(!voucher.ok);
    QVERIFY(voucher.error.message.endsWith(QStringLiteral("отказ")));
    // One number for both tables: it is 0 only if the voucher and its link are both gone.
    QCOMPARE(f.count(QStringLiteral("SELECT (SELECT COUNT(*) FROM putevki) + (SELECT COUNT(*) FROM ludiput)")), 0);

    const qint64 b = f.booker();
    const auto line = f.desk().tryExec(QStringLiteral("CALL bronirtr(?, ?, ?, ?, ?, ?, ?, ?)"),
                                       {Param::integer(b), Param::date(day("2026-07-01")), Param::date(day("2026-07-04")),
                                        Param::integer(1), Param::text(QStringLiteral("1")),
                                        Param::text(QStringLiteral("103")), Param::null(), Param::null()});
    // Unlike the voucher call, the booking call itself succeeds and reports the failure in its
    // row, so checking ok alone would miss it.
    QVERIFY(line.ok);
    QCOMPARE(line.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
    QVERIFY(line.first().value(0, QStringLiteral("lid")).isNull());
    // 1644 is the number MySQL gives to an error raised by SIGNAL with state 45000; the text is
    // the trigger's own message.
    QCOMPARE(line.first().value(0, QStringLiteral("nerror")).toInt(), 1644);
    QCOMPARE(line.first().value(0, QStringLiteral("cerror")).toString(), QStringLiteral("отказ"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM bronir")), 0);
    // The desk's connection is not left inside a transaction: a later change is stored for good.
    QCOMPARE(f.desk().exec(QStringLiteral("SELECT @@in_transaction AS t")).first().value(0, QStringLiteral("t")).toInt(), 0);
    // Only this trigger is removed. The same settle() call that failed above now works, so the
    // earlier failure left nothing that stands in its way, and the final count of 1 is this stay
    // alone.
    f.admin().exec(QStringLiteral("DROP TRIGGER refuse_zasel"));
    QCOMPARE(settle(g, "2026-07-01 14:00:00", "2026-07-05 12:00:00", QStringLiteral("103")).neperesek,
             QStringLiteral("1"));
    QCOMPARE(stays(), 1);
}

// Builds main() around a QCoreApplication, so the test needs no display. The .moc include must
// follow because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(StaysTest)
#include "test_procedures_stays.moc"
