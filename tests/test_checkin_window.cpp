// The check-in window: opening from the menu and on a room at a moment, "Полная картина"
// and navigation, the one editing state of its four sections, and the guest record (new
// from a cancelled booking, save with its checks and NULLs, delete kept by the server).
#include "checkinfixture.h"
#include "core/fields/handover.h"
#include "core/fields/ludi.h"
#include "core/fields/priot.h"
#include "core/fields/putevki.h"
#include "core/fields/zasel.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "widgets/windowarea.h"
#include "widgets/mygrid.h"
#include "widgets/rowsetgrid.h"
#include "windows/frmchess_cs.h"
#include "windows/frmzasel_cs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace fields;
using namespace checkinfixture;
using S = FrmZasel::Section;

// Drives a live FrmZasel through its buttons, fields and grids, and checks both what the window
// shows and, after a guest is written or refused, what a direct query finds in ludi. A slot opens
// the window from the menu, by openZasel() or by a press on the chessboard, reads its row sets
// through tables(), and follows the current guest from there into vouchers, periods and stays. At
// the moment used by default, room 101 holds guests 1 and 6, and many expected lists rest on that.
// Dialog answers have to be scripted before the click that raises the dialog, and typed text
// counts only once a section is being edited.
class CheckinWindowTest : public CheckinTest {
    Q_OBJECT

private slots:
    void opensEmptyFromTheMenu();
    // Qt Test takes a slot with the _data suffix as the table of its namesake: it runs first, and
    // the namesake then runs once per row. The two names must stay paired, or QFETCH finds no
    // columns.
    void opensOnARoomAtAMoment_data();
    void opensOnARoomAtAMoment();
    void fullPictureAndNavigation();
    void sharedVoucherShownForEachGuest();
    void oneSectionEditsAtATime_data();
    void oneSectionEditsAtATime();
    void newGuestFromTheBooking_data();
    void newGuestFromTheBooking();
    void newGuestSavedTrimmedWithNulls();
    void incompleteGuestIsNotSent();
    void editedGuestWritesEveryColumn();
    void unreadableIssueDateIsNotDropped();
    void guestRemovedElsewhereIsNotSavedAsStored();
    void codeMissingFromItsListKept();
    void stayBarAfterAGuestSave();
    void deleteKeptOrDone();
    void birthDatePickerWhileEditing();
    void dateFieldsShowAWholeDate();
    void rightButtonOnTheChessboardChecksIn();

private:
    // Reads one integer column of a set, row by row, for comparison with a literal list.
    QVector<qint64> ids(const RowSet &set, const QString &field);
    // Types the texts into the guest fields key by key, as the keyboard sends them.
    void type(FrmZasel &w, const QList<QPair<QString, QString>> &texts);

};

QVector<qint64> CheckinWindowTest::ids(const RowSet &set, const QString &field)
{
    // The rows come in the set's own order and without those its filter hides, so comparing the
    // result checks order as well as content. An empty set gives an empty list.
    QVector<qint64> out;
    for (int r = 0; r < set.count(); ++r)
        out << set.value(r, field).toLongLong();
    return out;
}

