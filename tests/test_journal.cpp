// The journal of changes, on accounts made by scripts/clerk: what the server writes for each
// kind of change, in Russian; two clerks each find their own rows with their login and
// workstation, newest first, and the administrator finds both and filters by clerk, room and
// guest; the server refuses a clerk the table and everyone a change of it; two clerks at
// once find every change they stored and nothing of a save cut off before its commit; the
// rows pass to Calc; the window shows a clerk only their own rows, and says when it shows
// only the newest.
#include "calcfixture.h"
#include "scripteddialogs.h"
#include "testsupport.h"

#include "core/globals.h"
#include "core/changefeed.h"
#include "core/journal.h"
#include "windows/frmjournal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <string_view>
#include <thread>

namespace {
const int kDenied = 1142;       // the server's "command denied" for a table
const int kColumnDenied = 1143; // and for a column

// "clerk|workstation|text|guest" of each row.
QStringList lines(const QVector<JournalEntry> &rows)
{
    QStringList out;
    // The time is left out, since it differs from run to run. The four joined fields are the ones
    // a test can state beforehand, and a row with no guest ends in a bare bar.
    for (const JournalEntry &r : rows)
        out << QStringList{r.clerk, r.workstation, r.text, r.guest}.join(u'|');
    return out;
}

// A booker as the booking window stores one; its key.
qint64 addBooker(db::Connection &c, const QString &surname)
{
    // Only the surname varies, so the expected texts can spell out "АННА ИВАНОВНА". A key that is
    // missing or not a number becomes 0, which is why the callers check for more than 0.
    return c.exec(QStringLiteral("CALL ktobron(?, 'АННА', 'ИВАНОВНА', NULL)"), {db::Param::text(surname)})
        .first()
        .value(0, "lid")
        .toLongLong();
}

// A booking line of `beds` in room `room` of building 1 from `first` to `last`; stored.
bool book(db::Connection &c, qint64 nid, const QString &room, int beds, const QDate &first, const QDate &last)
{
    // `last` is the last night, not the day of leaving: 1 to 2 May 2030 appears in the journal as
    // 01.05–03.05.2030.
    const db::QueryResult r = c.exec(QStringLiteral("CALL bronirtr(?, ?, ?, ?, '1', ?, NULL, NULL)"),
                                     {db::Param::integer(nid), db::Param::date(first), db::Param::date(last),
                                      db::Param::integer(beds), db::Param::text(room)});
    // The call can succeed and still answer something other than 1 in neperesek, so both are
    // checked. `r.ok` comes first, so that the result set is not looked into after a failed call.
    return r.ok && r.first().value(0, "neperesek").toString() == QStringLiteral("1");
}
} // namespace

// Qt Test runs the slots in the order they are declared, on one database and three lasting
// connections. The order matters: the rows left by twoClerksFindWhatEachDid() are what
// rowsPassToCalc() transfers and what the window test finds for room 103. Tests that need just
// their own rows note lastRow() first and read what lies beyond it.
class JournalTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void texts_data();
    void texts();
    void twoClerksFindWhatEachDid();
    void onlyTheServerWritesItAndOnlyTheAdministratorReadsIt_data();
    void onlyTheServerWritesItAndOnlyTheAdministratorReadsIt();
    void twoClerksAtOnceLoseNothingToACut();
    void rowsPassToCalc();
    void windowShowsAClerkTheirOwnRows();

private:
    std::unique_ptr<db::Connection> connect(const char *role, const QString &workstation);
    // Both ends are the current day, and the three other conditions stay empty. The tests take a
    // copy and fill in the clerk, room or guest they need.
    JournalFilter today() const { return {QDate::currentDate(), QDate::currentDate(), {}, {}, {}}; }
    // An empty journal gives 0, so that "id > ?" then takes in every row. It asks on the
    // administrator's connection because a clerk is refused the table.
    qint64 lastRow() const
    {
        return m_admin->exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS id FROM journal"))
            .first()
            .value(0, "id")
            .toLongLong();
    }

    // Declared before the connections, so it is destroyed after them even if cleanupTestCase() has
    // not emptied it.
    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_first, m_second, m_admin;
    calcfixture::CalcTestSetup m_calc;
};

