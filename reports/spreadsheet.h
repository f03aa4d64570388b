#pragma once
// The spreadsheet application the reports fill: LibreOffice Calc, driven through its UNO
// interface. A report attaches to a running Calc (or starts one), adds a workbook from a
// template as an untitled document, writes its cells, perhaps adds a chart, shows the
// workbook and lets go; the workbook stays open and unsaved for the clerk.
//
// Every step returns false once anything has failed. The first failure (no Calc, a
// missing template, a call Calc refused, Calc gone) is told to the clerk in one plain box,
// "Не удалось открыть LibreOffice Calc: ...", after the wait message is gone, with the
// technical detail in ErrLog's log; the steps after it do nothing, so a report never shows
// a second box for the same fault nor a half-made workbook as done. The next report tries
// again (and starts Calc again if it has gone).
//
// Cells are named as in the sheet ("D1"); rows and sheets are counted from 1. Values:
// QString text (never read as a formula), whole and real numbers, Money (a number from
// its decimal text, shown with 0,00), QDate (dd.mm.yyyy), QDateTime (dd.mm.yyyy hh:mm:ss);
// a null QVariant leaves the cell empty. Numbers, dates and moments are shown in the
// Russian locale, whatever the locale of the machine or of a Calc already running.

#include "core/dialogs.h" // the wait message of the reports

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <source_location>

// Where Calc is found: the program that starts it and the pipe through which the program
// attaches. A Calc the program starts opens its windows on the program's own display, in
// Russian. Tests point these at a Calc of their own.
struct CalcSettings {
    QString program;          // LibreOffice's soffice
    QString pipe;             // the name of the pipe Calc accepts connections on
    QStringList arguments;    // more arguments for a Calc the program starts
    int startSeconds = 60;    // how long a starting Calc may take to answer
};
CalcSettings &calcSettings();
// The environment a Calc is started in: the program's own (its display among it), with the
// Russian language and locale.
QProcessEnvironment calcEnvironment();

// Starts Calc in the background when none answers on the pipe, so that the first report
// finds it ready; returns at once. Report windows call it when they open (never the
// program's start: a clerk who makes no report starts no Calc).
void prestartCalc();
// What the program does with a Calc it started when it ends: a Calc with no workbook open
// is stopped; one that shows a workbook stays for the clerk (and is stopped by a later
// call once the workbooks are closed). Runs when the application quits; tests call it
// themselves.
void stopIdleCalc();

enum class ChartType { Columns, Bars, Line };

struct ChartSpec {
    QString range;           // the data on the current sheet: headings in the first row,
                             // categories in the first column ("A3:B34")
    ChartType type = ChartType::Columns;
    QString seriesName;      // cells of the current sheet whose text names the first series
    QString title;
    QString categoryAxisTitle;
    QString valueAxisTitle;
    int valueStep = 0;       // the value axis' step; 0: Calc's own
    bool verticalLabels = false; // category labels turned upright, so that many days fit
};

using SheetRow = QVector<QVariant>;

struct CalcObjects;

class Spreadsheet {
public:
    Spreadsheet();
    ~Spreadsheet();
    Spreadsheet(const Spreadsheet &) = delete;
    Spreadsheet &operator=(const Spreadsheet &) = delete;

    // Attaches to the Calc of calcSettings(), starting one when none answers.
    bool attach();
    // A new untitled workbook made from the template file; its active sheet is current.
    bool addWorkbook(const QString &templatePath);
    bool selectSheet(int index);
    bool selectSheet(const QString &name);
    bool write(const QString &cell, const QVariant &value);
    // Rows of cells from `topLeft` on, in one call to Calc. Dates, moments and money get
    // their number formats unless the rows keep the formats they have (pasted ones).
    enum class Formats { ByValue, Keep };
    bool writeRows(const QString &topLeft, const QVector<SheetRow> &rows, Formats formats = Formats::ByValue);
    // Copy mode: copies a model row of the current sheet (columns 1 to `columns`); pasteFormats
    // gives rows the model row's formats, before they are written with Formats::Keep (the
    // model row's content comes along and is written over; rows left unwritten keep it);
    // endCopyMode forgets the model row.
    bool copyRowFormats(int row, int columns);
    bool pasteFormats(int firstRow, int rowCount);
    void endCopyMode();
    bool renameSheet(int index, const QString &name);
    // A chart of a range of the current sheet on a sheet of its own, placed first.
    bool addChartSheet(const ChartSpec &chart);
    // Fits the height of rows of the current sheet to their wrapped texts (once, after the
    // writes: fitting at every write costs seconds).
    bool fitRows(int firstRow, int rowCount);
    bool selectCell(const QString &cell);
    // Makes Calc visible with the workbook in front, on the current sheet, the selected
    // cell kept.
    bool show();
    // Lets go of Calc; the workbook stays open, unless a step failed: a half-made workbook
    // is closed, never left hidden in Calc.
    void release();

    bool failed() const;

    // The sheets' names, and a cell's text as shown.
    QStringList sheetNames() const;
    QString cellText(const QString &sheet, const QString &cell) const;

    // A step of a unit compiled against the UNO headers (reports/spreadsheetuno.h) on the
    // attached Calc and its workbook: run and failed as every step here.
    bool step(const QString &what, const std::function<void(const CalcObjects &)> &f,
              std::source_location where = std::source_location::current()) const;

private:
    struct Uno;
    std::unique_ptr<Uno> m;
};
