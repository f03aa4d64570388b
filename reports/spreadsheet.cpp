#include "reports/spreadsheet.h"
#include "reports/spreadsheetuno.h"

#include "core/dialogs.h"
#include "core/errlog.h"
#include "core/money.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <rtl/bootstrap.hxx>

#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/chart/XAxisXSupplier.hpp>
#include <com/sun/star/chart/XAxisYSupplier.hpp>
#include <com/sun/star/chart/XChartDocument.hpp>
#include <com/sun/star/chart/XDiagram.hpp>
#include <com/sun/star/chart2/AxisType.hpp>
#include <com/sun/star/chart2/XChartDocument.hpp>
#include <com/sun/star/chart2/XAxis.hpp>
#include <com/sun/star/chart2/XChartTypeContainer.hpp>
#include <com/sun/star/chart2/XCoordinateSystem.hpp>
#include <com/sun/star/chart2/XCoordinateSystemContainer.hpp>
#include <com/sun/star/chart2/XDataSeriesContainer.hpp>
#include <com/sun/star/chart2/XDiagram.hpp>
#include <com/sun/star/chart2/data/XDataProvider.hpp>
#include <com/sun/star/chart2/data/XDataSource.hpp>
#include <com/sun/star/chart2/data/XLabeledDataSequence.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableChart.hpp>
#include <com/sun/star/table/XTableCharts.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/Date.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <utility>
#include <optional>
#include <source_location>

using namespace com::sun::star;
using rtl::OUString;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

CalcSettings &calcSettings()
{
    static CalcSettings settings{QStringLiteral(STEVARA_LIBREOFFICE_PROGRAM "/soffice"),
                                 QStringLiteral("stevara_calc_%1").arg(getuid()), {}, 60};
    return settings;
}

QProcessEnvironment calcEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Calc takes its menus' language and its locale (decimal comma, dates) from these.
    for (const QString &name : environment.keys())
        if (name.startsWith(QLatin1String("LC_")))
            environment.remove(name);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ru"));
    return environment;
}

namespace {
void setProperty(const Reference<uno::XInterface> &object, const char *name, const Any &value)
{
    query<beans::XPropertySet>(object)->setPropertyValue(OUString::createFromAscii(name), value);
}

lang::Locale locale(const char *language, const char *country)
{
    lang::Locale l;
    l.Language = OUString::createFromAscii(language);
    l.Country = OUString::createFromAscii(country);
    return l;
}

beans::PropertyValue namedValue(const char *name, const Any &value)
{
    beans::PropertyValue v;
    v.Name = OUString::createFromAscii(name);
    v.Value = value;
    return v;
}

// The process's own UNO environment, made once, from LibreOffice's bootstrap file.
Reference<uno::XComponentContext> localContext()
{
    static Reference<uno::XComponentContext> context = [] {
        // A Calc that quits or dies while the bridge writes to it must fail the step, not
        // end the program: a write to its closed pipe would otherwise raise SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        rtl::Bootstrap::set(OUString::createFromAscii("URE_BOOTSTRAP"),
                            ou(QStringLiteral("vnd.sun.star.pathname:" STEVARA_LIBREOFFICE_PROGRAM "/fundamentalrc")));
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

// A step's failure as the clerk reads it, with the technical detail for the log.
struct CalcFault {
    QString clerk;
    QString detail;
};

const QString kNoCalc = QStringLiteral("программа LibreOffice Calc не запускается. Проверьте, что она установлена "
                                       "(пакет libreoffice-calc), и нажмите кнопку еще раз.");
const QString kCalcGone = QStringLiteral("LibreOffice Calc закрылся, не закончив отчет. Нажмите кнопку еще раз: "
                                         "программа запустит его снова.");

QString refusedStep(const QString &what)
{
    return QStringLiteral("LibreOffice Calc не выполнил шаг «%1». Нажмите кнопку еще раз; если ошибка повторится, "
                          "закройте все окна LibreOffice и попробуйте снова.")
        .arg(what);
}

// A Calc this program started, so that the program neither starts a second one while the
// first is on its way nor leaves an idle one behind.
struct StartedCalc {
    qint64 pid = 0;
    QString pipe;
};
std::optional<StartedCalc> &startedCalc()
{
    static std::optional<StartedCalc> started;
    return started;
}

// The socket a Calc listens on for the pipe, once it takes connections.
QString pipeSocket(const QString &pipe)
{
    return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(pipe);
}

// True while a Calc this program started for the pipe runs.
bool calcStarting(const QString &pipe)
{
    const std::optional<StartedCalc> &started = startedCalc();
    return started && started->pipe == pipe && ::kill(pid_t(started->pid), 0) == 0;
}

bool startCalc(const CalcSettings &settings)
{
    QProcess calc;
    calc.setProgram(settings.program);
    calc.setArguments(settings.arguments + QStringList{QStringLiteral("--accept=pipe,name=%1;urp;").arg(settings.pipe),
                                                       QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                                       QStringLiteral("--nodefault")});
    calc.setProcessEnvironment(calcEnvironment());
    calc.setStandardOutputFile(QProcess::nullDevice());
    calc.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!calc.startDetached(&pid))
        return false;
    startedCalc() = StartedCalc{pid, settings.pipe};
    static const bool stopsAtQuit = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &stopIdleCalc);
        return true;
    }();
    Q_UNUSED(stopsAtQuit);
    return true;
}