// The password is "pw-" and the role, "pw-first" for example, and must match what initTestCase()
// gives the script. The workstation is named here, before the connection makes any change, because
// the tests expect it in each row. A failed connection comes back null and is caught by the
// caller.
std::unique_ptr<db::Connection> JournalTest::connect(const char *role, const QString &workstation)
{
    auto c = m_db->connectAs(testdb::accountName(role), QStringLiteral("pw-") + QLatin1String(role));
    if (c)
        nameWorkstation(*c, workstation);
    return c;
}

void JournalTest::initTestCase()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    QVERIFY(loadDemo(*m_db));
    // The accounts must exist before connect() can log in with them. "chief" alone gets --admin,
    // and that is what later separates the administrator's rights from a clerk's.
    for (const char *role : {"first", "second", "chief"}) {
        QStringList args{QStringLiteral("add"), testdb::accountName(role)};
        if (QLatin1String(role) == QLatin1String("chief"))
            args << QStringLiteral("--admin");
        QVERIFY(testdb::clerkScript(*m_db, args, "pw-" + QByteArray(role) + '\n'));
    }
    m_first = connect("first", QStringLiteral("WS-1"));
    m_second = connect("second", QStringLiteral("WS-2"));
    m_admin = connect("chief", QStringLiteral("WS-3"));
    QVERIFY(m_first && m_second && m_admin);
}

void JournalTest::cleanupTestCase()
{
    // The connections are closed before their accounts are removed, and the database goes last
    // because clerkScript() still needs it.
    m_first.reset();
    m_second.reset();
    m_admin.reset();
    for (const char *role : {"first", "second", "chief"})
        testdb::clerkScript(*m_db, {QStringLiteral("remove"), testdb::accountName(role)});
    m_db.reset();
}

