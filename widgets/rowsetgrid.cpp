/*
 * Shows a RowSet as a table and edits it in place, without owning or copying it: the model reads
 * and writes the set directly and keeps only the columns, a cached row count and the read-only
 * flag. A changed cell goes from the delegate's editor through setModelData to setData, which
 * stores it in the set. A move of the cursor is first put to the row lock in the selection model,
 * then reaches currentChanged, which moves the set's current row and emits rowChanged. The other
 * way round, refresh has to be called after rows were added to or removed from the set, or its
 * current row was moved.
 */
#include "widgets/rowsetgrid.h"

#include "core/money.h"
#include "core/proc_cs.h"
#include "widgets/textlimit.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>

namespace {
// The grid's row lock: while the grid is editable the user may not leave the current row.
class RowLockSelection : public QItemSelectionModel {
public:
    // With no parent named, Qt makes the model the owner, so the lock lives as long as the model
    // it is built on.
    RowLockSelection(QAbstractItemModel *model, std::function<bool(const QModelIndex &)> refused)
        : QItemSelectionModel(model), m_refused(std::move(refused))
    {
    }

    using QItemSelectionModel::select;

    // A refused move returns before the base class acts, so neither the current cell nor the
    // selection changes.
    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (m_refused(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    // One refused index drops the whole request rather than trimming it. An empty selection holds
    // no index to refuse, so clearing passes.
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        const QModelIndexList indexes = selection.indexes();
        for (const QModelIndex &i : indexes)
            if (m_refused(i))
                return;
        QItemSelectionModel::select(selection, command);
    }

private:
    // True for an index the cursor may not go to. The grid passes leavesLockedRow here, so every
    // request is judged by the grid's state at that moment.
    std::function<bool(const QModelIndex &)> m_refused;
};

bool isNumber(const Field &f)
{
    return f.type == FieldType::Integer || f.type == FieldType::Decimal;
}

// Null without a set or when the set has no such field; callers then treat the column as plain
// text.
const Field *fieldOf(const RowSet *set, const QString &name)
{
    const int f = set ? set->fieldIndex(name) : -1;
    return f >= 0 ? &set->fields()[f] : nullptr;
}

// An index of another model, or an invalid one, gives null, and the delegate falls back on Qt's
// stock behaviour.
const GridColumn *gridColumn(const QModelIndex &index)
{
    const auto *model = qobject_cast<const RowSetModel *>(index.model());
    return model && index.column() < model->columns().size() ? &model->column(index.column()) : nullptr;
}

// Searches the list from the top, and the first row whose code compares equal gives the name. A
// code the list lacks shows as blank.
QString listNameOf(const GridColumn &column, const QVariant &code)
{
    if (!column.list || code.isNull())
        return {};
    for (int r = 0; r < column.list->count(); ++r)
        if (compareValues(column.list->value(r, column.listCode), code) == 0)
            return column.list->value(r, column.listName).toString();
    return {};
}
} // namespace

void forceUpperCase(QLineEdit *edit)
{
    // textEdited comes from the user's typing only, so the setText below does not set this off
    // again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText puts the cursor at the end; without restoring it, a letter typed in the middle
        // of a word would throw the clerk to its end.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

// The model.

RowSetModel::RowSetModel(QObject *parent) : QAbstractTableModel(parent) {}

// The set may be null, which gives an empty table. Since only the pointer is kept, the set must
// stay alive until another bind.
void RowSetModel::bind(RowSet *set, const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_set = set;
    m_columns = columns;
    // The count is cached so that rowCount changes only inside a reset, as Qt's views require,
    // even if the set grows in between.
    m_rows = set ? set->count() : 0;
    endResetModel();
}

int RowSetModel::columnOf(const QString &field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void RowSetModel::setReadOnly(bool on)
{
    m_readOnly = on;
    // The values are the same, but the signal makes the views redraw the cells in their new state.
    // With no rows there would be no valid index to name.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

void RowSetModel::setColumnReadOnly(int column, bool on)
{
    // Also catches the -1 that columnOf gives for an unknown field, so such a call does nothing.
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].readOnly = on;
    if (m_rows > 0)
        emit dataChanged(index(0, column), index(m_rows - 1, column));
}

// The grid's flag and the column's must both allow it. setData, flags and the delegate's painting
// all ask here, so what is drawn as editable is also what takes a change.
bool RowSetModel::isEditable(int column) const
{
    return !m_readOnly && column >= 0 && column < m_columns.size() && !m_columns[column].readOnly;
}

// With 3 rows cached and 4 in the set the model is reset, which drops the view's current cell;
// with 3 and 3 only the contents are announced and the cursor stays. RowSetGrid::refresh puts the
// cursor back in either case.
void RowSetModel::refresh()
{
    const int rows = m_set ? m_set->count() : 0;
    if (rows != m_rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (rows > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    }
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, a cell has no children.
    return parent.isValid() ? 0 : m_rows;
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString RowSetModel::shownText(const GridColumn &column, const QVariant &value) const
{
    if (column.editor == GridColumn::Editor::List)
        return listNameOf(column, value);
    // A check box column shows its state through CheckStateRole, so any text here would stand
    // beside the box.
    if (column.editor == GridColumn::Editor::CheckBox || value.isNull())
        return {};
    const Field *f = fieldOf(m_set, column.field);
    switch (f ? f->type : FieldType::Text) {
    case FieldType::Date: return showDate(value.toDate());
    case FieldType::Moment: return showMoment(value.toDateTime());
    // A value that cannot be read as money is shown as a default Money rather than left blank.
    case FieldType::Decimal: return moneyValue(value).value_or(Money()).toText();
    default: return value.toString();
    }
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    // Tested against the set's own count, not the cached one: rows may have gone from the set
    // since the last refresh, and a repaint may still ask for them.
    if (!m_set || !index.isValid() || index.row() >= m_set->count())
        return {};
    const GridColumn &column = m_columns[index.column()];
    const QVariant value = m_set->value(index.row(), column.field);
    switch (role) {
    case Qt::DisplayRole: return shownText(column, value);
    // The raw value: for a list column this is the code, while the display role gives its name.
    case Qt::EditRole: return value;
    case Qt::CheckStateRole:
        if (column.editor != GridColumn::Editor::CheckBox)
            return {};
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const Field *f = fieldOf(m_set, column.field);
        // Only plain number cells are aligned here; the delegate draws a spinner's number to the
        // right by itself.
        if (f && isNumber(*f) && column.editor == GridColumn::Editor::Text)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default: return {};
    }
}

bool RowSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_set || !index.isValid() || !isEditable(index.column()))
        return false;
    const GridColumn &column = m_columns[index.column()];
    QVariant stored = value;
    // Qt hands over the check state as a number; only Checked stores true, the other states store
    // false.
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // Numbers, flags and the null of a cleared cell go on unchanged, as only strings are
    // upper-cased.
    if (column.upperCase && stored.typeId() == QMetaType::QString)
        stored = stored.toString().toUpper();
    m_set->setValue(index.row(), column.field, stored);
    emit dataChanged(index, index);
    return true;
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell that takes no change stays enabled and selectable, so the cursor can still go to it.
    if (!index.isValid() || !isEditable(index.column()))
        return f;
    // A check box is toggled by the click itself, so it is marked checkable and not editable;
    // otherwise the view would try to open an editor on it.
    return f | (m_columns[index.column()].editor == GridColumn::Editor::CheckBox ? Qt::ItemIsUserCheckable
                                                                                 : Qt::ItemIsEditable);
}

// The editors.

void RowSetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = gridColumn(index);
    if (!column || (column->editor != GridColumn::Editor::Spinner && column->editor != GridColumn::Editor::List)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The spinner and the drop-down list are drawn in every row, greyed while not editable.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    // The text is taken out before the item is drawn, so that this call paints only the background
    // and selection; the text is drawn later inside the control.
    const QString text = item.text;
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const auto *model = qobject_cast<const RowSetModel *>(index.model());
    // While the grid edits, the clerk stays on the current row: the other rows' controls are
    // drawn greyed, as they take no change.
    const auto *grid = qobject_cast<const RowSetGrid *>(option.widget);
    const bool editable = model && model->isEditable(index.column()) &&
                          (!grid || !grid->currentIndex().isValid() || grid->currentIndex().row() == index.row());
    const QRect box = option.rect.adjusted(1, 1, -1, -1);
    painter->save();
    painter->translate(box.topLeft()); // the style lays out sub-controls from the origin
    // initFrom copies the state and rectangle of the whole table, so both are set again for this
    // one cell: the rectangle starts at 0,0 because the painter is already moved to the cell, and
    // the enabled state follows the cell's own editability.
    const auto prepare = [&](QStyleOptionComplex &o) {
        o.initFrom(item.widget);
        o.rect = QRect(QPoint(0, 0), box.size());
        if (editable) {
            o.state |= QStyle::State_Enabled;
        } else {
            o.state &= ~QStyle::State_Enabled;
            o.palette.setCurrentColorGroup(QPalette::Disabled);
        }
    };
    if (column->editor == GridColumn::Editor::Spinner) {
        QStyleOptionSpinBox spin;
        prepare(spin);
        spin.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown |
                           QStyle::SC_SpinBoxEditField;
        spin.frame = true;
        const int value = index.data(Qt::EditRole).toInt();
        // Only the arrows that can still act are drawn live. With a range of 0 to 5, a value of 0
        // leaves just the up arrow, 5 just the down arrow, and 3 both.
        spin.stepEnabled = QAbstractSpinBox::StepNone;
        if (editable && value < column->maximum)
            spin.stepEnabled |= QAbstractSpinBox::StepUpEnabled;
        if (editable && value > column->minimum)
            spin.stepEnabled |= QAbstractSpinBox::StepDownEnabled;
        style->drawComplexControl(QStyle::CC_SpinBox, &spin, painter, item.widget);
        // The style draws a spin box's frame and arrows but not its number, which a real spin box
        // shows in a child line edit; so it is written into the edit field's place by hand.
        const QRect field = style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxEditField, item.widget);
        painter->setPen(spin.palette.color(QPalette::Text));
        painter->drawText(field.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    } else {
        QStyleOptionComboBox combo;
        prepare(combo);
        combo.currentText = text;
        combo.frame = true;
        style->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, item.widget);
        // The combo box frame and its label are separate style elements; without this call the box
        // would be empty.
        style->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, item.widget);
    }
    // Undoes the move of the origin, without which the cells painted next would be shifted.
    painter->restore();
}

QWidget *RowSetDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = gridColumn(index);
    const auto *model = qobject_cast<const RowSetModel *>(index.model());
    if (!column || !model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // Emitting commitData needs a non-const object, while Qt declares this method const.
    auto *self = const_cast<RowSetDelegate *>(this);
    switch (column->editor) {
    case GridColumn::Editor::Spinner: {
        auto *spin = new QSpinBox(parent);
        spin->setAccessibleName(column->header); // a cell's editor is named by its column
        spin->setRange(column->minimum, column->maximum);
        spin->setAlignment(Qt::AlignRight);
        return spin;
    }
    case GridColumn::Editor::List: {
        auto *combo = new QComboBox(parent);
        combo->setAccessibleName(column->header);
        if (column->list)
            for (int r = 0; r < column->list->count(); ++r)
                combo->addItem(column->list->value(r, column->listName).toString(),
                               column->list->value(r, column->listCode));
        // The choice is written to the set at once, not when the cell is left. activated comes
        // only from the user, so the setCurrentIndex in setEditorData does not store anything.
        connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
        return combo;
    }
    case GridColumn::Editor::CheckBox: return nullptr; // toggled in place
    case GridColumn::Editor::Text: break;
    }
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(column->header); // the cut notice names the column too
    edit->setFrame(false);
    const Field *f = fieldOf(model->rowSet(), column->field);
    // A field the set does not know is edited as text, so the pointer may be null in the Text case
    // below.
    switch (f ? f->type : FieldType::Text) {
    // Each 9 demands a digit, so a half-filled date does not count as acceptable input, and
    // setModelData then clears the value.
    case FieldType::Date: edit->setInputMask(QStringLiteral("99.99.9999;_")); break;
    case FieldType::Moment: edit->setInputMask(QStringLiteral("99.99.9999 99:99:99;_")); break;
    case FieldType::Integer:
        // At most 18 digits, which always fit a signed 64-bit number.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,18}")), edit));
        edit->setAlignment(Qt::AlignRight);
        break;
    case FieldType::Decimal:
        // Takes a point or a comma with up to two decimals; setModelData turns the comma into a
        // point before storing.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,15}([.,]\\d{0,2})?")), edit));
        edit->setAlignment(Qt::AlignRight);
        break;
    case FieldType::Text:
        if (f && f->width > 0)
            limitText(edit, f->width);
        break;
    case FieldType::Flag: break;
    }
    if (column->upperCase)
        forceUpperCase(edit);
    return edit;
}

void RowSetDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        // A stored value outside the range widens it: opening the spinner never changes it.
        const int value = index.data(Qt::EditRole).toInt();
        // With a column range of 1 to 5 and a stored 8 the range becomes 1 to 8. Left at 5, the
        // spinner would cut the value to 5 and write that back on closing.
        spin->setRange(std::min(spin->minimum(), value), std::max(spin->maximum(), value));
        spin->setValue(value);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QVariant code = index.data(Qt::EditRole);
        int at = -1;
        for (int i = 0; i < combo->count() && at < 0; ++i)
            if (compareValues(combo->itemData(i), code) == 0)
                at = i;
        // A code missing from the list leaves the box with no choice, index -1. setModelData
        // writes nothing for it, so the stored code survives opening and closing the cell.
        combo->setCurrentIndex(at);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Takes the text as the cell shows it, so a date or a sum opens for editing in the form
        // the clerk was looking at.
        edit->setText(index.data(Qt::DisplayRole).toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void RowSetDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        model->setData(index, spin->value(), Qt::EditRole);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // A mask left blank, like an empty box, clears the value.
        QString text = edit->hasAcceptableInput() || edit->inputMask().isEmpty() ? edit->text() : QString();
        text.replace(u',', u'.');
        // Text of blanks only is stored as null; otherwise the text goes in untrimmed, and as a
        // string whatever the field's type.
        model->setData(index, text.trimmed().isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void RowSetDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The editor covers the whole cell, where the stock delegate would fit it to the item's text
    // area.
    editor->setGeometry(option.rect);
}

// The grid.

RowSetGrid::RowSetGrid(QWidget *parent) : QTableView(parent), m_model(new RowSetModel(this))
{
    // Comes before the lock is put in, because setModel gives the view a fresh selection model of
    // its own, which would replace it.
    setModel(m_model);
    auto *lock = new RowLockSelection(m_model, [this](const QModelIndex &to) { return leavesLockedRow(to); });
    QItemSelectionModel *old = selectionModel();
    setSelectionModel(lock);
    // setSelectionModel does not delete the one it replaces, so that is done here.
    delete old;
    // The view does not take ownership of a delegate; the parent given here does.
    setItemDelegate(new RowSetDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < m_model->columns().size())
            emit headerClicked(section, m_model->column(section).field);
    });
    setReadOnly(true);
}

