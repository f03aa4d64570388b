// The stays of the check-in window and moving a guest, offscreen against the real server:
// new stays and their defaults, the checks, zaseltr and editzaseltr with the over-fill
// question, delete, the move dialog and movezaseltr, the chessboard's right button on an
// open window, and the chessboard cells and change-log rows every stored change makes.
#include "checkinfixture.h"
#include "core/fields/handover.h"
#include "core/fields/zasel.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "widgets/windowarea.h"
#include "core/checkinmove.h"
#include "core/checkinstays.h"
#include "core/deskchanges.h"
#include "widgets/mygrid.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmchess_cs.h"
#include "windows/frmmovedialog.h"
#include "windows/frmzasel_cs.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using namespace fields;
using namespace checkinfixture;
using S = FrmZasel::Section;

namespace {
const QString kElsewhere = QStringLiteral("Гость в это время уже заселён: заселение не записано.");
const QDate kMarch1(2016, 3, 1);
const QDate kMay31(2016, 5, 31);

// What the next move dialog showed, and how it was answered.
struct MoveDialogSeen {
    bool shown = false;
    QString title;
};

// Answers the next move dialog once it is up: the moment typed (empty: as it starts), then
// OK or Cancel.
void answerMoveDialog(MoveDialogSeen *seen, const QString &moment, bool ok)
{
    *seen = MoveDialogSeen();
    testdb::onNextDialog<FrmMoveDialog>(&seen->shown, [seen, moment, ok](FrmMoveDialog *dialog) {
        seen->title = dialog->windowTitle();
        if (!moment.isEmpty())
            dialog->timeField()->setText(moment);
        if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
            dialog->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + QStringLiteral("/movedialog.png"));
        (ok ? dialog->okButton() : dialog->cancelButton())->click();
    });
}
} // namespace

class CheckinStaysTest : public CheckinTest {
    Q_OBJECT

private slots:

    void saveChecks_data();
    void saveChecks();
    void overfillDeclinedThenForcedThenDeleted();
    void refusedByTheServer();
    void savedWithTheChessboardClosed();
    void unchangedEditLowersAndRaises();
    void roomChangeMovesTheCells();
    void newStayDefaults();
    void openedFromAChessboardCell();
    void rightButtonOnAnOpenWindow();
    void stayFunctionsForTheVouchers();
    void pickers();

    void moves_data();
    void moves();
    void moveCancelledOrUndone();
    void moveIntoAFullRoom();
    void moveInertWhileEditing_data();
    void moveInertWhileEditing();
    void moveOfAStayChangedElsewhere();

private:
    void prepare() override;
    void finish() override;
    // ПЕТРОВ current, with his March stay in 101 (stay 1) as his only stay row.
    FrmZasel *openPetrov() { return openZasel(); }
    FrmChess *openChess();
    void rightClick(const QString &room, const QDate &day);
    // Both beds of room 102 taken over [ttz, ttv] by guests who have no other stay then.
    bool fillRoom102(const QDateTime &ttz, const QDateTime &ttv);
    // Occupied beds of a room on the chessboard, day by day over [first, last].
    QVector<int> occupied(const QString &room, const QDate &first, const QDate &last);
    int logRows(const QString &room);
    // The guest's stays from March on as stored: "rowid ttz-ttv korp/komn; ...".
    QString staysOnServer(int guest);
    void setStayCell(FrmZasel &w, const QString &field, const QVariant &value);
    void selectStay(FrmZasel &w, qint64 stayId);
    // A new stay of the current guest with these times and room, saved; the answers go to
    // the booking question and (when asked) the over-fill question.
    void saveNewStay(FrmZasel &w, const QDateTime &ttz, const QDateTime &ttv, const QString &room,
                     const QVector<Answer> &answers = {});

    std::unique_ptr<FrmChess> m_chess;
};

void CheckinStaysTest::prepare()
{
    globals().workstation = QStringLiteral("WS-A");
    globals().curnewzasel.deleteAll();
}

void CheckinStaysTest::finish()
{
    m_chess.reset();
}

FrmChess *CheckinStaysTest::openChess()
{
    m_chess = testdb::openChessboard(m_f.desk.get(), kMarch1, kMay31);
    return m_chess.get();
}

void CheckinStaysTest::rightClick(const QString &room, const QDate &day)
{
    const ChessTable &t = m_chess->board().table(0);
    QTest::mousePress(m_chess->page(0).shape, Qt::RightButton, Qt::NoModifier,
                      QPoint(t.dayColumn(day) * mygrid::kPitchX + 5, t.roomRow(room) * mygrid::kPitchY + 5));
}

