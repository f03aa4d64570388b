// The constants window's two masked fields as typed: the check-in hour on the first line,
// the check-out hour after it, the minus sign from the last byte. What the check accepts is
// two normalised hours of the day, the check-out one smaller, and each normalised hour
// stays as it is when checked again.
#include "core/proc_cs.h"
#include "core/constants.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

namespace {
bool isHour(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("\\A([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\\z"));
    return form.match(text).hasMatch();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const qsizetype newline = text.indexOf(u'\n');
    const QString checkIn = newline < 0 ? text : text.left(newline);
    const QString checkOut = newline < 0 ? QString() : text.mid(newline + 1);
    const bool minus = size > 0 && (data[size - 1] & 1);

    for (const QString &typed : {checkIn, checkOut}) {
        const std::optional<QString> hour = normalisedHour(typed);
        if (hour) {
            FUZZ_CHECK(isHour(*hour));
            FUZZ_CHECK(normalisedHour(*hour) == hour);
        }
    }
    const std::optional<SiteHours> hours = checkedHours(checkIn, checkOut, minus);
    if (!hours)
        return 0;
    FUZZ_CHECK(isHour(hours->calchourz));
    FUZZ_CHECK(isHour(shownHour(hours->calchourv)));
    FUZZ_CHECK(hours->calchourv.startsWith(u'-') == minus);
    FUZZ_CHECK(hours->calchourv < hours->calchourz);
    // The hours as start-up takes them make moments of every day, and a one-day stay ends
    // after it began, whatever the sign.
    const QDate day(2016, 3, 27);
    FUZZ_CHECK(startMoment(day, hours->calchourz).isValid() && endMoment(day, hours->calchourv).isValid());
    FUZZ_CHECK(endMoment(day, hours->calchourv) > startMoment(day, hours->calchourz));
    return 0;
}
