/*
 * Reads a workbook back through LibreOffice's UNO interfaces so that its contents can be compared
 * with expected values. Each method sets up an empty or false result and hands step() a lambda,
 * which receives the live document, controller and desktop as CalcObjects and fills the result in.
 * A lambda that does not run or throws early therefore leaves that starting value to be returned,
 * so an empty answer alone does not prove that the workbook holds nothing. The queries go through
 * query<>() and property(), as most UNO objects show each of their abilities on a separate
 * interface.
 */
#include "workbook.h"

#include "reports/spreadsheetuno.h"

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/chart2/AxisType.hpp>
#include <com/sun/star/chart2/XAxis.hpp>
#include <com/sun/star/chart2/XChartDocument.hpp>
#include <com/sun/star/chart2/XChartTypeContainer.hpp>
#include <com/sun/star/chart2/XCoordinateSystem.hpp>
#include <com/sun/star/chart2/XCoordinateSystemContainer.hpp>
#include <com/sun/star/chart2/XDataSeriesContainer.hpp>
#include <com/sun/star/chart2/XDiagram.hpp>
#include <com/sun/star/chart2/data/XDataSource.hpp>
#include <com/sun/star/chart2/data/XLabeledDataSequence.hpp>
#include <com/sun/star/chart2/data/XTextualDataSequence.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XTableChart.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

using namespace com::sun::star;
using rtl::OUString;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;

namespace {
// A property value as text, for comparing cells' formats.
QString anyText(const Any &value)
{
    switch (value.getValueTypeClass()) {
    case uno::TypeClass_STRING: return qs(value.get<OUString>());
    case uno::TypeClass_BOOLEAN: return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    case uno::TypeClass_FLOAT:
    case uno::TypeClass_DOUBLE: return QString::number(value.get<double>());
    // An Any does not extract an enum into an integer type, so the stored 32-bit value is read
    // directly: an italic CharPosture, FontSlant_ITALIC, gives "2".
    case uno::TypeClass_ENUM: return QString::number(*static_cast<const sal_Int32 *>(value.getValue()));
    default: break;
    }
    // Integers of any width widen to 64 bits here. Other types give only their type name, which
    // says nothing of the content, so structs such as borders need their own formatting, as
    // formatSignature() does.
    sal_Int64 number = 0;
    return (value >>= number) ? QString::number(number) : qs(value.getValueTypeName());
}
} // namespace

QString Workbook::activeSheetName() const
{
    QString name;
    step(QStringLiteral("Чтение активного листа"), [&](const CalcObjects &o) {
        // Which sheet is active belongs to the view, hence the controller and not the document;
        // the sheet's name is then reached through XNamed.
        name = qs(query<container::XNamed>(query<sheet::XSpreadsheetView>(o.controller())->getActiveSheet())->getName());
    });
    return name;
}

QString Workbook::selectedRange() const
{
    QString range;
    step(QStringLiteral("Чтение выделения"), [&](const CalcObjects &o) {
        Reference<uno::XInterface> selection(query<view::XSelectionSupplier>(o.controller())->getSelection(), UNO_QUERY);
        // "$таблица.$A$4" or "$таблица.$A$4:$B$5": the cells without the sheet and the "$".
        QString name = qs(property(selection, "AbsoluteName").get<OUString>());
        // The last dot ends the sheet part even when the sheet's name has a dot of its own:
        // "$'a.b'.$B$2:$C$3" becomes "$B$2:$C$3" and then "B2:C3". With no dot, lastIndexOf gives
        // -1 and the whole text is kept.
        name = name.mid(name.lastIndexOf(u'.') + 1).remove(u'$');
        if (const qsizetype colon = name.indexOf(u':'); colon > 0) {
            const QString end = name.mid(colon + 1);
            name = name.left(colon) + u':' + end.mid(end.lastIndexOf(u'.') + 1);
        }
        // Assigned last, so that an exception above leaves the result empty and not half cut.
        range = name;
    });
    return range;
}

bool Workbook::hasLocation() const
{
    bool located = false;
    // False is also the starting value, so it tells an unstored document only when the step itself
    // succeeded.
    step(QStringLiteral("Чтение места книги"), [&](const CalcObjects &o) {
        located = query<frame::XStorable>(o.document)->hasLocation();
    });
    return located;
}

bool Workbook::windowShown() const
{
    bool shown = false;
    step(QStringLiteral("Чтение окна книги"), [&](const CalcObjects &o) {
        // The frame returns its window as XWindow, which has no getter for visibility; XWindow2
        // adds isVisible().
        shown = query<awt::XWindow2>(o.controller()->getFrame()->getContainerWindow())->isVisible();
    });
    return shown;
}