bool CheckinStaysTest::fillRoom102(const QDateTime &ttz, const QDateTime &ttv)
{
    return chessfixture::addStay(*m_f.admin, 5, "1", "102", ttz, ttv) &&
           chessfixture::addStay(*m_f.admin, 4, "1", "102", ttz, ttv);
}

QVector<int> CheckinStaysTest::occupied(const QString &room, const QDate &first, const QDate &last)
{
    const ChessTable &t = m_chess->board().table(0);
    QVector<int> counts;
    for (QDate d = first; d <= last; d = d.addDays(1))
        counts << meststate::read(t.cell(t.roomRow(room), t.dayColumn(d))).zan;
    return counts;
}

int CheckinStaysTest::logRows(const QString &room)
{
    const auto r = m_f.admin->exec(QStringLiteral("SELECT event FROM mylog WHERE event <> 'openfrmchess'"));
    int n = 0;
    for (const auto &row : r.first().rows) {
        testdb::LoggedCell e;
        if (testdb::readLoggedCell(row.value(0).toString(), &e) && (room.isEmpty() || e.room.trimmed() == room))
            ++n;
    }
    return n;
}

QString CheckinStaysTest::staysOnServer(int guest)
{
    const db::QueryResult r = m_f.admin->exec(
        QStringLiteral("SELECT rowid, ttz, ttv, ckorp, ckomn FROM zasel WHERE nid = ? AND ttz >= '2016-03-01' "
                       "ORDER BY ttz, rowid"),
        {db::Param::integer(guest)});
    QStringList rows;
    for (int i = 0; i < r.first().size(); ++i)
        rows << QStringLiteral("%1 %2-%3 %4/%5")
                    .arg(r.first().value(i, "rowid").toLongLong())
                    .arg(showMoment(r.first().value(i, "ttz").toDateTime()),
                         showMoment(r.first().value(i, "ttv").toDateTime()), r.first().value(i, "ckorp").toString(),
                         r.first().value(i, "ckomn").toString());
    return rows.join(QStringLiteral("; "));
}

void CheckinStaysTest::setStayCell(FrmZasel &w, const QString &field, const QVariant &value)
{
    RowSetGrid *grid = w.grid(S::Stays);
    const QModelIndex cell = grid->model()->index(grid->rowSet()->current(), grid->rowSetModel()->columnOf(field));
    QVERIFY(grid->model()->setData(cell, value, Qt::EditRole));
}

void CheckinStaysTest::selectStay(FrmZasel &w, qint64 stayId)
{
    const RowSet &z = w.tables().curzasel;
    for (int r = 0; r < z.count(); ++r)
        if (z.value(r, zasel::znid).toLongLong() == stayId)
            w.grid(S::Stays)->setCurrentIndex(w.grid(S::Stays)->model()->index(r, 1));
    QCOMPARE(z.value(zasel::znid).toLongLong(), stayId);
}

void CheckinStaysTest::saveNewStay(FrmZasel &w, const QDateTime &ttz, const QDateTime &ttv, const QString &room,
                                   const QVector<Answer> &answers)
{
    scriptDialogs().answers = answers;
    w.bar(S::Stays)->click(mypicbtns::cmdNew);
    setStayCell(w, zasel::ttz, ttz);
    setStayCell(w, zasel::ttv, ttv);
    setStayCell(w, zasel::ckorp, QStringLiteral("1"));
    setStayCell(w, zasel::ckomn, room);
    w.bar(S::Stays)->click(mypicbtns::cmdSave);
}

void CheckinStaysTest::saveChecks_data()
{
    QTest::addColumn<QDateTime>("ttz");
    QTest::addColumn<QDateTime>("ttv");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<QVector<int>>("cells"); // room 102, the 20th to the 26th

    const QVector<int> none(7, 0);
    QTest::newRow("stored") << at(3, 20, 14) << at(3, 25, 12) << "102" << QString()
                            << QVector<int>{0, 1, 1, 1, 1, 1, 0};
    QTest::newRow("check-out equal to check-in") << at(3, 20, 14) << at(3, 20, 14) << "102" << QString() << none;
    QTest::newRow("no room") << at(3, 20, 14) << at(3, 25, 12) << "" << stays::kIncomplete << none;
    QTest::newRow("no check-out") << at(3, 20, 14) << QDateTime() << "102" << stays::kIncomplete << none;
    QTest::newRow("no check-in") << QDateTime() << at(3, 25, 12) << "102" << stays::kIncomplete << none;
    QTest::newRow("check-out before check-in")
        << at(3, 20, 14) << at(3, 20, 13, 59, 59) << "102" << stays::kOutOfOrder << none;
    // Refused by the procedure as not placed, never judged as a full room; the row stays in editing.
    QTest::newRow("room not placed") << at(3, 20, 14) << at(3, 25, 12) << "1O2" << "Нет комнаты 1O2 в корпусе 1."
                                     << none;
}

