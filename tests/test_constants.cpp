// The constants window on the private server, offscreen: the check and normalisation of
// the two hours, what "ОК" stores or refuses, what the window shows when it opens, and
// the running program keeping the hours it started with.
#include "testsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/errlog.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "core/constants.h"
#include "windows/frmconst.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Types hours into the window and presses its button, then reads the `const` table back over a
// second connection, so a result is judged by what the server holds and not by what the window
// shows. A Desk gives one test its database and both connections: the window or the statement
// under test works on the desk one, the readings on the admin one. globals() and the list of shown
// dialogs outlive a single test, so the tests that rely on them set or clear them before the
// window opens. The hour check is also tried alone, without a window or a server.
const QString kRefused = QStringLiteral("Время введено некорректно. Пожалуйста исправьте.");

// Types into a masked field from its start, as the clerk does: a blank types a blank digit.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // With an input mask the cursor decides which digit a key fills, so it goes back to the start
    // after the deletion. Keys then step over the colons: "140000" gives 14:00:00. A typed colon
    // jumps past the next separator and leaves the skipped digit blank.
    field->home(false);
    QTest::keyClicks(field, text);
}
} // namespace

class ConstantsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void normalisedHour_data();
    void normalisedHour();
    void okStoresOrRefuses_data();
    void okStoresOrRefuses();
    void openingShowsTheStoredHoursWithTheirSign();
    void serverRefusesWhatIsNoHour();

private:
    // The order of the members matters: the initialisers of both connections call database, so it
    // must be built first. Destruction runs the other way, so the connections go before it.
    struct Desk {
        testdb::TestDatabase database;
        std::unique_ptr<db::Connection> desk = database.connectDesk();
        std::unique_ptr<db::Connection> admin = database.connectAdmin();
        // Either connection may be null, so a test checks this before it uses desk or admin.
        bool ready() const { return database.ready() && desk && admin; }
        QStringList stored()
        {
            // Each row adds two texts to one flat list, so comparing it with a list of two also
            // proves that the table holds exactly one row.
            const db::ResultSet r = admin->exec(QStringLiteral("SELECT calchourz, calchourv FROM `const`")).first();
            QStringList out;
            for (int i = 0; i < r.size(); ++i)
                out << r.value(i, "calchourz").toString() << r.value(i, "calchourv").toString();
            return out;
        }
    };
};

void ConstantsTest::initTestCase()
{
    scriptDialogs();
    installErrLog();
}

// Each pair is read by itself with its blanks dropped, so "9 " and " 9" both mean 09, not 90, and
// a pair without digits is 00. The limits are tried from both sides: 23:59:59 passes, while hours
// 24, minutes 60 and seconds 60 are refused.
void ConstantsTest::normalisedHour_data()
{
    QTest::addColumn<QString>("typed"); // as the masked field gives its text
    QTest::addColumn<QString>("normalised"); // empty: refused
    QTest::newRow("whole") << "14:00:00" << "14:00:00";
    QTest::newRow("blank second digits") << "9 :5 :0 " << "09:05:00";
    QTest::newRow("blank first digits") << " 9: 5: 0" << "09:05:00";
    QTest::newRow("blanks taken out") << "9:5:0" << "09:05:00";
    QTest::newRow("all blank") << "  :  :  " << "00:00:00";
    QTest::newRow("empty") << "::" << "00:00:00";
    QTest::newRow("greatest") << "23:59:59" << "23:59:59";
    QTest::newRow("hours 24") << "24:00:00" << "";
    QTest::newRow("hours 99") << "99:00:00" << "";
    QTest::newRow("minutes 60") << "12:60:00" << "";
    QTest::newRow("seconds 60") << "12:00:60" << "";
}

void ConstantsTest::normalisedHour()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalised);
    // The leading :: is needed, as this test method hides the global function of the same name.
    // value_or turns a refusal into an empty text, so one comparison serves both kinds of row.
    QCOMPARE(::normalisedHour(typed).value_or(QString()), normalised);
}