// A grid always comes out of this read-only, so editing has to be switched on after each bind.
// refresh comes last, since it looks for a visible column and the widths decide which are hidden.
void RowSetGrid::bind(RowSet *set, const QVector<GridColumn> &columns)
{
    m_model->bind(set, columns);
    applyWidths();
    setReadOnly(true);
    refresh();
}

void RowSetGrid::applyWidths()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int width = m_model->column(c).width;
        // A width of 0 hides the column, though its field can still be found by name; a negative
        // one shows it at the width it already has.
        setColumnHidden(c, width == 0);
        if (width > 0)
            setColumnWidth(c, width);
    }
}

void RowSetGrid::setReadOnly(bool on)
{
    // The open editor is closed first: once the model is read-only setData refuses, and what the
    // clerk has typed would be lost.
    if (on)
        finishEditing();
    m_model->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void RowSetGrid::setColumnReadOnly(const QString &field, bool on)
{
    m_model->setColumnReadOnly(m_model->columnOf(field), on);
}

void RowSetGrid::finishEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The focus may sit in a part of the editor, such as a spinner's inner line edit, so the
    // search climbs to the widget standing directly on the viewport. If the focus is outside the
    // editor it ends at null and nothing is committed.
    QWidget *editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    // The value must be stored before the editor closes, as closing alone discards it.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void RowSetGrid::refresh()
{
    // While this is set the row lock lets the cursor through and currentChanged does not write
    // back to the set, so the table can follow the set to another row even while it is editable.
    m_syncing = true;
    m_model->refresh();
    const RowSet *set = rowSet();
    if (set && set->hasCurrent()) {
        // Keeps the clerk's column if there is one. After a reset it starts from 0 and passes
        // hidden columns: with 0 and 1 hidden the cursor lands on 2. It stops at the last column
        // even if that is hidden.
        int column = currentIndex().isValid() ? currentIndex().column() : 0;
        while (column < m_model->columnCount() - 1 && isColumnHidden(column))
            ++column;
        selectionModel()->setCurrentIndex(m_model->index(set->current(), column),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selectionModel()->clear();
    }
    m_syncing = false;
    // A change of current row also changes which rows' spinners and lists are drawn greyed, so
    // everything visible is redrawn.
    viewport()->update();
}

void RowSetGrid::focusCell(const QString &field)
{
    const RowSet *set = rowSet();
    const int column = m_model->columnOf(field);
    if (!set || !set->hasCurrent() || column < 0)
        return;
    // NoUpdate moves the cursor but leaves the selection alone. The row lock applies here, as
    // m_syncing is not set.
    selectionModel()->setCurrentIndex(m_model->index(set->current(), column), QItemSelectionModel::NoUpdate);
    setFocus();
}

void RowSetGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class goes first because it commits an editor open on the cell being left; whoever
    // receives cellLeft then finds the new value in the set.
    QTableView::currentChanged(current, previous);
    // Given only for a move inside one row; a change of row is told by rowChanged instead.
    if (previous.isValid() && current.row() == previous.row() && current.column() != previous.column())
        emit cellLeft(previous.column());
    RowSet *set = rowSet();
    // Stops the echo: a move made by refresh, or one to the row the set already stands on, is not
    // reported.
    if (m_syncing || !set || !current.isValid() || current.row() == set->current())
        return;
    // The set moves before the signal goes out, so a receiver reads the new row from it.
    set->setCurrent(current.row());
    emit rowChanged(current.row());
}

// While the grid is editable the clerk stays on the current row: moving the cursor out of it
// (a key, a Tab past the row's last cell) goes nowhere, and editing another row (a double
// click there, a click on its check box) is refused like the move itself.
bool RowSetGrid::leavesLockedRow(const QModelIndex &to) const
{
    // With the cursor on row 3, another cell of row 3 is free and any cell of row 4 is refused. An
    // invalid target passes, so the cursor can be cleared, and with no current cell yet the first
    // one may be chosen anywhere.
    return !isReadOnly() && !m_syncing && to.isValid() && currentIndex().isValid() &&
           to.row() != currentIndex().row();
}

bool RowSetGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    return !leavesLockedRow(index) && QTableView::edit(index, trigger, event);
}

// Tab leaves the grid for the window's next control: at once while the grid is read-only
// (the arrows go from cell to cell), past the row's last cell while a row is edited. Left to
// itself a table goes round its cells for ever and the keyboard never gets out.
QModelIndex RowSetGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const bool tab = action == MoveNext || action == MovePrevious;
    // An invalid index tells the view there is no cell to go to, and the key is left for moving
    // the focus.
    if (tab && isReadOnly())
        return {};
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    const QModelIndex from = currentIndex();
    // A table wraps round to the row's other end, also when it has one row only.
    const bool wrapped = tab && to.isValid() && from.isValid() &&
                         (action == MoveNext ? to.column() <= from.column() : to.column() >= from.column());
    // In a row of five columns Tab from column 4 comes back to 0, and 0 <= 4 shows the wrap;
    // Shift+Tab from 0 comes to 4 likewise. Equality counts as well, for a row with a single
    // visible column. The second test stops arrows and page keys that would leave the edited row.
    return wrapped || leavesLockedRow(to) ? QModelIndex() : to;
}
