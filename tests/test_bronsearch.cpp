// The booker search against the server: names by their beginning, building and room by
// containment, bookers without lines kept, wildcards typed by the clerk taken literally,
// the record list view and "Поиск неудачный".
#include "testsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/booking.h"

#include <QtTest>

// Runs the booker search in two ways over four small bookers. matches() calls findBookers()
// directly and compares the rows with a table of inputs, while the last two tests go through
// searchBooker() and check what the clerk is shown and which number comes back. init() starts a
// database with the same rows for each test and clears the shared record of dialogs, on which the
// counts of shown dialogs depend; cleanup() stops it.
class BronSearchTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void matches_data();
    void matches();
    void chosenRowAnswersItsBooker();
    void noMatchSaysSo();

private:
    testdb::DeskDatabase m_f;
};

void BronSearchTest::init()
{
    // ИВАНОВ: lines in buildings 1, 10 and 21; ИВАНОВА: none; %ПРОЦЕНТОВ and ИВ_ОВ: one each.
    QVERIFY(m_f.start(
        "INSERT INTO ktobron (nid, cfam, cimya, cotch) VALUES (1, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ'),\n"
        "  (2, 'ИВАНОВА', 'АННА', 'ПЕТРОВНА'), (3, '%ПРОЦЕНТОВ', 'ПЁТР', 'ИЛЬИЧ'), (4, 'ИВ_ОВ', 'ОЛЕГ', 'ОЛЕГОВИЧ');\n"
        "INSERT INTO bronir (nid, ckorp, ckomn, nmest, ddn, ddk) VALUES (1, '1', '101', 1, '2016-03-01', '2016-03-05'),\n"
        "  (1, '10', '1002', 1, '2016-03-01', '2016-03-05'), (1, '21', '7', 1, '2016-03-01', '2016-03-05'),\n"
        "  (3, '2', '201', 1, '2016-03-01', '2016-03-05'), (4, '2', '202', 1, '2016-03-01', '2016-03-05');\n"));
    // The record outlives a single test; without this a dialog of an earlier one would break the
    // checks for exactly one.
    scriptDialogs().shown.clear();
}

void BronSearchTest::cleanup()
{
    m_f.stop();
}

void BronSearchTest::matches_data()
{
    QTest::addColumn<QStringList>("input"); // surname, first name, patronymic, building, room
    QTest::addColumn<QStringList>("found"); // "nid:building" per row, sorted
    // One row per line of a booking, so booker 1 comes three times; booker 2 has no line and comes
    // once with an empty building.
    QTest::newRow("all empty") << QStringList{"", "", "", "", ""}
                               << QStringList{"1:1", "1:10", "1:21", "2:", "3:2", "4:2"};
    QTest::newRow("beginning, trimmed, upper-cased")
        << QStringList{" иванов ", "", "", "", ""} << QStringList{"1:1", "1:10", "1:21", "2:"};
    QTest::newRow("first name and patronymic") << QStringList{"", "ан", "петр", "", ""} << QStringList{"2:"};
    QTest::newRow("building contains") << QStringList{"", "", "", "1", ""} << QStringList{"1:1", "1:10", "1:21", "2:"};
    // Only 1002 contains "00"; booker 2 stays because a booker without lines passes any building
    // or room.
    QTest::newRow("room contains") << QStringList{"", "", "", "", "00"} << QStringList{"1:10", "2:"};
    QTest::newRow("no lines: any building") << QStringList{"ИВАНОВА", "", "", "99", "99"} << QStringList{"2:"};
    QTest::newRow("percent is a percent sign") << QStringList{"%", "", "", "", ""} << QStringList{"3:2"};
    QTest::newRow("percent inside") << QStringList{"%ПРО", "", "", "", ""} << QStringList{"3:2"};
    // As a wildcard the underscore would also match the third letter of ИВАНОВ and ИВАНОВА.
    QTest::newRow("underscore is an underscore") << QStringList{"ИВ_", "", "", "", ""} << QStringList{"4:2"};
    // No room has a percent sign, so only the booker without lines is left; as a wildcard it would
    // bring all of them.
    QTest::newRow("percent in the room") << QStringList{"", "", "", "", "%"} << QStringList{"2:"};
}

void BronSearchTest::matches()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, found);
    const auto rows = booking::findBookers(m_f.desk.get(), {input[0], input[1], input[2], input[3], input[4]});
    QVERIFY(rows);
    QCOMPARE(rows->columns, (QStringList{"nid", "cfam", "cimya", "cotch", "ddr", "ckorp", "ckomn", "ddn", "ddk"}));
    QStringList got;
    for (int r = 0; r < rows->size(); ++r)
        got << rows->value(r, "nid").toString() + u':' + rows->value(r, "ckorp").toString();
    // Sorted so that the order in which the server returns rows does not matter.
    got.sort();
    QCOMPARE(got, found);
}

void BronSearchTest::chosenRowAnswersItsBooker()
{
    // Row numbers count from 0: this picks the second row, which is compared as rows[1] below.
    scriptDialogs().rows = {1};
    // -1 stands for no answer, since 0 already means that nothing was found.
    const qint64 nid = booking::searchBooker(m_f.desk.get(), {"", "", "", "2", ""}).value_or(-1);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    const auto &list = scriptDialogs().shown[0];
    QCOMPARE(list.kind, QStringLiteral("list"));
    // Under the clerk's headings, not the columns' names.
    QCOMPARE(list.table.headings, (QStringList{"Код", "Фамилия", "Имя", "Отчество", "Дата рождения", "Корпус",
                                               "Комната", "Дата нач.", "Дата кон."}));
    // Building "2" is also contained in "21", which brings in booker 1.
    QCOMPARE(list.table.rows.size(), 4); // 1 (building 21), 2 (no lines), 3, 4
    QCOMPARE(nid, list.table.rows[1][0].toLongLong());
    QVERIFY(nid > 0);
}

void BronSearchTest::noMatchSaysSo()
{
    // The result holds 0 and is not an empty optional: a search without a match is still an
    // answer.
    QCOMPARE(booking::searchBooker(m_f.desk.get(), {"Я", "", "", "", ""}), std::optional<qint64>(0));
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].text, QStringLiteral("Поиск неудачный"));
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
}

QTEST_MAIN(BronSearchTest)
#include "test_bronsearch.moc"
