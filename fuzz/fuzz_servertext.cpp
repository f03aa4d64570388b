// The gateway's readers of the server's date and moment columns: what reads as a date or
// a moment is the text it came from, written back as the server writes it, always a
// wall-clock moment, and a moment's day is the date the same text reads as.
#include "core/gateway.h"
#include "core/proc_cs.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const QDate date = db::serverDate(text);
    if (date.isValid())
        FUZZ_CHECK(DateFoxMysql(date) == text.left(10));
    const QDateTime moment = db::serverMoment(text);
    if (moment.isValid()) {
        FUZZ_CHECK(moment.timeSpec() == Qt::UTC);
        FUZZ_CHECK(TimeFoxMysql(moment) == text.left(19));
        FUZZ_CHECK(moment.date() == date);
    }
    return 0;
}