// The Calc answering on the pipe, or none.
Reference<uno::XInterface> resolveCalc(const Reference<bridge::XUnoUrlResolver> &resolver, const QString &pipe)
{
    if (!QFileInfo::exists(pipeSocket(pipe)))
        return {};
    try {
        return resolver->resolve(ou(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)));
    } catch (const connection::NoConnectException &) {
        return {}; // the socket of a Calc gone, or of one not yet listening
    }
}

// The number formats cells are written with.
enum class Kind { Plain, Money, Date, Moment };

const char *formatCode(Kind kind)
{
    switch (kind) {
    case Kind::Money: return "0.00";
    case Kind::Date: return "DD.MM.YYYY";
    case Kind::Moment: return "DD.MM.YYYY HH:MM:SS";
    case Kind::Plain: break;
    }
    return "";
}
} // namespace

struct Spreadsheet::Uno : CalcObjects {
    QDate nullDate;                       // the workbook's day 0
    QHash<int, sal_Int32> formatKeys;
    std::optional<table::CellRangeAddress> copiedRow; // the model row of copy mode
    QString selectedCell;                 // the cell a report selected, on the current sheet
    bool failed = false;

    // Runs one step unless an earlier one failed. A fault of Calc or of the bridge fails the
    // step: the clerk is told in plain words, ErrLog's log takes the detail.
    template <class F>
    bool step(const QString &what, F &&f, std::source_location where = std::source_location::current())
    {
        if (failed)
            return false;
        try {
            f();
            return true;
        } catch (const CalcFault &e) {
            fail(what, e.clerk, e.detail, where);
        } catch (const lang::DisposedException &e) {
            fail(what, kCalcGone, QStringLiteral("DisposedException: ") + qs(e.Message), where);
        } catch (const uno::RuntimeException &e) {
            // The bridge of a Calc that died answers every call so.
            const QString type = qs(cppu::getCaughtException().getValueTypeName());
            fail(what, e.Message.indexOf("bridge") >= 0 ? kCalcGone : refusedStep(what), type + QStringLiteral(": ") + qs(e.Message), where);
        } catch (const uno::Exception &e) {
            fail(what, refusedStep(what), qs(cppu::getCaughtException().getValueTypeName()) + QStringLiteral(": ") + qs(e.Message),
                 where);
        } catch (const cppu::BootstrapException &e) {
            fail(what, kNoCalc, qs(e.getMessage()), where);
        } catch (const std::exception &e) {
            fail(what, refusedStep(what), QString::fromLocal8Bit(e.what()), where);
        }
        return false;
    }

    void fail(const QString &what, const QString &clerk, const QString &detail, std::source_location where)
    {
        failed = true;
        errLogDetail(-1, detail, what, int(where.line()), moduleName(QString::fromUtf8(where.function_name())));
        WaitMessage::hideShown();
        dialogs().message(QStringLiteral("Не удалось открыть LibreOffice Calc: ") + clerk, kAttention);
    }