void ConstantsTest::okStoresOrRefuses_data()
{
    QTest::addColumn<QString>("checkIn"); // typed into the fields
    QTest::addColumn<QString>("checkOut");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QStringList>("stored"); // empty: refused with the message
    QTest::newRow("14 and 12") << "140000" << "120000" << false << QStringList{"14:00:00", "12:00:00"};
    // "15" fills the first pair and leaves four digits blank, which gives 15:00:00.
    QTest::newRow("blank digits count as 0") << "15" << "9:5:0" << false << QStringList{"15:00:00", "09:05:00"};
    QTest::newRow("check-out equal") << "140000" << "140000" << false << QStringList{};
    QTest::newRow("check-out later") << "140000" << "150000" << false << QStringList{};
    QTest::newRow("check-out a second later") << "140000" << "140001" << false << QStringList{};
    QTest::newRow("check-in hours 24") << "240000" << "120000" << false << QStringList{};
    QTest::newRow("check-out minutes 60") << "140000" << "126000" << false << QStringList{};
    QTest::newRow("check-out seconds 60") << "140000" << "120060" << false << QStringList{};
    // A signed hour counts back from the midnight after the last day: that moment must come
    // after the check-in hour of the same day.
    QTest::newRow("minus: 22:30 on the last day") << "140000" << "013000" << true
                                                  << QStringList{"14:00:00", "-01:30:00"};
    // Midnight less 09:59:59 is 14:00:01, one second after the check-in, so it is stored. The next
    // row takes off 10:00:00 and lands on 14:00:00 exactly, which is refused: the comparison is
    // strict.
    QTest::newRow("minus: a second after check-in") << "140000" << "095959" << true
                                                    << QStringList{"14:00:00", "-09:59:59"};
    QTest::newRow("minus: at the check-in hour") << "140000" << "100000" << true << QStringList{};
    QTest::newRow("minus: 04:00, before check-in") << "140000" << "200000" << true << QStringList{};
    QTest::newRow("minus: 01:00, before check-in") << "140000" << "230000" << true << QStringList{};
    // The sign is stored even with zero digits, so it has to travel as text; a number would lose
    // it.
    QTest::newRow("minus: midnight") << "140000" << "000000" << true << QStringList{"14:00:00", "-00:00:00"};
    QTest::newRow("minus: still checked") << "140000" << "200060" << true << QStringList{};
}

void ConstantsTest::okStoresOrRefuses()
{
    QFETCH(QString, checkIn);
    QFETCH(QString, checkOut);
    QFETCH(bool, minus);
    QFETCH(QStringList, stored);
    Desk d;
    QVERIFY(d.ready());
    // No row of the table types these hours, so a store shows as a change and a refusal as these
    // two left in place.
    QVERIFY(d.admin->exec(QStringLiteral("UPDATE `const` SET calchourz = '13:00:00', calchourv = '11:00:00'")).ok);
    globals().gnsoed = d.desk.get();
    globals().calchourz = QStringLiteral("13:00:00");
    globals().calchourv = QStringLiteral("11:00:00");
    scriptDialogs().shown.clear();

    frmconst();
    // The guarded pointer turns null by itself when the window is deleted, which is how the
    // accepting branch sees that it has gone.
    QPointer<FrmConst> w = qobject_cast<FrmConst *>(FormRef(QStringLiteral("FRMCONST")));
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    type(w->checkInField(), checkIn);
    type(w->checkOutField(), checkOut);
    w->minusBox()->setChecked(minus);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);

    // A refusal means exactly one message, the window still open for another try and the row
    // untouched. The list of dialogs was cleared before opening, so the one found belongs to this
    // click.
    if (stored.isEmpty()) {
        QCOMPARE(scriptDialogs().shown.size(), 1);
        QCOMPARE(scriptDialogs().shown[0].kind, QStringLiteral("message"));
        QCOMPARE(scriptDialogs().shown[0].text, kRefused);
        QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
        QVERIFY(w && w->isVisible());
        QCOMPARE(d.stored(), (QStringList{"13:00:00", "11:00:00"}));
        w->close();
    } else {
        QVERIFY(scriptDialogs().shown.isEmpty());
        QTRY_VERIFY(!w);
        QCOMPARE(d.stored(), stored);
    }
    // The running program keeps the hours it started with, and so the moments it builds.
    QCOMPARE(globals().calchourz, QStringLiteral("13:00:00"));
    QCOMPARE(globals().calchourv, QStringLiteral("11:00:00"));
    QCOMPARE(startMoment(QDate(2016, 3, 1), globals().calchourz), wallClock(QDate(2016, 3, 1), QTime(13, 0)));
    // The window must be gone before gnsoed is cleared and d destroys the connection behind it;
    // the next row also has to open a window of its own.
    QTRY_VERIFY(!FormRef(QStringLiteral("FRMCONST")));
    globals().gnsoed = nullptr;
}

