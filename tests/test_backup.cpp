// scripts/backup and scripts/restore on the demo database: a restored database shows the
// desk the same chessboard, room states and report figures as the one backed up, also
// when bookings kept coming while the backup ran (the dump is one moment of the database).
#include "testsupport.h"

#include "core/globals.h"
#include "core/proc_cs.h"
#include "reports/agestat.h"
#include "core/chessboard.h"
#include "reports/monthreports.h"
#include "reports/occupancychart.h"
#include "reports/reportdata.h"
#include "core/roomstate.h"
#include "reports/voucherreport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using db::Param;

// Turns a database into a list of text lines and compares such lists, so that one equality check
// covers the board, the room plans and the reports together. deskView() builds the list over one
// connection, viewCoversTheDemo() rejects a list that is empty or came from a failed read, and the
// scripts run as separate processes judged by their exit. QtTest calls init() before each test
// function; it sets the two hours deskView() needs and loads the demo into m_original.
// backupUnderLoad() starts its backup without waiting, so that it can write while the script runs.
class BackupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void restoredAsBackedUp();
    void backupUnderLoad();
    void restoreRefusesADatabaseInUse();

private:
    // Shared by the first two tests, whose file names differ; the directory goes with its files
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // Tests change and count rows through its admin connection and read the views through its desk
    // connection.
    testdb::DeskDatabase m_original;
};