void JournalTest::texts_data()
{
    // The cases follow one booking, one guest with a voucher and a stay, and the
    // administrator's data through their lives, on the administrator's connection (the
    // session's variables carry from case to case).
    QTest::addColumn<QStringList>("statements");
    // Each case lists its statements and the exact texts they must leave, in order. The counts
    // need not agree: a SET leaves no text, while one CALL may leave several.
    QTest::addColumn<QStringList>("texts");
    // @b and @line keep the keys of the booker and the line for the three cases that follow, so
    // these cannot run alone.
    QTest::newRow("booking") << QStringList{"CALL ktobron('ЖУРНАЛОВА', 'ОЛЬГА', 'ПЕТРОВНА', NULL)",
                                            "SET @b = (SELECT MAX(nid) FROM ktobron)",
                                            "CALL bronirtr(@b, '2030-05-01', '2030-05-02', 2, '1', '102', NULL, NULL)",
                                            "SET @line = (SELECT MAX(rowid) FROM bronir)"}
                             << QStringList{"Бронирующий добавлен: ЖУРНАЛОВА ОЛЬГА ПЕТРОВНА",
                                            "Бронь: 2 места, корп. 1, комн. 102, 01.05–03.05.2030"};
    // The new last night, 3 May, is shown as an end on 04.05. The text carries the old state in
    // brackets, without a "счёт" part, since the line had no such date before.
    QTest::newRow("booking changed")
        << QStringList{"CALL edit_bronirtr(@line, CURDATE(), '2030-05-01', '2030-05-03', 3, '1', '103', '2030-04-01', NULL)"}
        << QStringList{"Бронь изменена: 3 места, корп. 1, комн. 103, 01.05–04.05.2030, счёт 01.04.2030 "
                       "(было: 2 места, корп. 1, комн. 102, 01.05–03.05.2030)"};
    // One of the three beds is taken off, so the text must give both the one removed and the two
    // that remain.
    QTest::newRow("cancelled in part")
        << QStringList{"CALL _bronirtr(@line, 1)"}
        << QStringList{"Бронь снята частично: снято 1 место, осталось 2 места, корп. 1, комн. 103, 01.05–04.05.2030, "
                       "счёт 01.04.2030"};
    // Taking the last two beds removes the line and, with it, the booker who has no other: two
    // rows from one call.
    QTest::newRow("cancelled") << QStringList{"CALL _bronirtr(@line, 2)"}
                               << QStringList{"Бронь снята: 2 места, корп. 1, комн. 103, 01.05–04.05.2030, счёт 01.04.2030",
                                              "Бронирующий удалён: ЖУРНАЛОВА ОЛЬГА ПЕТРОВНА"};
    // The empty patronymic must leave no stray space before the comma.
    QTest::newRow("guest") << QStringList{"CALL ludi('ГОСТЕВА', 'ИННА', '', '1980-02-03', 0, NULL, NULL, NULL, NULL, NULL, "
                                          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                                          "SET @g = (SELECT MAX(nid) FROM ludi)"}
                           << QStringList{"Гость добавлен: ГОСТЕВА ИННА, 03.02.1980 г. р."};
    // Two changed columns, seria and nomer, make the single word "паспорт". The second statement
    // sets the surname to itself and must add no row, so one text is expected for two updates.
    QTest::newRow("guest changed, then saved unchanged")
        << QStringList{"UPDATE ludi SET seria = '1234', nomer = '567890', soc = 2 WHERE nid = @g",
                       "UPDATE ludi SET cfam = cfam WHERE nid = @g"}
        << QStringList{"Гость изменён: ГОСТЕВА ИННА (паспорт, социальный статус)"};
    // One call writes three rows: the voucher itself, its issue to the guest, and the arrival and
    // departure.
    QTest::newRow("voucher")
        << QStringList{"CALL newputzaseltr(@g, '77', '2030-06-01', '2030-06-10', '2030-06-01 14:00:00', "
                       "'2030-06-11 12:00:00', 1, 0, 15000.00)"}
        << QStringList{"Путёвка добавлена: № 77, САНАТОРНО-КУРОРТНАЯ, 01.06.2030 14:00–11.06.2030 12:00, 15000.00",
                       "Путёвка выдана: № 77, САНАТОРНО-КУРОРТНАЯ, 01.06.2030 14:00–11.06.2030 12:00, 15000.00",
                       "Приезд и отъезд: 01.06.2030 14:00–11.06.2030 12:00"};
    QTest::newRow("stay") << QStringList{"CALL zaseltr(@g, '2030-06-01 14:00:00', '2030-06-11 12:00:00', '1', '104', 0)",
                                         "SET @s = (SELECT MAX(rowid) FROM zasel)"}
                          << QStringList{"Заселение: корп. 1, комн. 104, 01.06.2030 14:00–11.06.2030 12:00"};
    // The move closes the old stay at 10:00 on 5 June and opens one in room 105 that runs to the
    // old end, 11 June 12:00. Hence a changed row, then a row for the move.
    QTest::newRow("move") << QStringList{"CALL movezaseltr(@s, '2030-06-05 10:00:00', '1', '105', 0)"}
                          << QStringList{"Проживание изменено: корп. 1, комн. 104, 01.06.2030 14:00–05.06.2030 10:00 "
                                         "(было: корп. 1, комн. 104, 01.06.2030 14:00–11.06.2030 12:00)",
                                         "Переселение: из корп. 1, комн. 104 в корп. 1, комн. 105, "
                                         "05.06.2030 10:00–11.06.2030 12:00"};
    // The room is part of the condition because the guest now has two stays. The one in room 104
    // remains and must not appear in the texts.
    QTest::newRow("stay deleted") << QStringList{"DELETE FROM zasel WHERE nid = @g AND ckomn = '105'"}
                                  << QStringList{"Проживание удалено: корп. 1, комн. 105, 05.06.2030 10:00–11.06.2030 12:00"};
    // The third statement goes over every diagnosis without changing a name, and no text may come
    // of it.
    QTest::newRow("dictionary") << QStringList{"INSERT INTO diagnoses (name) VALUES ('ТЕСТОВЫЙ')",
                                               "UPDATE diagnoses SET name = 'ДРУГОЙ' WHERE name = 'ТЕСТОВЫЙ'",
                                               "UPDATE diagnoses SET name = name",
                                               "DELETE FROM diagnoses WHERE name = 'ДРУГОЙ'"}
                                << QStringList{"Диагноз добавлен: ТЕСТОВЫЙ", "Диагноз изменён: ДРУГОЙ (было: ТЕСТОВЫЙ)",
                                               "Диагноз удалён: ДРУГОЙ"};
    // The case expects 14:00 to begin with, and its second update puts that value back for
    // whatever runs later.
    QTest::newRow("constants") << QStringList{"UPDATE `const` SET calchourz = '13:00:00'",
                                              "UPDATE `const` SET calchourz = '14:00:00'"}
                               << QStringList{"Константы изменены: заезд 13:00:00, выезд 12:00:00 "
                                              "(было: заезд 14:00:00, выезд 12:00:00)",
                                              "Константы изменены: заезд 14:00:00, выезд 12:00:00 "
                                              "(было: заезд 13:00:00, выезд 12:00:00)"};
    // A new x is reported as a move on the plan, without the old state, while a new number of beds
    // is reported as a change with it. The room is deleted before the building it stands in.
    QTest::newRow("building and room")
        << QStringList{"INSERT INTO korpstat (ckorp, netag) VALUES ('9', 1)",
                       "INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest) VALUES ('9', '901', 1, 1, 25, 2)",
                       "UPDATE korpus SET x = 49 WHERE ckorp = '9'", "UPDATE korpus SET nmest = 3 WHERE ckorp = '9'",
                       "DELETE FROM korpus WHERE ckorp = '9'", "DELETE FROM korpstat WHERE ckorp = '9'"}
        << QStringList{"Корпус добавлен: 9, этажей: 1", "Комната добавлена: корп. 9, комн. 901, 2 места",
                       "Комната перемещена на плане: корп. 9, комн. 901, этаж 1",
                       "Комната изменена: корп. 9, комн. 901, 3 места, ОБЫЧНАЯ (было: корп. 9, комн. 901, 2 места, ОБЫЧНАЯ)",
                       "Комната удалена: корп. 9, комн. 901, 3 места", "Корпус удалён: 9"};
}

