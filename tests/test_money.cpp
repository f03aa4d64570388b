// Money: exact reading, text, sums and the proportional price.
#include "core/money.h"

#include <QtTest>

// Pins down how Money turns text into kopecks and back, adds, passes through QVariant, and takes a
// fraction of a price. Two of the tests run over data tables, where each row gives an input and
// the exact text expected. Results are mostly compared as text with two decimals, so both the
// value and its written form are checked.
class MoneyTest : public QObject {
    Q_OBJECT

private slots:
    void readsAndWritesExactly_data();
    void readsAndWritesExactly();
    void sumsExactly();
    void scaledRoundsHalfUp_data();
    void scaledRoundsHalfUp();
};

void MoneyTest::readsAndWritesExactly_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("price") << "1234.56" << true << "1234.56";
    QTest::newRow("ten kopecks") << "0.10" << true << "0.10";
    QTest::newRow("comma") << " 0,1 " << true << "0.10";
    QTest::newRow("whole") << "7" << true << "7.00";
    QTest::newRow("point only after") << "5." << true << "5.00";
    QTest::newRow("point only before") << ".5" << true << "0.50";
    QTest::newRow("negative") << "-12.3" << true << "-12.30";
    QTest::newRow("half up") << "0.125" << true << "0.13";
    QTest::newRow("below half") << "0.1249" << true << "0.12";
    // Halves go away from zero: 12.5 kopecks become 13, and -12.5 become -13, not -12.
    QTest::newRow("negative half up") << "-0.125" << true << "-0.13";
    QTest::newRow("empty") << "" << false << "0.00";
    QTest::newRow("sign alone") << "-" << false << "0.00";
    QTest::newRow("letters") << "12a" << false << "0.00";
    QTest::newRow("two points") << "1.2.3" << false << "0.00";
    QTest::newRow("too large") << "99999999999999999999" << false << "0.00";
}

void MoneyTest::readsAndWritesExactly()
{
    QFETCH(QString, input);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    // Starts as the opposite of the expected flag, so the comparison passes only if fromText
    // writes the flag itself, on success as well as on failure.
    bool read = !ok;
    const Money m = Money::fromText(input, &read);
    QCOMPARE(read, ok);
    // Rejected input is checked too: it must leave zero, written "0.00", and not the part read
    // before the bad character.
    QCOMPARE(m.toText(), text);
}

void MoneyTest::sumsExactly()
{
    // Ten times 0.10 is 1.00 exactly, as a double sum is not.
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromText(QStringLiteral("0.10"));
    QCOMPARE(sum, Money::fromText(QStringLiteral("1.00")));
    QCOMPARE((Money::fromText(QStringLiteral("1234.56")) + Money::fromText(QStringLiteral("0.10"))).toText(),
             QStringLiteral("1234.66"));
    QVariant v = QVariant::fromValue(Money::fromKopecks(123456));
    QCOMPARE(v.value<Money>().toText(), QStringLiteral("1234.56"));
    QCOMPARE(moneyValue(v)->toText(), QStringLiteral("1234.56"));
    QCOMPARE(moneyValue(QVariant(QStringLiteral("0.10")))->toText(), QStringLiteral("0.10"));
    // A double has no exact 1234.56, so moneyValue has to round it to whole kopecks.
    QCOMPARE(moneyValue(QVariant(1234.56))->toText(), QStringLiteral("1234.56"));
    // A null variant gives no value at all, which callers can tell from a price of zero.
    QVERIFY(!moneyValue(QVariant()));
    QVERIFY(!moneyValue(QVariant(QStringLiteral("abc"))));
}

void MoneyTest::scaledRoundsHalfUp_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<QString>("result");
    QTest::newRow("half of 20 days") << "2000.00" << 10 << 20 << "1000.00";
    QTest::newRow("a third") << "100.00" << 1 << 3 << "33.33";
    // 10000 kopecks * 2 / 3 is 6666.67, rounded to 6667.
    QTest::newRow("two thirds") << "100.00" << 2 << 3 << "66.67";
    QTest::newRow("half a kopeck up") << "0.01" << 1 << 2 << "0.01";
    QTest::newRow("negative half away from zero") << "-0.01" << 1 << 2 << "-0.01";
    // A zero denominator must give zero instead of dividing.
    QTest::newRow("no days") << "2000.00" << 10 << 0 << "0.00";
}

void MoneyTest::scaledRoundsHalfUp()
{
    QFETCH(QString, price);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(QString, result);
    QCOMPARE(Money::fromText(price).scaled(numerator, denominator).toText(), result);
}

QTEST_APPLESS_MAIN(MoneyTest)
#include "test_money.moc"
