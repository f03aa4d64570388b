/*
 * Asks for two ages and runs the age statistics report on them for the months given at
 * construction. "ОК" calls build(), which ignores neither bound and leaves the dialog open, so the
 * report can be run again; the connection must outlive the dialog.
 */
#include "windows/frmagestat_cs.h"

#include "windows/periodreport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
// Takes two grid columns, label then box, so the calls use 0 and 2 and the buttons sit under the
// boxes in 1 and 3.
QSpinBox *ageBox(const QString &label, QGridLayout *grid, int column, QWidget *owner)
{
    auto *box = new QSpinBox(owner);
    box->setRange(0, 120);
    box->setValue(0);
    box->setAccessibleName(label);
    grid->addWidget(new QLabel(label, owner), 0, column);
    grid->addWidget(box, 0, column + 1);
    return box;
}
} // namespace

FrmAgeStat::FrmAgeStat(db::Connection *connection, const AgeSpan &span, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_span(span)
{
    setObjectName(QStringLiteral("frmagestat_cs"));
    setModal(true);
    setWindowTitle(QStringLiteral("Введите диапазон возрастов"));
    auto *grid = new QGridLayout(this);
    m_lower = ageBox(QStringLiteral("ОТ"), grid, 0, this);
    m_upper = ageBox(QStringLiteral("ДО"), grid, 2, this);
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    for (QPushButton *button : {m_ok, m_cancel}) {
        button->setAccessibleName(button->text());
        // Dialog buttons are auto-default in Qt; left so, a focused "Отмена" would take Enter from
        // "ОК".
        button->setAutoDefault(false);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { build(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(m_ok, 1, 1);
    grid->addWidget(m_cancel, 1, 3);
    m_ok->setDefault(true); // Enter in an age box is OK
}

bool FrmAgeStat::build()
{
    // Named so that it lives until build() returns, after the report.
    const ButtonsGreyed greyed{m_ok, m_cancel};
    Spreadsheet calc;
    return ageStatReport(*m_connection, calc, m_span, m_lower->value(), m_upper->value());
}
