// The desk account of one database reaches that database only: another database's desk
// account on the same server is refused on its tables and procedures.
#include "testsupport.h"

#include <QtTest>

class DeskAccountTest : public QObject {
    Q_OBJECT

private slots:
    void accountReachesItsOwnDatabaseOnly();
};

void DeskAccountTest::accountReachesItsOwnDatabaseOnly()
{
    testdb::TestDatabase mine, theirs;
    QVERIFY(mine.ready() && theirs.ready());
    // Their database gets a desk account of its own, as a second resort on the server would.
    const QString user = QStringLiteral("desk_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("pw%1").arg(QCoreApplication::applicationPid());
    QVERIFY(theirs.setUpDeskAccount(user, password));
    // The first database's account is set up once more afterwards, as scripts/run does.
    QVERIFY(mine.setUpDeskAccount(qEnvironmentVariable("STEVARA_DESK_USER"), qEnvironmentVariable("STEVARA_DESK_PASSWORD")));

    QString connection = theirs.deskConnectionString();
    connection.replace(QRegularExpression(QStringLiteral("UID=[^;]*;")), QStringLiteral("UID=%1;").arg(user));
    connection.replace(QRegularExpression(QStringLiteral("PASSWORD=[^;]*;")), QStringLiteral("PASSWORD=%1;").arg(password));
    db::DbError error;
    auto theirDesk = db::Connection::open(connection, &error);
    QVERIFY2(theirDesk, qPrintable(error.message));

    QVERIFY(theirDesk->tryExec(QStringLiteral("SELECT COUNT(*) FROM ludi")).ok);
    QVERIFY(theirDesk->tryExec(QStringLiteral("CALL state(NOW())")).ok);
    for (const QString &sql : {QStringLiteral("SELECT COUNT(*) FROM %1.ludi"), QStringLiteral("UPDATE %1.ludi SET cfam = ''"),
                               QStringLiteral("DELETE FROM %1.zasel"), QStringLiteral("CALL %1.state(NOW())")}) {
        const auto r = theirDesk->tryExec(sql.arg(mine.name()));
        QVERIFY2(!r.ok, qPrintable(sql));
        QVERIFY2(r.error.number == 1142 || r.error.number == 1370, qPrintable(r.error.message));
    }
    // The first database's own account still works there.
    auto myDesk = mine.connectDesk();
    QVERIFY(myDesk);
    QVERIFY(myDesk->tryExec(QStringLiteral("SELECT COUNT(*) FROM ludi")).ok);
    theirDesk.reset();
    QVERIFY(theirs.runSql(QStringLiteral("DROP USER '%1'@'127.0.0.1';").arg(user)));
}

QTEST_GUILESS_MAIN(DeskAccountTest)
#include "test_desk_account.moc"