void CheckinStaysTest::saveChecks()
{
    QFETCH(QDateTime, ttz);
    QFETCH(QDateTime, ttv);
    QFETCH(QString, room);
    QFETCH(QString, message);
    QFETCH(QVector<int>, cells);
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Stays)->click(mypicbtns::cmdNew);
    RowSet &z = w->tables().curzasel;
    z.setValue(zasel::ttz, ttz);
    z.setValue(zasel::ttv, ttv);
    setStayCell(*w, zasel::ckorp, room.isEmpty() ? QString() : QStringLiteral("1"));
    setStayCell(*w, zasel::ckomn, room);
    scriptDialogs().shown.clear();
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(occupied(QStringLiteral("102"), QDate(2016, 3, 20), QDate(2016, 3, 26)), cells);
    QCOMPARE(logRows(QStringLiteral("102")), cells.count(1));
    if (!message.isEmpty()) {
        QCOMPARE(scriptDialogs().shown.size(), 1);
        QCOMPARE(scriptDialogs().shown.first().text, message);
        QCOMPARE(scriptDialogs().shown.first().title, QStringLiteral("Внимание!"));
        QVERIFY(w->bar(S::Stays)->addmode());
        QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdSave cmdUndo"));
        QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));
        return;
    }
    QCOMPARE(scriptDialogs().shown.size(), 0);
    QVERIFY(!w->editing());
    QVERIFY(w->bookingButton()->isEnabled());
    QVERIFY(w->grid(S::Stays)->isReadOnly());
    const qint64 lid =
        stored(*m_f.admin, QStringLiteral("SELECT MAX(rowid) FROM zasel WHERE nid = 1")).toLongLong();
    QVERIFY(lid > 7);
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101; %1 %2-%3 1/102")
                                   .arg(lid)
                                   .arg(showMoment(ttz), showMoment(ttv)));
    // The row holds the stored stay: its id and its guest, nothing left pending.
    QVERIFY(!z.hasChanges());
    QCOMPARE(z.count(), 2);
    QCOMPARE(z.value(1, zasel::znid).toLongLong(), lid);
    QCOMPARE(z.value(1, zasel::lnid).toLongLong(), 1);
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
}

// Room 102 (two beds) is full from the 20th to the 25th: Cancel to the over-fill question
// stores nothing and changes no cell; OK stores the stay by the forced call, whose id the
// row takes, so that deleting it at once removes exactly that stored row.
void CheckinStaysTest::overfillDeclinedThenForcedThenDeleted()
{
    QVERIFY(fillRoom102(at(3, 19, 14), at(3, 25, 12)));
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    const QVector<int> full{2, 2, 2, 2, 2, 2, 0};
    const QDate from(2016, 3, 20), to(2016, 3, 26);

    saveNewStay(*w, at(3, 20, 14), at(3, 25, 12), QStringLiteral("102"), {Answer::Cancel, Answer::Cancel});
    QCOMPARE(scriptDialogs().shown.last().text, stays::kOverfill);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QCOMPARE(scriptDialogs().shown.last().buttons, Buttons::OkCancel);
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));
    QCOMPARE(occupied(QStringLiteral("102"), from, to), full);
    QCOMPARE(logRows(QString()), 0);
    QCOMPARE(z.count(), 1);
    QVERIFY(!z.hasChanges());
    QVERIFY(!w->editing());

    saveNewStay(*w, at(3, 20, 14), at(3, 25, 12), QStringLiteral("102"), {Answer::Cancel, Answer::Ok});
    const qint64 lid =
        stored(*m_f.admin, QStringLiteral("SELECT MAX(rowid) FROM zasel WHERE nid = 1")).toLongLong();
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101; "
                                              "%1 20.03.2016 14:00:00-25.03.2016 12:00:00 1/102")
                                   .arg(lid));
    QCOMPARE(occupied(QStringLiteral("102"), from, to), QVector<int>({2, 3, 3, 3, 3, 3, 0}));
    QCOMPARE(logRows(QStringLiteral("102")), 5);

    selectStay(*w, lid);
    pressDelete(*w, S::Stays, Answer::Cancel);
    QCOMPARE(scriptDialogs().shown.last().text, stays::kDeleteQuestion);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QCOMPARE(z.count(), 2);
    QCOMPARE(logRows(QStringLiteral("102")), 5);
    pressDelete(*w, S::Stays, Answer::Ok);
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM zasel WHERE ckomn = '102'")).toInt(), 3);
    QCOMPARE(occupied(QStringLiteral("102"), from, to), full);
    QCOMPARE(logRows(QStringLiteral("102")), 10);
    QCOMPARE(z.count(), 1);
    QVERIFY(!z.hasChanges());
    QVERIFY(w->bookingButton()->isEnabled());
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNew cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
}

