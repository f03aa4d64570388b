#include "windows/frmzasel_cs.h"

#include "core/dialogs.h"
#include "core/errlog.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "widgets/calendar.h"
#include "core/deskchanges.h"
#include "core/checkinmove.h"
#include "core/checkinstays.h"
#include "core/checkinvouchers.h"
#include "widgets/textlimit.h"
#include "windows/frmbron_cs.h"
#include "windows/frmludifind_cs.h"
#include "windows/frmmovedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kDateMask = QStringLiteral("99.99.9999");

QLabel *sectionLabel(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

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
    for (int s = Guest; s <= Stays; ++s) {
        m_bars[s] = new mypicbtns(this);
        m_bars[s]->setObjectName(QStringLiteral("mypicbtns%1").arg(s + 1));
    }
    m_bars[Guest]->setRowSet(&m_t.curludi);
    m_bars[Vouchers]->setRowSet(&m_t.curput);
    m_bars[Periods]->setRowSet(&m_t.curpo);
    m_bars[Stays]->setRowSet(&m_t.curzasel);
    for (auto b : {mypicbtns::cmdLocate, mypicbtns::cmdClose}) {
        m_bars[Vouchers]->button(b)->hide();
        m_bars[Stays]->button(b)->hide();
    }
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
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_cmdbron, m_cmdfullpicture, m_cmdMove}) {
        b->setAccessibleName(b->text());
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_cmdbron, &QPushButton::clicked, this, [] { frmbron_cs(); });
    connect(m_cmdfullpicture, &QPushButton::clicked, this, [this] {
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
    // Building and room codes are typed as the chessboard shows them.
    const auto upper = [](GridColumn c) {
        c.upperCase = true;
        return c;
    };
    // Wide enough for the longest type names ("САНАТОРНО-КУРОРТНАЯ") beside the list arrow.
    GridColumn tip = column(QStringLiteral("ntip"), QStringLiteral("Тип"), 205);
    tip.editor = GridColumn::Editor::List;
    tip.list = &m_t.curtipus;
    tip.listCode = QStringLiteral("nkod");
    tip.listName = QStringLiteral("ctip");
    GridColumn talon = column(QStringLiteral("lotrtalon"), QStringLiteral("Отр. талон"), 80);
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
                                        upper(column(QStringLiteral("ckorp"), QStringLiteral("Корпус"), 60)),
                                        upper(column(QStringLiteral("ckomn"), QStringLiteral("Комната"), 65)),
                                        column(QStringLiteral("ttv"), QStringLiteral("Время выселения"), 135)}),
                     3);
    layout->addLayout(lower, 1);

    for (mypicbtns *bar : m_bars)
        connect(bar, &mypicbtns::redisplayed, this, &FrmZasel::refreshAll);
    wireGuestBar();
    wireChildBars();
    wireStaysBar();
    wireVouchers();
    // "Полная картина" does nothing while a section edits: greyed then.
    for (mypicbtns *bar : m_bars)
        connect(bar, &mypicbtns::redisplayed, this, [this] { m_cmdfullpicture->setEnabled(!editing()); });
    // Every column of the vouchers in view.
    resize(1160, 880);
}

RowSetGrid *FrmZasel::grid(Section s) const
{
    return m_grids[s];
}