    table::CellRangeAddress address(const Reference<table::XCellRange> &r) const
    {
        return query<sheet::XCellRangeAddressable>(r)->getRangeAddress();
    }

    sal_Int32 formatKey(Kind kind)
    {
        if (auto it = formatKeys.constFind(int(kind)); it != formatKeys.cend())
            return *it;
        Reference<util::XNumberFormats> formats = query<util::XNumberFormatsSupplier>(document)->getNumberFormats();
        // The code is written in English notation and shown in Russian: "0,00".
        const sal_Int32 key = formats->addNewConverted(OUString::createFromAscii(formatCode(kind)), locale("en", "US"),
                                                       locale("ru", "RU"));
        formatKeys.insert(int(kind), key);
        return key;
    }

    // A value as Calc takes it in a data array, and the format it is shown with.
    Any cellValue(const QVariant &value, Kind *kind) const
    {
        *kind = Kind::Plain;
        if (value.isNull() || !value.isValid())
            return Any(OUString());
        if (value.metaType() == QMetaType::fromType<Money>()) {
            *kind = Kind::Money;
            return Any(value.value<Money>().toText().toDouble());
        }
        switch (value.metaType().id()) {
        case QMetaType::QString:
            return Any(ou(value.toString()));
        case QMetaType::QDate:
            *kind = Kind::Date;
            return Any(double(nullDate.daysTo(value.toDate())));
        case QMetaType::QDateTime: {
            *kind = Kind::Moment;
            const QDateTime m = value.toDateTime();
            return Any(double(nullDate.daysTo(m.date())) + m.time().msecsSinceStartOfDay() / 86400000.0);
        }
        default:
            return Any(value.toDouble());
        }
    }

    void applyFormat(const Reference<table::XCellRange> &cells, Kind kind)
    {
        if (kind != Kind::Plain)
            setProperty(cells, "NumberFormat", Any(formatKey(kind)));
    }
};

Spreadsheet::Spreadsheet() : m(std::make_unique<Uno>()) {}

Spreadsheet::~Spreadsheet()
{
    release();
}

bool Spreadsheet::failed() const
{
    return m->failed;
}

bool Spreadsheet::attach()
{
    const CalcSettings &settings = calcSettings();
    return m->step(QStringLiteral("Подключение к LibreOffice Calc (%1)").arg(settings.pipe), [&] {
        Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(localContext());
        Reference<uno::XInterface> remote = resolveCalc(resolver, settings.pipe);
        if (!remote.is()) {
            // None answers: start one (unless the one started in the background is still on
            // its way), then wait for its pipe.
            if (!calcStarting(settings.pipe) && !startCalc(settings))
                throw CalcFault{kNoCalc, QStringLiteral("Не удалось запустить ") + settings.program};
            QDeadlineTimer deadline(settings.startSeconds * 1000);
            while (!(remote = resolveCalc(resolver, settings.pipe)).is()) {
                if (!calcStarting(settings.pipe))
                    throw CalcFault{kNoCalc, settings.program + QStringLiteral(" закончил работу, не открыв канал ") +
                                                 settings.pipe};
                if (deadline.hasExpired())
                    throw CalcFault{kNoCalc, settings.program + QStringLiteral(" не ответил за %1 с").arg(settings.startSeconds)};
                QThread::msleep(10);
                QCoreApplication::processEvents();
            }
        }
        m->remote = query<uno::XComponentContext>(remote);
        m->desktop = frame::Desktop::create(m->remote);
    });
}

void prestartCalc()
{
    const CalcSettings &settings = calcSettings();
    if (calcStarting(settings.pipe))
        return;
    // A socket left by a Calc that died answers nobody: start one then too.
    try {
        if (resolveCalc(bridge::UnoUrlResolver::create(localContext()), settings.pipe).is())
            return;
    } catch (const uno::Exception &) {
        // No UNO here at all: the press will tell the clerk.
        return;
    }
    startCalc(settings);
}

