// Dates, moments and hours of the day as the clerk types them or the constants hold them:
// what reads as a date or a moment shows as the same text again and reads back the same,
// always as a wall-clock moment; an hour of the day gives a moment of that day or none.
#include "core/proc_cs.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const QDate date = readDate(text);
    if (date.isValid()) {
        FUZZ_CHECK(readDate(showDate(date)) == date);
        FUZZ_CHECK(DateFoxMysql(date).size() == 10);
    }
    const QDateTime moment = readMoment(text);
    if (moment.isValid()) {
        FUZZ_CHECK(moment.timeSpec() == Qt::UTC);
        FUZZ_CHECK(readMoment(showMoment(moment)) == moment);
        FUZZ_CHECK(TimeFoxMysql(moment).size() == 19);
    }
    const QDate day(2016, 1, 5);
    const QDateTime start = startMoment(day, text);
    const QDateTime end = endMoment(day, text);
    FUZZ_CHECK(start.isValid() == end.isValid());
    if (start.isValid()) {
        FUZZ_CHECK(start.timeSpec() == Qt::UTC && end.timeSpec() == Qt::UTC);
        FUZZ_CHECK(start.secsTo(end) == 86400);
    }
    return 0;
}
