// The desk account holds what the program uses and nothing more, and the desk account of
// one database reaches that database only: another database's desk account on the same
// server is refused on its tables and procedures.
#include "testsupport.h"

#include <QtTest>

namespace {
// What the program does with each table of its database (the windows' plain statements;
// everything that judges capacity goes through the procedures). A right beyond this list is
// a right an intruder at the desk would have and the program does not need.
const QMap<QString, QStringList> kProgramUses = {
    {QStringLiteral("*"), {QStringLiteral("EXECUTE")}}, // the stored procedures
    {QStringLiteral("korpstat"), {"SELECT", "INSERT", "UPDATE", "DELETE"}}, // buildings list
    {QStringLiteral("korpus"), {"SELECT", "INSERT", "UPDATE", "DELETE"}},   // room layout editor
    {QStringLiteral("kateg"), {"SELECT"}},
    {QStringLiteral("tip"), {"SELECT"}},
    {QStringLiteral("diagnoses"), {"SELECT", "INSERT", "UPDATE", "DELETE"}}, // dictionaries
    {QStringLiteral("lpu"), {"SELECT", "INSERT", "UPDATE", "DELETE"}},
    {QStringLiteral("soc"), {"SELECT", "INSERT", "UPDATE", "DELETE"}},
    {QStringLiteral("const"), {"SELECT", "UPDATE"}},             // constants window
    {QStringLiteral("mylog"), {"SELECT", "INSERT", "DELETE"}},   // change log and its purge
    // Written by the server's triggers; what changed, not who changed it.
    {QStringLiteral("change_feed"), {"SELECT (at, id, new_ckomn, new_ckorp, new_from, new_nmest, new_to, nid, "
                                     "old_ckomn, old_ckorp, old_from, old_nmest, old_to, op, row_key, tbl)"}},
    {QStringLiteral("change_feed_purged"), {"SELECT"}},
    {QStringLiteral("ktobron"), {"SELECT", "UPDATE"}},           // a booker's names
    {QStringLiteral("bronir"), {"SELECT"}},
    {QStringLiteral("ludi"), {"SELECT", "UPDATE"}},              // a guest's record
    {QStringLiteral("ludiput"), {"SELECT"}},
    {QStringLiteral("putevki"), {"SELECT"}},
    {QStringLiteral("priot"), {"SELECT", "DELETE"}},             // an arrival deleted
    {QStringLiteral("zasel"), {"SELECT", "DELETE"}},             // a stay deleted
    {QStringLiteral("journal"), {"SELECT"}},                     // every clerk's rows: an administrator's
    {QStringLiteral("my_journal"), {"SELECT"}},                  // the account's own rows
};

// The account's rights as "object: RIGHT" lines, from SHOW GRANTS: the database's own
// tables by name, "*" for the database as a whole; anything else as the server says it.
QStringList rightsOf(db::Connection &admin, const QString &user, const QString &database)
{
    // SHOW GRANTS takes no placeholder; the test's own account names are plain.
    const db::QueryResult grants = admin.exec(QStringLiteral("SHOW GRANTS FOR '%1'@'127.0.0.1'").arg(user));
    QStringList rights;
    if (!grants.ok)
        return {QStringLiteral("SHOW GRANTS failed: ") + grants.error.message};
    static const QRegularExpression line(QStringLiteral("^GRANT (.+) ON (\\S+) TO \\S+(.*)$"));
    const QString ours = u'`' + database + QStringLiteral("`.");
    for (const QVector<QVariant> &row : grants.first().rows) {
        const QString text = row.value(0).toString();
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) { // a role, a proxy right or anything unforeseen
            rights << text;
            continue;
        }
        QString object = m.captured(2);
        if (object.startsWith(ours))
            object = object.mid(ours.size()).remove(u'`');
        if (m.captured(3).contains(QStringLiteral("WITH GRANT OPTION")))
            rights << object + QStringLiteral(": GRANT OPTION");
        // A right on some columns only, "SELECT (`id`, `at`)", with its columns in order.
        static const QRegularExpression columns(QStringLiteral("\\(([^)]*)\\)"));
        QString held = m.captured(1);
        for (const QRegularExpressionMatch &c : columns.globalMatch(m.captured(1))) {
            QStringList names = c.captured(1).remove(u'`').split(QStringLiteral(", "));
            names.sort();
            held.replace(c.captured(0), u'(' + names.join(QStringLiteral("; ")) + u')');
        }
        for (QString right : held.split(QStringLiteral(", ")))
            if (!(object == QStringLiteral("*.*") && right == QStringLiteral("USAGE")))
                rights << object + QStringLiteral(": ") + right.replace(QStringLiteral("; "), QStringLiteral(", "));
    }
    rights.sort();
    return rights;
}
} // namespace

class DeskAccountTest : public QObject {
    Q_OBJECT

private slots:
    void accountHoldsOnlyWhatTheProgramUses();
    void accountReachesItsOwnDatabaseOnly();
};

