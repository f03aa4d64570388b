#include "windows/frmbron_cs.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "widgets/calendar.h"
#include "core/deskchanges.h"
#include "widgets/mypicbtns.h"
#include "widgets/rowsetgrid.h"
#include "widgets/textlimit.h"
#include "windows/frmbronfind_cs.h"
#include "widgets/taborder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kWindowName = QStringLiteral("FRMBRON_CS");

const QVector<GridColumn> &lineColumns()
{
    static const QVector<GridColumn> columns{
        {.field = "rowid", .header = QStringLiteral("ИДброн"), .width = 0},
        {.field = "ddub", .header = QStringLiteral("Дата уст."), .width = 80},
        {.field = "ddn", .header = QStringLiteral("Дата нач."), .width = 80},
        {.field = "ddk", .header = QStringLiteral("Дата кон."), .width = 80},
        {.field = "ttn", .header = QStringLiteral("Время нач."), .width = 150},
        {.field = "ttk", .header = QStringLiteral("Время кон."), .width = 150},
        {.field = "ckorp", .header = QStringLiteral("Корпус"), .width = 60, .upperCase = true},
        {.field = "ckomn", .header = QStringLiteral("Комната"), .width = 65, .upperCase = true},
        {.field = "nmest", .header = QStringLiteral("Мест"), .width = 45},
        {.field = "ddso", .header = QStringLiteral("Дата сч."), .width = 80},
        {.field = "ddo", .header = QStringLiteral("Дата опл."), .width = 80},
    };
    return columns;
}

// The booked beds of one stored change, announced to the open chessboard and room state windows.
void announceChanges(const QVector<booking::BookedChange> &changes)
{
    QVector<CellChange> cells;
    for (const booking::BookedChange &c : changes)
        cells << CellChange{c.ckorp, c.ckomn, CellPart::Booked, c.beds, c.d0, c.ttn, c.ttk};
    deskChanges().announceBeds(cells);
}
} // namespace

FrmBron::FrmBron(db::Connection *connection, QWidget *parent)
    : QWidget(parent),
      m_connection(connection),
      m_bookers(booking::bookersTable()),
      m_lines(booking::linesTable()),
      m_bar1(new mypicbtns(this)),
      m_bar2(new mypicbtns(this)),
      m_grid(new RowSetGrid(this)),
      m_cfam(new QLineEdit(this)),
      m_cimya(new QLineEdit(this)),
      m_cotch(new QLineEdit(this)),
      m_ddr(new QLineEdit(this)),
      m_ddrButton(new QPushButton(QStringLiteral("..."), this))
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Бронирование"));
    buildControls();

    using B = mypicbtns;
    for (B::Button b : {B::cmdTop, B::cmdBack, B::cmdNext, B::cmdEnd})
        m_bar1->setAction(b, [this, b] { bookerMove(b); });
    m_bar1->setAction(B::cmdNew, [this] { bookerNew(); });
    m_bar1->setAction(B::cmdEdit, [this] { bookerEdit(); });
    m_bar1->setAction(B::cmdDelete, [this] { bookerDelete(); });
    m_bar1->setAction(B::cmdUndo, [this] { bookerUndo(); });
    m_bar1->setAction(B::cmdLocate, [this] { bookerLocate(); });
    m_bar1->setSaveAction([this] { return booking::storeBooker(m_connection, m_bookers); }, OnRefusal::KeepEditing,
                          [this](SaveAnswer a) { afterBookerSave(a); });
    connect(m_bar1, &mypicbtns::redisplayed, this, &FrmBron::showBooker);

    m_bar2->setAction(B::cmdNew, [this] { lineNew(); });
    m_bar2->setAction(B::cmdEdit, [this] { lineEdit(); });
    m_bar2->setAction(B::cmdDelete, [this] { lineCancel(); });
    m_bar2->setAction(B::cmdUndo, [this] { lineUndo(); });
    m_bar2->setSaveAction([this] { return storeLine(); }, OnRefusal::Revert,
                          [this](SaveAnswer a) { afterLineSave(a); });
    m_bar2->attachGrid(m_grid);

    connect(m_grid, &RowSetGrid::headerClicked, this, [this](int, const QString &field) { headerClicked(field); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &was) {
                if (!m_placingCursor && was.isValid() && now.row() == was.row() && now.column() != was.column())
                    dateCellLeft(was.column());
            });
    connect(m_ddrButton, &QPushButton::clicked, this, &FrmBron::birthDatePicked);
    resize(960, 420);
}