// The server rolls back a stay that would put the guest in two rooms at once: the new row
// is dropped, an edited row returns to its stored values, without a cell; the clerk is told
// why each time.
void CheckinStaysTest::refusedByTheServer()
{
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    saveNewStay(*w, at(3, 10, 14), at(3, 15, 12), QStringLiteral("102"), {Answer::Cancel});
    QCOMPARE(scriptDialogs().shown.size(), 2); // the booking question, then why
    QCOMPARE(scriptDialogs().shown.last().text, kElsewhere);
    QCOMPARE(z.count(), 1);
    QVERIFY(!w->editing());

    w->fullPictureButton()->click();
    selectStay(*w, 2);
    w->bar(S::Stays)->click(mypicbtns::cmdEdit);
    setStayCell(*w, zasel::ttv, at(3, 2, 12)); // into the March stay
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(1, 11, 12));
    QVERIFY(!z.hasChanges());
    QVERIFY(!w->editing());
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT ttv FROM zasel WHERE rowid = 2")).toDateTime(), at(1, 11, 12));
    QCOMPARE(scriptDialogs().shown.size(), 3);
    QCOMPARE(scriptDialogs().shown.last().text, kElsewhere);
    QCOMPARE(logRows(QString()), 0);
}

void CheckinStaysTest::savedWithTheChessboardClosed()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    saveNewStay(*w, at(3, 20, 14), at(3, 25, 12), QStringLiteral("102"), {Answer::Cancel});
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM zasel WHERE nid = 1")).toInt(), 4);
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM mylog")).toInt(), 0);
}

void CheckinStaysTest::unchangedEditLowersAndRaises()
{
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    const QVector<int> before = occupied(QStringLiteral("101"), kMarch1, QDate(2016, 3, 12));
    QCOMPARE(before, QVector<int>({0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0}));
    w->bar(S::Stays)->click(mypicbtns::cmdEdit);
    // Room 101 holds four guests in its three beds: the edit is stored by the forced call.
    scriptDialogs().answers = {Answer::Ok};
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.first().text, stays::kOverfill);
    QCOMPARE(occupied(QStringLiteral("101"), kMarch1, QDate(2016, 3, 12)), before);
    QCOMPARE(logRows(QStringLiteral("101")), 20); // the 2nd to the 11th, lowered and raised
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));
    QCOMPARE(w->tables().curzasel.value(zasel::znid).toLongLong(), 1);
}

void CheckinStaysTest::roomChangeMovesTheCells()
{
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    w->bar(S::Stays)->click(mypicbtns::cmdEdit);
    setStayCell(*w, zasel::ckomn, QStringLiteral("102"));
    setStayCell(*w, zasel::ttz, at(3, 4, 14));
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(staysOnServer(1), QStringLiteral("1 04.03.2016 14:00:00-11.03.2016 12:00:00 1/102"));
    // The old room loses the old interval, the new room gains the new one.
    QCOMPARE(occupied(QStringLiteral("101"), kMarch1, QDate(2016, 3, 12)),
             QVector<int>({0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0}));
    QCOMPARE(occupied(QStringLiteral("102"), kMarch1, QDate(2016, 3, 12)),
             QVector<int>({0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0}));
    QCOMPARE(logRows(QStringLiteral("101")), 10);
    QCOMPARE(logRows(QStringLiteral("102")), 7);
}

