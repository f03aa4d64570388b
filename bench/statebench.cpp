// Opens the room state window on a large resort and reports, in one run: the time of the
// `state` call, of drawing every plan from its answer, of a whole rebuild (moving the
// moment: the call, the drawing and the painting of the window), of opening the window,
// and the peak memory of the process.
// Usage: statebench "<ODBC connection string>"
#include "bench/benchsupport.h"

#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/mypageframe.h"
#include "core/roomstate.h"
#include "windows/frmstate_cs.h"

#include <QApplication>
#include <QTextStream>


using bench::best;
using bench::millis;
using bench::peakKilobytes;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const auto c = bench::connectFromArguments(argc, argv, "statebench");
    if (!c)
        return 1;
    QTextStream out(stdout);
    out.setRealNumberPrecision(1);
    out.setRealNumberNotation(QTextStream::FixedNotation);

    const auto count = [&](const char *table) {
        return c->exec(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table)).first().value(0, "n").toLongLong();
    };
    out << "resort: " << count("korpstat") << " buildings, " << count("korpus") << " rooms, " << count("zasel")
        << " stays, " << count("bronir") << " booking lines\n";

    const QDateTime now = wallClock(QDate::currentDate(), QTime(12, 0));
    const double call = best(3, [&] { roomstate::readStates(c.get(), now); });
    const db::QueryResult answer = c->exec(QStringLiteral("CALL state(?)"), {db::Param::moment(now)});
    out << "state call at " << showMoment(now) << ": " << call << " ms (results of " << answer.sets.value(0).size()
        << ", " << answer.sets.value(1).size() << ", " << answer.sets.value(2).size() << ", "
        << answer.sets.value(3).size() << " rows)\n";
    const long before = peakKilobytes();

    // Opening: the three lists, the call, every plan, then showing and painting page 1.
    QElapsedTimer t;
    t.start();
    auto *w = new FrmState(c.get());
    if (!w->open(now))
        return 1;
    const double opened = millis(t);
    t.restart();
    w->resize(1600, 1000);
    w->show();
    w->repaint();
    const double firstPaint = millis(t);

    // The drawing alone, from one answer: every page frame, plan and painted room.
    const std::optional<roomstate::RoomStates> states = roomstate::readStates(c.get(), now);
    const double drawing = best(3, [&] { w->showStates(now, states); });
    const double paint = best(3, [&] { w->grab(); });

    // A whole rebuild as the clerk moves the moment an hour on, with page 5 shown.
    w->pageFrame()->setActivePage(4);
    const int rebuilds = 12;
    double total = 0, slowest = 0;
    for (int i = 1; i <= rebuilds; ++i) {
        t.restart();
        w->build(now.addSecs(3600 * i));
        w->grab();
        const double each = millis(t);
        total += each;
        slowest = std::max(slowest, each);
    }
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/statebench.png");
    delete w;

    out << "window opened: " << opened << " ms (lists, call and " << count("korpstat")
        << " plans), first page painted: " << firstPaint << " ms\n"
        << "drawing alone (page frame and every plan from one answer): " << drawing << " ms\n"
        << "painting the window with the page shown (into a picture): " << paint << " ms\n"
        << "rebuild (call, drawing, painting the window): mean " << total / rebuilds << " ms, slowest " << slowest << " ms over "
        << rebuilds << " moves of the moment\n"
        << "peak memory: " << peakKilobytes() / 1024 << " MB (" << before / 1024 << " MB before the window)\n";
    return 0;
}
