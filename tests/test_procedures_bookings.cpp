// Bookers and booking lines: capacity, the moments stored, changes, cancellations.
#include "test_procedures.h"

// Exercises the procedures that create, change and cancel booking lines and bookers, calling them
// as the desk and checking the tables as administrator. book() and edit() turn short arguments
// into a procedure call, and answerOf() reduces the result to an Answer that the tests compare.
// The base class gives every test function, and every data row, a fresh database, so counts over a
// whole table are exact. A line is given by its first and last date; the moments it occupies run
// from the first date to the day after the last one.
struct Answer {
    // "1" when the line was accepted, "0" when it was refused, "failed" when the call gave no row
    // at all.
    QString neperesek;
    // The rowid of the line created or changed; null when a new line is refused.
    QVariant lid;
};

class BookingsTest : public ProcedureTest {
    Q_OBJECT

private slots:
    void lastBedAcceptedOneMoreRefused();
    void invalidLinesRefused_data();
    void invalidLinesRefused();
    void storedMoments_data();
    void storedMoments();
    void editJudgedWithoutItsOwnBeds();
    void cancelPartWholeAndBooker();
    void deleteBookerKeepsOneWithLines();

private:
    // The defaults put the line into room 101 of building 1, which a test has to place with
    // f.room() first, and leave the two optional dates unset.
    Answer book(qint64 nid, const char *ddn, const char *ddk, int n, const QString &ckorp = QStringLiteral("1"),
                const QString &ckomn = QStringLiteral("101"), const QDate &ddso = {}, const QDate &ddo = {});
    Answer edit(qint64 rowid, const char *ddn, const char *ddk, int n, const QString &ckorp = QStringLiteral("1"),
                const QString &ckomn = QStringLiteral("101"));
    // Counts the lines of all bookers, so a refused call can be shown to have stored nothing.
    qint64 lines() { return f.count(QStringLiteral("SELECT COUNT(*) FROM bronir")); }
};

// A failed call gives a word that equals neither "1" nor "0", so a test expecting a refusal cannot
// pass merely because the procedure broke.
static Answer answerOf(const db::QueryResult &r)
{
    if (!r.ok || r.first().isEmpty())
        return {QStringLiteral("failed"), {}};
    return {r.first().value(0, QStringLiteral("neperesek")).toString(), r.first().value(0, QStringLiteral("lid"))};
}

Answer BookingsTest::book(qint64 nid, const char *ddn, const char *ddk, int n, const QString &ckorp,
                          const QString &ckomn, const QDate &ddso, const QDate &ddo)
{
    return answerOf(f.call(QStringLiteral("bronirtr"),
                           {Param::integer(nid), Param::date(day(ddn)), Param::date(day(ddk)), Param::integer(n),
                            Param::text(ckorp), Param::text(ckomn), Param::date(ddso), Param::date(ddo)}));
}

Answer BookingsTest::edit(qint64 rowid, const char *ddn, const char *ddk, int n, const QString &ckorp,
                          const QString &ckomn)
{
    // The fixed 2026-01-02 goes into ddub, which book() leaves to the server's current date;
    // storedMoments() relies on the difference. The two optional dates are always sent as null.
    return answerOf(f.call(QStringLiteral("edit_bronirtr"),
                           {Param::integer(rowid), Param::date(day("2026-01-02")), Param::date(day(ddn)),
                            Param::date(day(ddk)), Param::integer(n), Param::text(ckorp), Param::text(ckomn),
                            Param::null(), Param::null()}));
}