namespace {

// Read once at program start, so two views that are compared cover the same days even if midnight
// passes between them.
const QDate kToday = QDate::currentDate();

// The administrator's client options that reach the test server.
QStringList adminOptions()
{
    // The MySQL clients accept --no-defaults only as their first option, so it has to lead this
    // list.
    return {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + qEnvironmentVariable("STEVARA_DB_SOCKET"),
            QStringLiteral("--user=") + qEnvironmentVariable("STEVARA_DB_ADMIN")};
}

QProcess *startScript(QProcess &p, const QString &script, const QString &file, const QString &database)
{
    // Starts from the whole system environment, because a process environment that is set replaces
    // the inherited one, PATH included.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STEVARA_DESK_HOST"), QStringLiteral("127.0.0.1"));
    p.setProcessEnvironment(env);
    // start() does not wait: the caller owns p, must keep it alive and asks finished() for the
    // result.
    p.start(testdb::sourcePath(QStringLiteral("scripts/") + script), QStringList{file, database} + adminOptions());
    return &p;
}

bool finished(QProcess &p)
{
    // The result is ignored on purpose: after the loop in backupUnderLoad() the process has
    // already ended and this call returns false at once, so the exit below decides.
    p.waitForFinished(120000);
    // The failures that restoreRefusesADatabaseInUse() expects are printed here too, so these
    // warnings also appear in a passing run.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning("%s", p.readAllStandardError().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool runScript(const QString &script, const QString &file, const QString &database)
{
    QProcess p;
    startScript(p, script, file, database);
    return finished(p);
}

QString moneyText(const std::optional<Money> &m)
{
    // A missing price becomes "-", which keeps it apart from a price of zero.
    return m ? QVariant::fromValue(*m).toString() : QStringLiteral("-");
}

// What the desk sees of a database: the chessboard's cells, every bed of the room state plans
// and their totals at a few moments, and the figures of the reports.
QStringList deskView(db::Connection &c)
{
    QStringList view;
    Chessboard board(&c, QStringLiteral("backup-test"));
    // On a failed read the view is this one line. Two failed views would compare equal, which is
    // why the tests also call viewCoversTheDemo().
    if (!board.open(kToday.addDays(-40), kToday.addDays(60)))
        return {QStringLiteral("no chessboard")};
    for (int page = 0; page < board.pageCount(); ++page) {
        const ChessTable &t = board.table(page);
        for (int row = 0; row < t.rowCount(); ++row) {
            QStringList cells;
            for (int day = 0; day < t.dayCount(); ++day)
                cells << t.cell(row, day);
            view << t.caption + u' ' + t.ckomn(row) + u':' + cells.join(u'|');
        }
    }

    roomstate::Lists lists;
    if (!lists.read(&c))
        return {QStringLiteral("no room lists")};
    // Midnight and noon today, one moment three days ahead and one nine days back, so that past
    // and future states are compared as well.
    for (const QDateTime &moment : {wallClock(kToday, QTime(0, 0)), wallClock(kToday, QTime(12, 0)),
                                    wallClock(kToday.addDays(3), QTime(15, 30)), wallClock(kToday.addDays(-9), QTime(9, 0))}) {
        const auto states = roomstate::readStates(&c, moment);
        const auto totals = roomstate::readTotals(&c, lists, moment);
        if (!states || !totals)
            return {QStringLiteral("no room states")};
        for (const roomstate::Building &b : lists.buildings)
            for (const roomstate::PlanRoom &room : roomstate::buildingPlan(lists, b.ckorp, {}, &*states)) {
                QString beds;
                // Fill and marker are written as numbers with a space after each bed: fill 1 with
                // marker 2 gives "12 ", fill 1 without a marker gives "1 ".
                for (const roomstate::Bed &bed : room.beds)
                    beds += QString::number(int(bed.fill)) + (bed.marker ? QString::number(int(*bed.marker)) : QString()) + u' ';
                view << b.ckorp + u' ' + room.caption + u':' + beds;
            }
        view << *totals;
    }

    // Both hours must be set before this point, as init() does; the voucher rows and the month
    // window are computed from them.
    const QString in = globals().calchourz, out = globals().calchourv;
    const QDate first = kToday.addDays(-30), last = kToday.addDays(30);
    // A failed fetch adds no line and does not end the view; viewCoversTheDemo() then misses the
    // "vouchers " prefix. The occupancy figures below work the same way.
    if (const auto rows = fetchVoucherRows(c, first, last, in, out))
        for (const VoucherTypeCount &n : curstattipput(curstatput(*rows)))
            view << QStringLiteral("vouchers %1: %2").arg(n.ctip).arg(n.countpnid);
    const ChartSite site = loadChartSite(c);
    if (const auto stays = fetchChartStays(c, first, last))
        for (const OccupancyDay &d : curstat(*stays, first, last, kAllBuildings, chartCapacity(site.rooms, kAllBuildings)))
            view << QStringLiteral("occupancy %1: %2 of %3").arg(d.date.toString(Qt::ISODate)).arg(d.people).arg(d.volume);
    // One window serves both steps: its bounds select the stays, and opp0Rows() gets the same
    // window for its figures.
    const MonthWindow month = monthWindow(monthPeriod(kToday), in, out);
    const auto stays = mainquery(c, month.t0, month.t1);
    const auto types = loadVoucherTypes(c);
    if (!stays || !types)
        return {QStringLiteral("no month reports")};
    for (const VoucherType &type : *types)
        for (const Opp0Row &r : opp0Rows(stayRows(*stays), type.ctip, month))
            view << QStringLiteral("opp0 %1 %2: %3 %4 %5 %6")
                        .arg(type.ctip, r.cnomer).arg(r.peoplecount).arg(r.koikodni).arg(moneyText(r.price)).arg(r.perehkd);
    for (const AgeGuest &g : ageGuests(*stays))
        view << QStringLiteral("age %1: %2").arg(g.lnid).arg(g.age);
    return view;
}

// The rows the desk's figures come from must all be there: an empty view proves nothing.
bool viewCoversTheDemo(const QStringList &view)
{
    const auto has = [&](const QString &prefix) {
        return std::any_of(view.begin(), view.end(), [&](const QString &line) { return line.startsWith(prefix); });
    };
    // The prefixes must match those deskView() writes. A view such as "no chessboard" has none of
    // them and fails here.
    return has(QStringLiteral("Корпус ")) && has(QStringLiteral("vouchers ")) && has(QStringLiteral("occupancy ")) &&
           has(QStringLiteral("opp0 ")) && has(QStringLiteral("age ")) &&
           std::any_of(view.begin(), view.end(), [](const QString &line) { return line.contains(u'.'); });
}

} // namespace

void BackupTest::init()
{
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");
    QVERIFY(m_dir.isValid());
    // Loaded again for each test, since the later tests add and delete bookings in this database.
    QVERIFY(m_original.start(testdb::loadDemo));
}

void BackupTest::restoredAsBackedUp()
{
    // Taken once, before the first backup; both restored databases are compared with this same
    // list.
    const QStringList before = deskView(*m_original.desk);
    QVERIFY(viewCoversTheDemo(before));
    // The two rounds differ only in the file name, plain and with .gz, and both scripts get the
    // same name.
    for (const QString &file : {m_dir.filePath(QStringLiteral("desk.sql")), m_dir.filePath(QStringLiteral("desk.sql.gz"))}) {
        QVERIFY(runScript(QStringLiteral("backup"), file, m_original.db->name()));
        // The target must be a database not yet in use, because restore refuses any other, as the
        // last test checks.
        auto restored = testdb::TestDatabase::unused();
        QVERIFY(runScript(QStringLiteral("restore"), file, restored->name()));
        // The desk account reaches the restored database and works there as before.
        auto desk = restored->connectDesk();
        QVERIFY(desk);
        // The lists are compared by position, so a changed order of lines counts as a difference,
        // not only a changed figure.
        QCOMPARE(deskView(*desk), before);
    }
    QVERIFY(m_original.failures.isEmpty());
}

void BackupTest::backupUnderLoad()
{
    const db::ResultSet rooms =
        m_original.admin->exec(QStringLiteral("SELECT ckorp, ckomn FROM korpus WHERE nmest > 0 ORDER BY ckorp, ckomn")).first();
    // The loop below picks rooms by written % rooms.size(), which needs at least one room.
    QVERIFY(!rooms.isEmpty());
    // Marks the border between demo bookers and those written below: a nid above it belongs to the
    // load. COALESCE gives 0 for an empty table.
    const qint64 lastDemoBooker =
        m_original.admin->exec(QStringLiteral("SELECT COALESCE(MAX(nid), 0) FROM ktobron")).first().rows[0][0].toLongLong();

    // A booker and the line of his booking are written together, again and again, while the
    // backup runs.
    const QString file = m_dir.filePath(QStringLiteral("load.sql.gz"));
    QProcess backup;
    startScript(backup, QStringLiteral("backup"), file, m_original.db->name());
    int written = 0;
    // Waits at most one millisecond and returns false while the script still runs, so this is both
    // the loop's end condition and its only pause.
    while (!backup.waitForFinished(1)) {
        db::Connection &admin = *m_original.admin;
        // Both inserts belong to one transaction, so a dump taken at one moment can hold the pair
        // or neither, but no booker without his line.
        db::Transaction t(admin);
        // Runs from ten days back to 29 days ahead and starts again: 0 gives -10, 39 gives 29, 40
        // gives -10. All these days lie inside the span deskView() opens.
        const QDate day = kToday.addDays(written % 40 - 10);
        QVERIFY(admin.exec(QStringLiteral("INSERT INTO ktobron (cfam, cimya, cotch) VALUES ('НАГРУЗКА', ?, '')"),
                           {Param::text(QString::number(written))}).ok);
        // LAST_INSERT_ID() is the nid of the booker just inserted on this connection, so no other
        // insert may come between the two statements.
        QVERIFY(admin.exec(QStringLiteral("INSERT INTO bronir (nid, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest) "
                                          "VALUES (LAST_INSERT_ID(), ?, ?, ?, ?, ?, ?, 1)"),
                           {Param::date(day), Param::date(day.addDays(2)), Param::moment(wallClock(day, QTime(14, 0))),
                            Param::moment(wallClock(day.addDays(3), QTime(12, 0))),
                            Param::text(rooms.rows[written % rooms.size()][0].toString()),
                            Param::text(rooms.rows[written % rooms.size()][1].toString())}).ok);
        QVERIFY(t.commit());
        // Counted only after the commit, so written is the number of bookings a dump could hold at
        // most.
        ++written;
    }
    QVERIFY(finished(backup));
    // Without a single booking written the rest would only repeat restoredAsBackedUp().
    QVERIFY2(written > 0, "no booking was written while the backup ran");

    auto restored = testdb::TestDatabase::unused();
    QVERIFY(runScript(QStringLiteral("restore"), file, restored->name()));
    auto desk = restored->connectDesk();
    QVERIFY(desk);
    // The dump holds the bookings up to one of them, each with its line, and none after it.
    const db::ResultSet kept = desk->exec(QStringLiteral(
        "SELECT COUNT(*), COALESCE(MAX(k.nid), 0), SUM(NOT EXISTS (SELECT 1 FROM bronir b WHERE b.nid = k.nid)) "
        "FROM ktobron k WHERE k.nid > ?"), {Param::integer(lastDemoBooker)}).first();
    const qint64 keptCount = kept.rows[0][0].toLongLong(), keptLast = kept.rows[0][1].toLongLong();
    // Counts kept bookers without a line. If no booker was kept, SUM gives NULL, which reads as 0
    // and passes.
    QCOMPARE(kept.rows[0][2].toLongLong(), 0);
    // Shows that the kept bookers have no gap: with 500 as the last demo nid and three kept, the
    // highest must be 503.
    QVERIFY(keptCount == 0 || keptLast == lastDemoBooker + keptCount);
    QVERIFY(keptCount <= written);
    // So the original without the bookings written after that moment is what was restored.
    QVERIFY(m_original.admin->exec(QStringLiteral("DELETE b, k FROM ktobron k JOIN bronir b ON b.nid = k.nid WHERE k.nid > ?"),
                                   {Param::integer(lastDemoBooker + keptCount)}).ok);
    // Read only after the delete above. In the same example it removed the bookers from 504 on,
    // which leaves the three that the dump holds.
    const QStringList original = deskView(*m_original.desk);
    QVERIFY(viewCoversTheDemo(original));
    QCOMPARE(deskView(*desk), original);
    QVERIFY(m_original.failures.isEmpty());
}

void BackupTest::restoreRefusesADatabaseInUse()
{
    // A directory of its own, because the last check lists its files and m_dir may hold those of
    // other tests.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("refused.sql"));
    QVERIFY(runScript(QStringLiteral("backup"), file, m_original.db->name()));
    // Restoring over the working database would mix two states: refused, nothing touched.
    const qint64 bookings = m_original.admin->exec(QStringLiteral("SELECT COUNT(*) FROM bronir")).first().rows[0][0].toLongLong();
    // Makes the database differ from the file. Had restore run all the same, the deleted lines
    // would be back and the count below would equal bookings again.
    QVERIFY(m_original.admin->exec(QStringLiteral("DELETE FROM bronir WHERE nid = (SELECT MIN(nid) FROM ktobron)")).ok);
    QVERIFY(!runScript(QStringLiteral("restore"), file, m_original.db->name()));
    QVERIFY(m_original.admin->exec(QStringLiteral("SELECT COUNT(*) FROM bronir")).first().rows[0][0].toLongLong() < bookings);
    // A failed backup leaves the earlier file as it was.
    const QByteArray earlier = [&] { QFile f(file); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    // A file that could not be read gives an empty array, which must not serve as the earlier
    // content.
    QVERIFY(!earlier.isEmpty());
    // The same file name with a database that does not exist, so the script fails with a good
    // backup already in place.
    QVERIFY(!runScript(QStringLiteral("backup"), file, QStringLiteral("no_such_database")));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), earlier);
    // The failed run must not leave a second file, such as a partial dump, beside the earlier one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("refused.sql")});
}

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(BackupTest)
#include "test_backup.moc"
