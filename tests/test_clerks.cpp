// The clerks' own accounts made by scripts/clerk on the private server: a clerk works at the
// desk, while the server itself refuses the clerk's change of a dictionary, a building, a
// room or the constants, and the reading of every clerk's journal; an administrator's
// change or reading is done; a later add sets the password and the rights anew; a removed
// clerk cannot log in.
#include "testsupport.h"

#include "core/login.h"
#include "core/dictionary.h"

#include <QtTest>

#include <optional>

namespace {
const int kDenied = 1142; // the server's "command denied" for a table
} // namespace

// Qt Test runs the private slots in the order declared. initTestCase makes one clerk and one
// administrator that the cases share, and the cases open their own connections. Refused statements
// are tried again as the administrator inside a transaction that is rolled back, but the booker
// and the diagnosis stored by two cases stay, so a new case should count rows against a figure
// read beforehand.
class ClerksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void clerkWorksAtTheDesk();
    void serverRefusesTheClerksChanges_data();
    void serverRefusesTheClerksChanges();
    void dictionaryChangeRefusedForClerkStoredForAdministrator();
    void laterAddSetsPasswordAndRightsAnew();
    void listAndRemove();
    void badNameOrEmptyPasswordMakesNothing_data();
    void badNameOrEmptyPasswordMakesNothing();

private:
    std::unique_ptr<testdb::TestDatabase> m_db;
    const QString m_clerk = testdb::accountName("clerk");
    const QString m_admin = testdb::accountName("admin");
    // Filled by the handler that initTestCase sets. Only addDiagnosis empties it, so its size
    // means something only right after that call.
    QVector<db::StatementFailure> m_failures;
};

void ClerksTest::initTestCase()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    QVERIFY(loadDemo(*m_db));
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), m_clerk}, "clerk's pass\n"));
    // The C++ literal stands for a'dm\in;pw}, whose quote, backslash, semicolon and brace have
    // meaning in SQL or in a connection string. A login with it shows that the password came
    // through both unaltered.
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), m_admin, QStringLiteral("--admin")}, "a'dm\\in;pw}\n"));
    db::setFailureHandler([this](const db::StatementFailure &f) { m_failures.append(f); });
}

void ClerksTest::cleanupTestCase()
{
    // The handler holds this object's pointer, so it is taken away before the object goes.
    db::setFailureHandler({});
    for (const QString &name : {m_clerk, m_admin})
        testdb::clerkScript(*m_db, {QStringLiteral("remove"), name});
    // Last, because clerkScript above still needs the database.
    m_db.reset();
}

void ClerksTest::clerkWorksAtTheDesk()
{
    auto clerk = m_db->connectAs(m_clerk, QStringLiteral("clerk's pass"));
    QVERIFY(clerk);
    for (const QString &sql : {QStringLiteral("SELECT COUNT(*) FROM diagnoses"), QStringLiteral("SELECT * FROM `const`"),
                               QStringLiteral("SELECT COUNT(*) FROM korpus"), QStringLiteral("CALL state(NOW())"),
                               QStringLiteral("DELETE FROM mylog WHERE DATE(dt) <> CURDATE()")})
        QVERIFY2(clerk->tryExec(sql).ok, qPrintable(sql));
    // A booker through the procedure, as the booking window stores one.
    QVERIFY(clerk->tryExec(QStringLiteral("CALL ktobron('КЛЕРКОВА', 'АННА', '', NULL)")).ok);
}

void ClerksTest::serverRefusesTheClerksChanges_data()
{
    // Each statement runs twice, first as the clerk and then as the administrator, so a new row
    // must be one that succeeds on the demo data once the rights are there.
    QTest::addColumn<QString>("sql");
    QTest::newRow("new diagnosis") << "INSERT INTO diagnoses (name) VALUES ('НОВЫЙ')";
    QTest::newRow("institution renamed") << "UPDATE lpu SET name = 'ДРУГОЕ'";
    QTest::newRow("social status deleted") << "DELETE FROM soc";
    QTest::newRow("new building") << "INSERT INTO korpstat (ckorp, netag) VALUES ('9', 1)";
    QTest::newRow("room renumbered") << "UPDATE korpus SET ckomn = '999'";
    QTest::newRow("room removed") << "DELETE FROM korpus";
    QTest::newRow("check-in hour") << "UPDATE `const` SET calchourz = '15:00:00'";
    QTest::newRow("every clerk's journal") << "SELECT COUNT(*) FROM journal";
}

void ClerksTest::serverRefusesTheClerksChanges()
{
    QFETCH(QString, sql);
    auto clerk = m_db->connectAs(m_clerk, QStringLiteral("clerk's pass"));
    auto admin = m_db->connectAs(m_admin, QStringLiteral("a'dm\\in;pw}"));
    QVERIFY(clerk && admin);
    const db::QueryResult refused = clerk->tryExec(sql);
    QVERIFY(!refused.ok);
    // The number matters, not just the failure: a wrong column or a broken key would also fail,
    // and would say nothing about rights.
    QCOMPARE(refused.error.number, kDenied);
    // The administrator's account may; what it did is rolled back for the next case.
    db::Transaction change(*admin);
    QVERIFY2(admin->tryExec(sql).ok, qPrintable(sql));
    change.rollback();
}

