#pragma once
// Timing and memory helpers shared by the benchmarks.
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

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

} // namespace bench
