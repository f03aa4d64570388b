/*
 * Drives the check-in window: a guest with vouchers, arrival and departure periods and stays, each
 * a row set in m_t with its own edit bar. load reads the rows, and follow filters the three child
 * sets to the current guest. While one section edits, enterEditing locks the others; the save and
 * undo steps evaluate them again. The guest's fields are not bound to the row: showGuest fills
 * them from it and gatherGuest writes them back before a store. Server work goes through m_logic,
 * and a row is deleted locally only after the server's deletion succeeded.
 */
#include "forms/frmzasel_cs.h"

#include "app/dialogs.h"
#include "app/globals.h"
#include "app/proc_cs.h"
#include "app/windows.h"
#include "class/calendar.h"
#include "forms/frmbron_cs.h"
#include "forms/frmludifind_cs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Each 9 demands a digit. The mask also marks a field as a date for gatherGuest.
const QString kDateMask = QStringLiteral("99.99.9999");

QLabel *sectionLabel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// A null id matches nothing, not even another null, so a new guest without an id shows no child
// rows.
bool sameGuest(const QVariant &a, const QVariant &b)
{
    return !a.isNull() && !b.isNull() && compareValues(a, b) == 0;
}

} // namespace

FrmZasel::FrmZasel(db::Connection *connection, QWidget *parent)
    : QWidget(parent), m_connection(connection), m_logic(connection)
{
    setObjectName(QStringLiteral("FRMZASEL_CS"));
    setWindowTitle(QStringLiteral("Заселение"));
    // Sections are walked by number from Guest to Stays, here and where the others are locked or
    // evaluated; a section outside that range would be passed over.
    for (int s = Guest; s <= Stays; ++s) {
        m_bars[s] = new mypicbtns(this);
        m_bars[s]->setObjectName(QStringLiteral("mypicbtns%1").arg(s + 1));
    }
    // The bars get their row sets before the sections are built, because buildChildSection binds
    // each grid to its bar's set.
    m_bars[Guest]->setRowSet(&m_t.curludi);
    m_bars[Vouchers]->setRowSet(&m_t.curput);
    m_bars[Periods]->setRowSet(&m_t.curpo);
    m_bars[Stays]->setRowSet(&m_t.curzasel);
    for (auto b : {mypicbtns::cmdLocate, mypicbtns::cmdClose}) {
        m_bars[Vouchers]->button(b)->hide();
        m_bars[Stays]->button(b)->hide();
    }
    // Together with the loop above this leaves locating and closing to the guest bar alone.
    for (auto b : {mypicbtns::cmdNew, mypicbtns::cmdLocate, mypicbtns::cmdClose})
        m_bars[Periods]->button(b)->hide();
    m_bars[Stays]->setProperty("movemode", false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sectionLabel(QStringLiteral("ОСНОВНЫЕ СВЕДЕНИЯ ОБ ОТДЫХАЮЩЕМ:"), this));
    layout->addWidget(m_bars[Guest]);
    layout->addWidget(buildGuestSection());

    m_cmdbron = new QPushButton(QStringLiteral("Бронирование / снятие бронирования"), this);
    m_cmdbron->setObjectName(QStringLiteral("cmdbron"));
    m_cmdfullpicture = new QPushButton(QStringLiteral("\"Полная картина\""), this);
    m_cmdfullpicture->setObjectName(QStringLiteral("cmdfullpicture"));
    m_cmdMove = new QPushButton(QStringLiteral("Переселить"), this);
    m_cmdMove->setObjectName(QStringLiteral("cmdMove"));
    m_cmdMove->setEnabled(false); // moving a guest is not part of this window yet
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_cmdbron, m_cmdfullpicture, m_cmdMove}) {
        b->setAccessibleName(b->text());
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_cmdbron, &QPushButton::clicked, this, [] { frmbron_cs(); });
    connect(m_cmdfullpicture, &QPushButton::clicked, this, [this] {
        // fullPicture reads and filters the rows; showing them in the grids and fields is left to
        // refreshAll.
        fullPicture();
        refreshAll();
    });

    const auto column = [](const QString &field, const QString &header, int width = -1) {
        GridColumn c;
        c.field = field;
        c.header = header;
        c.width = width;
        return c;
    };
    GridColumn tip = column(QStringLiteral("ntip"), QStringLiteral("Тип"), 150);
    tip.editor = GridColumn::Editor::List;
    // The column gets the address of the set, not its rows: nothing has been read when the
    // constructor runs.
    tip.list = &m_t.curtipus;
    tip.listCode = QStringLiteral("nkod");
    tip.listName = QStringLiteral("ctip");
    GridColumn talon = column(QStringLiteral("lotrtalon"), QStringLiteral("Отр. талон"), 70);
    talon.editor = GridColumn::Editor::CheckBox;
    layout->addWidget(buildChildSection(Vouchers, QStringLiteral("ПУТЕВКИ:"),
                                        {column(QStringLiteral("pnid"), {}, 0),
                                         column(QStringLiteral("cnomer"), QStringLiteral("Номер"), 110),
                                         column(QStringLiteral("ddp"), QStringLiteral("Дата приезда"), 95),
                                         column(QStringLiteral("ddo"), QStringLiteral("Дата отъезда"), 95),
                                         column(QStringLiteral("ttp"), QStringLiteral("Время приезда"), 135),
                                         column(QStringLiteral("tto"), QStringLiteral("Время отъезда"), 135), tip,
                                         talon, column(QStringLiteral("price"), QStringLiteral("Цена"), 90)}),
                      1);
    auto *lower = new QHBoxLayout;
    lower->addWidget(buildChildSection(Periods, QStringLiteral("ПРИЕЗД / ОТЪЕЗД:"),
                                       {column(QStringLiteral("ponid"), {}, 0),
                                        column(QStringLiteral("ttpf"), QStringLiteral("Факт. вр. приезда"), 135),
                                        column(QStringLiteral("ttof"), QStringLiteral("Факт. вр. отъезда"), 135)}),
                     2);
    lower->addWidget(buildChildSection(Stays, QStringLiteral("ЗАСЕЛЕНИЕ:"),
                                       {column(QStringLiteral("znid"), {}, 0),
                                        column(QStringLiteral("ttz"), QStringLiteral("Время заселения"), 135),
                                        column(QStringLiteral("ckorp"), QStringLiteral("Корпус"), 60),
                                        column(QStringLiteral("ckomn"), QStringLiteral("Комната"), 65),
                                        column(QStringLiteral("ttv"), QStringLiteral("Время выселения"), 135)}),
                     3);
    layout->addLayout(lower, 1);

    // A redisplay of one bar refreshes all sections, as the child grids depend on the guest.
    for (mypicbtns *bar : m_bars)
        connect(bar, &mypicbtns::redisplayed, this, &FrmZasel::refreshAll);
    // Wired last, since the actions and connections use the grids and buttons built above.
    wireGuestBar();
    wireChildBars();
}

