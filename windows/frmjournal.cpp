/*
 * Shows the change journal for a period and three text filters, and passes the rows to a
 * spreadsheet. showRows takes the filter from the fields, reads the rows and keeps both in
 * m_shownFilter and m_rows. transferRows uses those two and not the fields, so the workbook and
 * its heading match the table even when the filters were edited since. The constructor ends with
 * showRows, so the window opens already filled.
 */
#include "windows/frmjournal.h"

#include "core/globals.h"
#include "reports/spreadsheet.h"
#include "widgets/datebox.h"
#include "widgets/taborder.h"
#include "widgets/windowarea.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The right to see other clerks' rows is asked once and kept for the window's life. filterField
// can be called in the initialiser list because the QWidget base, which becomes the fields'
// parent, is already built.
FrmJournal::FrmJournal(db::Connection &connection, QWidget *parent)
    : QWidget(parent), m_connection(connection),
      m_ownOnly(!readsEveryClerk(connection)),
      m_clerk(filterField(QStringLiteral("clerk"), QStringLiteral("Сотрудник"))),
      m_room(filterField(QStringLiteral("room"), QStringLiteral("Комната"))),
      m_guest(filterField(QStringLiteral("guest"), QStringLiteral("Гость (фамилия)"))),
      m_show(new QPushButton(QStringLiteral("Показать"), this)),
      m_transfer(new QPushButton(QStringLiteral("Передать в Excel"), this)), m_table(new QTableWidget(0, 5, this)),
      m_limit(new QLabel(QStringLiteral("Показаны последние %1 изменений: сузьте период или отбор.").arg(kJournalRows),
                         this))
{
    setObjectName(QStringLiteral("FRMJOURNAL"));
    setWindowTitle(QStringLiteral("Журнал изменений"));
    setAccessibleName(windowTitle());
    Globals &g = globals();
    // An invalid date becomes today, while a valid one left from earlier use stays. This is done
    // before periodBoxes makes the fields for these two values.
    for (const Named name : {kFrom, kTo})
        if (!g.value(name).toDate().isValid())
            g.setValue(name, QDate::currentDate());

    auto *filters = new QGridLayout;
    const PeriodBoxes period = periodBoxes(kFrom, kTo, filters, 0, this);
    // The label takes its text from the field's accessible name, so a caption is written once, in
    // the constructor's initialiser list.
    const auto addFilter = [&](int row, QLineEdit *field) {
        auto *label = new QLabel(field->accessibleName(), this);
        label->setBuddy(field);
        filters->addWidget(label, row, 3);
        filters->addWidget(field, row, 4);
    };
    addFilter(0, m_clerk);
    addFilter(1, m_room);
    addFilter(2, m_guest);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_show, m_transfer}) {
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    filters->addLayout(buttons, 2, 0, 1, 2);
    // The empty column 5 takes the spare width, so the filters stay together on the left.
    filters->setColumnStretch(5, 1);
    // The locked field only displays the restriction; showRows also passes m_ownOnly to
    // readJournal.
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
    m_table->setTabKeyNavigation(false); // Tab goes on to the window's next control; the arrows move in the list
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    // What happened takes the width the others leave, one line a row; a longer text is read
    // whole in its tooltip (or in Calc).
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    auto *layout = new QVBoxLayout(this);
    if (m_ownOnly) {
        auto *note = new QLabel(QStringLiteral("Показаны только ваши изменения."), this);
        note->setAccessibleName(note->text());
        layout->addWidget(note);
    }
    layout->addLayout(filters);
    m_limit->setAccessibleName(m_limit->text());
    m_limit->hide();
    layout->addWidget(m_limit);
    layout->addWidget(m_table, 1);
    // Row by row: the period's first day beside the clerk, its last beside the room,
    // "Показать" and "Передать в Excel" beside the guest.
    tabInOrder({period.first.field, period.first.calendar, m_clerk, period.last.field, period.last.calendar, m_room,
                m_show, m_transfer, m_guest, m_table});
    connect(m_show, &QPushButton::clicked, this, &FrmJournal::showRows);
    connect(m_transfer, &QPushButton::clicked, this, &FrmJournal::transferRows);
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

// The dates come from the program-wide values, not from the date boxes, while the three texts are
// taken from the fields just as typed.
JournalFilter FrmJournal::filter() const
{
    const Globals &g = globals();
    return {g.value(kFrom).toDate(), g.value(kTo).toDate(), m_clerk->text(),
            m_room->text(), m_guest->text()};
}

void FrmJournal::showRows()
{
    m_shownFilter = filter();
    const std::optional<QVector<JournalEntry>> rows = readJournal(m_connection, m_shownFilter, m_ownOnly);
    // The old rows go before the outcome is looked at. After a failed read the table and m_rows
    // are therefore both empty and the transfer button is greyed, so nothing stale can be passed
    // on.
    m_table->setRowCount(0);
    m_rows = rows.value_or(QVector<JournalEntry>());
    m_transfer->setEnabled(!m_rows.isEmpty());
    // The row count alone decides, so a period with exactly kJournalRows changes shows the note
    // too.
    m_limit->setVisible(m_rows.size() >= kJournalRows);
    if (!rows)
        return;
    m_table->setRowCount(int(rows->size()));
    for (int r = 0; r < rows->size(); ++r) {
        const JournalEntry &row = rows->at(r);
        // The order here must match the header labels set in the constructor. Index 3, the change
        // text, is also the stretched column and the one given a tooltip below.
        const QStringList cells{row.at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), row.clerk, row.workstation,
                                row.text, row.guest};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
        m_table->item(r, 3)->setToolTip(row.text);
    }
    // Comes after the filling, since the widths are taken from the cells; the stretched column 3
    // keeps to the space left over.
    m_table->resizeColumnsToContents();
}

bool FrmJournal::transferRows()
{
    Spreadsheet calc;
    return transferChangeJournal(calc, m_rows, journalHeading(m_shownFilter));
}

void frmjournal()
{
    // The connection is tested because the constructor takes a reference, which cannot be made
    // from a null pointer.
    if (bringForwardOpen(QStringLiteral("FRMJOURNAL")) || !globals().gnsoed)
        return;
    showWindow(new FrmJournal(*globals().gnsoed));
}
