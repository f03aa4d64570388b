// Actual arrival and departure in the check-in window: the periods of the current guest,
// their correction with its checks and the server's answer, the header pickers and delete.
#include "checkinfixture.h"
#include "core/fields/priot.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "widgets/windowarea.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmzasel_cs.h"

#include <QHeaderView>
#include <QPushButton>

using namespace fields;
using namespace checkinfixture;
using S = FrmZasel::Section;

// Guest 1 has two periods on the server: row 1 in March and row 2 in January 2016. The tests work
// on row 2 and then compare the text of both rows, so a change that lands on the wrong one shows
// up.
class ArrivalDepartureTest : public CheckinTest {
    Q_OBJECT

private slots:
    void save_data();
    void save();
    void refusedByTheServer();
    void headerPickers();
    void deleteOneOfTwo();

private:
    FrmZasel *openPetrov(); // ПЕТРОВ with all of his rows, the January period current
    QString periodsOnServer();
    QString othersOnServer();

};

// Returns null when the window did not open. QVERIFY cannot be used here because it returns
// without a value, so each caller has to check the pointer before using it.
FrmZasel *ArrivalDepartureTest::openPetrov()
{
    FrmZasel *w = openZasel();
    if (w)
        w->fullPictureButton()->click();
    return w;
}

QString ArrivalDepartureTest::periodsOnServer()
{
    // Read through the administrator's own connection, so it shows what is stored and not what the
    // window holds. The fixed order lets the result be compared as one string, in which the
    // untouched January row reads "2 05.01.2016 14:00:00 11.01.2016 12:00:00".
    const db::QueryResult r =
        m_f.admin->exec(QStringLiteral("SELECT rowid, ttpf, ttof FROM priot WHERE nid = 1 ORDER BY rowid"));
    QStringList rows;
    for (int i = 0; i < r.first().size(); ++i)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(r.first().value(i, "rowid").toLongLong())
                    .arg(showMoment(r.first().value(i, "ttpf").toDateTime()),
                         showMoment(r.first().value(i, "ttof").toDateTime()));
    return rows.join(QStringLiteral("; "));
}

// The vouchers and stays of every guest and the periods of the others, as stored.
QString ArrivalDepartureTest::othersOnServer()
{
    // Guest 1's own vouchers and stays are included and only his periods are left out, since a
    // save may change nothing but those. The text is only ever compared with an earlier result of
    // this function, so the format of the values does not matter.
    QStringList parts;
    for (const char *sql : {"SELECT nid, cnomer, ttp, tto FROM putevki ORDER BY nid",
                            "SELECT rowid, nid, ttz, ttv, ckorp, ckomn FROM zasel ORDER BY rowid",
                            "SELECT rowid, ttpf, ttof FROM priot WHERE nid <> 1 ORDER BY rowid"}) {
        const db::QueryResult r = m_f.admin->exec(QString::fromLatin1(sql));
        for (const auto &row : r.first().rows) {
            QStringList values;
            for (const QVariant &v : row)
                values << v.toString();
            parts << values.join(u',');
        }
    }
    return parts.join(u';');
}

void ArrivalDepartureTest::save_data()
{
    QTest::addColumn<QDateTime>("ttpf");
    QTest::addColumn<QDateTime>("ttof");
    QTest::addColumn<QString>("message"); // empty: stored

    // The rows mark the limits of the check: a departure equal to the arrival is stored, and one a
    // single second earlier, 09:29:59 against 09:30:00, is refused. An empty QDateTime stands for
    // a cleared cell, and a missing arrival and a missing departure give the same message.
    QTest::newRow("corrected") << at(1, 6, 9, 30) << at(1, 10, 18) << QString();
    QTest::newRow("departure equal to arrival") << at(1, 6, 9, 30) << at(1, 6, 9, 30) << QString();
    QTest::newRow("no departure") << at(1, 6, 9, 30) << QDateTime() << QStringLiteral("Недостаточно введенных данных.");
    QTest::newRow("no arrival") << QDateTime() << at(1, 10, 18) << QStringLiteral("Недостаточно введенных данных.");
    QTest::newRow("departure before arrival") << at(1, 6, 9, 30) << at(1, 6, 9, 29, 59)
                                              << QStringLiteral("Неверное время приезда/отъезда.");
}

