// The vouchers of the check-in window: a new voucher or an existing one attached, the times
// that follow the dates, the checks of a Save, the server's stay instruction carried out in
// the stays section, the edit of a shared voucher, undo and delete with the server's keep
// rule. The window opens on room 101 at 7 March noon: ПЕТРОВ (1) and КУЗНЕЦОВ (6).
#include "checkinfixture.h"
#include "core/fields/ludi.h"
#include "core/fields/putevki.h"
#include "core/fields/zasel.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/errlog.h"
#include "widgets/windowarea.h"
#include "core/checkinvouchers.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmzasel_cs.h"

#include <QHeaderView>
#include <QPushButton>

using namespace fields;
using namespace checkinfixture;
using S = FrmZasel::Section;
using checkinvouchers::Mark;

class CheckinVouchersTest : public CheckinTest {
    Q_OBJECT

private slots:
    void automaticTimes();
    void newVoucherStartsIncomplete();
    void checksOfASave_data();
    void checksOfASave();
    void newVoucherEditsTheStayItReaches();
    void newVoucherStartsANewStayAnEditedOneNever();
    void attachedVoucherKeepsItsStoredValues();
    void noVoucherToAttach();
    void voucherRemovedMeanwhile();
    void sharedVoucherEditedForBoth();
    void undoDropsTheNewRow();
    void deleteAndTheKeepRule();

private:
    void setCell(FrmZasel &w, const QString &field, const QVariant &value)
    {
        checkinfixture::setCell(w, S::Vouchers, field, value);
    }
    void moveToCell(FrmZasel &w, const QString &field);
    // Presses New and answers the question (and the list, for No, with `row`).
    void pressNew(FrmZasel &w, Answer answer, int row = 0);
    // Fills the new row as a complete voucher of the 12th to the 20th of a month.
    void fillVoucher(FrmZasel &w, int month, const QString &number);
    QString messages() const;
    QString voucherOnServer(qint64 id);
    QString linksOnServer();

};

void CheckinVouchersTest::moveToCell(FrmZasel &w, const QString &field)
{
    RowSetGrid *grid = w.grid(S::Vouchers);
    grid->setCurrentIndex(grid->model()->index(grid->rowSet()->current(), grid->rowSetModel()->columnOf(field)));
}

void CheckinVouchersTest::pressNew(FrmZasel &w, Answer answer, int row)
{
    scriptDialogs().answers = {answer};
    scriptDialogs().rows = {row};
    w.bar(S::Vouchers)->click(mypicbtns::cmdNew);
}

void CheckinVouchersTest::fillVoucher(FrmZasel &w, int month, const QString &number)
{
    setCell(w, putevki::cnomer, number);
    setCell(w, putevki::ddp, QDate(2016, month, 12));
    setCell(w, putevki::ddo, QDate(2016, month, 20));
    setCell(w, putevki::ttp, at(month, 12, 14));
    setCell(w, putevki::tto, at(month, 21, 12));
    setCell(w, putevki::ntip, 2);
    setCell(w, putevki::price, QStringLiteral("2500.75"));
}

QString CheckinVouchersTest::messages() const
{
    QStringList texts;
    for (const ScriptedDialogs::Shown &s : scriptDialogs().shown)
        texts << s.title + u'|' + s.text;
    return texts.join(u';');
}

QString CheckinVouchersTest::voucherOnServer(qint64 id)
{
    const db::QueryResult r = m_f.admin->exec(
        QStringLiteral("SELECT cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, CAST(price AS CHAR) FROM putevki WHERE nid = ?"),
        {db::Param::integer(id)});
    if (r.first().isEmpty())
        return {};
    QStringList values;
    for (const QVariant &v : r.first().rows[0])
        values << (v.typeId() == QMetaType::QDateTime ? showMoment(v.toDateTime())
                   : v.typeId() == QMetaType::QDate   ? showDate(v.toDate())
                                                      : v.toString());
    return values.join(u',');
}

QString CheckinVouchersTest::linksOnServer()
{
    const db::QueryResult r =
        m_f.admin->exec(QStringLiteral("SELECT nidchel, nidput FROM ludiput ORDER BY nidchel, nidput"));
    QStringList links;
    for (const auto &row : r.first().rows)
        links << row[0].toString() + u'-' + row[1].toString();
    return links.join(u' ');
}

