// Opens the chessboard on large resorts and reports in one run, as min / median / max of
// several runs: the raw fetch of as many cell rows as the chessboard shows, the chessboard
// procedure on the server, the opening of the window (server call to first paint) and its
// ratio to the raw fetch, for every period from today and for a quarter four years back;
// the scaling of the opening with days and rooms (the two openings compared timed in
// turn), the hover repaint, and the memory of a process that has only the chessboard open.
// Usage: chessbench [--days 31,92,366] [--runs 7] "<ODBC connection string>"...
//        chessbench --memory DAYS "<ODBC connection string>"
#include "benchsupport.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/mygrid.h"
#include "windows/frmchess_cs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTextStream>


#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

QTextStream out(stdout);

double millis(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

struct Figure {
    double min = 0, median = 0, max = 0;
};

Figure figureOf(QVector<double> times)
{
    std::sort(times.begin(), times.end());
    return Figure{times.first(), times.at(times.size() / 2), times.last()};
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return millis(t);
}

Figure measure(int runs, const std::function<void()> &work)
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i)
        times.append(timed(work));
    return figureOf(times);
}

// Two pieces of work timed in turn, so that what else the machine does at the time weighs
// on both alike.
std::pair<Figure, Figure> measureInTurn(int runs, const std::function<void()> &a, const std::function<void()> &b)
{
    QVector<double> timesA, timesB;
    for (int i = 0; i < runs; ++i) {
        timesA.append(timed(a));
        timesB.append(timed(b));
    }
    return {figureOf(timesA), figureOf(timesB)};
}

QString show(const Figure &f)
{
    return QStringLiteral("%1 / %2 / %3 ms").arg(f.min, 0, 'f', 1).arg(f.median, 0, 'f', 1).arg(f.max, 0, 'f', 1);
}

QString ratio(const Figure &f, const Figure &base)
{
    const auto r = [](double a, double b) { return QString::number(a / b, 'f', 2); };
    return r(f.min, base.median) + " / " + r(f.median, base.median) + " / " + r(f.max, base.median) + " x";
}

// One opening against another, both timed in turn: the medians' ratio, and the fastest
// runs' ratio, which a busy machine disturbs least.
QString scaling(const std::function<void()> &open, const std::function<void()> &base, int runs)
{
    const auto [b, f] = measureInTurn(runs, base, open);
    return QString::number(f.median / b.median, 'f', 2) + QStringLiteral(" x (fastest runs ") +
           QString::number(f.min / b.min, 'f', 2) + QStringLiteral(" x)");
}

// The process's peak resident memory (VmHWM: unlike getrusage's, it starts afresh in a
// process started from this one).
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void setUp(db::Connection *c)
{
    db::setFailureHandler([](const db::StatementFailure &f) {
        std::fprintf(stderr, "failed: %s\n  %s\n", qPrintable(f.error.message), qPrintable(f.statement));
    });
    globals().gnsoed = c;
    globals().workstation = QStringLiteral("bench");
    globals().months = QStringList{"ЯНВАРЬ", "ФЕВРАЛЬ", "МАРТ",     "АПРЕЛЬ",  "МАЙ",    "ИЮНЬ",
                                   "ИЮЛЬ",   "АВГУСТ",  "СЕНТЯБРЬ", "ОКТЯБРЬ", "НОЯБРЬ", "ДЕКАБРЬ"};
    globals().weekdays = QStringList{"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};
}

qint64 count(db::Connection &c, const char *table)
{
    return c.exec(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table)).first().value(0, "n").toLongLong();
}

// The window from the server call to its first page painted.
FrmChess *openWindow(db::Connection &c, const QDate &first, const QDate &last)
{
    auto *w = new FrmChess(&c, globals().workstation);
    w->load(first, last);
    w->resize(1600, 1000);
    w->show();
    w->repaint();
    return w;
}