// The section must already be in editing, since a read-only QLineEdit ignores typed characters. An
// empty text sends no key and so leaves the old value; the tests call clear() for that.
void CheckinWindowTest::type(FrmZasel &w, const QList<QPair<QString, QString>> &texts)
{
    for (const auto &[column, text] : texts) {
        QLineEdit *edit = w.field(column);
        edit->setFocus();
        // With the whole text selected, the first key replaces the old value instead of adding to
        // it.
        edit->selectAll();
        // A masked date is overwritten slot by slot from the left. Putting the cursor at 0 drops
        // the selection, so a text shorter than the mask leaves the later digits as they were:
        // 310219 typed over 03.02.1975 gives 31.02.1975.
        if (!edit->inputMask().isEmpty())
            edit->setCursorPosition(0);
        for (QChar c : text) { // Cyrillic letters included
            // QLineEdit inserts the text carried by the event, so the key code may be unknown.
            // Going through key events, not setText(), keeps the mask, the length limit and the
            // change to capitals in play.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
}

// The window has no room and no guest here, so this slot pins down the resting state: captions,
// hidden buttons, grid headers, read-only fields and filled dictionaries. It also follows the menu
// entry, which is disabled while the window is open and comes back after the close.
void CheckinWindowTest::opensEmptyFromTheMenu()
{
    MainWindow main;
    QMenuBar *menu = installMenu(&main);
    main.show();
    QVERIFY(testdb::chooseOnMenu(menu, QStringLiteral("ЗАСЕЛЕНИЕ")));
    const QAction *entry = testdb::menuEntry(menu, QStringLiteral("ЗАСЕЛЕНИЕ"));
    // FormRef finds an open form by its name. qobject_cast passes a null through, so the check
    // below covers both a form that is not open and one of another class.
    auto *w = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(w);
    // With a main window present the form sits in a subwindow of its area.
    QVERIFY(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Заселение"));
    QVERIFY(!entry->isEnabled());

    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNew cmdLocate cmdClose"));
    // Without a current guest there is nobody to attach a voucher, period or stay to, so these
    // three bars offer nothing at all.
    for (S s : {S::Vouchers, S::Periods, S::Stays})
        QCOMPARE(enabledButtons(w->bar(s)), QString());
    QCOMPARE(w->bar(S::Stays)->property("movemode"), QVariant(false));
    // The bars' buttons as the sections have them.
    const auto hidden = [w](S s) {
        // isHidden() tells whether the button itself was hidden, whatever the state of its
        // parents. A disabled button is not listed here; enabledButtons covers that side.
        QStringList names;
        for (int b = 0; b < mypicbtns::buttonCount; ++b)
            if (w->bar(s)->button(mypicbtns::Button(b))->isHidden())
                names << kButtonNames[b];
        return names.join(u' ');
    };
    QCOMPARE(hidden(S::Guest), QString());
    QCOMPARE(hidden(S::Vouchers), QStringLiteral("cmdLocate cmdClose"));
    QCOMPARE(hidden(S::Periods), QStringLiteral("cmdNew cmdLocate cmdClose"));
    QCOMPARE(hidden(S::Stays), QStringLiteral("cmdLocate cmdClose"));
    QCOMPARE(w->bookingButton()->text(), QStringLiteral("Бронирование / снятие бронирования"));
    QCOMPARE(w->fullPictureButton()->text(), QStringLiteral("\"Полная картина\""));
    QCOMPARE(w->moveButton()->text(), QStringLiteral("Переселить"));
    QVERIFY(w->bookingButton()->isEnabled());
    QVERIFY(!w->moveButton()->isEnabled());
    // The booking form can be opened with no guest chosen. It is closed again at once, so that the
    // check-in window is the one form left when the subwindows are counted below.
    w->bookingButton()->click();
    QWidget *booking = FormRef(QStringLiteral("FRMBRON_CS"));
    QVERIFY(booking);
    closeWindow(booking);
    // Labels are gathered by text alone: the check proves that a caption is present, not where it
    // stands or how often. QVERIFY2 names the one that is lacking.
    QStringList labels;
    for (QLabel *l : w->findChildren<QLabel *>())
        labels << l->text();
    for (const char *caption : {"ОСНОВНЫЕ СВЕДЕНИЯ ОБ ОТДЫХАЮЩЕМ:", "ПУТЕВКИ:", "ПРИЕЗД / ОТЪЕЗД:", "ЗАСЕЛЕНИЕ:",
                                "Фамилия", "Имя", "Отчество", "Дата рождения", "ПАСПОРТ:", "Серия", "Номер", "Кем",
                                "выдан:", "Когда", "Диагноз", "ЛПУ", "Прописка", "Место рождения", "дом", "корпус",
                                "кв.", "Соц. состав", "Номер ИБ", "Примечание"})
        QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
    QCOMPARE(w->lrisBox()->text(), QStringLiteral("Реб./сопр."));
    // Grid headers, the first column of each hidden.
    const auto headers = [w](S s) {
        QStringList h;
        // Column 0 is part of the model with an empty caption and zero width, so the first column
        // a user sees has index 1.
        RowSetGrid *g = w->grid(s);
        for (int c = 0; c < g->model()->columnCount(); ++c)
            h << g->model()->headerData(c, Qt::Horizontal).toString();
        return h;
    };
    QCOMPARE(headers(S::Vouchers), QStringList({"", "Номер", "Дата приезда", "Дата отъезда", "Время приезда",
                                                "Время отъезда", "Тип", "Отр. талон", "Цена"}));
    QCOMPARE(headers(S::Periods), QStringList({"", "Факт. вр. приезда", "Факт. вр. отъезда"}));
    QCOMPARE(headers(S::Stays), QStringList({"", "Время заселения", "Корпус", "Комната", "Время выселения"}));
    for (S s : {S::Vouchers, S::Periods, S::Stays})
        QCOMPARE(w->grid(s)->columnWidth(0), 0);
    // Every field read-only, every list disabled; the dictionaries in the lists by name.
    QVERIFY(w->field(ludi::cfam)->isReadOnly());
    QVERIFY(isCheckBoxReadOnly(w->lrisBox()));
    QComboBox *diagnose = w->combo(ludi::diagnose);
    QVERIFY(!diagnose->isEnabled());
    // АСТМА carries code 2 and yet stands first, because the list goes by name. An index in the
    // list is therefore not a code; the code has to be taken from the item's data.
    QCOMPARE(diagnose->count(), 2);
    QCOMPARE(diagnose->itemText(0), QStringLiteral("АСТМА"));
    QCOMPARE(diagnose->itemData(0).toLongLong(), 2);
    QCOMPARE(w->tables().curtipus.count(), 2);

    // Opening it again brings it forward: no second window.
    frmzasel_cs();
    // The menu entry is disabled by now, so the second opening calls the function directly. The
    // count of one shows that the open form was reused.
    QCOMPARE(main.area()->subWindowList().size(), 1);
    w->bar(S::Guest)->click(mypicbtns::cmdClose);
    // The form may go and the entry may return only after further events, so both are waited for
    // instead of being checked straight after the click.
    QTRY_VERIFY(!FormRef(QStringLiteral("FRMZASEL_CS")));
    QTRY_VERIFY(entry->isEnabled());
    // The main window is a local of this slot. The area set for opening forms must be released
    // before it is destroyed, as later slots open their windows without one.
    setWindowArea(nullptr);
}

// Each row gives a room, a day, a time and the ids expected, in their order. A guest is listed
// when a voucher, a period and a stay all cover the moment; lacking one of the three is enough to
// be left out.
void CheckinWindowTest::opensOnARoomAtAMoment_data()
{
    QTest::addColumn<QString>("ckorp");
    QTest::addColumn<QString>("ckomn");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QVector<qint64>>("guests");

    // ПЕТРОВ and КУЗНЕЦОВ; not СИДОРОВА (voucher), КОЗЛОВ (period) nor ЗАЙЦЕВ (stay).
    QTest::newRow("covered") << "1" << "101" << kDay << kNoon << QVector<qint64>{1, 6};
    // Blanks around the building and room codes must not matter: this row expects the same guests
    // as the first.
    QTest::newRow("codes padded") << " 1 " << "101 " << kDay << kNoon << QVector<qint64>{1, 6};
    // The stays end on 11 March at 12:00:00. That very second still counts as inside, and the next
    // row, one second later, finds nobody.
    QTest::newRow("bounds included") << "1" << "101" << QDate(2016, 3, 11) << kNoon << QVector<qint64>{1, 6};
    QTest::newRow("a second after") << "1" << "101" << QDate(2016, 3, 11) << "12:00:01" << QVector<qint64>{};
    QTest::newRow("in April only ЗАЙЦЕВ") << "1" << "101" << QDate(2016, 4, 5) << kNoon << QVector<qint64>{4};
    QTest::newRow("nobody in the room") << "1" << "102" << kDay << kNoon << QVector<qint64>{};
}

// Besides the guest list this checks the link from the current guest to the fields, the three
// child sets and the bars.
void CheckinWindowTest::opensOnARoomAtAMoment()
{
    QFETCH(QString, ckorp);
    QFETCH(QString, ckomn);
    QFETCH(QDate, day);
    QFETCH(QString, time);
    QFETCH(QVector<qint64>, guests);
    FrmZasel *w = openZasel(ckorp, ckomn, day, time);
    QVERIFY(w);
    CheckinTables &t = w->tables();
    QCOMPARE(ids(t.curludi, ludi::lnid), guests);
    // A room without guests at that moment still opens the window, in the same state as from the
    // menu, so a new guest can be entered.
    if (guests.isEmpty()) {
        QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNew cmdLocate cmdClose"));
        for (S s : {S::Vouchers, S::Periods, S::Stays})
            QCOMPARE(enabledButtons(w->bar(s)), QString());
        return;
    }
    // The first guest is current, and the child grids show only the rows covering the moment.
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), guests.first());
    QCOMPARE(w->field(ludi::cfam)->text(), t.curludi.value(ludi::cfam).toString());
    // The sets are narrowed to the current guest and the moment. ПЕТРОВ has three stays in all, as
    // the full picture shows, but only stay 1 covers this moment.
    QCOMPARE(t.curput.count(), 1);
    QCOMPARE(t.curpo.count(), 1);
    QCOMPARE(t.curzasel.count(), 1);
    QCOMPARE(w->grid(S::Vouchers)->model()->rowCount(), 1);
    if (guests.first() == 1) {
        QCOMPARE(t.curput.value(putevki::cnomer).toString(), QStringLiteral("АБ 000001"));
        QCOMPARE(t.curzasel.value(zasel::znid).toLongLong(), 1);
        QCOMPARE(w->combo(ludi::diagnose)->currentText(), QStringLiteral("АСТМА"));
        QCOMPARE(w->combo(ludi::soc)->currentText(), QStringLiteral("ПЕНСИОНЕР"));
        // Index -1 means that nothing is chosen. A guest without an institution must not appear
        // with the first one of the list.
        QCOMPARE(w->combo(ludi::lpu)->currentIndex(), -1);
    }
    // The first guest is current, so Top and Back stay disabled in either case. Next and End need
    // a second guest: they are there for 1 and 6, and absent in April, when guest 4 is alone.
    const QString guestBar = guests.size() > 1 ? QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose")
                                               : QStringLiteral("cmdNew cmdEdit cmdDelete cmdLocate cmdClose");
    QCOMPARE(enabledButtons(w->bar(S::Guest)), guestBar);
    // New is missing here because this section hides that button, not because of the guest.
    QCOMPARE(enabledButtons(w->bar(S::Periods)), QStringLiteral("cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Vouchers)), QStringLiteral("cmdNew cmdEdit cmdDelete"));
}

// The full picture lifts the limit to the moment and stays on while moving between guests. The
// window was opened on a moment that shows one stay, so three stays prove that the limit is gone.
void CheckinWindowTest::fullPictureAndNavigation()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    w->fullPictureButton()->click();
    // Every voucher, period and stay of ПЕТРОВ, in their orders; the guests stay as they were.
    QCOMPARE(ids(t.curput, putevki::pnid), QVector<qint64>({2, 1}));
    QCOMPARE(ids(t.curpo, priot::ponid), QVector<qint64>({2, 1}));
    QCOMPARE(ids(t.curzasel, zasel::znid), QVector<qint64>({2, 3, 1}));
    QCOMPARE(w->grid(S::Stays)->model()->rowCount(), 3);
    QCOMPARE(ids(t.curludi, ludi::lnid), QVector<qint64>({1, 6}));
    // Pictures are saved only when the variable names a folder. The result of save() is not
    // checked, so this has no part in passing or failing.
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        w->resize(1100, 720);
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/zasel.png");
    }

    // Moving to the next guest shows all of that guest's rows, and back again all of the first's.
    w->bar(S::Guest)->click(mypicbtns::cmdNext);
    // Guest 6 has a single stay, number 7. Finding just that one shows that the rows of ПЕТРОВ
    // were left behind in the move.
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), 6);
    QCOMPARE(w->field(ludi::cfam)->text(), QStringLiteral("КУЗНЕЦОВ"));
    QCOMPARE(ids(t.curzasel, zasel::znid), QVector<qint64>({7}));
    w->bar(S::Guest)->click(mypicbtns::cmdTop);
    QCOMPARE(ids(t.curzasel, zasel::znid), QVector<qint64>({2, 3, 1}));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
}

