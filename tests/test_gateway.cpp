// The database gateway against the private server: bound parameters, NULLs, dates and
// moments, several result sets, errors, and the schema script.
#include "testsupport.h"

#include "core/connect.h"
#include "core/errlog.h"
#include "core/proc_cs.h"

#include <QElapsedTimer>
#include <QThread>

#include <QtTest>

#include <optional>

using db::Param;

// Runs a Qt Test suite that sends SQL through db::Connection to a live server and checks both the
// returned results and what the server really stored. The framework calls init and cleanup around
// each test function and each data row, so a case starts on its own database with an open admin
// connection, m_c. Tests that need the program's restricted account open a second connection,
// desk, and then use m_c as the outside observer or as the session that kills or blocks it.
// Failures go to a process-wide handler: exec reports to it and tryExec does not, so tests count
// its calls to prove what was or was not reported.
class GatewayTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hostileTextsRoundTrip();
    void textColumnsOfEveryRowAsStored();
    void likePatternMatchesOnlyWhatContainsIt();
    void typedNulls();
    void datesAndMomentsRoundTrip();
    void severalResultSets();
    void failingStatementReportsServerError();
    void schemaLoadsTwice();
    void deskAccountIsLimited();
    void transactionCommitsOrRollsBack_data();
    void transactionCommitsOrRollsBack();
    void oneTransactionAtATime();
    void lostConnectionOpensAgainOutsideATransaction();
    void lostStatementSentAgainOnlyWhenItDidNotRun_data();
    void lostStatementSentAgainOnlyWhenItDidNotRun();
    void deskSessionOnEveryConnection();
    void successWithAnErrorFails();
    void failedLoadSentAgainOnAFreshSession_data();
    void failedLoadSentAgainOnAFreshSession();

private:
    // Declared before the connection so that member destruction, which runs in reverse, closes the
    // connection while its database still exists. cleanup keeps the same order by hand.
    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_c;
};

// Shared by the round-trip test and the LIKE test. The second one expects exactly one match per
// text, so a new entry must not contain another entry or be contained in one.
static const QStringList hostileTexts{
    QStringLiteral("О'БРАЙЕН"),  QStringLiteral("back\\slash"), QStringLiteral("100%"),
    QStringLiteral("a_b"),       QStringLiteral("ЁЛКИН-ПАЛКИН"), QStringLiteral("смайл 😀 конец"),
    QStringLiteral("'); DROP TABLE ktobron; --"), QStringLiteral("\"двойные\"")};

// A failed check here makes Qt Test skip the test function, so the tests use m_c without testing
// it for null.
void GatewayTest::init()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    m_c = m_db->connectAdmin();
    QVERIFY(m_c);
}

// The connection goes before the database it is opened on. The handler is cleared because tests
// install lambdas that capture their local variables by reference, and those variables are gone
// once the test function has returned.
void GatewayTest::cleanup()
{
    m_c.reset();
    m_db.reset();
    db::setFailureHandler({});
}

void GatewayTest::hostileTextsRoundTrip()
{
    // The texts travel only as bound values, so the quote in the third last group of characters or
    // the DROP TABLE text can never become part of the statement. They are inserted without a nid,
    // and reading back by nid relies on it growing with the inserts.
    for (const QString &text : hostileTexts)
        QVERIFY(m_c->exec(QStringLiteral("INSERT INTO ktobron (cfam) VALUES (?)"), {Param::text(text)}).ok);
    const auto r = m_c->exec(QStringLiteral("SELECT cfam FROM ktobron ORDER BY nid"));
    QVERIFY(r.ok);
    QCOMPARE(r.first().size(), hostileTexts.size());
    // The column is selected as cfam and asked for as CFAM, which also holds the lookup by name to
    // ignoring case.
    for (int i = 0; i < hostileTexts.size(); ++i)
        QCOMPARE(r.first().value(i, QStringLiteral("CFAM")).toString(), hostileTexts[i]);

    // A long text arrives in several pieces; a character may straddle two of them.
    const QString note = QStringLiteral("Ж").repeated(3001) + QStringLiteral("😀") + QStringLiteral("конец");
    // In UTF-8 the 3001 two-byte letters take 6002 bytes, the emoji four more and the last word
    // ten, 6016 in total. The emoji is also two UTF-16 units in a QString, so joining pieces
    // wrongly would damage it in either encoding.
    QVERIFY(m_c->exec(QStringLiteral("INSERT INTO ludi (cfam, prim) VALUES ('X', ?)"), {Param::text(note)}).ok);
    QCOMPARE(m_c->exec(QStringLiteral("SELECT prim FROM ludi")).first().value(0, QStringLiteral("prim")).toString(),
             note);
}