RowSetGrid *FrmZasel::grid(Section s) const
{
    return m_grids[s];
}

// The column name is both the object name and the key in m_fields, so showGuest and gatherGuest
// handle a new field without further code. A width of 0 sets no length limit.
QLineEdit *FrmZasel::addField(const QString &column, int width, bool upperCase)
{
    auto *edit = new QLineEdit(m_guestBox);
    edit->setObjectName(column);
    if (width > 0)
        edit->setMaxLength(width);
    if (upperCase)
        forceUpperCase(edit);
    m_fields.insert(column, edit);
    return edit;
}

// The key in m_combos ties the list to its guest column; a new list also needs its dictionary in
// fillCombos.
QComboBox *FrmZasel::addCombo(const QString &column)
{
    auto *combo = new QComboBox(m_guestBox);
    combo->setObjectName(QStringLiteral("cmb") + column);
    m_combos.insert(column, combo);
    return combo;
}

QWidget *FrmZasel::buildGuestSection()
{
    m_guestBox = new QWidget(this);
    m_guestBox->setObjectName(QStringLiteral("guest"));
    auto *g = new QGridLayout(m_guestBox);
    g->setContentsMargins(0, 0, 0, 0);
    const auto caption = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, m_guestBox);
        l->setBuddy(buddy);
        buddy->setAccessibleName(text);
        return l;
    };
    // A labelled control: the label in `col`, the control after it over `span` columns.
    const auto place = [g, &caption](const QString &text, QWidget *control, int row, int col, int span = 1) {
        g->addWidget(caption(text, control), row, col, Qt::AlignRight);
        g->addWidget(control, row, col + 1, 1, span);
    };

    // The grid has twelve columns. Here the labels stand in 0, 4 and 8, and each field spans the
    // three after its label: 1 to 3, 5 to 7 and 9 to 11.
    place(QStringLiteral("Фамилия"), addField(QStringLiteral("cfam"), 50, true), 0, 0, 3);
    place(QStringLiteral("Имя"), addField(QStringLiteral("cimya"), 50, true), 0, 4, 3);
    place(QStringLiteral("Отчество"), addField(QStringLiteral("cotch"), 50, true), 0, 8, 3);

    QLineEdit *ddr = addField(QStringLiteral("ddr"), 0, false);
    // The mask must stay on date fields: gatherGuest turns the text into a date only where it
    // finds one.
    ddr->setInputMask(kDateMask);
    // Not put in with place, because the field shares its cell with the calendar button.
    g->addWidget(caption(QStringLiteral("Дата рождения"), ddr), 1, 0, Qt::AlignRight);
    m_ddrButton = new QPushButton(QStringLiteral("..."), m_guestBox);
    m_ddrButton->setObjectName(QStringLiteral("cmdddr"));
    m_ddrButton->setToolTip(QStringLiteral("Календарь"));
    m_ddrButton->setAccessibleName(QStringLiteral("Календарь"));
    m_ddrButton->setFixedWidth(28);
    auto *ddrRow = new QHBoxLayout;
    ddrRow->addWidget(ddr);
    ddrRow->addWidget(m_ddrButton);
    g->addLayout(ddrRow, 1, 1);
    connect(m_ddrButton, &QPushButton::clicked, this, &FrmZasel::pickBirthDate);
    m_lris = new QCheckBox(QStringLiteral("Реб./сопр."), m_guestBox);
    m_lris->setObjectName(QStringLiteral("lris"));
    m_lris->setAccessibleName(m_lris->text());
    g->addWidget(m_lris, 1, 2, 1, 2);

    g->addWidget(sectionLabel(QStringLiteral("ПАСПОРТ:"), m_guestBox), 2, 0, Qt::AlignRight);
    place(QStringLiteral("Серия"), addField(QStringLiteral("seria"), 4, true), 3, 0);
    place(QStringLiteral("Номер"), addField(QStringLiteral("nomer"), 6, true), 3, 2);
    QLineEdit *kem = addField(QStringLiteral("kem"), 50, true);
    auto *issuedBy = new QHBoxLayout;
    issuedBy->addWidget(caption(QStringLiteral("Кем"), kem));
    issuedBy->addWidget(new QLabel(QStringLiteral("выдан:"), m_guestBox));
    g->addLayout(issuedBy, 3, 4, Qt::AlignRight);
    g->addWidget(kem, 3, 5, 1, 5);
    QLineEdit *kogda = addField(QStringLiteral("kogda"), 0, false);
    kogda->setInputMask(kDateMask);
    place(QStringLiteral("Когда"), kogda, 3, 10);

    place(QStringLiteral("Диагноз"), addCombo(QStringLiteral("diagnose")), 4, 0, 5);
    place(QStringLiteral("ЛПУ"), addCombo(QStringLiteral("lpu")), 4, 6, 5);

    place(QStringLiteral("Прописка"), addField(QStringLiteral("addrstr"), 0, true), 5, 0, 5);
    place(QStringLiteral("дом"), addField(QStringLiteral("dom"), 6, false), 5, 6);
    place(QStringLiteral("корпус"), addField(QStringLiteral("korp"), 4, false), 5, 8);
    place(QStringLiteral("кв."), addField(QStringLiteral("kv"), 6, false), 5, 10);

    place(QStringLiteral("Место рождения"), addField(QStringLiteral("mrstr"), 0, true), 6, 0, 5);
    place(QStringLiteral("Соц. состав"), addCombo(QStringLiteral("soc")), 6, 6, 3);
    QLineEdit *nomerIb = addField(QStringLiteral("nomer_ib"), 0, false);
    // The upper bound is the largest 32-bit signed integer.
    nomerIb->setValidator(new QIntValidator(0, 2147483647, nomerIb));
    place(QStringLiteral("Номер ИБ"), nomerIb, 6, 10);

    place(QStringLiteral("Примечание"), addField(QStringLiteral("prim"), 0, false), 7, 0, 11);
    // The odd columns hold the controls and share the spare width; the labels keep their own size.
    for (int c : {1, 3, 5, 7, 9, 11})
        g->setColumnStretch(c, 1);
    // Short values get short fields.
    for (const auto &[column, width] : {std::pair{"ddr", 90}, {"kogda", 90}, {"seria", 60}, {"nomer", 80},
                                        {"dom", 70}, {"korp", 60}, {"kv", 70}, {"nomer_ib", 90}})
        m_fields.value(QLatin1String(column))->setMaximumWidth(width);
    return m_guestBox;
}