// A voucher may be linked to several guests: ПЕТРОВА, in the room on ПЕТРОВ's voucher, has it
// among her own rows too.
void CheckinWindowTest::sharedVoucherShownForEachGuest()
{
    // The rows go in before the window opens, because it reads its guests on opening. Guest 7
    // needs the voucher link, the period and the stay together, each covering the moment, or she
    // would not be listed.
    QVERIFY(m_f.db->runSql(QStringLiteral(
        "INSERT INTO ludi (nid, cfam, cimya, cotch, ddr, addrstr, mrstr) VALUES\n"
        "  (7, 'ПЕТРОВА', 'ОЛЬГА', 'ИВАНОВНА', '1952-01-01', 'Г. ТУЛА', 'Г. ТУЛА');\n"
        "INSERT INTO ludiput (nidchel, nidput) VALUES (7, 1);\n"
        "INSERT INTO priot (rowid, nid, ttpf, ttof) VALUES (7, 7, '2016-03-01 14:00:00', '2016-03-11 12:00:00');\n"
        "INSERT INTO zasel (rowid, nid, ttz, ttv, ckorp, ckomn) VALUES\n"
        "  (8, 7, '2016-03-01 14:00:00', '2016-03-11 12:00:00', '1', '101');\n")));
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    QCOMPARE(ids(t.curludi, ludi::lnid), QVector<qint64>({1, 6, 7}));
    // Opened on the room: each guest's vouchers at the moment, whichever guest is current.
    t.curput.clearFilter();
    QStringList links;
    for (int r = 0; r < t.curput.count(); ++r)
        links << t.curput.value(r, putevki::lnid).toString() + u':' + t.curput.value(r, putevki::pnid).toString();
    // Each entry is guest:voucher. Voucher 1 appears twice, as 1:1 and 7:1, so a row is identified
    // by the pair and not by the voucher alone.
    QCOMPARE(links, QStringList({"1:1", "6:6", "7:1"}));
}

