/*
 * Asks for up to six search texts, runs the guest search and lets the clerk pick one of the guests
 * found. The fields are kept in m_fields under their column names, by which find() fetches the
 * texts. The choice travels in m_guestId, which frmludisearch_cs returns once the dialog has
 * closed. A search that ran closes the dialog whether or not a guest was chosen; a failed one
 * leaves it open.
 */
#include "windows/frmludifind_cs.h"

#include "core/dialogs.h"
#include "core/fields/ludi.h"
#include "core/fields/putevki.h"
#include "core/fields/zasel.h"
#include "widgets/rowsetgrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace fields;

FrmLudiSearch::FrmLudiSearch(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_find(new QPushButton(QStringLiteral("Найти"), this))
{
    setObjectName(QStringLiteral("frmludisearch_cs"));
    setWindowTitle(QStringLiteral("Поиск отдыхающих"));
    setModal(true);
    auto *layout = new QGridLayout(this);
    // The order here is the order of the rows on screen. Each name serves as object name and as
    // key in m_fields, so find() must ask for the same names: value() gives a null pointer for a
    // missing key.
    const QList<QPair<QString, QString>> inputs{
        {ludi::cfam, QStringLiteral("Фамилия")},    {ludi::cimya, QStringLiteral("Имя")},
        {ludi::cotch, QStringLiteral("Отчество")},  {zasel::ckorp, QStringLiteral("Корпус")},
        {zasel::ckomn, QStringLiteral("Комната")},  {putevki::cnomer, QStringLiteral("Путевка")}};
    int row = 0;
    for (const auto &[name, caption] : inputs) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setAccessibleName(caption);
        edit->setMinimumWidth(220);
        forceUpperCase(edit);
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row, 1);
        m_fields.insert(name, edit);
        ++row;
    }
    m_find->setObjectName(QStringLiteral("cmdfind"));
    m_find->setAccessibleName(m_find->text());
    m_find->setDefault(true);
    layout->addWidget(m_find, row, 0, 1, 2, Qt::AlignCenter);
    m_fields.value(ludi::cfam)->setFocus(); // the clerk types the surname at once
    connect(m_find, &QPushButton::clicked, this, &FrmLudiSearch::find);
}

void FrmLudiSearch::find()
{
    const auto text = [this](QLatin1StringView name) { return m_fields.value(name)->text(); };
    // The texts are passed by position: surname, first name, patronymic, building, room, voucher.
    // Fields left blank go along as empty strings.
    const std::optional<db::ResultSet> found = searchGuests(
        *m_connection, {text(ludi::cfam), text(ludi::cimya), text(ludi::cotch), text(zasel::ckorp), text(zasel::ckomn),
                        text(putevki::cnomer)});
    if (!found)
        return; // the error handler has spoken; the clerk may search again or close
    // Zero means no guest. It stays so when nothing is found or when the row picked lies outside
    // the result.
    m_guestId = 0;
    if (found->isEmpty()) {
        warn(QStringLiteral("Поиск неудачный"));
    } else {
        ListTable table = listTable(*found);
        // These captions replace the table's headings and are matched by position, so their order
        // must follow the columns of the search result.
        table.headings = {QStringLiteral("Код"),         QStringLiteral("Фамилия"),        QStringLiteral("Имя"),
                          QStringLiteral("Отчество"),    QStringLiteral("Дата рождения"),  QStringLiteral("Прописка"),
                          QStringLiteral("Место рождения"), QStringLiteral("Путевка"),     QStringLiteral("Дата приезда"),
                          QStringLiteral("Дата отъезда")};
        const int row = dialogs().pickRow(table, windowTitle());
        // Guards the lookup below against a negative row, as well as one past the end.
        if (row >= 0 && row < found->size())
            m_guestId = found->value(row, ludi::lnid).toLongLong();
    }
    accept();
}

qint64 frmludisearch_cs(db::Connection *connection, QWidget *parent)
{
    FrmLudiSearch dialog(connection, parent);
    // Blocks until the dialog closes. Its return code is not used, because accept() also ends a
    // search without a guest; the id alone tells the caller.
    dialog.exec();
    return dialog.guestId();
}
