// The chessboard's cell text, its colour rule, the grid table's fields and the change-log
// event form, without a server.
#include "core/chessboard.h"

#include <QtTest>

class MeststateTest : public QObject {
    Q_OBJECT

private slots:
    void readsBothParts_data();
    void readsBothParts();
    void changesOnePartKeepsTheOther_data();
    void changesOnePartKeepsTheOther();
    void recognisesOnlyCellTexts();
    void colourByBeds_data();
    void colourByBeds();
    void gridTableFieldsAndRows();
    void eventText();
};

// A cell text is six characters: the first three are read into zan, the last three into bron, each
// a number set to the right.
void MeststateTest::readsBothParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("zan");
    QTest::addColumn<int>("bron");
    QTest::newRow("one and two") << "  1  2" << 1 << 2;
    QTest::newRow("blanks") << "      " << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("minus inside") << " -1  0" << -1 << 0;
    // Cut in the middle, this is "-99" and "999", the lowest and highest numbers three characters
    // can hold.
    QTest::newRow("extremes") << "-99999" << -99 << 999;
    QTest::newRow("blank booked half") << "  3   " << 3 << 0;
    // The halves are read apart from each other: "abc" gives 0 and does not spoil the 2 before it.
    QTest::newRow("garbage half reads 0") << "  2abc" << 2 << 0;
}

void MeststateTest::readsBothParts()
{
    QFETCH(QString, text);
    QFETCH(int, zan);
    QFETCH(int, bron);
    const meststate m = meststate::read(text);
    QCOMPARE(m.zan, zan);
    QCOMPARE(m.bron, bron);
}

// The flag picks the half to change: true the first, false the second. The delta is added to that
// half and the other stays as it was, character for character.
void MeststateTest::changesOnePartKeepsTheOther_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("after");
    QTest::newRow("stay in") << "  0  2" << true << 1 << "  1  2";
    QTest::newRow("booking of two") << "  1  0" << false << 2 << "  1  2";
    QTest::newRow("below zero keeps the minus inside") << "  0  0" << true << -1 << " -1  0";
    QTest::newRow("cancel back to zero") << "  1  2" << false << -2 << "  1  0";
    // An empty text counts as six blanks: the first half stays blank and 0 + 3 is written as "
    // 3".
    QTest::newRow("blank cell") << "" << false << 3 << "     3";
    // The second half stays blank and is not rewritten as "  0", although both read as 0.
    QTest::newRow("other half kept as written") << "  1   " << true << 1 << "  2   ";
    // 999 + 1 would need four characters and push the second half out of place, so the number
    // stops at 999. At the other end -100 would do the same, so it stops at -99.
    QTest::newRow("held at 999") << "999  0" << true << 1 << "999  0";
    QTest::newRow("held at -99") << "  0-99" << false << -1 << "  0-99";
    // 10 - 11 = -1, written to the right of its three places as " -1".
    QTest::newRow("two digits") << " 10 10" << true << -11 << " -1 10";
}

void MeststateTest::changesOnePartKeepsTheOther()
{
    QFETCH(QString, before);
    QFETCH(bool, occupied);
    QFETCH(int, delta);
    QFETCH(QString, after);
    const QString changed = changedCell(before, occupied ? CellPart::Occupied : CellPart::Booked, delta);
    QCOMPARE(changed, after);
    // Whatever the input, even an empty one, the result has the full width, since the halves are
    // found by position alone.
    QCOMPARE(changed.size(), 6);
}

void MeststateTest::recognisesOnlyCellTexts()
{
    for (const char *good : {"  1  2", "      ", " -1999", "-99  0", "  0  0"})
        QVERIFY2(meststate::isCellText(QString::fromLatin1(good)), good);
    // In turn: seven characters, five characters, a blank between digits, a minus without a digit,
    // a letter, two minuses, an apostrophe, a plus sign. The apostrophe would also end the quoted
    // value in the statement that cellEventText() builds.
    for (const char *bad : {"  1  2 ", " 1  2", "1 2   ", "  -   ", "  a  1", "--1  0", "  1' 0", "+1  0 "})
        QVERIFY2(!meststate::isCellText(QString::fromLatin1(bad)), bad);
    QCOMPARE((meststate{1, 2}).text(), QStringLiteral("  1  2"));
    // 1000 does not fit in three places and is written as 999, next to " -1".
    QCOMPARE((meststate{-1, 1000}).text(), QStringLiteral(" -1999"));
}

