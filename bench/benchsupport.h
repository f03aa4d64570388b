#pragma once
// Timing and memory helpers shared by the benchmarks.
#include "core/chessboard.h"
#include "core/gateway.h"
#include "core/globals.h"
#include "core/meststate.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace bench {

inline double millis(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The best of `runs` timings of `work`, in milliseconds.
inline double best(int runs, const std::function<void()> &work)
{
    double fastest = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        fastest = std::min(fastest, millis(t));
    }
    return fastest;
}

// The peak resident memory of the process so far.
inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A connection by its ODBC string; null (after saying why on stderr) when there is none.
inline std::unique_ptr<db::Connection> connect(const QString &connectionString)
{
    db::DbError error;
    auto c = db::Connection::open(connectionString, &error);
    if (!c)
        std::fprintf(stderr, "no connection: %s\n", qPrintable(error.message));
    return c;
}

// The desk account's connection from the command line's one argument, made the program's
// connection, with failed statements reported on stderr; null (after saying why) when
// there is none.
inline std::unique_ptr<db::Connection> connectFromArguments(int argc, char *argv[], const char *program)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"<ODBC connection string>\"\n", program);
        return nullptr;
    }
    auto c = connect(QString::fromLocal8Bit(argv[1]));
    if (!c)
        return nullptr;
    db::setFailureHandler([](const db::StatementFailure &f) {
        std::fprintf(stderr, "failed: %s\n  %s\n", qPrintable(f.error.message), qPrintable(f.statement));
    });
    globals().gnsoed = c.get();
    return c;
}

// Room-days over capacity at noon in a period, as the chessboard shows them.
inline int overCapacity(db::Connection &c, const QDate &first, const QDate &last)
{
    Chessboard board(&c, globals().workstation);
    board.open(first, last);
    int over = 0;
    for (int p = 0; p < board.pageCount(); ++p) {
        const ChessTable &t = board.table(p);
        for (int r = 0; r < t.rowCount(); ++r)
            for (int d = 0; d < t.dayCount(); ++d) {
                const meststate m = meststate::read(t.cell(r, d));
                over += m.zan + m.bron > t.nmest(r);
            }
    }
    return over;
}

} // namespace bench
