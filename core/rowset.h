#pragma once
// Local row sets: the client's own copy of rows a window works on (curktobron, curbronir,
// the hand-over tables curnewbron, curnewzasel, curbronzasel, ...).
//
// A row set has named, typed fields and rows. Rows are addressed by their place among the
// rows the set shows ("seen" rows): rows deleted in the copy and rows the filter leaves out
// are never seen by an index, a count, a scan or a query. There is at most one current row,
// always a seen one; "no current row" (-1) is what a failed locate leaves.
//
// Buffering: when buffered (the edit bar turns it on), changes, new rows and deletions are
// held until commit() keeps or revert() drops them all together; oldValue() is a field's
// value as loaded or last committed. When not buffered every change is kept at once.

#include "core/dialogs.h"
#include "core/gateway.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

enum class FieldType { Text, Integer, Decimal, Date, Moment, Flag };

struct Field {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0; // text: most characters kept (0: no limit)

    static Field text(const QString &name, int width = 0) { return {name, FieldType::Text, width}; }
    static Field integer(const QString &name) { return {name, FieldType::Integer, 0}; }
    static Field decimal(const QString &name) { return {name, FieldType::Decimal, 0}; } // Money
    static Field date(const QString &name) { return {name, FieldType::Date, 0}; }
    static Field moment(const QString &name) { return {name, FieldType::Moment, 0}; }
    static Field flag(const QString &name) { return {name, FieldType::Flag, 0}; }
};

// A value turned into the form a field of the type holds: QString (cut to the width),
// qint64, Money (from a Money, a number or decimal text; more than two places rounded half
// up), QDate, QDateTime in UTC, bool; null stays null and
// a value that cannot be read as the type becomes null. Texts of dates and moments are
// read as dd.mm.yyyy [HH:MM:SS].
QVariant fieldValue(const Field &field, const QVariant &value);

class RowSet;

// Read access to one row, as filters and queries see it.
class Record {
public:
    Record(const RowSet &set, int row) : m_set(&set), m_row(row) {}
    QVariant value(const QString &field) const;
    QVariant operator[](const QString &field) const { return value(field); }

private:
    const RowSet *m_set;
    int m_row; // storage index
};
using RowPredicate = std::function<bool(const Record &)>;

class RowSet {
public:
    enum class RowState { Unchanged, Changed, New };

    RowSet() = default;
    RowSet(const QString &name, const QVector<Field> &fields);

    const QString &name() const { return m_name; }
    const QVector<Field> &fields() const { return m_fields; }
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // -1 when absent; without regard to case
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    // Seen rows.
    int count() const { return int(m_seen.size()); }
    bool isEmpty() const { return m_seen.isEmpty(); }
    QVariant value(int row, const QString &field) const;
    QVariant oldValue(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);
    RowState rowState(int row) const;
    Record record(int row) const { return Record(*this, m_seen.value(row, -1)); }

    // The current row.
    int current() const { return m_current; }
    bool hasCurrent() const { return m_current >= 0; }
    void setCurrent(int row); // out of range: no current row
    bool first();             // false (and no current row) when nothing is seen
    bool last();
    bool next();              // false when there is no next row; the current row stays
    bool previous();
    bool hasNext() const { return m_current >= 0 && m_current + 1 < count(); }
    bool hasPrevious() const { return m_current > 0; }
    // The first seen row that matches becomes current; none: no current row.
    bool locate(const RowPredicate &match);
    QVariant value(const QString &field) const { return value(m_current, field); }
    QVariant oldValue(const QString &field) const { return oldValue(m_current, field); }
    void setValue(const QString &field, const QVariant &value) { setValue(m_current, field, value); }

    // Rows.
    int appendRow(const QVariantHash &values = {}); // becomes current; returns its index
    void deleteCurrent(); // the row that followed becomes current, else the new last row
    void deleteAll(); // every seen row
    // Replaces every row by the rows of a server result, fields taken from the columns of
    // the same names (a field without a column stays null). Nothing is pending afterwards;
    // the first row is current and the filter is cleared.
    void fill(const db::ResultSet &result);

    // Filter: only matching rows are seen. It is judged when set: rows appended later are
    // seen, and editing a row does not hide it until the filter is set again. A current
    // row the filter hides gives way to the next seen row after it, else to the last one.
    void setFilter(const RowPredicate &match);
    void clearFilter() { setFilter({}); }

    // Buffering of the whole set.
    bool isBuffered() const { return m_buffered; }
    void setBuffered(bool on); // turning it off commits what is pending
    bool hasChanges() const;
    void commit();
    void revert(); // a current row that was new gives way like a filtered one

private:
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> old; // as loaded or last committed
        bool added = false;    // new since the last commit
        bool deleted = false;  // deleted in the copy
        bool hidden = false;   // left out by the filter
    };
    friend class Record;

    static constexpr int kNoRow = -1;
    static constexpr int kFirstRow = -2;

    QVariant storedValue(int storageRow, const QString &field) const;
    void rebuildSeen(int wantedStorageRow);
    // Ends the pending changes: rows `dropped` says go, the others are `settled`; the
    // current row keeps its place, or gives it to the next row kept.
    void settleRows(const std::function<bool(const Row &)> &dropped, const std::function<void(Row &)> &settle);

    QString m_name;
    QVector<Field> m_fields;
    QHash<QString, int> m_index; // lower-case field name -> field
    QVector<Row> m_rows;
    QVector<int> m_seen; // storage index of every seen row, in order
    int m_current = -1;  // index into m_seen
    bool m_buffered = false;
};

// Local queries over the seen rows of row sets. Each gives a new, unbuffered row set with
// nothing pending and its first row current.

// The named fields (all when empty) of the rows that match (all when no condition).
RowSet selectRows(const RowSet &source, const QString &name, const QStringList &fields = {},
                  const RowPredicate &where = {});
// The rows ordered by the fields given, each ascending; equal rows keep their order.
// Null comes before every value; texts compare without regard to case.
RowSet orderBy(const RowSet &source, const QStringList &keys);
// Each distinct row once, in the order of first appearance.
RowSet distinctRows(const RowSet &source);
// Number of distinct non-null values of a field among the rows that match.
int countDistinct(const RowSet &source, const QString &field, const RowPredicate &where = {});

// One row per distinct combination of the key fields, in the order of first appearance,
// with the keys and one computed field per aggregate.
struct Aggregate {
    enum Kind { Count, Sum, Min, Max };
    Kind kind;
    QString field; // the field aggregated (Count: empty counts rows, else non-null values)
    QString as;    // the name of the result field
};
RowSet groupBy(const RowSet &source, const QString &name, const QStringList &keys,
               const QVector<Aggregate> &aggregates);

// Rows of `left` paired with the rows of `right` whose key fields equal theirs (inner
// join), in the order of `left` and then `right`. The result has the fields of `left`
// and then those of `right` whose names `left` does not have.
RowSet joinRows(const RowSet &left, const RowSet &right, const QString &name, const QStringList &keys);

// The seen rows as the record list view shows them: the field names as headings.
ListTable listTable(const RowSet &set);

// -1, 0, 1 for two values of one field type: null first, texts without regard to case,
// money by its exact amount.
int compareValues(const QVariant &a, const QVariant &b);