QLineEdit *FrmZasel::addField(const QString &column, int width, bool upperCase)
{
    auto *edit = new QLineEdit(m_guestBox);
    edit->setObjectName(column);
    if (width > 0)
        limitText(edit, width);
    if (upperCase)
        forceUpperCase(edit);
    m_fields.insert(column, edit);
    return edit;
}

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

    place(QStringLiteral("Фамилия"), addField(QStringLiteral("cfam"), 50, true), 0, 0, 3);
    place(QStringLiteral("Имя"), addField(QStringLiteral("cimya"), 50, true), 0, 4, 3);
    place(QStringLiteral("Отчество"), addField(QStringLiteral("cotch"), 50, true), 0, 8, 3);

    QLineEdit *ddr = addField(QStringLiteral("ddr"), 0, false);
    ddr->setInputMask(kDateMask);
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

    place(QStringLiteral("Прописка"), addField(QStringLiteral("addrstr"), 255, true), 5, 0, 5);
    place(QStringLiteral("дом"), addField(QStringLiteral("dom"), 6, false), 5, 6);
    place(QStringLiteral("корпус"), addField(QStringLiteral("korp"), 4, false), 5, 8);
    place(QStringLiteral("кв."), addField(QStringLiteral("kv"), 6, false), 5, 10);

    place(QStringLiteral("Место рождения"), addField(QStringLiteral("mrstr"), 255, true), 6, 0, 5);
    place(QStringLiteral("Соц. состав"), addCombo(QStringLiteral("soc")), 6, 6, 3);
    QLineEdit *nomerIb = addField(QStringLiteral("nomer_ib"), 0, false);
    nomerIb->setValidator(new QIntValidator(0, 2147483647, nomerIb));
    place(QStringLiteral("Номер ИБ"), nomerIb, 6, 10);

    place(QStringLiteral("Примечание"), addField(QStringLiteral("prim"), 0, false), 7, 0, 11);
    for (int c : {1, 3, 5, 7, 9, 11})
        g->setColumnStretch(c, 1);
    // Short values get short fields.
    for (const auto &[column, width] : {std::pair{"ddr", 90}, {"kogda", 90}, {"seria", 60}, {"nomer", 80},
                                        {"dom", 70}, {"korp", 60}, {"kv", 70}, {"nomer_ib", 90}})
        m_fields.value(QLatin1String(column))->setMaximumWidth(width);
    // A date field never gets narrower than a whole date, however the row is shared out.
    for (QLineEdit *date : {ddr, kogda})
        date->setMinimumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
    return m_guestBox;
}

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
            bar->ownAction(b);
            follow();
            fullPicture();
        });
    bar->setAction(mypicbtns::cmdNew, [this] { newGuest(); });
    bar->setAction(mypicbtns::cmdEdit, [this, bar] {
        bar->ownAction(mypicbtns::cmdEdit);
        enterEditing(Guest);
    });
    bar->setSaveAction([this] { return storeGuest(); }, OnRefusal::KeepEditing, [this](SaveAnswer answer) {
        if (answer != SaveAnswer::Stored)
            return;
        follow();
        // The guest's stays are placed from its vouchers: not until the guest is seen again.
        lock(Stays);
        m_cmdbron->setEnabled(true);
        showGuest();
    });
    bar->setAction(mypicbtns::cmdUndo, [this, bar] {
        bar->ownAction(mypicbtns::cmdUndo);
        bar->button(mypicbtns::cmdLocate)->setEnabled(true);
        follow();
        m_cmdbron->setEnabled(true);
        showGuest();
    });
    bar->setAction(mypicbtns::cmdDelete, [this] { deleteGuest(); });
    bar->setAction(mypicbtns::cmdLocate, [this] { locateGuest(); });
}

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
        if (answer == SaveAnswer::Invalid)
            return;
        evaluate(Guest);
        m_bars[Guest]->setallprop();
        follow();
        m_cmdbron->setEnabled(true);
    });
    m_bars[Periods]->setAction(mypicbtns::cmdDelete, [this] { deletePeriod(); });
    connect(m_grids[Periods], &RowSetGrid::headerClicked, this, [this](int, const QString &field) {
        if (field == QLatin1String("ttpf") || field == QLatin1String("ttof"))
            pickChildMoment(Periods, field);
    });
}

bool FrmZasel::load()
{
    if (!m_logic.readDictionaries(m_t) || !m_logic.readGuest(m_t, 0))
        return false;
    fillCombos();
    settle();
    return true;
}

bool FrmZasel::load(const QString &ckorp, const QString &ckomn, const QDateTime &moment)
{
    if (!m_logic.readDictionaries(m_t) || !m_logic.readRoom(m_t, ckorp, ckomn, moment))
        return false;
    fillCombos();
    settle();
    return true;
}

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
    if (editing())
        return;
    const QVariant id = m_t.curludi.value(QStringLiteral("lnid"));
    if (!m_logic.readChildren(m_t, id.isNull() ? QVector<qint64>{} : QVector<qint64>{id.toLongLong()}))
        return;
    evaluate(Guest);
    m_bars[Guest]->setallprop();
    follow();
}