int Workbook::workbookCount() const
{
    int count = 0;
    step(QStringLiteral("Чтение открытых книг"), [&](const CalcObjects &o) {
        // Without a desktop the count would come out as a believable 0, so the step is made to
        // fail instead.
        if (!o.desktop.is())
            throw uno::RuntimeException(ou(QStringLiteral("Нет подключения к LibreOffice Calc")));
        Reference<container::XEnumeration> all = o.desktop->getComponents()->createEnumeration();
        // The desktop lists components of every kind, and the query for XSpreadsheetDocument comes
        // back empty for the others: two workbooks and a text document count as 2.
        while (all->hasMoreElements())
            if (Reference<sheet::XSpreadsheetDocument>(all->nextElement(), UNO_QUERY).is())
                ++count;
    });
    return count;
}

QVariant Workbook::cellValue(const QString &sheet, const QString &cell) const
{
    QVariant value;
    step(QStringLiteral("Чтение ячейки %1!%2").arg(sheet, cell), [&](const CalcObjects &o) {
        // The position is relative to the range, so for a block such as "B2:C3" this is its top
        // left cell, B2.
        Reference<table::XCell> c = o.range(o.sheetNamed(sheet), cell)->getCellByPosition(0, 0);
        // A date is a VALUE cell and comes back as its serial day number. A formula cell gives the
        // formula's text, "=A1+A2", and not the computed result. An empty cell falls to the
        // default and keeps the null QVariant.
        switch (c->getType()) {
        case table::CellContentType_VALUE: value = c->getValue(); break;
        case table::CellContentType_TEXT: value = qs(query<text::XText>(c)->getString()); break;
        case table::CellContentType_FORMULA: value = qs(c->getFormula()); break;
        default: break;
        }
    });
    return value;
}

QString Workbook::numberFormat(const QString &sheet, const QString &cell) const
{
    QString code;
    step(QStringLiteral("Чтение формата %1!%2").arg(sheet, cell), [&](const CalcObjects &o) {
        Reference<table::XCellRange> c = o.range(o.sheetNamed(sheet), cell);
        // The key is an index into this document's own table of formats and means nothing in
        // another document, so it is resolved to the format code, which can be compared across
        // workbooks.
        const sal_Int32 key = property(c, "NumberFormat").get<sal_Int32>();
        Reference<util::XNumberFormats> formats = query<util::XNumberFormatsSupplier>(o.document)->getNumberFormats();
        code = qs(property(formats->getByKey(key), "FormatString").get<OUString>());
    });
    return code;
}

QString Workbook::formatSignature(const QString &sheet, const QString &cell) const
{
    // numberFormat() runs a step of its own, finished before the next one starts. The parts are
    // added in a fixed order, so equal formats give equal texts, such as
    // "0.00;CellStyle=Default;CharHeight=10;...".
    QStringList parts{numberFormat(sheet, cell)};
    step(QStringLiteral("Чтение форматов %1!%2").arg(sheet, cell), [&](const CalcObjects &o) {
        Reference<table::XCellRange> c = o.range(o.sheetNamed(sheet), cell);
        for (const char *name : {"CellStyle", "CharHeight", "CharWeight", "CharPosture", "CharFontName", "CellBackColor",
                                 "IsTextWrapped", "HoriJustify", "VertJustify"})
            parts << QLatin1String(name) + u'=' + anyText(property(c, name));
        // Borders are structs, for which anyText() would give the type name alone. The outer
        // width, in hundredths of a millimetre, and the colour are written out: a black line of
        // 0.35 mm on top gives "TopBorder=35/0".
        for (const char *name : {"TopBorder", "BottomBorder", "LeftBorder", "RightBorder"}) {
            const table::BorderLine line = property(c, name).get<table::BorderLine>();
            parts << QStringLiteral("%1=%2/%3").arg(QLatin1String(name)).arg(line.OuterLineWidth).arg(line.Color);
        }
    });
    return parts.join(u';');
}