void stopIdleCalc()
{
    const std::optional<StartedCalc> started = startedCalc();
    if (!started || ::kill(pid_t(started->pid), 0) != 0) {
        startedCalc().reset();
        return;
    }
    try {
        Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(localContext());
        // One started a moment ago may not answer yet.
        Reference<uno::XInterface> remote = resolveCalc(resolver, started->pipe);
        for (int i = 0; !remote.is() && i < 500 && ::kill(pid_t(started->pid), 0) == 0; ++i) {
            QThread::msleep(10);
            remote = resolveCalc(resolver, started->pipe);
        }
        if (remote.is()) {
            Reference<frame::XDesktop2> desktop = frame::Desktop::create(query<uno::XComponentContext>(remote));
            if (desktop->getComponents()->createEnumeration()->hasMoreElements())
                return; // it shows the clerk's workbook
            startedCalc().reset();
            desktop->terminate();
            return;
        }
    } catch (const uno::Exception &) {
        // A Calc that quits as it answers ends the bridge with it.
        startedCalc().reset();
        return;
    }
    startedCalc().reset();
    ::kill(pid_t(started->pid), SIGTERM);
}

bool Spreadsheet::addWorkbook(const QString &templatePath)
{
    const QString path = QFileInfo(templatePath).absoluteFilePath();
    return m->step(QStringLiteral("Рабочая книга из шаблона %1").arg(path), [&] {
        if (!m->desktop.is())
            throw uno::RuntimeException(ou(QStringLiteral("Нет подключения к LibreOffice Calc")));
        if (!QFileInfo(path).isFile())
            throw CalcFault{QStringLiteral("нет файла шаблона %1. Переустановите программу или сообщите администратору.").arg(path),
                            QStringLiteral("Нет файла шаблона ") + path};
        // As a template: the workbook is untitled and the template file is never written.
        // Hidden while it is filled (no repaint per write); show() makes it visible.
        const beans::PropertyValue options[] = {namedValue("AsTemplate", Any(true)), namedValue("Hidden", Any(true))};
        const Sequence<beans::PropertyValue> arguments(options, 2);
        const OUString url = ou(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        Reference<lang::XComponent> document = m->desktop->loadComponentFromURL(url, OUString::createFromAscii("_blank"), 0, arguments);
        if (!query<sheet::XSpreadsheetDocument>(document).is())
            throw uno::RuntimeException(ou(QStringLiteral("Шаблон не открылся как таблица: ") + path));
        m->document = document;
        // Row heights are not fitted to each write: fitting the wrapped cells of a month's
        // rows costs seconds. The rows keep the height they have.
        setProperty(document, "IsAdjustHeightEnabled", Any(false));
        m->formatKeys.clear();
        m->copiedRow.reset();
        m->selectedCell.clear();
        const util::Date day0 = property(document, "NullDate").get<util::Date>();
        m->nullDate = QDate(day0.Year, day0.Month, day0.Day);
        m->sheet = query<sheet::XSpreadsheetView>(m->controller())->getActiveSheet();
    });
}

bool Spreadsheet::selectSheet(int index)
{
    return m->step(QStringLiteral("Выбор листа %1").arg(index), [&] {
        m->sheet = m->sheetAt(index);
        query<sheet::XSpreadsheetView>(m->controller())->setActiveSheet(m->sheet);
    });
}

bool Spreadsheet::selectSheet(const QString &name)
{
    return m->step(QStringLiteral("Выбор листа %1").arg(name), [&] {
        m->sheet = m->sheetNamed(name);
        query<sheet::XSpreadsheetView>(m->controller())->setActiveSheet(m->sheet);
    });
}

bool Spreadsheet::write(const QString &cell, const QVariant &value)
{
    return writeRows(cell, {{value}});
}

bool Spreadsheet::writeRows(const QString &topLeft, const QVector<SheetRow> &rows, Formats formats)
{
    return m->step(QStringLiteral("Запись ячеек с %1").arg(topLeft), [&] {
        qsizetype width = 0;
        for (const SheetRow &row : rows)
            width = std::max(width, row.size());
        if (rows.isEmpty() || width == 0)
            return;
        const table::CellRangeAddress at = m->address(m->range(m->sheet, topLeft));
        Sequence<Sequence<Any>> data(rows.size());
        auto *dataRows = data.getArray();
        QVector<QVector<Kind>> kinds(width, QVector<Kind>(rows.size(), Kind::Plain));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            Sequence<Any> line(width);
            auto *cells = line.getArray();
            for (qsizetype c = 0; c < width; ++c)
                cells[c] = c < rows[r].size() ? m->cellValue(rows[r][c], &kinds[c][r]) : Any(OUString());
            dataRows[r] = line;
        }
        Reference<table::XCellRange> block = m->sheet->getCellRangeByPosition(
            at.StartColumn, at.StartRow, at.StartColumn + sal_Int32(width) - 1, at.StartRow + sal_Int32(rows.size()) - 1);
        query<sheet::XCellRangeData>(block)->setDataArray(data);
        if (formats == Formats::Keep)
            return;
        // Number formats by runs of a column, not cell by cell.
        for (qsizetype c = 0; c < width; ++c) {
            qsizetype start = 0;
            for (qsizetype r = 1; r <= rows.size(); ++r) {
                if (r < rows.size() && kinds[c][r] == kinds[c][start])
                    continue;
                m->applyFormat(block->getCellRangeByPosition(sal_Int32(c), sal_Int32(start), sal_Int32(c), sal_Int32(r - 1)),
                               kinds[c][start]);
                start = r;
            }
        }
    });
}

