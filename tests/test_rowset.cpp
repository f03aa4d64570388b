// Local row sets: typed fields, the current row, the filter, whole-set buffering, filling
// from the server by column name, and the local queries.
#include "testsupport.h"
#include "scripteddialogs.h"

#include "core/proc_cs.h"
#include "core/rowset.h"

#include <QtTest>

namespace {
// Gives an empty set with the field kinds the conversion test needs: integer, text of width 5,
// date, moment, decimal and flag. A change of name or width here reaches the tests that build on
// it; cutting "123456" to "12345", for one, rests on the width of ckorp.
RowSet lines()
{
    return RowSet(QStringLiteral("curbronir"),
                  {Field::integer(QStringLiteral("rowid")), Field::integer(QStringLiteral("nid")),
                   Field::text(QStringLiteral("ckorp"), 5), Field::date(QStringLiteral("ddn")),
                   Field::moment(QStringLiteral("ttn")), Field::decimal(QStringLiteral("price")),
                   Field::flag(QStringLiteral("lotrtalon"))});
}

// rowid 1..n, nid as given, committed.
RowSet linesOf(const QVector<int> &nids)
{
    // The set is not buffered at this point, so each appended row is kept at once. A test that
    // needs pending changes turns buffering on afterwards and starts with none.
    RowSet set = lines();
    // rowid follows the order of appending and starts at 1, so a test can tell which row it holds
    // after positions have shifted through a filter or a deletion.
    for (int i = 0; i < nids.size(); ++i)
        set.appendRow({{QStringLiteral("rowid"), i + 1}, {QStringLiteral("nid"), nids[i]}});
    // Appending makes the new row current, so without this step the tests would start on the last
    // row instead of the first.
    set.first();
    return set;
}

// Reads one field over the seen rows in their order. Positions count seen rows only, so filtered
// and deleted rows do not appear. A null would read as 0, so a test that must tell the two apart
// checks isNull itself.
QVector<qint64> column(const RowSet &set, const QString &field)
{
    QVector<qint64> values;
    for (int r = 0; r < set.count(); ++r)
        values << set.value(r, field).toLongLong();
    return values;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. Each slot builds its own sets, so
// none depends on what an earlier one left behind.
class RowSetTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name, the test's name plus _data, and runs the test once for
    // each row added. Renaming one without the other breaks the pair.
    void valuesTakeTheFieldType_data();
    void valuesTakeTheFieldType();
    void navigationStaysOnSeenRows();
    void deleteMovesToFollowingOrNewLast();
    void filterHidesRowsAndMovesCurrent();
    void bufferingCommitAndRevert();
    void deletedRowsInvisibleUntilRevert();
    void unbufferedKeepsAtOnce();
    void handOverTableHoldsOneRow();
    void fillByColumnNameFromServer();
    void localQueries();
    void groupingAndJoin();
};

void RowSetTest::valuesTakeTheFieldType_data()
{
    // The types declared here must match those fetched in the test. That is why given and stored
    // are wrapped in QVariant in each row: a bare number or date would not fit the column.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("text cut to width") << "ckorp" << QVariant(QStringLiteral("123456")) << QVariant(QStringLiteral("12345"));
    QTest::newRow("whole number from text") << "nid" << QVariant(QStringLiteral(" 42 ")) << QVariant(qint64(42));
    // Rounded to the nearest whole number, not cut: 2.6 gives 3, where cutting would give 2.
    QTest::newRow("whole number from decimal") << "nid" << QVariant(2.6) << QVariant(qint64(3));
    // Text that is no number becomes null, not 0, so bad input stays distinct from a real zero.
    QTest::newRow("not a number") << "nid" << QVariant(QStringLiteral("сорок")) << QVariant();
    // Rounded to the kopeck: 12.3456 becomes 12.35, that is 1235 kopecks; cutting would leave
    // 1234.
    QTest::newRow("decimal two places") << "price" << QVariant(12.3456) << QVariant::fromValue(Money::fromKopecks(1235));
    QTest::newRow("decimal text exactly") << "price" << QVariant(QStringLiteral("1234.56"))
                                          << QVariant::fromValue(Money::fromKopecks(123456));
    // A whole number counts as whole units, not as kopecks: 7 is stored as 700 kopecks.
    QTest::newRow("decimal from whole number") << "price" << QVariant(qint64(7)) << QVariant::fromValue(Money::fromKopecks(700));
    // The leading digits are not salvaged: one stray letter makes the whole value null.
    QTest::newRow("decimal not a number") << "price" << QVariant(QStringLiteral("12р")) << QVariant();
    QTest::newRow("date from text") << "ddn" << QVariant(QStringLiteral("05.01.2016")) << QVariant(QDate(2016, 1, 5));
    // The day is taken from the wall clock as it stands. At 23:00 a shift of an hour or more
    // forward would already give 6 January.
    QTest::newRow("date from moment") << "ddn" << QVariant(wallClock(QDate(2016, 1, 5), QTime(23, 0)))
                                      << QVariant(QDate(2016, 1, 5));
    // A day the month lacks gives null; it does not roll over into March.
    QTest::newRow("bad date") << "ddn" << QVariant(QStringLiteral("31.02.2016")) << QVariant();
    QTest::newRow("moment from text") << "ttn" << QVariant(QStringLiteral("05.01.2016 09:05:00"))
                                      << QVariant(wallClock(QDate(2016, 1, 5), QTime(9, 5)));
    // A date without a time becomes midnight at the start of that day.
    QTest::newRow("moment from date") << "ttn" << QVariant(QDate(2016, 1, 5))
                                      << QVariant(wallClock(QDate(2016, 1, 5), QTime(0, 0)));
    QTest::newRow("flag from number") << "lotrtalon" << QVariant(qint64(1)) << QVariant(true);
    QTest::newRow("flag from zero text") << "lotrtalon" << QVariant(QStringLiteral("0")) << QVariant(false);
    QTest::newRow("null stays null") << "ckorp" << QVariant() << QVariant();
}

void RowSetTest::valuesTakeTheFieldType()
{
    QFETCH(QString, field);
    QFETCH(QVariant, given);
    QFETCH(QVariant, stored);
    RowSet set = lines();
    // The new row becomes current with its fields unset, and the calls without a row number below
    // write to it and read from it.
    set.appendRow();
    set.setValue(field, given);
    const QVariant v = set.value(field);
    // Nullness is compared on its own, since a null value may still carry a type and would then
    // differ from a plain empty QVariant.
    QCOMPARE(v.isNull(), stored.isNull());
    if (!stored.isNull()) {
        // QVariant treats equal numbers of different integer types as equal, so the value check
        // alone would let an int 42 pass where a qint64 is expected.
        QCOMPARE(v.typeId(), stored.typeId());
        QCOMPARE(v, stored);
    }
    // Two QDateTime values are equal when they name the same instant, whatever their time spec, so
    // the spec needs its own check.
    if (v.typeId() == QMetaType::QDateTime)
        QCOMPARE(v.toDateTime().timeSpec(), Qt::UTC);
}

void RowSetTest::navigationStaysOnSeenRows()
{
    RowSet set = linesOf({1, 1, 1});
    QCOMPARE(set.current(), 0);
    QVERIFY(!set.hasPrevious());
    // A failed step returns false and leaves the current row where it was; the same holds for
    // next() on the last row below.
    QVERIFY(!set.previous());
    QCOMPARE(set.current(), 0);
    QVERIFY(set.next());
    QVERIFY(set.hasPrevious() && set.hasNext());
    QVERIFY(set.last());
    QVERIFY(!set.next());
    QCOMPARE(set.current(), 2);
    // The match lies before the current row, position 1 against 2, so the search is not limited to
    // the rows that follow.
    QVERIFY(set.locate([](const Record &r) { return r[QStringLiteral("rowid")].toInt() == 2; }));
    QCOMPARE(set.current(), 1);
    // Unlike a failed step, a failed search leaves no current row, and reading a field then gives
    // null. Callers must check the result before they go on with the row.
    QVERIFY(!set.locate([](const Record &r) { return r[QStringLiteral("rowid")].toInt() == 9; }));
    QVERIFY(!set.hasCurrent());
    QVERIFY(set.value(QStringLiteral("rowid")).isNull());
    // A position past the end is not pulled back to the last row: 7 in a set of three leaves
    // nothing current.
    set.setCurrent(7);
    QVERIFY(!set.hasCurrent());

    RowSet empty = lines();
    QVERIFY(!empty.first() && !empty.last());
    QCOMPARE(empty.current(), -1);
}

// Runs the same steps in both modes, because the current row must move alike whether a deletion is
// pending or final. From rowids 1, 2, 3 with 2 current, the deletions leave 3, then 1, then no row
// as current.
void RowSetTest::deleteMovesToFollowingOrNewLast()
{
    for (const bool buffered : {true, false}) {
        RowSet set = linesOf({1, 1, 1});
        set.setBuffered(buffered);
        set.setCurrent(1);
        set.deleteCurrent();
        QCOMPARE(set.count(), 2);
        QCOMPARE(set.value(QStringLiteral("rowid")).toInt(), 3); // the one that followed
        set.deleteCurrent();
        QCOMPARE(set.value(QStringLiteral("rowid")).toInt(), 1); // none followed: the new last
        set.deleteCurrent();
        QCOMPARE(set.count(), 0);
        QVERIFY(!set.hasCurrent());
        set.deleteCurrent(); // nothing current: nothing happens
        QCOMPARE(set.count(), 0);
        // Only the buffered set still has the deletions pending; the other kept them at once and
        // has nothing to commit or revert.
        QCOMPARE(set.hasChanges(), buffered);
    }
}

void RowSetTest::filterHidesRowsAndMovesCurrent()
{
    RowSet set = linesOf({1, 2, 1, 2, 3});
    set.setBuffered(true);
    set.setCurrent(1); // rowid 2, nid 2
    set.setFilter([](const Record &r) { return r[QStringLiteral("nid")].toInt() == 1; });
    // Rows 1 and 3 are the ones with nid 1, so count() and positions now cover two rows out of
    // five.
    QCOMPARE(column(set, QStringLiteral("rowid")), (QVector<qint64>{1, 3}));
    QCOMPARE(set.value(QStringLiteral("rowid")).toInt(), 3); // the next seen row after the hidden one

    // Position 1 is counted among the seen rows, so this is rowid 3, not rowid 2.
    set.setCurrent(1);
    set.setFilter([](const Record &r) { return r[QStringLiteral("nid")].toInt() == 2; });
    // The new filter shows rowids 2 and 4. The current row, 3, is hidden, and 4 is the next seen
    // row after it.
    QCOMPARE(set.value(QStringLiteral("rowid")).toInt(), 4);
    set.setFilter([](const Record &r) { return r[QStringLiteral("nid")].toInt() == 1; });
    QCOMPARE(set.value(QStringLiteral("rowid")).toInt(), 3); // none after: the last seen

    // A row appended under the filter is seen even before it matches; editing does not hide it.
    set.appendRow();
    QCOMPARE(set.count(), 3);
    QCOMPARE(set.current(), 2);
    // Neither the unset nid nor 5 meets the filter, yet the row stays seen, so a user does not
    // lose a row while filling it in.
    set.setValue(QStringLiteral("nid"), 5);
    QCOMPARE(set.count(), 3);
    // Setting a filter tests the rows afresh, even when the condition is the same as before. The
    // appended row has nid 5 and now drops out, which leaves rowids 1 and 3.
    set.setFilter([](const Record &r) { return r[QStringLiteral("nid")].toInt() == 1; });
    QCOMPARE(set.count(), 2);

    set.setFilter([](const Record &r) { return r[QStringLiteral("nid")].toInt() == 9; });
    QCOMPARE(set.count(), 0);
    QVERIFY(!set.hasCurrent());
    set.clearFilter();
    // The five loaded rows and the appended one are back: a filter hides rows but removes none.
    QCOMPARE(set.count(), 6);
}

void RowSetTest::bufferingCommitAndRevert()
{
    RowSet set = linesOf({1, 1});
    set.setBuffered(true);
    QVERIFY(!set.hasChanges());

    set.setValue(0, QStringLiteral("ckorp"), QStringLiteral("А"));
    // A second edit of the same field must not move the old value on to the first edit; it stays
    // at what was last committed, here null.
    set.setValue(0, QStringLiteral("ckorp"), QStringLiteral("Б"));
    QCOMPARE(set.oldValue(0, QStringLiteral("ckorp")), QVariant()); // as loaded
    QCOMPARE(set.rowState(0), RowSet::RowState::Changed);
    QCOMPARE(set.rowState(1), RowSet::RowState::Unchanged);
    set.appendRow({{QStringLiteral("rowid"), 3}});
    QCOMPARE(set.rowState(2), RowSet::RowState::New);
    QVERIFY(set.hasChanges());

    set.commit();
    QVERIFY(!set.hasChanges());
    QCOMPARE(set.count(), 3);
    // Committing does not move the current row: it is still the one just appended.
    QCOMPARE(set.current(), 2);
    QCOMPARE(set.oldValue(0, QStringLiteral("ckorp")).toString(), QStringLiteral("Б")); // last committed

    set.setValue(0, QStringLiteral("ckorp"), QStringLiteral("В"));
    set.appendRow({{QStringLiteral("rowid"), 4}});
    QCOMPARE(set.current(), 3);
    // Undoes both kinds of change at once: the edit of row 0 goes back to the committed value and
    // the appended row disappears. The row appended before the commit stays, hence three rows.
    set.revert();
    QVERIFY(!set.hasChanges());
    QCOMPARE(set.count(), 3);
    QCOMPARE(set.value(0, QStringLiteral("ckorp")).toString(), QStringLiteral("Б"));
    QCOMPARE(set.current(), 2); // the dropped new row gives way to the last row

    set.setCurrent(0);
    set.setValue(QStringLiteral("nid"), 7);
    set.revert();
    QCOMPARE(set.current(), 0); // a reverted edit keeps its row
    QCOMPARE(set.value(QStringLiteral("nid")).toInt(), 1);
}

void RowSetTest::deletedRowsInvisibleUntilRevert()
{
    RowSet set = linesOf({1, 2, 1, 2});
    set.setBuffered(true);
    set.setCurrent(2); // rowid 3
    set.deleteCurrent();
    QCOMPARE(set.count(), 3);
    QCOMPARE(column(set, QStringLiteral("rowid")), (QVector<qint64>{1, 2, 4}));
    // The deleted row has nid 1 and would meet this filter, so a count of 1 shows that deletion
    // outranks the filter. The local queries and locate below must pass over it too.
    set.setFilter([](const Record &r) { return r[QStringLiteral("nid")].toInt() == 1; });
    QCOMPARE(set.count(), 1);
    QCOMPARE(countDistinct(set, QStringLiteral("rowid")), 1);
    QCOMPARE(selectRows(set, QStringLiteral("cur")).count(), 1);
    QVERIFY(!set.locate([](const Record &r) { return r[QStringLiteral("rowid")].toInt() == 3; }));

    set.clearFilter();
    // The restored row returns to its old place between 2 and 4, not to the end.
    set.revert();
    QCOMPARE(set.count(), 4);
    QCOMPARE(column(set, QStringLiteral("rowid")), (QVector<qint64>{1, 2, 3, 4}));

    set.setCurrent(0);
    set.deleteCurrent();
    // A commit makes the deletion final, so the revert after it has nothing to bring back.
    set.commit();
    set.revert(); // committed deletions stay
    QCOMPARE(column(set, QStringLiteral("rowid")), (QVector<qint64>{2, 3, 4}));
    QCOMPARE(set.value(QStringLiteral("rowid")).toInt(), 2);
}

void RowSetTest::unbufferedKeepsAtOnce()
{
    RowSet set = linesOf({1});
    QVERIFY(!set.isBuffered());
    set.setValue(QStringLiteral("nid"), 5);
    QVERIFY(!set.hasChanges());
    // Without buffering the old value follows each edit at once, so it cannot be used to tell what
    // was changed.
    QCOMPARE(set.oldValue(QStringLiteral("nid")).toInt(), 5);
    set.setBuffered(true);
    set.setValue(QStringLiteral("nid"), 6);
    // Leaving buffered mode works as a commit: the pending 6 becomes the kept value and is not
    // dropped.
    set.setBuffered(false); // what is pending is kept
    QVERIFY(!set.hasChanges());
    QCOMPARE(set.value(QStringLiteral("nid")).toInt(), 6);
}

void RowSetTest::handOverTableHoldsOneRow()
{
    RowSet curnewbron(QStringLiteral("curnewbron"),
                      {Field::date(QStringLiteral("ddn")), Field::moment(QStringLiteral("ttn")),
                       Field::text(QStringLiteral("ckorp"), 5), Field::text(QStringLiteral("ckomn"), 5)});
    for (int day = 1; day <= 2; ++day) {
        // Clearing before each append is what keeps the table at one row. After the second pass
        // only day 2 is left; without this call there would be two rows.
        curnewbron.deleteAll();
        curnewbron.appendRow({{QStringLiteral("ddn"), QDate(2016, 1, day)},
                              {QStringLiteral("ckorp"), QStringLiteral("1")},
                              {QStringLiteral("ckomn"), QStringLiteral("101")}});
    }
    QCOMPARE(curnewbron.count(), 1);
    QCOMPARE(curnewbron.value(QStringLiteral("ddn")).toDate(), QDate(2016, 1, 2));
    // A field not named in appendRow is null, with no value carried over from the row before.
    QVERIFY(curnewbron.value(QStringLiteral("ttn")).isNull());
    curnewbron.deleteAll();
    QVERIFY(curnewbron.isEmpty());
    QVERIFY(!curnewbron.hasCurrent());
}

void RowSetTest::fillByColumnNameFromServer()
{
    // Declared before the connection and so destroyed after it, which lets the connection close
    // while the database still exists.
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    auto c = database.connectAdmin();
    QVERIFY(c);
    QVERIFY(c->exec(QStringLiteral("INSERT INTO ktobron (cfam, cimya, ddr) VALUES (?, ?, ?), (?, ?, ?)"),
                    {db::Param::text(QStringLiteral("ИВАНОВ")), db::Param::text(QStringLiteral("ИВАН")),
                     db::Param::date(QDate(1970, 3, 8)), db::Param::text(QStringLiteral("ПЕТРОВ")),
                     db::Param::text(QString()), db::Param::null()})
                .ok);
    // The columns come in another order than the fields below, and DDR differs in case, so the
    // values can only land correctly if matched by name without regard to case. Ordering by nid
    // fixes which person is row 0.
    const auto r = c->exec(
        QStringLiteral("SELECT ddr AS DDR, nid, cfam, NULLIF(cimya, '') AS cimya FROM ktobron ORDER BY nid"));
    QVERIFY(r.ok);

    RowSet curktobron(QStringLiteral("curktobron"),
                      {Field::integer(QStringLiteral("nid")), Field::text(QStringLiteral("cfam"), 50),
                       Field::text(QStringLiteral("cimya"), 50), Field::text(QStringLiteral("cotch"), 50),
                       Field::date(QStringLiteral("ddr"))});
    // Leaves the set in an awkward state on purpose: buffered, with a pending new row and a filter
    // that rejects every row. The fill must clear both the row and the filter.
    curktobron.setBuffered(true);
    curktobron.appendRow();
    curktobron.setFilter([](const Record &) { return false; });
    curktobron.fill(r.first());
    QCOMPARE(curktobron.count(), 2); // earlier rows and filter gone
    // Filled rows count as committed even in a buffered set, so the old values equal the loaded
    // ones and a revert would not remove them.
    QVERIFY(!curktobron.hasChanges());
    QCOMPARE(curktobron.current(), 0);
    QCOMPARE(curktobron.value(0, QStringLiteral("cfam")).toString(), QStringLiteral("ИВАНОВ"));
    QCOMPARE(curktobron.value(0, QStringLiteral("ddr")).toDate(), QDate(1970, 3, 8));
    QCOMPARE(curktobron.oldValue(0, QStringLiteral("ddr")).toDate(), QDate(1970, 3, 8));
    QVERIFY(curktobron.value(1, QStringLiteral("cimya")).isNull());
    QVERIFY(curktobron.value(1, QStringLiteral("ddr")).isNull());
    QVERIFY(curktobron.value(0, QStringLiteral("cotch")).isNull()); // no such column
    QVERIFY(curktobron.value(1, QStringLiteral("nid")).toLongLong() > curktobron.value(0, QStringLiteral("nid")).toLongLong());

    // The record list view of the answer and of the row set; the caller takes the chosen row.
    const ListTable answer = listTable(r.first());
    // The headings of a server answer keep the server's order and case; those of a row set,
    // further down, are its field names.
    QCOMPARE(answer.headings, (QStringList{QStringLiteral("DDR"), QStringLiteral("nid"), QStringLiteral("cfam"),
                                           QStringLiteral("cimya")}));
    QCOMPARE(answer.rows.size(), 2);
    curktobron.setFilter([](const Record &rec) { return rec[QStringLiteral("cfam")] == QStringLiteral("ПЕТРОВ"); });
    const ListTable seen = listTable(curktobron);
    QCOMPARE(seen.headings, curktobron.fieldNames());
    // The list of a row set holds only seen rows, so a chosen index is a position under the
    // current filter.
    QCOMPARE(seen.rows.size(), 1);
    QCOMPARE(seen.rows[0][1].toString(), QStringLiteral("ПЕТРОВ"));
    // The answer must be queued before the dialog is called, since it stands in for the user's
    // choice.
    scriptDialogs().rows << 1;
    QCOMPARE(dialogs().pickRow(answer, QString()), 1);
    // An empty list gives -1, so a caller must check for it before using the result as a row
    // position.
    QCOMPARE(dialogs().pickRow(ListTable{answer.headings, {}}, QString()), -1);
}

void RowSetTest::localQueries()
{
    RowSet set = lines();
    const QVector<QPair<int, QString>> rows{{3, QStringLiteral("б")}, {1, QStringLiteral("Б")}, {2, QString()},
                                            {1, QStringLiteral("а")}, {3, QStringLiteral("б")}};
    set.setBuffered(true);
    // An absent text is passed as an empty QVariant, so that the field is null and not a text
    // without characters.
    for (const auto &[nid, korp] : rows)
        set.appendRow({{QStringLiteral("nid"), nid}, {QStringLiteral("ckorp"), korp.isNull() ? QVariant() : korp}});

    // Null comes first, then alphabetical order: plain character codes would put the capital Б
    // before the small а. Where the texts are equal, nid decides.
    const RowSet ordered = orderBy(set, {QStringLiteral("ckorp"), QStringLiteral("nid")});
    QStringList korps;
    for (int r = 0; r < ordered.count(); ++r)
        korps << ordered.value(r, QStringLiteral("ckorp")).toString();
    QCOMPARE(korps, (QStringList{QString(), QStringLiteral("а"), QStringLiteral("Б"), QStringLiteral("б"),
                                 QStringLiteral("б")}));
    QCOMPARE(column(ordered, QStringLiteral("nid")), (QVector<qint64>{2, 1, 1, 3, 3}));
    // The source is buffered and its rows are all pending, yet the result is a separate set with
    // nothing to commit, placed on its first row.
    QVERIFY(!ordered.isBuffered() && !ordered.hasChanges());
    QCOMPARE(ordered.current(), 0);

    const RowSet picked = selectRows(set, QStringLiteral("cursel"), {QStringLiteral("nid"), QStringLiteral("ckorp")},
                                     [](const Record &r) { return r[QStringLiteral("nid")].toInt() != 2; });
    QCOMPARE(picked.fieldNames(), (QStringList{QStringLiteral("nid"), QStringLiteral("ckorp")}));
    // The chosen fields keep their definitions, so the width limit of 5 holds in the result as
    // well.
    QCOMPARE(picked.fields()[1].width, 5);
    QCOMPARE(column(picked, QStringLiteral("nid")), (QVector<qint64>{3, 1, 1, 3}));

    // Five rows give four, since only the pair 3 and б occurs twice. 1 with Б and 1 with а differ
    // and both stay.
    QCOMPARE(distinctRows(selectRows(set, QStringLiteral("d"), {QStringLiteral("nid"), QStringLiteral("ckorp")})).count(), 4);
    QCOMPARE(countDistinct(set, QStringLiteral("ckorp")), 3); // null not counted; case tells apart
    // The condition is applied before counting: the row with nid 2 has no ckorp and falls out,
    // leaving 3, 1, 1, 3 and so two values.
    QCOMPARE(countDistinct(set, QStringLiteral("nid"), [](const Record &r) { return !r[QStringLiteral("ckorp")].isNull(); }), 2);
}

void RowSetTest::groupingAndJoin()
{
    RowSet stays(QStringLiteral("curzasel"),
                 {Field::integer(QStringLiteral("lnid")), Field::text(QStringLiteral("ckomn"), 5),
                  Field::moment(QStringLiteral("ttz")), Field::decimal(QStringLiteral("price"))});
    stays.setBuffered(true);
    const auto at = [](int day) { return wallClock(QDate(2016, 1, day), QTime(12, 0)); };
    stays.appendRow({{QStringLiteral("lnid"), 2}, {QStringLiteral("ckomn"), QStringLiteral("101")},
                     {QStringLiteral("ttz"), at(5)}, {QStringLiteral("price"), 1.5}});
    stays.appendRow({{QStringLiteral("lnid"), 1}, {QStringLiteral("ckomn"), QStringLiteral("102")},
                     {QStringLiteral("ttz"), at(3)}});
    stays.appendRow({{QStringLiteral("lnid"), 2}, {QStringLiteral("ckomn"), QStringLiteral("102")},
                     {QStringLiteral("ttz"), at(1)}, {QStringLiteral("price"), 2.25}});

    // Count without a field counts the rows of a group, while Count with a field leaves out nulls.
    // For lnid 1, which has one stay and no price, they give 1 and 0.
    const RowSet grouped = groupBy(stays, QStringLiteral("curg"), {QStringLiteral("lnid")},
                                   {{Aggregate::Count, {}, QStringLiteral("n")},
                                    {Aggregate::Count, QStringLiteral("price"), QStringLiteral("priced")},
                                    {Aggregate::Min, QStringLiteral("ttz"), QStringLiteral("first")},
                                    {Aggregate::Max, QStringLiteral("ttz"), QStringLiteral("last")},
                                    {Aggregate::Sum, QStringLiteral("price"), QStringLiteral("total")}});
    QCOMPARE(grouped.count(), 2);
    // Groups stand in the order in which their key first appears, 2 before 1, not sorted by the
    // key.
    QCOMPARE(column(grouped, QStringLiteral("lnid")), (QVector<qint64>{2, 1}));
    QCOMPARE(column(grouped, QStringLiteral("n")), (QVector<qint64>{2, 1}));
    QCOMPARE(column(grouped, QStringLiteral("priced")), (QVector<qint64>{2, 0}));
    // The earliest stay of this group was appended last, so the minimum is found by value and not
    // by row order.
    QCOMPARE(grouped.value(0, QStringLiteral("first")).toDateTime(), at(1));
    QCOMPARE(grouped.value(0, QStringLiteral("last")).toDateTime(), at(5));
    // 1.5 and 2.25 add up to 3.75, that is 375 kopecks.
    QCOMPARE(grouped.value(0, QStringLiteral("total")).value<Money>(), Money::fromKopecks(375));
    // Field 3 is the minimum of ttz, after the key and the two counts. It takes the type of its
    // source field, so it stays a moment.
    QCOMPARE(grouped.fields()[3].type, FieldType::Moment);

    // CKOMN is in capitals here and in small letters in the stays and in the calls, so field names
    // must match whatever their case. The second lnid is there to clash with the one in the stays.
    RowSet rooms(QStringLiteral("curkorpus"),
                 {Field::text(QStringLiteral("CKOMN"), 5), Field::integer(QStringLiteral("nmest")),
                  Field::integer(QStringLiteral("lnid"))});
    rooms.appendRow({{QStringLiteral("ckomn"), QStringLiteral("102")}, {QStringLiteral("nmest"), 3}, {QStringLiteral("lnid"), 9}});
    rooms.appendRow({{QStringLiteral("ckomn"), QStringLiteral("103")}, {QStringLiteral("nmest"), 2}});
    // This room has no ckomn, and neither has the stay appended next. They must not pair: null
    // does not equal null in a join.
    rooms.appendRow({{QStringLiteral("nmest"), 1}});
    stays.appendRow({{QStringLiteral("lnid"), 3}}); // no room: pairs with nothing

    const RowSet joined = joinRows(stays, rooms, QStringLiteral("curj"), {QStringLiteral("ckomn")});
    // The left set's fields come first, then those of the right set whose names are not yet taken;
    // ckomn and lnid therefore appear once.
    QCOMPARE(joined.fieldNames(), (QStringList{QStringLiteral("lnid"), QStringLiteral("ckomn"), QStringLiteral("ttz"),
                                               QStringLiteral("price"), QStringLiteral("nmest")}));
    // Only the two stays in 102 find a room, in the order of the stays. The stay in 101 and room
    // 103 have no partner and drop out. Had the right set's lnid won, both values would be 9.
    QCOMPARE(column(joined, QStringLiteral("lnid")), (QVector<qint64>{1, 2})); // the stays' own lnid
    // One room can pair with several stays, so its 3 is repeated for each.
    QCOMPARE(column(joined, QStringLiteral("nmest")), (QVector<qint64>{3, 3}));
}

// Starts a QCoreApplication without a GUI, so no test here can open a real window; the row choice
// above depends on scripted answers.
QTEST_GUILESS_MAIN(RowSetTest)
#include "test_rowset.moc"
