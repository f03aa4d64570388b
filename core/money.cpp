/*
 * Reads, prints and scales amounts in whole kopecks. Parsing and scaling work on the magnitude and
 * put the sign back last, so negative amounts round as the mirror image of positive ones.
 * moneyValue sends whatever is not already a Money through its text and the same parser.
 */
#include "core/money.h"

#include <QVariant>

#include <limits>

namespace {
// Well inside qint64, and far above DECIMAL(10, 2).
constexpr qint64 kLargestKopecks = std::numeric_limits<qint64>::max() / 1000;

// A Money held in a QVariant reads as its decimal text wherever a value is shown as text
// (the record list view, a spreadsheet cell).
const bool kMoneyReadsAsText = QMetaType::registerConverter<Money, QString>(&Money::toText);
} // namespace

Money Money::fromText(const QString &input, bool *ok)
{
    // Stays false until the whole text has been accepted, so the early returns need only give
    // zero.
    if (ok)
        *ok = false;
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++wholeDigits) {
        whole = whole * 10 + text[i].digitValue();
        // Tested after each digit, while the number is still small enough that ten times it plus a
        // digit fits; the later step to kopecks then cannot overflow either.
        if (whole > kLargestKopecks / 100)
            return {};
    }
    qint64 fraction = 0; // the first two places
    int places = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        for (++i; i < text.size() && text[i].isDigit(); ++i, ++places) {
            // The third place alone decides the rounding: 1.005 becomes 1.01, 1.0049 stays 1.00.
            // Further places are only checked to be digits.
            if (places < 2)
                fraction = fraction * 10 + text[i].digitValue();
            else if (places == 2)
                roundUp = text[i].digitValue() >= 5;
        }
    }
    // Leftover characters or no digit at all, as in "-" or ".", are refused; ".5" and "5." are
    // read.
    if (i != text.size() || wholeDigits + places == 0)
        return {};
    // A single place means tens of kopecks: "0,1" gives 1, then 10.
    for (int p = places; p < 2; ++p)
        fraction *= 10;
    qint64 kopecks = whole * 100 + fraction + (roundUp ? 1 : 0);
    if (ok)
        *ok = true;
    return Money(negative ? -kopecks : kopecks);
}

QString Money::toText() const
{
    // The sign is printed separately, because -5 / 100 is 0 and would lose it; -5 kopecks gives
    // "-0.05".
    const qint64 magnitude = m_kopecks < 0 ? -m_kopecks : m_kopecks;
    return QStringLiteral("%1%2.%3")
        .arg(m_kopecks < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

Money Money::scaled(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        return {};
    // Exact in 128 bits, then half up away from zero.
    __int128 product = static_cast<__int128>(m_kopecks) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    if (product < 0)
        product = -product;
    __int128 d = denominator < 0 ? -static_cast<__int128>(denominator) : denominator;
    // For -5 kopecks × 1 / 2 the magnitude gives 2 with remainder 1; twice 1 reaches 2, so it
    // becomes 3 and the result is -3.
    __int128 q = product / d;
    if ((product % d) * 2 >= d)
        ++q;
    return Money(static_cast<qint64>(negative ? -q : q));
}

std::optional<Money> moneyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    bool ok = false;
    const Money m = Money::fromText(value.toString(), &ok);
    return ok ? std::optional<Money>(m) : std::nullopt;
}