void FrmZasel::follow()
{
    const QVariant id = m_t.curludi.value(QStringLiteral("lnid"));
    for (Section s : {Vouchers, Periods, Stays}) {
        RowSet *set = m_bars[s]->rowSet();
        set->setFilter([id](const Record &r) { return sameGuest(r[QStringLiteral("lnid")], id); });
        set->first();
        if (m_t.curludi.hasCurrent())
            evaluate(s);
        else
            lock(s);
    }
}

void FrmZasel::lock(Section s)
{
    m_locked[s] = true;
    m_bars[s]->allbtnsdisable();
}

void FrmZasel::evaluate(Section s)
{
    m_locked[s] = false;
    m_bars[s]->Init();
    if (s == Guest)
        m_bars[s]->button(mypicbtns::cmdLocate)->setEnabled(true);
}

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
    for (int other = Guest; other <= Stays; ++other)
        if (other != s)
            lock(Section(other));
    m_cmdbron->setEnabled(false);
}

void FrmZasel::afterChildEditing(Section s)
{
    m_grids[Vouchers]->setColumnReadOnly(QStringLiteral("ntip"), true);
    for (int other = Guest; other <= Stays; ++other)
        if (other != s)
            evaluate(Section(other));
    m_cmdbron->setEnabled(true);
}

void FrmZasel::showGuest()
{
    const RowSet &g = m_t.curludi;
    for (const auto &[column, edit] : m_fields.asKeyValueRange()) {
        const QVariant v = g.value(column);
        if (v.typeId() == QMetaType::QDate)
            edit->setText(showDate(v.toDate()));
        else
            edit->setText(v.isNull() ? QString() : v.toString());
    }
    m_lris->setChecked(g.value(QStringLiteral("lris")).toBool());
    for (const auto &[column, combo] : m_combos.asKeyValueRange()) {
        const QVariant code = g.value(column);
        combo->setCurrentIndex(code.isNull() ? -1 : combo->findData(code));
    }
}

void FrmZasel::gatherGuest()
{
    RowSet &g = m_t.curludi;
    for (const auto &[column, edit] : m_fields.asKeyValueRange()) {
        const bool isDate = !edit->inputMask().isEmpty();
        const QString text = edit->text();
        g.setValue(column, isDate ? QVariant(readDate(text)) : QVariant(text));
    }
    g.setValue(QStringLiteral("lris"), m_lris->isChecked());
    // A list without the stored code shows none: the code stays as stored, never NULL.
    for (const auto &[column, combo] : m_combos.asKeyValueRange())
        if (combo->currentIndex() >= 0)
            g.setValue(column, combo->currentData());
        else if (combo->findData(g.value(column)) >= 0)
            g.setValue(column, QVariant()); // cleared
}

SaveAnswer FrmZasel::storeGuest()
{
    gatherGuest();
    RowSet &g = m_t.curludi;
    if (!Checkin::guestComplete(g)) {
        warn(QStringLiteral("Не все данные заполнены."));
        return SaveAnswer::Invalid;
    }
    if (!Checkin::dateTextReadable(m_fields.value(QStringLiteral("kogda"))->text())) {
        warn(QStringLiteral("Неверная дата выдачи паспорта."));
        return SaveAnswer::Invalid;
    }
    Checkin::tidyNames(g);
    const db::Params values = Checkin::guestParams(g);
    if (m_bars[Guest]->addmode()) {
        const std::optional<qint64> lid = m_logic.insertGuest(values);
        if (!lid)
            return SaveAnswer::Failed;
        g.setValue(QStringLiteral("lnid"), *lid);
        return SaveAnswer::Stored;
    }
    const std::optional<bool> updated = m_logic.updateGuest(g.value(QStringLiteral("lnid")).toLongLong(), values);
    if (updated && !*updated)
        warn(QStringLiteral("Отдыхающий не найден: его удалили на другом рабочем месте."));
    return updated.value_or(false) ? SaveAnswer::Stored : SaveAnswer::Failed;
}

void FrmZasel::newGuest()
{
    mypicbtns *bar = m_bars[Guest];
    bar->ownAction(mypicbtns::cmdNew);
    follow(); // the new guest has no id yet: no child rows
    if (dialogs().ask(QStringLiteral("Занести данные из бронирования?"), kQuestion, Buttons::OkCancel,
                      Answer::Cancel) == Answer::Ok) {
        const RowSet &booked = globals().curbronzasel;
        for (const char *column : {"cfam", "cimya", "cotch", "ddr"})
            m_t.curludi.setValue(QLatin1String(column), booked.value(0, QLatin1String(column)));
    }
    enterEditing(Guest);
    globals().setValue(Named::m_ddr, QVariant());
    showGuest();
}