// Rows written with bound parameters on two connections by turns, then read on both, on a
// desk connection and by the command-line client: every text of every row as written, byte
// for byte on the server (HEX), NULL as NULL. Texts of different lengths follow each other,
// so that a value read into a buffer that still holds a longer one shows.
void GatewayTest::textColumnsOfEveryRowAsStored()
{
    auto other = m_db->connectAdmin();
    auto desk = m_db->connectDesk();
    QVERIFY(other && desk);
    // Null and empty are different values here: the null QString becomes NULL through param below,
    // while QStringLiteral("") is sent as an empty text. Qt compares the two as equal, so later
    // checks have to ask isNull as well.
    const QString kNull; // a null QString: NULL
    struct Row {
        QString ckorp, ckomn, kem, prim;
    };
    // The lengths in prim swing on purpose: 10000 bytes of UTF-8 in the first row, then NULL, then
    // empty, then a 14-byte word, then 4095 bytes. Reordering the rows would weaken the check for
    // leftovers of a longer value.
    const QVector<Row> rows{
        {QStringLiteral("1"), QStringLiteral("ЖЖЖЖЖ"), QStringLiteral("ОВД Центрального района"), QStringLiteral("Ж").repeated(5000)},
        {QStringLiteral("Корп"), QStringLiteral("2Б"), kNull, kNull},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("ЁЁ"), QStringLiteral("Люкс"), QStringLiteral("x"), QStringLiteral("коротко")},
        {QStringLiteral("12345"), QStringLiteral("7"), kNull, QStringLiteral("a").repeated(4095)},
        {QStringLiteral("Б"), QStringLiteral("😀101"), QStringLiteral("ГУ МВД"), kNull},
    };
    const auto param = [](const QString &text) { return text.isNull() ? Param::null() : Param::text(text); };
    // Even indexes write on m_c and odd ones on the other connection. bronir gets nid i + 1
    // explicitly while ludi numbers its own rows, so the join below pairs them only because the
    // database is fresh and exactly one ludi row is added per turn.
    for (int i = 0; i < rows.size(); ++i) {
        db::Connection &c = i % 2 ? *other : *m_c;
        const Row &r = rows[i];
        // The null QDate at the end must arrive as NULL in ddso, which is checked on reading. ddn
        // runs from 2016-03-01 to 2016-03-06, so a row read out of place shows in its date too.
        QVERIFY(c.exec(QStringLiteral("INSERT INTO bronir (nid, ddn, ckorp, ckomn, nmest, ddso) VALUES (?, ?, ?, ?, ?, ?)"),
                       {Param::integer(i + 1), Param::date(QDate(2016, 3, 1 + i)), param(r.ckorp), param(r.ckomn),
                        Param::integer(i), Param::date(QDate())})
                    .ok);
        QVERIFY(c.exec(QStringLiteral("INSERT INTO ludi (cfam, kem, prim) VALUES (?, ?, ?)"),
                       {param(r.ckomn), param(r.kem), param(r.prim)})
                    .ok);
    }
    // Gives what the server's HEX should return for the text's UTF-8 bytes: "Ж" becomes D096.
    // Upper case is needed because HEX answers in capitals and the comparison is exact.
    const auto hex = [](const QString &text) {
        return text.isNull() ? QString() : QString::fromLatin1(text.toUtf8().toHex().toUpper());
    };
    // The HEX columns are computed by the server, so they expose a wrong encoding that the same
    // mistake made on writing and on reading would hide. The order makes row i of the result
    // comparable with rows[i].
    const QString sql = QStringLiteral(
        "SELECT b.*, HEX(b.ckorp) AS hkorp, HEX(b.ckomn) AS hkomn, l.kem, l.prim, HEX(l.kem) AS hkem, "
        "HEX(l.prim) AS hprim FROM bronir b JOIN ludi l ON l.nid = b.nid ORDER BY b.rowid");
    for (db::Connection *c : {m_c.get(), other.get(), desk.get()}) {
        const db::QueryResult r = c->exec(sql);
        QVERIFY(r.ok);
        const db::ResultSet &set = r.first();
        QCOMPARE(set.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const Row &w = rows[i];
            const QString row = QStringLiteral("row %1").arg(i + 1);
            // Only the first entry names std::pair; the braces after it take their type from it.
            for (const auto &[column, text] : {std::pair{"ckorp", w.ckorp}, {"ckomn", w.ckomn}, {"kem", w.kem}, {"prim", w.prim}}) {
                const QVariant got = set.value(i, QString::fromLatin1(column));
                // Needed beside the text comparison, which would accept NULL for an empty text and
                // the reverse, because both turn into equal QStrings.
                QVERIFY2(got.isNull() == text.isNull(), qPrintable(row + u' ' + QString::fromLatin1(column)));
                QCOMPARE(got.toString(), text);
            }
            QCOMPARE(set.value(i, "hkorp").toString(), hex(w.ckorp));
            QCOMPARE(set.value(i, "hkomn").toString(), hex(w.ckomn));
            QCOMPARE(set.value(i, "hkem").toString(), hex(w.kem));
            QCOMPARE(set.value(i, "hprim").toString(), hex(w.prim));
            QCOMPARE(set.value(i, "nmest").toLongLong(), i);
            QCOMPARE(set.value(i, "ddn").toDate(), QDate(2016, 3, 1 + i));
            QVERIFY(set.value(i, "ddso").isNull());
        }
    }
    // The stored bytes as the command-line client sees them, apart from this gateway.
    QByteArray out;
    // Only ckorp and ckomn are asked for: no row holds NULL in them, so the client's own spelling
    // of NULL never has to be matched.
    QVERIFY(testdb::runAdminClient(qEnvironmentVariable("STEVARA_DB_SOCKET"), m_db->name(),
                                   "SELECT HEX(ckorp), HEX(ckomn) FROM bronir ORDER BY rowid;", &out));
    QStringList expected{QStringLiteral("HEX(ckorp)\tHEX(ckomn)")};
    for (const Row &w : rows)
        expected << hex(w.ckorp) + u'\t' + hex(w.ckomn);
    // The client prints a header line and then tab-separated values. Dropping empty parts removes
    // what follows the last newline but keeps the third row, whose two empty texts still leave a
    // line with a tab in it.
    QCOMPARE(QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts), expected);
}

