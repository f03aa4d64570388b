// The change feed on a large resort: a chessboard's refresh after one changed room (and
// after more) against a fresh opening of the quarter; the write path as the program sends a
// booking line and a stay (one call, which judges the room and writes the change-log rows
// with the change) against plain single-row inserts, at 1, 4 and 16 connections, with the
// errors and the room-days over capacity it left; and the server's CPU under the booking
// load with and without 16 desks whose chessboards look at the feed every kFeedInterval.
// Usage: feedbench [--runs 7] [--seconds 15] [--part feed|write|cpu] "<ODBC connection string>" SERVER_PID
// (--part: only that part of the three, for a profile of it; all three by default).
#include "benchsupport.h"
#include "core/chessboard.h"
#include "core/globals.h"
#include "core/proc_cs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QTextStream out(stdout);
constexpr int kConnections = 16;

struct Figure {
    double min = 0, median = 0, max = 0;
};

Figure measure(int runs, const std::function<void()> &before, const std::function<void()> &work)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        work();
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return Figure{times.first(), times.at(times.size() / 2), times.last()};
}

QString show(const Figure &f)
{
    return QStringLiteral("%1 / %2 / %3 ms").arg(f.min, 0, 'f', 2).arg(f.median, 0, 'f', 2).arg(f.max, 0, 'f', 2);
}

// The server's CPU time so far (user and system), in seconds.
double serverCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    // After the command: state is field 3, utime 14 and stime 15 (counted from 1).
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