void FrmZasel::deleteGuest()
{
    if (!confirmDelete())
        return;
    RowSet &g = m_t.curludi;
    const std::optional<bool> deleted = m_logic.deleteGuest(g.value(QStringLiteral("lnid")).toLongLong());
    if (!deleted || !*deleted)
        return; // kept by the server (or not answered): nothing changes
    g.deleteCurrent();
    g.commit();
    m_bars[Guest]->positionRule(true);
    follow();
    m_bars[Guest]->button(mypicbtns::cmdLocate)->setEnabled(true);
}

void FrmZasel::locateGuest()
{
    const qint64 id = frmludisearch_cs(m_connection, this);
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
    const Named slot = Named::m_ddr;
    const QDate picked = pickDate(slot, globals().value(slot), this);
    m_fields.value(QStringLiteral("ddr"))->setText(showDate(picked));
}

SaveAnswer FrmZasel::storePeriod()
{
    RowSet &po = m_t.curpo;
    const QVariant ttpf = po.value(QStringLiteral("ttpf"));
    const QVariant ttof = po.value(QStringLiteral("ttof"));
    switch (Checkin::checkPeriod(ttpf, ttof)) {
    case Checkin::PeriodCheck::Missing: warn(QStringLiteral("Недостаточно введенных данных.")); return SaveAnswer::Invalid;
    case Checkin::PeriodCheck::Reversed: warn(QStringLiteral("Неверное время приезда/отъезда.")); return SaveAnswer::Invalid;
    case Checkin::PeriodCheck::Complete: break;
    }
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
    evaluate(Guest);
    follow();
    m_cmdbron->setEnabled(true);
}

void FrmZasel::refreshAll()
{
    for (Section s : {Vouchers, Periods, Stays})
        m_grids[s]->refresh();
    // While the guest is being entered the fields hold what is typed.
    if (!m_bars[Guest]->editmode())
        showGuest();
    showMoveButton();
}

// Stays

void FrmZasel::wireStaysBar()
{
    mypicbtns *bar = m_bars[Stays];
    bar->setAction(mypicbtns::cmdNew, [this] { newStay(); });
    bar->setSaveAction([this] { return storeStay(); }, OnRefusal::Revert,
                       [this](SaveAnswer answer) { afterStaySave(answer); });
    bar->setAction(mypicbtns::cmdDelete, [this] { deleteStay(); });
    connect(m_grids[Stays], &RowSetGrid::headerClicked, this, [this](int, const QString &field) {
        if (field == QLatin1String("ttz") || field == QLatin1String("ttv"))
            pickChildMoment(Stays, field);
    });
    connect(m_cmdMove, &QPushButton::clicked, this, &FrmZasel::startMove);
}

void FrmZasel::newStay()
{
    m_bars[Stays]->ownAction(mypicbtns::cmdNew);
    enterEditing(Stays);
    m_t.curzasel.setValue(QStringLiteral("lnid"), m_t.curludi.value(QStringLiteral("lnid")));
    stays::startNewStay(m_t.curzasel, globals().curnewzasel, m_t.curput, nowMoment());
    m_grids[Stays]->refresh();
    if (dialogs().ask(stays::kFromBooking, kQuestion, Buttons::OkCancel, Answer::Cancel) == Answer::Ok)
        stays::takeBookedRoom(m_t.curzasel, globals().curbronzasel);
}

void FrmZasel::beginNewStay()
{
    m_bars[Stays]->click(mypicbtns::cmdNew);
}

bool FrmZasel::beginStayEdit(qint64 stayId, const QDateTime &ttz, const QDateTime &ttv)
{
    RowSet &z = m_t.curzasel;
    const int was = z.current();
    if (!z.locate([stayId](const Record &r) { return r[QStringLiteral("znid")].toLongLong() == stayId; })) {
        z.setCurrent(was);
        return false;
    }
    m_bars[Stays]->click(mypicbtns::cmdEdit);
    z.setValue(QStringLiteral("ttz"), ttz);
    z.setValue(QStringLiteral("ttv"), ttv);
    m_grids[Stays]->refresh();
    return true;
}