void ConstantsTest::openingShowsTheStoredHoursWithTheirSign()
{
    Desk d;
    QVERIFY(d.ready());
    QVERIFY(d.admin->exec(QStringLiteral("UPDATE `const` SET calchourz = '15:00:00', calchourv = '-01:30:00'")).ok);
    scriptDialogs().shown.clear();

    // The connection is passed in directly, without globals(). As w is declared after d, it is
    // destroyed first, while its connection still lives.
    FrmConst w(*d.desk);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("FRMCONST"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Константы"));
    QCOMPARE(w.checkInField()->inputMask(), QStringLiteral("99:99:99"));
    QCOMPARE(w.checkOutField()->inputMask(), QStringLiteral("99:99:99"));
    QCOMPARE(w.checkInField()->text(), QStringLiteral("15:00:00"));
    // The mask has no place for a sign, so the field shows the digits alone and the checked box
    // carries the minus.
    QCOMPARE(w.checkOutField()->text(), QStringLiteral("01:30:00"));
    QVERIFY(w.minusBox()->isChecked());
    QVERIFY(w.minusBox()->text().isEmpty());
    QStringList labels;
    for (QLabel *l : w.findChildren<QLabel *>())
        if (l != w.note())
            labels << l->text();
    QCOMPARE(labels, (QStringList{"Расчетный час (заселение)", "Расчетный час (выселение)", "минус"}));
    QCOMPARE(w.note()->text().split(u'\n'),
             (QStringList{"Расчетный час выселения (РЧВ) должен быть меньше", "расчетного часа заселения (РЧЗ).",
                          "По умолчанию:", "Время заселения = Дата начала путевки + РЧЗ.",
                          "Время выселения = (Дата конца путевки + 1 сутки) + РЧВ."}));
    QCOMPARE(w.okButton()->text(), QStringLiteral("ОК"));
    // The box has no text of its own, the word beside it being a separate label, so a screen
    // reader depends on the accessible name.
    for (QWidget *c : std::initializer_list<QWidget *>{w.checkInField(), w.checkOutField(), w.minusBox(), w.okButton()})
        QVERIFY(!c->accessibleName().isEmpty());
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w.grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frmconst.png");

    // OK as it opened stores what is stored, the sign included.
    w.okButton()->click();
    QCOMPARE(d.stored(), (QStringList{"15:00:00", "-01:30:00"}));
    QVERIFY(scriptDialogs().shown.isEmpty());
}

// Whatever client writes the row, only real hours are stored.
void ConstantsTest::serverRefusesWhatIsNoHour()
{
    Desk d;
    QVERIFY(d.ready());
    // "1:00:00" names a real time and is still refused: the server wants two digits, so an hour
    // must be normalised before it is sent.
    for (const char *hour : {"garbage", "25:00:00", "", "-99:00:00", "12:60:00", "1:00:00"})
        QVERIFY2(!d.desk->tryExec(QStringLiteral("UPDATE `const` SET calchourv = ?"), {db::Param::text(QLatin1String(hour))}).ok,
                 hour);
    // Only the check-out hour may carry a sign.
    QVERIFY(!d.desk->tryExec(QStringLiteral("UPDATE `const` SET calchourz = '-14:00:00'")).ok);
    QCOMPARE(d.stored(), (QStringList{"14:00:00", "12:00:00"}));
    // A good value passes over the same connection, so the refusals above come from the values and
    // not from missing rights or a faulty statement.
    QVERIFY(d.desk->tryExec(QStringLiteral("UPDATE `const` SET calchourv = '-01:30:00'")).ok);
}

QTEST_MAIN(ConstantsTest)
#include "test_constants.moc"