void ArrivalDepartureTest::save()
{
    QFETCH(QDateTime, ttpf);
    QFETCH(QDateTime, ttof);
    QFETCH(QString, message);
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    // The expected text further down assumes that the January period, number 2, is the current
    // one. If another row were current, the edit would go there.
    QCOMPARE(t.curpo.value(priot::ponid).toLongLong(), 2);
    // Both snapshots are taken before editing starts; taken later, they could already contain a
    // wrongly stored change.
    const QString before = periodsOnServer();
    const QString others = othersOnServer();
    w->bar(S::Periods)->click(mypicbtns::cmdEdit);
    setCell(*w, S::Periods, QStringLiteral("ttpf"), ttpf);
    setCell(*w, S::Periods, QStringLiteral("ttof"), ttof);
    w->bar(S::Periods)->click(mypicbtns::cmdSave);
    // A refused save must not throw away the clerk's typing: the bar stays in edit mode and the
    // grid stays writable so that the values can be corrected, while the server still holds the
    // old ones.
    if (!message.isEmpty()) {
        QCOMPARE(scriptDialogs().shown.size(), 1);
        QCOMPARE(scriptDialogs().shown.first().text, message);
        QCOMPARE(scriptDialogs().shown.first().title, QStringLiteral("Внимание!"));
        QVERIFY(w->bar(S::Periods)->editmode());
        QVERIFY(!w->grid(S::Periods)->isReadOnly());
        QCOMPARE(periodsOnServer(), before);
        return;
    }
    QCOMPARE(scriptDialogs().shown.size(), 0);
    QVERIFY(!w->editing());
    QVERIFY(w->grid(S::Periods)->isReadOnly());
    QVERIFY(w->bookingButton()->isEnabled());
    // Row 1 is written out in full because it has to stay as it was; only row 2 takes the new
    // moments.
    QCOMPARE(periodsOnServer(), QStringLiteral("1 01.03.2016 14:00:00 11.03.2016 12:00:00; 2 %1 %2")
                                    .arg(showMoment(ttpf), showMoment(ttof)));
    // The row on the screen has to hold the saved value with no change left pending, or a later
    // save could send it again.
    QCOMPARE(t.curpo.value(priot::ttpf).toDateTime(), ttpf);
    QVERIFY(!t.curpo.hasChanges());
    // Nothing else moves: the other rows on the server, and the guest's vouchers and stays
    // on the screen, all of them still there.
    QCOMPARE(othersOnServer(), others);
    QCOMPARE(t.curput.count(), 2);
    QCOMPARE(t.curzasel.count(), 3);
    // The periods' bar offers no cmdNew, unlike those of the guest and the stays. cmdNext and
    // cmdEnd are enabled because the current row is still the first of several.
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    QCOMPARE(enabledButtons(w->bar(S::Periods)), QStringLiteral("cmdNext cmdEnd cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete"));
}

void ArrivalDepartureTest::refusedByTheServer()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    // Another desk deleted the period in the meantime: the server stores nothing, the clerk
    // is told why, and the row returns to what it held.
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM priot WHERE rowid = 2")).ok);
    // The window still holds the row it read before the deletion, so editing starts as usual and
    // the loss comes to light only on saving.
    w->bar(S::Periods)->click(mypicbtns::cmdEdit);
    setCell(*w, S::Periods, QStringLiteral("ttof"), at(1, 20, 12));
    w->bar(S::Periods)->click(mypicbtns::cmdSave);
    QCOMPARE(testdb::shownTexts(), QStringList{kPeriodGone});
    QVERIFY(!w->editing());
    // The typed 20 January gives way to 11 January 12:00, the value loaded when the window opened,
    // although the row no longer exists on the server.
    QCOMPARE(w->tables().curpo.value(priot::ttof).toDateTime(), at(1, 11, 12));
    QVERIFY(!w->tables().curpo.hasChanges());
}