void CheckinVouchersTest::automaticTimes()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    RowSet &put = w->tables().curput;
    RowSetGrid *grid = w->grid(S::Vouchers);
    QString title;
    const auto header = [grid](QLatin1StringView field) {
        emit grid->horizontalHeader()->sectionClicked(grid->rowSetModel()->columnOf(field));
    };
    // Browsing: a header press picks nothing.
    testdb::pickNextDay(title, QDate(2016, 3, 2));
    header(putevki::ddp);
    QCoreApplication::processEvents();
    QVERIFY(title.isEmpty());

    w->bar(S::Vouchers)->click(mypicbtns::cmdEdit);
    setCell(*w, putevki::ttp, at(3, 1, 9, 30));
    testdb::pickNextDay(title, QDate(2016, 3, 2));
    header(putevki::ddp);
    QCOMPARE(title, QStringLiteral("Календарь"));
    // The picked arrival date overwrites the arrival time set before.
    QCOMPARE(put.value(putevki::ddp).toDate(), QDate(2016, 3, 2));
    QCOMPARE(put.value(putevki::ttp).toDateTime(), at(3, 2, 14));
    // The 10th as the departure date: the 11th at the check-out hour.
    testdb::pickNextDay(title, QDate(2016, 3, 10));
    header(putevki::ddo);
    QCOMPARE(put.value(putevki::ddo).toDate(), QDate(2016, 3, 10));
    QCOMPARE(put.value(putevki::tto).toDateTime(), at(3, 11, 12));

    // A date typed in its cell sets the time as the cursor leaves the cell, not before.
    moveToCell(*w, putevki::ddo);
    setCell(*w, putevki::ddo, QDate(2016, 3, 15));
    QCOMPARE(put.value(putevki::tto).toDateTime(), at(3, 11, 12));
    moveToCell(*w, putevki::price);
    QCOMPARE(put.value(putevki::tto).toDateTime(), at(3, 16, 12));
    moveToCell(*w, putevki::ddp);
    setCell(*w, putevki::ddp, QDate(2016, 3, 3));
    // Save takes the cursor out of the cell too.
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(messages(), QString());
    QCOMPARE(voucherOnServer(1),
             QStringLiteral("АБ 000001,03.03.2016,15.03.2016,03.03.2016 14:00:00,16.03.2016 12:00:00,1,1,1850.50"));

    // The reload shows every voucher of the guest, the January one first. The time headers
    // open the moment picker on the row's value.
    QCOMPARE(put.value(putevki::pnid).toLongLong(), 2);
    w->bar(S::Vouchers)->click(mypicbtns::cmdEdit);
    testdb::pickNextTime(title, 8, 15);
    header(putevki::ttp);
    QCOMPARE(title, QStringLiteral("Время"));
    QCOMPARE(put.value(putevki::ttp).toDateTime(), at(1, 5, 8, 15));
    QCOMPARE(put.value(putevki::ddp).toDate(), QDate(2016, 1, 5));
}

void CheckinVouchersTest::newVoucherStartsIncomplete()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    RowSet &put = w->tables().curput;
    // Cancel to the question adds nothing.
    pressNew(*w, Answer::Cancel);
    QCOMPARE(messages(), QStringLiteral("Новая или существующая путевка|Создать новую путевку?"));
    QCOMPARE(scriptDialogs().shown.first().buttons, Buttons::YesNoCancel);
    QVERIFY(!w->editing());
    QCOMPARE(put.count(), 1);

    scriptDialogs().shown.clear();
    pressNew(*w, Answer::Yes);
    QVERIFY(w->bar(S::Vouchers)->addmode());
    QCOMPARE(w->voucherMark(), Mark::NewVoucher);
    QCOMPARE(put.count(), 2);
    QCOMPARE(put.value(putevki::lnid).toLongLong(), 1);
    QCOMPARE(put.value(putevki::ddp).toDate(), QDate::currentDate());
    QCOMPARE(put.value(putevki::lotrtalon).toBool(), true);
    QVERIFY(put.value(putevki::ttp).isNull());
    const int tip = w->grid(S::Vouchers)->rowSetModel()->columnOf(putevki::ntip);
    QVERIFY(w->grid(S::Vouchers)->rowSetModel()->isEditable(tip));
    QVERIFY(!w->bookingButton()->isEnabled());
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QString());

    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(messages(), QStringLiteral("Новая или существующая путевка|Создать новую путевку?;Стевара|"
                                        "Недостаточно введенных данных."));
    QVERIFY(w->bar(S::Vouchers)->addmode());
    QCOMPARE(w->voucherMark(), Mark::NewVoucher);
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM putevki")).toLongLong(), 6);
}