void GatewayTest::likePatternMatchesOnlyWhatContainsIt()
{
    for (const QString &text : hostileTexts)
        QVERIFY(m_c->exec(QStringLiteral("INSERT INTO ktobron (cfam) VALUES (?)"), {Param::text(text)}).ok);
    // Near misses for the patterns. If the percent sign of "100%" were not escaped, '100 РУБЛЕЙ'
    // would match it; an unescaped underscore in "a_b" would match 'aXb'; and a collation that
    // weighs all emoji alike would take one smiling face for the other.
    m_c->exec(QStringLiteral("INSERT INTO ktobron (cfam) VALUES ('100 РУБЛЕЙ'), ('aXb'), ('смайл 🙂 конец')"));
    for (const QString &text : hostileTexts) {
        const auto r = m_c->exec(QStringLiteral("SELECT cfam FROM ktobron WHERE cfam LIKE ?"),
                                 {Param::text(db::containsPattern(text))});
        QVERIFY(r.ok);
        // One match means that the special characters were taken literally, and the text
        // comparison below shows that the match is the right row.
        QCOMPARE(r.first().size(), 1);
        QCOMPARE(r.first().value(0, QStringLiteral("cfam")).toString(), text);
    }
    const auto prefix = m_c->exec(QStringLiteral("SELECT cfam FROM ktobron WHERE cfam LIKE ?"),
                                  {Param::text(db::prefixPattern(QStringLiteral("100")))});
    // The prefix 100 fits "100%" and "100 РУБЛЕЙ", so here the added row must be found.
    QCOMPARE(prefix.first().size(), 2);
}

void GatewayTest::typedNulls()
{
    // Five ways to say nothing: an explicit null, a null date, a null moment, an invalid variant
    // and a variant that has a type but no value. They go into columns of different types, and all
    // must be stored as NULL and not as zero or an empty text.
    QVERIFY(m_c->exec(QStringLiteral("INSERT INTO putevki (cnomer, ddp, ttp, ntip, price) VALUES (?, ?, ?, ?, ?)"),
                      {Param::null(), Param::date(QDate()), Param::moment(QDateTime()),
                       Param::fromVariant(QVariant()), Param::fromVariant(QVariant(QMetaType(QMetaType::Double)))})
                .ok);
    const auto r = m_c->exec(QStringLiteral("SELECT cnomer, ddp, ttp, ntip, price FROM putevki"));
    QCOMPARE(r.first().size(), 1);
    for (const QString &column : r.first().columns)
        QVERIFY2(r.first().value(0, column).isNull(), qPrintable(column));
}

void GatewayTest::datesAndMomentsRoundTrip()
{
    // The moment has an afternoon hour and one-digit minutes and seconds, so a 12-hour clock or a
    // missing leading zero would show in the text compared below.
    const QDate day(2016, 1, 5);
    const QDateTime moment = wallClock(day, QTime(13, 5, 9));
    QVERIFY(m_c->exec(QStringLiteral("INSERT INTO putevki (ddp, ttp, ntip, price, lotrtalon) VALUES (?, ?, ?, ?, ?)"),
                      {Param::date(day), Param::moment(moment), Param::integer(14), Param::money(Money::fromKopecks(123456750)),
                       Param::fromVariant(true)})
                .ok);
    // CAST lets the server itself write out the stored moment. A shift of hours applied on sending
    // and undone on reading would pass the comparison of QDateTime values but not that of this
    // text.
    const auto r = m_c->exec(
        QStringLiteral("SELECT ddp, ttp, ntip, price, lotrtalon, CAST(ttp AS CHAR) AS ttptext FROM putevki"));
    QCOMPARE(r.first().value(0, QStringLiteral("ddp")).toDate(), day);
    QCOMPARE(r.first().value(0, QStringLiteral("ttp")).toDateTime(), moment);
    QCOMPARE(r.first().value(0, QStringLiteral("ttptext")).toString(), QStringLiteral("2016-01-05 13:05:09"));
    QCOMPARE(r.first().value(0, QStringLiteral("ntip")).toLongLong(), 14);
    // 123456750 kopecks are 1234567.50; comparing the text also shows that the last zero is kept
    // and that nothing was rounded on the way.
    QCOMPARE(r.first().value(0, QStringLiteral("price")).value<Money>().toText(), QStringLiteral("1234567.50"));
    QCOMPARE(r.first().value(0, QStringLiteral("lotrtalon")).toLongLong(), 1);
    // A moment that does not exist in a zone with daylight saving is still kept as written.
    const QDateTime gap = wallClock(QDate(2016, 3, 27), QTime(2, 30, 0));
    const auto echo = m_c->exec(QStringLiteral("SELECT CAST(? AS DATETIME) AS t"), {Param::moment(gap)});
    QCOMPARE(echo.first().value(0, QStringLiteral("t")).toDateTime(), gap);
}