void BookingsTest::lastBedAcceptedOneMoreRefused()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 3);
    const qint64 b = f.booker();
    // A guest takes one bed on the 6th to the 8th (noons counted), a line one bed on the
    // 2nd to the 10th, another the 7th and 8th: the 7th and the 8th are full.
    f.stay(f.guest(), at("2026-02-05 14:00:00"), at("2026-02-08 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    // Noons of the 2nd to the 10th. With the guest, two of the three beds are taken on the 6th,
    // 7th and 8th.
    QCOMPARE(book(b, "2026-02-01", "2026-02-09", 1).neperesek, QStringLiteral("1"));
    // Noons of the 7th and 8th, where it takes the third and last bed.
    const Answer last = book(b, "2026-02-06", "2026-02-07", 1);
    QCOMPARE(last.neperesek, QStringLiteral("1"));
    QVERIFY(last.lid.toLongLong() > 0);
    QCOMPARE(lines(), 2);

    // On the 8th the guest and both lines already hold three beds, so this one would make four.
    const Answer more = book(b, "2026-02-07", "2026-02-07", 1); // counts the 8th only
    QCOMPARE(more.neperesek, QStringLiteral("0"));
    QVERIFY(more.lid.isNull());
    QCOMPARE(lines(), 2);
    // From the 8th the line counts from noon of the 9th, when the guest has left.
    QCOMPARE(book(b, "2026-02-08", "2026-02-08", 1).neperesek, QStringLiteral("1"));
    // On the 9th the first line and the one just accepted hold two beds: two more would make four,
    // while the single bed asked for next makes exactly three.
    QCOMPARE(book(b, "2026-02-08", "2026-02-08", 2).neperesek, QStringLiteral("0"));
    QCOMPARE(book(b, "2026-02-08", "2026-02-08", 1).neperesek, QStringLiteral("1"));
    // Four accepted lines; the two refusals left nothing behind.
    QCOMPARE(lines(), 4);
}

void BookingsTest::invalidLinesRefused_data()
{
    QTest::addColumn<QString>("ckomn");
    QTest::addColumn<int>("beds");
    QTest::addColumn<QString>("ddk");
    QTest::addColumn<bool>("knownBooker");
    // Each row spoils one part of an otherwise valid booking (room 101, one bed, to 3 February,
    // known booker), so a refusal can have only that cause.
    QTest::newRow("room not placed") << "999" << 1 << "2026-02-03" << true;
    QTest::newRow("no beds") << "101" << 0 << "2026-02-03" << true;
    QTest::newRow("last date before first") << "101" << 1 << "2026-01-31" << true;
    QTest::newRow("no such booker") << "101" << 1 << "2026-02-03" << false;
}

void BookingsTest::invalidLinesRefused()
{
    QFETCH(QString, ckomn);
    QFETCH(int, beds);
    QFETCH(QString, ddk);
    QFETCH(bool, knownBooker);
    f.room(QStringLiteral("1"), QStringLiteral("101"), 3);
    const qint64 b = f.booker();
    // Kept in a named variable because book() takes a plain pointer, which must stay valid
    // throughout the call.
    const QByteArray end = ddk.toLatin1();
    // The database is fresh and holds a single booker, so b + 1 belongs to nobody.
    QCOMPARE(book(knownBooker ? b : b + 1, "2026-02-01", end.constData(), beds, QStringLiteral("1"), ckomn).neperesek,
             QStringLiteral("0"));
    QCOMPARE(lines(), 0);
}

void BookingsTest::storedMoments_data()
{
    QTest::addColumn<QString>("calchourz");
    QTest::addColumn<QString>("calchourv");
    QTest::addColumn<QDateTime>("ttn");
    QTest::addColumn<QDateTime>("ttk");
    // The start is ddn plus calchourz; the end is the day after ddk plus calchourv. For ddk 9
    // March and 12:00 that is 10 March 12:00.
    QTest::newRow("plain hours") << "14:00:00" << "12:00:00" << at("2026-03-05 14:00:00") << at("2026-03-10 12:00:00");
    // A negative hour counts back from midnight of the day after ddk: 10 March 00:00 less two
    // hours is 9 March 22:00.
    QTest::newRow("signed check-out hour")
        << "14:00:00" << "-02:00:00" << at("2026-03-05 14:00:00") << at("2026-03-09 22:00:00");
    QTest::newRow("other hours") << "08:30:15" << "10:00:00" << at("2026-03-05 08:30:15") << at("2026-03-10 10:00:00");
}

void BookingsTest::storedMoments()
{
    QFETCH(QString, calchourz);
    QFETCH(QString, calchourv);
    QFETCH(QDateTime, ttn);
    QFETCH(QDateTime, ttk);
    // Must come before the booking, since the moments are computed from these hours and stored
    // with the line.
    f.admin().exec(QStringLiteral("UPDATE `const` SET calchourz = ?, calchourv = ?"),
                   {Param::text(calchourz), Param::text(calchourv)});
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    const qint64 b = f.booker();
    const Answer a = book(b, "2026-03-05", "2026-03-09", 2, QStringLiteral("1"), QStringLiteral("101"),
                          day("2026-02-01"), day("2026-02-03"));
    QCOMPARE(a.neperesek, QStringLiteral("1"));
    // The server compares ddub with its own current date, so the client's clock and time zone play
    // no part.
    const auto r = f.admin().exec(QStringLiteral("SELECT *, ddub = CURDATE() AS today FROM bronir"));
    const db::ResultSet &s = r.first();
    QCOMPARE(s.size(), 1);
    QCOMPARE(s.value(0, QStringLiteral("rowid")).toLongLong(), a.lid.toLongLong());
    QCOMPARE(s.value(0, QStringLiteral("nid")).toLongLong(), b);
    QCOMPARE(s.value(0, QStringLiteral("today")).toInt(), 1);
    QCOMPARE(s.value(0, QStringLiteral("ddn")).toDate(), day("2026-03-05"));
    QCOMPARE(s.value(0, QStringLiteral("ddk")).toDate(), day("2026-03-09"));
    QCOMPARE(s.value(0, QStringLiteral("ttn")).toDateTime(), ttn);
    QCOMPARE(s.value(0, QStringLiteral("ttk")).toDateTime(), ttk);
    QCOMPARE(s.value(0, QStringLiteral("nmest")).toInt(), 2);
    QCOMPARE(s.value(0, QStringLiteral("ddso")).toDate(), day("2026-02-01"));
    QCOMPARE(s.value(0, QStringLiteral("ddo")).toDate(), day("2026-02-03"));

    // A change computes the moments by the same hours.
    QCOMPARE(edit(a.lid.toLongLong(), "2026-03-06", "2026-03-10", 1).neperesek, QStringLiteral("1"));
    // Both dates moved by one day, so both moments must too: with the plain hours, 6 March 14:00
    // and 11 March 12:00.
    const auto changed = f.admin().exec(QStringLiteral("SELECT ttn, ttk, ddub FROM bronir")).first();
    QCOMPARE(changed.value(0, QStringLiteral("ttn")).toDateTime(), ttn.addDays(1));
    QCOMPARE(changed.value(0, QStringLiteral("ttk")).toDateTime(), ttk.addDays(1));
    // A change stores the ddub it is given, here the fixed date sent by edit().
    QCOMPARE(changed.value(0, QStringLiteral("ddub")).toDate(), day("2026-01-02"));
}

void BookingsTest::editJudgedWithoutItsOwnBeds()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 2);
    f.room(QStringLiteral("1"), QStringLiteral("102"), 1);
    const qint64 b = f.booker();
    // Both beds of room 101 are taken by this one line, so any later conflict there can come only
    // from the line itself.
    const qint64 id = book(b, "2026-04-01", "2026-04-05", 2).lid.toLongLong();
    QVERIFY(id > 0);
    // Shifting the full line by a day only conflicts with itself.
    const Answer shifted = edit(id, "2026-04-02", "2026-04-06", 2);
    QCOMPARE(shifted.neperesek, QStringLiteral("1"));
    QCOMPARE(shifted.lid.toLongLong(), id);
    // The comparison yields 1 when the date matches; a missing row would make count() return -1,
    // so that is caught too.
    QCOMPARE(f.count(QStringLiteral("SELECT ddn = '2026-04-02' FROM bronir WHERE rowid = ?"), {Param::integer(id)}), 1);
    // Three beds do not fit two; the line stays as it was.
    QCOMPARE(edit(id, "2026-04-02", "2026-04-06", 3).neperesek, QStringLiteral("0"));
    QCOMPARE(f.count(QStringLiteral("SELECT nmest FROM bronir WHERE rowid = ?"), {Param::integer(id)}), 2);
    // Another room: judged by that room's beds.
    QCOMPARE(edit(id, "2026-04-02", "2026-04-06", 2, QStringLiteral("1"), QStringLiteral("102")).neperesek,
             QStringLiteral("0"));
    // One bed fits room 102. The same id comes back because the line is moved in place, not
    // replaced by a new one.
    const Answer moved = edit(id, "2026-04-02", "2026-04-06", 1, QStringLiteral("1"), QStringLiteral("102"));
    QCOMPARE(moved.neperesek, QStringLiteral("1"));
    QCOMPARE(moved.lid.toLongLong(), id);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ckomn = '102'")), 1);
    // A line that does not exist is not created.
    QCOMPARE(edit(id + 100, "2026-04-02", "2026-04-06", 1).neperesek, QStringLiteral("0"));
    QCOMPARE(lines(), 1);
}