void JournalTest::texts()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, texts);
    // The mark is taken before the statements run, so the rows of the demo data and of earlier
    // cases stay out of the comparison.
    const qint64 before = lastRow();
    for (const QString &sql : statements)
        QVERIFY2(m_admin->exec(sql).ok, qPrintable(sql));
    const db::QueryResult written = m_admin->exec(
        QStringLiteral("SELECT clerk, workstation, `text` FROM journal WHERE id > ? ORDER BY id"),
        {db::Param::integer(before)});
    QStringList got;
    for (const QVector<QVariant> &row : written.first().rows) {
        QCOMPARE(row[0].toString(), testdb::accountName("chief"));
        QCOMPARE(row[1].toString(), QStringLiteral("WS-3"));
        got << row[2].toString();
    }
    // The lists are compared whole, so an unexpected extra row fails the case just as a missing
    // one does.
    QCOMPARE(got, texts);
}

void JournalTest::twoClerksFindWhatEachDid()
{
    // The order of these four calls fixes the order expected below: both bookers first, then the
    // two lines, the second clerk's last.
    const qint64 a = addBooker(*m_first, QStringLiteral("ПЕРВАЯ"));
    const qint64 b = addBooker(*m_second, QStringLiteral("ВТОРАЯ"));
    QVERIFY(a > 0 && b > 0);
    QVERIFY(book(*m_first, a, QStringLiteral("102"), 2, QDate(2030, 5, 1), QDate(2030, 5, 2)));
    QVERIFY(book(*m_second, b, QStringLiteral("103"), 1, QDate(2030, 5, 1), QDate(2030, 5, 2)));

    const QString first = testdb::accountName("first") + QStringLiteral("|WS-1|");
    const QString second = testdb::accountName("second") + QStringLiteral("|WS-2|");
    const QString mine = first + QStringLiteral("Бронь: 2 места, корп. 1, комн. 102, 01.05–03.05.2030|ПЕРВАЯ АННА ИВАНОВНА");
    const QString myBooker = first + QStringLiteral("Бронирующий добавлен: ПЕРВАЯ АННА ИВАНОВНА|ПЕРВАЯ АННА ИВАНОВНА");
    const QString theirs = second + QStringLiteral("Бронь: 1 место, корп. 1, комн. 103, 01.05–03.05.2030|ВТОРАЯ АННА ИВАНОВНА");
    const QString theirBooker = second + QStringLiteral("Бронирующий добавлен: ВТОРАЯ АННА ИВАНОВНА|ВТОРАЯ АННА ИВАНОВНА");
    // Each clerk sees their own rows only, even when asking for the other's.
    QCOMPARE(lines(readJournal(*m_first, today(), true).value()), (QStringList{mine, myBooker}));
    // The second clerk asks for the first one's login. The answer must be empty, not the second
    // clerk's own rows.
    JournalFilter other = today();
    other.clerk = testdb::accountName("first");
    QCOMPARE(lines(readJournal(*m_second, other, true).value()), QStringList{});
    QCOMPARE(lines(readJournal(*m_second, today(), true).value()), (QStringList{theirs, theirBooker}));

    // The administrator sees both, newest first, and every filter.
    const QVector<JournalEntry> all = readJournal(*m_admin, today(), false).value();
    // The administrator also gets today's rows from texts(), so there may be more than four. Only
    // the newest four are compared.
    QVERIFY(all.size() >= 4);
    QCOMPARE(lines(all.mid(0, 4)), (QStringList{theirs, mine, theirBooker, myBooker}));
    // Equal times are allowed, since changes made in quick succession can carry the same one.
    QVERIFY(all[0].at >= all[1].at);
    // The room alone would not do, because texts() booked room 102 too, on the administrator's
    // account. The row for adding the booker drops out, as it concerns no room.
    JournalFilter byRoom = today();
    byRoom.room = QStringLiteral("102");
    byRoom.clerk = testdb::accountName("first");
    QCOMPARE(lines(readJournal(*m_admin, byRoom, false).value()), QStringList{mine});
    JournalFilter byGuest = today();
    // Part of a surname in small letters must find "ВТОРАЯ": the search disregards case and does
    // not need the whole name.
    byGuest.guest = QStringLiteral("втор");
    QCOMPARE(lines(readJournal(*m_admin, byGuest, false).value()), (QStringList{theirs, theirBooker}));
    byGuest.from = byGuest.to = QDate::currentDate().addDays(-1); // another day
    QCOMPARE(lines(readJournal(*m_admin, byGuest, false).value()), QStringList{});
}