// Builds caption, bar and grid of one child section. The bar must already have its row set, and
// the grid goes into m_grids, where the bars' actions look for it.
QWidget *FrmZasel::buildChildSection(Section s, const QString &caption, const QVector<GridColumn> &columns)
{
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 6, 0, 0);
    v->addWidget(sectionLabel(caption, box));
    v->addWidget(m_bars[s]);
    auto *grid = new RowSetGrid(box);
    grid->setObjectName(QStringLiteral("grid%1").arg(s));
    grid->setAccessibleName(caption);
    grid->bind(m_bars[s]->rowSet(), columns);
    m_bars[s]->attachGrid(grid);
    // Moving through a locked section's rows leaves its bar locked.
    connect(grid, &RowSetGrid::rowChanged, this, [this, s] {
        if (m_locked[s])
            m_bars[s]->allbtnsdisable();
    });
    v->addWidget(grid, 1);
    m_grids[s] = grid;
    return box;
}

void FrmZasel::wireGuestBar()
{
    mypicbtns *bar = m_bars[Guest];
    for (auto b : {mypicbtns::cmdTop, mypicbtns::cmdBack, mypicbtns::cmdNext, mypicbtns::cmdEnd})
        bar->setAction(b, [this, bar, b] {
            // The order matters: the bar moves to another guest, follow filters the child rows to
            // that guest's id, and fullPicture then reads them from the server and filters again.
            bar->ownAction(b);
            follow();
            fullPicture();
        });
    bar->setAction(mypicbtns::cmdNew, [this] { newGuest(); });
    bar->setAction(mypicbtns::cmdEdit, [this, bar] {
        // The bar enters its edit mode first; enterEditing then locks the rest of the window
        // around it.
        bar->ownAction(mypicbtns::cmdEdit);
        enterEditing(Guest);
    });
    // KeepEditing leaves what was typed in the fields after a refusal or failure, so the follow-up
    // has work only for Stored.
    bar->setSaveAction([this] { return storeGuest(); }, OnRefusal::KeepEditing, [this](SaveAnswer answer) {
        if (answer != SaveAnswer::Stored)
            return;
        // follow evaluates every child section, the stays too, so their lock has to come after it
        // or would be lifted again.
        follow();
        // The guest's stays are placed from its vouchers: not until the guest is seen again.
        lock(Stays);
        m_cmdbron->setEnabled(true);
        // Fills the fields again from the row, since tidyNames may have changed the names typed.
        showGuest();
    });
    bar->setAction(mypicbtns::cmdUndo, [this, bar] {
        // The bar's own undo runs first, so that follow and showGuest work with the row that is
        // current afterwards.
        bar->ownAction(mypicbtns::cmdUndo);
        bar->button(mypicbtns::cmdLocate)->setEnabled(true);
        follow();
        m_cmdbron->setEnabled(true);
        showGuest();
    });
    bar->setAction(mypicbtns::cmdDelete, [this] { deleteGuest(); });
    bar->setAction(mypicbtns::cmdLocate, [this] { locateGuest(); });
}

