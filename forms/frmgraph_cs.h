#pragma once
// The occupancy chart window "Построение графиков и диаграмм" (window frmgraph_cs): the
// period in gstatdate0 and gstatdate1, the building ("ВСЕ" for all) and the chart type;
// "Передать в Excel" makes the workbook of day-by-day figures and its chart in Calc. The
// window stays open after each transfer.

#include "class/occupancychart.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

class FrmGraph : public QWidget {
    Q_OBJECT
public:
    explicit FrmGraph(db::Connection *connection, QWidget *parent = nullptr);
    // Reads the buildings and rooms; false when the server could not give them.
    bool load();

    QLineEdit *firstField() const { return m_first; }
    QLineEdit *lastField() const { return m_last; }
    QPushButton *firstCalendar() const { return m_firstCalendar; }
    QPushButton *lastCalendar() const { return m_lastCalendar; }
    QComboBox *buildingList() const { return m_buildings; }
    QComboBox *typeList() const { return m_types; }
    QPushButton *transferButton() const { return m_transfer; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "Передать в Excel"; false when nothing was made (a bad period, a failure).
    bool transfer();

private:
    db::Connection *m_connection;
    ChartSite m_site;
    QLineEdit *m_first;
    QLineEdit *m_last;
    QPushButton *m_firstCalendar;
    QPushButton *m_lastCalendar;
    QComboBox *m_buildings;
    QComboBox *m_types;
    QPushButton *m_transfer;
    QPushButton *m_cancel;
};

// Opens the chart window (the reports' "ГРАФИКИ ЗАСЕЛЕННОСТИ").
void frmgraph_cs();