void JournalTest::onlyTheServerWritesItAndOnlyTheAdministratorReadsIt_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("sql");
    // The server's error number expected for the statement; 0 means that it must be allowed.
    QTest::addColumn<int>("error");
    QTest::newRow("clerk reads every row") << false << "SELECT COUNT(*) FROM journal" << kDenied;
    // This refusal concerns columns, so the number differs from that of the other cases.
    QTest::newRow("clerk reads who changed the feed") << false << "SELECT account, workstation FROM change_feed"
                                                      << kColumnDenied;
    QTest::newRow("clerk writes") << false << "INSERT INTO journal (at, account, clerk, tbl, op, `text`) "
                                              "VALUES (NOW(), 'x', 'x', 'zasel', 'I', 'x')" << kDenied;
    // my_journal is where a clerk reads their own rows, as the cut test does below. Reading it
    // must not bring the right to change it.
    QTest::newRow("clerk mends own row") << false << "UPDATE my_journal SET `text` = ''" << kDenied;
    QTest::newRow("clerk wipes own rows") << false << "DELETE FROM my_journal" << kDenied;
    // The administrator may read the whole table but is refused changes just as a clerk is.
    QTest::newRow("administrator mends") << true << "UPDATE journal SET `text` = ''" << kDenied;
    QTest::newRow("administrator wipes") << true << "DELETE FROM journal" << kDenied;
    QTest::newRow("administrator reads all") << true << "SELECT COUNT(*) FROM journal" << 0;
}

