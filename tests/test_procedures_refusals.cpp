// What the procedures refuse: rows that do not exist, values no desk means (zero dates,
// moments centuries away, a departure before the arrival, a negative price, an unknown
// voucher type), each with the procedure's own answer for a refusal or, where it has none,
// an error; capacity judged exactly over any period; a lock held elsewhere answered within
// a bounded wait, the same in every routine that locks; an interrupted call passed on to the
// caller; and routines declared as writing when they write.
#include "test_procedures.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <thread>

// Calls the stored procedures of a room-booking database with input they must turn down, then
// compares both the answer and the rows left behind. Qt Test runs init before and cleanup after
// each test function and each data row, so a test puts in place the guests, stays and lines it
// needs. Calls go over the desk session, while a second one, admin, prepares rows, reads the
// catalogue and holds the locks that calls wait for. A refusal comes back as an ordinary result
// row; an error makes the result not ok and reaches m_failures through the handler that init
// installs. Three tests read the routines' definitions instead of calling them.
class RefusalsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unknownRowsReachTheHandler();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void writingRoutinesDeclared();
    void routinesCreatedStrict();
    void centuriesRefused_data();
    void centuriesRefused();
    void judgedOverTheWholePeriod();
    void chessboardOutsideTheYearsRefused();
    void sweepFindsThePeak_data();
    void sweepFindsThePeak();
    void impossibleVouchersRefused_data();
    void impossibleVouchersRefused();
    void zeroDatesRefused();
    void heldLockAnsweredSoon_data();
    void heldLockAnsweredSoon();
    void interruptedCallPassedOn_data();
    void interruptedCallPassedOn();
    void sameTriesAndWait();

private:
    // Room 101 is the default here and in book because init gives it a single bed, so one
    // overlapping stay or line is enough to fill it.
    db::QueryResult settle(qint64 nid, const QString &ttz, const QString &ttv, const QString &ckomn = QStringLiteral("101"));
    db::QueryResult book(qint64 nid, const QString &ddn, const QString &ddk, int n, const QString &ckomn = QStringLiteral("101"));
    qint64 voucher(qint64 guest);
    QStringList routinesWhere(const QString &condition);
    ProcedureFixture f;
    // Errors reported since the last init. One test object serves all the data rows, so without
    // the clear in init the count from one row would carry into the next. Tests that compare its
    // size also notice a report nobody expected.
    QList<db::StatementFailure> m_failures;
};

void RefusalsTest::init()
{
    QVERIFY(f.open());
    m_failures.clear();
    // Installed after the database is open, so failures while opening are not collected. The
    // lambda holds this object's pointer, which is why cleanup takes it out again.
    db::setFailureHandler([this](const db::StatementFailure &failure) { m_failures.append(failure); });
    // The last number is the beds: 101 has one and 102 has two. The expected answers in the tests
    // below depend on these two figures, and the board test also on there being just two rooms.
    f.room(QStringLiteral("1"), QStringLiteral("101"), 1);
    f.room(QStringLiteral("1"), QStringLiteral("102"), 2);
    // Type 14 is the one voucher() and the valid test values use. Without this row they would be
    // turned down for their type, and a test of a wrong date would pass for the wrong reason.
    QVERIFY(f.admin().exec(QStringLiteral("INSERT INTO tip (nkod, ctip) VALUES (14, 'КУРСОВКА')")).ok);
}

void RefusalsTest::cleanup()
{
    // Goes before the close, so that nothing reported while closing lands in a list the test has
    // finished with.
    db::setFailureHandler({});
    f.close();
}

// Moments and dates go as text, so that values a date type cannot hold reach the server.
db::QueryResult RefusalsTest::settle(qint64 nid, const QString &ttz, const QString &ttv, const QString &ckomn)
{
    // The closing 0 is the force flag, so settle asks for a place without overriding anything.
    // centuriesRefused calls zaseltr directly because it needs the flag at 1 as well.
    return f.call(QStringLiteral("zaseltr"), {Param::integer(nid), Param::text(ttz), Param::text(ttv),
                                              Param::text(QStringLiteral("1")), Param::text(ckomn), Param::integer(0)});
}

db::QueryResult RefusalsTest::book(qint64 nid, const QString &ddn, const QString &ddk, int n, const QString &ckomn)
{
    // The last two arguments are optional dates, left null here. zeroDatesRefused fills them,
    // which is why it calls bronirtr itself.
    return f.call(QStringLiteral("bronirtr"), {Param::integer(nid), Param::text(ddn), Param::text(ddk), Param::integer(n),
                                               Param::text(QStringLiteral("1")), Param::text(ckomn), Param::null(),
                                               Param::null()});
}

// Stores one valid voucher and gives its nid, or -1 when the call fails. Its values are repeated
// in the checks of impossibleVouchersRefused, which look for the same number, dates, moments, type
// and price, so a change here must be made there too.
qint64 RefusalsTest::voucher(qint64 guest)
{
    const auto r = f.call(QStringLiteral("newputzaseltr"),
                          {Param::integer(guest), Param::text(QStringLiteral("А-1")), Param::text(QStringLiteral("2026-07-01")),
                           Param::text(QStringLiteral("2026-07-10")), Param::text(QStringLiteral("2026-07-01 14:00:00")),
                           Param::text(QStringLiteral("2026-07-11 12:00:00")), Param::integer(14), Param::integer(1),
                           Param::text(QStringLiteral("1234.56"))});
    // MAX(nid) finds the new row because a test starts with no vouchers and makes just one. An ok
    // result alone does not prove that a voucher was stored, since newputzaseltr answers a refusal
    // with ok as well.
    return r.ok ? f.count(QStringLiteral("SELECT MAX(nid) FROM putevki")) : -1;
}

