#include "windows/frmludifind_cs.h"

#include "core/dialogs.h"
#include "widgets/rowsetgrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmLudiSearch::FrmLudiSearch(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_find(new QPushButton(QStringLiteral("Найти"), this))
{
    setObjectName(QStringLiteral("frmludisearch_cs"));
    setWindowTitle(QStringLiteral("Поиск отдыхающих"));
    setModal(true);
    auto *layout = new QGridLayout(this);
    const QList<QPair<QString, QString>> inputs{
        {QStringLiteral("cfam"), QStringLiteral("Фамилия")},   {QStringLiteral("cimya"), QStringLiteral("Имя")},
        {QStringLiteral("cotch"), QStringLiteral("Отчество")}, {QStringLiteral("ckorp"), QStringLiteral("Корпус")},
        {QStringLiteral("ckomn"), QStringLiteral("Комната")},  {QStringLiteral("cnomer"), QStringLiteral("Путевка")}};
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
    connect(m_find, &QPushButton::clicked, this, &FrmLudiSearch::find);
}

void FrmLudiSearch::find()
{
    const auto text = [this](const char *name) { return m_fields.value(QLatin1String(name))->text(); };
    const std::optional<db::ResultSet> found = searchGuests(
        *m_connection, {text("cfam"), text("cimya"), text("cotch"), text("ckorp"), text("ckomn"), text("cnomer")});
    if (!found)
        return; // the error handler has spoken; the clerk may search again or close
    m_guestId = 0;
    if (found->isEmpty()) {
        warn(QStringLiteral("Поиск неудачный"));
    } else {
        ListTable table = listTable(*found);
        table.headings = {QStringLiteral("Код"),         QStringLiteral("Фамилия"),        QStringLiteral("Имя"),
                          QStringLiteral("Отчество"),    QStringLiteral("Дата рождения"),  QStringLiteral("Прописка"),
                          QStringLiteral("Место рождения"), QStringLiteral("Путевка"),     QStringLiteral("Дата приезда"),
                          QStringLiteral("Дата отъезда")};
        const int row = dialogs().pickRow(table, windowTitle());
        if (row >= 0 && row < found->size())
            m_guestId = found->value(row, QStringLiteral("lnid")).toLongLong();
    }
    accept();
}

qint64 frmludisearch_cs(db::Connection *connection, QWidget *parent)
{
    FrmLudiSearch dialog(connection, parent);
    dialog.exec();
    return dialog.guestId();
}