// An edited voucher against the checks of a Save; the server holds what passes.
void CheckinVouchersTest::checksOfASave_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message"); // empty: stored; the server's refusal after "server|"
    QTest::addColumn<QString>("onServer");

    const QString incomplete = QStringLiteral("Недостаточно введенных данных.");
    const QString reversed = QStringLiteral("Неверное время путевки.");
    const QString before =
        QStringLiteral("АБ 000001,01.03.2016,10.03.2016,01.03.2016 14:00:00,11.03.2016 12:00:00,1,1,1850.50");
    QTest::newRow("departure on the departure date")
        << "tto" << QVariant(at(3, 10, 14)) << QString()
        << "АБ 000001,01.03.2016,10.03.2016,01.03.2016 14:00:00,10.03.2016 14:00:00,1,1,1850.50";
    // The window lets a departure equal to the arrival pass; the server holds the departure
    // moment near its date.
    QTest::newRow("departure equal to arrival, days before its date")
        << "tto" << QVariant(at(3, 1, 14)) << "server|Неверные даты, время, тип или цена путевки: путевка не изменена."
        << before;
    QTest::newRow("clear coupon") << "lotrtalon" << QVariant(false) << QString()
                                  << "АБ 000001,01.03.2016,10.03.2016,01.03.2016 14:00:00,11.03.2016 12:00:00,1,0,1850.50";
    QTest::newRow("number trimmed") << "cnomer" << QVariant(" АБ 7 ") << QString()
                                    << "АБ 7,01.03.2016,10.03.2016,01.03.2016 14:00:00,11.03.2016 12:00:00,1,1,1850.50";
    QTest::newRow("price to the kopeck")
        << "price" << QVariant("0.10") << QString()
        << "АБ 000001,01.03.2016,10.03.2016,01.03.2016 14:00:00,11.03.2016 12:00:00,1,1,0.10";
    QTest::newRow("price 0") << "price" << QVariant("0") << incomplete << before;
    QTest::newRow("type 0") << "ntip" << QVariant(0) << incomplete << before;
    QTest::newRow("no number") << "cnomer" << QVariant("  ") << incomplete << before;
    QTest::newRow("no departure date") << "ddo" << QVariant() << incomplete << before;
    QTest::newRow("departure date before arrival") << "ddo" << QVariant(QDate(2016, 2, 29)) << reversed << before;
    QTest::newRow("departure time before arrival") << "tto" << QVariant(at(3, 1, 13, 59, 59)) << reversed << before;
}

void CheckinVouchersTest::checksOfASave()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QFETCH(QString, onServer);
    FrmZasel *w = openZasel();
    QVERIFY(w);
    w->bar(S::Vouchers)->click(mypicbtns::cmdEdit);
    setCell(*w, field, value);
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(voucherOnServer(1), onServer);
    if (!message.isEmpty()) {
        if (message.startsWith(QLatin1String("server|"))) {
            // The fixture takes the refusal the gateway reports, which the program shows.
            QCOMPARE(m_f.failures.size(), 1);
            QCOMPARE(m_f.failures[0].error.number, kRefusedByRules);
            QCOMPARE(serverText(m_f.failures[0].error.message), message.mid(7));
            m_f.failures.clear();
        } else {
            QCOMPARE(messages(), QStringLiteral("Стевара|") + message);
        }
        QVERIFY(w->bar(S::Vouchers)->editmode());
        QVERIFY(!w->grid(S::Vouchers)->isReadOnly());
        return;
    }
    QCOMPARE(messages(), QString());
    QVERIFY(!w->editing());
    QVERIFY(w->grid(S::Vouchers)->isReadOnly());
    QVERIFY(!w->tables().curput.hasChanges());
    QVERIFY(w->bookingButton()->isEnabled());
}