// A plain table of as many rows as the chessboard gives for `days` days, of the same
// columns and kinds of values, so that fetching it is the gateway's and the driver's share
// of the opening alone.
bool fillRawTable(db::Connection &c, const QDate &first, int days)
{
    c.exec(QStringLiteral("DROP TABLE IF EXISTS chessraw"));
    return c.exec(QStringLiteral("CREATE TABLE chessraw (id INT AUTO_INCREMENT PRIMARY KEY, ckorp VARCHAR(5), "
                                 "ckomn VARCHAR(5), curdate DATE, zanmest BIGINT, bronmest BIGINT)"))
               .ok &&
           c.exec(QStringLiteral("SET SESSION max_recursive_iterations = GREATEST(@@max_recursive_iterations, ?)"),
                  {db::Param::integer(days)})
               .ok &&
           c.exec(QStringLiteral("INSERT INTO chessraw (ckorp, ckomn, curdate, zanmest, bronmest) "
                                 "WITH RECURSIVE d (i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i + 1 < ?) "
                                 "SELECT k.ckorp, k.ckomn, ? + INTERVAL d.i DAY, d.i % (k.nmest + 1), (d.i DIV 3) % 2 "
                                 "FROM korpus k JOIN d"),
                  {db::Param::integer(days), db::Param::date(first)})
               .ok;
}

// Moves the pointer from cell to cell, letting the event loop paint what changed after
// each move; the mean time of one move.
double hoverRepaint(FrmChess &w)
{
    myshape *shape = w.page(0).shape;
    QCoreApplication::processEvents();
    const int moves = 200;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < moves; ++i) {
        const QPointF pos(40 * (i % 30) + 10, 20 * (i % 25) + 10);
        QMouseEvent move(QEvent::MouseMove, pos, shape->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shape, &move);
        QCoreApplication::processEvents();
    }
    return millis(t) / moves;
}

// Entries of the stays' and lines' indexes the server reads for the compact opening's
// procedure, and the rows it answers (one per stay or line counting a day of the period).
// The server counts them per index while its user statistics are on (bench/run turns them
// on for the run).
QString spanReads(db::Connection &c, const QDate &first, const QDate &last)
{
    const auto reads = [&] {
        const db::QueryResult r = c.exec(QStringLiteral(
            "SELECT COALESCE(SUM(ROWS_READ), 0) AS n FROM information_schema.INDEX_STATISTICS "
            "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('zasel', 'bronir')"));
        return r.first().value(0, "n").toLongLong();
    };
    const qint64 before = reads();
    const db::QueryResult spans =
        c.exec(QStringLiteral("CALL chessboard_spans(?, ?)"), {db::Param::date(first), db::Param::date(last)});
    const qint64 read = reads() - before;
    return QStringLiteral("%1 index entries of stays and lines read for %2 rows").arg(read).arg(spans.first().size());
}

// Opening and closing the window of `days` days from today.
std::function<void()> opening(db::Connection &c, int days)
{
    const QDate today = QDate::currentDate();
    return [&c, today, days] { delete openWindow(c, today, today.addDays(days - 1)); };
}

QVector<int> withQuarter(QVector<int> periods)
{
    if (!periods.contains(92))
        periods.append(92);
    std::sort(periods.begin(), periods.end());
    return periods;
}