void BookingsTest::cancelPartWholeAndBooker()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 3);
    const qint64 b = f.booker(), other = f.booker(QStringLiteral("СОКОЛОВ"));
    // Two lines for the first booker and one for the other: the first booker must outlast the
    // first line but not the second, and the other must not be touched.
    const qint64 first = book(b, "2026-05-01", "2026-05-03", 3).lid.toLongLong();
    const qint64 second = book(b, "2026-05-10", "2026-05-12", 1).lid.toLongLong();
    book(other, "2026-05-10", "2026-05-12", 1);
    // QVERIFY returns from the lambda only, so a failed call is recorded but the test goes on to
    // its next check.
    auto cancel = [&](qint64 rowid, int count) {
        QVERIFY(f.call(QStringLiteral("_bronirtr"), {Param::integer(rowid), Param::integer(count)}).ok);
    };
    // A deleted line also sums to 0 here, which is why the whole-line case below counts rows
    // instead.
    auto beds = [&](qint64 rowid) {
        return f.count(QStringLiteral("SELECT COALESCE(SUM(nmest), 0) FROM bronir WHERE rowid = ?"), {Param::integer(rowid)});
    };
    auto bookerExists = [&](qint64 nid) {
        return f.count(QStringLiteral("SELECT COUNT(*) FROM ktobron WHERE nid = ?"), {Param::integer(nid)}) == 1;
    };

    cancel(first, 2);
    QCOMPARE(beds(first), 1);
    // Zero and negative counts are accepted without an error and change nothing.
    cancel(first, 0);
    cancel(first, -1);
    QCOMPARE(beds(first), 1);
    cancel(first, 5); // more than the line has: the whole line goes
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE rowid = ?"), {Param::integer(first)}), 0);
    QVERIFY(bookerExists(b)); // still has a line
    // Cancels the only bed of the booker's last line, which takes the booker away together with
    // the line.
    cancel(second, 1);
    QVERIFY(!bookerExists(b));
    QVERIFY(bookerExists(other));
    QCOMPARE(lines(), 1);
    // Gone already: the call says so as an error, and nothing happens.
    const auto gone = f.desk().tryExec(QStringLiteral("CALL _bronirtr(?, ?)"), {Param::integer(second), Param::integer(1)});
    QVERIFY(!gone.ok);
    // 1644 is the server's error number for a SIGNAL that no handler caught, so the procedure
    // itself raised this and it is not, say, a syntax or access error.
    QCOMPARE(gone.error.number, 1644);
    QCOMPARE(lines(), 1);
}