void JournalTest::onlyTheServerWritesItAndOnlyTheAdministratorReadsIt()
{
    QFETCH(bool, administrator);
    QFETCH(QString, sql);
    QFETCH(int, error);
    db::Connection &c = administrator ? *m_admin : *m_first;
    const db::QueryResult r = c.tryExec(sql);
    // Success is turned into 0, so that one comparison serves both the allowed and the refused
    // statements.
    QCOMPARE(r.ok ? 0 : r.error.number, error);
}

void JournalTest::twoClerksAtOnceLoseNothingToACut()
{
    // The first clerk books five lines, has the edit of its booker cut off after the server
    // wrote its journal row and before the commit, saves the edit again once the connection
    // is back, and books five more; the second clerk books ten lines meanwhile.
    const qint64 from = lastRow();
    const qint64 a = addBooker(*m_first, QStringLiteral("ОДНОВРЕМЕННАЯ"));
    const qint64 b = addBooker(*m_second, QStringLiteral("ПАРАЛЛЕЛЬНАЯ"));
    QVERIFY(a > 0 && b > 0);
    const auto day = [](int i) { return QDate(2031, 1, 1).addDays(2 * i); };
    const auto booked = [&](const QString &room, int i) {
        return QStringLiteral("Бронь: 1 место, корп. 1, комн. %1, %2–%3")
            .arg(room, day(i).toString(QStringLiteral("dd.MM")), day(i).addDays(1).toString(QStringLiteral("dd.MM.yyyy")));
    };
    // Failures in the second thread are counted and checked after the join, because a QVERIFY
    // there could not end the test. The counter is declared before the thread, so it outlives it
    // on an early return.
    std::atomic<int> secondFailed = 0;
    std::jthread second([&] { // joined on an early return too
        for (int i = 0; i < 10; ++i)
            if (!book(*m_second, b, QStringLiteral("107"), 1, day(i), day(i)))
                ++secondFailed;
    });
    const auto rename = [&](const char *surname) {
        return m_first->exec(QStringLiteral("UPDATE ktobron SET cfam = ? WHERE nid = ?"),
                             {db::Param::text(QString::fromUtf8(surname)), db::Param::integer(a)});
    };
    // The table's name is put into the text because a parameter cannot stand for one. The key
    // keeps the count to this booker, so edits of others from earlier tests do not matter.
    const auto renamedRows = [&](db::Connection &c, const char *table) {
        return c.exec(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE tbl = 'ktobron' AND op = 'U' AND row_key = ?")
                          .arg(QLatin1String(table)),
                      {db::Param::integer(a)})
            .first()
            .value(0, "n")
            .toInt();
    };
    for (int i = 0; i < 5; ++i)
        QVERIFY(book(*m_first, a, QStringLiteral("106"), 1, day(i), day(i)));
    {
        // The open transaction holds back the commit, which leaves a moment when the change and
        // its journal row exist but can still be lost together.
        db::Transaction edit(*m_first);
        QVERIFY(rename("ПРЕРВАННАЯ").ok);
        QCOMPARE(renamedRows(*m_first, "my_journal"), 1); // written, not yet committed
        // The administrator reads on another connection and must not see the row before the
        // commit.
        QCOMPARE(renamedRows(*m_admin, "journal"), 0);
        // The connection is ended from a separate administrator's one, and the commit after it
        // must report failure rather than pass for a stored edit.
        QVERIFY(testdb::killConnection(*m_db->connectAdmin(), *m_first) > 0);
        QVERIFY(!edit.commit());
    }
    // The journal row must have gone together with the edit it describes.
    QCOMPARE(renamedRows(*m_admin, "journal"), 0);
    {
        // The same connection object is used again, so this also requires it to have come back
        // after the cut.
        db::Transaction edit(*m_first);
        QVERIFY(rename("ОДНОВРЕМЕННАЯ-2").ok);
        QVERIFY(edit.commit());
    }
    for (int i = 5; i < 10; ++i)
        QVERIFY(book(*m_first, a, QStringLiteral("106"), 1, day(i), day(i)));
    // Until this join m_second belongs to the other thread. Both it and the final count of
    // failures may be used here only afterwards.
    second.join();
    QCOMPARE(secondFailed.load(), 0);

    QStringList first{QStringLiteral("Бронирующий добавлен: ОДНОВРЕМЕННАЯ АННА ИВАНОВНА")};
    QStringList theirs{QStringLiteral("Бронирующий добавлен: ПАРАЛЛЕЛЬНАЯ АННА ИВАНОВНА")};
    for (int i = 0; i < 10; ++i) {
        // The edit falls between the fifth and sixth lines. Its old name must be ОДНОВРЕМЕННАЯ,
        // since ПРЕРВАННАЯ was never committed.
        if (i == 5)
            first << QStringLiteral("Бронирующий изменён: ОДНОВРЕМЕННАЯ-2 АННА ИВАНОВНА "
                                    "(было: ОДНОВРЕМЕННАЯ АННА ИВАНОВНА)");
        first << booked(QStringLiteral("106"), i);
        theirs << booked(QStringLiteral("107"), i);
    }
    // Each clerk's own rows, and the same rows among everyone's, in the order of the changes.
    const auto texts = [&](db::Connection &c, const char *table, const char *role) {
        QStringList out;
        // Rows are picked by workstation as well as by clerk. The first clerk's later rows are
        // therefore found only if the connection still goes by WS-1 after it came back. The role
        // is compared as a string_view, as == on two plain pointers would compare addresses.
        const db::QueryResult r = c.exec(
            QStringLiteral("SELECT `text` FROM %1 WHERE id > ? AND clerk = ? AND workstation = ? ORDER BY id")
                .arg(QLatin1String(table)),
            {db::Param::integer(from), db::Param::text(testdb::accountName(role)),
             db::Param::text(role == std::string_view("first") ? QStringLiteral("WS-1") : QStringLiteral("WS-2"))});
        for (const QVector<QVariant> &row : r.first().rows)
            out << row[0].toString();
        return out;
    };
    QCOMPARE(texts(*m_first, "my_journal", "first"), first);
    QCOMPARE(texts(*m_admin, "journal", "first"), first);
    QCOMPARE(texts(*m_second, "my_journal", "second"), theirs);
    QCOMPARE(texts(*m_admin, "journal", "second"), theirs);
    // The first clerk has 12 rows (booker, ten lines, one edit) and the second 11, so 23 in all. A
    // row left from the cut edit, or one under another login, would raise the count.
    QCOMPARE(m_admin->exec(QStringLiteral("SELECT COUNT(*) AS n FROM journal WHERE id > ?"), {db::Param::integer(from)})
                 .first()
                 .value(0, "n")
                 .toInt(),
             first.size() + theirs.size());
}