void ClerksTest::dictionaryChangeRefusedForClerkStoredForAdministrator()
{
    auto clerk = m_db->connectAs(m_clerk, QStringLiteral("clerk's pass"));
    auto admin = m_db->connectAs(m_admin, QStringLiteral("a'dm\\in;pw}"));
    QVERIFY(clerk && admin);
    // Counted over the administrator's connection for both attempts, so the figure does not depend
    // on what the clerk may read.
    const auto count = [&] {
        return admin->exec(QStringLiteral("SELECT COUNT(*) AS n FROM diagnoses")).first().value(0, "n").toInt();
    };
    const int before = count();
    // A new diagnosis through the dictionary as the window stores it; nothing when the
    // dictionary could not be read.
    const auto addDiagnosis = [&](db::Connection &connection, const QString &name) -> std::optional<SaveAnswer> {
        // Emptied before the read, so the single failure expected for the clerk also shows that
        // the read itself reported none.
        m_failures.clear();
        Dictionary diagnoses(dictionaries::diagnoses, connection);
        // An unreadable dictionary must not pass for a refused store: nullopt equals neither
        // Failed nor Stored, so either comparison below would fail.
        if (!diagnoses.read())
            return std::nullopt;
        diagnoses.rows().appendRow();
        diagnoses.rows().setValue(QStringLiteral("name"), name);
        return diagnoses.store(true);
    };

    QCOMPARE(addDiagnosis(*clerk, QStringLiteral("ОТ КЛЕРКА")), std::optional(SaveAnswer::Failed));
    QCOMPARE(m_failures.size(), 1); // told to ErrLog: the server's refusal
    QCOMPARE(m_failures.first().error.number, kDenied);
    QCOMPARE(count(), before);

    QCOMPARE(addDiagnosis(*admin, QStringLiteral("от администратора")), std::optional(SaveAnswer::Stored));
    QVERIFY(m_failures.isEmpty());
    QCOMPARE(count(), before + 1);
}

void ClerksTest::laterAddSetsPasswordAndRightsAnew()
{
    // An account of its own, because changing the password or rights of m_clerk or m_admin would
    // upset the other cases.
    const QString name = testdb::accountName("shift");
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), name, QStringLiteral("--admin")}, "first\n"));
    // Without --admin this add must also take away the rights the first one gave, which the
    // refused DELETE below shows.
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), name}, "second\n"));
    QVERIFY(!m_db->connectAs(name, QStringLiteral("first")));
    auto clerk = m_db->connectAs(name, QStringLiteral("second"));
    QVERIFY(clerk);
    QCOMPARE(clerk->tryExec(QStringLiteral("DELETE FROM soc")).error.number, kDenied);
    // Made administrator again, the open connection may change the table at once.
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), name, QStringLiteral("--admin")}, "second\n"));
    db::Transaction change(*clerk);
    QVERIFY(clerk->tryExec(QStringLiteral("DELETE FROM soc")).ok);
    change.rollback();
    // cleanupTestCase removes only the two shared accounts, so this case removes its own.
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("remove"), name}));
}

void ClerksTest::listAndRemove()
{
    const QString name = testdb::accountName("gone");
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), name}, "pw\n"));
    QByteArray list;
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("list")}, {}, &list));
    // The blank after the name keeps "ab" from matching the line of "abc", and simplified() turns
    // column padding into single blanks for the comparisons. The list is captured by reference, so
    // the same lambda serves the second listing below. An account not listed gives an empty text.
    const auto line = [&list](const QString &account) {
        for (const QByteArray &l : list.split('\n'))
            if (l.startsWith(account.toUtf8() + ' '))
                return QString::fromUtf8(l).simplified();
        return QString();
    };
    QCOMPARE(line(m_clerk), m_clerk + QStringLiteral(" 127.0.0.1 clerk"));
    QCOMPARE(line(m_admin), m_admin + QStringLiteral(" 127.0.0.1 administrator"));
    QCOMPARE(line(name), name + QStringLiteral(" 127.0.0.1 clerk"));
    // The desk's own account is an administrator's, as it was before there were clerks.
    QCOMPARE(line(qEnvironmentVariable("STEVARA_DESK_USER")),
             qEnvironmentVariable("STEVARA_DESK_USER") + QStringLiteral(" 127.0.0.1 administrator"));

    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("remove"), name}));
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("remove"), name})); // again: nothing left to do
    db::DbError error;
    // A null connection alone could also mean a server out of reach, so the error is kept and must
    // be a refused login.
    QVERIFY(!m_db->connectAs(name, QStringLiteral("pw"), &error));
    QVERIFY2(loginRefused(error), qPrintable(error.message));
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("list")}, {}, &list));
    QVERIFY(line(name).isEmpty());
    // The removal took only the account named.
    QVERIFY(!line(m_clerk).isEmpty());
}

void ClerksTest::badNameOrEmptyPasswordMakesNothing_data()
{
    // The account name must stand at index 1 of args, where the test takes it to search the list.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("quote in the name") << QStringList{"add", "x'y"} << QByteArray("pw\n");
    QTest::newRow("blank in the name") << QStringList{"add", "x y"} << QByteArray("pw\n");
    // Only the line end, so the password read is empty while the name is a good one. The next row
    // shares the name, as neither may make an account.
    QTest::newRow("empty password") << QStringList{"add", testdb::accountName("nopw")} << QByteArray("\n");
    QTest::newRow("unknown option") << QStringList{"add", testdb::accountName("nopw"), "--root"} << QByteArray("pw\n");
}

void ClerksTest::badNameOrEmptyPasswordMakesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QVERIFY(!testdb::clerkScript(*m_db, args, input));
    QByteArray list;
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("list")}, {}, &list));
    // The script's failure is not enough, since it could fail after making the account. The name
    // is looked for anywhere in the output, not just at the start of a line.
    QVERIFY2(!list.contains(args.at(1).toUtf8()), list.constData());
}

QTEST_GUILESS_MAIN(ClerksTest)
#include "test_clerks.moc"