void GatewayTest::severalResultSets()
{
    // DELIMITER is a command of the command-line client and not SQL the server knows, which is why
    // this script goes through runSql and not through exec.
    QVERIFY(m_db->runSql(QStringLiteral("DELIMITER //\nCREATE PROCEDURE three(IN d DATE)\nBEGIN\n"
                                        "  SELECT d AS day;\n  SELECT 1 AS a, 'x' AS b UNION ALL SELECT 2, 'y';\n"
                                        "  SELECT 'z' AS c FROM DUAL WHERE FALSE;\nEND//\n")));
    const auto r = m_c->exec(QStringLiteral("CALL three(?)"), {Param::date(QDate(2016, 2, 29))});
    QVERIFY(r.ok);
    // The server ends a CALL with a status of its own after the last SELECT; it must not be
    // counted as a fourth set.
    QCOMPARE(r.sets.size(), 3);
    QCOMPARE(r.sets[0].value(0, QStringLiteral("day")).toDate(), QDate(2016, 2, 29));
    QCOMPARE(r.sets[1].size(), 2);
    QCOMPARE(r.sets[1].value(1, QStringLiteral("b")).toString(), QStringLiteral("y"));
    // A set without rows still carries its column names, so callers can tell an empty answer from
    // no answer.
    QCOMPARE(r.sets[2].columns, QStringList{QStringLiteral("c")});
    QVERIFY(r.sets[2].isEmpty());
}

void GatewayTest::failingStatementReportsServerError()
{
    db::StatementFailure seen;
    int calls = 0;
    // The handler gets the failure only for the duration of the call, so it is copied out for the
    // checks that follow.
    db::setFailureHandler([&](const db::StatementFailure &f) {
        seen = f;
        ++calls;
    });
    const QString sql = QStringLiteral("SELECT nosuchcolumn FROM korpus WHERE ckorp = ?");
    // The statement must stay on the line directly below this one: the expected line is counted
    // from here, and even a comment put between the two would make the comparison fail.
    const int line = __LINE__ + 1;
    const auto r = m_c->exec(sql, {Param::text(QStringLiteral("1"))});
    QVERIFY(!r.ok);
    QCOMPARE(calls, 1);
    QCOMPARE(seen.error.number, 1054); // unknown column
    QVERIFY(seen.error.message.contains(QStringLiteral("nosuchcolumn")));
    QCOMPARE(seen.statement, sql);
    QCOMPARE(seen.line, line);
    QVERIFY(seen.module.contains(QStringLiteral("failingStatementReportsServerError")));
    // tryExec leaves the failure to its caller.
    QVERIFY(!m_c->tryExec(sql).ok);
    QCOMPARE(calls, 1);
    // A message in Russian comes whole, without padding.
    const auto refused = m_c->tryExec(QStringLiteral("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'отказ: мест нет'"));
    // 1644 is the number the server gives a SIGNAL that sets none itself. The message is compared
    // by its last 15 characters, the length of the Russian text, because a driver may put its own
    // prefix before it.
    QCOMPARE(refused.error.number, 1644);
    QCOMPARE(refused.error.message.right(15), QStringLiteral("отказ: мест нет"));
    QVERIFY(!refused.error.message.contains(QChar(0)));
}

