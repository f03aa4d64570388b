// data/upgrade.sql brings a database of an earlier version (the tables of the version before
// the change feed, with rows in them) to what the program now uses, as scripts/run does for
// an existing var/db: every row kept, the tables and triggers those of a new database, the
// desk account able to follow the change feed, a change told in the journal, and a second
// run changing nothing.
#include "core/changefeed.h"
#include "testsupport.h"

#include <QtTest>

namespace {
// Rows such as an earlier version stored them, in every table it had.
const char *const kOldRows =
    "INSERT INTO korpstat (ckorp, netag) VALUES ('1', 2), ('2', 1);\n"
    "INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest) VALUES ('1', '101', 1, 0, 0, 2), ('1', '102', 1, 24, 0, 3), "
    "('2', '201', 1, 0, 0, 1);\n"
    "INSERT INTO kateg (ckateg) VALUES ('ЛЮКС');\n"
    "INSERT INTO tip (ctip) VALUES ('КУРСОВКА');\n"
    "INSERT INTO diagnoses (name) VALUES ('ГИПЕРТОНИЯ');\n"
    "INSERT INTO lpu (name) VALUES ('ПОЛИКЛИНИКА 1');\n"
    "INSERT INTO soc (name) VALUES ('ПЕНСИОНЕР');\n"
    "UPDATE `const` SET calchourv = '-02:00:00', bronbreak = 3;\n"
    "INSERT INTO mylog (dt, `user`, event) VALUES ('2030-05-01 10:00:00', 'desk1', '1|102|01.05.2030|  0  1');\n"
    "INSERT INTO ktobron (nid, cfam, cimya) VALUES (7, 'ПЕТРОВ', 'ПЁТР');\n"
    "INSERT INTO bronir (nid, ddub, ttn, ttk, ckorp, ckomn, nmest) VALUES "
    "(7, '2030-04-20', '2030-05-01 14:00:00', '2030-05-04 12:00:00', '1', '102', 2);\n"
    "INSERT INTO ludi (nid, cfam, cimya, cotch) VALUES (11, 'ИВАНОВА', 'АННА', 'ИВАНОВНА');\n"
    "INSERT INTO putevki (nid, cnomer, ttp, tto, ntip, price) VALUES (5, 'A-1', '2030-05-01 14:00:00', "
    "'2030-05-20 12:00:00', 1, 12345.67);\n"
    "INSERT INTO ludiput (nidchel, nidput) VALUES (11, 5);\n"
    "INSERT INTO priot (nid, ttpf, ttof) VALUES (11, '2030-05-01 14:00:00', '2030-05-20 12:00:00');\n"
    "INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES (11, '2030-05-01 14:00:00', '2030-05-20 12:00:00', '1', '101');\n";

const QStringList kOldTables = {"korpstat", "korpus", "kateg", "tip", "diagnoses", "lpu", "soc", "const", "mylog",
                                "ktobron", "bronir", "ludi", "putevki", "ludiput", "priot", "zasel"};

// Every table's rows (its checksum and count), as "table count checksum" lines.
QStringList rowsOf(db::Connection &admin)
{
    QStringList lines;
    for (const QString &table : kOldTables) {
        const db::QueryResult sum = admin.exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(table));
        const db::QueryResult count = admin.exec(QStringLiteral("SELECT COUNT(*) AS n FROM `%1`").arg(table));
        if (!sum.ok || !count.ok)
            return {QStringLiteral("cannot read ") + table};
        lines << QStringLiteral("%1 %2 %3").arg(table, count.first().value(0, "n").toString(),
                                                  sum.first().rows.value(0).value(1).toString());
    }
    return lines;
}