// ПЕТРОВ's stay in 101 runs to the 11th: a voucher from the 10th to the 20th extends it.
// The new voucher, its link and its arrival row are stored; the reload shows them; the stays
// bar then edits that stay with the server's times.
void CheckinVouchersTest::newVoucherEditsTheStayItReaches()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    pressNew(*w, Answer::Yes);
    setCell(*w, putevki::cnomer, QStringLiteral("НВ 000010"));
    setCell(*w, putevki::ddp, QDate(2016, 3, 10));
    setCell(*w, putevki::ddo, QDate(2016, 3, 20));
    setCell(*w, putevki::ttp, at(3, 10, 14));
    setCell(*w, putevki::tto, at(3, 21, 12));
    setCell(*w, putevki::ntip, 2);
    setCell(*w, putevki::price, QStringLiteral("2500.75"));
    setCell(*w, putevki::lotrtalon, false);
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(messages(), QStringLiteral("Новая или существующая путевка|Создать новую путевку?"));

    const qint64 id = stored(*m_f.admin, QStringLiteral("SELECT MAX(nid) FROM putevki")).toLongLong();
    QCOMPARE(voucherOnServer(id),
             QStringLiteral("НВ 000010,10.03.2016,20.03.2016,10.03.2016 14:00:00,21.03.2016 12:00:00,2,0,2500.75"));
    QCOMPARE(linksOnServer(), QStringLiteral("1-1 1-2 1-%1 2-3 3-4 4-5 6-6").arg(id));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM priot WHERE nid = 1 AND ttpf = ? AND ttof = ?"),
                    {db::Param::moment(at(3, 10, 14)), db::Param::moment(at(3, 21, 12))})
                 .toLongLong(),
             1);
    // Every listed guest's rows as the server holds them, whatever their dates.
    QCOMPARE(w->voucherMark(), Mark::None);
    QVERIFY(!w->bar(S::Vouchers)->editmode());
    QVERIFY(!t.curput.hasChanges());
    QCOMPARE(w->grid(S::Vouchers)->model()->rowCount(), 3);
    QCOMPARE(w->grid(S::Periods)->model()->rowCount(), 3);
    const int tip = w->grid(S::Vouchers)->rowSetModel()->columnOf(putevki::ntip);
    QVERIFY(!w->grid(S::Vouchers)->rowSetModel()->isEditable(tip));

    // The stays section edits stay 1 from its own check-in to the voucher's departure.
    QVERIFY(w->bar(S::Stays)->editmode());
    QVERIFY(!w->bar(S::Stays)->addmode());
    QCOMPARE(t.curzasel.value(zasel::znid).toLongLong(), 1);
    QCOMPARE(t.curzasel.value(zasel::ttz).toDateTime(), at(3, 1, 14));
    QCOMPARE(t.curzasel.value(zasel::ttv).toDateTime(), at(3, 21, 12));
    QCOMPARE(t.curzasel.oldValue(zasel::ttv).toDateTime(), at(3, 11, 12));
    QVERIFY(!w->grid(S::Stays)->isReadOnly());
    QVERIFY(w->grid(S::Vouchers)->isReadOnly());
    for (S s : {S::Guest, S::Vouchers, S::Periods})
        QCOMPARE(enabledButtons(w->bar(s)), QString());
    QVERIFY(!w->bookingButton()->isEnabled());
    // Nothing of the stay is stored before its own Save.
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT ttv FROM zasel WHERE rowid = 1")).toDateTime(), at(3, 11, 12));
    w->bar(S::Stays)->click(mypicbtns::cmdUndo);
    QVERIFY(!w->editing());
    QCOMPARE(t.curzasel.value(zasel::ttv).toDateTime(), at(3, 11, 12));
}

