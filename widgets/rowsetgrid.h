#pragma once
// A local row set shown in a grid: the table model over the row set, the editors its
// columns use, and the grid itself, which keeps its current row on the row set's current
// row and can lock the current row while it is editable.

#include "core/rowset.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QItemSelectionModel;
class QLineEdit;

// One column of a grid: the field it shows and how.
struct GridColumn {
    enum class Editor {
        Text,     // typed text, numbers, dates dd.mm.yyyy, moments dd.mm.yyyy HH:MM:SS
        Spinner,  // a spinner shown in every row, from `minimum` to `maximum`
        List,     // a drop-down list shown in every row: shows `listName`, stores `listCode`
        CheckBox, // a check box shown in every row
    };

    QString field{};
    QString header{};
    int width = -1;        // pixels; 0 hides the column; -1 leaves the grid's default
    bool readOnly = false; // never editable, even while the grid is
    bool upperCase = false;
    Editor editor = Editor::Text;
    int minimum = 0;
    int maximum = 99;
    const RowSet *list = nullptr; // rows of the drop-down list
    QString listCode{};
    QString listName{};
};

class RowSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RowSetModel(QObject *parent = nullptr);

    void bind(RowSet *set, const QVector<GridColumn> &columns);
    RowSet *rowSet() const { return m_set; }
    const QVector<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int c) const { return m_columns[c]; }
    int columnOf(const QString &field) const; // -1 when the grid does not show it

    // Read-only as a whole (every column), as the grid is while browsing.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setColumnReadOnly(int column, bool on);
    bool isEditable(int column) const;

    // Shows the row set's rows and values again after they changed outside the grid.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString shownText(const GridColumn &column, const QVariant &value) const;

    RowSet *m_set = nullptr;
    QVector<GridColumn> m_columns;
    bool m_readOnly = true;
    int m_rows = 0; // rows the views know of
};

// Editors of a row set grid, and the spinner and drop-down list painted in every row.
class RowSetDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class RowSetGrid : public QTableView {
    Q_OBJECT

public:
    explicit RowSetGrid(QWidget *parent = nullptr);

    // Shows the row set with these columns (headers, widths, editors), read-only.
    void bind(RowSet *set, const QVector<GridColumn> &columns);
    RowSet *rowSet() const { return m_model->rowSet(); }
    RowSetModel *rowSetModel() const { return m_model; }

    // Read-only while browsing; while editable, a move to another row is refused and a
    // move to another column of the same row allowed.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_model->isReadOnly(); }
    void setColumnReadOnly(const QString &field, bool on);

    // Shows the rows and values again and puts the grid on the row set's current row.
    void refresh();
    // Keeps what is typed in an open cell editor, so that a save or undo sees it.
    void finishEditing();
    // Moves the cursor to the field's cell of the current row and gives the grid the focus.
    void focusCell(const QString &field);
    using QTableView::edit;

signals:
    // The user moved the grid to another row; the row set's current row follows first.
    void rowChanged(int row);
    void headerClicked(int column, const QString &field);
    // The cursor left cell `column` for another cell of the same row.
    void cellLeft(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void applyWidths();
    bool leavesLockedRow(const QModelIndex &to) const;

    RowSetModel *m_model;
    bool m_syncing = false; // the grid follows the row set, not the user
};

// Makes a text box turn typed letters into capitals as they are typed.
void forceUpperCase(QLineEdit *edit);
