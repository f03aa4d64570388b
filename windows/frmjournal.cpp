#include "windows/frmjournal.h"

#include "core/globals.h"
#include "widgets/windowarea.h"
#include "core/accountrights.h"
#include "widgets/datebox.h"
#include "widgets/taborder.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

FrmJournal::FrmJournal(db::Connection &connection, QWidget *parent)
    : QWidget(parent), m_connection(connection),
      // Every clerk's rows are the administrator's to read.
      m_ownOnly(!mayChange(connection, QStringLiteral("korpstat"))),
      m_clerk(filterField(QStringLiteral("clerk"), QStringLiteral("Сотрудник"))),
      m_room(filterField(QStringLiteral("room"), QStringLiteral("Комната"))),
      m_guest(filterField(QStringLiteral("guest"), QStringLiteral("Гость (фамилия)"))),
      m_show(new QPushButton(QStringLiteral("Показать"), this)), m_table(new QTableWidget(0, 5, this))
{
    setObjectName(QStringLiteral("FRMJOURNAL"));
    setWindowTitle(QStringLiteral("Журнал изменений"));
    setAccessibleName(windowTitle());
    Globals &g = globals();
    for (const char *name : {kFrom, kTo})
        if (!g.value(QLatin1String(name)).toDate().isValid())
            g.setValue(QLatin1String(name), QDate::currentDate());

    auto *filters = new QGridLayout;
    const PeriodBoxes period = periodBoxes(QLatin1String(kFrom), QLatin1String(kTo), filters, 0, this);
    const auto addFilter = [&](int row, QLineEdit *field) {
        auto *label = new QLabel(field->accessibleName(), this);
        label->setBuddy(field);
        filters->addWidget(label, row, 3);
        filters->addWidget(field, row, 4);
    };
    addFilter(0, m_clerk);
    addFilter(1, m_room);
    addFilter(2, m_guest);
    m_show->setAccessibleName(m_show->text());
    filters->addWidget(m_show, 2, 0, 1, 2, Qt::AlignLeft);
    filters->setColumnStretch(5, 1);
    if (m_ownOnly) {
        m_clerk->setText(g.account);
        m_clerk->setReadOnly(true);
    }

    m_table->setObjectName(QStringLiteral("journal"));
    m_table->setAccessibleName(windowTitle());
    m_table->setHorizontalHeaderLabels({QStringLiteral("Время"), QStringLiteral("Сотрудник"),
                                        QStringLiteral("Рабочее место"), QStringLiteral("Изменение"),
                                        QStringLiteral("Гость")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    if (m_ownOnly) {
        auto *note = new QLabel(QStringLiteral("Показаны только ваши изменения."), this);
        note->setAccessibleName(note->text());
        layout->addWidget(note);
    }
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    // Row by row: the period's first day beside the clerk, its last beside the room,
    // "Показать" beside the guest.
    tabInOrder({period.first.field, period.first.calendar, m_clerk, period.last.field, period.last.calendar, m_room,
                m_show, m_guest, m_table});
    connect(m_show, &QPushButton::clicked, this, &FrmJournal::showRows);
    resize(1000, 560);
    showRows();
}

QLineEdit *FrmJournal::filterField(const QString &name, const QString &label)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(name);
    field->setAccessibleName(label);
    return field;
}

void FrmJournal::showRows()
{
    const Globals &g = globals();
    const JournalFilter filter{g.value(QLatin1String(kFrom)).toDate(), g.value(QLatin1String(kTo)).toDate(),
                               m_clerk->text(), m_room->text(), m_guest->text()};
    const std::optional<QVector<JournalRow>> rows = readJournal(m_connection, filter, m_ownOnly);
    m_table->setRowCount(0);
    if (!rows)
        return;
    m_table->setRowCount(int(rows->size()));
    for (int r = 0; r < rows->size(); ++r) {
        const JournalRow &row = rows->at(r);
        const QStringList cells{row.at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), row.clerk, row.workstation,
                                row.text, row.guest};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_table->resizeColumnsToContents();
}

void frmjournal()
{
    if (bringForwardOpen(QStringLiteral("FRMJOURNAL")) || !globals().gnsoed)
        return;
    showWindow(new FrmJournal(*globals().gnsoed));
}