bool Spreadsheet::copyRowFormats(int row, int columns)
{
    return m->step(QStringLiteral("Копирование форматов строки %1").arg(row), [&] {
        if (!m->sheet.is())
            throw uno::RuntimeException(ou(QStringLiteral("Нет листа")));
        m->copiedRow = m->address(m->sheet->getCellRangeByPosition(0, row - 1, columns - 1, row - 1));
    });
}

bool Spreadsheet::pasteFormats(int firstRow, int rowCount)
{
    return m->step(QStringLiteral("Вставка форматов в строки %1-%2").arg(firstRow).arg(firstRow + rowCount - 1), [&] {
        if (rowCount <= 0)
            return;
        if (!m->copiedRow)
            throw uno::RuntimeException(ou(QStringLiteral("Нет скопированной строки")));
        // Calc copies a whole range at once: the model row onto the first row, then the rows
        // done so far onto the next ones, doubling, so a month's rows take a dozen calls.
        Reference<sheet::XCellRangeMovement> sheet = query<sheet::XCellRangeMovement>(m->sheet);
        const table::CellRangeAddress model = *m->copiedRow;
        const sal_Int32 top = firstRow - 1;
        if (top != model.StartRow)
            sheet->copyRange(table::CellAddress(model.Sheet, model.StartColumn, top), model);
        for (sal_Int32 done = 1; done < rowCount;) {
            const sal_Int32 n = std::min(done, rowCount - done);
            sheet->copyRange(table::CellAddress(model.Sheet, model.StartColumn, top + done),
                             table::CellRangeAddress(model.Sheet, model.StartColumn, top, model.EndColumn, top + n - 1));
            done += n;
        }
    });
}

void Spreadsheet::endCopyMode()
{
    m->copiedRow.reset();
}

bool Spreadsheet::renameSheet(int index, const QString &name)
{
    return m->step(QStringLiteral("Переименование листа %1 в %2").arg(index).arg(name), [&] {
        query<container::XNamed>(m->sheetAt(index))->setName(ou(name));
    });
}