void CheckinWindowTest::oneSectionEditsAtATime_data()
{
    QTest::addColumn<int>("section");
    QTest::newRow("guest") << int(S::Guest);
    QTest::newRow("vouchers") << int(S::Vouchers);
    QTest::newRow("arrival and departure") << int(S::Periods);
    QTest::newRow("stays") << int(S::Stays);
}

// One section is put into editing, the other three are checked to be locked, and Undo must then
// bring back the whole browsing state. The same body serves the four sections, so the expectations
// are written relative to the one being edited.
void CheckinWindowTest::oneSectionEditsAtATime()
{
    QFETCH(int, section);
    const S editing = S(section);
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    w->bar(editing)->click(mypicbtns::cmdEdit);
    QVERIFY(w->editing());
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS")) {
        w->resize(1100, 720);
        w->grab().save(qEnvironmentVariable("STEVARA_SHOTS") + QStringLiteral("/zasel-edit%1.png").arg(section));
    }
    QCOMPARE(enabledButtons(w->bar(editing)), QStringLiteral("cmdSave cmdUndo"));
    QVERIFY(!w->moveButton()->isEnabled());
    // The loop runs over the enum values from Guest to Stays, so it relies on these being the
    // first and the last section with no gaps between them.
    for (int other = S::Guest; other <= S::Stays; ++other)
        if (other != section)
            QCOMPARE(enabledButtons(w->bar(S(other))), QString());
    QVERIFY(!w->bookingButton()->isEnabled());
    // Only the editing section can be changed.
    const bool guest = editing == S::Guest;
    // Fields and check box report read-only while the lists report enabled, hence the negation in
    // two of the three checks.
    QCOMPARE(w->field(ludi::cfam)->isReadOnly(), !guest);
    QCOMPARE(isCheckBoxReadOnly(w->lrisBox()), !guest);
    QCOMPARE(w->combo(ludi::soc)->isEnabled(), guest);
    for (S s : {S::Vouchers, S::Periods, S::Stays})
        QCOMPARE(w->grid(s)->isReadOnly(), s != editing);
    // The voucher type is asked of the model as well as of the grid, because whether that column
    // can be edited must also switch with the section.
    const int tipColumn = w->grid(S::Vouchers)->rowSetModel()->columnOf(putevki::ntip);
    QCOMPARE(w->grid(S::Vouchers)->rowSetModel()->isEditable(tipColumn), editing == S::Vouchers);

    // "Полная картина" does nothing while a section edits, and is greyed; navigation is
    // disabled anyway.
    QVERIFY(!w->fullPictureButton()->isEnabled());
    // click() on a disabled button has no effect in Qt. The counts of 1 confirm that the sets are
    // still limited to the moment.
    w->fullPictureButton()->click();
    QCOMPARE(t.curput.count(), 1);
    QCOMPARE(t.curzasel.count(), 1);

    w->bar(editing)->click(mypicbtns::cmdUndo);
    QVERIFY(!w->editing());
    QVERIFY(w->bookingButton()->isEnabled());
    QVERIFY(w->field(ludi::cfam)->isReadOnly());
    QVERIFY(!w->combo(ludi::soc)->isEnabled());
    for (S s : {S::Vouchers, S::Periods, S::Stays})
        QVERIFY(w->grid(s)->isReadOnly());
    // The type column must be locked again too; checking the grids' read-only flag alone would not
    // show that.
    QVERIFY(!w->grid(S::Vouchers)->rowSetModel()->isEditable(tipColumn));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    QCOMPARE(enabledButtons(w->bar(S::Periods)), QStringLiteral("cmdEdit cmdDelete"));
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNew cmdEdit cmdDelete"));
    QVERIFY(w->moveButton()->isEnabled());
    QVERIFY(w->fullPictureButton()->isEnabled());
    // The button has to work again after the Undo: three stays instead of the one at the moment.
    w->fullPictureButton()->click();
    QCOMPARE(t.curzasel.count(), 3);
}

// An empty surname in the last column means that the fields are expected to open blank. The third
// row has a cancelled booking at hand and still expects blanks, since the answer is Cancel.
void CheckinWindowTest::newGuestFromTheBooking_data()
{
    QTest::addColumn<bool>("cancelledBooking");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("cfam");
    QTest::newRow("OK, no booking cancelled") << false << int(Answer::Ok) << QString();
    QTest::newRow("OK, a booking cancelled") << true << int(Answer::Ok) << QStringLiteral("ОРЛОВ");
    QTest::newRow("Cancel") << true << int(Answer::Cancel) << QString();
}