void CheckinStaysTest::newStayDefaults()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    // Checked in now, out at the latest of the guest's voucher departures; no room.
    const QDateTime before = nowMoment().addSecs(-1);
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Stays)->click(mypicbtns::cmdNew);
    QCOMPARE(scriptDialogs().shown.last().text, stays::kFromBooking);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Вопрос"));
    QCOMPARE(scriptDialogs().shown.last().defaultButton, Answer::Cancel);
    QVERIFY(z.value(zasel::ttz).toDateTime() >= before);
    QVERIFY(z.value(zasel::ttz).toDateTime() <= nowMoment());
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 11, 12));
    QVERIFY(pusto(z.value(zasel::ckomn)));
    QVERIFY(w->bar(S::Stays)->addmode());
    QVERIFY(!w->grid(S::Stays)->isReadOnly());
    QVERIFY(!w->bookingButton()->isEnabled());
    w->bar(S::Stays)->click(mypicbtns::cmdUndo);
    QCOMPARE(z.count(), 1);

    // OK takes the room of the cancelled booking.
    globals().curbronzasel.deleteAll();
    globals().curbronzasel.appendRow({{curbronzasel::ckorp, QStringLiteral("1")},
                                      {curbronzasel::ckomn, QStringLiteral("103")}});
    scriptDialogs().answers = {Answer::Ok};
    w->bar(S::Stays)->click(mypicbtns::cmdNew);
    QCOMPARE(z.value(zasel::ckomn).toString(), QStringLiteral("103"));
    w->bar(S::Stays)->click(mypicbtns::cmdUndo);

    // A guest without a voucher starts with no check-out.
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM ludiput WHERE nidchel = 6")).ok);
    w->bar(S::Guest)->click(mypicbtns::cmdNext);
    QCOMPARE(w->tables().curput.count(), 0);
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Stays)->click(mypicbtns::cmdNew);
    QVERIFY(z.value(zasel::ttv).isNull());
    QVERIFY(!z.value(zasel::ttz).isNull());
}

// Opened by the right button on room 101 on the 7th: the first new stay takes that room
// and the present moment; the second starts without a room.
void CheckinStaysTest::openedFromAChessboardCell()
{
    QVERIFY(openChess());
    rightClick(QStringLiteral("101"), kDay);
    auto *w = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    const QDateTime before = nowMoment().addSecs(-1);
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Stays)->click(mypicbtns::cmdNew);
    QCOMPARE(z.value(zasel::ckorp).toString(), QStringLiteral("1"));
    QCOMPARE(z.value(zasel::ckomn).toString(), QStringLiteral("101"));
    QVERIFY(z.value(zasel::ttz).toDateTime() >= before);
    QCOMPARE(globals().curnewzasel.count(), 0);
    w->bar(S::Stays)->click(mypicbtns::cmdUndo);
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Stays)->click(mypicbtns::cmdNew);
    QVERIFY(pusto(z.value(zasel::ckomn)));
    QVERIFY(pusto(z.value(zasel::ckorp)));
}

void CheckinStaysTest::rightButtonOnAnOpenWindow()
{
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    // Browsing a stored stay: both times are there and the room is not taken.
    rightClick(QStringLiteral("102"), QDate(2016, 3, 20));
    QVERIFY(!z.hasChanges());
    QCOMPARE(z.value(zasel::ckomn).toString(), QStringLiteral("101"));
    QCOMPARE(globals().curnewzasel.count(), 0);
    QCOMPARE(FormRef(QStringLiteral("FRMZASEL_CS")), w);

    // A new stay with its times cleared: the first click gives the check-in, the second
    // the check-out of the morning after; every click gives the room.
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Stays)->click(mypicbtns::cmdNew);
    z.setValue(zasel::ttz, QVariant());
    z.setValue(zasel::ttv, QVariant());
    rightClick(QStringLiteral("102"), QDate(2016, 3, 20));
    QCOMPARE(z.value(zasel::ttz).toDateTime(), at(3, 20, 14));
    QVERIFY(z.value(zasel::ttv).isNull());
    rightClick(QStringLiteral("103"), QDate(2016, 3, 24));
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 25, 12));
    QCOMPARE(z.value(zasel::ckomn).toString(), QStringLiteral("103"));
    rightClick(QStringLiteral("102"), QDate(2016, 3, 27));
    QCOMPARE(z.value(zasel::ttz).toDateTime(), at(3, 20, 14));
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 25, 12));
    QCOMPARE(z.value(zasel::ckorp).toString(), QStringLiteral("1"));
    QCOMPARE(z.value(zasel::ckomn).toString(), QStringLiteral("102"));
    QCOMPARE(w->grid(S::Stays)->model()->data(w->grid(S::Stays)->model()->index(1, 3)).toString(),
             QStringLiteral("102"));
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(occupied(QStringLiteral("102"), QDate(2016, 3, 20), QDate(2016, 3, 26)),
             QVector<int>({0, 1, 1, 1, 1, 1, 0}));

    // A window without a stay line: the room and day are left for the next new stay and
    // the open window comes forward, as it is.
    w->bar(S::Guest)->click(mypicbtns::cmdNew);
    rightClick(QStringLiteral("103"), QDate(2016, 3, 28));
    QCOMPARE(FormRef(QStringLiteral("FRMZASEL_CS")), w);
    QVERIFY(w->bar(S::Guest)->addmode());
    QCOMPARE(globals().curnewzasel.count(), 1);
    QCOMPARE(globals().curnewzasel.value(curnewzasel::ckomn).toString(), QStringLiteral("103"));
    QCOMPARE(globals().curnewzasel.value(curnewzasel::ttz).toDateTime(), at(3, 28, 14));
}

