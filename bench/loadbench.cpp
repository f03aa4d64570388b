// The desk under load, and under server kills: bench/load runs it (see bench/README.md).
//   loadbench [--desks N] [--calls N] [--seed N] [--kills N --server DIR --restart COMMAND]
//             ADMIN_CONNECTION DESK_ACCOUNT DESK_CONNECTION...
// With --kills the server of DIR is killed (kill -9 of the pid in DIR/mysqld.pid) at random
// moments while the desks work, and started again by COMMAND each time.
#include "tests/loadcheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {
struct Kills {
    int wanted = 0;
    QString serverDir;
    QString restart;
    quint32 seed = 1;
    int done = 0;
};

bool alive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

// Kills the server at random moments, 0.5 to 3 s apart, and starts it again, until the
// desks are done or enough kills were made.
void killServer(Kills &k, const std::atomic<bool> &finished)
{
    std::mt19937 random(k.seed);
    while (!finished && k.done < k.wanted) {
        const int wait = 500 + int(random() % 2500);
        for (int slept = 0; slept < wait && !finished; slept += 50)
            QThread::msleep(50);
        if (finished)
            return;
        QFile pidFile(k.serverDir + QStringLiteral("/mysqld.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            continue;
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
            continue;
        for (int i = 0; i < 200 && alive(pid); ++i)
            QThread::msleep(50);
        ++k.done;
        std::fprintf(stderr, "server killed (%d), starting it again\n", k.done);
        if (std::system(qPrintable(k.restart)) != 0)
            std::fprintf(stderr, "the restart failed: %s\n", qPrintable(k.restart));
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    loadcheck::Options options;
    Kills kills;
    const auto take = [&args](const QString &name, QString *value) {
        const int i = args.indexOf(name);
        if (i < 0 || i + 1 >= args.size())
            return false;
        *value = args[i + 1];
        args.remove(i, 2);
        return true;
    };
    QString value;
    if (take(QStringLiteral("--desks"), &value))
        options.desks = value.toInt();
    if (take(QStringLiteral("--calls"), &value))
        options.callsEach = value.toInt();
    if (take(QStringLiteral("--seed"), &value))
        options.seed = value.toUInt();
    if (take(QStringLiteral("--kills"), &value))
        kills.wanted = value.toInt();
    take(QStringLiteral("--server"), &kills.serverDir);
    take(QStringLiteral("--restart"), &kills.restart);
    kills.seed = options.seed;
    if (args.size() < 3 || options.desks < 1 || options.callsEach < 1 ||
        (kills.wanted > 0 && (kills.serverDir.isEmpty() || kills.restart.isEmpty()))) {
        std::fprintf(stderr, "usage: loadbench [--desks N] [--calls N] [--seed N] [--kills N --server DIR "
                             "--restart COMMAND] ADMIN_CONNECTION DESK_ACCOUNT DESK_CONNECTION...\n");
        return 2;
    }
    options.servers = args.mid(2);

    auto admin = db::Connection::open(args[0]);
    if (!admin || !loadcheck::prepare(*admin, options, args[1])) {
        std::fprintf(stderr, "the load could not be prepared\n");
        return 1;
    }
    std::function<void(const std::atomic<bool> &)> during;
    if (kills.wanted > 0)
        during = [&kills](const std::atomic<bool> &finished) { killServer(kills, finished); };
    const loadcheck::Figures f = loadcheck::run(*admin, options, during);
    loadcheck::finish(*admin, args[1]);

    std::printf("desks %d, calls each %d, seed %u, server kills %d\n", options.desks, options.callsEach,
                options.seed, kills.done);
    const QList<std::pair<const char *, QString>> rows = {
        {"calls made", QString::number(f.calls)},
        {"stored / refused / forced", QStringLiteral("%1 / %2 / %3").arg(f.stored).arg(f.refused).arg(f.forced)},
        {"answers lost / found stored", QStringLiteral("%1 / %2").arg(f.answersLost).arg(f.settledStored)},
        {"half-written changes", QString::number(f.halfWritten)},
        {"lost or changed rows", QString::number(f.lostRows)},
        {"duplicated or left-over rows", QString::number(f.extraRows)},
        {"over-filled room-days (unforced)", QString::number(f.overfilledDays)},
        {"changes without their feed record", QString::number(f.withoutRecord)},
        {"changes without their journal row", QString::number(f.withoutJournal)},
        {"deadlocks / lock waits at a desk", QString::number(f.deadlocks)},
        {"other errors at a desk", QString::number(f.otherErrors)},
        {"connection errors at a desk", QString::number(f.connectionErrors)},
        {"calls per second", QString::number(f.callsPerSecond(), 'f', 0)},
        {"plain transactions per second", QString::number(f.plainPerSecond, 'f', 0)},
        {"ratio", QString::number(f.ratio(), 'f', 2)},
    };
    for (const auto &[name, text] : rows)
        std::printf("  %-34s %s\n", name, qPrintable(text));
    const bool sound = f.halfWritten == 0 && f.lostRows == 0 && f.extraRows == 0 && f.overfilledDays == 0 &&
                       f.deadlocks == 0 && f.otherErrors == 0 && f.withoutRecord == 0 && f.withoutJournal == 0;
    return sound ? 0 : 1;
}
