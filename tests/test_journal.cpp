// The journal of changes over the server's change feed, on accounts made by scripts/clerk:
// two clerks booking at once each find their own rows, told in Russian with their login and
// workstation, newest first; the administrator finds both and filters by clerk, room and
// guest; the window shows a clerk only their own rows.
#include "testsupport.h"

#include "core/globals.h"
#include "core/changefeed.h"
#include "core/journal.h"
#include "windows/frmjournal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {
// "clerk|workstation|text|guest" of each row.
QStringList lines(const QVector<JournalRow> &rows)
{
    QStringList out;
    for (const JournalRow &r : rows)
        out << QStringList{r.clerk, r.workstation, r.text, r.guest}.join(u'|');
    return out;
}
} // namespace

class JournalTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void texts_data();
    void texts();
    void twoClerksFindWhatEachDid();
    void windowShowsAClerkTheirOwnRows();

private:
    std::unique_ptr<db::Connection> connect(const char *role, const QString &workstation);
    JournalFilter today() const { return {QDate::currentDate(), QDate::currentDate(), {}, {}, {}}; }

    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_first, m_second, m_admin;
};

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
    m_first.reset();
    m_second.reset();
    m_admin.reset();
    for (const char *role : {"first", "second", "chief"})
        testdb::clerkScript(*m_db, {QStringLiteral("remove"), testdb::accountName(role)});
    m_db.reset();
}

void JournalTest::texts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("beds");
    QTest::addColumn<QString>("text");
    QTest::newRow("booking") << "bronir" << "I" << 2 << "Бронь: 2 места, корп. 1, комн. 102, 01.05–03.05.2030";
    QTest::newRow("booking changed") << "bronir" << "U" << 1 << "Бронь изменена: 1 место, корп. 1, комн. 102, 01.05–03.05.2030";
    QTest::newRow("booking cancelled") << "bronir" << "D" << 5 << "Бронь снята: 5 мест, корп. 1, комн. 102, 01.05–03.05.2030";
    QTest::newRow("stay") << "zasel" << "I" << 1
                          << "Заселение: корп. 1, комн. 102, 01.05.2030 14:00–03.05.2030 12:00";
    QTest::newRow("stay deleted") << "zasel" << "D" << 1
                                  << "Проживание удалено: корп. 1, комн. 102, 01.05.2030 14:00–03.05.2030 12:00";
    QTest::newRow("room") << "korpus" << "I" << 3 << "Комната добавлена: корп. 1, комн. 102, 3 места";
    QTest::newRow("building") << "korpstat" << "D" << 0 << "Корпус удалён: 1";
}

void JournalTest::texts()
{
    QFETCH(QString, table);
    QFETCH(QString, op);
    QFETCH(int, beds);
    QFETCH(QString, text);
    const bool moments = table == QLatin1String("bronir") || table == QLatin1String("zasel");
    const QDateTime from = moments ? QDateTime(QDate(2030, 5, 1), QTime(14, 0)) : QDateTime();
    const QDateTime to = moments ? QDateTime(QDate(2030, 5, 3), QTime(12, 0)) : QDateTime();
    QCOMPARE(journalText(table, op, QStringLiteral("1"), QStringLiteral("102 "), from, to, beds), text);
}

void JournalTest::twoClerksFindWhatEachDid()
{
    const auto booker = [](db::Connection &c, const QString &surname) {
        return c.exec(QStringLiteral("CALL ktobron(?, 'АННА', 'ИВАНОВНА', NULL)"), {db::Param::text(surname)})
            .first()
            .value(0, "lid")
            .toLongLong();
    };
    const auto book = [](db::Connection &c, qint64 nid, const QString &room, int beds) {
        return c.exec(QStringLiteral("CALL bronirtr(?, '2030-05-01', '2030-05-02', ?, '1', ?, NULL, NULL)"),
                      {db::Param::integer(nid), db::Param::integer(beds), db::Param::text(room)})
            .ok;
    };
    const qint64 a = booker(*m_first, QStringLiteral("ПЕРВАЯ"));
    const qint64 b = booker(*m_second, QStringLiteral("ВТОРАЯ"));
    QVERIFY(a > 0 && b > 0);
    QVERIFY(book(*m_first, a, QStringLiteral("102"), 2));
    QVERIFY(book(*m_second, b, QStringLiteral("103"), 1));

    const QString mine = testdb::accountName("first") +
                         QStringLiteral("|WS-1|Бронь: 2 места, корп. 1, комн. 102, 01.05–03.05.2030|ПЕРВАЯ АННА ИВАНОВНА");
    const QString theirs = testdb::accountName("second") +
                           QStringLiteral("|WS-2|Бронь: 1 место, корп. 1, комн. 103, 01.05–03.05.2030|ВТОРАЯ АННА ИВАНОВНА");
    // Each clerk sees their own row only, even when asking for the other's.
    QCOMPARE(lines(readJournal(*m_first, today(), true).value()), QStringList{mine});
    JournalFilter other = today();
    other.clerk = testdb::accountName("first");
    QCOMPARE(lines(readJournal(*m_second, other, true).value()), QStringList{});
    QCOMPARE(lines(readJournal(*m_second, today(), true).value()), QStringList{theirs});

    // The administrator sees both, newest first, and every filter.
    const QVector<JournalRow> all = readJournal(*m_admin, today(), false).value();
    QVERIFY(all.size() >= 2);
    QCOMPARE(lines(all.mid(0, 2)), (QStringList{theirs, mine}));
    QVERIFY(all[0].at >= all[1].at);
    JournalFilter byRoom = today();
    byRoom.room = QStringLiteral("102");
    byRoom.clerk = testdb::accountName("first");
    QCOMPARE(lines(readJournal(*m_admin, byRoom, false).value()), QStringList{mine});
    JournalFilter byGuest = today();
    byGuest.guest = QStringLiteral("втор");
    QCOMPARE(lines(readJournal(*m_admin, byGuest, false).value()), QStringList{theirs});
    byGuest.from = byGuest.to = QDate::currentDate().addDays(-1); // another day

    QCOMPARE(lines(readJournal(*m_admin, byGuest, false).value()), QStringList{});
}

void JournalTest::windowShowsAClerkTheirOwnRows()
{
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
    QVERIFY(chiefs.table()->rowCount() > clerks.table()->rowCount());
    chiefs.roomField()->setText(QStringLiteral("103"));
    chiefs.clerkField()->setText(testdb::accountName("second")); // the demo's own rows are of today too
    chiefs.showButton()->click();
    QCOMPARE(chiefs.table()->rowCount(), 1);
    QCOMPARE(chiefs.table()->item(0, 3)->text(), QStringLiteral("Бронь: 1 место, корп. 1, комн. 103, 01.05–03.05.2030"));
    globals().account.clear();
}

QTEST_MAIN(JournalTest)
#include "test_journal.moc"
