// The program and the server's procedures turn booked dates into the same moments, for
// every form the site's check-in and check-out hours may take: the chessboard's cell update
// and the stored lines must count the same days.
#include "test_procedures.h"

// Compares the check-in and check-out moments that bronirtr stores with those startMoment and
// endMoment compute in the program. For each pair of hours the test writes the pair into const,
// books 28 to 29 February 2016 through the procedure, and reads the line back by the rowid it
// answered. The hours must be in const before the call, and one fixture stays open for all the
// data rows.
class MomentRuleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(f.open()); }
    void cleanupTestCase() { f.close(); }
    void storedLineHasTheProgramsMoments_data();
    void storedLineHasTheProgramsMoments();

private:
    ProcedureFixture f;
};

void MomentRuleTest::storedLineHasTheProgramsMoments_data()
{
    QTest::addColumn<QString>("calchourz");
    QTest::addColumn<QString>("calchourv");
    QTest::newRow("usual hours") << "14:00:00" << "12:00:00";
    QTest::newRow("check-out back from midnight") << "14:00:00" << "-02:00:00";
    // The minus stands before zero hours here: code that takes the sign from the hours read as a
    // number would lose it.
    QTest::newRow("a second before midnight") << "08:30:15" << "-00:00:01";
    QTest::newRow("midnight") << "00:00:00" << "00:00:00";
    QTest::newRow("without seconds") << "14:00" << "-02:00";
}

void MomentRuleTest::storedLineHasTheProgramsMoments()
{
    QFETCH(QString, calchourz);
    QFETCH(QString, calchourv);
    QVERIFY(f.admin()
                .exec(QStringLiteral("UPDATE `const` SET calchourz = ?, calchourv = ?"),
                      {Param::text(calchourz), Param::text(calchourv)})
                .ok);
    // Static, because this function runs once per data row on the same database: each run books a
    // new room, so its dates cannot meet an earlier row's line.
    static int rooms = 0;
    const QString room = QString::number(++rooms);
    f.room(QStringLiteral("1"), room, 3);
    const QDate first(2016, 2, 28), last(2016, 2, 29);
    const auto answer = f.call(QStringLiteral("bronirtr"),
                               {Param::integer(f.booker()), Param::date(first), Param::date(last), Param::integer(1),
                                Param::text(QStringLiteral("1")), Param::text(room), Param::null(),
                                Param::null()});
    QCOMPARE(answer.first().value(0, QStringLiteral("neperesek")).toString(), QStringLiteral("1"));
    const auto line = f.admin().exec(QStringLiteral("SELECT ttn, ttk FROM bronir WHERE rowid = ?"),
                                     {Param::integer(answer.first().value(0, QStringLiteral("lid")).toLongLong())});
    QCOMPARE(line.first().value(0, QStringLiteral("ttn")).toDateTime(), startMoment(first, calchourz));
    QCOMPARE(line.first().value(0, QStringLiteral("ttk")).toDateTime(), endMoment(last, calchourv));
}

QTEST_GUILESS_MAIN(MomentRuleTest)
#include "test_moment_rule.moc"