// The database's definition: every table's CREATE statement (without the next key, which
// its rows set) and every trigger's.
QStringList definitionOf(db::Connection &admin)
{
    static const QRegularExpression nextKey(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    QStringList lines;
    const db::QueryResult tables = admin.exec(QStringLiteral(
        "SELECT table_name AS t FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY table_name"));
    for (const QVector<QVariant> &row : tables.first().rows)
        lines << admin.exec(QStringLiteral("SHOW CREATE TABLE `%1`").arg(row.value(0).toString()))
                     .first().rows.value(0).value(1).toString().remove(nextKey);
    const db::QueryResult triggers = admin.exec(QStringLiteral(
        "SELECT trigger_name AS t, action_statement AS s FROM information_schema.triggers "
        "WHERE trigger_schema = DATABASE() ORDER BY trigger_name"));
    for (const QVector<QVariant> &row : triggers.first().rows)
        lines << row.value(0).toString() + u' ' + row.value(1).toString();
    return lines;
}
} // namespace

class UpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void olderDatabaseKeepsItsRowsAndFollowsTheFeed();
};

void UpgradeTest::olderDatabaseKeepsItsRowsAndFollowsTheFeed()
{
    auto database = testdb::TestDatabase::unused();
    QVERIFY(database->ready());
    QVERIFY(testdb::runAdminClient(qEnvironmentVariable("STEVARA_DB_SOCKET"), {},
                                   "CREATE DATABASE " + database->name().toUtf8() + ";"));
    QVERIFY(database->loadFile(testdb::sourcePath(QStringLiteral("tests/schema_before_feed.sql"))));
    QVERIFY(database->runSql(QString::fromUtf8(kOldRows)));
    auto admin = database->connectAdmin();
    QVERIFY(admin);
    QVERIFY(!admin->tryExec(QStringLiteral("SELECT upto FROM change_feed_purged")).ok);
    const QStringList rowsBefore = rowsOf(*admin);

    // As scripts/run takes an existing database: the upgrade, the procedures, the account.
    const auto upgrade = [&] {
        return database->loadFile(testdb::sourcePath(QStringLiteral("data/upgrade.sql"))) &&
               database->loadFile(testdb::sourcePath(QStringLiteral("data/procedures.sql"))) &&
               database->setUpDeskAccount(qEnvironmentVariable("STEVARA_DESK_USER"),
                                          qEnvironmentVariable("STEVARA_DESK_PASSWORD"));
    };
    QVERIFY(upgrade());
    QCOMPARE(rowsOf(*admin), rowsBefore);
    testdb::TestDatabase fresh;
    QVERIFY(fresh.ready());
    const QStringList definition = definitionOf(*fresh.connectAdmin());
    QCOMPARE(definitionOf(*admin), definition);
    QVERIFY(upgrade());
    QCOMPARE(definitionOf(*admin), definition);
    QCOMPARE(rowsOf(*admin), rowsBefore);

    // The desk follows the feed; a stay stored now leaves its row, an hour that is none is refused.
    auto desk = database->connectDesk();
    QVERIFY(desk);
    ChangeFeed feed(desk.get());
    QVERIFY(feed.start(true));
    QVERIFY(admin->exec(QStringLiteral("UPDATE zasel SET ckomn = '102' WHERE nid = 11")).ok);
    const FeedBatch batch = feed.read(true);
    QVERIFY(batch.ok);
    QCOMPARE(batch.rooms.size(), 2);
    QCOMPARE(batch.rooms[0].ckomn + u' ' + batch.rooms[1].ckomn, QStringLiteral("101 102"));
    const db::QueryResult told = admin->exec(QStringLiteral("SELECT `text` FROM journal"));
    QCOMPARE(told.first().size(), 1); // the rows kept have none
    QCOMPARE(told.first().value(0, "text").toString(),
             QStringLiteral("Проживание изменено: корп. 1, комн. 102, 01.05.2030 14:00–20.05.2030 12:00 "
                            "(было: корп. 1, комн. 101, 01.05.2030 14:00–20.05.2030 12:00)"));
    QVERIFY(!admin->tryExec(QStringLiteral("UPDATE `const` SET calchourz = '25:00'")).ok);
}

QTEST_GUILESS_MAIN(UpgradeTest)
#include "test_upgrade.moc"
