/*
 * Edits one room of a RoomPlan. The constructor finds the room by its position and fills the
 * fields from its row; store() sends them back through RoomPlan::update, whose answer decides
 * whether the dialog closes. The category list and m_categories run in step, item i being row i,
 * and both the first selection and category() rely on that. The plan is held by reference, so it
 * must outlive the dialog.
 */
#include "windows/frmkomn_cs.h"

#include "core/dialogs.h"
#include "core/fields/dictionaries.h"
#include "core/fields/korpus.h"
#include "widgets/textlimit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

using namespace fields;

namespace {
constexpr int kNameWidth = 100;
constexpr int kCodeWidth = 30;
} // namespace

FrmKomn::FrmKomn(RoomPlan &plan, const QPoint &at, bool readOnly, QWidget *parent)
    : QDialog(parent),
      m_plan(plan),
      m_at(at),
      m_number(new QLineEdit(this)),
      m_beds(new QSpinBox(this)),
      m_category(new QComboBox(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("FRMKOMN_CS"));
    setWindowTitle(QStringLiteral("Характеристики комнаты"));

    m_number->setObjectName(korpus::ckomn);
    limitText(m_number, 5);
    m_beds->setObjectName(korpus::nmest);
    m_beds->setRange(1, 3);
    m_category->setObjectName(korpus::nkateg);
    m_category->setEditable(false);
    // Has to come before the room's category is looked up below, as that search runs over
    // m_categories and then selects an item of the filled list.
    fillCategories(plan.connection());

    const RowSet &rooms = plan.rooms();
    const int row = plan.roomAt(at);
    m_number->setText(rooms.value(row, korpus::ckomn).toString().trimmed());
    // The spin box clamps to its range of 1 to 3: a room with 0 or no beds recorded shows 1, one
    // with 5 shows 3.
    m_beds->setValue(rooms.value(row, korpus::nmest).toInt());
    const QVariant code = rooms.value(row, korpus::nkateg);
    // Stays -1, an empty box, when the room has no code or one that is not in the list. With codes
    // 1, 2 and 3 and a room of code 2, it becomes 1, the row of that code.
    int shown = -1;
    for (int i = 0; i < m_categories.count(); ++i)
        if (!code.isNull() && m_categories.value(i, kateg::nkod) == code)
            shown = i;
    m_category->setCurrentIndex(shown);

    auto *fields = new QGridLayout;
    const auto addRow = [&](int r, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setAccessibleName(caption);
        fields->addWidget(label, r, 0);
        fields->addWidget(field, r, 1);
    };
    addRow(0, QStringLiteral("Комната №"), m_number);
    addRow(1, QStringLiteral("К-во мест"), m_beds);
    addRow(2, QStringLiteral("Категория"), m_category);
    m_number->setMaximumWidth(60);
    m_beds->setMaximumWidth(60);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    m_ok->setAccessibleName(m_ok->text());
    m_cancel->setAccessibleName(m_cancel->text());
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would take
    // Enter over from OK.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_ok->setDefault(true); // Enter in a field is OK
    connect(m_ok, &QPushButton::clicked, this, &FrmKomn::store);
    // A combo box has no read-only state as the other two fields have, so it is disabled. Cancel
    // stays usable to close the dialog.
    if (readOnly) {
        m_number->setReadOnly(true);
        m_beds->setReadOnly(true);
        m_category->setEnabled(false);
        m_ok->setEnabled(false);
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(230, 160);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // 115 is half the width of 230, so the dialog is centred across. Half the height would be 80;
    // 130 puts it 50 pixels above the middle. On a 1920 by 1080 screen starting at 0, 0 it opens
    // at 845, 410.
    move(area.left() + area.width() / 2 - 115, area.top() + area.height() / 2 - 130);
}

void FrmKomn::fillCategories(db::Connection *connection)
{
    m_categories = readCategories(connection);
    // The list shows each category's name and code side by side; the name is what the
    // closed list shows.
    auto *model = new QStandardItemModel(m_categories.count(), 2, m_category);
    // One item for each row, in the same order and with none skipped: category() turns the chosen
    // index straight into a row of m_categories.
    for (int i = 0; i < m_categories.count(); ++i) {
        model->setItem(i, 0, new QStandardItem(m_categories.value(i, kateg::ckateg).toString()));
        model->setItem(i, 1, new QStandardItem(m_categories.value(i, kateg::nkod).toString()));
    }
    auto *view = new QTableView(m_category);
    m_category->setModel(model);
    m_category->setView(view);
    m_category->setModelColumn(0);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    // Widths are set after setView, which gives the view its model; before that it has no columns
    // to size.
    view->setColumnWidth(0, kNameWidth);
    view->setColumnWidth(1, kCodeWidth);
    // The open list must be wide enough for both columns, though the closed box may be narrower:
    // with a frame of 1 pixel it needs 100 + 30 + 2 = 132, against a minimum of 120 for the box.
    view->setMinimumWidth(kNameWidth + kCodeWidth + 2 * view->frameWidth());
    m_category->setMinimumWidth(kNameWidth + 20);
}

QVariant FrmKomn::category() const
{
    const int i = m_category->currentIndex();
    return i >= 0 ? m_categories.value(i, kateg::nkod) : QVariant();
}

// The room's row is looked up afresh from m_at when its old category is needed; no row number is
// kept from the constructor. Of the four answers only Done closes the dialog, the others leaving
// the fields as typed.
void FrmKomn::store()
{
    // A room whose category is not in the list keeps the one it has.
    const QVariant code = category().isNull()
                              ? m_plan.rooms().value(m_plan.roomAt(m_at), korpus::nkateg)
                              : category();
    switch (m_plan.update(m_at, m_number->text(), m_beds->value(), code)) {
    case RoomPlan::Updated::Done: accept(); break;
    case RoomPlan::Updated::NoNumber: warn(QStringLiteral("Введите номер комнаты!")); break;
    case RoomPlan::Updated::Refused: break; // told why
    case RoomPlan::Updated::Failed: warn(QStringLiteral("Ошибка. Попробуйте еще раз.")); break;
    }
}