// A May voucher reaches no stay of ПЕТРОВ: the stays bar starts a new stay. After that, an
// edited voucher is stored by editputtr alone and leaves the stays browsing.
void CheckinVouchersTest::newVoucherStartsANewStayAnEditedOneNever()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    pressNew(*w, Answer::Yes);
    fillVoucher(*w, 5, QStringLiteral("НВ 000011"));
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QVERIFY(w->bar(S::Stays)->addmode());
    QCOMPARE(t.curzasel.count(), 4);
    QVERIFY(t.curzasel.value(zasel::znid).isNull());
    QCOMPARE(t.curzasel.value(zasel::lnid).toLongLong(), 1);
    QCOMPARE(w->grid(S::Stays)->model()->rowCount(), 4);
    for (S s : {S::Guest, S::Vouchers, S::Periods})
        QCOMPARE(enabledButtons(w->bar(s)), QString());
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM zasel")).toLongLong(), 7);
    w->bar(S::Stays)->click(mypicbtns::cmdUndo);
    QCOMPARE(t.curzasel.count(), 3);
    QVERIFY(!w->editing());

    QVERIFY(t.curput.locate([](const Record &r) { return r[putevki::pnid].toLongLong() == 1; }));
    w->grid(S::Vouchers)->refresh();
    w->bar(S::Vouchers)->click(mypicbtns::cmdEdit);
    setCell(*w, putevki::ddo, QDate(2016, 3, 12));
    setCell(*w, putevki::tto, at(3, 13, 12));
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(voucherOnServer(1),
             QStringLiteral("АБ 000001,01.03.2016,12.03.2016,01.03.2016 14:00:00,13.03.2016 12:00:00,1,1,1850.50"));
    QVERIFY(!w->editing());
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete"));
    QCOMPARE(t.curzasel.count(), 3);
    // No arrival row comes with an edit: the one of the May voucher and ПЕТРОВ's two.
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM priot WHERE nid = 1")).toLongLong(), 3);
}

// КУЗНЕЦОВ's voucher 6 (the sixth row of the list) given to ПЕТРОВ as well: only the two ids
// go to the server, so the price changed in the row is not stored; the reload shows the
// stored one. The stay reached is extended to the voucher's departure (here its own end).
void CheckinVouchersTest::attachedVoucherKeepsItsStoredValues()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    pressNew(*w, Answer::No, 5);
    const ScriptedDialogs::Shown &list = scriptDialogs().shown.last();
    QCOMPARE(list.kind, QStringLiteral("list"));
    QCOMPARE(list.table.rows.size(), 6);
    QCOMPARE(list.table.headings.mid(9), QStringList({"Фамилия", "Имя", "Отчество"}));
    QCOMPARE(list.table.rows[0][0].toLongLong(), 2); // the January voucher first
    QCOMPARE(list.table.rows[5][9].toString(), QStringLiteral("КУЗНЕЦОВ"));
    QCOMPARE(w->voucherMark(), Mark::ExistingVoucher);
    QCOMPARE(t.curput.value(putevki::pnid).toLongLong(), 6);
    QCOMPARE(t.curput.value(putevki::lnid).toLongLong(), 1);
    QCOMPARE(t.curput.value(putevki::cnomer).toString(), QStringLiteral("АБ 000006"));
    QCOMPARE(t.curput.value(putevki::tto).toDateTime(), at(3, 11, 12));

    setCell(*w, putevki::price, QStringLiteral("999.99"));
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(messages().count(u';'), 1); // the question and the list, nothing more
    QCOMPARE(voucherOnServer(6),
             QStringLiteral("АБ 000006,01.03.2016,10.03.2016,01.03.2016 14:00:00,11.03.2016 12:00:00,1,1,100.00"));
    QCOMPARE(linksOnServer(), QStringLiteral("1-1 1-2 1-6 2-3 3-4 4-5 6-6"));
    QVERIFY(t.curput.locate([](const Record &r) { return r[putevki::pnid].toLongLong() == 6; }));
    QCOMPARE(t.curput.value(putevki::price).toString(), QStringLiteral("100.00"));
    QCOMPARE(w->voucherMark(), Mark::None);
    QVERIFY(w->bar(S::Stays)->editmode());
    QCOMPARE(t.curzasel.value(zasel::znid).toLongLong(), 1);
    QCOMPARE(t.curzasel.value(zasel::ttv).toDateTime(), at(3, 11, 12));
}

