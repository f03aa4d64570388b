// The spreadsheet layer against a Calc of the test's own on a virtual display: workbooks
// from every template, cells of each kind written and read back (shown in the Russian
// locale), formats of a model row pasted, charts, the workbook shown in its window, the
// failures told to the clerk, and the Calc the program starts and stops itself.
#include "calcfixture.h"

#include "core/dialogs.h"
#include "widgets/qtdialogs.h"
#include "scripteddialogs.h"
#include "core/money.h"
#include "core/proc_cs.h"
#include "reports/reportdata.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace calcfixture;

namespace {
// True while a process listens, or is starting to listen, on Calc's pipe `pipe`. Its socket
// file is no sign: a Calc stopped while it starts leaves the file behind.
bool calcRunsOn(const QString &pipe)
{
    const QByteArray accept = QStringLiteral("--accept=pipe,name=%1;").arg(pipe).toUtf8();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(accept))
            return true;
    }
    return false;
}

// Scripted boxes that also note whether a wait message was on screen as each box came.
class WaitWatchingDialogs : public ScriptedDialogs {
public:
    QVector<bool> waitShownAtBox;
    void message(const QString &text, const QString &title) override
    {
        bool waiting = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            waiting = waiting || (w->objectName() == QLatin1String("waitmessage") && w->isVisible());
        waitShownAtBox << waiting;
        ScriptedDialogs::message(text, title);
    }
};
} // namespace

class SpreadsheetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void templatesMeetTheirReports_data();
    void templatesMeetTheirReports();
    void cellsOfEveryKind();
    void blockOfRows();
    void modelRowFormatsPasted();
    void sheetsAndSelection();
    void chartOnASheetOfItsOwn_data();
    void chartOnASheetOfItsOwn();
    void failureToldInPlainWords_data();
    void failureToldInPlainWords();
    void failedWorkbookClosed();
    void calcStartedForReportsAndStoppedWhenIdle();

private:
    CalcTestSetup m_setup;
};

void SpreadsheetTest::initTestCase()
{
    installQtDialogs(); // the wait message on screen
    QVERIFY(m_setup.start());
}

void SpreadsheetTest::init()
{
    setDialogs(std::make_unique<ScriptedDialogs>());
}

void SpreadsheetTest::templatesMeetTheirReports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QString>("heading"); // a heading cell of the first sheet and its text
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modelRow"); // 0: none
    QTest::newRow("statistics") << "statistics.xlt" << QStringList{"таблица"} << "B3" << "Заселено, чел." << 0;
    QTest::newRow("rpp") << "rpp.xlt" << QStringList{"Типы путевок", "Путевки"} << "A3" << "Тип путевки" << 0;
    QTest::newRow("opp0") << "reports/opp0.xlt" << QStringList{"Отчет"} << "B3" << "№ путевки" << 4;
    QTest::newRow("opp1") << "reports/opp1.xlt" << QStringList{"Журнал"} << "O3" << "Адрес" << 4;
    QTest::newRow("reestr") << "reports/reestr.xlt" << QStringList{"Реестр"} << "K2" << "Стоимость лечения, руб." << 3;
    QTest::newRow("vso") << "reports/vso.xlt" << QStringList{"Возраст"} << "G3" << "Отъезд" << 4;
    QTest::newRow("changes") << "reports/changes.xlt" << QStringList{"Журнал"} << "E3" << "Изменение" << 4;
}

void SpreadsheetTest::templatesMeetTheirReports()
{
    QFETCH(QString, name);
    QFETCH(QStringList, sheets);
    QFETCH(QString, heading);
    QFETCH(QString, text);
    QFETCH(int, modelRow);
    Workbook calc;
    QVERIFY(calc.attach());
    QVERIFY(calc.addWorkbook(reportTemplate(name)));
    QCOMPARE(calc.sheetNames(), sheets);
    QCOMPARE(calc.activeSheetName(), sheets.first());
    QVERIFY(!calc.hasLocation()); // untitled: a save would ask where
    QCOMPARE(calc.cellText(sheets.first(), heading), text);
    QVERIFY(!calc.cellText(sheets.first(), QStringLiteral("A1")).isEmpty());
    if (modelRow) {
        // The model row is empty and framed.
        const QString a = QStringLiteral("A%1").arg(modelRow);
        QVERIFY(calc.cellValue(sheets.first(), a).isNull());
        QVERIFY(calc.formatSignature(sheets.first(), a).contains(QStringLiteral("TopBorder=26")));
    }
    calc.closeWorkbook();
    QVERIFY(!calc.failed());
    QVERIFY(scriptDialogs().shown.isEmpty());
    QCOMPARE(m_setup.changedTemplate(), QString());
}