// Every figure of one resort; returns its number of rooms.
qint64 benchResort(db::Connection &c, const QVector<int> &periods, int runs)
{
    const qint64 rooms = count(c, "korpus");
    out << "\nresort: " << count(c, "korpstat") << " buildings, " << rooms << " rooms, " << count(c, "zasel")
        << " stays, " << count(c, "bronir") << " booking lines\n";
    const QDate today = QDate::currentDate();
    const int longest = *std::max_element(periods.begin(), periods.end());
    out << "  room-days over capacity, " << longest << " days from today: "
        << bench::overCapacity(c, today, today.addDays(longest - 1)) << "; 366 days four years back: "
        << bench::overCapacity(c, today.addYears(-4), today.addYears(-4).addDays(365)) << "\n";

    for (int days : withQuarter(periods)) {
        const auto period = [&](const QDate &first, const char *name) {
            const QDate last = first.addDays(days - 1);
            const double cells = double(rooms) * days;
            const Figure call = measure(runs, [&] {
                c.exec(QStringLiteral("CALL chessboard(?, ?)"), {db::Param::date(first), db::Param::date(last)});
            });
            const Figure open = measure(runs, [&] { delete openWindow(c, first, last); });
            out << "  " << days << " days " << name << " (" << showDate(first) << " - " << showDate(last) << ")\n"
                << "    chessboard_spans:      " << spanReads(c, first, last) << "\n"
                << "    chessboard procedure:  " << show(call) << ", " << QString::number(call.median * 1000 / cells, 'f', 2)
                << " us a cell\n"
                << "    opening:               " << show(open) << "\n";
            return open;
        };
        fillRawTable(c, today, days);
        const Figure raw = measure(runs, [&] {
            c.exec(QStringLiteral("SELECT ckorp, ckomn, curdate, zanmest, bronmest FROM chessraw ORDER BY id"));
        });
        c.exec(QStringLiteral("DROP TABLE chessraw"));
        const Figure now = period(today, "from today");
        out << "    raw fetch of " << rooms * days << " cell rows: " << show(raw) << "\n"
            << "    opening / raw fetch:   " << ratio(now, raw) << "\n";
        if (days == 92) {
            const Figure old = period(today.addYears(-4), "four years back");
            out << "    opening / raw fetch:   " << ratio(old, raw) << "\n";
        }
    }
    FrmChess *w = openWindow(c, today, today.addDays(91));
    out << "  hover repaint, 92 days open: " << QString::number(hoverRepaint(*w), 'f', 3) << " ms a move\n";
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + QStringLiteral("/chessbench%1.png").arg(rooms));
    delete w;
    for (int days : periods)
        if (days != 92)
            out << "  opening " << days << " days / 92 days: " << scaling(opening(c, days), opening(c, 92), runs)
                << "\n";
    return rooms;
}

// The program's memory with only the chessboard open: a process of its own.
int memoryRun(const QString &connectionString, int days)
{
    auto c = bench::connect(connectionString);
    if (!c)
        return 1;
    setUp(c.get());
    const QDate today = QDate::currentDate();
    FrmChess *w = openWindow(*c, today, today.addDays(days - 1));
    hoverRepaint(*w);
    out << count(*c, "korpus") << " rooms, " << peakKilobytes() / 1024;
    delete w;
    return 0;
}

QVector<int> numbers(const QString &list)
{
    QVector<int> values;
    for (const QString &n : list.split(u',', Qt::SkipEmptyParts))
        if (n.toInt() > 0)
            values.append(n.toInt());
    return values;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--memory"))
        return memoryRun(args[2], args[1].toInt());
    QVector<int> periods{31, 92, 366};
    int runs = 7;
    while (args.size() >= 2 && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--days"))
            periods = numbers(args[1]);
        else if (args[0] == QLatin1String("--runs"))
            runs = std::max(1, args[1].toInt());
        args = args.mid(2);
    }
    if (args.isEmpty() || periods.isEmpty()) {
        std::fprintf(stderr, "usage: chessbench [--days 31,92,366] [--runs 7] \"<ODBC connection string>\"...\n");
        return 2;
    }
    out << "min / median / max of " << runs << " runs; ratios to the median raw fetch\n";
    std::map<qint64, std::unique_ptr<db::Connection>> resorts; // by rooms
    for (const QString &connectionString : args) {
        auto c = bench::connect(connectionString);
        if (!c)
            return 1;
        setUp(c.get());
        const qint64 rooms = benchResort(*c, periods, runs);
        resorts[rooms] = std::move(c);
        out.flush();
    }
    out << "\n";
    for (auto small = resorts.begin(); small != resorts.end() && std::next(small) != resorts.end(); ++small) {
        const auto large = std::next(small);
        for (int days : withQuarter(periods))
            out << "opening " << large->first << " rooms / " << small->first << " rooms, " << days
                << " days: " << scaling(opening(*large->second, days), opening(*small->second, days), runs) << "\n";
    }
    const int longest = *std::max_element(periods.begin(), periods.end());
    for (int i = 0; i < args.size(); ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory"), QString::number(longest), args[i]});
        child.waitForFinished(-1);
        out << "whole program, chessboard of " << longest << " days open: "
            << QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed() << " MB peak\n";
    }
    return 0;
}