void FrmBron::buildControls()
{
    m_bar1->setObjectName(QStringLiteral("mypicbtns1"));
    m_bar2->setObjectName(QStringLiteral("mypicbtns2"));
    m_bar2->button(mypicbtns::cmdLocate)->hide();
    m_bar2->button(mypicbtns::cmdClose)->hide();
    m_grid->setObjectName(QStringLiteral("grid1"));
    m_grid->setAccessibleName(QStringLiteral("Бронирования"));
    for (int b = 0; b < mypicbtns::buttonCount; ++b) {
        for (mypicbtns *bar : {m_bar1, m_bar2}) {
            QToolButton *button = bar->button(mypicbtns::Button(b));
            button->setAccessibleName(button->toolTip());
        }
    }

    const struct {
        QLineEdit *box;
        const char *field;
        const char *label;
    } boxes[] = {{m_cfam, "cfam", "Фамилия"},
                 {m_cimya, "cimya", "Имя"},
                 {m_cotch, "cotch", "Отчество"},
                 {m_ddr, "ddr", "Дата рождения"}};
    auto *booker = new QGridLayout;
    int column = 0;
    for (const auto &b : boxes) {
        const QString field = QLatin1String(b.field);
        const QString caption = QString::fromUtf8(b.label);
        b.box->setObjectName(field);
        b.box->setAccessibleName(caption);
        auto *label = new QLabel(caption, this);
        label->setBuddy(b.box);
        booker->addWidget(label, 0, column);
        booker->addWidget(b.box, 1, column);
        ++column;
        if (b.box == m_ddr) {
            b.box->setInputMask(QStringLiteral("99.99.9999"));
            b.box->setFixedWidth(90);
            connect(b.box, &QLineEdit::textEdited, this, [this] {
                const QDate d = readDate(m_ddr->text());
                m_bookers.setValue("ddr", d.isValid() ? QVariant(d) : QVariant());
            });
        } else {
            limitText(b.box, 50);
            forceUpperCase(b.box);
            connect(b.box, &QLineEdit::textEdited, this,
                    [this, field, box = b.box] { m_bookers.setValue(field, box->text()); });
        }
    }
    m_ddrButton->setObjectName(QStringLiteral("cmdDdr"));
    m_ddrButton->setAccessibleName(QStringLiteral("Календарь"));
    m_ddrButton->setToolTip(QStringLiteral("Календарь"));
    m_ddrButton->setFixedWidth(28);
    booker->addWidget(m_ddrButton, 1, column);
    booker->setColumnStretch(0, 3);
    booker->setColumnStretch(1, 2);
    booker->setColumnStretch(2, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar1);
    layout->addLayout(booker);
    layout->addSpacing(6);
    layout->addWidget(m_bar2);
    layout->addWidget(m_grid, 1);
    tabInOrder({m_bar1, m_cfam, m_cimya, m_cotch, m_ddr, m_ddrButton, m_bar2, m_grid});
}

QLineEdit *FrmBron::box(const QString &field) const
{
    for (QLineEdit *b : {m_cfam, m_cimya, m_cotch, m_ddr})
        if (b->objectName() == field)
            return b;
    return nullptr;
}

void FrmBron::loadEmpty()
{
    booking::loadBooker(m_connection, 0, m_bookers, m_lines);
    bindTables();
}

void FrmBron::loadRoom(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    booking::loadRoom(m_connection, ckorp, ckomn, booking::openingMoment(day, time), m_bookers, m_lines);
    bindTables();
}

void FrmBron::loadBooker(qint64 nid)
{
    booking::loadBooker(m_connection, nid, m_bookers, m_lines);
    bindTables();
    m_lines.first();
    m_grid->refresh();
}

void FrmBron::bindTables()
{
    m_bar1->setRowSet(&m_bookers);
    m_bar2->setRowSet(&m_lines);
    m_grid->bind(&m_lines, lineColumns());
    m_bar1->Init();
    m_bar1->setallprop();
    if (!m_bookers.hasCurrent()) {
        m_bar2->allbtnsdisable();
        m_lines.setBuffered(true);
    } else {
        showBookerLines(false);
    }
    m_bar1->button(mypicbtns::cmdLocate)->setEnabled(true);
    showBooker();
    m_grid->refresh();
}

