#pragma once
// A Spreadsheet whose workbook the tests read back: what a report made, its sheets, cells,
// formats and chart, and the workbook closed unsaved at the end. Each read is a step of the
// spreadsheet layer: once one fails, the others read nothing.

#include "reports/spreadsheet.h"

struct ChartFacts {
    ChartType type = ChartType::Columns;
    QString title;
    QString categoryAxisTitle;
    QString valueAxisTitle;
    bool legend = true;
    QStringList seriesNames;
    QStringList seriesRanges;   // each series' values, as Calc names the range
    QString categoriesRange;
    QStringList categories;          // the category labels
    bool dateAxis = false;           // the categories taken as dates on a time scale
    int valueStep = 0;               // 0: automatic
    double labelRotation = 0;        // of the category labels, in degrees
};

class Workbook : public Spreadsheet {
public:
    QString activeSheetName() const;
    QString selectedRange() const;          // "A4", "B2:C3"
    bool hasLocation() const;               // false: untitled, never stored
    bool windowShown() const;               // the workbook's window is visible
    int workbookCount() const;              // the workbooks open in the attached Calc
    QVariant cellValue(const QString &sheet, const QString &cell) const; // text or double; null when empty
    QString numberFormat(const QString &sheet, const QString &cell) const;
    // The cell's formats in one comparable text (number format, style, font, borders, ...).
    QString formatSignature(const QString &sheet, const QString &cell) const;
    ChartFacts chartFacts(const QString &sheet) const;
    // Closes the workbook unsaved.
    void closeWorkbook();
};
