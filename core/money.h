#pragma once
// Money as the desk counts it: whole kopecks in an integer, never floating point. Prices
// come from the server as decimal text (DECIMAL(10, 2)) and go back as decimal text, so a
// value is shown, summed and sent exactly as stored.

#include <QMetaType>
#include <QString>

#include <optional>

class Money {
public:
    Money() = default;
    static Money fromKopecks(qint64 kopecks) { return Money(kopecks); }
    // Decimal text with an optional sign and a point or comma: "1234.56", "-0,1", "7".
    // More than two places are rounded half up, as the server rounds a DECIMAL(10, 2).
    // Anything else (empty, letters, several points, out of range) is not read: ok false.
    static Money fromText(const QString &text, bool *ok = nullptr);

    qint64 kopecks() const { return m_kopecks; }
    // "1234.56", "-0.10": two places, a point, no grouping; what the server reads.
    QString toText() const;

    // price × numerator / denominator, rounded half up (away from zero) to the kopeck;
    // a denominator of 0 gives 0.
    Money scaled(qint64 numerator, qint64 denominator) const;

    Money operator+(Money other) const { return Money(m_kopecks + other.m_kopecks); }
    Money operator-(Money other) const { return Money(m_kopecks - other.m_kopecks); }
    Money &operator+=(Money other)
    {
        m_kopecks += other.m_kopecks;
        return *this;
    }
    auto operator<=>(const Money &) const = default;

private:
    explicit Money(qint64 kopecks) : m_kopecks(kopecks) {}
    qint64 m_kopecks = 0;
};
Q_DECLARE_METATYPE(Money)

class QVariant;
// In a QVariant a Money converts to its text: toString() gives "1234.56".
// A value as money: a Money as it is, a number or decimal text read exactly as written;
// null or unreadable: nullopt.
std::optional<Money> moneyValue(const QVariant &value);