void CheckinWindowTest::newGuestFromTheBooking()
{
    QFETCH(bool, cancelledBooking);
    QFETCH(int, answer);
    QFETCH(QString, cfam);
    // One row is placed in the shared hand-over table, which is where New takes the guest's data
    // from when the answer is OK.
    if (cancelledBooking)
        handOver(globals().curbronzasel,
                 {{curbronzasel::cfam, "ОРЛОВ"}, {curbronzasel::cimya, "ОЛЕГ"}, {curbronzasel::cotch, "ПЕТРОВИЧ"},
                  {curbronzasel::ddr, QDate(1961, 4, 12)}, {curbronzasel::ckorp, "1"}, {curbronzasel::ckomn, "102"}});
    // A date is put into the picker slot beforehand, so that the later check for an empty slot
    // proves that New cleared it.
    globals().setValue(Named::m_ddr, QDate(2000, 1, 1));
    FrmZasel *w = openZasel();
    QVERIFY(w);
    // The answer must be waiting before the click, as the question is asked and answered within
    // it.
    scriptDialogs().answers = {Answer(answer)};
    w->bar(S::Guest)->click(mypicbtns::cmdNew);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    const auto &asked = scriptDialogs().shown.first();
    QCOMPARE(asked.text, QStringLiteral("Занести данные из бронирования?"));
    QCOMPARE(asked.title, QStringLiteral("Вопрос"));
    QCOMPARE(asked.buttons, Buttons::OkCancel);
    // Cancel as the default keeps a plain Enter from copying booking data into the new guest.
    QCOMPARE(asked.defaultButton, Answer::Cancel);
    QCOMPARE(w->field(ludi::cfam)->text(), cfam);
    // An empty masked date reads as two dots, because the mask keeps its separators while the
    // blanks drop out.
    QCOMPARE(w->field(ludi::ddr)->text(), cfam.isEmpty() ? QStringLiteral("..") : QStringLiteral("12.04.1961"));
    // Compares two truths: the first name must be empty exactly when the surname is expected to
    // be.
    QVERIFY(w->field(ludi::cimya)->text().isEmpty() == cfam.isEmpty());
    // The booking row hands over no address, so this field starts blank even after OK.
    QVERIFY(w->field(ludi::addrstr)->text().isEmpty());
    // Adding: only Save and Undo; the new guest has no rows yet; the picker slot is cleared.
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdSave cmdUndo"));
    QVERIFY(w->bar(S::Guest)->addmode());
    QCOMPARE(w->grid(S::Vouchers)->model()->rowCount(), 0);
    QCOMPARE(w->grid(S::Stays)->model()->rowCount(), 0);
    QVERIFY(pusto(globals().value(Named::m_ddr)));
    // The hand-over table is left as it was.
    QCOMPARE(globals().curbronzasel.count(), cancelledBooking ? 1 : 0);

    // Undo drops the new row and follows the guest that is current again.
    w->bar(S::Guest)->click(mypicbtns::cmdUndo);
    // Back to guests 1 and 6. The grid shows one stay again, that of the current guest at the
    // moment.
    QCOMPARE(w->tables().curludi.count(), 2);
    QVERIFY(w->bookingButton()->isEnabled());
    QCOMPARE(w->grid(S::Stays)->model()->rowCount(), 1);
    QVERIFY(w->bar(S::Guest)->button(mypicbtns::cmdLocate)->isEnabled());
}

// Follows one new guest from the keys to the stored row: capitals while typing, blanks trimmed on
// save, and empty values turned into NULL. The window is opened without a room, so the new guest
// is the first in its list.
void CheckinWindowTest::newGuestSavedTrimmedWithNulls()
{
    frmzasel_cs();
    auto *w = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(w);
    w->bar(S::Guest)->click(mypicbtns::cmdNew);
    // Letters turn into capitals as they are typed; blanks around them stay until the save.
    type(*w, {{ludi::cfam, "  смирнов "}});
    QCOMPARE(w->field(ludi::cfam)->text(), QStringLiteral("  СМИРНОВ "));
    type(*w, {{ludi::cimya, "олег"},
              {ludi::cotch, " ильич"},
              {ludi::ddr, "03021975"},
              {ludi::addrstr, "г. тула  "},
              {ludi::mrstr, "г. орёл"},
              {ludi::nomer_ib, "0"},
              {ludi::dom, "12а"}});
    QCOMPARE(w->field(ludi::dom)->text(), QStringLiteral("12а")); // not upper case
    type(*w, {{ludi::seria, "ab123"}});
    // The limit of four characters drops the 3 of ab123, and the rest is raised to capitals.
    QCOMPARE(w->field(ludi::seria)->text(), QStringLiteral("AB12")); // four characters
    // Cleared so that the series goes to the server empty and can be expected as NULL below.
    w->field(ludi::seria)->clear();
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QVERIFY(scriptDialogs().shown.size() == 1); // only the booking question
    QVERIFY(!w->editing());

    CheckinTables &t = w->tables();
    const qint64 id = t.curludi.value(ludi::lnid).toLongLong();
    // Ids up to 6 belong to the prepared guests, so a larger one shows that the current row is the
    // new guest with an id of his own.
    QVERIFY(id > 6);
    // The field itself shows the trimmed name after the save, in step with what is stored.
    QCOMPARE(w->field(ludi::cfam)->text(), QStringLiteral("СМИРНОВ"));
    // Read by a query of its own and not from the window's set, so the test sees what reached the
    // table.
    const db::QueryResult r = m_f.admin->exec(
        QStringLiteral("SELECT cfam, cimya, cotch, ddr, lris, seria, nomer, kem, kogda, diagnose, lpu, addrstr, "
                       "mrstr, dom, korp, kv, soc, nomer_ib, prim FROM ludi WHERE nid = ?"),
        {db::Param::integer(id)});
    QCOMPARE(r.first().size(), 1);
    const auto v = [&r](const char *column) { return r.first().value(0, QLatin1String(column)); };
    QCOMPARE(v("cfam").toString(), QStringLiteral("СМИРНОВ"));
    QCOMPARE(v("cimya").toString(), QStringLiteral("ОЛЕГ"));
    QCOMPARE(v("cotch").toString(), QStringLiteral("ИЛЬИЧ"));
    // The digits 03021975 are day, month, year: 3 February, not 2 March.
    QCOMPARE(v("ddr").toDate(), QDate(1975, 2, 3));
    QCOMPARE(v("addrstr").toString(), QStringLiteral("Г. ТУЛА"));
    QCOMPARE(v("dom").toString(), QStringLiteral("12а"));
    // The number typed as 0 is among these: zero counts as no number and is stored as NULL, like
    // the fields left empty.
    for (const char *column : {"seria", "nomer", "kem", "kogda", "diagnose", "lpu", "korp", "kv", "soc", "nomer_ib",
                               "prim"})
        QVERIFY2(v(column).isNull(), column);
    // The flag column holds no NULL: a guest who is no child is stored as 0.
    QCOMPARE(v("lris").toLongLong(), 0);
}