// No voucher at all: No leaves a blank row marked as existing, and its Save sends nothing.
void CheckinVouchersTest::noVoucherToAttach()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM ludiput")).ok);
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM putevki")).ok);
    pressNew(*w, Answer::No);
    QCOMPARE(scriptDialogs().shown.last().kind, QStringLiteral("list"));
    QVERIFY(scriptDialogs().shown.last().table.rows.isEmpty());
    QCOMPARE(w->voucherMark(), Mark::ExistingVoucher);
    QCOMPARE(t.curput.count(), 2);
    QCOMPARE(t.curput.value(putevki::lnid).toLongLong(), 1);
    QVERIFY(t.curput.value(putevki::pnid).isNull());
    QVERIFY(t.curput.value(putevki::cnomer).isNull());
    QVERIFY(t.curput.value(putevki::ddp).isNull());
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.last().text, QStringLiteral("Недостаточно введенных данных."));
    QVERIFY(w->bar(S::Vouchers)->addmode());
    QCOMPARE(linksOnServer(), QString());
}

// The chosen voucher removed at another desk before the Save: the server stores nothing,
// the clerk is told, and the row stays for Undo; no stay is entered.
void CheckinVouchersTest::voucherRemovedMeanwhile()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    pressNew(*w, Answer::No, 5);
    QCOMPARE(w->tables().curput.value(putevki::pnid).toLongLong(), 6);
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM ludiput WHERE nidput = 6")).ok);
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM putevki WHERE nid = 6")).ok);
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QCOMPARE(scriptDialogs().shown.last().text, checkinvouchers::kNotStored);
    QVERIFY(w->bar(S::Vouchers)->addmode());
    QCOMPARE(w->voucherMark(), Mark::ExistingVoucher);
    QVERIFY(!w->bar(S::Stays)->editmode());
    QCOMPARE(linksOnServer(), QStringLiteral("1-1 1-2 2-3 3-4 4-5"));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM priot WHERE nid = 1")).toLongLong(), 2);
    w->bar(S::Vouchers)->click(mypicbtns::cmdUndo);
    QVERIFY(!w->editing());
    QCOMPARE(w->tables().curput.count(), 1);
}

// One stored voucher linked to both guests: edited from one, both show the change.
void CheckinVouchersTest::sharedVoucherEditedForBoth()
{
    QVERIFY(m_f.admin->exec(QStringLiteral("INSERT INTO ludiput (nidchel, nidput) VALUES (1, 6)")).ok);
    // Opened on the room, the shared voucher is a row of each guest.
    CheckinTables room;
    QVERIFY(Checkin(m_f.desk.get()).readRoom(room, QStringLiteral("1"), QStringLiteral("101"), at(3, 7, 12)));
    QStringList links;
    for (int r = 0; r < room.curput.count(); ++r)
        links << room.curput.value(r, putevki::lnid).toString() + u'-' +
                     room.curput.value(r, putevki::pnid).toString();
    QCOMPARE(links.join(u' '), QStringLiteral("1-1 1-6 6-6"));

    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    const auto priceOf = [&t](qint64 guest) {
        for (int r = 0; r < t.curput.count(); ++r)
            if (t.curput.value(r, putevki::pnid).toLongLong() == 6)
                return t.curput.value(r, putevki::price).toString();
        return QStringLiteral("guest %1 without voucher 6").arg(guest);
    };
    QVERIFY(t.curput.locate([](const Record &r) { return r[putevki::pnid].toLongLong() == 6; }));
    w->grid(S::Vouchers)->refresh();
    w->bar(S::Vouchers)->click(mypicbtns::cmdEdit);
    setCell(*w, putevki::price, QStringLiteral("150.50"));
    w->bar(S::Vouchers)->click(mypicbtns::cmdSave);
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM putevki WHERE nid = 6")).toLongLong(), 1);
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT CAST(price AS CHAR) FROM putevki WHERE nid = 6")).toString(),
             QStringLiteral("150.50"));
    QCOMPARE(priceOf(1), QStringLiteral("150.50"));
    w->bar(S::Guest)->click(mypicbtns::cmdNext);
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), 6);
    QCOMPARE(priceOf(6), QStringLiteral("150.50"));
}

