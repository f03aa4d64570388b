/*
 * Collects the period, building and chart type and passes them to occupancyChart.
 * PeriodReportWindow supplies the period, the grid and the buttons; two lists are added in rows 2
 * and 3. load() has to succeed before the window is shown, because it fills both the building list
 * and m_site, which transfer() hands on.
 */
#include "windows/frmgraph_cs.h"

#include "core/globals.h"
#include "widgets/windowarea.h"
#include "widgets/taborder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QComboBox *labelledList(const QString &label, QGridLayout *grid, int row, QWidget *owner)
{
    auto *list = new QComboBox(owner);
    list->setAccessibleName(label);
    grid->addWidget(new QLabel(label, owner), row, 0);
    grid->addWidget(list, row, 1, 1, 2);
    return list;
}
} // namespace

FrmGraph::FrmGraph(db::Connection *connection, QWidget *parent)
    : PeriodReportWindow(connection, QStringLiteral("frmgraph_cs"), QStringLiteral("Построение графиков и диаграмм"), 4,
                         parent)
{
    m_buildings = labelledList(QStringLiteral("№ корпуса:"), grid(), 2, this);
    m_types = labelledList(QStringLiteral("Тип графика:"), grid(), 3, this);
    m_types->addItems(chartTypeNames());
    tabInOrder({m_types, transferButton(), cancelButton()});
}

bool FrmGraph::load()
{
    m_site = loadChartSite(*m_connection);
    if (!m_site.ok)
        return false;
    m_buildings->addItems(m_site.buildings);
    m_buildings->addItem(kAllBuildings);
    // The entry for all buildings is added last, so count() - 1 preselects it: with two buildings
    // it is index 2.
    m_buildings->setCurrentIndex(m_buildings->count() - 1);
    return true;
}

bool FrmGraph::transfer()
{
    // Without a period the transfer ends here, before a spreadsheet object is made.
    const auto days = period();
    if (!days)
        return false;
    Spreadsheet calc;
    return occupancyChart(*m_connection, calc, m_site, m_buildings->currentText(), m_types->currentText(), days->first,
                          days->second);
}

void frmgraph_cs()
{
    if (bringForwardOpen(QStringLiteral("frmgraph_cs")))
        return;
    auto *window = new FrmGraph(globals().gnsoed);
    if (!window->load()) {
        delete window; // the error handler has told the clerk why
        return;
    }
    showWindow(window);
}