// A save that lacks a required value must stop before the server, keep the window adding and keep
// what was typed. The row count taken beforehand is compared after both attempts.
void CheckinWindowTest::incompleteGuestIsNotSent()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    const QVariant before = stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM ludi"));
    w->bar(S::Guest)->click(mypicbtns::cmdNew);
    type(*w, {{ludi::cfam, "СМИРНОВ"},
              {ludi::cimya, "ОЛЕГ"},
              {ludi::cotch, "   "},
              {ludi::ddr, "03021975"},
              {ludi::addrstr, "Г. ТУЛА"},
              {ludi::mrstr, "Г. ОРЁЛ"}});
    // The patronymic consists of blanks only and the rest is filled in, so it alone causes the
    // refusal: required fields are judged after trimming.
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.last().text, QStringLiteral("Не все данные заполнены."));
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QVERIFY(w->bar(S::Guest)->addmode());
    QCOMPARE(w->field(ludi::cfam)->text(), QStringLiteral("СМИРНОВ"));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM ludi")), before);
    // A birth date that is no date is missing too.
    type(*w, {{ludi::cotch, "ИЛЬИЧ"},
              {ludi::ddr, "310219"}});
    // Six digits typed over 03.02.1975 change the day, the month and half of the year, which
    // leaves 31.02.1975. That is a full mask but no real day, so it is refused as missing.
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.last().text, QStringLiteral("Не все данные заполнены."));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM ludi")), before);
}

// The save writes the untouched columns along with the changed ones, so surname, status and
// address are read back too: they must come through unharmed.
void CheckinWindowTest::editedGuestWritesEveryColumn()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    type(*w, {{"kem", "  овд  "},
              {"kogda", "01022010"},
              {"nomer_ib", "77"},
              {"prim", " диета "}});
    w->lrisBox()->setChecked(true);
    w->combo(ludi::lpu)->setCurrentIndex(1); // ПОЛИКЛИНИКА № 3
    // The clerk takes the diagnosis away by choosing nothing, and that is stored as NULL. The case
    // where the list lacks the stored code is different; codeMissingFromItsListKept covers it.
    w->combo(ludi::diagnose)->setCurrentIndex(-1);
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QVERIFY(!w->editing());
    const db::QueryResult r = m_f.admin->exec(QStringLiteral(
        "SELECT cfam, kem, kogda, lris, diagnose, lpu, soc, nomer_ib, prim, addrstr FROM ludi WHERE nid = 1"));
    const auto v = [&r](const char *column) { return r.first().value(0, QLatin1String(column)); };
    QCOMPARE(v("cfam").toString(), QStringLiteral("ПЕТРОВ"));
    QCOMPARE(v("kem").toString(), QStringLiteral("ОВД"));
    QCOMPARE(v("kogda").toDate(), QDate(2010, 2, 1));
    QCOMPARE(v("lris").toLongLong(), 1);
    QVERIFY(v("diagnose").isNull());
    QCOMPARE(v("lpu").toLongLong(), 1);
    QCOMPARE(v("soc").toLongLong(), 2);
    QCOMPARE(v("nomer_ib").toLongLong(), 77);
    // The note is trimmed but keeps its small letters, while the issuing office typed as овд is
    // stored as ОВД.
    QCOMPARE(v("prim").toString(), QStringLiteral("диета"));
    QCOMPARE(v("addrstr").toString(), QStringLiteral("Г. ТУЛА"));
    // Other guests are not touched.
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM ludi WHERE kem IS NOT NULL")).toLongLong(), 1);

    // Clearing the values again stores NULL for each of them, and 0 for the flag.
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    for (const char *column : {"kem", "prim"})
        w->field(QLatin1String(column))->clear();
    type(*w, {{"nomer_ib", "0"}});
    // An issue date cleared completely is a valid wish for no date and is stored as NULL. One that
    // is filled in but impossible is refused, as the next test shows.
    w->field(ludi::kogda)->clear();
    w->lrisBox()->setChecked(false);
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    const db::QueryResult again =
        m_f.admin->exec(QStringLiteral("SELECT kem, kogda, lris, nomer_ib, prim FROM ludi WHERE nid = 1"));
    for (const char *column : {"kem", "kogda", "nomer_ib", "prim"})
        QVERIFY2(again.first().value(0, QLatin1String(column)).isNull(), column);
    QCOMPARE(again.first().value(0, QStringLiteral("lris")).toLongLong(), 0);
}

// An issue date typed wrong (31 February) is shown to the clerk, not stored as no date.
void CheckinWindowTest::unreadableIssueDateIsNotDropped()
{
    // A good date is stored first, so that losing it would show up as a change in the table.
    QVERIFY(m_f.db->runSql(QStringLiteral("UPDATE ludi SET kogda = '2010-02-01' WHERE nid = 1;")));
    FrmZasel *w = openZasel();
    QVERIFY(w);
    QCOMPARE(w->field(ludi::kogda)->text(), QStringLiteral("01.02.2010"));
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    type(*w, {{"kogda", "31022010"}});
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    // No booking question comes up when an existing guest is edited, so this one message is the
    // whole list.
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.last().text, QStringLiteral("Неверная дата выдачи паспорта."));
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QVERIFY(w->bar(S::Guest)->editmode());
    QCOMPARE(w->field(ludi::kogda)->text(), QStringLiteral("31.02.2010"));
    // The earlier date is still in the table: the refused save wrote nothing over it.
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT kogda FROM ludi WHERE nid = 1")).toDate(), QDate(2010, 2, 1));
    // Corrected, it is stored.
    type(*w, {{"kogda", "28022010"}});
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QVERIFY(!w->editing());
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT kogda FROM ludi WHERE nid = 1")).toDate(), QDate(2010, 2, 28));
}

