// The working period dialog: fields bound to statdate0 and statdate1, calendar buttons inert
// on an empty field, OK, and its effect on the next chessboard only.
#include "chessfixture.h"
#include "widgetsupport.h"
#include "scripteddialogs.h"

#include "widgets/windowarea.h"
#include "widgets/mygrid.h"
#include "windows/frmchess_cs.h"
#include "windows/frminput_cs.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace chessfixture;

class FrmInputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fieldsAreTheValues();
    void calendarButtonsNeedTheirOwnDate();
    void newPeriodAppliesToTheNextChessboard();
    void okClosesItsWindowInTheMainArea();
    void okRefusesAPeriodOverThreeYears();

private:
    // Clicks a button; a picker that opens is set to `pick` and closed. True when one opened.
    bool clickWithPicker(QPushButton *button, const QDate &pick);
    static void type(QLineEdit *field, const QString &text);
};

void FrmInputTest::initTestCase()
{
    fillGlobals();
}

void FrmInputTest::init()
{
    globals().setValue(Named::statdate0, QDate(2016, 1, 5));
    globals().setValue(Named::statdate1, QDate(2016, 4, 5));
}

bool FrmInputTest::clickWithPicker(QPushButton *button, const QDate &pick)
{
    QString title;
    testdb::pickNextDay(title, pick);
    button->click();
    QCoreApplication::processEvents(); // the timer fires here when no picker ran
    return !title.isEmpty();
}

void FrmInputTest::type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    field->home(false);
    QTest::keyClicks(field, text);
}

