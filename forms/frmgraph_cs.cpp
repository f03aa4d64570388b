/*
 * Asks for a period, a building and a chart type and passes them to occupancyChart, which works on
 * a new Spreadsheet. The period is kept in the globals gstatdate0 and gstatdate1: the boxes get
 * their names, and transfer reads the values back from there. load has to succeed before the
 * window is shown, since transfer also hands over the site data it read.
 */
#include "forms/frmgraph_cs.h"

#include "app/dialogs.h"
#include "app/globals.h"
#include "app/windows.h"
#include "class/datebox.h"
#include "class/reportdata.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kFirst = QStringLiteral("gstatdate0");
const QString kLast = QStringLiteral("gstatdate1");

QComboBox *labelledList(const QString &label, QGridLayout *grid, int row, QWidget *owner)
{
    auto *list = new QComboBox(owner);
    list->setAccessibleName(label);
    grid->addWidget(new QLabel(label, owner), row, 0);
    grid->addWidget(list, row, 1, 1, 2);
    return list;
}
} // namespace

FrmGraph::FrmGraph(db::Connection *connection, QWidget *parent) : QWidget(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("frmgraph_cs"));
    setWindowTitle(QStringLiteral("Построение графиков и диаграмм"));
    // The period starts as today to today whenever the window opens.
    const QDate today = QDate::currentDate();
    // Set before the boxes are built on these names. The voucher report window uses the same two
    // globals, so opening either one resets the period for both.
    globals().setValue(kFirst, today);
    globals().setValue(kLast, today);

    auto *grid = new QGridLayout(this);
    const PeriodBoxes period = periodBoxes(kFirst, kLast, grid, 0, this);
    m_first = period.first.field;
    m_last = period.last.field;
    m_firstCalendar = period.first.calendar;
    m_lastCalendar = period.last.calendar;
    m_buildings = labelledList(QStringLiteral("№ корпуса:"), grid, 2, this);
    m_types = labelledList(QStringLiteral("Тип графика:"), grid, 3, this);
    m_types->addItems(chartTypeNames());

    m_transfer = new QPushButton(QStringLiteral("Передать в Excel"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton *button : {m_transfer, m_cancel})
        button->setAccessibleName(button->text());
    connect(m_transfer, &QPushButton::clicked, this, [this] { transfer(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWindow(this); });
    grid->addWidget(m_transfer, 4, 1);
    grid->addWidget(m_cancel, 4, 2);
}

bool FrmGraph::load()
{
    m_site = loadChartSite(*m_connection);
    if (!m_site.ok)
        return false;
    m_buildings->addItems(m_site.buildings);
    m_buildings->addItem(kAllBuildings);
    // The entry for all buildings comes last and is preselected: three buildings make a count of 4
    // and index 3.
    m_buildings->setCurrentIndex(m_buildings->count() - 1);
    return true;
}

bool FrmGraph::transfer()
{
    const QVariant first = globals().value(kFirst), last = globals().value(kLast);
    // An empty text means the period is usable; otherwise it is shown as the warning and no
    // spreadsheet is created.
    if (const QString problem = periodProblem(first, last); !problem.isEmpty()) {
        warn(problem);
        return false;
    }
    Spreadsheet calc;
    return occupancyChart(*m_connection, calc, m_site, m_buildings->currentText(), m_types->currentText(),
                          first.toDate(), last.toDate());
}

void frmgraph_cs()
{
    // The name must equal the object name set in the constructor, or a second window would open
    // beside the first.
    if (bringForwardOpen(QStringLiteral("frmgraph_cs")))
        return;
    auto *window = new FrmGraph(globals().gnsoed);
    if (!window->load()) {
        delete window; // the error handler has told the clerk why
        return;
    }
    showWindow(window);
}
