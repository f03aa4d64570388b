#include "windows/frmselecttip_cs.h"

#include "core/globals.h"
#include "reports/monthreports.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmSelectTip::FrmSelectTip(db::Connection *connection, QWidget *parent) : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("frmselecttip_cs"));
    setModal(true);
    setWindowTitle(QStringLiteral("Выберите тип путевки"));
    auto *layout = new QVBoxLayout(this);
    m_types = new QComboBox(this);
    m_types->setAccessibleName(QStringLiteral("Тип путевки"));
    m_types->setMinimumWidth(260);
    layout->addWidget(m_types);
    m_ok = new QPushButton(QStringLiteral("ОК"), this);
    m_ok->setAccessibleName(m_ok->text());
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &FrmSelectTip::accept);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
}

bool FrmSelectTip::load()
{
    const auto types = loadVoucherTypes(*m_connection);
    if (!types)
        return false;
    for (const VoucherType &t : *types)
        m_types->addItem(t.ctip, t.nkod);
    m_types->setCurrentIndex(m_types->findData(globals().value(QStringLiteral("tip")).toInt()));
    return true;
}

void FrmSelectTip::accept()
{
    if (m_types->currentIndex() >= 0) {
        globals().setValue(QStringLiteral("tip"), m_types->currentData());
        globals().setValue(QStringLiteral("ctip"), m_types->currentText());
    }
    QDialog::accept();
}

bool frmselecttip_cs()
{
    FrmSelectTip dialog(globals().gnsoed);
    if (!dialog.load())
        return false;
    dialog.exec();
    return !globals().value(QStringLiteral("ctip")).toString().isEmpty();
}