// Cancelling beds of a line that does not exist, or changing a voucher that does not, is an
// error that the gateway hands to the failure handler (ErrLog in the program).
void RefusalsTest::unknownRowsReachTheHandler()
{
    const qint64 b = f.booker();
    const qint64 line = f.line(b, at("2026-07-01 14:00:00"), at("2026-07-05 12:00:00"), QStringLiteral("1"),
                               QStringLiteral("101"), 1);
    // One line was inserted, so its nid plus 10 belongs to no row. Both a reduction to one bed and
    // a cancelling with 0 beds are tried, as either has to notice the missing line.
    QVERIFY(!f.call(QStringLiteral("_bronirtr"), {Param::integer(line + 10), Param::integer(1)}).ok);
    QVERIFY(!f.call(QStringLiteral("_bronirtr"), {Param::integer(line + 10), Param::integer(0)}).ok);
    const qint64 v = voucher(f.guest());
    QVERIFY(v > 0);
    QVERIFY(!f.call(QStringLiteral("editputtr"),
                    {Param::integer(v + 10), Param::text(QStringLiteral("Б-2")), Param::text(QStringLiteral("2026-07-01")),
                     Param::text(QStringLiteral("2026-07-10")), Param::text(QStringLiteral("2026-07-01 14:00:00")),
                     Param::text(QStringLiteral("2026-07-11 12:00:00")), Param::integer(14), Param::integer(1),
                     Param::text(QStringLiteral("10.00"))})
                 .ok);
    // Three calls, three reports: an error that was swallowed or reported twice would change the
    // count.
    QCOMPARE(m_failures.size(), 3);
    for (const db::StatementFailure &failure : m_failures) {
        // 1644 is the server's number for an error raised by SIGNAL, so the procedure itself
        // noticed the missing row and no constraint or syntax error stood in for it.
        QCOMPARE(failure.error.number, 1644);
        QVERIFY2(failure.error.message.contains(QStringLiteral("не найдена: ")), qPrintable(failure.error.message));
    }
    // The neighbouring rows that do exist are untouched: the line still has its one bed and the
    // voucher its old number.
    QCOMPARE(f.count(QStringLiteral("SELECT nmest FROM bronir")), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki WHERE cnomer = 'А-1'")), 1);
    // A procedure that fails after START TRANSACTION has to roll back before the error leaves it.
    // Otherwise the desk session would keep its locks, and its next statements would join the
    // abandoned transaction.
    QCOMPARE(f.desk().exec(QStringLiteral("SELECT @@in_transaction AS t")).first().value(0, QStringLiteral("t")).toInt(), 0);
}

void RefusalsTest::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("call"); // the call made on the rows refusalsSayWhy puts in place
    QTest::addColumn<QString>("cause");
    // Shared by the masculine and neuter nouns. The line of a booking is feminine in Russian and
    // needs another pronoun, so its text is written out in full below.
    const QString gone = QStringLiteral(": его удалили на другом рабочем месте.");
    // The stay in 101 ends on the 6th at noon and the line runs from the 5th to the 8th, so they
    // meet in a room with one bed.
    QTest::newRow("line over a stay ending at noon") << "book 101"
                                                     << "Комната 101 в корпусе 1 занята на эти дни: бронь не записана.";
    // The middle character is the letter O, not a zero: a room name that looks right on the screen
    // but matches no row.
    QTest::newRow("line in a room not placed") << "book 1O1" << "Нет комнаты 1O1 в корпусе 1.";
    QTest::newRow("line of no beds") << "book 0 beds" << "Неверные даты или число мест: бронь не записана.";
    QTest::newRow("line of a removed booker") << "book removed booker" << QStringLiteral("Бронировавший не найден") + gone;
    QTest::newRow("changed line removed") << "edit removed line"
                                          << "Строка брони не найдена: её удалили на другом рабочем месте.";
    QTest::newRow("changed line into a room not placed") << "edit 999" << "Нет комнаты 999 в корпусе 1.";
    // Room 101 is free in August, so the guest's own stay in 102 is the one thing that can refuse
    // this call.
    QTest::newRow("stay of a guest staying elsewhere") << "settle elsewhere"
                                                       << "Гость в это время уже заселён: заселение не записано.";
    QTest::newRow("stay in a room not placed") << "settle 999" << "Нет комнаты 999 в корпусе 1.";
    QTest::newRow("stay of a removed guest") << "settle removed guest" << QStringLiteral("Отдыхающий не найден") + gone;
    QTest::newRow("changed stay removed") << "edit removed stay" << QStringLiteral("Заселение не найдено") + gone;
    QTest::newRow("move into a room not placed") << "move 999" << "Нет комнаты 999 в корпусе 1.";
}