// The rows agree with adding both halves: a sum of 0 is green, a sum that reaches the number of
// beds is red, anything else is yellow. With "  1  1" and 2 beds the sum is 2, so red.
void MeststateTest::colourByBeds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("nmest");
    QTest::addColumn<int>("colour");
    QTest::newRow("free") << "  0  0" << 2 << int(CellColour::Green);
    QTest::newRow("blank is free") << "" << 2 << int(CellColour::Green);
    QTest::newRow("one of two occupied") << "  1  0" << 2 << int(CellColour::Yellow);
    QTest::newRow("one occupied one booked of two") << "  1  1" << 2 << int(CellColour::Red);
    QTest::newRow("booked of zero beds") << "  0  1" << 0 << int(CellColour::Red);
    // Here 0 also reaches the 0 beds, so the test for a free room has to come before the test for
    // a full one.
    QTest::newRow("free room of zero beds") << "  0  0" << 0 << int(CellColour::Green);
    QTest::newRow("over-full") << "  2  1" << 2 << int(CellColour::Red);
    // The sum is -1, which is neither 0 nor as much as 1 bed, so the cell is yellow.
    QTest::newRow("minus counts") << " -1  0" << 1 << int(CellColour::Yellow);
}

void MeststateTest::colourByBeds()
{
    QFETCH(QString, text);
    QFETCH(int, nmest);
    QFETCH(int, colour);
    QCOMPARE(int(cellColour(text, nmest)), colour);
}

void MeststateTest::gridTableFieldsAndRows()
{
    ChessTable t;
    t.name = QStringLiteral("curfull1");
    const QVector<QDate> days{QDate(2016, 1, 5), QDate(2016, 1, 6)};
    // The rooms are given out of order. build() sorts them by number, so the two "*" rooms take
    // rows 0 and 1, room 101 row 2 and room 102 row 3, each keeping its own number of beds.
    t.build(days, {{QStringLiteral("102"), 1}, {QStringLiteral("101"), 2}, {QStringLiteral("*"), 1}, {QStringLiteral("*"), 3}});
    QCOMPARE(t.fieldNames(), (QStringList{"ckomn", "D_20160105", "D_20160106", "nmest"}));
    QCOMPARE(t.rowCount(), 4);
    // Room numbers are stored padded with blanks to five characters.
    QCOMPARE(t.ckomn(0), QStringLiteral("*    "));
    QCOMPARE(t.ckomn(2), QStringLiteral("101  "));
    QCOMPARE(t.nmest(2), 2);
    QCOMPARE(t.roomRow(QStringLiteral("101")), 2);
    // Blanks at the end do not matter when a room is looked up, but the next check shows that one
    // at the front does.
    QCOMPARE(t.roomRow(QStringLiteral("101  ")), 2);
    QCOMPARE(t.roomRow(QStringLiteral(" 101")), -1);
    QCOMPARE(t.roomRow(QStringLiteral("103")), -1);
    // The result counts days, not fields: this day is 1 although the field stands third in the
    // table, after ckomn.
    QCOMPARE(t.dayColumn(QStringLiteral("D_20160106")), 1);
    // Days just outside the range, a small d, a missing digit, a month 13 and the two fields that
    // are not days all give -1.
    for (const char *field : {"D_20160107", "D_20160104", "d_20160105", "D_2016010", "D_20161305", "nmest", "ckomn"})
        QCOMPARE(t.dayColumn(QString::fromLatin1(field)), -1);
    // Both rooms numbered "*" get the cells of "*".
    t.fill(QStringLiteral("*"), QDate(2016, 1, 6), QStringLiteral("  1  0"));
    QCOMPARE(t.cell(0, 1), QStringLiteral("  1  0"));
    QCOMPARE(t.cell(1, 1), QStringLiteral("  1  0"));
    // A cell that was never filled stays empty and does not turn into "  0  0".
    QCOMPARE(t.cell(0, 0), QString());
}

void MeststateTest::eventText()
{
    // The cell text and the room number go in with all their blanks, because the halves of a cell
    // are told apart by position.
    QCOMPARE(cellEventText(QStringLiteral("curfull2"), QStringLiteral("D_20160105"), QStringLiteral("  1  2"),
                           QStringLiteral("101  ")),
             QStringLiteral("update curfull2 set D_20160105='  1  2' where ckomn='101  '"));
}

// No application object is created, so the code tested here must do without windows and an event
// loop.
QTEST_APPLESS_MAIN(MeststateTest)
#include "test_meststate.moc"