// The three child bars share the edit and undo steps; only the periods get a save and a delete
// action here.
void FrmZasel::wireChildBars()
{
    for (Section s : {Vouchers, Periods, Stays}) {
        mypicbtns *bar = m_bars[s];
        bar->setAction(mypicbtns::cmdEdit, [this, bar, s] {
            bar->ownAction(mypicbtns::cmdEdit);
            enterEditing(s);
        });
        bar->setAction(mypicbtns::cmdUndo, [this, bar, s] {
            bar->ownAction(mypicbtns::cmdUndo);
            if (s == Stays)
                bar->setProperty("movemode", false);
            afterChildEditing(s);
        });
    }
    m_bars[Periods]->setSaveAction([this] { return storePeriod(); }, OnRefusal::Revert, [this](SaveAnswer answer) {
        // An Invalid period stays in editing with the other sections locked. Any other answer, a
        // refusal or failure included, ends the edit and evaluates all four bars again.
        if (answer == SaveAnswer::Invalid)
            return;
        evaluate(Guest);
        m_bars[Guest]->setallprop();
        follow();
        m_cmdbron->setEnabled(true);
    });
    m_bars[Periods]->setAction(mypicbtns::cmdDelete, [this] { deletePeriod(); });
    // A click on the header of either time column opens the picker for the current row;
    // pickPeriodTime ignores it outside editing.
    connect(m_grids[Periods], &RowSetGrid::headerClicked, this, [this](int, const QString &field) {
        if (field == QLatin1String("ttpf") || field == QLatin1String("ttof"))
            pickPeriodTime(field);
    });
}