ChartFacts Workbook::chartFacts(const QString &sheet) const
{
    ChartFacts facts;
    step(QStringLiteral("Чтение диаграммы листа %1").arg(sheet), [&](const CalcObjects &o) {
        Reference<table::XTableCharts> charts = query<table::XTableChartsSupplier>(o.sheetNamed(sheet))->getCharts();
        const Sequence<OUString> names = charts->getElementNames();
        // Only the first chart of the sheet is read. The check has to come before names[0], which
        // needs at least one element.
        if (!names.hasElements())
            throw uno::RuntimeException(ou(QStringLiteral("На листе нет диаграммы")));
        Reference<uno::XInterface> embedded =
            query<document::XEmbeddedObjectSupplier>(charts->getByName(names[0]).get<Reference<uno::XInterface>>())
                ->getEmbeddedObject();
        // The same embedded object is read through two interfaces: the older chart API here for
        // type, titles, legend and axis settings, and the chart2 model below for the scale, the
        // categories and the series.
        Reference<chart::XChartDocument> chart = query<chart::XChartDocument>(embedded);
        Reference<chart::XDiagram> diagram = chart->getDiagram();
        // Columns and horizontal bars share one diagram type and differ in the Vertical property,
        // where true means horizontal bars. Any diagram other than a line one is taken to be of
        // this kind.
        if (diagram->getDiagramType() == "com.sun.star.chart.LineDiagram")
            facts.type = ChartType::Line;
        else
            facts.type = property(diagram, "Vertical").get<bool>() ? ChartType::Bars : ChartType::Columns;
        facts.title = qs(property(chart->getTitle(), "String").get<OUString>());
        facts.categoryAxisTitle = qs(property(query<chart::XAxisXSupplier>(diagram)->getXAxisTitle(), "String").get<OUString>());
        facts.valueAxisTitle = qs(property(query<chart::XAxisYSupplier>(diagram)->getYAxisTitle(), "String").get<OUString>());
        facts.legend = property(chart, "HasLegend").get<bool>();

        Reference<chart2::XChartDocument> model = query<chart2::XChartDocument>(embedded);
        Reference<chart2::XCoordinateSystemContainer> systems = query<chart2::XCoordinateSystemContainer>(model->getFirstDiagram());
        Reference<chart2::XCoordinateSystem> system = systems->getCoordinateSystems()[0];
        // Dimension 0 is the category axis and index 0 its main axis. The scale data is used
        // twice: for the axis type here and for the categories further down.
        const chart2::ScaleData scale = system->getAxisByDimension(0, 0)->getScaleData();
        facts.dateAxis = scale.AxisType == chart2::AxisType::DATE;
        Reference<uno::XInterface> values = query<chart::XAxisYSupplier>(diagram)->getYAxis();
        // An automatic step leaves valueStep at 0. A fixed one loses its fraction in the
        // conversion: 2.5 is reported as 2.
        if (!property(values, "AutoStepMain").get<bool>())
            facts.valueStep = int(property(values, "StepMain").get<double>());
        // TextRotation is in hundredths of a degree, so 4500 becomes 45.0.
        facts.labelRotation = property(query<chart::XAxisXSupplier>(diagram)->getXAxis(), "TextRotation").get<sal_Int32>() / 100.0;
        // A chart may have no categories, or categories without values; both references are tested
        // before use, and the range and labels then stay empty.
        if (scale.Categories.is() && scale.Categories->getValues().is()) {
            facts.categoriesRange = qs(scale.Categories->getValues()->getSourceRangeRepresentation());
            for (const OUString &text : query<chart2::data::XTextualDataSequence>(scale.Categories->getValues())->getTextualData())
                facts.categories << qs(text);
        }
        Reference<chart2::XChartTypeContainer> types = query<chart2::XChartTypeContainer>(system);
        for (const auto &type : types->getChartTypes())
            for (const auto &series : query<chart2::XDataSeriesContainer>(type)->getDataSeries())
                for (const auto &sequence : query<chart2::data::XDataSource>(series)->getDataSequences()) {
                    // Every data sequence adds one name and one range, even when it has no label,
                    // so seriesNames and seriesRanges keep matching indexes. A label spread over
                    // several cells is joined with spaces and its empty cells are skipped: "2024",
                    // "", "план" gives "2024 план".
                    QStringList label;
                    if (sequence->getLabel().is())
                        for (const OUString &text : query<chart2::data::XTextualDataSequence>(sequence->getLabel())->getTextualData())
                            if (!text.isEmpty())
                                label << qs(text);
                    facts.seriesNames << label.join(u' ');
                    facts.seriesRanges << qs(sequence->getValues()->getSourceRangeRepresentation());
                }
    });
    return facts;
}

void Workbook::closeWorkbook()
{
    step(QStringLiteral("Закрытие рабочей книги"), [&](const CalcObjects &o) {
        // close(true) hands over ownership: if a listener vetoes the closing, it becomes
        // responsible for closing the document later. No question about unsaved changes is asked
        // on this path.
        if (o.document.is())
            query<util::XCloseable>(o.document)->close(true);
    });
}