void BookingsTest::deleteBookerKeepsOneWithLines()
{
    f.room(QStringLiteral("1"), QStringLiteral("101"), 3);
    // This procedure shares its name with the table it fills and returns the new booker's nid as
    // lid.
    const auto created = f.call(QStringLiteral("ktobron"), {Param::text(QStringLiteral("ЁЖИКОВ")),
                                                            Param::text(QStringLiteral("ИВАН")),
                                                            Param::text(QStringLiteral("ИВАНОВИЧ")),
                                                            Param::date(day("1970-02-28"))});
    const qint64 b = created.first().value(0, QStringLiteral("lid")).toLongLong();
    QVERIFY(b > 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ktobron WHERE nid = ? AND cfam = 'ЁЖИКОВ' AND ddr = '1970-02-28'"),
                     {Param::integer(b)}),
             1);
    book(b, "2026-05-01", "2026-05-03", 1);
    book(b, "2026-05-05", "2026-05-07", 1);
    // The answer, countnid, is the number of lines that still hold the booker: above zero the
    // booker stays, at zero it is deleted.
    auto deleteBooker = [&](qint64 nid) {
        return f.call(QStringLiteral("delete_ktobron"), {Param::integer(nid)}).first().value(0, QStringLiteral("countnid"));
    };
    QCOMPARE(deleteBooker(b).toInt(), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ktobron")), 1);
    // Deleted directly because cancelling through _bronirtr would remove the booker along with the
    // last line, leaving nothing for delete_ktobron to do.
    f.admin().exec(QStringLiteral("DELETE FROM bronir"));
    QCOMPARE(deleteBooker(b).toInt(), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ktobron")), 0);
}

// Nothing here uses widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(BookingsTest)
#include "test_procedures_bookings.moc"
