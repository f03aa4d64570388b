#pragma once
// The occupancy chart window "Построение графиков и диаграмм" (window frmgraph_cs): the
// period in gstatdate0 and gstatdate1, the building ("ВСЕ" for all) and the chart type;
// "Передать в Excel" makes the workbook of day-by-day figures and its chart in Calc. The
// window stays open after each transfer.

#include "reports/occupancychart.h"
#include "windows/periodreport.h"

class QComboBox;

class FrmGraph : public PeriodReportWindow {
    Q_OBJECT
public:
    explicit FrmGraph(db::Connection *connection, QWidget *parent = nullptr);
    // Reads the buildings and rooms; false when the server could not give them.
    bool load();

    QComboBox *buildingList() const { return m_buildings; }
    QComboBox *typeList() const { return m_types; }

    bool transfer() override;

private:
    ChartSite m_site;
    QComboBox *m_buildings;
    QComboBox *m_types;
};

// Opens the chart window (the reports' "ГРАФИКИ ЗАСЕЛЕННОСТИ").
void frmgraph_cs();