void JournalTest::rowsPassToCalc()
{
    scriptDialogs(); // a box would be recorded, not waited on
    QVERIFY(m_calc.start());
    JournalFilter filter = today();
    filter.clerk = testdb::accountName("second");
    const QVector<JournalEntry> rows = readJournal(*m_admin, filter, false).value();
    QVERIFY(rows.size() >= 2);
    Workbook calc;
    // The heading is made from the same filter as the rows, so the period and clerk it names are
    // those of the rows below it.
    QVERIFY(transferChangeJournal(calc, rows, journalHeading(filter)));
    QVERIFY(!calc.hasLocation());
    QVERIFY(calc.windowShown());
    const QString sheet = calc.activeSheetName();
    const QString day = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The day stands at both ends of the period because today() begins and ends on it.
    QCOMPARE(calc.cellText(sheet, QStringLiteral("A2")),
             QStringLiteral("За период %1–%1, сотрудник %2").arg(day, testdb::accountName("second")));
    // Column 0 is A, so cell(0, 4) is "A4".
    const auto cell = [](int column, qsizetype row) { return QStringLiteral("%1%2").arg(QChar(u'A' + column)).arg(row); };
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const JournalEntry &e = rows[r];
        // Columns A to F: a number counted from 1, the time to the second, then the clerk,
        // workstation, text and guest. The first entry is on row 4 of the sheet.
        const QStringList expected{QString::number(r + 1), e.at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                                   e.clerk, e.workstation, e.text, e.guest};
        QStringList shown;
        for (int c = 0; c < expected.size(); ++c)
            shown << calc.cellText(sheet, cell(c, 4 + r));
        QCOMPARE(shown, expected);
    }
    // The cell under the last entry must be empty: with 13 entries that is A17.
    QVERIFY(calc.cellValue(sheet, cell(0, 4 + rows.size())).isNull());
    QCOMPARE(calc.selectedRange(), QStringLiteral("A4"));
    calc.closeWorkbook();
    QVERIFY(scriptDialogs().shown.isEmpty());
    QCOMPARE(m_calc.changedTemplate(), QString());
}

