// The desk under load, under server kills, on one server or spread over a cluster's
// (bench/load and bench/cluster run it; see bench/README.md):
//   loadbench [--desks N] [--calls N] [--seed N] [--kills N --server DIR --restart COMMAND]
//             ADMIN_CONNECTION DESK_ACCOUNT DESK_CONNECTION...
// With --kills the server of DIR is killed (kill -9 of the pid in DIR/mysqld.pid) N times
// while the desks work, each at a random count of the calls made, and started again by
// COMMAND each time. Every read of the checks waits until the server has applied what a
// cluster committed before it.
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
    int done = 0;
};

bool alive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

// The counts of calls at which the server is killed: one in each of `wanted` equal stretches
// of the calls, at a random place in its middle half, so that a run of any length makes
// them all and a restart has calls to serve before the next kill.
QVector<int> killPoints(int wanted, int calls, quint32 seed)
{
    std::mt19937 random(seed);
    QVector<int> points;
    const double stretch = double(calls) / (wanted + 1);
    for (int k = 0; k < wanted; ++k)
        points << int(stretch * (k + 0.75 + 0.5 * double(random() % 1000) / 1000));
    return points;
}

// Kills the server at each point and starts it again, until the desks are done.
void killServer(Kills &k, const QVector<int> &points, const loadcheck::Progress &progress)
{
    for (int point : points) {
        while (!progress.done && progress.calls < point)
            QThread::msleep(5);
        if (progress.done)
            return;
        QFile pidFile(k.serverDir + QStringLiteral("/mysqld.pid"));
        const pid_t pid = pidFile.open(QIODevice::ReadOnly) ? pid_t(pidFile.readAll().trimmed().toLongLong()) : 0;
        if (pid <= 0 || ::kill(pid, SIGKILL) != 0) {
            std::fprintf(stderr, "no server to kill at call %d\n", point);
            continue;
        }
        for (int i = 0; i < 200 && alive(pid); ++i)
            QThread::msleep(50);
        ++k.done;
        std::fprintf(stderr, "server killed at call %d (%d), starting it again\n", progress.calls.load(), k.done);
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
    if (args.size() < 3 || options.desks < 1 || options.callsEach < 1 ||
        (kills.wanted > 0 && (kills.serverDir.isEmpty() || kills.restart.isEmpty()))) {
        std::fprintf(stderr, "usage: loadbench [--desks N] [--calls N] [--seed N] [--kills N --server DIR "
                             "--restart COMMAND] ADMIN_CONNECTION DESK_ACCOUNT DESK_CONNECTION...\n");
        return 2;
    }
    options.servers = args.mid(2);

    db::DbError error;
    auto admin = db::Connection::open(QStringList{args[0]}, &error, QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    loadcheck::Load load(options);
    if (!admin || !load.prepare(*admin, args[1])) {
        std::fprintf(stderr, "the load could not be prepared: %s\n", qPrintable(error.message));
        return 1;
    }
    loadcheck::During during;
    const QVector<int> points = killPoints(kills.wanted, options.desks * options.callsEach, options.seed);
    if (kills.wanted > 0)
        during = [&](const loadcheck::Progress &progress) { killServer(kills, points, progress); };
    const loadcheck::Figures f = load.run(*admin, during);
    load.finish(*admin, args[1]);

    std::printf("desks %d on %lld server(s), calls each %d, seed %u, server kills %d of %d\n%s", options.desks,
                qlonglong(options.servers.size()), options.callsEach, options.seed, kills.done, kills.wanted,
                qPrintable(f.report()));
    return f.sound() && kills.done == kills.wanted ? 0 : 1;
}