bool FrmZasel::load()
{
    if (!m_logic.readDictionaries(m_t) || !m_logic.readGuest(m_t, 0))
        return false;
    // The lists are filled before settle, which shows the guest: showGuest finds a code only among
    // items already there.
    fillCombos();
    settle();
    return true;
}

// Opens on the guests readRoom gives for a room at a moment, instead of on a guest read by id; the
// remaining steps are the same.
bool FrmZasel::load(const QString &ckorp, const QString &ckomn, const QDateTime &moment)
{
    if (!m_logic.readDictionaries(m_t) || !m_logic.readRoom(m_t, ckorp, ckomn, moment))
        return false;
    fillCombos();
    settle();
    return true;
}

// True while any of the four bars edits; fullPicture asks this before it reads.
bool FrmZasel::editing() const
{
    for (const mypicbtns *bar : m_bars)
        if (bar->editmode())
            return true;
    return false;
}

void FrmZasel::fillCombos()
{
    const QList<QPair<QString, const RowSet *>> dictionaries{{QStringLiteral("diagnose"), &m_t.tempdiagnose},
                                                             {QStringLiteral("lpu"), &m_t.templpu},
                                                             {QStringLiteral("soc"), &m_t.tempsoc}};
    for (const auto &[column, dictionary] : dictionaries) {
        QComboBox *combo = m_combos.value(column);
        combo->clear();
        for (int r = 0; r < dictionary->count(); ++r)
            combo->addItem(dictionary->value(r, QStringLiteral("name")).toString(),
                           dictionary->value(r, QStringLiteral("code")));
    }
}

// Brings the window into its resting state after a load: first guest, bars evaluated, child rows
// filtered, voucher types read-only. follow comes after first, as it takes the id from the current
// guest.
void FrmZasel::settle()
{
    m_t.curludi.first();
    evaluate(Guest);
    m_bars[Guest]->setallprop();
    m_grids[Vouchers]->setColumnReadOnly(QStringLiteral("ntip"), true);
    follow();
    m_cmdbron->setEnabled(true);
    refreshAll();
}

void FrmZasel::fullPicture()
{
    // Reading would replace the child rows under an edit in progress.
    if (editing())
        return;
    const QVariant id = m_t.curludi.value(QStringLiteral("lnid"));
    // Without a guest id an empty list is passed, not the id 0 that toLongLong would make of a
    // null.
    if (!m_logic.readChildren(m_t, id.isNull() ? QVector<qint64>{} : QVector<qint64>{id.toLongLong()}))
        return;
    evaluate(Guest);
    m_bars[Guest]->setallprop();
    follow();
}