void SpreadsheetTest::cellsOfEveryKind()
{
    Workbook calc;
    QVERIFY(calc.attach());
    QVERIFY(calc.addWorkbook(reportTemplate(QStringLiteral("statistics.xlt"))));
    const QString s = QStringLiteral("таблица");
    QVERIFY(calc.write(QStringLiteral("E1"), QStringLiteral("=1+1")));
    QVERIFY(calc.write(QStringLiteral("E2"), 42));
    QVERIFY(calc.write(QStringLiteral("E3"), QVariant::fromValue(Money::fromText(QStringLiteral("1234.5")))));
    QVERIFY(calc.write(QStringLiteral("E4"), QDate(2016, 3, 5)));
    QVERIFY(calc.write(QStringLiteral("E5"), wallClock(QDate(2016, 3, 5), QTime(14, 0, 7))));
    QVERIFY(calc.write(QStringLiteral("E6"), QVariant()));
    QVERIFY(calc.write(QStringLiteral("E7"), QVariant::fromValue(Money::fromText(QStringLiteral("0.07")))));

    // Text is never read as a formula.
    QCOMPARE(calc.cellValue(s, "E1"), QVariant(QStringLiteral("=1+1")));
    QCOMPARE(calc.cellValue(s, "E2"), QVariant(42.0));
    QCOMPARE(calc.cellValue(s, "E3"), QVariant(1234.5));
    QCOMPARE(calc.cellText(s, "E3"), QStringLiteral("1234,50"));
    QCOMPARE(calc.numberFormat(s, "E3"), QStringLiteral("0,00"));
    QCOMPARE(calc.cellText(s, "E4"), QStringLiteral("05.03.2016"));
    QCOMPARE(calc.cellValue(s, "E4"), QVariant(42434.0)); // the spreadsheet's day number
    QCOMPARE(calc.cellText(s, "E5"), QStringLiteral("05.03.2016 14:00:07"));
    QVERIFY(calc.cellValue(s, "E6").isNull());
    QCOMPARE(calc.cellText(s, "E7"), QStringLiteral("0,07"));
    calc.closeWorkbook();
    QVERIFY(!calc.failed());
}

void SpreadsheetTest::blockOfRows()
{
    Workbook calc;
    QVERIFY(calc.attach());
    QVERIFY(calc.addWorkbook(reportTemplate(QStringLiteral("statistics.xlt"))));
    // Rows of unequal length: the short ones end in empty cells; a column of mixed kinds
    // keeps each cell's own format.
    QVector<SheetRow> rows;
    for (int i = 0; i < 500; ++i)
        rows.append({QDate(2016, 1, 1).addDays(i), i, 10});
    rows.append({QStringLiteral("итого"), 3});
    rows.append({wallClock(QDate(2017, 1, 1), QTime(12, 0)), QVariant(), QVariant(), 5});
    QVERIFY(calc.writeRows(QStringLiteral("A4"), rows));
    const QString s = QStringLiteral("таблица");
    QCOMPARE(calc.cellText(s, "A4"), QStringLiteral("01.01.2016"));
    QCOMPARE(calc.cellText(s, "A503"), QStringLiteral("14.05.2017"));
    QCOMPARE(calc.cellValue(s, "B503"), QVariant(499.0));
    QCOMPARE(calc.cellValue(s, "A504"), QVariant(QStringLiteral("итого")));
    QVERIFY(calc.cellValue(s, "C504").isNull());
    QVERIFY(calc.cellValue(s, "D504").isNull());
    QCOMPARE(calc.cellText(s, "A505"), QStringLiteral("01.01.2017 12:00:00"));
    QCOMPARE(calc.cellValue(s, "D505"), QVariant(5.0));
    QVERIFY(calc.cellValue(s, "A506").isNull());
    QVERIFY(calc.writeRows(QStringLiteral("A4"), {})); // nothing to write is no failure
    calc.closeWorkbook();
    QVERIFY(!calc.failed());
}

