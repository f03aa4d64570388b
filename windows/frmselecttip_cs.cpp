/*
 * Offers the voucher types in a list and returns the one confirmed. The list is empty after
 * construction, so load() has to run before exec(). Only accept() fills m_chosen, which is how a
 * confirmed choice is told from a dialog closed in another way.
 */
#include "windows/frmselecttip_cs.h"

#include "core/globals.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FrmSelectTip::FrmSelectTip(db::Connection *connection, int tip, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_tip(tip)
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
    // findData() gives -1 for a code that is not in the list, which leaves nothing selected; "ОК"
    // then chooses nothing unless the clerk picks a type first.
    m_types->setCurrentIndex(m_types->findData(m_tip));
    return true;
}

void FrmSelectTip::accept()
{
    if (m_types->currentIndex() >= 0)
        m_chosen = VoucherType{m_types->currentData().toInt(), m_types->currentText()};
    QDialog::accept();
}

std::optional<VoucherType> frmselecttip_cs(int tip)
{
    FrmSelectTip dialog(globals().gnsoed, tip);
    if (!dialog.load())
        return std::nullopt;
    // The result of exec() is not needed: chosen() stays empty unless accept() stored a type.
    dialog.exec();
    return dialog.chosen();
}