// What the voucher section calls after a voucher save: a new stay with its defaults, or a
// named stay edited with new times, saved through editzaseltr.
void CheckinStaysTest::stayFunctionsForTheVouchers()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    QVERIFY(!w->beginStayEdit(2, at(3, 2, 14), at(3, 10, 12))); // not among this guest's rows
    QVERIFY(!w->editing());
    QVERIFY(!z.hasChanges());
    QCOMPARE(z.value(zasel::znid).toLongLong(), 1);

    QVERIFY(w->beginStayEdit(1, at(3, 2, 14), at(3, 10, 12)));
    QVERIFY(w->bar(S::Stays)->editmode());
    QVERIFY(!w->bar(S::Stays)->addmode());
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdSave cmdUndo"));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QString());
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(staysOnServer(1), QStringLiteral("1 02.03.2016 14:00:00-10.03.2016 12:00:00 1/101"));

    scriptDialogs().answers = {Answer::Cancel};
    w->beginNewStay();
    QVERIFY(w->bar(S::Stays)->addmode());
    QCOMPARE(z.count(), 2);
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 11, 12));
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdSave cmdUndo"));
    QCOMPARE(scriptDialogs().shown.last().text, stays::kFromBooking);
}

// The header pickers of the stays while they edit, and the move dialog's "...".
void CheckinStaysTest::pickers()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    QString title;
    RowSetGrid *grid = w->grid(S::Stays);
    const int checkin = grid->rowSetModel()->columnOf(zasel::ttz);
    testdb::pickNextTime(title, 9, 5);
    emit grid->horizontalHeader()->sectionClicked(checkin);
    QCoreApplication::processEvents();
    QVERIFY(title.isEmpty()); // browsing: no picker
    w->bar(S::Stays)->click(mypicbtns::cmdEdit);
    testdb::pickNextTime(title, 9, 5);
    emit grid->horizontalHeader()->sectionClicked(checkin);
    QCOMPARE(title, QStringLiteral("Время"));
    QCOMPARE(z.value(zasel::ttz).toDateTime(), at(3, 1, 9, 5));
    testdb::pickNextTime(title, 23, 0);
    emit grid->horizontalHeader()->sectionClicked(grid->rowSetModel()->columnOf(zasel::ttv));
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 11, 23));
    w->bar(S::Stays)->click(mypicbtns::cmdUndo);
    QCOMPARE(z.value(zasel::ttz).toDateTime(), at(3, 1, 14));

    // The dialog's picker starts today and writes the moment into the field.
    QString picked;
    title.clear();
    testdb::onNextDialog<FrmMoveDialog>(nullptr, [&](FrmMoveDialog *dialog) {
        testdb::pickNextTime(title, 15, 0);
        dialog->pickButton()->click();
        picked = dialog->timeField()->text();
        dialog->cancelButton()->click();
    });
    w->moveButton()->click();
    QCOMPARE(title, QStringLiteral("Время"));
    QCOMPARE(picked, showDate(nowMoment().date()) + QStringLiteral(" 15:00:00"));
    QCOMPARE(z.count(), 1);
}

void CheckinStaysTest::moves_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QDate>("firstDay"); // the first day that changes rooms

    // The stay runs to 12:00 on the 11th: the days from the first noon at or after the new
    // check-in to the 11th change rooms.
    QTest::newRow("at 15:00 on the 5th") << "05.03.2016 15:00:00" << QDate(2016, 3, 6);
    QTest::newRow("at 11:00 on the 5th") << "05.03.2016 11:00:00" << QDate(2016, 3, 5);
}

