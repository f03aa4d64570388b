// Opens the chessboard on a large resort and reports, in one run: the time of the chessboard
// procedure, of building the window and painting its first page, of a hover repaint, the
// peak memory of the process, and the time to fetch the same rows from a plain table.
// Usage: chessbench "<ODBC connection string>"
#include "bench/benchsupport.h"

#include "app/globals.h"
#include "app/proc_cs.h"
#include "class/mygrid.h"
#include "forms/frmchess_cs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTextStream>

#include <algorithm>
#include <functional>

using bench::best;
using bench::millis;
using bench::peakKilobytes;

namespace {

QTextStream out(stdout);

// Copies the procedure's rows into the plain table chessraw, a thousand rows a statement.
bool fillRawTable(db::Connection &c, const db::ResultSet &rows)
{
    c.exec(QStringLiteral("DROP TABLE IF EXISTS chessraw"));
    if (!c.exec(QStringLiteral("CREATE TABLE chessraw (id INT AUTO_INCREMENT PRIMARY KEY, ckorp VARCHAR(5), "
                               "ckomn VARCHAR(5), curdate DATE, zanmest BIGINT, bronmest BIGINT)"))
             .ok)
        return false;
    const QStringList names{"ckorp", "ckomn", "curdate", "zanmest", "bronmest"};
    for (int from = 0; from < rows.size(); from += 1000) {
        const int to = std::min<int>(rows.size(), from + 1000);
        QString sql = QStringLiteral("INSERT INTO chessraw (ckorp, ckomn, curdate, zanmest, bronmest) VALUES ");
        db::Params params;
        for (int i = from; i < to; ++i) {
            sql += i == from ? QStringLiteral("(?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?)");
            for (const QString &name : names)
                params << db::Param::fromVariant(rows.value(i, name));
        }
        if (!c.exec(sql, params).ok)
            return false;
    }
    return true;
}

struct Opening {
    double call = 0;   // the chessboard procedure alone
    double tables = 0; // the grid tables without the window (log row, lists, procedure)
    double open = 0;  // the window: log row, lists, procedure, grid tables and widgets
    double paint = 0; // showing it and painting the first page
};

Opening openChessboard(db::Connection &c, const QDate &first, const QDate &last, FrmChess **keep)
{
    Opening o;
    o.call = best(3, [&] { c.exec(QStringLiteral("CALL chessboard(?, ?)"), {db::Param::date(first), db::Param::date(last)}); });
    QElapsedTimer t;
    t.start();
    Chessboard(&c, globals().workstation).open(first, last);
    o.tables = millis(t);
    t.restart();
    auto *w = new FrmChess(&c, globals().workstation);
    w->load(first, last);
    o.open = millis(t);
    t.restart();
    w->resize(1600, 1000);
    w->show();
    w->repaint();
    o.paint = millis(t);
    *keep = w;
    return o;
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Moves the pointer from cell to cell, letting the event loop paint what changed after
// each move (the greyed and restored labels); the mean time of one move, and how many
// labels were painted a move.
double hoverRepaint(FrmChess &w, double *paintsPerMove)
{
    myshape *shape = w.page(0).shape;
    PaintCounter counter;
    for (QLabel *label : w.page(0).dateLabels + w.page(0).roomLabels)
        label->installEventFilter(&counter);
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
    const double each = millis(t) / moves;
    *paintsPerMove = double(counter.paints) / moves;
    return each;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const auto c = bench::connectFromArguments(argc, argv, "chessbench");
    if (!c)
        return 1;
    globals().workstation = QStringLiteral("bench");
    globals().months = QStringList{"ЯНВАРЬ", "ФЕВРАЛЬ", "МАРТ",     "АПРЕЛЬ",  "МАЙ",    "ИЮНЬ",
                                   "ИЮЛЬ",   "АВГУСТ",  "СЕНТЯБРЬ", "ОКТЯБРЬ", "НОЯБРЬ", "ДЕКАБРЬ"};
    globals().weekdays = QStringList{"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};

    const auto count = [&](const char *table) {
        return c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table)).first().value(0, "n").toLongLong();
    };
    out << "resort: " << count("korpstat") << " buildings, " << count("korpus") << " rooms, " << count("zasel")
        << " stays, " << count("ludi") << " guests, " << count("bronir") << " booking lines, " << count("ktobron")
        << " bookers\n";

    const QDate today = QDate::currentDate();
    const QDate first = today;
    const QDate last = today.addDays(91);
    const QDate oldFirst = today.addYears(-4);
    const QDate oldLast = oldFirst.addDays(91);

    const db::QueryResult cells =
        c->exec(QStringLiteral("CALL chessboard(?, ?)"), {db::Param::date(first), db::Param::date(last)});
    out << "chessboard rows for 92 days: " << cells.first().size() << "\n";
    if (!fillRawTable(*c, cells.first()))
        return 1;
    const double raw = best(3, [&] {
        c->exec(QStringLiteral("SELECT ckorp, ckomn, curdate, zanmest, bronmest FROM chessraw ORDER BY id"));
    });
    c->exec(QStringLiteral("DROP TABLE chessraw"));
    const long before = peakKilobytes();

    FrmChess *current = nullptr;
    const Opening now = openChessboard(*c, first, last, &current);
    double paintsPerMove = 0;
    const double hover = hoverRepaint(*current, &paintsPerMove);
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        current->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/chessbench.png");
    delete current;
    FrmChess *history = nullptr;
    const Opening old = openChessboard(*c, oldFirst, oldLast, &history);
    delete history;

    out.setRealNumberPrecision(1);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out << "raw fetch of the same rows from a plain table: " << raw << " ms\n";
    const auto report = [&](const char *name, const QDate &a, const QDate &b, const Opening &o) {
        const double total = o.open + o.paint;
        out << name << " " << showDate(a) << " - " << showDate(b) << ":\n"
            << "  chessboard call: " << o.call << " ms (" << o.call / raw << " x raw)\n"
            << "  grid tables alone: " << o.tables << " ms (call included)\n"
            << "  window built: " << o.open << " ms (call included), first page painted: " << o.paint << " ms\n"
            << "  opening in all: " << total << " ms = " << total / raw << " x raw\n";
    };
    report("current quarter", first, last, now);
    report("a quarter four years back", oldFirst, oldLast, old);
    out.setRealNumberPrecision(3);
    out << "hover repaint: " << hover << " ms a move (" << paintsPerMove << " labels painted a move)\n";
    out << "peak memory: " << peakKilobytes() / 1024 << " MB (" << before / 1024 << " MB before the window)\n";
    return 0;
}