bool Spreadsheet::addChartSheet(const ChartSpec &spec)
{
    return m->step(QStringLiteral("Диаграмма по %1").arg(spec.range), [&] {
        Reference<sheet::XSpreadsheets> sheets = m->sheets();
        QString name;
        for (int i = 1; name.isEmpty() || sheets->hasByName(ou(name)); ++i)
            name = QStringLiteral("Диаграмма%1").arg(i);
        sheets->insertNewByName(ou(name), 0);
        // Addresses taken now that the data sheet has moved one on.
        const table::CellRangeAddress data = m->address(m->range(m->sheet, spec.range));
        Reference<sheet::XSpreadsheet> chartSheet = m->sheetNamed(name);
        Reference<table::XTableCharts> charts = query<table::XTableChartsSupplier>(chartSheet)->getCharts();
        charts->addNewByName(ou(name), awt::Rectangle(500, 500, 37000, 18500), Sequence<table::CellRangeAddress>(&data, 1),
                             true, true);
        Reference<uno::XInterface> embedded =
            query<document::XEmbeddedObjectSupplier>(charts->getByName(ou(name)).get<Reference<uno::XInterface>>())
                ->getEmbeddedObject();

        Reference<chart::XChartDocument> chart = query<chart::XChartDocument>(embedded);
        const char *diagram = spec.type == ChartType::Line ? "com.sun.star.chart.LineDiagram" : "com.sun.star.chart.BarDiagram";
        chart->setDiagram(query<chart::XDiagram>(
            query<lang::XMultiServiceFactory>(chart)->createInstance(OUString::createFromAscii(diagram))));
        if (spec.type != ChartType::Line)
            setProperty(chart->getDiagram(), "Vertical", Any(spec.type == ChartType::Bars));
        setProperty(chart, "HasMainTitle", Any(true));
        setProperty(chart->getTitle(), "String", Any(ou(spec.title)));
        setProperty(chart, "HasLegend", Any(false));
        setProperty(chart->getDiagram(), "HasXAxisTitle", Any(true));
        setProperty(query<chart::XAxisXSupplier>(chart->getDiagram())->getXAxisTitle(), "String",
                    Any(ou(spec.categoryAxisTitle)));
        setProperty(chart->getDiagram(), "HasYAxisTitle", Any(true));
        setProperty(query<chart::XAxisYSupplier>(chart->getDiagram())->getYAxisTitle(), "String",
                    Any(ou(spec.valueAxisTitle)));
        if (spec.valueStep > 0) {
            Reference<beans::XPropertySet> values = query<chart::XAxisYSupplier>(chart->getDiagram())->getYAxis();
            values->setPropertyValue(OUString::createFromAscii("AutoStepMain"), Any(false));
            values->setPropertyValue(OUString::createFromAscii("StepMain"), Any(double(spec.valueStep)));
        }
        if (spec.verticalLabels)
            setProperty(query<chart::XAxisXSupplier>(chart->getDiagram())->getXAxis(), "TextRotation", Any(sal_Int32(9000)));
        // Dates in the first column would make a time axis, scaled by months or years: the
        // chart's categories are the days as the sheet shows them, one for each.
        {
            Reference<chart2::XChartDocument> model = query<chart2::XChartDocument>(embedded);
            Reference<chart2::XCoordinateSystemContainer> systems = query<chart2::XCoordinateSystemContainer>(model->getFirstDiagram());
            Reference<chart2::XAxis> categories = systems->getCoordinateSystems()[0]->getAxisByDimension(0, 0);
            chart2::ScaleData scale = categories->getScaleData();
            scale.AxisType = chart2::AxisType::CATEGORY;
            scale.AutoDateAxis = false;
            categories->setScaleData(scale);
        }

        if (!spec.seriesName.isEmpty()) {
            Reference<chart2::XChartDocument> model = query<chart2::XChartDocument>(embedded);
            const OUString labelRange = property(m->range(m->sheet, spec.seriesName), "AbsoluteName").get<OUString>();
            Reference<chart2::data::XDataSequence> label =
                model->getDataProvider()->createDataSequenceByRangeRepresentation(labelRange);
            setProperty(label, "Role", Any(OUString::createFromAscii("label")));
            Reference<chart2::XCoordinateSystemContainer> systems = query<chart2::XCoordinateSystemContainer>(model->getFirstDiagram());
            Reference<chart2::XChartTypeContainer> types = query<chart2::XChartTypeContainer>(systems->getCoordinateSystems()[0]);
            Reference<chart2::XDataSeriesContainer> series = query<chart2::XDataSeriesContainer>(types->getChartTypes()[0]);
            Reference<chart2::data::XDataSource> first = query<chart2::data::XDataSource>(series->getDataSeries()[0]);
            query<chart2::data::XLabeledDataSequence>(first->getDataSequences()[0])->setLabel(label);
        }
        // As a new chart sheet is, the chart's sheet is the current one.
        m->sheet = chartSheet;
    });
}