void GatewayTest::schemaLoadsTwice()
{
    // This row is there to disappear: a count of zero after loading shows that the schema script
    // leaves no earlier data in the table.
    m_c->exec(QStringLiteral("INSERT INTO korpstat (ckorp, netag) VALUES ('1', 2)"));
    QVERIFY(m_db->loadFile(testdb::sourcePath(QStringLiteral("data/schema.sql"))));
    QVERIFY(m_db->loadFile(testdb::sourcePath(QStringLiteral("data/upgrade.sql"))));
    QCOMPARE(m_c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM korpstat")).first().value(0, "n").toInt(), 0);
    const auto constants = m_c->exec(QStringLiteral("SELECT calchourz, calchourv FROM `const`"));
    QCOMPARE(constants.first().size(), 1);
    QCOMPARE(constants.first().value(0, QStringLiteral("calchourz")).toString(), QStringLiteral("14:00:00"));
    QCOMPARE(constants.first().value(0, QStringLiteral("calchourv")).toString(), QStringLiteral("12:00:00"));
    QCOMPARE(m_c->exec(QStringLiteral("SELECT nkod FROM kateg")).first().value(0, "nkod").toInt(), 1);
    // A negative time has no QTime, whose range is one day from midnight, so the column has to
    // come as text for the sign to survive.
    m_c->exec(QStringLiteral("UPDATE `const` SET calchourv = '-02:00:00'"));
    QCOMPARE(m_c->exec(QStringLiteral("SELECT calchourv FROM `const`")).first().value(0, "calchourv").toString(),
             QStringLiteral("-02:00:00"));
    const auto empty = m_c->exec(QStringLiteral("SELECT * FROM ludi WHERE nid = ?"), {Param::integer(0)});
    QVERIFY(empty.first().isEmpty());
    // The number of columns follows the schema of ludi, so this count has to change together with
    // that table.
    QCOMPARE(empty.first().columns.size(), 20);
}

void GatewayTest::deskAccountIsLimited()
{
    auto desk = m_db->connectDesk();
    QVERIFY(desk);
    QVERIFY(desk->exec(QStringLiteral("INSERT INTO mylog (dt, `user`, event) VALUES (NOW(), ?, ?)"),
                       {Param::text(QStringLiteral("ws")), Param::text(QStringLiteral("openfrmchess"))})
                .ok);
    QVERIFY(desk->exec(QStringLiteral("SELECT * FROM korpus")).ok);
    // The two refusals below are expected, so they go through tryExec and do not reach the failure
    // handler.
    QVERIFY(!desk->tryExec(QStringLiteral("INSERT INTO zasel (nid) VALUES (1)")).ok);
    QVERIFY(!desk->tryExec(QStringLiteral("DROP TABLE mylog")).ok);
}

void GatewayTest::transactionCommitsOrRollsBack_data()
{
    QTest::addColumn<bool>("committed");
    QTest::addColumn<bool>("failsInside");
    // The committed column decides the expected counts: two rows when true and none when false.
    // The last case shows that one failed statement neither keeps nor stores the two good ones
    // before it.
    QTest::newRow("committed") << true << false;
    QTest::newRow("left without commit") << false << false;
    QTest::newRow("left after a failed statement") << false << true;
}

void GatewayTest::transactionCommitsOrRollsBack()
{
    QFETCH(bool, committed);
    QFETCH(bool, failsInside);
    auto desk = m_db->connectDesk();
    QVERIFY(desk);
    // Counts on the admin connection, which sees the desk's rows only after they are committed.
    // Counting on desk would show its own uncommitted rows and prove nothing.
    const auto logged = [&] {
        return m_c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM mylog")).first().value(0, "n").toInt();
    };
    const auto log = [&](const QString &event) {
        return desk->tryExec(QStringLiteral("INSERT INTO mylog (dt, `user`, event) VALUES (NOW(), 'ws', ?)"),
                             {Param::text(event)});
    };
    {
        // The inner block sets the moment the guard is destroyed. Without a commit that is when
        // the two rows are rolled back, so the count after the block must be taken outside it.
        db::Transaction t(*desk);
        QVERIFY(t.isActive());
        QVERIFY(log(QStringLiteral("первая")).ok);
        QVERIFY(log(QStringLiteral("вторая")).ok);
        QCOMPARE(logged(), 0); // nothing seen outside before the commit
        if (failsInside)
            QVERIFY(!desk->tryExec(QStringLiteral("INSERT INTO mylog (nosuchcolumn) VALUES (1)")).ok);
        if (committed)
            QVERIFY(t.commit());
        // A failed statement leaves the guard active; only the commit ends it early.
        QCOMPARE(t.isActive(), !committed);
    }
    QCOMPARE(logged(), committed ? 2 : 0);
    // Automatic commit is back once the guard is gone.
    QVERIFY(log(QStringLiteral("после")).ok);
    // One row more than before in either case: 3 after a commit, 1 after a rollback. It is visible
    // to the other connection at once, with no commit sent for it.
    QCOMPARE(logged(), committed ? 3 : 1);
}

void GatewayTest::oneTransactionAtATime()
{
    QStringList failed;
    db::setFailureHandler([&](const db::StatementFailure &f) { failed << f.statement; });
    db::Transaction first(*m_c);
    // The second guard on the same connection must not start, since its commit would otherwise
    // store the first guard's unfinished work.
    db::Transaction second(*m_c);
    QVERIFY(first.isActive());
    QVERIFY(!second.isActive());
    QVERIFY(!second.commit());
    // A single entry: the refused start is reported under the statement that would have begun it,
    // and the commit of the inactive guard adds no report of its own.
    QCOMPARE(failed, QStringList{QStringLiteral("SET autocommit = 0")});
    QVERIFY(first.commit());
    QVERIFY(!first.commit()); // a second commit of one guard does nothing
}

void GatewayTest::lostConnectionOpensAgainOutsideATransaction()
{
    QStringList failed;
    db::setFailureHandler([&](const db::StatementFailure &f) { failed << f.error.state; });
    auto desk = m_db->connectDesk();
    QVERIFY(desk);
    const auto log = [&](const QString &event) {
        return desk->exec(QStringLiteral("INSERT INTO mylog (dt, `user`, event) VALUES (NOW(), 'ws', ?)"),
                          {Param::text(event)});
    };
    {
        db::Transaction t(*desk);
        QVERIFY(log(QStringLiteral("до обрыва")).ok);
        // m_c does the killing, since desk has to learn of the loss from its own next statement.
        QVERIFY(testdb::killConnection(*m_c, *desk) >= 0);
        QVERIFY(!log(QStringLiteral("обрыв")).ok); // finds the connection lost
        QVERIFY(desk->isLost());
        // The rest of the transaction is not sent on a new connection, where it would be
        // stored without its first row.
        QVERIFY(!log(QStringLiteral("после обрыва")).ok);
        QVERIFY(!t.commit());
    }
    // Three reports: the insert that met the loss, the insert after it and the commit. Leaving the
    // block adds none. The state of the first is not compared, while the other two must be 08007,
    // the standard state for a connection lost during a transaction.
    QCOMPARE(failed.size(), 3);
    QCOMPARE(failed[1], QStringLiteral("08007"));
    QCOMPARE(failed[2], QStringLiteral("08007"));
    // Outside a transaction the next statement opens the connection again.
    QVERIFY(log(QStringLiteral("снова")).ok);
    QVERIFY(!desk->isLost());
    QCOMPARE(failed.size(), 3);
    const auto events = m_c->exec(QStringLiteral("SELECT event FROM mylog ORDER BY id"));
    // The row written before the loss is gone too, because the server rolls back an open
    // transaction when its connection ends.
    QCOMPARE(events.first().size(), 1);
    QCOMPARE(events.first().value(0, "event").toString(), QStringLiteral("снова"));
    // Automatic commit is on again on the new connection.
    QVERIFY(log(QStringLiteral("ещё")).ok);
    QCOMPARE(m_c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM mylog")).first().value(0, "n").toInt(), 2);
    // A transaction begun on a connection the server dropped begins on a new one.
    QVERIFY(testdb::killConnection(*m_c, *desk) >= 0);
    {
        // Here the loss happens between transactions, so nothing has been written that could be
        // torn apart, and the guard may reopen the connection silently.
        db::Transaction t(*desk);
        QVERIFY(t.isActive());
        QVERIFY(log(QStringLiteral("в новой")).ok);
        QVERIFY(t.commit());
    }
    QCOMPARE(failed.size(), 3);
    QCOMPARE(m_c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM mylog")).first().value(0, "n").toInt(), 3);
}

// A statement on a connection the server dropped: a read is answered on the connection
// opened again, a change on a connection that went before it was sent is stored there, once,
// and nothing is reported; a change lost while the server was running it is not sent again
// and fails as of unknown outcome, the connection open again for the next statement.
void GatewayTest::lostStatementSentAgainOnlyWhenItDidNotRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("whileRunning"); // the session killed while the server runs the statement
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("stored");
    QTest::newRow("read") << QStringLiteral("SELECT COUNT(*) AS n FROM mylog") << false << true << 0;
    // A CALL can count as a read as well, so this one is expected to be answered after the loss
    // like the plain SELECT.
    QTest::newRow("reading call") << QStringLiteral("CALL mainquery(NOW(), NOW())") << false << true << 0;
    QTest::newRow("change not sent yet")
        << QStringLiteral("INSERT INTO mylog (dt, `user`, event) VALUES (NOW(), 'ws', 'x')") << false << true << 1;
    QTest::newRow("read while running") << QStringLiteral("SELECT SLEEP(2) AS n") << true << true << 0;
    // The SLEEP in the derived table holds the insert open for two seconds, which gives the test
    // time to kill the session in the middle of it. This is the only case that must stay
    // unanswered.
    QTest::newRow("change while running")
        << QStringLiteral("INSERT INTO mylog (dt, `user`, event) SELECT NOW(), 'ws', 'x' FROM (SELECT SLEEP(2)) s") << true
        << false << 0;
}

void GatewayTest::lostStatementSentAgainOnlyWhenItDidNotRun()
{
    QFETCH(QString, sql);
    QFETCH(bool, whileRunning);
    QFETCH(bool, answered);
    QFETCH(int, stored);
    QVector<db::StatementFailure> failed;
    db::setFailureHandler([&](const db::StatementFailure &f) { failed << f; });
    auto desk = m_db->connectDesk();
    QVERIFY(desk);
    db::QueryResult result;
    if (!whileRunning) {
        QVERIFY(testdb::killConnection(*m_c, *desk) >= 0);
        result = desk->exec(sql);
    } else {
        // The session's id is read beforehand because desk is busy in the other thread from then
        // on and must not be used here until that thread has ended.
        const qint64 id = desk->exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, "id").toLongLong();
        // The statement blocks its caller, so it runs in a thread of its own while this one looks
        // for it and kills it. The result and the failure list are written there and read here
        // only after wait has returned.
        std::unique_ptr<QThread> running(QThread::create([&] { result = desk->exec(sql); }));
        running->start();
        bool sleeping = false;
        // Looks up to 200 times, 25 ms apart, for the state the server shows during SLEEP. Killing
        // earlier could hit the session before the statement arrived, which is the other case of
        // this test.
        for (int i = 0; i < 200 && !sleeping; ++i, QTest::qWait(25))
            sleeping = m_c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                                                "WHERE ID = ? AND STATE = 'User sleep'"),
                                 {Param::integer(id)})
                           .first()
                           .value(0, "n")
                           .toInt() == 1;
        QVERIFY(sleeping);
        QVERIFY(m_c->exec(QStringLiteral("KILL CONNECTION ?"), {Param::integer(id)}).ok);
        QVERIFY(running->wait(60000));
    }
    QCOMPARE(result.ok, answered);
    // The unknown outcome is set exactly when the statement was not answered, so a caller can tell
    // this from a plain refusal and check before repeating the change.
    QCOMPARE(result.outcomeUnknown, !answered);
    QCOMPARE(failed.size(), answered ? 0 : 1);
    if (!answered)
        QVERIFY(failed[0].outcomeUnknown);
    QVERIFY(!desk->isLost());
    // The count separates the cases: 1 for the change sent after the loss, where 2 would mean it
    // ran twice, and 0 for the one killed while running.
    QCOMPARE(m_c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM mylog")).first().value(0, "n").toInt(), stored);
    QVERIFY(desk->exec(QStringLiteral("SELECT 1")).ok);
}