void CheckinStaysTest::moves()
{
    QFETCH(QString, moment);
    QFETCH(QDate, firstDay);
    QVERIFY(openChess());
    // A second workstation's chessboard, open before the move.
    FrmChess other(m_f.desk.get(), QStringLiteral("WS-B"));
    QVERIFY(other.load(kMarch1, kMay31));
    // Another workstation's program hears nothing of this one's notice: only the feed.
    QObject::disconnect(&deskChanges(), nullptr, &other, nullptr);
    deskChanges().removeBoard(&other.board());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    const QDateTime m = readMoment(moment);

    MoveDialogSeen seen;
    answerMoveDialog(&seen, moment, true);
    w->moveButton()->click();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Когда и куда переселять"));
    QVERIFY(w->moveMode());
    QVERIFY(w->bar(S::Stays)->editmode());
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdSave cmdUndo"));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QString());
    QVERIFY(w->bookingButton()->isEnabled()); // the move leaves it as it was
    QCOMPARE(z.count(), 2);
    QCOMPARE(z.value(0, zasel::ttv).toDateTime(), m);
    QCOMPARE(z.current(), 1);
    QCOMPARE(z.value(zasel::ttz).toDateTime(), m.addSecs(1));
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 11, 12));
    QVERIFY(pusto(z.value(zasel::ckomn)));

    // An empty room is refused by the checks, and the move stays open.
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.last().text, stays::kIncomplete);
    QVERIFY(w->moveMode());
    // A room the building does not hold is refused by the server in one box, and the move
    // stays open with nothing stored.
    setStayCell(*w, zasel::ckorp, QStringLiteral("1"));
    setStayCell(*w, zasel::ckomn, QStringLiteral("1O2"));
    scriptDialogs().shown.clear();
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.first().text, QStringLiteral("Нет комнаты 1O2 в корпусе 1."));
    QCOMPARE(scriptDialogs().shown.first().title, kAttention);
    QVERIFY(w->moveMode());
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));

    rightClick(QStringLiteral("102"), QDate(2016, 3, 20)); // the room only: both times are there
    QCOMPARE(z.value(zasel::ckomn).toString(), QStringLiteral("102"));
    QCOMPARE(z.value(zasel::ttz).toDateTime(), m.addSecs(1));
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        w->resize(1100, 720);
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + QStringLiteral("/zasel-move.png"));
    }
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QVERIFY(!w->moveMode());
    QVERIFY(!w->editing());
    const qint64 lid =
        stored(*m_f.admin, QStringLiteral("SELECT MAX(rowid) FROM zasel WHERE nid = 1")).toLongLong();
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-%1 1/101; %2 %3-11.03.2016 12:00:00 1/102")
                                   .arg(showMoment(m))
                                   .arg(lid)
                                   .arg(showMoment(m.addSecs(1))));
    const int moved = int(firstDay.daysTo(QDate(2016, 3, 12)));
    const int kept = int(QDate(2016, 3, 2).daysTo(firstDay));
    QCOMPARE(occupied(QStringLiteral("101"), QDate(2016, 3, 2), QDate(2016, 3, 11)),
             QVector<int>(kept, 4) + QVector<int>(moved, 3));
    QCOMPARE(occupied(QStringLiteral("102"), QDate(2016, 3, 2), QDate(2016, 3, 11)),
             QVector<int>(kept, 0) + QVector<int>(moved, 1));
    QCOMPARE(logRows(QStringLiteral("101")), moved);
    QCOMPARE(logRows(QStringLiteral("102")), moved);
    // "Обновить" there shows every changed cell.
    other.cmdRefresh();
    const ChessTable &mine = m_chess->board().table(0), &theirs = other.board().table(0);
    for (const QString &room : {QStringLiteral("101"), QStringLiteral("102")})
        for (QDate d = kMarch1; d <= QDate(2016, 3, 12); d = d.addDays(1))
            QCOMPARE(theirs.cell(theirs.roomRow(room), theirs.dayColumn(d)),
                     mine.cell(mine.roomRow(room), mine.dayColumn(d)));
    QVERIFY(!z.hasChanges());
    QCOMPARE(z.value(1, zasel::znid).toLongLong(), lid);
    QCOMPARE(z.value(1, zasel::lnid).toLongLong(), 1);

    // After the move an edit goes to editzaseltr: the new stay keeps its id.
    selectStay(*w, lid);
    w->bar(S::Stays)->click(mypicbtns::cmdEdit);
    setStayCell(*w, zasel::ttv, at(3, 10, 12));
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-%1 1/101; %2 %3-10.03.2016 12:00:00 1/102")
                                   .arg(showMoment(m))
                                   .arg(lid)
                                   .arg(showMoment(m.addSecs(1))));
    QCOMPARE(occupied(QStringLiteral("102"), QDate(2016, 3, 10), QDate(2016, 3, 11)), QVector<int>({1, 0}));
}