SaveAnswer FrmZasel::storeStay()
{
    QVector<CellChange> changes;
    const QVariant guest = m_t.curludi.value(QStringLiteral("lnid"));
    const SaveAnswer answer =
        moveMode() ? stays::storeMove(m_connection, m_t.curzasel, m_movedStay, guest, &changes)
                   : stays::storeStay(m_connection, m_t.curzasel, m_bars[Stays]->addmode(), guest, &changes);
    deskChanges().announceBeds(changes);
    return answer;
}

void FrmZasel::afterStaySave(SaveAnswer answer)
{
    if (answer == SaveAnswer::Invalid)
        return; // the stay stays in editing (a move stays open)
    m_bars[Stays]->setProperty("movemode", false);
    evaluate(Guest);
    m_bars[Guest]->setallprop();
    follow();
    m_cmdbron->setEnabled(true);
}

void FrmZasel::deleteStay()
{
    RowSet &z = m_t.curzasel;
    if (!z.hasCurrent())
        return;
    const CellChange off = stays::currentStayOff(z);
    if (dialogs().ask(stays::kDeleteQuestion, kAttention, Buttons::OkCancel, Answer::Ok) != Answer::Ok)
        return;
    if (!stays::deleteStay(m_connection, z.value(QStringLiteral("znid")).toLongLong()))
        return; // the error handler has spoken; the row stays as the server still has it
    z.deleteCurrent();
    z.commit();
    evaluate(Guest);
    follow();
    deskChanges().announceBeds({off});
    afterChildEditing(Stays);
}

void FrmZasel::pickChildMoment(Section s, const QString &column)
{
    RowSet *set = m_bars[s]->rowSet();
    const std::optional<Named> slot = pickerSlot(column);
    if (!slot || !m_bars[s]->editmode() || !set->hasCurrent())
        return;
    m_grids[s]->finishEditing();
    const QDateTime picked = pickMoment(*slot, set->value(column), this);
    set->setValue(column, picked);
    refreshAll();
}

void FrmZasel::fillStayFromCell(const QString &ckorp, const QString &ckomn, const QDate &day)
{
    m_grids[Stays]->finishEditing();
    const QString filled = stays::fillFromCell(m_t.curzasel, m_bars[Stays]->editmode(), ckorp, ckomn, day);
    m_grids[Stays]->refresh();
    // The clerk goes on here, not on the chessboard or plan pressed.
    bringForward(this);
    m_grids[Stays]->focusCell(filled);
}

// Moving a guest

bool FrmZasel::canMove() const
{
    return !editing() && !m_locked[Stays] && m_t.curzasel.hasCurrent();
}

void FrmZasel::showMoveButton()
{
    m_cmdMove->setEnabled(canMove());
}

bool FrmZasel::moveMode() const
{
    return m_bars[Stays]->property("movemode").toBool();
}

void FrmZasel::startMove()
{
    RowSet &z = m_t.curzasel;
    if (!canMove())
        return;
    const std::optional<qint64> id =
        stays::findStayId(m_connection, z.value(QStringLiteral("lnid")), z.value(QStringLiteral("ttz")).toDateTime(),
                          z.value(QStringLiteral("ttv")).toDateTime());
    if (!id)
        return; // the error handler has spoken
    if (*id == 0) {
        // Changed or deleted at another workstation: the guest's stays as the server has
        // them now, and no move.
        warn(stays::kChangedElsewhere);
        fullPicture();
        refreshAll();
        return;
    }
    z.setValue(QStringLiteral("znid"), *id);
    z.commit();
    m_movedStay = *id;
    if (!frmmovedialog(z, this)) {
        m_grids[Stays]->refresh();
        return;
    }
    mypicbtns *bar = m_bars[Stays];
    bar->setProperty("movemode", true);
    bar->ownAction(mypicbtns::cmdEdit);
    const bool bookingEnabled = m_cmdbron->isEnabled();
    enterEditing(Stays);
    m_cmdbron->setEnabled(bookingEnabled);
    bar->redisplay();
}

// Vouchers