// ПЕТРОВ, being edited here, is removed from the server meanwhile: the save finds no guest to
// update, says so and stays in editing; nothing claims the change is stored.
void CheckinWindowTest::guestRemovedElsewhereIsNotSavedAsStored()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    type(*w, {{"prim", "ДИЕТА"}});
    // The guest goes after editing has begun, so the window still holds his row and learns of the
    // loss only from its own save.
    QVERIFY(m_f.admin->exec(QStringLiteral("DELETE FROM ludi WHERE nid = 1")).ok);
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown.last().text,
             QStringLiteral("Отдыхающий не найден: его удалили на другом рабочем месте."));
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QVERIFY(w->bar(S::Guest)->editmode());
    // The count of 0 also shows that the save did not put the guest back as a new row.
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM ludi WHERE nid = 1")).toLongLong(), 0);
    // A save that changes nothing of a guest still there is a save.
    w->bar(S::Guest)->click(mypicbtns::cmdUndo);
    w->bar(S::Guest)->click(mypicbtns::cmdNext);
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    // Nothing was changed here, and a server may report no changed rows for such an update. That
    // must not be mistaken for a missing guest, so no second message may appear.
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QVERIFY(!w->editing());
    QCOMPARE(scriptDialogs().shown.size(), 1);
}

// A guest whose diagnosis, institution and status the lists lack (the entries went at
// another desk) shows them empty; a save keeps the stored codes, never NULL.
void CheckinWindowTest::codeMissingFromItsListKept()
{
    // The lists have no entries for these codes, so they stand at -1 from the start. The save has
    // to tell this from a value the clerk removed on purpose.
    QVERIFY(m_f.admin->exec(QStringLiteral("UPDATE ludi SET diagnose = 991, lpu = 992, soc = 993 WHERE nid = 1")).ok);
    FrmZasel *w = openZasel();
    QVERIFY(w);
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    type(*w, {{"prim", "ДИЕТА"}});
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QVERIFY(!w->editing());
    // Joining the columns lets one comparison cover the three codes and the note; a lost code
    // would alter the string.
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT CONCAT(diagnose, '|', lpu, '|', soc, '|', prim) FROM ludi "
                                               "WHERE nid = 1"))
                 .toString(),
             QStringLiteral("991|992|993|ДИЕТА"));
}

// After a guest is saved the stays bar and the move button stay disabled, while the periods bar
// and the booking button come back. Moving to another guest or pressing the full picture button
// enables the stays again.
void CheckinWindowTest::stayBarAfterAGuestSave()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    // Needed first: the full picture gives three stays, so there is a second row to move to below.
    w->fullPictureButton()->click();
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QString());
    QVERIFY(!w->moveButton()->isEnabled());
    QCOMPARE(enabledButtons(w->bar(S::Periods)), QStringLiteral("cmdNext cmdEnd cmdEdit cmdDelete"));
    QVERIFY(w->bookingButton()->isEnabled());
    // Moving through the stays leaves their bar disabled.
    RowSetGrid *stays = w->grid(S::Stays);
    // Column 1 is used because column 0 has no width. Choosing a cell in the grid moves the
    // current row of the set with it, which the next check confirms.
    stays->setCurrentIndex(stays->model()->index(1, 1));
    QCOMPARE(w->tables().curzasel.current(), 1);
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QString());
    // Moving to the next guest and back enables it.
    w->bar(S::Guest)->click(mypicbtns::cmdNext);
    w->bar(S::Guest)->click(mypicbtns::cmdBack);
    // On coming back the first of the three stays is current, so Next and End are enabled and Top
    // and Back are not.
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete"));
    // So does "Полная картина".
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QString());
    w->fullPictureButton()->click();
    QCOMPARE(enabledButtons(w->bar(S::Stays)), QStringLiteral("cmdNext cmdEnd cmdNew cmdEdit cmdDelete"));
}

void CheckinWindowTest::deleteKeptOrDone()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    CheckinTables &t = w->tables();
    // Cancel: nothing asked of the server.
    pressDelete(*w, S::Guest, Answer::Cancel);
    // A cancelled question leaves both guests in the list.
    QCOMPARE(t.curludi.count(), 2);
    // ПЕТРОВ has vouchers and stays: the server keeps him and so does the window, saying why.
    pressDelete(*w, S::Guest, Answer::Ok);
    // Three dialogs so far: the question answered with Cancel, the question answered with OK, and
    // the refusal. Index 1 is therefore the second question.
    QCOMPARE(scriptDialogs().shown.size(), 3);
    QCOMPARE(scriptDialogs().shown[1].text, QStringLiteral("Действительно удалить?"));
    // The refusal text depends on how many rows hold the guest, counted over stays, voucher links
    // and periods together. For ПЕТРОВ, going by his full picture, that is 3 + 2 + 2 = 7.
    QCOMPARE(scriptDialogs().shown.last().text,
             guestKeptText(stored(*m_f.admin, QStringLiteral("SELECT (SELECT COUNT(*) FROM zasel WHERE nid = 1) + "
                                                             "(SELECT COUNT(*) FROM ludiput WHERE nidchel = 1) + "
                                                             "(SELECT COUNT(*) FROM priot WHERE nid = 1)"))
                               .toLongLong()));
    QCOMPARE(scriptDialogs().shown.last().title, QStringLiteral("Внимание!"));
    QCOMPARE(ids(t.curludi, ludi::lnid), QVector<qint64>({1, 6}));
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), 1);
    QCOMPARE(w->field(ludi::cfam)->text(), QStringLiteral("ПЕТРОВ"));
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM ludi WHERE nid = 1")).toLongLong(), 1);

    // A new guest without any rows is deleted on the server and from the window.
    scriptDialogs().answers = {Answer::Cancel};
    w->bar(S::Guest)->click(mypicbtns::cmdNew);
    type(*w, {{"cfam", "НОВИКОВ"},
              {"cimya", "ЮРИЙ"},
              {"cotch", "ЮРЬЕВИЧ"},
              {"ddr", "01011990"},
              {"addrstr", "Г. ТУЛА"},
              {"mrstr", "Г. ТУЛА"}});
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    // Taken before the deletion, as the row will no longer be there to give its id.
    const qint64 id = t.curludi.value(ludi::lnid).toLongLong();
    QCOMPARE(t.curludi.count(), 3);
    pressDelete(*w, S::Guest, Answer::Ok);
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT COUNT(*) FROM ludi WHERE nid = ?"), {db::Param::integer(id)})
                 .toLongLong(),
             0);
    QCOMPARE(ids(t.curludi, ludi::lnid), QVector<qint64>({1, 6}));
    // With the newest row gone, guest 6 becomes current, the last one left. That is why the bar
    // offers Top and Back but neither Next nor End.
    QCOMPARE(t.curludi.value(ludi::lnid).toLongLong(), 6);
    QCOMPARE(w->field(ludi::cfam)->text(), QStringLiteral("КУЗНЕЦОВ"));
    QCOMPARE(enabledButtons(w->bar(S::Guest)), QStringLiteral("cmdTop cmdBack cmdNew cmdEdit cmdDelete cmdLocate cmdClose"));
    QCOMPARE(w->grid(S::Stays)->model()->rowCount(), 1);
}