// Ties the child sections to the current guest. It must be called after each change of the current
// guest or its id, since nothing else renews the filters.
void FrmZasel::follow()
{
    const QVariant id = m_t.curludi.value(QStringLiteral("lnid"));
    for (Section s : {Vouchers, Periods, Stays}) {
        RowSet *set = m_bars[s]->rowSet();
        // The id is captured by value: the filter keeps to this guest even after the guest set
        // moves on.
        set->setFilter([id](const Record &r) { return sameGuest(r[QStringLiteral("lnid")], id); });
        set->first();
        // With no current guest the child sections have nothing to belong to, so all three are
        // locked.
        if (m_t.curludi.hasCurrent())
            evaluate(s);
        else
            lock(s);
    }
}

void FrmZasel::lock(Section s)
{
    // The flag is needed besides the disabled buttons: moving to another row can change them, and
    // the grid's handler then locks the bar again.
    m_locked[s] = true;
    m_bars[s]->allbtnsdisable();
}

// Lifts the lock and lets the bar work out its buttons. The exceptions come after Init so that
// they have the last word: Locate is always available for the guest, and the held buttons stay
// off.
void FrmZasel::evaluate(Section s)
{
    m_locked[s] = false;
    m_bars[s]->Init();
    if (s == Guest)
        m_bars[s]->button(mypicbtns::cmdLocate)->setEnabled(true);
    holdUnbuiltButtons(s);
}

// The vouchers and the stays are shown and can be browsed, but they are not added, stored
// or deleted from this window yet: those buttons stay disabled.
void FrmZasel::holdUnbuiltButtons(Section s)
{
    if (s != Vouchers && s != Stays)
        return;
    for (auto b : {mypicbtns::cmdNew, mypicbtns::cmdDelete, mypicbtns::cmdSave})
        m_bars[s]->button(b)->setEnabled(false);
}

// Leaves only section s open for editing. For the guest the child grids become read-only; for a
// child section the guest's fields and the two other grids do. The caller has already put the bar
// of s in edit mode.
void FrmZasel::enterEditing(Section s)
{
    if (s == Guest) {
        for (Section child : {Vouchers, Periods, Stays})
            m_grids[child]->setReadOnly(true);
    } else {
        setControlsEditable(m_guestBox, false);
        for (Section child : {Vouchers, Periods, Stays})
            if (child != s)
                m_grids[child]->setReadOnly(true);
    }
    // The voucher type list only while the vouchers edit.
    m_grids[Vouchers]->setColumnReadOnly(QStringLiteral("ntip"), s != Vouchers);
    // Editing the periods, for instance, locks the bars of the guest, the vouchers and the stays.
    for (int other = Guest; other <= Stays; ++other)
        if (other != s)
            lock(Section(other));
    m_cmdbron->setEnabled(false);
    holdUnbuiltButtons(s);
}

// Undoes the locks of enterEditing after a child edit was dropped. The filters stay as they are,
// since the guest has not changed, and the bar of s has set its own buttons in its undo.
void FrmZasel::afterChildEditing(Section s)
{
    m_grids[Vouchers]->setColumnReadOnly(QStringLiteral("ntip"), true);
    for (int other = Guest; other <= Stays; ++other)
        if (other != s)
            evaluate(Section(other));
    holdUnbuiltButtons(s);
    m_cmdbron->setEnabled(true);
}

void FrmZasel::showGuest()
{
    const RowSet &g = m_t.curludi;
    for (const auto &[column, edit] : m_fields.asKeyValueRange()) {
        const QVariant v = g.value(column);
        // Dates go through showDate to fit the mask; a null of another type empties the field.
        if (v.typeId() == QMetaType::QDate)
            edit->setText(showDate(v.toDate()));
        else
            edit->setText(v.isNull() ? QString() : v.toString());
    }
    m_lris->setChecked(g.value(QStringLiteral("lris")).toBool());
    for (const auto &[column, combo] : m_combos.asKeyValueRange()) {
        const QVariant code = g.value(column);
        // A null code, or one missing from the dictionary, leaves the list without a selection:
        // findData gives -1 too.
        combo->setCurrentIndex(code.isNull() ? -1 : combo->findData(code));
    }
}