void CheckinStaysTest::moveCancelledOrUndone()
{
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    MoveDialogSeen seen;
    answerMoveDialog(&seen, QStringLiteral("05.03.2016 15:00:00"), false);
    w->moveButton()->click();
    QVERIFY(seen.shown);
    QVERIFY(!w->moveMode());
    QVERIFY(!w->editing());
    QCOMPARE(z.count(), 1);
    QVERIFY(!z.hasChanges());
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNew cmdEdit cmdDelete"));

    answerMoveDialog(&seen, QStringLiteral("05.03.2016 15:00:00"), true);
    w->moveButton()->click();
    QVERIFY(w->moveMode());
    w->bar(S::Stays)->click(mypicbtns::cmdUndo);
    QVERIFY(!w->moveMode());
    QVERIFY(!w->editing());
    QCOMPARE(z.count(), 1);
    QVERIFY(!z.hasChanges());
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 11, 12));
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));
    QCOMPARE(logRows(QString()), 0);
    QVERIFY(w->bookingButton()->isEnabled());
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
}

// Room 102 is full in March: Cancel to the question returns both rows; OK moves the
// guest there by the forced call.
void CheckinStaysTest::moveIntoAFullRoom()
{
    QVERIFY(fillRoom102(at(3, 1, 14), at(3, 11, 12)));
    QVERIFY(openChess());
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    RowSet &z = w->tables().curzasel;
    MoveDialogSeen seen;
    answerMoveDialog(&seen, QStringLiteral("05.03.2016 15:00:00"), true);
    w->moveButton()->click();
    setStayCell(*w, zasel::ckorp, QStringLiteral("1"));
    setStayCell(*w, zasel::ckomn, QStringLiteral("102"));
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.last().text, stays::kOverfill);
    QVERIFY(!w->moveMode());
    QVERIFY(!w->editing());
    QCOMPARE(z.count(), 1);
    QCOMPARE(z.value(zasel::ttv).toDateTime(), at(3, 11, 12));
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-11.03.2016 12:00:00 1/101"));
    QCOMPARE(logRows(QString()), 0);

    answerMoveDialog(&seen, QStringLiteral("05.03.2016 15:00:00"), true);
    w->moveButton()->click();
    setStayCell(*w, zasel::ckorp, QStringLiteral("1"));
    setStayCell(*w, zasel::ckomn, QStringLiteral("102"));
    scriptDialogs().answers = {Answer::Ok};
    w->bar(S::Stays)->click(mypicbtns::cmdSave);
    const qint64 lid =
        stored(*m_f.admin, QStringLiteral("SELECT MAX(rowid) FROM zasel WHERE nid = 1")).toLongLong();
    QCOMPARE(staysOnServer(1), QStringLiteral("1 01.03.2016 14:00:00-05.03.2016 15:00:00 1/101; "
                                              "%1 05.03.2016 15:00:01-11.03.2016 12:00:00 1/102")
                                   .arg(lid));
    QCOMPARE(occupied(QStringLiteral("102"), QDate(2016, 3, 5), QDate(2016, 3, 12)),
             QVector<int>({2, 3, 3, 3, 3, 3, 3, 0}));
}

void CheckinStaysTest::moveInertWhileEditing_data()
{
    QTest::addColumn<int>("section");
    QTest::newRow("guest") << int(S::Guest);
    QTest::newRow("vouchers") << int(S::Vouchers);
    QTest::newRow("stays") << int(S::Stays);
}

void CheckinStaysTest::moveInertWhileEditing()
{
    QFETCH(int, section);
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    w->bar(S(section))->click(mypicbtns::cmdEdit);
    MoveDialogSeen seen;
    answerMoveDialog(&seen, QString(), true);
    w->moveButton()->click();
    QCoreApplication::processEvents(); // the answer's timer, which finds no dialog
    QVERIFY(!seen.shown);
    QVERIFY(!w->moveMode());
    QCOMPARE(w->tables().curzasel.count(), 1);
    QVERIFY(w->bar(S(section))->editmode());
}

// The stay was changed at another desk: no move starts, the clerk is told, and the guest's
// stays are read again as the server has them.
void CheckinStaysTest::moveOfAStayChangedElsewhere()
{
    FrmZasel *w = openPetrov();
    QVERIFY(w);
    QVERIFY(m_f.admin->exec(QStringLiteral("UPDATE zasel SET ttv = '2016-03-09 12:00:00' WHERE rowid = 1")).ok);
    MoveDialogSeen seen;
    answerMoveDialog(&seen, QString(), true);
    w->moveButton()->click();
    QCoreApplication::processEvents();
    QVERIFY(!seen.shown);
    QCOMPARE(scriptDialogs().shown.last().text, stays::kChangedElsewhere);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QVERIFY(!w->moveMode());
    QVERIFY(!w->editing());
    const RowSet &z = w->tables().curzasel;
    QCOMPARE(z.count(), 3);
    QCOMPARE(z.value(2, zasel::ttv).toDateTime(), at(3, 9, 12));
}

QTEST_MAIN(CheckinStaysTest)
#include "test_checkin_stays.moc"