// Every refusal by the rules answers the procedure's own refusal (neperesek "0", or otkat 1
// for a stay) with nerror 1644 and the clerk's line in cerror; nothing is stored.
void RefusalsTest::refusalsSayWhy()
{
    QFETCH(QString, call);
    QFETCH(QString, cause);
    const qint64 g = f.guest(), b = f.booker();
    // Fills the single bed of 101 for the "book 101" row. It belongs to another guest, so g is
    // free in July.
    const qint64 held = f.stay(f.guest(QStringLiteral("ПЕТРОВ")), at("2026-07-01 14:00:00"), at("2026-07-06 12:00:00"),
                               QStringLiteral("1"), QStringLiteral("101"));
    // Serves three kinds of row: it is the stay g already has when asked to settle elsewhere, the
    // one to be moved, and one of the two whose nid a removed stay must not hit.
    const qint64 own = f.stay(g, at("2026-08-01 14:00:00"), at("2026-08-05 12:00:00"), QStringLiteral("1"),
                              QStringLiteral("102"));
    const qint64 line = f.line(b, at("2026-09-01 14:00:00"), at("2026-09-03 12:00:00"), QStringLiteral("1"),
                               QStringLiteral("102"), 1);
    // The dates lie within the line's own period and ask for one bed. With 102 nothing but a
    // missing line can refuse the change, and with 999 nothing but the missing room.
    const auto edited = [&](qint64 id, const QString &ckomn) {
        return f.call(QStringLiteral("edit_bronirtr"),
                      {Param::integer(id), Param::null(), Param::text(QStringLiteral("2026-09-01")),
                       Param::text(QStringLiteral("2026-09-02")), Param::integer(1), Param::text(QStringLiteral("1")),
                       Param::text(ckomn), Param::null(), Param::null()});
    };
    const auto changedStay = [&](qint64 id) {
        return f.call(QStringLiteral("editzaseltr"), {Param::integer(id), Param::text(QStringLiteral("2026-08-01 14:00:00")),
                                                      Param::text(QStringLiteral("2026-08-04 12:00:00")),
                                                      Param::text(QStringLiteral("1")), Param::text(QStringLiteral("102")),
                                                      Param::integer(0)});
    };
    // The row counts reveal an added or removed row, and the sums a changed departure or number of
    // beds. Both tables must hold a row by now, because SUM over an empty table gives NULL and
    // would make the whole figure NULL.
    const qint64 before = f.count(QStringLiteral("SELECT COUNT(*) + SUM(ttv) FROM zasel")) +
                          f.count(QStringLiteral("SELECT COUNT(*) + SUM(ttk) + SUM(nmest) FROM bronir"));
    db::QueryResult a;
    // Each string of the data table needs its own branch. There is no final else, so a new row
    // without a branch would make no call and check an empty result. The nid own + held + 10 is
    // larger than either stay's nid, so it cannot hit one of them by chance.
    if (call == QLatin1String("book 101"))
        a = book(b, QStringLiteral("2026-07-05"), QStringLiteral("2026-07-08"), 1);
    else if (call == QLatin1String("book 1O1"))
        a = book(b, QStringLiteral("2026-07-05"), QStringLiteral("2026-07-08"), 1, QStringLiteral("1O1"));
    else if (call == QLatin1String("book 0 beds"))
        a = book(b, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12"), 0);
    else if (call == QLatin1String("book removed booker"))
        a = book(b + 10, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12"), 1);
    else if (call == QLatin1String("edit removed line"))
        a = edited(line + 10, QStringLiteral("102"));
    else if (call == QLatin1String("edit 999"))
        a = edited(line, QStringLiteral("999"));
    else if (call == QLatin1String("settle elsewhere"))
        a = settle(g, QStringLiteral("2026-08-03 14:00:00"), QStringLiteral("2026-08-10 12:00:00"), QStringLiteral("101"));
    else if (call == QLatin1String("settle 999"))
        a = settle(g, QStringLiteral("2026-10-01 14:00:00"), QStringLiteral("2026-10-05 12:00:00"), QStringLiteral("999"));
    else if (call == QLatin1String("settle removed guest"))
        a = settle(g + 10, QStringLiteral("2026-10-01 14:00:00"), QStringLiteral("2026-10-05 12:00:00"));
    else if (call == QLatin1String("edit removed stay"))
        a = changedStay(own + held + 10);
    else if (call == QLatin1String("move 999"))
        a = f.call(QStringLiteral("movezaseltr"), {Param::integer(own), Param::text(QStringLiteral("2026-08-03 10:00:00")),
                                                   Param::text(QStringLiteral("1")), Param::text(QStringLiteral("999")),
                                                   Param::integer(1)});
    // A refusal is an answer, not a failure: the call succeeds and the reason travels in the row.
    // The empty failure list at the end checks the same from the handler's side.
    QVERIFY(a.ok);
    QCOMPARE(a.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
    // lid carries the nid of a stored row, so a value here would tell the caller that something
    // had been written.
    QVERIFY(a.first().value(0, QStringLiteral("lid")).isNull());
    // The booking procedures have no otkat column, and column() gives a negative index for a
    // missing name. The check then applies to the stay procedures alone.
    if (a.first().column(QStringLiteral("otkat")) >= 0)
        QCOMPARE(a.first().value(0, QStringLiteral("otkat")).toInt(), 1);
    QCOMPARE(a.first().value(0, QStringLiteral("nerror")).toInt(), 1644);
    QCOMPARE(a.first().value(0, QStringLiteral("cerror")).toString(), cause);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) + SUM(ttv) FROM zasel")) +
                 f.count(QStringLiteral("SELECT COUNT(*) + SUM(ttk) + SUM(nmest) FROM bronir")),
             before);
    QVERIFY(m_failures.isEmpty());
}

// The routines of the test database that meet an SQL condition on information_schema.ROUTINES.
QStringList RefusalsTest::routinesWhere(const QString &condition)
{
    // The condition is pasted after AND, which binds tighter than OR. A condition with a bare OR
    // would escape the schema filter and bring in routines of other databases, so callers put
    // theirs in brackets.
    const auto r = f.admin().exec(
        QStringLiteral("SELECT ROUTINE_NAME AS name FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND ") +
        condition);
    QStringList names;
    for (int i = 0; i < r.first().size(); ++i)
        names << r.first().value(i, QStringLiteral("name")).toString();
    // Callers compare with an empty list, so a failed query must not give one. The made-up name
    // turns a broken condition into a failed test.
    return r.ok ? names : QStringList{QStringLiteral("(query failed)")};
}

// A routine that writes, if only to temporary tables, says so.
void RefusalsTest::writingRoutinesDeclared()
{
    // The pattern asks for a table name and then SET or an alias with JOIN after UPDATE. "UPDATE
    // bronir SET" and "UPDATE zasel z JOIN" therefore count as writing, while the FOR UPDATE that
    // closes a locking SELECT does not.
    QCOMPARE(routinesWhere(QStringLiteral(
                 "SQL_DATA_ACCESS <> 'MODIFIES SQL DATA' AND (ROUTINE_DEFINITION LIKE '%CREATE TEMPORARY TABLE%' "
                 "OR ROUTINE_DEFINITION REGEXP '(INSERT[[:space:]]+INTO|UPDATE[[:space:]]+[a-z_]+[[:space:]]+(SET|[a-z]+[[:space:]]+JOIN)"
                 "|DELETE[[:space:]]+FROM)')")),
             QStringList());
}

// Every routine keeps a strict mode without zero dates, whatever the session that created
// it or calls it had.
void RefusalsTest::routinesCreatedStrict()
{
    // The server stores the SQL mode with a routine when it is created and runs the routine under
    // it. FIND_IN_SET compares whole items of the comma-separated list and gives 0 for a missing
    // one, so a routine lacking a single mode is listed.
    QCOMPARE(routinesWhere(QStringLiteral("NOT (FIND_IN_SET('STRICT_ALL_TABLES', SQL_MODE) AND "
                                          "FIND_IN_SET('NO_ZERO_DATE', SQL_MODE) AND FIND_IN_SET('NO_ZERO_IN_DATE', SQL_MODE))")),
             QStringList());
    // An empty database would pass the check above without testing anything. This asks that a real
    // number of routines was there to look at.
    QVERIFY(routinesWhere(QStringLiteral("TRUE")).size() > 20);
}

void RefusalsTest::centuriesRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("saysWhy"); // a real moment of another century, not a zero one
    // Only the start is wrong here, and in the next row only the end, so both bounds have to be
    // checked by themselves.
    QTest::newRow("1025 typed for 2025") << "1025-07-01 14:00:00" << "2026-07-05 12:00:00" << true;
    QTest::newRow("3026 typed for 2026") << "2026-07-01 14:00:00" << "3026-07-05 12:00:00" << true;
    // A zero date is no moment of any century, so the answer must not speak of the years
    // 2000-2099.
    QTest::newRow("zero start") << "0000-00-00 00:00:00" << "2026-07-05 12:00:00" << false;
    QTest::newRow("zero month") << "2026-00-01 14:00:00" << "2026-07-05 12:00:00" << false;
    // The start is still within the years the desk accepts; the end lies twelve hours past the
    // last of them. judgedOverTheWholePeriod shows the other side of the bound, where 2099-12-31
    // 12:00 is accepted.
    QTest::newRow("end of 2100") << "2099-12-30 14:00:00" << "2100-01-01 12:00:00" << true;
}