// Writes every control into the current guest row, the reverse of showGuest. The row changes here,
// before any check; the store steps that follow work on the row and not on the controls.
void FrmZasel::gatherGuest()
{
    RowSet &g = m_t.curludi;
    for (const auto &[column, edit] : m_fields.asKeyValueRange()) {
        // An untouched masked field gives "..", not an empty text, so date fields are told by
        // their mask and pass through readDate.
        const bool isDate = !edit->inputMask().isEmpty();
        const QString text = edit->text();
        g.setValue(column, isDate ? QVariant(readDate(text)) : QVariant(text));
    }
    g.setValue(QStringLiteral("lris"), m_lris->isChecked());
    for (const auto &[column, combo] : m_combos.asKeyValueRange())
        g.setValue(column, combo->currentIndex() < 0 ? QVariant() : combo->currentData());
}

// Gathers, checks, tidies and sends, in that order: the check needs the typed values in the row,
// and the parameters have to be taken after the names are tidied.
SaveAnswer FrmZasel::storeGuest()
{
    gatherGuest();
    RowSet &g = m_t.curludi;
    if (!Checkin::guestComplete(g)) {
        warn(QStringLiteral("Не все данные заполнены."));
        return SaveAnswer::Invalid;
    }
    Checkin::tidyNames(g);
    const db::Params values = Checkin::guestParams(g);
    if (m_bars[Guest]->addmode()) {
        const std::optional<qint64> lid = m_logic.insertGuest(values);
        if (!lid)
            return SaveAnswer::Failed;
        // The new id goes into the row at once, because follow filters the child sections by it as
        // soon as Stored is answered.
        g.setValue(QStringLiteral("lnid"), *lid);
        return SaveAnswer::Stored;
    }
    return m_logic.updateGuest(g.value(QStringLiteral("lnid")).toLongLong(), values) ? SaveAnswer::Stored
                                                                                      : SaveAnswer::Failed;
}

void FrmZasel::newGuest()
{
    mypicbtns *bar = m_bars[Guest];
    bar->ownAction(mypicbtns::cmdNew);
    // Called before the question, so the previous guest's child rows are gone while the dialog is
    // open.
    follow(); // the new guest has no id yet: no child rows
    if (dialogs().ask(QStringLiteral("Занести данные из бронирования?"), kQuestion, Buttons::OkCancel,
                      Answer::Cancel) == Answer::Ok) {
        const RowSet &booked = globals().curbronzasel;
        // Only the three names and the birth date are taken over, from the first row of
        // curbronzasel.
        for (const char *column : {"cfam", "cimya", "cotch", "ddr"})
            m_t.curludi.setValue(QLatin1String(column), booked.value(0, QLatin1String(column)));
    }
    enterEditing(Guest);
    // Emptied so that the birth date calendar does not start from the date picked for an earlier
    // guest.
    globals().setValue(QStringLiteral("m_ddr"), QVariant());
    // Called directly, as refreshAll leaves the fields alone while the guest bar edits.
    showGuest();
}

void FrmZasel::deleteGuest()
{
    if (!confirmDelete())
        return;
    RowSet &g = m_t.curludi;
    // Three outcomes: no value when the call failed, false when the server kept the guest, true
    // when it is gone. Only true touches the local rows.
    const std::optional<bool> deleted = m_logic.deleteGuest(g.value(QStringLiteral("lnid")).toLongLong());
    if (!deleted || !*deleted)
        return; // kept by the server (or not answered): nothing changes
    g.deleteCurrent();
    g.commit();
    m_bars[Guest]->positionRule(true);
    // Another guest may be current after the deletion, or none; follow filters to the one or locks
    // the sections for the other.
    follow();
    m_bars[Guest]->button(mypicbtns::cmdLocate)->setEnabled(true);
}

void FrmZasel::locateGuest()
{
    const qint64 id = frmludisearch_cs(m_connection, this);
    // When the read fails, the bars and filters stay as they were.
    if (!m_logic.readGuest(m_t, id))
        return;
    evaluate(Guest);
    m_bars[Guest]->setallprop();
    follow();
}

void FrmZasel::pickBirthDate()
{
    if (!m_bars[Guest]->editmode())
        return;
    const QString slot = QStringLiteral("m_ddr");
    const QDate picked = pickDate(slot, globals().value(slot), this);
    // Only the field is set; the row gets the date from gatherGuest at the save.
    m_fields.value(QStringLiteral("ddr"))->setText(showDate(picked));
}