// The calendar must open only while the guest is being edited, and the chosen day has to reach the
// field, the shared slot and, after the save, the table.
void CheckinWindowTest::birthDatePickerWhileEditing()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    QString title;
    // Browsing: the button does nothing.
    testdb::pickNextDay(title, QDate(1951, 6, 7));
    w->birthDateButton()->click();
    // Lets the waiting pick run its course. The title is filled in only if a calendar was there,
    // so an empty one proves that none opened.
    QCoreApplication::processEvents();
    QVERIFY(title.isEmpty());
    w->bar(S::Guest)->click(mypicbtns::cmdEdit);
    // Armed anew before the click, since the title and the field are read straight after it.
    testdb::pickNextDay(title, QDate(1951, 6, 7));
    w->birthDateButton()->click();
    QCOMPARE(title, QStringLiteral("Календарь"));
    QCOMPARE(w->field(ludi::ddr)->text(), QStringLiteral("07.06.1951"));
    // The picker passes its day on through this shared slot, the same one that New clears.
    QCOMPARE(globals().value(Named::m_ddr).toDate(), QDate(1951, 6, 7));
    w->bar(S::Guest)->click(mypicbtns::cmdSave);
    QCOMPARE(stored(*m_f.admin, QStringLiteral("SELECT ddr FROM ludi WHERE nid = 1")).toDate(), QDate(1951, 6, 7));
}

// The birth date and the date of issue show all of "dd.mm.yyyy", however wide the window.
void CheckinWindowTest::dateFieldsShowAWholeDate()
{
    FrmZasel *w = openZasel();
    QVERIFY(w);
    for (const QSize &size : {w->size(), QSize(1100, 720), QSize(1600, 900)}) {
        w->resize(size);
        // A shown window may take its new size only after some events. Measuring earlier would
        // test the widths of the former layout.
        QTRY_COMPARE(w->size(), size);
        for (const char *column : {"ddr", "kogda"}) {
            QLineEdit *date = w->field(QLatin1String(column));
            // The width needed is measured in the field's own font, with 8 pixels to spare beyond
            // the ten characters, so the check does not depend on the fonts of the machine.
            const int needed = date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 8;
            QVERIFY2(date->width() >= needed, qPrintable(QStringLiteral("%1 at %2 wide: %3 < %4")
                                                             .arg(QLatin1String(column))
                                                             .arg(size.width())
                                                             .arg(date->width())
                                                             .arg(needed)));
        }
    }
}

// The right button on room 101 on the 7th: the room and the day at the check-in hour are
// left for the next new stay, and the window opens on the guests in the room at noon;
// pressed again on a browsed stay, it changes nothing.
void CheckinWindowTest::rightButtonOnTheChessboardChecksIn()
{
    FrmChess chess(m_f.desk.get(), QStringLiteral("WS-A"));
    // Loaded from 1 March, so column 0 is the 1st and the column index is the day less one.
    QVERIFY(chess.load(QDate(2016, 3, 1), QDate(2016, 3, 31)));
    chess.resize(1000, 600);
    chess.show();
    // Column index 6 is the 7th, and 5 pixels further in each direction the point lies within the
    // cell and not on its edge.
    const QPoint seventh(6 * mygrid::kPitchX + 5, 5); // first row: room 101
    // A press without a release is enough: the window has to be open as soon as this returns.
    QTest::mousePress(chess.page(0).shape, Qt::RightButton, Qt::NoModifier, seventh);
    auto *w = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
    QVERIFY(w);
    QCOMPARE(ids(w->tables().curludi, ludi::lnid), QVector<qint64>({1, 6}));
    // Held by reference, so that the last check reads the shared table as it is after the second
    // press.
    const RowSet &handed = globals().curnewzasel;
    QCOMPARE(handed.count(), 1);
    QCOMPARE(handed.value(curnewzasel::ckorp).toString(), QStringLiteral("1"));
    QCOMPARE(handed.value(curnewzasel::ckomn).toString(), QStringLiteral("101"));
    QCOMPARE(handed.value(curnewzasel::ddz).toDate(), kDay);
    // The stay handed over begins at 14:00, whereas the window looks at noon of the same day; the
    // two hours are separate.
    QCOMPARE(handed.value(curnewzasel::ttz).toDateTime(), at(3, 7, 14));
    // One column to the right is the 8th. The same window must stay open, and the day handed over
    // must still be the 7th.
    QTest::mousePress(chess.page(0).shape, Qt::RightButton, Qt::NoModifier, seventh + QPoint(mygrid::kPitchX, 0));
    QCOMPARE(FormRef(QStringLiteral("FRMZASEL_CS")), w);
    QCOMPARE(handed.value(curnewzasel::ddz).toDate(), kDay);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(CheckinWindowTest)
#include "test_checkin_window.moc"