void FrmInputTest::fieldsAreTheValues()
{
    FrmInput w;
    QCOMPARE(w.objectName(), QStringLiteral("frminput"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Начальная и конечная даты"));
    QCOMPARE(w.firstField()->text(), QStringLiteral("05.01.2016"));
    QCOMPARE(w.lastField()->text(), QStringLiteral("05.04.2016"));
    QStringList labels;
    for (QLabel *l : w.findChildren<QLabel *>())
        labels << l->text();
    QCOMPARE(labels, (QStringList{"Начальная дата:", "Конечная дата:", kChessPeriodRule}));
    QCOMPARE(w.firstCalendar()->text(), QStringLiteral("Календарь..."));
    QCOMPARE(w.okButton()->text(), QStringLiteral("OK"));
    w.show();
    QVERIFY(w.ruleLabel()->isVisible());
    if (!qEnvironmentVariableIsEmpty("STEVARA_SHOTS"))
        w.grab().save(qEnvironmentVariable("STEVARA_SHOTS") + "/frminput.png");
    type(w.firstField(), "01032016");
    QCOMPARE(globals().statdate0(), QDate(2016, 3, 1));
    // A last day before the first is taken as typed.
    type(w.lastField(), "28022016");
    QCOMPARE(globals().statdate1(), QDate(2016, 2, 28));
    type(w.lastField(), "3105");
    QVERIFY(pusto(globals().value(Named::statdate1)));
    type(w.lastField(), "31052016");
    QCOMPARE(globals().statdate1(), QDate(2016, 5, 31));
    w.okButton()->click();
    QVERIFY(!w.isVisible());
}

void FrmInputTest::calendarButtonsNeedTheirOwnDate()
{
    FrmInput w;
    w.show();
    type(w.firstField(), "");
    QVERIFY(pusto(globals().value(Named::statdate0)));
    QVERIFY(!clickWithPicker(w.firstCalendar(), QDate(2016, 6, 1)));
    QVERIFY(pusto(globals().value(Named::statdate0)));
    // The other button still opens its picker, which writes the value and the field.
    QVERIFY(clickWithPicker(w.lastCalendar(), QDate(2016, 6, 15)));
    QCOMPARE(globals().statdate1(), QDate(2016, 6, 15));
    QCOMPARE(w.lastField()->text(), QStringLiteral("15.06.2016"));
    // A date typed again brings the first button back.
    type(w.firstField(), "02062016");
    QVERIFY(clickWithPicker(w.firstCalendar(), QDate(2016, 6, 3)));
    QCOMPARE(globals().statdate0(), QDate(2016, 6, 3));
    QCOMPARE(w.firstField()->text(), QStringLiteral("03.06.2016"));
}

void FrmInputTest::newPeriodAppliesToTheNextChessboard()
{
    testdb::TestDatabase db;
    QVERIFY(db.ready());
    QVERIFY(loadResort(db));
    auto desk = db.connectDesk();
    QVERIFY(desk);
    globals().gnsoed = desk.get();
    globals().workstation = "WS-A";

    frminput_cs();
    auto *dialog = qobject_cast<FrmInput *>(FormRef("frminput"));
    QVERIFY(dialog);
    type(dialog->firstField(), "01032016");
    type(dialog->lastField(), "31052016");
    frmchess_cs(false);
    auto *chess = qobject_cast<FrmChess *>(FormRef("FRMCHESS_CS"));
    QVERIFY(chess);
    QCOMPARE(chess->board().days().size(), 92);
    QCOMPARE(chess->page(0).dayHeader->caption(0).text, QStringLiteral("|1 МАР"));
    QCOMPARE(chess->page(0).dayHeader->caption(91).text, QStringLiteral("|31 МАЙ"));

    // Changing the period with the chessboard open leaves it as it is.
    type(dialog->lastField(), "10032016");
    dialog->okButton()->click();
    QVERIFY(!FormRef("frminput"));
    QCOMPARE(chess->board().days().size(), 92);
    QCOMPARE(chess->board().table(0).dayCount(), 92);
    chess->close();
    frmchess_cs(false);
    chess = qobject_cast<FrmChess *>(FormRef("FRMCHESS_CS"));
    QVERIFY(chess);
    QCOMPARE(chess->board().days().size(), 10);
    chess->close();

    // The dialog states the longest period; a longer one opens no chessboard, and the clerk
    // is told the same rule.
    QCOMPARE(dialog->ruleLabel()->text(), kChessPeriodRule);
    scriptDialogs().shown.clear();
    type(dialog->lastField(), "01032019");
    frmchess_cs(false);
    QVERIFY(!FormRef("FRMCHESS_CS"));
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QVERIFY(scriptDialogs().shown[0].text.contains(kChessPeriodRule));
    type(dialog->lastField(), "28022019");
    dialog->okButton()->click();
    QVERIFY(!FormRef("frminput"));
    globals().gnsoed = nullptr;
}

void FrmInputTest::okClosesItsWindowInTheMainArea()
{
    // In the program the dialog sits in a sub-window of the main window's area: "OK" must take
    // the whole window away, not leave an empty frame behind.
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    setWindowArea(&area);
    frminput_cs();
    auto *dialog = qobject_cast<FrmInput *>(FormRef("frminput"));
    QVERIFY(dialog);
    QCOMPARE(area.subWindowList().size(), 1);
    QPointer<QMdiSubWindow> sub = area.subWindowList().first();
    QVERIFY(sub->isVisible());
    dialog->okButton()->click();
    QVERIFY(!FormRef("frminput"));
    QVERIFY(!sub || !sub->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!sub);
    QCOMPARE(area.subWindowList().size(), 0);
    setWindowArea(nullptr);
}

// The chessboard shows at most three years: OK states the rule and keeps the dialog open
// for the clerk to mend the period.
void FrmInputTest::okRefusesAPeriodOverThreeYears()
{
    FrmInput w;
    w.show();
    scriptDialogs().shown.clear();
    type(w.firstField(), "01032016");
    type(w.lastField(), "01032019");
    w.okButton()->click();
    QVERIFY(w.isVisible());
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QCOMPARE(scriptDialogs().shown[0].title, QStringLiteral("Внимание!"));
    QCOMPARE(scriptDialogs().shown[0].text,
             QStringLiteral("Шахматка за период с 01.03.2016 по 01.03.2019 не строится.\n"
                            "Период шахматки — не длиннее трёх лет, с 01.01.2000 по 31.12.2099."));
    type(w.lastField(), "28022019");
    w.okButton()->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(scriptDialogs().shown.size(), 1);
}

QTEST_MAIN(FrmInputTest)
#include "test_frminput.moc"