// The program's connection holds its own statements to the procedures' strict mode and to a
// lock wait of a few seconds, on its first connection and on one opened again after a loss:
// a zero date is refused, and a row held at another desk fails the statement as busy. The
// wait for a cluster's commits as it opens leaves its reads as the server's default.
void GatewayTest::deskSessionOnEveryConnection()
{
    QStringList failed;
    db::setFailureHandler([&](const db::StatementFailure &f) { failed << QString::number(f.error.number); });
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("connect.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(m_db->deskConnectIni());
    // Closing writes the buffered text out, so it has to come before the file is read for
    // connecting.
    ini.close();
    std::unique_ptr<db::Connection> desk = connecting(ini.fileName());
    QVERIFY(desk);
    QVERIFY(m_c->exec(QStringLiteral("INSERT INTO ludi (nid, cfam, cimya, cotch) VALUES (1, 'А', 'Б', 'В')")).ok);
    // Joins three settings into one text, the last being 1 when the session's wsrep_sync_wait
    // equals the server's global value. The same question can then be asked before and after the
    // loss and compared with one expected value.
    const auto session = [&] {
        const auto r = desk->exec(QStringLiteral("SELECT @@SESSION.sql_mode AS m, @@SESSION.innodb_lock_wait_timeout AS w, "
                                                 "@@SESSION.wsrep_sync_wait = @@GLOBAL.wsrep_sync_wait AS c"));
        return QStringList{r.first().value(0, "m").toString(), r.first().value(0, "w").toString(),
                           r.first().value(0, "c").toString()}
            .join(u'|');
    };
    const QString expected = QStringLiteral("STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
                                            "NO_ENGINE_SUBSTITUTION|5|1");
    QCOMPARE(session(), expected);
    QVERIFY(testdb::killConnection(*m_c, *desk) >= 0);
    QVERIFY(desk->exec(QStringLiteral("SELECT 1")).ok); // finds the connection lost and opens it again
    QCOMPARE(session(), expected);

    // From here the list must hold only the three refusals below, in their order.
    failed.clear();
    // The dates are sent as text because a QDate cannot hold either of them, and the server has to
    // be the one that refuses. Without strict mode they would be stored with only a warning.
    QVERIFY(!desk->exec(QStringLiteral("UPDATE ludi SET ddr = ? WHERE nid = 1"), {Param::text(QStringLiteral("0000-00-00"))})
                 .ok);
    QVERIFY(!desk->exec(QStringLiteral("UPDATE ludi SET kogda = ? WHERE nid = 1"), {Param::text(QStringLiteral("2026-02-30"))})
                 .ok);
    QVERIFY(m_c->exec(QStringLiteral("START TRANSACTION")).ok);
    // FOR UPDATE inside an open transaction keeps the row locked until the ROLLBACK below, so the
    // desk's update has something to wait for.
    QVERIFY(m_c->exec(QStringLiteral("SELECT nid FROM ludi WHERE nid = 1 FOR UPDATE")).ok);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!desk->exec(QStringLiteral("UPDATE ludi SET cfam = 'Г' WHERE nid = 1")).ok);
    // The wait is set to 5 seconds. The limit of 15 leaves room for a slow machine yet stays far
    // below InnoDB's default of 50 seconds, so a session that lost its setting is caught.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(m_c->exec(QStringLiteral("ROLLBACK")).ok);
    QCOMPARE(failed, (QStringList{QStringLiteral("1292"), QStringLiteral("1292"), QString::number(kLockWaitTimeout)}));
    // The row is as inserted: the name unchanged and both dates still NULL, shown as А|-|-. The
    // refused updates left no partial value behind.
    QCOMPARE(m_c->exec(QStringLiteral("SELECT CONCAT(cfam, '|', COALESCE(ddr, '-'), '|', COALESCE(kogda, '-')) AS v "
                                      "FROM ludi"))
                 .first()
                 .value(0, "v")
                 .toString(),
             QStringLiteral("А|-|-"));
}