void CheckinVouchersTest::undoDropsTheNewRow()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    pressNew(*w, Answer::Yes);
    setCell(*w, putevki::cnomer, QStringLiteral("НВ 000013"));
    w->bar(S::Vouchers)->click(mypicbtns::cmdUndo);
    QCOMPARE(w->voucherMark(), Mark::None);
    QVERIFY(!w->editing());
    QCOMPARE(t.curput.count(), 1);
    QVERIFY(!t.curput.hasChanges());
    const int tip = w->grid(S::Vouchers)->rowSetModel()->columnOf(putevki::ntip);
    QVERIFY(!w->grid(S::Vouchers)->rowSetModel()->isEditable(tip));
    QVERIFY(w->bookingButton()->isEnabled());
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    QCOMPARE(enabledButtons(w->bar(S::Vouchers)), QStringLiteral("cmdNew cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Periods)), QStringLiteral("cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNew cmdEdit cmdDelete"));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM putevki")).toLongLong(), 6);
}

void CheckinVouchersTest::deleteAndTheKeepRule()
{
    QVERIFY(m_f.admin->exec(QStringLiteral("INSERT INTO ludiput (nidchel, nidput) VALUES (1, 6)")).ok);
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    w->fullPictureButton()->click(); // ПЕТРОВ: vouchers 2, 1, 6
    QCOMPARE(t.curput.count(), 3);

    // Cancel keeps everything.
    pressDelete(*w, S::Vouchers, Answer::Cancel);
    QCOMPARE(messages(), QStringLiteral("Внимание!|Действительно удалить?"));
    QCOMPARE(t.curput.count(), 3);

    // The shared voucher taken from ПЕТРОВ stays КУЗНЕЦОВ's.
    QVERIFY(t.curput.locate([](const Record &r) { return r[putevki::pnid].toLongLong() == 6; }));
    pressDelete(*w, S::Vouchers, Answer::Ok);
    QCOMPARE(t.curput.count(), 2);
    QCOMPARE(linksOnServer(), QStringLiteral("1-1 1-2 2-3 3-4 4-5 6-6"));
    QVERIFY(!voucherOnServer(6).isEmpty());
    QVERIFY(!w->editing());
    QVERIFY(w->bookingButton()->isEnabled());
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));

    // A link another desk removed in the meantime: the server keeps the row, which stays,
    // and the clerk is told why.
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM ludiput WHERE nidchel = 1 AND nidput = 2")).ok);
    QVERIFY(t.curput.locate([](const Record &r) { return r[putevki::pnid].toLongLong() == 2; }));
    scriptDialogs().shown.clear();
    pressDelete(*w, S::Vouchers, Answer::Ok);
    QCOMPARE(messages(), QStringLiteral("Внимание!|Действительно удалить?;Внимание!|") + checkinvouchers::kVoucherKept);
    QCOMPARE(t.curput.count(), 2);

    // КУЗНЕЦОВ's last voucher: gone from the server, and his stays bar disabled.
    w->bar(S::Guest)->click(mypicbtns::cmdNext);
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), 6);
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNew cmdEdit cmdDelete"));
    pressDelete(*w, S::Vouchers, Answer::Ok);
    QCOMPARE(t.curput.count(), 0);
    QVERIFY(voucherOnServer(6).isEmpty());
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QString());
    QCOMPARE(enabledButtons(w->bar(S::Vouchers)), QStringLiteral("cmdNew"));
    QCOMPARE(w->grid(S::Stays)->model()->rowCount(), 1);
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        w->bar(S::Guest)->click(mypicbtns::cmdTop);
        pressNew(*w, Answer::No, 4);
        w->resize(1100, 720);
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/zasel-vouchers.png");
        w->bar(S::Vouchers)->click(mypicbtns::cmdUndo);
    }
}

QTEST_MAIN(CheckinVouchersTest)
#include "test_checkin_vouchers.moc"