SaveAnswer FrmZasel::storePeriod()
{
    RowSet &po = m_t.curpo;
    const QVariant ttpf = po.value(QStringLiteral("ttpf"));
    const QVariant ttof = po.value(QStringLiteral("ttof"));
    // Both times are checked before anything is sent; either complaint keeps the period in
    // editing.
    switch (Checkin::checkPeriod(ttpf, ttof)) {
    case Checkin::PeriodCheck::Missing: warn(QStringLiteral("Недостаточно введенных данных.")); return SaveAnswer::Invalid;
    case Checkin::PeriodCheck::Reversed: warn(QStringLiteral("Неверное время приезда/отъезда.")); return SaveAnswer::Invalid;
    case Checkin::PeriodCheck::Complete: break;
    }
    // No value means the call failed, false that the server refused the period, true that it
    // stored it.
    const std::optional<bool> stored =
        m_logic.editPeriod(po.value(QStringLiteral("ponid")).toLongLong(), ttpf.toDateTime(), ttof.toDateTime());
    if (!stored)
        return SaveAnswer::Failed;
    return *stored ? SaveAnswer::Stored : SaveAnswer::Refused;
}

void FrmZasel::deletePeriod()
{
    if (!confirmDelete())
        return;
    RowSet &po = m_t.curpo;
    if (!m_logic.deletePeriod(po.value(QStringLiteral("ponid")).toLongLong()))
        return; // the error handler has spoken; the row stays as the server still has it
    po.deleteCurrent();
    po.commit();
    // Only the guest bar is evaluated here; follow does the three child sections, the periods
    // included.
    evaluate(Guest);
    follow();
    m_cmdbron->setEnabled(true);
}

void FrmZasel::pickPeriodTime(const QString &column)
{
    if (!m_bars[Periods]->editmode() || !m_t.curpo.hasCurrent())
        return;
    // Closes an open cell editor first, so that its text cannot be written over the picked time
    // afterwards.
    m_grids[Periods]->finishEditing();
    // Each column has its own slot: ttpf uses m_ttpf and ttof uses m_ttof.
    const QString slot = QStringLiteral("m_") + column;
    const QDateTime picked = pickMoment(slot, m_t.curpo.value(column), this);
    // The time goes straight into the row, unlike the birth date, as the grid shows the row set
    // itself.
    m_t.curpo.setValue(column, picked);
    refreshAll();
}

void FrmZasel::refreshAll()
{
    for (Section s : {Vouchers, Periods, Stays})
        m_grids[s]->refresh();
    // While the guest is being entered the fields hold what is typed.
    if (!m_bars[Guest]->editmode())
        showGuest();
}

// Opens the window once; a second call only brings it forward and ignores its arguments. A valid
// day opens it on the room at that moment, an invalid one without a room.
void frmzasel_cs(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &timeOfDay)
{
    if (bringForwardOpen(QStringLiteral("FRMZASEL_CS")))
        return;
    auto *window = new FrmZasel(globals().gnsoed);
    bool loaded = false;
    if (day.isValid()) {
        const QTime time = QTime::fromString(timeOfDay, QStringLiteral("HH:mm:ss"));
        // "14:30:00" is taken as given; an empty or unreadable time counts as midnight.
        loaded = window->load(ckorp, ckomn, wallClock(day, time.isValid() ? time : QTime(0, 0)));
    } else {
        loaded = window->load();
    }
    if (!loaded) {
        delete window; // the error handler has told the clerk why
        return;
    }
    showWindow(window);
}

void zaselFromCell(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &time)
{
    // Asked before the hand-over, so that curnewzasel is not replaced while a check-in window is
    // open.
    if (bringForwardOpen(QStringLiteral("FRMZASEL_CS")))
        return;
    // The row handed over carries the start moment made from the day and calchourz, while the room
    // is read for the day and time passed to frmzasel_cs.
    handOver(globals().curnewzasel, {{QStringLiteral("ckorp"), ckorp.trimmed()},
                                     {QStringLiteral("ckomn"), ckomn.trimmed()},
                                     {QStringLiteral("ddz"), day},
                                     {QStringLiteral("ttz"), startMoment(day, globals().calchourz)}});
    frmzasel_cs(ckorp, ckomn, day, time);
}