void FrmZasel::wireVouchers()
{
    mypicbtns *bar = m_bars[Vouchers];
    bar->setAction(mypicbtns::cmdNew, [this] { newVoucher(); });
    bar->setAction(mypicbtns::cmdUndo, [this] { undoVoucher(); });
    bar->setAction(mypicbtns::cmdDelete, [this] { deleteVoucher(); });
    bar->setSaveAction([this] { return storeVoucher(); }, OnRefusal::KeepEditing,
                       [this](SaveAnswer answer) { afterVoucherSave(answer); });
    RowSetGrid *grid = m_grids[Vouchers];
    connect(grid, &RowSetGrid::headerClicked, this, [this](int, const QString &field) { pickVoucherDate(field); });
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &was) {
                if (!m_placingVoucherCursor && was.isValid() && now.row() == was.row() && now.column() != was.column())
                    voucherCellLeft(was.column());
            });
}

void FrmZasel::newVoucher()
{
    using namespace checkinvouchers;
    const Answer answer = dialogs().ask(kNewOrExisting, kNewOrExistingTitle, Buttons::YesNoCancel, Answer::Cancel);
    if (answer == Answer::Cancel)
        return;
    const QVariant guest = m_t.curludi.value(QStringLiteral("lnid"));
    m_bars[Vouchers]->ownAction(mypicbtns::cmdNew);
    enterEditing(Vouchers);
    m_t.curput.setValue(QStringLiteral("lnid"), guest);
    if (answer == Answer::Yes) {
        startNew(m_t.curput, QDate::currentDate());
        m_voucherMark = Mark::NewVoucher;
        return;
    }
    // An existing voucher; with none to choose the row stays blank and the Save says so.
    if (const std::optional<db::ResultSet> existing = existingVouchers(*m_connection))
        takeExisting(m_t.curput, *existing, dialogs().pickRow(existingList(*existing), kListTitle));
    m_voucherMark = Mark::ExistingVoucher;
}

SaveAnswer FrmZasel::storeVoucher()
{
    using namespace checkinvouchers;
    // Save takes the cursor out of the cell it stands in.
    voucherCellLeft(m_grids[Vouchers]->currentIndex().column());
    RowSet &put = m_t.curput;
    switch (check(put)) {
    case Check::Missing: dialogs().message(kIncomplete, kProgramTitle); return SaveAnswer::Invalid;
    case Check::OutOfOrder: dialogs().message(kOutOfOrder, kProgramTitle); return SaveAnswer::Invalid;
    case Check::Complete: break;
    }
    std::optional<StayInstruction> stay = StayInstruction{};
    if (!m_bars[Vouchers]->addmode()) {
        if (!editVoucher(*m_connection, put))
            return SaveAnswer::Failed;
    } else if (m_voucherMark == Mark::ExistingVoucher) {
        stay = attachVoucher(*m_connection, put.value(QStringLiteral("lnid")).toLongLong(),
                             put.value(QStringLiteral("pnid")).toLongLong());
    } else {
        stay = createVoucher(*m_connection, m_t.curludi.value(QStringLiteral("lnid")).toLongLong(), put);
    }
    if (!stay)
        return SaveAnswer::Failed; // the error handler has spoken; the row stays as typed
    if (stay->kind == StayInstruction::Kind::NotStored) {
        warn(stay->refusal); // the row stays as typed, for Undo
        return SaveAnswer::Refused;
    }
    m_voucherStay = *stay;
    // The rows of every listed guest as the server now holds them: an attached voucher
    // with its stored values, a shared one changed for all its guests.
    QVector<qint64> guests;
    for (int r = 0; r < m_t.curludi.count(); ++r)
        guests << m_t.curludi.value(r, QStringLiteral("lnid")).toLongLong();
    m_logic.readChildren(m_t, guests);
    return SaveAnswer::Stored;
}

void FrmZasel::afterVoucherSave(SaveAnswer answer)
{
    if (answer != SaveAnswer::Stored)
        return;
    evaluate(Guest);
    m_bars[Guest]->setallprop();
    m_grids[Vouchers]->setColumnReadOnly(QStringLiteral("ntip"), true);
    follow();
    m_cmdbron->setEnabled(true);
    m_voucherMark = checkinvouchers::Mark::None;
    refreshAll();
    followStayInstruction(std::exchange(m_voucherStay, {}));
}