void JournalTest::windowShowsAClerkTheirOwnRows()
{
    // Both windows below are made with this same account, so the difference between them comes
    // from the connection each is given.
    globals().account = testdb::accountName("second");
    FrmJournal clerks(*m_second);
    QVERIFY(clerks.ownOnly());
    QVERIFY(clerks.clerkField()->isReadOnly());
    QCOMPARE(clerks.clerkField()->text(), testdb::accountName("second"));
    for (int r = 0; r < clerks.table()->rowCount(); ++r)
        QCOMPARE(clerks.table()->item(r, 1)->text(), testdb::accountName("second"));
    QVERIFY(clerks.table()->rowCount() >= 1);

    FrmJournal chiefs(*m_admin);
    QVERIFY(!chiefs.ownOnly());
    QVERIFY(!chiefs.clerkField()->isReadOnly());
    // The administrator's window takes in the rows of both clerks and its own, so it must list
    // more than the clerk's.
    QVERIFY(chiefs.table()->rowCount() > clerks.table()->rowCount());
    // With the clerk set as well, one row is left: the line the second clerk booked in
    // twoClerksFindWhatEachDid().
    chiefs.roomField()->setText(QStringLiteral("103"));
    chiefs.clerkField()->setText(testdb::accountName("second")); // the demo's own rows are of today too
    chiefs.showButton()->click();
    QCOMPARE(chiefs.table()->rowCount(), 1);
    QVERIFY(chiefs.transferButton()->isEnabled());
    QCOMPARE(chiefs.table()->item(0, 3)->text(), QStringLiteral("Бронь: 1 место, корп. 1, комн. 103, 01.05–03.05.2030"));
    chiefs.guestField()->setText(QStringLiteral("НИКТО ТАКОЙ"));
    chiefs.showButton()->click();
    QCOMPARE(chiefs.table()->rowCount(), 0);
    QVERIFY(!chiefs.transferButton()->isEnabled()); // nothing to pass to Calc
    // isHidden() asks about the label's own state, so the check holds whether or not the window is
    // on the screen.
    QVERIFY(chiefs.limitNote()->isHidden());

    // More rows than the window shows: the newest, and the clerk is told.
    QVERIFY(m_db->connectAdmin()->exec(QStringLiteral("INSERT INTO soc (name) SELECT CONCAT('СТАТУС ', seq) FROM seq_1_to_%1")
                                           .arg(kJournalRows))
                .ok);
    // The fields still hold the last search, which matches nothing, and must be emptied for the
    // new rows to be found.
    chiefs.guestField()->clear();
    chiefs.roomField()->clear();
    chiefs.clerkField()->clear();
    chiefs.showButton()->click();
    // The added rows alone fill the limit and the day has others besides, so the list must stop at
    // exactly kJournalRows.
    QCOMPARE(chiefs.table()->rowCount(), kJournalRows);
    // The top row is the last one inserted, which shows that the older rows are the ones cut off.
    QCOMPARE(chiefs.table()->item(0, 3)->text(), QStringLiteral("Социальный статус добавлен: СТАТУС %1").arg(kJournalRows));
    QVERIFY(!chiefs.limitNote()->isHidden());
    globals().account.clear();
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(JournalTest)
#include "test_journal.moc"