// A 1-bed room taken in 2026 and a 2-bed one booked then: a stay or booking typed with a
// wrong century or a zero date is refused, and nothing over-fills. A real moment of another
// century is refused with a text that says so in cerror (a stay with otkat 1, a booking line
// with neperesek "0"), never as a full room; a zero one with a text of its own.
void RefusalsTest::centuriesRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, saysWhy);
    // A failed QCOMPARE returns from this lambda, not from the test, so the calls that follow
    // still run although the test is already marked as failed.
    auto checkStayAnswer = [saysWhy](const db::QueryResult &a) {
        QCOMPARE(a.first().value(0, QStringLiteral("otkat")).toInt(), 1);
        QCOMPARE(a.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
        QCOMPARE(a.first().value(0, QStringLiteral("nerror")).toInt(), 1644);
        // Compared with saysWhy in both directions: the years must be named for a real moment and
        // must be absent for a zero one.
        QCOMPARE(a.first().value(0, QStringLiteral("cerror")).toString().contains(QStringLiteral("2000-2099")), saysWhy);
    };
    const qint64 g = f.guest(), other = f.guest(QStringLiteral("ПЕТРОВ")), b = f.booker();
    f.stay(other, at("2026-07-02 14:00:00"), at("2026-07-04 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    f.line(b, at("2026-07-02 14:00:00"), at("2026-07-04 12:00:00"), QStringLiteral("1"), QStringLiteral("102"), 2);
    // Force 1 must not get past the check of the dates either.
    for (int force : {0, 1})
        checkStayAnswer(f.call(QStringLiteral("zaseltr"), {Param::integer(g), Param::text(from), Param::text(to),
                                                           Param::text(QStringLiteral("1")),
                                                           Param::text(QStringLiteral("101")), Param::integer(force)}));
    const qint64 own = f.stay(g, at("2026-08-01 14:00:00"), at("2026-08-03 12:00:00"), QStringLiteral("1"),
                              QStringLiteral("102"));
    checkStayAnswer(f.call(QStringLiteral("editzaseltr"), {Param::integer(own), Param::text(from), Param::text(to),
                                                           Param::text(QStringLiteral("1")),
                                                           Param::text(QStringLiteral("101")), Param::integer(1)}));
    // The move takes one moment, so "to" plays no part. In the rows whose end is wrong, "from" is
    // an acceptable date outside the stay of 1 to 3 August, so the reason may differ and only
    // otkat is compared.
    const auto moved = f.call(QStringLiteral("movezaseltr"), {Param::integer(own), Param::text(from),
                                                              Param::text(QStringLiteral("1")),
                                                              Param::text(QStringLiteral("101")), Param::integer(1)});
    QCOMPARE(moved.first().value(0, QStringLiteral("otkat")).toInt(), 1);
    // The two stays placed by the test are still the only ones, and the next check finds g's stay
    // with its old room and both old moments.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM zasel")), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM zasel WHERE ckomn = '102' AND ttz = '2026-08-01 14:00:00' "
                                    "AND ttv = '2026-08-03 12:00:00'")),
             1);

    // Booking lines take dates without a time, so "1025-07-01 14:00:00" is cut to "1025-07-01".
    const QString ddn = from.left(10), ddk = to.left(10);
    const auto booked = book(b, ddn, ddk, 1, QStringLiteral("102"));
    // Placed in 101 and in September, away from the full 102, so that a change that wrongly went
    // through would show in the room and the date checked below.
    const qint64 line = f.line(b, at("2026-09-01 14:00:00"), at("2026-09-03 12:00:00"), QStringLiteral("1"),
                               QStringLiteral("101"), 1);
    const auto changed = f.call(QStringLiteral("edit_bronirtr"),
                                {Param::integer(line), Param::null(), Param::text(ddn), Param::text(ddk), Param::integer(1),
                                 Param::text(QStringLiteral("1")), Param::text(QStringLiteral("102")), Param::null(),
                                 Param::null()});
    for (const db::QueryResult &a : {booked, changed}) {
        QCOMPARE(a.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
        QCOMPARE(a.first().value(0, QStringLiteral("nerror")).toInt(), 1644);
        QCOMPARE(a.first().value(0, QStringLiteral("cerror")).toString().contains(QStringLiteral("2000-2099")), saysWhy);
    }
    QVERIFY(m_failures.isEmpty());
    // One line from the start of the test and one placed just before the change; the refused
    // booking must not have added a third.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM bronir")), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM bronir WHERE ckomn = '101' AND ddn = '2026-09-01'")), 1);
    QCOMPARE(f.desk().exec(QStringLiteral("SELECT @@in_transaction AS t")).first().value(0, QStringLiteral("t")).toInt(), 0);
}

