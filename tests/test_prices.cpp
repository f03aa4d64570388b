// Voucher prices from the server to the screen and back, exactly: read, shown, summed,
// edited and stored as the kopecks they are, never as floating point.
#include "testsupport.h"

#include "core/rowset.h"
#include "widgets/rowsetgrid.h"

#include <QLineEdit>
#include <QtTest>

using db::Param;

// Checks that a price keeps its exact kopecks on each stage between the server and the grid. Each
// test starts on its own database from init(). Two of them put vouchers in through storedPrices(),
// which writes as administrator and reads back as the desk into a RowSet, and a RowSetGrid is then
// bound to that set. Expected values are whole kopecks or exact text, so a detour through floating
// point would show up as a mismatch.
class PricesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void decimalColumnsArriveExactly();
    void pricesShownAndSummedExactly();
    void editedPriceStoredExactly();

private:
    // Stores the prices as vouchers; returns the vouchers' prices as the window reads them.
    RowSet storedPrices(const QStringList &prices);

    // Declared before the connections so that it is destroyed after them, the same order cleanup()
    // keeps.
    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_c;     // the desk account, as the windows read
    std::unique_ptr<db::Connection> m_admin; // writes vouchers as the procedures would
};

// Runs before each test function; a failed check here keeps the test function from running, so the
// tests use both connections without checking them.
void PricesTest::init()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    m_c = m_db->connectDesk();
    m_admin = m_db->connectAdmin();
    QVERIFY(m_c && m_admin);
}

// Connections go first, while the database they are connected to still exists.
void PricesTest::cleanup()
{
    m_c.reset();
    m_admin.reset();
    m_db.reset();
}

RowSet PricesTest::storedPrices(const QStringList &prices)
{
    // The price text doubles as the voucher number, so a test can later pick rows by the price
    // they were stored with.
    for (const QString &price : prices)
        m_admin->exec(QStringLiteral("INSERT INTO putevki (cnomer, price) VALUES (?, ?)"),
                      {Param::text(price), Param::money(Money::fromText(price))});
    RowSet curput(QStringLiteral("curput"),
                  {Field::integer(QStringLiteral("nid")), Field::text(QStringLiteral("cnomer"), 50),
                   Field::decimal(QStringLiteral("price"))});
    // Ordered by nid because the tests address rows by position and expect them in the order of
    // the list passed in.
    curput.fill(m_c->exec(QStringLiteral("SELECT nid, cnomer, price FROM putevki ORDER BY nid")).first());
    return curput;
}

void PricesTest::decimalColumnsArriveExactly()
{
    // One query covers five kinds of number: two places, two places below one, a sum of whole
    // numbers (2 + 3), a division with more than two places, and a true DOUBLE.
    const auto r = m_c->exec(QStringLiteral("SELECT CAST(1234.56 AS DECIMAL(10, 2)) AS price, "
                                            "CAST(0.10 AS DECIMAL(10, 2)) AS small, "
                                            "SUM(n) AS beds, CAST(2 AS DECIMAL(10, 0)) / 3 AS share, "
                                            "CAST(0.5 AS DOUBLE) AS half "
                                            "FROM (SELECT 2 AS n UNION ALL SELECT 3) t"));
    QVERIFY(r.ok);
    const QVariant price = r.first().value(0, QStringLiteral("price"));
    // The type is checked before the value because QVariant::value() may convert; this proves the
    // column already arrived as Money.
    QCOMPARE(price.metaType(), QMetaType::fromType<Money>());
    QCOMPARE(price.value<Money>(), Money::fromKopecks(123456));
    QCOMPARE(price.toString(), QStringLiteral("1234.56"));
    QCOMPARE(r.first().value(0, QStringLiteral("small")).value<Money>(), Money::fromKopecks(10));
    // A sum of whole numbers is a DECIMAL without places: it stays a whole number.
    QCOMPARE(r.first().value(0, QStringLiteral("beds")).typeId(), QMetaType::LongLong);
    QCOMPARE(r.first().value(0, QStringLiteral("beds")).toLongLong(), 5);
    // A finer decimal keeps every place it has.
    QCOMPARE(r.first().value(0, QStringLiteral("share")).toString(), QStringLiteral("0.6667"));
    // Only decimals get the exact treatment: a column that is DOUBLE on the server stays a double.
    QCOMPARE(r.first().value(0, QStringLiteral("half")).typeId(), QMetaType::Double);
}

