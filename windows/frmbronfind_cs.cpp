/*
 * Asks for three name parts, a building and a room, and hands the texts to the booking search; the
 * id it finds becomes the dialog's answer. The fields are built from one table and found again by
 * object name, so the constructor and the search must use the same field constants. The free
 * function at the end runs the dialog modally and reads the answer once it has closed.
 */
#include "windows/frmbronfind_cs.h"

#include "core/booking.h"
#include "core/fields/bronir.h"
#include "core/fields/ktobron.h"
#include "widgets/taborder.h"
#include "widgets/textlimit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace fields;

FrmBronSearch::FrmBronSearch(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_find(new QPushButton(QStringLiteral("Найти"), this))
{
    setObjectName(QStringLiteral("frmbronsearch_cs"));
    setWindowTitle(QStringLiteral("Поиск бронировавших"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout;
    const struct {
        QLatin1StringView field;
        const char *label;
        int width;
    } inputs[] = {{ktobron::cfam, "Фамилия", 50}, {ktobron::cimya, "Имя", 50}, {ktobron::cotch, "Отчество", 50},
                  {bronir::ckorp, "Корпус", 5},   {bronir::ckomn, "Комната", 5}};
    for (const auto &i : inputs) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(i.field);
        edit->setAccessibleName(QString::fromUtf8(i.label));
        limitText(edit, i.width);
        // A width of 50 gives a field at least 240 pixels wide, a width of 5 one of 80.
        edit->setMinimumWidth(i.width > 5 ? 240 : 80);
        form->addRow(QString::fromUtf8(i.label), edit);
        m_inputs.append(edit);
    }
    m_find->setAccessibleName(m_find->text());
    m_find->setDefault(true);
    // The button is created before the fields, so creation order alone would put it first in the
    // tab chain.
    tabInOrder({m_inputs.last(), m_find});
    m_inputs.first()->setFocus(); // the clerk types the surname at once
    connect(m_find, &QPushButton::clicked, this, &FrmBronSearch::find);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_find, 0, Qt::AlignRight);
}

// Gives null for a name that is not in the constructor's table; find() uses the result unchecked,
// so its five names must stay there.
QLineEdit *FrmBronSearch::input(const QString &field) const
{
    for (QLineEdit *edit : m_inputs)
        if (edit->objectName() == field)
            return edit;
    return nullptr;
}

void FrmBronSearch::find()
{
    const booking::SearchInput given{input(ktobron::cfam)->text(), input(ktobron::cimya)->text(),
                                     input(ktobron::cotch)->text(), input(bronir::ckorp)->text(),
                                     input(bronir::ckomn)->text()};
    const std::optional<qint64> found = booking::searchBooker(m_connection, given);
    if (!found)
        return; // the error handler has spoken; the clerk may search again or close
    // Set before accept(), which ends the exec() that the caller waits in.
    m_answer = *found;
    accept();
}

qint64 frmbronsearch_cs(db::Connection *connection, QWidget *parent)
{
    FrmBronSearch dialog(connection, parent);
    // The result code is not needed: without a successful search the answer is still 0.
    dialog.exec();
    return dialog.answer();
}