// The longest stay and line the desk can enter meet a room taken at either end of it.
void RefusalsTest::judgedOverTheWholePeriod()
{
    const qint64 g = f.guest(), b = f.booker();
    // Room 101 is full only at the far end of the century and 102 only at its near end. A check
    // that looked at part of the period would miss one of them.
    f.stay(f.guest(QStringLiteral("ПЕТРОВ")), at("2099-12-29 14:00:00"), at("2099-12-30 12:00:00"), QStringLiteral("1"),
           QStringLiteral("101"));
    f.line(b, at("2000-01-01 14:00:00"), at("2000-01-02 12:00:00"), QStringLiteral("1"), QStringLiteral("102"), 2);
    const auto a = settle(g, QStringLiteral("2000-01-01 14:00:00"), QStringLiteral("2099-12-31 12:00:00"));
    // otkat 0 together with neperesek "0" means the dates were accepted and the room was found
    // full. With otkat 1 the test would show nothing about capacity, as the call would have been
    // turned down earlier.
    QCOMPARE(a.first().value(0, QStringLiteral("otkat")).toInt(), 0);
    QCOMPARE(a.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
    QCOMPARE(book(b, QStringLiteral("2000-01-01"), QStringLiteral("2099-12-30"), 1, QStringLiteral("102"))
                 .first()
                 .value(0, QStringLiteral("neperesek"))
                 .toString(),
             QStringLiteral("0"));
    // Without the row at the far end the same stay fits.
    f.admin().exec(QStringLiteral("DELETE FROM zasel"));
    QCOMPARE(settle(g, QStringLiteral("2000-01-01 14:00:00"), QStringLiteral("2099-12-31 12:00:00"))
                 .first()
                 .value(0, QStringLiteral("neperesek"))
                 .toString(),
             QStringLiteral("1"));
}

// A board reaching outside the desk's years or longer than three years is an error, never
// a board cut short; a board of three years is counted to its last day.
void RefusalsTest::chessboardOutsideTheYearsRefused()
{
    f.stay(f.guest(), at("2099-12-30 14:00:00"), at("2099-12-31 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    // The second and third ranges overstep the years by one day. The fourth covers 1097 days
    // counting both ends, one more than the three years 2026 to 2028. The last keeps to the years
    // but is far too long. The checks on failures 0 and 3 rely on this order.
    const QList<std::pair<const char *, const char *>> refused = {{"1800-01-01", "1800-12-31"},
                                                                  {"1999-12-31", "2000-01-10"},
                                                                  {"2099-12-01", "2100-01-01"},
                                                                  {"2026-01-01", "2029-01-01"},
                                                                  {"2000-01-01", "2099-12-31"}};
    for (const auto &[from, to] : refused)
        QVERIFY2(!f.call(QStringLiteral("chessboard"), {Param::date(day(from)), Param::date(day(to))}).ok, from);
    // One report for each refused range, so m_failures has the same order as the list and can be
    // read by index.
    QCOMPARE(m_failures.size(), refused.size());
    QVERIFY2(m_failures[0].error.message.contains(QStringLiteral("2000-2099")), qPrintable(m_failures[0].error.message));
    QVERIFY2(m_failures[3].error.message.contains(QStringLiteral("трёх лет")), qPrintable(m_failures[3].error.message));
    const auto board = f.call(QStringLiteral("chessboard"), {Param::date(day("2097-01-01")), Param::date(day("2099-12-31"))});
    QVERIFY(board.ok);
    const db::ResultSet &cells = board.first();
    // daysTo leaves out the last day, hence the 1. None of 2097, 2098 and 2099 is a leap year, so
    // the board has 3 * 365 = 1095 days.
    const int days = int(day("2097-01-01").daysTo(day("2099-12-31"))) + 1;
    QCOMPARE(days, 1095);
    // One cell for each room and day: 2 * 1095 = 2190.
    QCOMPARE(cells.size(), 2 * days);
    // The cells run through one room's days before the next room's, so index 1094 is the last day
    // of room 101. The stay that ends there at noon must still count as one taken bed.
    QCOMPARE(cells.value(days - 1, QStringLiteral("curdate")).toDate(), day("2099-12-31"));
    QCOMPARE(cells.value(days - 1, QStringLiteral("zanmest")).toInt(), 1);
}

// A two-bed room with a stay A on the 2nd to 5th (noons counted), a stay B on the 5th to
// 8th and a line of one bed on the 8th to 10th: two beds are taken on the 5th and the 8th,
// one on the other days from the 2nd to the 10th.
void RefusalsTest::sweepFindsThePeak_data()
{
    QTest::addColumn<QString>("ttz");
    QTest::addColumn<QString>("ttv");
    QTest::addColumn<QString>("neperesek");
    // The period holds one noon, that of the 5th, when A leaves and B is already in. Both beds are
    // taken, so the guest does not fit.
    QTest::newRow("over the 5th") << "2026-03-04 14:00:00" << "2026-03-05 12:00:00" << "0";
    // Holds the noons of the 6th and 7th, when B alone is there. Starting two hours after the noon
    // of the 5th keeps that full day out.
    QTest::newRow("the 6th and 7th") << "2026-03-05 14:00:00" << "2026-03-07 12:00:00" << "1";
    // One day longer than the row above. The noon of the 8th, shared by B and the line, is enough
    // to refuse the whole period.
    QTest::newRow("from the 6th over the 8th") << "2026-03-05 14:00:00" << "2026-03-08 12:00:00" << "0";
    QTest::newRow("the 9th to the 12th") << "2026-03-08 14:00:00" << "2026-03-12 12:00:00" << "1";
    QTest::newRow("the whole month") << "2026-02-28 14:00:00" << "2026-03-31 12:00:00" << "0";
    // Ends one second before the noon of the 2nd, so its last noon is that of the 1st, before A's
    // first.
    QTest::newRow("before all") << "2026-02-01 14:00:00" << "2026-03-02 11:59:59" << "1";
    // Nearly a full day long, yet it holds no noon, so the full 5th does not count against it.
    QTest::newRow("between two noons on the 5th") << "2026-03-05 12:00:01" << "2026-03-06 11:59:59" << "1";
}

void RefusalsTest::sweepFindsThePeak()
{
    QFETCH(QString, ttz);
    QFETCH(QString, ttv);
    QFETCH(QString, neperesek);
    // A arrives on the 1st after noon, so its first noon is that of the 2nd. B arrives on the 4th
    // at 18:00 and counts from the 5th, which makes the 5th the first full day.
    f.stay(f.guest(QStringLiteral("А")), at("2026-03-01 14:00:00"), at("2026-03-05 12:00:00"), QStringLiteral("1"),
           QStringLiteral("102"));
    f.stay(f.guest(QStringLiteral("Б")), at("2026-03-04 18:00:00"), at("2026-03-08 12:00:00"), QStringLiteral("1"),
           QStringLiteral("102"));
    f.line(f.booker(), at("2026-03-07 14:00:00"), at("2026-03-10 12:00:00"), QStringLiteral("1"), QStringLiteral("102"), 1);
    const auto a = settle(f.guest(), ttz, ttv, QStringLiteral("102"));
    // The judgement is about beds, so no row may be turned down for its values or its guest. A new
    // guest without other stays is used for that reason.
    QCOMPARE(a.first().value(0, QStringLiteral("otkat")).toInt(), 0);
    QCOMPARE(a.first().value(0, QStringLiteral("neperesek")).toString(), neperesek);
}

void RefusalsTest::impossibleVouchersRefused_data()
{
    QTest::addColumn<QString>("ddp");
    QTest::addColumn<QString>("ddo");
    QTest::addColumn<QString>("ttp");
    QTest::addColumn<QString>("tto");
    QTest::addColumn<int>("ntip");
    QTest::addColumn<QString>("price");
    // A valid set, the same period as in voucher(). Most rows change one value of it, so that
    // value alone can be the cause of the refusal.
    const QString d0 = QStringLiteral("2026-07-01"), d1 = QStringLiteral("2026-07-10");
    const QString t0 = QStringLiteral("2026-07-01 14:00:00"), t1 = QStringLiteral("2026-07-11 12:00:00");
    const QString price = QStringLiteral("100.00");
    // An empty string stands for a missing value; the test sends it as NULL.
    QTest::newRow("no arrival date") << QString() << d1 << t0 << t1 << 14 << price;
    QTest::newRow("no departure date") << d0 << QString() << t0 << t1 << 14 << price;
    QTest::newRow("no arrival") << d0 << d1 << QString() << t1 << 14 << price;
    QTest::newRow("no departure") << d0 << d1 << t0 << QString() << 14 << price;
    // Only the dates are swapped here and only the moments in the next row, since the procedures
    // take both pairs and either can be the wrong way round.
    QTest::newRow("departure date before arrival") << d1 << d0 << t0 << t1 << 14 << price;
    QTest::newRow("departure before arrival") << d0 << d1 << t1 << t0 << 14 << price;
    QTest::newRow("zero arrival date") << "0000-00-00" << d1 << t0 << t1 << 14 << price;
    QTest::newRow("zero arrival") << d0 << d1 << "0000-00-00 00:00:00" << t1 << 14 << price;
    QTest::newRow("zero day") << d0 << "2026-07-00" << t0 << t1 << 14 << price;
    QTest::newRow("negative price") << d0 << d1 << t0 << t1 << 14 << "-0.01";
    QTest::newRow("unknown type") << d0 << d1 << t0 << t1 << 99 << price;
    // 0 is sent as NULL, so this is a voucher without a type, not one of type 0.
    QTest::newRow("no type") << d0 << d1 << t0 << t1 << 0 << price;
    // Dates and moments agree with each other, which leaves the year as the only thing wrong.
    QTest::newRow("year 1025") << "1025-06-01" << "1025-06-10" << "1025-06-01 14:00:00" << "1025-06-11 12:00:00" << 14
                               << price;
    QTest::newRow("year 0001") << "0001-06-01" << d1 << "0001-06-01 14:00:00" << t1 << 14 << price;
    QTest::newRow("departure in 2100") << d0 << "2100-07-10" << t0 << "2100-07-11 12:00:00" << 14 << price;
    QTest::newRow("departure in 9999") << d0 << "9999-07-10" << t0 << "9999-07-11 12:00:00" << 14 << price;
    QTest::newRow("arrival moment decades before its date")
        << "2072-07-01" << "2072-07-10" << "1999-07-01 14:00:00" << "2072-07-11 12:00:00" << 14 << price;
    // The first moment of the second day after the date. The valid set shows what is still
    // accepted on the departure side: a date of the 10th with a moment on the 11th at noon.
    QTest::newRow("arrival moment two days after its date") << d0 << d1 << "2026-07-03 00:00:00" << t1 << 14 << price;
    // One second before the departure date begins. With the next row it marks both ends of what a
    // departure moment may be for the 10th: not before that day and not as late as the 12th.
    QTest::newRow("departure moment before its date") << d0 << d1 << t0 << "2026-07-09 23:59:59" << 14 << price;
    QTest::newRow("departure moment two days after its date") << d0 << d1 << t0 << "2026-07-12 00:00:00" << 14 << price;
}

// newputzaseltr answers "nothing stored" (newzasel 0) and never an instruction to extend a
// stay; editputtr, which has no answer, fails; nothing is stored or changed.
void RefusalsTest::impossibleVouchersRefused()
{
    QFETCH(QString, ddp);
    QFETCH(QString, ddo);
    QFETCH(QString, ttp);
    QFETCH(QString, tto);
    QFETCH(int, ntip);
    QFETCH(QString, price);
    auto text = [](const QString &s) { return s.isEmpty() ? Param::null() : Param::text(s); };
    const qint64 g = f.guest();
    // A stay the zero arrival date would reach.
    f.stay(g, at("2026-06-20 14:00:00"), at("2026-06-25 12:00:00"), QStringLiteral("1"), QStringLiteral("101"));
    // The same values follow a guest's nid in newputzaseltr and a voucher's nid in editputtr, so
    // both are judged on identical input. The number differs from the one voucher() writes, so a
    // change that went through would be seen.
    const Params values = {Param::text(QStringLiteral("Б-2")), text(ddp), text(ddo), text(ttp), text(tto),
                           ntip ? Param::integer(ntip) : Param::null(), Param::integer(1), Param::text(price)};
    const auto fresh = f.call(QStringLiteral("newputzaseltr"), Params{Param::integer(g)} + values);
    QVERIFY(fresh.ok);
    // The exact column list is compared, so an answer that carried the data for extending a stay
    // would fail even with newzasel at 0.
    QCOMPARE(fresh.first().columns,
             (QStringList{QStringLiteral("newzasel"), QStringLiteral("nerror"), QStringLiteral("cerror")}));
    QCOMPARE(fresh.first().value(0, QStringLiteral("newzasel")).toInt(), 0);
    QCOMPARE(fresh.first().value(0, QStringLiteral("nerror")).toInt(), 1644);
    QVERIFY(fresh.first().value(0, QStringLiteral("cerror")).toString().startsWith(QStringLiteral("Неверные даты")));
    // All three tables must be empty, so a refusal that came after some of the inserts and was not
    // undone would show here.
    QCOMPARE(f.count(QStringLiteral("SELECT (SELECT COUNT(*) FROM putevki) + (SELECT COUNT(*) FROM ludiput) + "
                                    "(SELECT COUNT(*) FROM priot)")),
             0);

    // Made after the count above, which expects no vouchers at all. That it is accepted also shows
    // that the refusal did not block the guest.
    const qint64 v = voucher(g);
    QVERIFY(v > 0);
    QVERIFY(!f.call(QStringLiteral("editputtr"), Params{Param::integer(v)} + values).ok);
    // The one report is editputtr's; the refused newputzaseltr is an answer and must not add a
    // second.
    QCOMPARE(m_failures.size(), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki WHERE cnomer = 'А-1' AND ddp = '2026-07-01' AND "
                                    "ddo = '2026-07-10' AND ttp = '2026-07-01 14:00:00' AND tto = '2026-07-11 12:00:00' "
                                    "AND ntip = 14 AND price = 1234.56")),
             1);
}

// Zero dates as a birth date, a booking's date and an actual arrival, and actual moments of
// other centuries: refused, nothing stored.
void RefusalsTest::zeroDatesRefused()
{
    const QString zero = QStringLiteral("0000-00-00");
    QVERIFY(!f.call(QStringLiteral("ktobron"), {Param::text(QStringLiteral("ЁЖИКОВ")), Param::text(QStringLiteral("ИВАН")),
                                                Param::text(QStringLiteral("ИВАНОВИЧ")), Param::text(zero)})
                 .ok);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ktobron")), 0);
    // The day is zero but the year and month are real, unlike the birth date tried above. The loop
    // fills the 15 arguments that follow, the first with 0 and the rest with NULL.
    Params guest = {Param::text(QStringLiteral("ЁЖИКОВ")), Param::text(QStringLiteral("ИВАН")),
                    Param::text(QStringLiteral("ИВАНОВИЧ")), Param::text(QStringLiteral("1970-02-00"))};
    for (int i = 0; i < 15; ++i)
        guest << (i == 0 ? Param::integer(0) : Param::null());
    QVERIFY(!f.call(QStringLiteral("ludi"), guest).ok);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ludi")), 0);
    QCOMPARE(m_failures.size(), 2);

    const qint64 b = f.booker();
    // The zero date is put in turn into the first date and each of the two optional ones, with the
    // other dates valid, so each argument has to be checked by itself.
    for (const Params &dates : {Params{Param::text(zero), Param::text(QStringLiteral("2026-07-03")), Param::null(), Param::null()},
                                Params{Param::text(QStringLiteral("2026-07-01")), Param::text(QStringLiteral("2026-07-03")),
                                       Param::text(zero), Param::null()},
                                Params{Param::text(QStringLiteral("2026-07-01")), Param::text(QStringLiteral("2026-07-03")),
                                       Param::null(), Param::text(zero)}}) {
        const auto a = f.call(QStringLiteral("bronirtr"), {Param::integer(b), dates[0], dates[1], Param::integer(1),
                                                           Param::text(QStringLiteral("1")),
                                                           Param::text(QStringLiteral("102")), dates[2], dates[3]});
        QCOMPARE(a.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
        QVERIFY(a.first().value(0, QStringLiteral("lid")).isNull());
    }
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM bronir")), 0);

    // A valid row to change. Its arrival is what the final count looks for after the refused
    // edits.
    QVERIFY(f.admin().exec(QStringLiteral("INSERT INTO priot (nid, ttpf, ttof) VALUES (1, '2026-07-01 14:00:00', "
                                          "'2026-07-05 12:00:00')")).ok);
    // LAST_INSERT_ID() belongs to the connection that made the insert, so this is right only while
    // count asks over the admin connection and no other statement inserts in between.
    const qint64 row = f.count(QStringLiteral("SELECT LAST_INSERT_ID()"));
    // Each wrong arrival comes with a valid departure. The list has zero parts, far centuries and
    // the last day before 2000.
    for (const char *moment : {"0000-00-00 00:00:00", "2026-07-00 10:00:00", "1025-07-01 10:00:00",
                               "1999-12-31 10:00:00", "0001-07-01 10:00:00"}) {
        const auto a = f.call(QStringLiteral("edit_priot"), {Param::integer(row), Param::text(QString::fromLatin1(moment)),
                                                             Param::text(QStringLiteral("2026-07-05 12:00:00"))});
        QCOMPARE(a.first().value(0, QStringLiteral("success")).toInt(), 0);
        QCOMPARE(a.first().value(0, QStringLiteral("nerror")).toInt(), 1644);
    }
    // Here the arrival is valid and the departure wrong, starting from the first day after 2099.
    for (const char *moment : {"2100-01-01 10:00:00", "9999-12-31 10:00:00"}) {
        const auto a = f.call(QStringLiteral("edit_priot"), {Param::integer(row), Param::text(QStringLiteral("2026-07-01 14:00:00")),
                                                             Param::text(QString::fromLatin1(moment))});
        QCOMPARE(a.first().value(0, QStringLiteral("success")).toInt(), 0);
    }
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM priot WHERE ttpf = '2026-07-01 14:00:00'")), 1);
}

// Another session holds the room (or the voucher) for longer than any try waits, with the
// server's own lock wait of 50 s in force: every call answers within about ten seconds, as
// it answers an error, and stores nothing.
// A session's own lock wait is the longest the procedures wait for a lock, never longer than
// their own: one row at the server's wait of 50 s shows the procedures' bound (five tries of
// at most 2 s each); the others answer the same way without waiting, with the session's wait
// at 0, since every such routine shares that bound (sameTriesAndWait).
void RefusalsTest::heldLockAnsweredSoon_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("sessionWait"); // seconds; 50 is the server's own
    QTest::newRow("zaseltr, the server's wait") << "zaseltr" << 50;
    QTest::newRow("bronirtr, no wait") << "bronirtr" << 0;
    QTest::newRow("editputtr, no wait") << "editputtr" << 0;
}

void RefusalsTest::heldLockAnsweredSoon()
{
    QFETCH(QString, procedure);
    QFETCH(int, sessionWait);
    const qint64 g = f.guest(), b = f.booker(), v = voucher(g);
    auto lockWait = [this] {
        return f.desk().exec(QStringLiteral("SELECT @@innodb_lock_wait_timeout AS n")).first().value(0, QStringLiteral("n")).toInt();
    };
    // Makes sure the session starts from the server's 50 s. With a shorter wait set elsewhere, the
    // first row could pass without the procedure having lowered anything.
    QCOMPARE(lockWait(), 50);
    QVERIFY(f.desk().exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = ?"), {Param::integer(sessionWait)}).ok);
    QCOMPARE(lockWait(), sessionWait);
    db::Connection &other = f.admin();
    // The transaction stays open on the admin session, so both row locks last until the ROLLBACK
    // below. Room and voucher are locked together because the procedures of the data rows wait for
    // one or the other.
    QVERIFY(other.exec(QStringLiteral("START TRANSACTION")).ok);
    QVERIFY(other.exec(QStringLiteral("SELECT nmest FROM korpus WHERE ckomn = '101' FOR UPDATE")).ok);
    QVERIFY(other.exec(QStringLiteral("SELECT nid FROM putevki WHERE nid = ? FOR UPDATE"), {Param::integer(v)}).ok);

    QElapsedTimer clock;
    clock.start();
    db::QueryResult a;
    if (procedure == QLatin1String("zaseltr"))
        a = settle(g, QStringLiteral("2026-08-01 14:00:00"), QStringLiteral("2026-08-05 12:00:00"));
    else if (procedure == QLatin1String("bronirtr"))
        a = book(b, QStringLiteral("2026-08-01"), QStringLiteral("2026-08-04"), 1);
    else
        a = f.call(QStringLiteral("editputtr"),
                   {Param::integer(v), Param::text(QStringLiteral("Б-2")), Param::text(QStringLiteral("2026-07-01")),
                    Param::text(QStringLiteral("2026-07-10")), Param::text(QStringLiteral("2026-07-01 14:00:00")),
                    Param::text(QStringLiteral("2026-07-11 12:00:00")), Param::integer(14), Param::integer(1),
                    Param::text(QStringLiteral("10.00"))});
    const qint64 waited = clock.elapsed();
    // Comes before the checks, since a failed one leaves the test at once and would leave the
    // locks in place.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")).ok);
    // Five tries of 2 s make about 10 s. The limit of 20 s leaves room for a slow machine and is
    // still well under a single wait of 50 s.
    QVERIFY2(waited < 20000, qPrintable(QStringLiteral("answered after %1 ms").arg(waited)));
    if (procedure != QLatin1String("editputtr")) {
        QVERIFY(a.ok);
        QCOMPARE(a.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("0"));
        // 1205 is the server's lock wait timeout. The caller gets it apart from 1644, so a busy
        // room can be told from a refusal by the rules.
        QCOMPARE(a.first().value(0, QStringLiteral("nerror")).toInt(), 1205);
        QVERIFY(!a.first().value(0, QStringLiteral("cerror")).toString().isEmpty());
    } else {
        // editputtr has no answer row to put the number in, so the same 1205 arrives as the call's
        // error.
        QVERIFY(!a.ok);
        QCOMPARE(a.error.number, 1205);
    }
    QCOMPARE(f.count(QStringLiteral("SELECT (SELECT COUNT(*) FROM zasel) + (SELECT COUNT(*) FROM bronir)")), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM putevki WHERE cnomer = 'А-1'")), 1);
    // The session keeps its own wait for its other statements.
    QCOMPARE(lockWait(), sessionWait);
}

// A call interrupted while it waits for a room (on a cluster: another server's commit
// overtook it) is not answered as a refusal with its cause: the error goes to the caller,
// whose gateway sends a call that a cluster interrupted again, and nothing is stored.
void RefusalsTest::interruptedCallPassedOn_data()
{
    QTest::addColumn<QString>("procedure");
    for (const char *procedure : {"bronirtr", "edit_bronirtr", "zaseltr", "editzaseltr", "movezaseltr"})
        QTest::newRow(procedure) << procedure;
}

void RefusalsTest::interruptedCallPassedOn()
{
    QFETCH(QString, procedure);
    const qint64 g = f.guest(), b = f.booker();
    // The stay and the line are both in 102, while the calls below ask for 101, so each change has
    // a real move to make and would alter the rows if it went through.
    const qint64 own = f.stay(g, at("2026-08-01 14:00:00"), at("2026-08-05 12:00:00"), QStringLiteral("1"),
                              QStringLiteral("102"));
    const qint64 line = f.line(b, at("2026-09-01 14:00:00"), at("2026-09-03 12:00:00"), QStringLiteral("1"),
                               QStringLiteral("102"), 1);
    const auto rows = [this] {
        return f.count(QStringLiteral("SELECT COUNT(*) + SUM(ttv) FROM zasel")) +
               f.count(QStringLiteral("SELECT COUNT(*) + SUM(ttk) + SUM(nmest) FROM bronir"));
    };
    const qint64 before = rows();
    const qint64 newcomer = f.guest(QStringLiteral("ПЕТРОВ"));
    // Read before the call starts, because the desk session is busy from then on. It names the
    // session to watch and to interrupt.
    const qint64 session =
        f.desk().exec(QStringLiteral("SELECT CONNECTION_ID() AS n")).first().value(0, QStringLiteral("n")).toLongLong();
    db::Connection &other = f.admin();
    QVERIFY(other.exec(QStringLiteral("START TRANSACTION")).ok);
    // Locks the whole building, not just 101, so the call has to wait whichever of its rooms it
    // asks for first.
    QVERIFY(other.exec(QStringLiteral("SELECT nmest FROM korpus WHERE ckorp = '1' FOR UPDATE")).ok);

    const QString room = QStringLiteral("101");
    db::QueryResult a;
    // The call blocks on the locks, so it needs a thread of its own while this one watches and
    // interrupts it. Until the join, the main thread uses the admin session only and leaves the
    // result alone.
    std::thread caller([&] {
        if (procedure == QLatin1String("bronirtr"))
            a = book(b, QStringLiteral("2026-07-01"), QStringLiteral("2026-07-04"), 1);
        else if (procedure == QLatin1String("edit_bronirtr"))
            a = f.call(procedure, {Param::integer(line), Param::null(), Param::text(QStringLiteral("2026-09-01")),
                                   Param::text(QStringLiteral("2026-09-02")), Param::integer(1),
                                   Param::text(QStringLiteral("1")), Param::text(room), Param::null(), Param::null()});
        else if (procedure == QLatin1String("zaseltr"))
            a = settle(newcomer, QStringLiteral("2026-07-01 14:00:00"), QStringLiteral("2026-07-04 12:00:00"));
        else if (procedure == QLatin1String("editzaseltr"))
            a = f.call(procedure, {Param::integer(own), Param::text(QStringLiteral("2026-08-01 14:00:00")),
                                   Param::text(QStringLiteral("2026-08-04 12:00:00")), Param::text(QStringLiteral("1")),
                                   Param::text(room), Param::integer(0)});
        else
            a = f.call(procedure, {Param::integer(own), Param::text(QStringLiteral("2026-08-03 10:00:00")),
                                   Param::text(QStringLiteral("1")), Param::text(room), Param::integer(1)});
    });
    // Interrupted while it waits for the rooms the other session holds.
    bool waiting = false;
    // At most 500 rounds with 10 ms of sleep, about 5 s and the time of the queries. That is less
    // than the 10 s or so that a procedure goes on trying.
    for (int i = 0; i < 500 && !waiting; ++i) {
        // The interruption must hit the locking SELECT itself. Sent too early, it could find the
        // session idle or in another statement and would not test the wait.
        waiting = other.exec(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                                            "WHERE ID = ? AND INFO LIKE '%FROM korpus%FOR UPDATE'"),
                             {Param::integer(session)}).first().value(0, QStringLiteral("n")).toInt() > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // KILL QUERY stops the running statement and keeps the connection. It is skipped when the wait
    // was not seen, and the test then fails on killed.
    const bool killed = waiting && other.exec(QStringLiteral("KILL QUERY %1").arg(session)).ok;
    // Joined before any check: a QVERIFY that returned with the thread still running would destroy
    // a joinable std::thread, which ends the program. The locks are released only after this, so
    // the call cannot succeed by a later try.
    caller.join();
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")).ok);
    QVERIFY(killed);
    QVERIFY2(!a.ok, "answered with the error as its cause");
    // 1317 is the server's number for an interrupted query. The retry is meant for deadlocks and
    // lock timeouts, so this error must come out unchanged.
    QCOMPARE(a.error.number, 1317);
    QCOMPARE(rows(), before);
}

// Every routine that locks rows in a transaction of its own makes the same bounded attempts:
// at most five, each waiting at most 2 s for a lock, with the session's own wait given back.
// MariaDB cannot share a handler between routines, so each spells the retry out.
void RefusalsTest::sameTriesAndWait()
{
    // Picks the routines by what they contain, not by name, so a new one that opens a transaction
    // and locks rows is checked without being listed here.
    const auto r = f.admin().exec(QStringLiteral(
        "SELECT ROUTINE_NAME AS name, ROUTINE_DEFINITION AS body FROM information_schema.ROUTINES "
        "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_DEFINITION LIKE '%START TRANSACTION%' "
        "AND (ROUTINE_DEFINITION LIKE '%FOR UPDATE%' OR ROUTINE_DEFINITION LIKE '%CALL lock_room%')"));
    QVERIFY(r.ok);
    const QRegularExpression wait(QStringLiteral("innodb_lock_wait_timeout\\s*=\\s*LEAST\\(v_wait,\\s*(\\d+)\\)"));
    // Catches the bound in either way of writing it, "v_try >= 5" to give up or "v_try < 5" to go
    // on.
    const QRegularExpression tries(QStringLiteral("v_try\\s*(?:>=|<)\\s*(\\d+)"));
    // Each attempt counted, deadlocks and lock timeouts tried again, the session's wait given
    // back after the last attempt and, where an error goes on to the caller, on the way out.
    const QList<QRegularExpression> spelledOut = {
        QRegularExpression(QStringLiteral("DECLARE v_wait INT DEFAULT @@SESSION\\.innodb_lock_wait_timeout;")),
        QRegularExpression(QStringLiteral("SET v_try = v_try \\+ 1")),
        QRegularExpression(QStringLiteral("EXIT HANDLER FOR 1213, 1205")),
        QRegularExpression(QStringLiteral("END REPEAT;\\s+SET SESSION innodb_lock_wait_timeout = v_wait;"))};
    // The spaces are matched literally, so a routine whose handler is laid out in another way
    // fails although it does the same.
    const QRegularExpression passedOn(QStringLiteral("EXIT HANDLER FOR SQLEXCEPTION BEGIN SET SESSION "
                                                     "innodb_lock_wait_timeout = v_wait; RESIGNAL; END;"));
    // Faults are gathered over all the routines and reported together, so one run shows everything
    // that has to be changed.
    QStringList names, faults;
    for (int i = 0; i < r.first().size(); ++i) {
        const QString name = r.first().value(i, QStringLiteral("name")).toString();
        const QString body = r.first().value(i, QStringLiteral("body")).toString();
        names << name;
        // Gives the number from each place the pattern matches, in order, so that a second and
        // different value in the same body is not overlooked.
        auto numbers = [&body](const QRegularExpression &pattern) {
            QStringList found;
            for (const QRegularExpressionMatch &m : pattern.globalMatch(body))
                found << m.captured(1);
            return found;
        };
        // Exactly one lowering of the wait, to 2, is accepted. A body with none gives an empty
        // list and a body with two gives "2,2", and both are faults.
        if (numbers(wait) != QStringList{QStringLiteral("2")})
            faults << name + QStringLiteral(": wait ") + numbers(wait).join(QLatin1Char(','));
        const QStringList bounds = numbers(tries);
        // Any number of comparisons is allowed as long as each is with 5. "5,5" passes, while
        // "5,3" has one 5 among two and is reported, as is a body with no bound.
        if (bounds.isEmpty() || bounds.count(QStringLiteral("5")) != bounds.size())
            faults << name + QStringLiteral(": tries ") + bounds.join(QLatin1Char(','));
        for (const QRegularExpression &part : spelledOut)
            if (!body.contains(part))
                faults << name + QStringLiteral(": no ") + part.pattern();
        // Applies only where an error is passed on. Leaving through RESIGNAL skips the line after
        // END REPEAT, so the handler itself must give the session's wait back.
        if (body.contains(QStringLiteral("RESIGNAL")) && !body.contains(passedOn))
            faults << name + QStringLiteral(": an error passed on keeps the lowered wait");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // Guards the query above: a routine that no longer matched its conditions would drop out
    // unnoticed, with none of its rules checked. Names are required here, but further ones are
    // allowed.
    for (const char *routine : {"zaseltr_logged", "editzaseltr_logged", "movezaseltr_logged", "bronirtr_logged",
                                "edit_bronirtr_logged", "_bronirtr_logged",
                                "newputzaseltr", "existputzaseltr", "editputtr", "deleteputtr", "delete_ludi", "delete_ktobron"})
        QVERIFY2(names.contains(QLatin1String(routine)), routine);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(RefusalsTest)
#include "test_procedures_refusals.moc"