void FrmBron::showBooker()
{
    const bool any = m_bookers.hasCurrent();
    m_cfam->setText(any ? m_bookers.value("cfam").toString() : QString());
    m_cimya->setText(any ? m_bookers.value("cimya").toString() : QString());
    m_cotch->setText(any ? m_bookers.value("cotch").toString() : QString());
    m_ddr->setText(any ? showDate(m_bookers.value("ddr").toDate()) : QString());
}

void FrmBron::showBookerLines(bool firstLine)
{
    booking::filterToBooker(m_lines, m_bookers.value("nid"));
    if (firstLine)
        m_lines.first();
    m_bar2->Init();
    m_grid->refresh();
}

void FrmBron::setBookerBoxesReadOnly(bool on)
{
    for (QLineEdit *b : {m_cfam, m_cimya, m_cotch, m_ddr})
        b->setReadOnly(on);
}

// The booker bar.

void FrmBron::bookerMove(int button)
{
    m_bar1->ownAction(mypicbtns::Button(button));
    showBookerLines(true);
}

void FrmBron::bookerNew()
{
    m_bar1->ownAction(mypicbtns::cmdNew);
    globals().setValue(Named::m_ddr, QVariant());
    showBookerLines(false); // a new booker has no lines yet
    m_grid->setReadOnly(true);
    m_bar2->allbtnsdisable();
    m_cfam->setFocus();
}

void FrmBron::bookerEdit()
{
    m_bar1->ownAction(mypicbtns::cmdEdit);
    m_grid->setReadOnly(true);
    m_bar2->allbtnsdisable();
    m_cfam->setFocus();
}

void FrmBron::afterBookerSave(SaveAnswer answer)
{
    if (answer == SaveAnswer::Stored)
        showBookerLines(false);
}

void FrmBron::bookerDelete()
{
    if (!confirmDelete() || !m_bookers.hasCurrent())
        return;
    if (booking::deleteBooker(m_connection, m_bookers.value("nid").toLongLong()) != booking::DeleteAnswer::Deleted)
        return;
    m_bookers.deleteCurrent();
    m_bookers.commit();
    m_bar1->positionRule(true);
    if (!m_bookers.hasCurrent())
        m_bar2->allbtnsdisable();
    else
        showBookerLines(false);
}

void FrmBron::bookerUndo()
{
    m_bar1->ownAction(mypicbtns::cmdUndo);
    m_bar1->button(mypicbtns::cmdLocate)->setEnabled(true);
    if (!m_bookers.hasCurrent())
        m_bar2->allbtnsdisable();
    else
        showBookerLines(false);
}

void FrmBron::bookerLocate()
{
    loadBooker(frmbronsearch_cs(m_connection, this));
}

// The line bar.

void FrmBron::lineNew()
{
    m_bar2->ownAction(mypicbtns::cmdNew);
    booking::startNewLine(m_lines, globals().curnewbron, QDate::currentDate());
    for (const Named slot : {Named::m_ddn, Named::m_ddk, Named::m_ttn, Named::m_ttk})
        globals().setValue(slot, QVariant());
    setBookerBoxesReadOnly(true);
    m_bar1->allbtnsdisable();
}

void FrmBron::lineEdit()
{
    m_bar2->ownAction(mypicbtns::cmdEdit);
    setBookerBoxesReadOnly(true);
    m_bar1->allbtnsdisable();
}

void FrmBron::lineUndo()
{
    m_bar2->ownAction(mypicbtns::cmdUndo);
    m_bar1->Init();
}

SaveAnswer FrmBron::storeLine()
{
    // Save takes the cursor out of the cell it stands in.
    dateCellLeft(m_grid->currentIndex().column());
    QVector<booking::BookedChange> changes;
    const SaveAnswer answer = booking::storeLine(m_connection, m_lines, m_bookers.value("nid"), &changes);
    announceChanges(changes);
    return answer;
}

void FrmBron::afterLineSave(SaveAnswer answer)
{
    if (answer == SaveAnswer::Invalid)
        return;
    m_bar1->Init();
    showBookerLines(false);
    m_bar2->setallprop();
}