void ArrivalDepartureTest::headerPickers()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    QString title;
    RowSetGrid *grid = w->grid(S::Periods);
    // The column is looked up by field, so the test does not depend on the order of the columns in
    // the grid.
    const int arrival = grid->rowSetModel()->columnOf(priot::ttpf);
    // Browsing: a header press picks nothing.
    testdb::pickNextTime(title, 9, 5);
    emit grid->headerClicked(arrival, QStringLiteral("ttpf"));
    // Lets anything the press may have queued run first, so that an empty title really means no
    // picker opened.
    QCoreApplication::processEvents();
    QVERIFY(title.isEmpty());
    QCOMPARE(w->tables().curpo.value(priot::ttpf).toDateTime(), at(1, 5, 14));

    w->bar(S::Periods)->click(mypicbtns::cmdEdit);
    testdb::pickNextTime(title, 9, 5);
    // Here the header's own signal is sent, so the path from the header through the grid to the
    // picker is covered too. The result is read straight after it, which requires the picker to
    // have closed before the emit returns.
    emit grid->horizontalHeader()->sectionClicked(arrival);
    QCOMPARE(title, QStringLiteral("Время"));
    // The picker starts on the row's value: the date stays, the time is the one picked.
    QCOMPARE(w->tables().curpo.value(priot::ttpf).toDateTime(), at(1, 5, 9, 5));
    // The picked arrival is also left in the shared named value m_ttpf, not just in the row.
    QCOMPARE(globals().value(Named::m_ttpf).toDateTime(), at(1, 5, 9, 5));
    testdb::pickNextTime(title, 23, 0);
    emit grid->horizontalHeader()->sectionClicked(grid->rowSetModel()->columnOf(priot::ttof));
    QCOMPARE(w->tables().curpo.value(priot::ttof).toDateTime(), at(1, 11, 23));
    // Both picked times have only been checked in the window's row so far; one save has to store
    // the two together.
    w->bar(S::Periods)->click(mypicbtns::cmdSave);
    QCOMPARE(periodsOnServer(), QStringLiteral("1 01.03.2016 14:00:00 11.03.2016 12:00:00; "
                                               "2 05.01.2016 09:05:00 11.01.2016 23:00:00"));
}

void ArrivalDepartureTest::deleteOneOfTwo()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    // The cancelled attempt comes first, while both rows exist: neither the screen nor the server
    // may lose a row when the question is declined.
    pressDelete(*w, S::Periods, Answer::Cancel);
    QCOMPARE(t.curpo.count(), 2);
    QCOMPARE(periodsOnServer(), QStringLiteral("1 01.03.2016 14:00:00 11.03.2016 12:00:00; "
                                               "2 05.01.2016 14:00:00 11.01.2016 12:00:00"));
    pressDelete(*w, S::Periods, Answer::Ok);
    // last() is used because the list may already hold the box of the cancelled attempt.
    QCOMPARE(scriptDialogs().shown.last().text, QStringLiteral("Действительно удалить?"));
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QCOMPARE(periodsOnServer(), QStringLiteral("1 01.03.2016 14:00:00 11.03.2016 12:00:00"));
    QCOMPARE(t.curpo.count(), 1);
    // With the January row gone, the March period becomes the current one, so the window is not
    // left pointing at a deleted row.
    QCOMPARE(t.curpo.value(priot::ponid).toLongLong(), 1);
    QCOMPARE(w->grid(S::Periods)->model()->rowCount(), 1);
    // With a single row left there is nowhere to move, so cmdNext and cmdEnd are greyed here,
    // while the guest's bar keeps its own.
    QCOMPARE(enabledButtons(w->bar(S::Periods)), QStringLiteral("cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    QVERIFY(w->bookingButton()->isEnabled());
    // Deleting a period leaves the guest's three stays in place.
    QCOMPARE(t.curzasel.count(), 3);
}

QTEST_MAIN(ArrivalDepartureTest)
#include "test_arrival_departure.moc"