// A statement the server answers with an error among its diagnostics fails, though the
// driver calls it a success with information; warnings and notes leave it a success.
void GatewayTest::successWithAnErrorFails()
{
    // The SIGNAL raises a warning, and the handler lets the procedure go on to its SELECT. The
    // call must therefore count as a success and return its row.
    QVERIFY(m_c->exec(QStringLiteral("CREATE PROCEDURE handled() BEGIN "
                                     "DECLARE CONTINUE HANDLER FOR SQLWARNING BEGIN END; "
                                     "SIGNAL SQLSTATE '01000' SET MESSAGE_TEXT = 'заметка'; SELECT 1 AS one; END"))
                .ok);
    const db::QueryResult warned = m_c->exec(QStringLiteral("CALL handled()"));
    QVERIFY(warned.ok);
    QCOMPARE(warned.first().value(0, "one").toInt(), 1);
    // A value its parameter cannot hold: the procedure does not run.
    QVERIFY(m_c->exec(QStringLiteral("CREATE PROCEDURE beds(IN n INT) SELECT n AS n")).ok);
    // Strict mode makes the server treat "12abc" for an INT as an error; without it the value
    // would be cut to 12 and the procedure would run with that.
    QVERIFY(m_c->exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'")).ok);
    const db::QueryResult refused = m_c->tryExec(QStringLiteral("CALL beds(?)"), {Param::text(QStringLiteral("12abc"))});
    QVERIFY2(!refused.ok, qPrintable(QString::number(refused.first().size())));
    // 1265 is the server's number for data truncated, which also exists as a mere warning, so the
    // gateway has to go by the level of the diagnostic and not by its number.
    QCOMPARE(refused.error.number, 1265);
}

// A statement the server failed because it could not load one of the desk's own tables,
// routines or triggers (a session whose load a cluster's abort cut keeps failing so) is sent
// once more on a fresh session, outside a transaction guard; any other error is not, and
// a failure that stays is answered as the failure. The probe logs each run in mylog and
// fails only while its session is marked (@poisoned), or always.
void GatewayTest::failedLoadSentAgainOnAFreshSession_data()
{
    QTest::addColumn<QString>("poison");
    QTest::addColumn<bool>("always");
    QTest::addColumn<bool>("inGuard");
    QTest::addColumn<QStringList>("runs");
    // Builds the SIGNAL that makes the probe fail with a chosen number, state and message. The
    // text lands inside a quoted SQL string, so the callers below write its apostrophes doubled.
    const auto error = [](int number, const char *state, const char *text) {
        return QStringLiteral("SIGNAL SQLSTATE '%1' SET MYSQL_ERRNO = %2, MESSAGE_TEXT = '%3'")
            .arg(QLatin1String(state))
            .arg(number)
            .arg(QLatin1String(text));
    };
    // The expected log of the probe: two runs when the statement is sent again on a new session,
    // one when it is not.
    const QStringList again{QStringLiteral("poisoned"), QStringLiteral("fresh")};
    const QStringList once{QStringLiteral("poisoned")};
    const QString table = error(1146, "42S02", "Table ''d.journal'' doesn''t exist");
    QTest::newRow("table") << table << false << false << again;
    QTest::newRow("routine") << error(1305, "42000", "FUNCTION d.journal_beds does not exist") << false << false << again;
    QTest::newRow("trigger")
        << error(1064, "42000", "Trigger ''bronir_journal_update'' has an error in its body: ''Query was empty''")
        << false << false << again;
    // The failure can also come as an ordinary row with stored 0 and the error in nerror and
    // cerror. The statement then succeeds as far as the driver knows, and only the content of the
    // row calls for another try.
    QTest::newRow("answer") << QStringLiteral("SELECT 0 AS stored, 1305 AS nerror, "
                                              "'FUNCTION d.journal_beds does not exist' AS cerror")
                            << false << false << again;
    // The same number 1064 as the trigger case above, so the number alone cannot decide; the
    // message has to tell a broken load from a mistake in the statement.
    QTest::newRow("syntax") << error(1064, "42000", "You have an error in your SQL syntax") << false << false << once;
    QTest::newRow("other error") << error(1062, "23000", "Duplicate entry") << false << false << once;
    QTest::newRow("refusal answer") << QStringLiteral("SELECT 0 AS stored, 1644 AS nerror, 'Нет мест' AS cerror")
                                    << false << false << once;
    QTest::newRow("in a guard") << table << false << true << once;
    // With always set, the fresh session fails too and logs "poisoned" again. Two runs and no
    // third show that the statement is repeated once and not until it succeeds.
    QTest::newRow("stays") << table << true << false
                           << QStringList{QStringLiteral("poisoned"), QStringLiteral("poisoned")};
}

void GatewayTest::failedLoadSentAgainOnAFreshSession()
{
    QFETCH(QString, poison);
    QFETCH(bool, always);
    QFETCH(bool, inGuard);
    QFETCH(QStringList, runs);
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // inside the poison text would not be taken for a place to fill. The first value is used
    // twice, in the log entry and in the condition.
    QVERIFY(m_c->exec(QStringLiteral("CREATE PROCEDURE probe() MODIFIES SQL DATA BEGIN "
                                     "INSERT INTO mylog (dt, `user`, event) "
                                     "VALUES (NOW(), 'ws', IF(@poisoned OR %1, 'poisoned', 'fresh')); "
                                     "IF @poisoned OR %1 THEN %2; END IF; SELECT 1 AS stored; END")
                          .arg(always ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), poison))
                  .ok);
    // A user variable belongs to its session. On a new one @poisoned is NULL, so with always off
    // the condition is not true and the probe logs "fresh" and answers.
    QVERIFY(m_c->exec(QStringLiteral("SET @poisoned = TRUE")).ok);
    db::QueryResult r;
    {
        std::optional<db::Transaction> guard;
        if (inGuard)
            guard.emplace(*m_c);
        r = m_c->tryExec(QStringLiteral("CALL probe()"));
        // The commit is needed even though the call failed: the probe's log row was written inside
        // the guard's transaction and would otherwise be rolled back before it is counted.
        if (guard)
            QVERIFY(guard->commit());
    }
    const bool fresh = runs.endsWith(QStringLiteral("fresh"));
    // Answered by the fresh session, or the failure as it came.
    QCOMPARE(r.ok && r.first().column(QStringLiteral("nerror")) < 0, fresh);
    const auto logged = m_c->exec(QStringLiteral("SELECT event FROM mylog ORDER BY id")).first();
    QStringList events;
    for (int i = 0; i < logged.size(); ++i)
        events << logged.value(i, "event").toString();
    QCOMPARE(events, runs);
    // The session the statement failed on is kept unless it was left for a fresh one.
    QCOMPARE(m_c->exec(QStringLiteral("SELECT @poisoned IS NOT NULL AS kept")).first().value(0, "kept").toInt() == 1,
             runs.size() == 1);
}

// Supplies a main without a GUI application, so the suite runs without a display. The moc file is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(GatewayTest)
#include "test_gateway.moc"