void FrmBron::lineCancel()
{
    if (!m_lines.hasCurrent() ||
        dialogs().ask(booking::kCancelQuestion, kAttention, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return;
    const int beds = int(m_lines.value("nmest").toLongLong());
    const int count = booking::cancelCount(
        dialogs().input(booking::kCancelPrompt, booking::kCancelTitle, QString::number(beds)), beds);
    booking::BookedChange change;
    if (!booking::cancelBeds(m_connection, m_bookers, m_lines, count, globals().curbronzasel, &change))
        return;
    m_bar1->Init();
    if (!m_bookers.hasCurrent()) {
        m_lines.clearFilter();
        m_lines.first();
        m_bar2->allbtnsdisable();
    } else {
        showBookerLines(true);
    }
    m_bar1->button(mypicbtns::cmdLocate)->setEnabled(true);
    if (change.beds != 0)
        announceChanges({change});
    showBooker();
    m_grid->refresh();
    if (m_bookers.hasCurrent()) {
        m_bar2->click(mypicbtns::cmdEdit);
        m_bar2->click(mypicbtns::cmdUndo);
    }
}

// Pickers and cell rules.

void FrmBron::headerClicked(const QString &field)
{
    if (!m_bar2->editmode() || !m_lines.hasCurrent())
        return;
    const bool isDate = field == QLatin1String("ddub") || field == QLatin1String("ddn") || field == QLatin1String("ddk");
    const std::optional<Named> slot = pickerSlot(field);
    if (!slot || (!isDate && field != QLatin1String("ttn") && field != QLatin1String("ttk")))
        return;
    // The picker takes the cursor out of the cell it stood in.
    dateCellLeft(m_grid->currentIndex().column());
    if (isDate) {
        m_lines.setValue(field, pickDate(*slot, m_lines.value(field), this));
        if (field == QLatin1String("ddn"))
            booking::startDateLeft(m_lines);
        else if (field == QLatin1String("ddk"))
            booking::endDateLeft(m_lines);
    } else {
        m_lines.setValue(field, pickMoment(*slot, m_lines.value(field), this));
    }
    m_placingCursor = true;
    m_grid->focusCell(field);
    m_placingCursor = false;
    m_bar2->redisplay();
}

void FrmBron::dateCellLeft(int column)
{
    if (!m_bar2->editmode() || !m_lines.hasCurrent() || column < 0)
        return;
    const QString field = m_grid->rowSetModel()->column(column).field;
    if (field == QLatin1String("ddn"))
        booking::startDateLeft(m_lines);
    else if (field == QLatin1String("ddk"))
        booking::endDateLeft(m_lines);
    else
        return;
    m_grid->viewport()->update();
}

void FrmBron::birthDatePicked()
{
    if (!m_bar1->editmode() || !m_bookers.hasCurrent())
        return;
    const Named slot = Named::m_ddr;
    m_bookers.setValue("ddr", pickDate(slot, globals().value(slot), this));
    showBooker();
    m_ddr->setFocus();
}

void FrmBron::fillFromCell(const QString &ckorp, const QString &ckomn, const QDate &day)
{
    const QString filled = booking::fillFromCell(m_lines, m_bar2->editmode(), ckorp, ckomn, day);
    m_grid->refresh();
    // The clerk goes on here, not on the chessboard or plan pressed.
    bringForward(this);
    m_placingCursor = true;
    m_grid->focusCell(filled);
    m_placingCursor = false;
}

void frmbron_cs(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    if (bringForwardOpen(kWindowName))
        return;
    auto *window = new FrmBron(globals().gnsoed);
    if (day.isValid())
        window->loadRoom(ckorp, ckomn, day, time);
    else
        window->loadEmpty();
    showWindow(window);
}

void bronFromCell(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    if (auto *open = qobject_cast<FrmBron *>(FormRef(kWindowName)); open && open->lines().hasCurrent()) {
        open->fillFromCell(ckorp, ckomn, day);
        return;
    }
    handOver(globals().curnewbron, {{QStringLiteral("ckorp"), ckorp.trimmed()},
                                    {QStringLiteral("ckomn"), ckomn.trimmed()},
                                    {QStringLiteral("ddn"), day},
                                    {QStringLiteral("ttn"), startMoment(day, globals().calchourz)}});
    frmbron_cs(ckorp, ckomn, day, time);
}