qint64 serverQuestions(db::Connection &c)
{
    return c.exec(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Questions'")).first().value(0, "Value").toLongLong();
}

struct Rooms {
    QStringList korp, komn;
};

Rooms rooms(db::Connection &c)
{
    Rooms r;
    const db::QueryResult list = c.exec(QStringLiteral("SELECT ckorp, ckomn FROM korpus ORDER BY ckorp, ckomn"));
    for (const auto &row : list.first().rows) {
        r.korp << row.value(0).toString();
        r.komn << row.value(1).toString();
    }
    return r;
}

// What one call of the write path did.
enum class Sent { Stored, Refused, Failed };

// The change-log rows of a change's days as an open chessboard hands them to the procedure
// that stores the change.
db::Param logOfDays(const QString &ckomn, const QDate &first, const QDate &last)
{
    QJsonArray rows;
    for (QDate d = first; d <= last; d = d.addDays(1))
        rows.append(QJsonArray{QStringLiteral("bench"),
                               cellEventText(QStringLiteral("curfull1"), dayField(d), QStringLiteral("  0  1"), ckomn)});
    return db::Param::text(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

// The call and its answer, the room judged by the procedure: stored, refused (by the rules,
// 1644, or a stay's room full), or failed (any other error).
Sent sendChange(db::Connection &c, const QString &call, const db::Params &params)
{
    const db::QueryResult answer = c.exec(call, params);
    if (!answer.ok || answer.first().isEmpty())
        return Sent::Failed;
    if (answer.first().value(0, "neperesek").toString() == QStringLiteral("1"))
        return Sent::Stored;
    // A stay into a full room is answered without a cause (the desk would ask to force it).
    const QVariant cause = answer.first().value(0, "nerror");
    return cause.isNull() || cause.toInt() == 1644 ? Sent::Refused : Sent::Failed;
}

// One booking line of one bed as the booking window stores it, all for booker 1 (the
// busiest booker there can be).
Sent bookAsTheProgram(db::Connection &c, const Rooms &r, QRandomGenerator &random, const QDate &from, int span)
{
    const int i = random.bounded(int(r.korp.size()));
    const QDate ddn = from.addDays(random.bounded(span));
    const QDate ddk = ddn.addDays(random.bounded(3));
    return sendChange(c, QStringLiteral("CALL bronirtr_logged(1, ?, ?, 1, ?, ?, NULL, NULL, ?)"),
                      {db::Param::date(ddn), db::Param::date(ddk), db::Param::text(r.korp[i]),
                       db::Param::text(r.komn[i]), logOfDays(r.komn[i], ddn.addDays(1), ddk.addDays(1))});
}

// One stay of a guest out of `guests` as the check-in window stores it.
Sent stayAsTheProgram(db::Connection &c, const Rooms &r, QRandomGenerator &random, const QDate &from, int span,
                      int guests)
{
    const int i = random.bounded(int(r.korp.size()));
    const QDate in = from.addDays(random.bounded(span));
    const QDate out = in.addDays(1 + random.bounded(3));
    return sendChange(c, QStringLiteral("CALL zaseltr_logged(?, ?, ?, ?, ?, 0, ?)"),
                      {db::Param::integer(1 + random.bounded(guests)), db::Param::moment(wallClock(in, QTime(14, 0))),
                       db::Param::moment(wallClock(out, QTime(12, 0))), db::Param::text(r.korp[i]),
                       db::Param::text(r.komn[i]), logOfDays(r.komn[i], in.addDays(1), out)});
}

struct Rate {
    double calls = 0; // per second
    long failed = 0;
};

// `connections` threads doing `work` for `seconds`.
Rate rate(const QString &connectionString, int connections, int seconds,
          const std::function<Sent(db::Connection &, QRandomGenerator &)> &work)
{
    std::atomic<long> calls{0}, failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t)
        threads.emplace_back([&, t] {
            auto c = bench::connect(connectionString);
            if (!c)
                return;
            QRandomGenerator random(quint32(1000 + t));
            while (!stop) {
                failed += work(*c, random) == Sent::Failed;
                ++calls;
            }
        });
    QThread::sleep(seconds);
    stop = true;
    for (std::thread &t : threads)
        t.join();
    return Rate{calls / double(seconds), failed};
}

// Desks whose chessboards of the quarter look at the feed every kFeedInterval.
class Pollers {
public:
    Pollers(const QString &connectionString, int desks)
    {
        for (int d = 0; d < desks; ++d)
            m_threads.emplace_back([this, connectionString, d] {
                auto c = bench::connect(connectionString);
                if (!c)
                    return;
                Chessboard board(c.get(), QStringLiteral("poller%1").arg(d));
                const QDate today = QDate::currentDate();
                board.open(today, today.addDays(91));
                ++m_ready;
                while (!m_stop) {
                    QThread::msleep(std::chrono::milliseconds(kFeedInterval).count());
                    if (!m_stop) {
                        board.refresh(false);
                        ++m_looks;
                    }
                }
            });
        while (m_ready < desks)
            QThread::msleep(50);
    }
    ~Pollers()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    long looks() const { return m_looks; }

private:
    std::vector<std::thread> m_threads;
    std::atomic<int> m_ready{0};
    std::atomic<long> m_looks{0};
    std::atomic<bool> m_stop{false};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 7;
    int seconds = 15;
    QString part;
    while (args.size() >= 2 && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--runs"))
            runs = std::max(1, args[1].toInt());
        else if (args[0] == QLatin1String("--seconds"))
            seconds = std::max(1, args[1].toInt());
        else if (args[0] == QLatin1String("--part"))
            part = args[1];
        args = args.mid(2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: feedbench [--runs 7] [--seconds 15] [--part feed|write|cpu] \"<ODBC connection string>\" SERVER_PID\n");
        return 2;
    }
    const QString connectionString = args[0];
    const qint64 pid = args[1].toLongLong();
    db::setFailureHandler([](const db::StatementFailure &f) {
        std::fprintf(stderr, "failed: %s\n  %s\n", qPrintable(f.error.message), qPrintable(f.statement));
    });
    auto a = bench::connect(connectionString);
    auto b = bench::connect(connectionString);
    if (!a || !b)
        return 1;
    const Rooms all = rooms(*a);
    const QDate today = QDate::currentDate();
    const auto wanted = [&](const char *name) { return part.isEmpty() || part == QLatin1String(name); };
    // Booking lines and stays a year and more ahead (bench/run clears those of earlier runs),
    // as the program sends them.
    const QDate ahead = today.addYears(1);
    const int guests = a->exec(QStringLiteral("SELECT MAX(nid) AS n FROM ludi")).first().value(0, "n").toInt();
    const auto booking = [&](db::Connection &c, QRandomGenerator &r) { return bookAsTheProgram(c, all, r, ahead, 365); };
    const auto stay = [&](db::Connection &c, QRandomGenerator &r) {
        return stayAsTheProgram(c, all, r, ahead, 365, std::max(guests, 1));
    };
    if (wanted("feed")) {
        out << "Change feed, " << all.korp.size() << " rooms, a quarter from today (min / median / max of " << runs
            << ")\n";

        // The opening, and the refresh after k rooms changed at another desk: each a booking
        // line of one bed over two nights inside the quarter, taken back after the run.
        Chessboard board(a.get(), QStringLiteral("bench"));
        Chessboard fresh(a.get(), QStringLiteral("bench"));
        const Figure open = measure(runs, [] {}, [&] { fresh.open(today, today.addDays(91)); });
        out << "  fresh opening of the quarter: " << show(open) << "\n";
        board.open(today, today.addDays(91));
        const Figure idle = measure(runs, [] {}, [&] { board.refresh(false); });
        out << "  a look at the feed with nothing changed: " << show(idle) << " ("
            << QString::number(idle.median / open.median, 'f', 4) << " x the opening)\n";
        QRandomGenerator random(28);
        for (const int k : {1, 10, 100}) {
            QVector<qint64> lines;
            const Figure refresh = measure(
                runs,
                [&] {
                    for (qint64 line : lines)
                        b->exec(QStringLiteral("CALL _bronirtr(?, 1)"), {db::Param::integer(line)});
                    lines.clear();
                    board.refresh(false);
                    while (lines.size() < k) {
                        const int i = random.bounded(int(all.korp.size()));
                        const QDate ddn = today.addDays(random.bounded(10, 80));
                        const db::QueryResult r = b->exec(
                            QStringLiteral("CALL bronirtr(1, ?, ?, 1, ?, ?, NULL, NULL)"),
                            {db::Param::date(ddn), db::Param::date(ddn.addDays(1)), db::Param::text(all.korp[i]),
                             db::Param::text(all.komn[i])});
                        if (r.first().value(0, "neperesek").toString() == QStringLiteral("1"))
                            lines << r.first().value(0, "lid").toLongLong();
                    }
                },
                [&] { board.refresh(false); });
            for (qint64 line : lines)
                b->exec(QStringLiteral("CALL _bronirtr(?, 1)"), {db::Param::integer(line)});
            out << "  refresh after " << k << (k == 1 ? " room" : " rooms") << " changed: " << show(refresh) << " ("
                << QString::number(refresh.median / open.median, 'f', 3) << " x the opening)\n";
    }

    }

    // The write path against plain single-row inserts of the same durability on as many
    // connections.
    if (wanted("write")) {
        out << "Write path, " << seconds << " s each: calls/s (x plain inserts), calls failed\n";
        a->exec(QStringLiteral("DROP TABLE IF EXISTS chessraw"));
        a->exec(QStringLiteral("CREATE TABLE chessraw (id BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY, ckorp VARCHAR(5), "
                               "ckomn VARCHAR(5), curdate DATE, zanmest INT, bronmest INT)"));
        const auto plainInsert = [](db::Connection &c, QRandomGenerator &r) {
            return c.exec(QStringLiteral("INSERT INTO chessraw (ckorp, ckomn, curdate, zanmest, bronmest) "
                                         "VALUES (?, ?, CURDATE(), ?, 0)"),
                          {db::Param::text(QStringLiteral("1")), db::Param::text(QStringLiteral("101")),
                           db::Param::integer(r.bounded(3))})
                           .ok
                       ? Sent::Stored
                       : Sent::Failed;
        };
        for (const int connections : {1, 4, kConnections}) {
            const Rate plain = rate(connectionString, connections, seconds, plainInsert);
            const Rate lines = rate(connectionString, connections, seconds, booking);
            const Rate stays = rate(connectionString, connections, seconds, stay);
            const auto shown = [&](const Rate &r) {
                return QStringLiteral("%1 (%2 x), %3 failed")
                    .arg(r.calls, 0, 'f', 0)
                    .arg(r.calls / plain.calls, 0, 'f', 2)
                    .arg(r.failed);
            };
            out << "  " << connections << (connections == 1 ? " connection" : " connections")
                << ": plain inserts " << QString::number(plain.calls, 'f', 0) << ", " << plain.failed
                << " failed; booking lines " << shown(lines) << "; stays " << shown(stays) << "\n";
            out.flush();
    }
    a->exec(QStringLiteral("DROP TABLE chessraw"));
    out << "  room-days over capacity from a year ahead on: "
        << bench::overCapacity(*a, ahead, ahead.addDays(368)) << "\n";

    }

    // The server's CPU under that write load, alone and with 16 desks looking at the feed.
    if (wanted("cpu")) {
        out << "Server CPU, " << seconds << " s each\n";
        const auto window = [&](const std::function<void()> &load) {
            const double cpu0 = serverCpu(pid);
            const qint64 q0 = serverQuestions(*a);
            QElapsedTimer t;
            t.start();
            load();
            const double wall = t.nsecsElapsed() / 1e9;
            return std::pair{(serverCpu(pid) - cpu0) / wall, (serverQuestions(*a) - q0) / wall};
        };
        const auto [idleCpu, idleQps] = window([&] { QThread::sleep(seconds); });
        out << "  idle: " << QString::number(idleCpu * 100, 'f', 1) << " % of a core, " << QString::number(idleQps, 'f', 0)
            << " queries/s\n";
        {
            Pollers pollers(connectionString, kConnections);
            const auto [cpu, qps] = window([&] { QThread::sleep(seconds); });
            out << "  " << kConnections << " desks looking, no writes: " << QString::number(cpu * 100, 'f', 1)
                << " % of a core, " << QString::number(qps, 'f', 0) << " queries/s, "
                << QString::number(pollers.looks() / double(seconds), 'f', 1) << " looks/s\n";
        }
        double writes = 0;
        const auto [loadCpu, loadQps] =
            window([&] { writes = rate(connectionString, kConnections, seconds, booking).calls; });
        out << "  write load alone: " << QString::number(writes, 'f', 0) << " bookings/s, "
            << QString::number(loadCpu * 100, 'f', 1) << " % of a core, " << QString::number(loadQps, 'f', 0)
            << " queries/s\n";
        // The write rate differs from run to run on a shared machine: the looks' part is what
        // the server spent beyond the bookings at the CPU each took alone.
        const double perBooking = loadCpu / std::max(writes, 1.0);
        {
            Pollers pollers(connectionString, kConnections);
            const long before = pollers.looks();
            const auto [cpu, qps] =
                window([&] { writes = rate(connectionString, kConnections, seconds, booking).calls; });
            out << "  write load and " << kConnections << " desks looking: " << QString::number(writes, 'f', 0)
                << " bookings/s, " << QString::number(cpu * 100, 'f', 1) << " % of a core, the looks "
                << QString::number((cpu - writes * perBooking) / (writes * perBooking) * 100, 'f', 1)
                << " % more than the bookings alone, " << QString::number(qps, 'f', 0) << " queries/s, "
                << QString::number((pollers.looks() - before) / double(seconds), 'f', 1) << " looks/s\n";
        }
    }
    out.flush();
    return 0;
}