void SpreadsheetTest::modelRowFormatsPasted()
{
    Workbook calc;
    QVERIFY(calc.attach());
    QVERIFY(calc.addWorkbook(reportTemplate(QStringLiteral("reports/opp1.xlt"))));
    const QString s = QStringLiteral("Журнал");
    QStringList model;
    for (char c = 'A'; c <= 'O'; ++c)
        model << calc.formatSignature(s, QLatin1Char(c) + QStringLiteral("4"));
    QVERIFY(calc.copyRowFormats(4, 15));
    QVector<SheetRow> rows;
    for (int i = 0; i < 30; ++i)
        rows.append({i + 1, QStringLiteral("N%1").arg(i), wallClock(QDate(2016, 3, 1), QTime(14, 0)),
                     QDate(2016, 3, 20), QVariant(), QVariant(), QStringLiteral("ИВАНОВ ИВАН ИВАНОВИЧ"), 19});
    QVERIFY(calc.pasteFormats(5, rows.size() - 1));
    QVERIFY(calc.writeRows(QStringLiteral("A4"), rows, Spreadsheet::Formats::Keep));
    calc.endCopyMode();
    for (int row : {4, 5, 33})
        for (char c = 'A'; c <= 'O'; ++c)
            QCOMPARE(QLatin1Char(c) + QString::number(row) + calc.formatSignature(s, QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(row)), QLatin1Char(c) + QString::number(row) + model[c - 'A']);
    // The model's format wins over the one the value would be written with.
    QCOMPARE(calc.cellText(s, "D5"), QStringLiteral("20.03.2016 00:00:00"));
    QVERIFY(calc.formatSignature(s, "A34") != model[0]);
    QVERIFY(!calc.pasteFormats(5, 1)); // copy mode ended: nothing to paste
    QCOMPARE(scriptDialogs().shown.size(), 1);
    calc.closeWorkbook();
}

void SpreadsheetTest::sheetsAndSelection()
{
    Workbook calc;
    QVERIFY(calc.attach());
    QVERIFY(calc.addWorkbook(reportTemplate(QStringLiteral("rpp.xlt"))));
    QVERIFY(calc.selectSheet(2));
    QCOMPARE(calc.activeSheetName(), QStringLiteral("Путевки"));
    QVERIFY(calc.write(QStringLiteral("B1"), QDate(2016, 3, 1)));
    QVERIFY(calc.selectSheet(QStringLiteral("Типы путевок")));
    QVERIFY(calc.selectCell(QStringLiteral("A4")));
    QCOMPARE(calc.selectedRange(), QStringLiteral("A4"));
    QVERIFY(calc.renameSheet(2, QStringLiteral("Список")));
    QCOMPARE(calc.sheetNames(), (QStringList{"Типы путевок", "Список"}));
    QCOMPARE(calc.cellText(QStringLiteral("Список"), "B1"), QStringLiteral("01.03.2016"));
    QVERIFY(calc.show());
    QVERIFY(calc.windowShown());
    QCOMPARE(calc.activeSheetName(), QStringLiteral("Типы путевок"));
    QCOMPARE(calc.selectedRange(), QStringLiteral("A4")); // not lost as the window opened
    calc.closeWorkbook();
    QVERIFY(!calc.failed());
}

void SpreadsheetTest::chartOnASheetOfItsOwn_data()
{
    QTest::addColumn<ChartType>("type");
    QTest::newRow("columns") << ChartType::Columns;
    QTest::newRow("bars") << ChartType::Bars;
    QTest::newRow("line") << ChartType::Line;
}

void SpreadsheetTest::chartOnASheetOfItsOwn()
{
    QFETCH(ChartType, type);
    Workbook calc;
    QVERIFY(calc.attach());
    QVERIFY(calc.addWorkbook(reportTemplate(QStringLiteral("statistics.xlt"))));
    QVERIFY(calc.write(QStringLiteral("D1"), QStringLiteral("(по всем корпусам)")));
    QVERIFY(calc.writeRows(QStringLiteral("A4"), {{QDate(2016, 3, 1), 5, 10, 50}, {QDate(2016, 3, 2), 7, 10, 70}}));
    QVERIFY(calc.addChartSheet({QStringLiteral("A3:B5"), type, QStringLiteral("A1:D1"), QStringLiteral("Заголовок"),
                                QStringLiteral("даты"), QStringLiteral("люди")}));
    QCOMPARE(calc.sheetNames(), (QStringList{"Диаграмма1", "таблица"}));
    const ChartFacts chart = calc.chartFacts(QStringLiteral("Диаграмма1"));
    QCOMPARE(chart.type, type);
    QCOMPARE(chart.title, QStringLiteral("Заголовок"));
    QCOMPARE(chart.categoryAxisTitle, QStringLiteral("даты"));
    QCOMPARE(chart.valueAxisTitle, QStringLiteral("люди"));
    QVERIFY(!chart.legend);
    QCOMPARE(chart.seriesNames, QStringList{QStringLiteral("Заселенность корпусов (по всем корпусам)")});
    QCOMPARE(chart.seriesRanges, QStringList{QStringLiteral("$таблица.$B$4:$B$5")});
    QCOMPARE(chart.categoriesRange, QStringLiteral("$таблица.$A$4:$A$5"));
    calc.closeWorkbook();
    QVERIFY(!calc.failed());
}

