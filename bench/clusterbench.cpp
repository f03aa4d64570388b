// The desks' mixed load on one server or on a cluster of servers (bench/cluster): DESKS
// desks, desk i connected to the servers in turn from server i mod N, each making CALLS
// calls; prints the calls per second and what they answered.
//   clusterbench LABEL DESKS CALLS "CONNECTION STRING" ["CONNECTION STRING"...]
#include "bench/deskload.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: clusterbench LABEL DESKS CALLS \"CONNECTION STRING\"...\n");
        return 2;
    }
    const QString label = args[1];
    const int desks = args[2].toInt();
    deskload::Plan plan;
    plan.callsPerDesk = args[3].toInt();
    plan.firstDay = QDate(2031, 3, 1);
    plan.startDays = 60;
    const QStringList servers = args.mid(4);
    // Three crowded rooms and fifty quiet ones, as bench/cluster places them.
    plan.rooms = {{QStringLiteral("1"), QStringLiteral("101"), 1}, {QStringLiteral("1"), QStringLiteral("102"), 2},
                  {QStringLiteral("1"), QStringLiteral("103"), 3}};
    for (int r = 1; r <= 50; ++r)
        plan.rooms << deskload::Room{QStringLiteral("2"), QString::number(r), 3};

    std::vector<std::unique_ptr<db::Connection>> connections;
    for (int i = 0; i < desks; ++i) {
        QStringList order;
        for (int s = 0; s < servers.size(); ++s)
            order << servers[(i + s) % servers.size()];
        db::DbError error;
        connections.push_back(db::Connection::open(order, &error));
        if (!connections.back()) {
            std::fprintf(stderr, "desk %d: no connection: %s\n", i, qPrintable(error.message));
            return 1;
        }
    }
    std::vector<deskload::Tally> tallies(desks);
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < desks; ++i)
        threads.emplace_back([&, i] {
            tallies[i] = deskload::runDesk(*connections[i], plan, 7000 + i, 1 + i, 1 + qint64(i) * plan.callsPerDesk);
        });
    for (std::thread &t : threads)
        t.join();
    const double seconds = timer.elapsed() / 1000.0;
    deskload::Tally total;
    for (const deskload::Tally &t : tallies)
        total.add(t);
    const int overfilled = deskload::overfilledDays(*connections[0], plan, total);
    std::printf("%-8s %d desks on %lld server(s): %d calls in %.2f s = %.0f calls/s; %d stored, %d refused as full, "
                "%d failed, %d lost; %d room-days over-filled\n",
                qPrintable(label), desks, qlonglong(servers.size()), total.calls, seconds, total.calls / seconds,
                total.stored, total.refused, total.failed, total.lost, overfilled);
    for (const QString &e : total.errors.mid(0, 5))
        std::printf("  %s\n", qPrintable(e));
    return total.failed == 0 && overfilled == 0 ? 0 : 1;
}