void PricesTest::pricesShownAndSummedExactly()
{
    // One large price and ten of 0.10 make 11 rows: 123456 + 10 * 10 = 123556 kopecks in all.
    QStringList prices{QStringLiteral("1234.56")};
    for (int i = 0; i < 10; ++i)
        prices << QStringLiteral("0.10");
    RowSet curput = storedPrices(prices);
    QCOMPARE(curput.count(), 11);
    QCOMPARE(curput.value(0, QStringLiteral("price")).value<Money>(), Money::fromKopecks(123456));
    QCOMPARE(curput.value(1, QStringLiteral("price")).value<Money>(), Money::fromKopecks(10));

    RowSetGrid grid;
    grid.bind(&curput, {{QStringLiteral("cnomer"), QStringLiteral("Номер")}, {QStringLiteral("price"), QStringLiteral("Цена")}});
    // Column 1 is the price, the second of the two columns bound above.
    const auto shown = [&](int row) { return grid.model()->index(row, 1).data().toString(); };
    QCOMPARE(shown(0), QStringLiteral("1234.56"));
    QCOMPARE(shown(1), QStringLiteral("0.10"));

    // Ten times 0.10 is 1.00 exactly (a sum of doubles is not), on the client as on the server.
    const RowSet total = groupBy(curput, QStringLiteral("curtotal"), {}, {{Aggregate::Sum, QStringLiteral("price"), QStringLiteral("total")}});
    QCOMPARE(total.value(0, QStringLiteral("total")).value<Money>(), Money::fromKopecks(123556));
    // Leaves out the 1234.56 voucher by its number, so that only the ten small prices are summed:
    // 10 * 10 = 100 kopecks.
    const RowSet tens = groupBy(selectRows(curput, QStringLiteral("curten"), {}, [](const Record &r) {
                                    return r[QStringLiteral("cnomer")].toString() == QStringLiteral("0.10");
                                }),
                                QStringLiteral("curtens"), {}, {{Aggregate::Sum, QStringLiteral("price"), QStringLiteral("total")}});
    QCOMPARE(tens.value(0, QStringLiteral("total")).value<Money>(), Money::fromKopecks(100));
    const auto server = m_c->exec(QStringLiteral("SELECT SUM(price) AS total FROM putevki"));
    QCOMPARE(server.first().value(0, QStringLiteral("total")).value<Money>(), Money::fromKopecks(123556));
    // 1 means the left value is the greater: 123456 kopecks against 10.
    QCOMPARE(compareValues(curput.value(0, QStringLiteral("price")), curput.value(1, QStringLiteral("price"))), 1);
}

void PricesTest::editedPriceStoredExactly()
{
    RowSet curput = storedPrices({QStringLiteral("1500.00")});
    // The edit is expected to leave the row marked Changed; the test then sends the UPDATE itself.
    curput.setBuffered(true);
    RowSetGrid grid;
    grid.bind(&curput, {{QStringLiteral("price"), QStringLiteral("Цена")}});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The grid has to accept edits before edit() is called, or there would be no editor to find.
    grid.setReadOnly(false);
    const QModelIndex cell = grid.model()->index(0, 0);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    // The editor is created inside the grid as its descendant, and findChild() searches the whole
    // tree below it.
    auto *editor = grid.findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("1500.00"));
    // Selecting everything makes the typed text replace 1500.00 instead of being added to it.
    editor->selectAll();
    // Typed with a decimal comma; the cell and the database must both give it back with a point.
    QTest::keyClicks(editor, QStringLiteral("1234,56"));
    // Commits the open editor; the cell text and row state below are read only after that.
    grid.finishEditing();
    QCOMPARE(cell.data().toString(), QStringLiteral("1234.56"));
    QCOMPARE(curput.rowState(0), RowSet::RowState::Changed);

    // The parameters come straight from the row's variants, so this also checks that an edited
    // price goes back to the server as exact money.
    QVERIFY(m_admin->exec(QStringLiteral("UPDATE putevki SET price = ? WHERE nid = ?"),
                          {Param::fromVariant(curput.value(0, QStringLiteral("price"))),
                           Param::fromVariant(curput.value(0, QStringLiteral("nid")))})
                .ok);
    // The server turns the price into text itself, so the client's own decimal reading cannot hide
    // a difference.
    const auto stored = m_c->exec(QStringLiteral("SELECT CAST(price AS CHAR) AS text FROM putevki"));
    QCOMPARE(stored.first().value(0, QStringLiteral("text")).toString(), QStringLiteral("1234.56"));
}

// The grid and its editor are widgets, so this test needs a main with a full GUI application.
QTEST_MAIN(PricesTest)
#include "test_prices.moc"
