// A read the driver fails fails its statement: the statement reports the driver's error to
// the failure handler and never comes back as a good row with an empty or cut value. A
// piece of text whose length the driver does not give is read to its end, no further.
//
// The driver is made to fail for real: this program puts its own SQLGetData and
// SQLDescribeColW in front of the driver manager's, and on the chosen call asks the driver
// for the bookmark column, which the statements here do not have: the driver refuses it with
// its own diagnostics. For the unknown length it replaces the driver's count by
// SQL_NO_TOTAL, as a driver may that cannot tell how much remains.
#include "testsupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <dlfcn.h>

#include <QtTest>

namespace {
struct Fault {
    QString function; // "SQLGetData" or "SQLDescribeColW"
    int call = 0;     // the call, counted from 1, that asks for the bookmark column
    int calls = 0;
} fault;
bool lengthUnknown = false; // every piece's count replaced by SQL_NO_TOTAL

constexpr SQLUSMALLINT kBookmarkColumn = 0; // which no statement here has

SQLUSMALLINT columnFor(const char *function, SQLUSMALLINT column)
{
    if (fault.function != QLatin1String(function))
        return column;
    return ++fault.calls == fault.call ? kBookmarkColumn : column;
}

template <typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value,
                                        SQLLEN length, SQLLEN *indicator)
{
    using Real = SQLRETURN(SQL_API *)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN *);
    static const Real real = next<Real>("SQLGetData");
    const SQLRETURN rc = real(stmt, columnFor("SQLGetData", column), type, value, length, indicator);
    if (lengthUnknown && (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && indicator && *indicator >= 0)
        *indicator = SQL_NO_TOTAL;
    return rc;
}

extern "C" SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT stmt, SQLUSMALLINT column, SQLWCHAR *name, SQLSMALLINT room,
                                             SQLSMALLINT *nameLength, SQLSMALLINT *type, SQLULEN *size,
                                             SQLSMALLINT *digits, SQLSMALLINT *nullable)
{
    using Real = SQLRETURN(SQL_API *)(SQLHSTMT, SQLUSMALLINT, SQLWCHAR *, SQLSMALLINT, SQLSMALLINT *, SQLSMALLINT *,
                                      SQLULEN *, SQLSMALLINT *, SQLSMALLINT *);
    static const Real real = next<Real>("SQLDescribeColW");
    return real(stmt, columnFor("SQLDescribeColW", column), name, room, nameLength, type, size, digits, nullable);
}

class GatewayReadsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedReadFailsTheStatement_data();
    void failedReadFailsTheStatement();
    void pieceOfUnknownLengthEndsAtItsEnd_data();
    void pieceOfUnknownLengthEndsAtItsEnd();

private:
    testdb::DeskDatabase m_f;
};

void GatewayReadsTest::initTestCase()
{
    QVERIFY(m_f.start(
        QStringLiteral("DELIMITER //\nCREATE PROCEDURE two_sets() BEGIN SELECT 'a' AS t; SELECT 'b' AS t; END//\n")));
}

void GatewayReadsTest::cleanupTestCase()
{
    m_f.stop();
}

void GatewayReadsTest::failedReadFailsTheStatement_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("call");
    // A text of 5000 letters comes in two pieces; two rows of one short text in two calls.
    QTest::addColumn<QString>("sql");
    const QString longText = QStringLiteral("SELECT REPEAT('Ж', 5000) AS t");
    const QString twoRows = QStringLiteral("SELECT 'первый' AS t UNION ALL SELECT 'второй'");
    QTest::newRow("first piece of a value") << "SQLGetData" << 1 << longText;
    QTest::newRow("later piece of a value") << "SQLGetData" << 2 << longText;
    QTest::newRow("value of a later row") << "SQLGetData" << 2 << twoRows;
    QTest::newRow("description of a column") << "SQLDescribeColW" << 1 << twoRows;
    QTest::newRow("later result set") << "SQLGetData" << 2 << QStringLiteral("CALL two_sets()");
}

void GatewayReadsTest::failedReadFailsTheStatement()
{
    QFETCH(QString, function);
    QFETCH(int, call);
    QFETCH(QString, sql);
    QVector<db::StatementFailure> &failures = m_f.failures;
    failures.clear();

    fault = Fault{function, call, 0};
    const db::QueryResult r = m_f.desk->exec(sql);
    fault = Fault{};
    QVERIFY(!r.ok);
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].statement, sql);
    QCOMPARE(failures[0].error.state, QStringLiteral("07009")); // the driver's own refusal
    QVERIFY(!failures[0].error.message.isEmpty());

    // The connection serves the next statement as before.
    const db::QueryResult again = m_f.desk->exec(sql);
    QVERIFY(again.ok);
    QCOMPARE(failures.size(), 1);
    QVERIFY(!again.first().value(0, QStringLiteral("t")).toString().isEmpty());
}

void GatewayReadsTest::pieceOfUnknownLengthEndsAtItsEnd_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("values");
    // A long text after a short one, then a short one after the long: the buffer holds the
    // earlier value's bytes beyond the piece.
    QTest::newRow("short, long, short")
        << QStringLiteral("SELECT 'Люкс' AS t UNION ALL SELECT REPEAT('Ж', 5000) UNION ALL SELECT '7' UNION ALL SELECT ''")
        << QStringList{QStringLiteral("Люкс"), QStringLiteral("Ж").repeated(5000), QStringLiteral("7"), QString()};
}

void GatewayReadsTest::pieceOfUnknownLengthEndsAtItsEnd()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, values);
    lengthUnknown = true;
    const db::QueryResult r = m_f.desk->exec(sql);
    lengthUnknown = false;
    QVERIFY(r.ok);
    QCOMPARE(r.first().size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(r.first().value(i, QStringLiteral("t")).toString(), values[i]);
}

QTEST_GUILESS_MAIN(GatewayReadsTest)
#include "test_gateway_reads.moc"