void FrmZasel::followStayInstruction(const checkinvouchers::StayInstruction &instruction)
{
    using Kind = checkinvouchers::StayInstruction::Kind;
    switch (instruction.kind) {
    case Kind::Nothing:
    case Kind::NotStored: return;
    case Kind::NewStay: beginNewStay(); return;
    case Kind::EditStay: beginStayEdit(instruction.stayId, instruction.ttz, instruction.ttv); return;
    }
}

void FrmZasel::undoVoucher()
{
    m_bars[Vouchers]->ownAction(mypicbtns::cmdUndo);
    afterChildEditing(Vouchers);
    m_voucherMark = checkinvouchers::Mark::None;
}

void FrmZasel::deleteVoucher()
{
    RowSet &put = m_t.curput;
    if (!put.hasCurrent() || !confirmDelete())
        return;
    const checkinvouchers::Removal removal =
        checkinvouchers::removeVoucher(*m_connection, put.value(QStringLiteral("pnid")).toLongLong(),
                                       m_t.curludi.value(QStringLiteral("lnid")).toLongLong());
    if (removal == checkinvouchers::Removal::Failed)
        return; // the error handler has spoken; the row stays as the server still has it
    if (removal == checkinvouchers::Removal::Removed) {
        put.deleteCurrent();
        put.commit();
    }
    // Kept by the server (the guest no longer held it there): told; the row stays.
    follow();
    afterChildEditing(Vouchers);
    // A guest without a voucher is not placed in a room.
    if (put.isEmpty())
        lock(Stays);
}

void FrmZasel::pickVoucherDate(const QString &column)
{
    if (!m_bars[Vouchers]->editmode() || !m_t.curput.hasCurrent())
        return;
    const bool isDate = column == QLatin1String("ddp") || column == QLatin1String("ddo");
    const std::optional<Named> slot = pickerSlot(column);
    if (!slot || (!isDate && column != QLatin1String("ttp") && column != QLatin1String("tto")))
        return;
    RowSetGrid *grid = m_grids[Vouchers];
    grid->finishEditing();
    // The picker takes the cursor out of the cell it stood in.
    voucherCellLeft(grid->currentIndex().column());
    RowSet &put = m_t.curput;
    if (isDate) {
        put.setValue(column, pickDate(*slot, put.value(column), this));
        if (column == QLatin1String("ddp"))
            checkinvouchers::arrivalDateLeft(put);
        else
            checkinvouchers::departureDateLeft(put);
    } else {
        put.setValue(column, pickMoment(*slot, put.value(column), this));
    }
    m_placingVoucherCursor = true;
    grid->focusCell(column);
    m_placingVoucherCursor = false;
    refreshAll();
}

void FrmZasel::voucherCellLeft(int column)
{
    if (!m_bars[Vouchers]->editmode() || !m_t.curput.hasCurrent() || column < 0)
        return;
    const QString field = m_grids[Vouchers]->rowSetModel()->column(column).field;
    if (field == QLatin1String("ddp"))
        checkinvouchers::arrivalDateLeft(m_t.curput);
    else if (field == QLatin1String("ddo"))
        checkinvouchers::departureDateLeft(m_t.curput);
    else
        return;
    m_grids[Vouchers]->viewport()->update();
}

void frmzasel_cs(const QString &ckorp, const QString &ckomn, const QDate &day, const QString &timeOfDay)
{
    if (bringForwardOpen(QStringLiteral("FRMZASEL_CS")))
        return;
    // A room handed over by a pointer press is for the window that press opened: one left
    // from an earlier opening must not place a guest of this one.
    if (!day.isValid())
        globals().curnewzasel.deleteAll();
    auto *window = new FrmZasel(globals().gnsoed);
    bool loaded = false;
    if (day.isValid()) {
        const QTime time = QTime::fromString(timeOfDay, QStringLiteral("HH:mm:ss"));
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
    if (auto *open = qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
        open && open->tables().curzasel.hasCurrent()) {
        open->fillStayFromCell(ckorp, ckomn, day);
        return;
    }
    handOver(globals().curnewzasel, {{QStringLiteral("ckorp"), ckorp.trimmed()},
                                     {QStringLiteral("ckomn"), ckomn.trimmed()},
                                     {QStringLiteral("ddz"), day},
                                     {QStringLiteral("ttz"), startMoment(day, globals().calchourz)}});
    frmzasel_cs(ckorp, ckomn, day, time);
}