void DeskAccountTest::accountHoldsOnlyWhatTheProgramUses()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    const QString user = QStringLiteral("least_%1").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("pw%1").arg(QCoreApplication::applicationPid());
    QVERIFY(database.setUpDeskAccount(user, password));
    auto admin = database.connectAdmin();
    QVERIFY(admin);

    QStringList expected;
    for (auto it = kProgramUses.begin(); it != kProgramUses.end(); ++it)
        for (const QString &right : it.value())
            expected << it.key() + QStringLiteral(": ") + right;
    expected.sort();
    QCOMPARE(rightsOf(*admin, user, database.name()), expected);

    // What an intruder at the desk would try first is refused: the schema, other databases
    // and the server's own, files, other sessions, rights, and the rows that only the
    // procedures write (they judge capacity).
    QString connection = database.deskConnectionString();
    connection.replace(QRegularExpression(QStringLiteral("UID=[^;]*;")), QStringLiteral("UID=%1;").arg(user));
    connection.replace(QRegularExpression(QStringLiteral("PASSWORD=[^;]*;")), QStringLiteral("PASSWORD=%1;").arg(password));
    auto desk = db::Connection::open(connection);
    QVERIFY(desk);
    const QString outfile = QDir::temp().filePath(QStringLiteral("stevara-outfile-%1").arg(QCoreApplication::applicationPid()));
    const QStringList refused = {
        QStringLiteral("CREATE TABLE intruder (i INT)"),
        QStringLiteral("DROP TABLE mylog"),
        QStringLiteral("TRUNCATE TABLE mylog"),
        QStringLiteral("ALTER TABLE ludi ADD COLUMN intruder INT"),
        QStringLiteral("CREATE INDEX intruder ON ludi (cfam)"),
        QStringLiteral("CREATE PROCEDURE intruder() SELECT 1"),
        QStringLiteral("DROP PROCEDURE state"),
        QStringLiteral("CREATE TRIGGER intruder BEFORE INSERT ON mylog FOR EACH ROW SET @x = 1"),
        QStringLiteral("CREATE VIEW intruder AS SELECT 1"),
        QStringLiteral("CREATE DATABASE intruder"),
        QStringLiteral("SELECT * FROM mysql.user"),
        QStringLiteral("SELECT * FROM mysql.global_priv"),
        QStringLiteral("SELECT 1 INTO OUTFILE '%1'").arg(outfile),
        QStringLiteral("LOAD DATA INFILE '/etc/hostname' INTO TABLE mylog"),
        QStringLiteral("SET GLOBAL max_connections = 1"),
        QStringLiteral("CREATE USER intruder"),
        QStringLiteral("GRANT SELECT ON ludi TO CURRENT_USER"),
        QStringLiteral("INSERT INTO bronir (nid, ckorp, ckomn, nmest) VALUES (1, '1', '101', 9)"),
        QStringLiteral("UPDATE bronir SET nmest = 9"),
        QStringLiteral("INSERT INTO zasel (nid, ckorp, ckomn) VALUES (1, '1', '101')"),
        QStringLiteral("UPDATE zasel SET ckomn = '102'"),
        QStringLiteral("INSERT INTO putevki (cnomer) VALUES ('1')"),
        QStringLiteral("INSERT INTO ludiput (nidchel, nidput) VALUES (1, 1)"),
        QStringLiteral("UPDATE priot SET ttof = NOW()"),
        QStringLiteral("INSERT INTO ludi (cfam) VALUES ('X')"),
        QStringLiteral("INSERT INTO ktobron (cfam) VALUES ('X')"),
        QStringLiteral("DELETE FROM ludi"),
        QStringLiteral("DELETE FROM bronir"),
        QStringLiteral("UPDATE mylog SET event = 'x'"),
        QStringLiteral("INSERT INTO kateg (ckateg) VALUES ('X')"),
    };
    for (const QString &sql : refused) {
        const db::QueryResult r = desk->tryExec(sql);
        QVERIFY2(!r.ok, qPrintable(sql));
        // Refused for want of the right, not for some other fault of the statement.
        QVERIFY2(QList<int>({1044, 1045, 1142, 1227, 1370}).contains(r.error.number), qPrintable(r.error.message));
    }
    QVERIFY(!QFile::exists(outfile));
    // Files of the server's machine stay closed, and other sessions unseen.
    QVERIFY(desk->tryExec(QStringLiteral("SELECT LOAD_FILE('/etc/hostname') AS f")).first().value(0, "f").isNull());
    const db::QueryResult sessions =
        desk->exec(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE USER <> ?"),
                   {db::Param::text(user)});
    QCOMPARE(sessions.first().value(0, "n").toInt(), 0);
    desk.reset();
    QVERIFY(database.runSql(QStringLiteral("DROP USER '%1'@'127.0.0.1';").arg(user)));
}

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
