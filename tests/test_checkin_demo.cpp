// The check-in window on the demo database, as a clerk uses it: open on an occupied room
// today, find a guest, see the full picture, correct and save the guest, correct an arrival.
#include "checkinfixture.h"
#include "core/fields/ludi.h"
#include "core/fields/priot.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "widgets/windowarea.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmludifind_cs.h"
#include "windows/frmzasel_cs.h"

#include <QLineEdit>
#include <QPushButton>

using namespace fields;
using namespace checkinfixture;
using S = FrmZasel::Section;

// Plays one clerk's session in a single test, each step working on what the one before left in the
// window. The admin connection picks a suitable guest and reads stored rows back, while the window
// works over the desk connection, so a saved change is checked in the database and not in the
// window's own tables. Answers to dialogs are set up before the click that opens them.
class CheckinDemoTest : public QObject {
    Q_OBJECT

private slots:
    void aClerksRound();
};

void CheckinDemoTest::aClerksRound()
{
    scriptDialogs();
    fillGlobals();
    testdb::DeskDatabase f;
    QVERIFY(f.start(testdb::loadDemo));
    db::Connection *admin = f.admin.get(), *desk = f.desk.get();
    // Set before the window opens, since frmzasel_cs() is not given a connection.
    globals().gnsoed = desk;

    // A room with a guest on a voucher at noon today.
    const QDateTime noon = wallClock(QDate::currentDate(), QTime(12, 0));
    // The stay, the voucher and the priot period must all contain noon, because the full picture
    // below expects a row in each of the three tables. The lowest nid makes the choice repeatable.
    const db::QueryResult room = admin->exec(
        QStringLiteral("SELECT z.ckorp, z.ckomn, l.nid, l.cfam FROM zasel z JOIN ludi l ON l.nid = z.nid "
                       "JOIN ludiput lp ON lp.nidchel = l.nid JOIN putevki p ON p.nid = lp.nidput "
                       "JOIN priot o ON o.nid = l.nid WHERE ? BETWEEN z.ttz AND z.ttv AND ? BETWEEN p.ttp AND p.tto "
                       "AND ? BETWEEN o.ttpf AND o.ttof ORDER BY l.nid LIMIT 1"),
        {db::Param::moment(noon), db::Param::moment(noon), db::Param::moment(noon)});
    QCOMPARE(room.first().size(), 1);
    const QString ckorp = room.first().value(0, "ckorp").toString();
    const QString ckomn = room.first().value(0, "ckomn").toString();
    const qint64 guest = room.first().value(0, "nid").toLongLong();
    frmzasel_cs(ckorp, ckomn, QDate::currentDate(), QStringLiteral("12:00:00"));
    auto *w = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(w);
    CheckinTables &t = w->tables();
    // The room may hold several guests, so the window is first moved to the chosen one.
    QVERIFY(t.curludi.locate([guest](const Record &r) { return r[ludi::lnid].toLongLong() == guest; }));

    // The guest found by surname.
    testdb::onNextDialog<FrmLudiSearch>(nullptr, [&room](FrmLudiSearch *dialog) {
        // Runs only when the search dialog is up, which is after the click on cmdLocate further
        // down.
        dialog->field(ludi::cfam)->setText(room.first().value(0, "cfam").toString());
        dialog->findButton()->click();
    });
    // Others may share the surname, so the same search is run directly to learn which row of the
    // list is this guest; -1 means he was not found.
    const int row = [&] {
        const auto found = searchGuests(*desk, {room.first().value(0, "cfam").toString(), {}, {}, {}, {}, {}});
        for (int r = 0; found && r < found->size(); ++r)
            if (found->value(r, "lnid").toLongLong() == guest)
                return r;
        return -1;
    }();
    QVERIFY(row >= 0);
    scriptDialogs().rows = {row};
    w->bar(S::Guest)->click(mypicbtns::cmdLocate);
    QCOMPARE(t.curludi.count(), 1);
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), guest);
    w->fullPictureButton()->click();
    QVERIFY(t.curput.count() >= 1 && t.curpo.count() >= 1 && t.curzasel.count() >= 1);

    // The guest corrected and saved: every other column as it was.
    const auto guestRow = [&admin, guest] {
        const db::QueryResult r =
            admin->exec(QStringLiteral("SELECT * FROM ludi WHERE nid = ?"), {db::Param::integer(guest)});
        return r.first().rows.value(0);
    };
    // Read before the edit, so that the loop below can show that saving changed no column but
    // prim.
    const auto before = guestRow();
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    w->field(ludi::prim)->setText(QStringLiteral("ПОЗДНИЙ ЗАЕЗД"));
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QVERIFY(!w->editing());
    const auto after = guestRow();
    // LIMIT 0 returns the column names without rows; the two saved rows are plain value lists and
    // need the column's position.
    const int prim = admin->exec(QStringLiteral("SELECT * FROM ludi LIMIT 0")).first().column(QStringLiteral("prim"));
    QCOMPARE(after.value(prim).toString(), QStringLiteral("ПОЗДНИЙ ЗАЕЗД"));
    for (int c = 0; c < after.size(); ++c)
        if (c != prim)
            QCOMPARE(after[c], before[c]);

    // An arrival an hour earlier.
    const qint64 period = t.curpo.value(priot::ponid).toLongLong();
    // Computed from the value in the window: an arrival at 14:00 becomes 13:00 on the same day.
    const QDateTime arrival = t.curpo.value(priot::ttpf).toDateTime().addSecs(-3600);
    w->bar(S::Periods)->click(mypicbtns::cmdEdit);
    RowSetGrid *grid = w->grid(S::Periods);
    // Goes through the grid's model with the edit role, the way a typed cell does, and not
    // straight into the table.
    QVERIFY(grid->model()->setData(grid->model()->index(t.curpo.current(), grid->rowSetModel()->columnOf("ttpf")),
                                   arrival, Qt::EditRole));
    w->bar(S::Periods)->click(mypicbtns::cmdSave);
    QVERIFY(!w->editing());
    // The period is read back by the id noted before the edit, so a change stored in another row
    // would not pass.
    QCOMPARE(showMoment(stored(*admin, QStringLiteral("SELECT ttpf FROM priot WHERE rowid = ?"),
                               {db::Param::integer(period)})
                            .toDateTime()),
             showMoment(arrival));
    QCOMPARE(f.failures.size(), 0);
    // Neither save may have raised a question or a message.
    QCOMPARE(scriptDialogs().shown.size(), 1); // the search's list
    // The window goes first, while the connection it works with is still open.
    delete w;
    f.stop();
}

QTEST_MAIN(CheckinDemoTest)
#include "test_checkin_demo.moc"