bool Spreadsheet::fitRows(int firstRow, int rowCount)
{
    return m->step(QStringLiteral("Высота строк %1-%2").arg(firstRow).arg(firstRow + rowCount - 1), [&] {
        if (rowCount <= 0)
            return;
        if (!m->sheet.is())
            throw uno::RuntimeException(ou(QStringLiteral("Нет листа")));
        Reference<table::XColumnRowRange> rows(
            m->sheet->getCellRangeByPosition(0, firstRow - 1, 0, firstRow + rowCount - 2), UNO_QUERY_THROW);
        // Calc fits rows only while it adjusts heights, which stays off while cells are written.
        setProperty(m->document, "IsAdjustHeightEnabled", Any(true));
        setProperty(rows->getRows(), "OptimalHeight", Any(true));
        setProperty(m->document, "IsAdjustHeightEnabled", Any(false));
    });
}

bool Spreadsheet::selectCell(const QString &cell)
{
    return m->step(QStringLiteral("Выбор ячейки %1").arg(cell), [&] {
        query<view::XSelectionSupplier>(m->controller())->select(Any(m->range(m->sheet, cell)));
        m->selectedCell = cell;
    });
}

bool Spreadsheet::show()
{
    return m->step(QStringLiteral("Показ рабочей книги"), [&] {
        // The clerk's own edits fit their rows again.
        setProperty(m->document, "IsAdjustHeightEnabled", Any(true));
        Reference<frame::XController> controller = m->controller();
        if (m->sheet.is())
            query<sheet::XSpreadsheetView>(controller)->setActiveSheet(m->sheet);
        Reference<awt::XWindow> window = controller->getFrame()->getContainerWindow();
        window->setVisible(true);
        query<awt::XTopWindow>(window)->toFront();
        window->setFocus();
        // A hidden view, once its window is on screen, moves its cursor to A1 as Calc gets
        // round to it (when the display has mapped the window): select again until the
        // selection holds.
        if (!m->selectedCell.isEmpty()) {
            Reference<awt::XToolkitExperimental> toolkit(awt::Toolkit::create(m->remote), UNO_QUERY_THROW);
            Reference<view::XSelectionSupplier> selection = query<view::XSelectionSupplier>(controller);
            const Reference<table::XCellRange> cell = m->range(m->sheet, m->selectedCell);
            const table::CellRangeAddress wanted = m->address(cell);
            // Held for 60 ms on end (the map comes later on a busy display), within 2 s.
            for (int held = 0, tries = 0; held < 12 && tries < 400; ++tries) {
                toolkit->processEventsToIdle();
                Reference<sheet::XCellRangeAddressable> now(selection->getSelection(), UNO_QUERY);
                const bool holds = now.is() && now->getRangeAddress().StartColumn == wanted.StartColumn &&
                                   now->getRangeAddress().StartRow == wanted.StartRow &&
                                   now->getRangeAddress().EndRow == wanted.EndRow;
                held = holds ? held + 1 : 0;
                if (!holds)
                    selection->select(Any(cell));
                if (held < 12)
                    QThread::msleep(5);
            }
        }
    });
}

void Spreadsheet::release()
{
    // A workbook whose report failed stays hidden (it is shown only at the end): close it,
    // or Calc keeps it, unseen, for as long as it runs.
    if (m->failed && m->document.is()) {
        try {
            query<util::XCloseable>(m->document)->close(true);
        } catch (const uno::Exception &) {
            // Calc is gone or refuses: the failure itself went to ErrLog already.
        }
    }
    m->copiedRow.reset();
    m->selectedCell.clear();
    m->sheet.clear();
    m->document.clear();
    m->desktop.clear();
    m->remote.clear();
}

QStringList Spreadsheet::sheetNames() const
{
    QStringList names;
    m->step(QStringLiteral("Чтение имен листов"), [&] {
        for (const OUString &name : m->sheets()->getElementNames())
            names << qs(name);
    });
    return names;
}

QString Spreadsheet::cellText(const QString &sheet, const QString &cell) const
{
    QString text;
    m->step(QStringLiteral("Чтение ячейки %1!%2").arg(sheet, cell), [&] {
        text = qs(query<text::XText>(m->range(m->sheetNamed(sheet), cell)->getCellByPosition(0, 0))->getString());
    });
    return text;
}

bool Spreadsheet::step(const QString &what, const std::function<void(const CalcObjects &)> &f,
                       std::source_location where) const
{
    return m->step(what, [&] { f(*m); }, where);
}