void SpreadsheetTest::failureToldInPlainWords_data()
{
    QTest::addColumn<QString>("pipe");     // empty: the test's Calc
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("told");      // what the box says after the common opening
    QTest::addColumn<QString>("detail");    // what the log says
    QTest::newRow("no template") << QString() << "/nonexistent/statistics.xlt"
                                 << "нет файла шаблона /nonexistent/statistics.xlt"
                                 << "Нет файла шаблона /nonexistent/statistics.xlt";
    QTest::newRow("no Calc") << "stevara_nobody_listens" << reportTemplate(QStringLiteral("statistics.xlt"))
                             << "программа LibreOffice Calc не запускается. Проверьте, что она установлена (пакет "
                                "libreoffice-calc)"
                             << "Не удалось запустить /nonexistent/soffice";
}

// One plain box, after the wait message is gone, and the detail in the log; the steps
// after the failure do nothing.
void SpreadsheetTest::failureToldInPlainWords()
{
    QFETCH(QString, pipe);
    QFETCH(QString, templ);
    QFETCH(QString, told);
    QFETCH(QString, detail);
    const CalcSettings kept = calcSettings();
    if (!pipe.isEmpty())
        calcSettings().pipe = pipe;
    auto *boxes = new WaitWatchingDialogs;
    setDialogs(std::unique_ptr<DialogService>(boxes));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(detail)));
    bool attached = false, added = false, shown = false;
    {
        const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
        Workbook calc;
        attached = calc.attach();
        added = calc.addWorkbook(templ);
        calc.write(QStringLiteral("A1"), 1);
        shown = calc.show();
        QVERIFY(calc.failed());
    }
    calcSettings() = kept;
    QCOMPARE(attached, pipe.isEmpty());
    QVERIFY(!added);
    QVERIFY(!shown);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].title, kAttention);
    QVERIFY2(boxes->shown[0].text.startsWith(QStringLiteral("Не удалось открыть LibreOffice Calc: ") + told),
             qPrintable(boxes->shown[0].text));
    QCOMPARE(boxes->waitShownAtBox, QVector<bool>{false});
}

// A report that failed after its workbook was made leaves no hidden half-made workbook
// behind in Calc.
void SpreadsheetTest::failedWorkbookClosed()
{
    Workbook watcher;
    QVERIFY(watcher.attach());
    const int before = watcher.workbookCount();
    {
        Workbook calc;
        QVERIFY(calc.attach());
        QVERIFY(calc.addWorkbook(reportTemplate(QStringLiteral("statistics.xlt"))));
        QCOMPARE(watcher.workbookCount(), before + 1);
        QVERIFY(!calc.write(QStringLiteral("no such cell"), 1));
    }
    QCOMPARE(watcher.workbookCount(), before);
    QCOMPARE(scriptDialogs().shown.size(), 1);
}

// The Calc the program starts: in the background when a report window opens, found by the
// press that follows (no second one), and stopped when the program ends unless it shows a
// workbook.
void SpreadsheetTest::calcStartedForReportsAndStoppedWhenIdle()
{
    const CalcSettings kept = calcSettings();
    const QByteArray display = qgetenv("DISPLAY");
    QTemporaryDir profile;
    ShownCalc::writeProfile(profile.path());
    const QString pipe = QStringLiteral("stevara_started_%1").arg(QCoreApplication::applicationPid());
    calcSettings().pipe = pipe;
    calcSettings().program = QStringLiteral(STEVARA_LIBREOFFICE_PROGRAM "/soffice");
    calcSettings().arguments = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString()};
    qputenv("DISPLAY", m_setup.display().toUtf8());

    // Idle: stopped with the program, even while it is still starting.
    prestartCalc();
    stopIdleCalc();
    QTRY_VERIFY_WITH_TIMEOUT(!calcRunsOn(pipe), 30000);

    prestartCalc();
    {
        Workbook calc;
        QVERIFY(calc.attach());
        QVERIFY(calc.addWorkbook(reportTemplate(QStringLiteral("rpp.xlt"))));
        QVERIFY(calc.show());
        QVERIFY(calc.windowShown());
        QCOMPARE(calc.workbookCount(), 1); // one Calc: the press found the one on its way
        stopIdleCalc();
        // It shows the clerk's workbook: it stays.
        QCOMPARE(calc.workbookCount(), 1);
        calc.closeWorkbook();
    }
    stopIdleCalc();
    QTRY_VERIFY_WITH_TIMEOUT(!calcRunsOn(pipe), 30000);

    calcSettings() = kept;
    qputenv("DISPLAY", display);
    QVERIFY(scriptDialogs().shown.isEmpty());
}

QTEST_MAIN(SpreadsheetTest)
#include "test_spreadsheet.moc"
