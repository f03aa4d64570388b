/*
 * Holds typed rows in memory with a current row, a filter and pending edits, and runs small
 * queries over such sets. Values written to a row go through fieldValue first, so a stored value
 * is either of its field's type or null. Storage (m_rows) also keeps the rows deleted while
 * buffered and the filtered ones; m_seen lists the storage indexes that are visible, ascending,
 * and m_current is a place in m_seen. Deleting, filtering, filling, committing and reverting all
 * end in rebuildSeen, which brings the three back in step. The queries read seen rows only, append
 * to a buffered result and hand it to finished.
 */
#include "core/rowset.h"

#include "core/money.h"
#include "core/proc_cs.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

// Dispatches on the field's type and then on what the variant actually holds. A value that cannot
// be read gives an invalid variant, so a failed conversion is stored as null and is not reported
// to the caller.
QVariant fieldValue(const Field &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    switch (field.type) {
    case FieldType::Text: {
        const QString text = type == QMetaType::QDate       ? showDate(value.toDate())
                             : type == QMetaType::QDateTime ? showMoment(value.toDateTime())
                                                            : value.toString();
        return field.width > 0 ? leftCharacters(text, field.width) : text;
    }
    case FieldType::Integer: {
        // Doubles are rounded here, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (type == QMetaType::Double || type == QMetaType::Float)
            return qint64(std::llround(value.toDouble()));
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (ok)
            return n;
        // Second try for text that is no whole number: "12.6" fails toLongLong, is read as 12.6
        // and gives 13. Text that fails here too becomes null.
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(qint64(std::llround(d))) : QVariant();
    }
    case FieldType::Decimal: {
        const std::optional<Money> amount = moneyValue(value);
        return amount ? QVariant::fromValue(*amount) : QVariant();
    }
    case FieldType::Date: {
        const QDate d = type == QMetaType::QDate       ? value.toDate()
                        : type == QMetaType::QDateTime ? value.toDateTime().date()
                        : type == QMetaType::QString   ? readDate(value.toString())
                                                       : QDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Moment: {
        QDateTime m;
        if (type == QMetaType::QDateTime) {
            const QDateTime given = value.toDateTime();
            // Passes on just the date and the clock reading; the zone the incoming value carries
            // is dropped, not converted from.
            m = wallClock(given.date(), given.time());
        } else if (type == QMetaType::QDate) {
            m = wallClock(value.toDate(), QTime(0, 0));
        } else if (type == QMetaType::QString) {
            m = readMoment(value.toString());
        }
        return m.isValid() ? QVariant(m) : QVariant();
    }
    case FieldType::Flag:
        if (type == QMetaType::QString) {
            // Blank text is null rather than false. Apart from "0" and "false" in whatever case,
            // other text counts as true, even "no".
            const QString t = value.toString().trimmed();
            if (t.isEmpty())
                return {};
            return t != QLatin1String("0") && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
        }
        return value.toBool();
    }
    return {};
}

// Goes by storage index, not by seen place, which lets setFilter judge rows that are hidden at
// that moment. The record points into the set, so it must not outlive the set or a change that
// moves its storage rows.
QVariant Record::value(const QString &field) const
{
    return m_set->storedValue(m_row, field);
}

// Names are indexed in lower case to make lookups case-blind. Of two fields whose names differ
// only in case, the later one takes the index entry.
RowSet::RowSet(const QString &name, const QVector<Field> &fields) : m_name(name), m_fields(fields)
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].name.toLower(), i);
}

QStringList RowSet::fieldNames() const
{
    QStringList names;
    for (const Field &f : m_fields)
        names << f.name;
    return names;
}

int RowSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant RowSet::storedValue(int storageRow, const QString &field) const
{
    const int f = fieldIndex(field);
    if (storageRow < 0 || storageRow >= m_rows.size() || f < 0)
        return {};
    return m_rows[storageRow].values[f];
}

QVariant RowSet::value(int row, const QString &field) const
{
    // A place outside m_seen, including the -1 of no current row, becomes storage row -1, which
    // storedValue answers with null.
    return storedValue(m_seen.value(row, -1), field);
}

// For a row appended while buffered this is null in each field until commit() copies the values
// over.
QVariant RowSet::oldValue(int row, const QString &field) const
{
    const int r = m_seen.value(row, -1);
    const int f = fieldIndex(field);
    if (r < 0 || f < 0)
        return {};
    return m_rows[r].old[f];
}

// Does nothing when the row or the field does not exist, so a write without a current row is lost
// silently.
void RowSet::setValue(int row, const QString &field, const QVariant &value)
{
    const int r = m_seen.value(row, -1);
    const int f = fieldIndex(field);
    if (r < 0 || f < 0)
        return;
    m_rows[r].values[f] = fieldValue(m_fields[f], value);
    // Without buffering the old value follows at once; otherwise rowState() and hasChanges() would
    // report an edit that is already kept.
    if (!m_buffered)
        m_rows[r].old[f] = m_rows[r].values[f];
}

// New wins over Changed: an added row stays New however often it is edited, until a commit. For
// other rows the values are compared, so typing the old value back makes the row Unchanged again.
RowSet::RowState RowSet::rowState(int row) const
{
    const int r = m_seen.value(row, -1);
    if (r < 0)
        return RowState::Unchanged;
    if (m_rows[r].added)
        return RowState::New;
    return m_rows[r].values == m_rows[r].old ? RowState::Unchanged : RowState::Changed;
}

void RowSet::setCurrent(int row)
{
    m_current = row >= 0 && row < count() ? row : -1;
}

bool RowSet::first()
{
    setCurrent(0);
    return hasCurrent();
}

bool RowSet::last()
{
    setCurrent(count() - 1);
    return hasCurrent();
}

// With no current row hasNext() is false, so a scan has to begin with first(); next() does not
// start one.
bool RowSet::next()
{
    if (!hasNext())
        return false;
    ++m_current;
    return true;
}

bool RowSet::previous()
{
    if (!hasPrevious())
        return false;
    --m_current;
    return true;
}

bool RowSet::locate(const RowPredicate &match)
{
    for (int i = 0; i < count(); ++i) {
        if (match(record(i))) {
            m_current = i;
            return true;
        }
    }
    m_current = -1;
    return false;
}

// Values whose key names no field are ignored, and fields without a value stay null. The old
// values are all null for a buffered row, but equal the new ones when unbuffered, so nothing is
// pending then.
int RowSet::appendRow(const QVariantHash &values)
{
    Row row;
    row.values.resize(m_fields.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int f = fieldIndex(it.key());
        if (f >= 0)
            row.values[f] = fieldValue(m_fields[f], it.value());
    }
    row.added = m_buffered;
    row.old = m_buffered ? QVector<QVariant>(m_fields.size()) : row.values;
    m_rows.append(row);
    // The new storage index is the highest, so m_seen stays ascending, as the binary search in
    // rebuildSeen requires.
    m_seen.append(int(m_rows.size()) - 1); // a new row is always seen, and last
    m_current = int(m_seen.size()) - 1;
    return m_current;
}

void RowSet::deleteCurrent()
{
    if (!hasCurrent())
        return;
    const int r = m_seen[m_current];
    // A buffered delete only marks the row, so revert() can bring it back. A row both added and
    // deleted goes either way: commit() drops it as deleted, revert() as added.
    if (m_buffered)
        m_rows[r].deleted = true;
    else
        m_rows.remove(r); // the row that followed takes its place
    // The same index serves both cases. With rows 0, 1, 2 and row 1 deleted, buffered storage
    // leaves 0 and 2 seen and the search for 1 lands on 2; unbuffered, the old row 2 now has index
    // 1.
    rebuildSeen(r);
}

void RowSet::deleteAll()
{
    // Rows the filter hides are spared and show again once it is cleared.
    for (Row &row : m_rows)
        if (!row.hidden)
            row.deleted = true;
    if (!m_buffered)
        commit();
    rebuildSeen(kNoRow);
}

void RowSet::fill(const db::ResultSet &result)
{
    // Columns are looked up once, before the rows. A field without a column, or a source row too
    // short to reach it, leaves the value null.
    QVector<int> columnOf(m_fields.size());
    for (int f = 0; f < m_fields.size(); ++f)
        columnOf[f] = result.column(m_fields[f].name);
    m_rows.clear();
    m_rows.reserve(result.size());
    for (const auto &source : result.rows) {
        Row row;
        row.values.resize(m_fields.size());
        for (int f = 0; f < m_fields.size(); ++f)
            if (columnOf[f] >= 0 && columnOf[f] < source.size())
                row.values[f] = fieldValue(m_fields[f], source[columnOf[f]]);
        row.old = row.values;
        m_rows.append(row);
    }
    rebuildSeen(kFirstRow);
}

void RowSet::setFilter(const RowPredicate &match)
{
    // Remembered as a storage index, because places in m_seen change meaning once the rows are
    // judged again.
    const int was = m_seen.value(m_current, -1);
    for (int r = 0; r < m_rows.size(); ++r)
        m_rows[r].hidden = match && !match(Record(*this, r));
    rebuildSeen(was < 0 ? kNoRow : was);
}

void RowSet::setBuffered(bool on)
{
    m_buffered = on;
    if (!on)
        commit();
}

// Looks through storage, not the seen rows, so pending edits in filtered rows and pending
// deletions count as well.
bool RowSet::hasChanges() const
{
    for (const Row &row : m_rows)
        if (row.added || row.deleted || row.values != row.old)
            return true;
    return false;
}

// Drops the rows marked deleted and makes the present values of the rest the old ones. Hidden
// marks are left alone, so the filter's result survives.
void RowSet::commit()
{
    settleRows([](const Row &row) { return row.deleted; },
               [](Row &row) {
                   row.old = row.values;
                   row.added = false;
               });
}

// The mirror of commit(): added rows go, and the others get their old values back and lose the
// deleted mark.
void RowSet::revert()
{
    settleRows([](const Row &row) { return row.added; },
               [](Row &row) {
                   row.values = row.old;
                   row.deleted = false;
               });
}

void RowSet::settleRows(const std::function<bool(const Row &)> &dropped, const std::function<void(Row &)> &settle)
{
    const int was = m_seen.value(m_current, -1);
    int want = kNoRow;
    QVector<Row> kept;
    kept.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        // Must come before the drop test: kept.size() is the current row's new index if it stays,
        // or that of the next kept row if it goes. With rows 0 to 3, rows 1 and 2 dropped and 2
        // current, it is 1, the former row 3.
        if (r == was)
            want = int(kept.size());
        if (dropped(m_rows[r]))
            continue;
        Row row = m_rows[r];
        settle(row);
        kept.append(row);
    }
    m_rows = kept;
    rebuildSeen(want);
}

// Rebuilds the list of seen rows and puts the current row on the storage row `wanted`;
// when that row is not seen, on the next seen row after it, else on the last seen row.
// kFirstRow asks for the first seen row, kNoRow for no current row.
void RowSet::rebuildSeen(int wanted)
{
    m_seen.clear();
    for (int r = 0; r < m_rows.size(); ++r)
        if (!m_rows[r].deleted && !m_rows[r].hidden)
            m_seen.append(r);
    if (m_seen.isEmpty() || wanted == kNoRow) {
        m_current = -1;
        return;
    }
    if (wanted == kFirstRow) {
        m_current = 0;
        return;
    }
    // Finds the first seen row at or after the wanted one. With 0, 3 and 5 seen, 4 gives place 2
    // (row 5), and 6 runs off the end and also gives place 2, the last.
    const auto at = std::lower_bound(m_seen.begin(), m_seen.end(), wanted);
    m_current = at == m_seen.end() ? int(m_seen.size()) - 1 : int(at - m_seen.begin());
}

// Local queries.

namespace {
QVector<Field> pickFields(const RowSet &source, const QStringList &names)
{
    if (names.isEmpty())
        return source.fields();
    QVector<Field> fields;
    for (const QString &n : names) {
        const int f = source.fieldIndex(n);
        // An unknown name still gets a column, as unlimited text; its values are null because the
        // source has no such field.
        fields.append(f >= 0 ? source.fields()[f] : Field::text(n));
    }
    return fields;
}

QVariantHash rowValues(const RowSet &source, int row, const QVector<Field> &fields)
{
    QVariantHash values;
    for (const Field &f : fields)
        values.insert(f.name, source.value(row, f.name));
    return values;
}

QVector<QVariant> keyOf(const RowSet &source, int row, const QStringList &keys)
{
    QVector<QVariant> key;
    for (const QString &k : keys)
        key.append(source.value(row, k));
    return key;
}

// The first differing field decides, so earlier keys weigh more than later ones.
int compareKeys(const QVector<QVariant> &a, const QVector<QVariant> &b)
{
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        if (const int c = compareValues(a[i], b[i]))
            return c;
    return 0;
}

// Appends rows to a fresh set and leaves it settled: nothing pending, first row current.
RowSet finished(RowSet set)
{
    // Turning buffering off commits, which clears the added marks and copies the values to the old
    // ones. first() is still needed, as appending left the last row current.
    set.setBuffered(false);
    set.first();
    return set;
}
} // namespace

// The type of the first value picks the comparison, so both should come from the same field type.
// Two nulls are equal, which lets null keys form one group.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (a.typeId()) {
    case QMetaType::QString: {
        const QString x = a.toString(), y = b.toString();
        // Case decides only between texts that otherwise match: "AB" sorts directly before "ab",
        // yet the two are not equal, so grouping, joining and distinct counts keep them apart.
        if (const int c = x.compare(y, Qt::CaseInsensitive))
            return c < 0 ? -1 : 1;
        const int exact = x.compare(y);
        return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
    }
    case QMetaType::QDate: return sign(a.toDate(), b.toDate());
    case QMetaType::QDateTime: return sign(a.toDateTime(), b.toDateTime());
    case QMetaType::Bool: return sign(a.toBool(), b.toBool());
    case QMetaType::Double: return sign(a.toDouble(), b.toDouble());
    default:
        // Money's type id is known only at run time, so it cannot be a case label. A second value
        // that gives no amount is compared as a default Money.
        if (a.metaType() == QMetaType::fromType<Money>())
            return sign(a.value<Money>(), moneyValue(b).value_or(Money()));
        if (b.typeId() == QMetaType::Double)
            return sign(a.toDouble(), b.toDouble());
        return sign(a.toLongLong(), b.toLongLong());
    }
}

RowSet selectRows(const RowSet &source, const QString &name, const QStringList &fields, const RowPredicate &where)
{
    const QVector<Field> picked = pickFields(source, fields);
    RowSet result(name, picked);
    result.setBuffered(true);
    for (int r = 0; r < source.count(); ++r)
        if (!where || where(source.record(r)))
            result.appendRow(rowValues(source, r, picked));
    return finished(std::move(result));
}

RowSet orderBy(const RowSet &source, const QStringList &keys)
{
    QVector<int> order(source.count());
    for (int r = 0; r < order.size(); ++r)
        order[r] = r;
    // Sorts row numbers and leaves the source untouched. The comparison must stay strictly less
    // than, as the sort requires.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return compareKeys(keyOf(source, x, keys), keyOf(source, y, keys)) < 0;
    });
    RowSet result(source.name(), source.fields());
    result.setBuffered(true);
    for (int r : order)
        result.appendRow(rowValues(source, r, source.fields()));
    return finished(std::move(result));
}

RowSet distinctRows(const RowSet &source)
{
    const QStringList all = source.fieldNames();
    QVector<QVector<QVariant>> seen;
    RowSet result(source.name(), source.fields());
    result.setBuffered(true);
    for (int r = 0; r < source.count(); ++r) {
        const QVector<QVariant> key = keyOf(source, r, all);
        // Compares with each distinct row found so far, so the work grows with the square of their
        // number.
        const bool repeated = std::any_of(seen.begin(), seen.end(),
                                          [&](const QVector<QVariant> &k) { return compareKeys(k, key) == 0; });
        if (repeated)
            continue;
        seen.append(key);
        result.appendRow(rowValues(source, r, source.fields()));
    }
    return finished(std::move(result));
}

int countDistinct(const RowSet &source, const QString &field, const RowPredicate &where)
{
    QVector<QVariant> values;
    for (int r = 0; r < source.count(); ++r) {
        if (where && !where(source.record(r)))
            continue;
        const QVariant v = source.value(r, field);
        if (!v.isValid() || v.isNull())
            continue;
        if (std::none_of(values.begin(), values.end(), [&](const QVariant &x) { return compareValues(x, v) == 0; }))
            values.append(v);
    }
    return int(values.size());
}

RowSet groupBy(const RowSet &source, const QString &name, const QStringList &keys, const QVector<Aggregate> &aggregates)
{
    QVector<Field> fields = pickFields(source, keys);
    for (const Aggregate &a : aggregates) {
        const int f = source.fieldIndex(a.field);
        // A count is an integer; the other kinds take over the source field's type, so a sum of a
        // decimal field stays Money. A field the source lacks falls back to integer.
        Field out = a.kind == Aggregate::Count || f < 0 ? Field::integer(a.as) : source.fields()[f];
        out.name = a.as;
        fields.append(out);
    }
    QVector<QVector<QVariant>> groupKeys;
    QVector<QVector<QVariant>> results; // per group, one value per aggregate
    for (int r = 0; r < source.count(); ++r) {
        const QVector<QVariant> key = keyOf(source, r, keys);
        int g = 0;
        while (g < groupKeys.size() && compareKeys(groupKeys[g], key) != 0)
            ++g;
        if (g == groupKeys.size()) {
            groupKeys.append(key);
            QVector<QVariant> start(aggregates.size());
            // Only counts start at 0. Where a group has nothing but nulls in the field, the count
            // is 0 while sum, minimum and maximum stay null.
            for (int i = 0; i < aggregates.size(); ++i)
                if (aggregates[i].kind == Aggregate::Count)
                    start[i] = qint64(0);
            results.append(start);
        }
        for (int i = 0; i < aggregates.size(); ++i) {
            const Aggregate &a = aggregates[i];
            QVariant &acc = results[g][i];
            // An empty field name stands in as true, so each row is counted. For 5, null and 7, a
            // count of the field gives 2, a count of rows 3, and the sum is 12.
            const QVariant v = a.field.isEmpty() ? QVariant(true) : source.value(r, a.field);
            if (!v.isValid() || v.isNull())
                continue;
            switch (a.kind) {
            case Aggregate::Count: acc = acc.toLongLong() + 1; break;
            case Aggregate::Sum:
                if (v.metaType() == QMetaType::fromType<Money>())
                    acc = QVariant::fromValue(moneyValue(acc).value_or(Money()) + v.value<Money>());
                else if (v.typeId() == QMetaType::Double)
                    acc = acc.toDouble() + v.toDouble();
                else
                    acc = acc.toLongLong() + v.toLongLong();
                break;
            case Aggregate::Min:
                if (acc.isNull() || compareValues(v, acc) < 0)
                    acc = v;
                break;
            case Aggregate::Max:
                if (acc.isNull() || compareValues(v, acc) > 0)
                    acc = v;
                break;
            }
        }
    }
    RowSet result(name, fields);
    result.setBuffered(true);
    for (int g = 0; g < groupKeys.size(); ++g) {
        QVariantHash values;
        for (int k = 0; k < keys.size(); ++k)
            values.insert(keys[k], groupKeys[g][k]);
        for (int i = 0; i < aggregates.size(); ++i)
            values.insert(aggregates[i].as, results[g][i]);
        result.appendRow(values);
    }
    return finished(std::move(result));
}

RowSet joinRows(const RowSet &left, const RowSet &right, const QString &name, const QStringList &keys)
{
    QVector<Field> fields = left.fields();
    QVector<Field> fromRight;
    // Names both sides share are taken from the left only, so merging a right row's values later
    // cannot overwrite a left value.
    for (const Field &f : right.fields())
        if (!left.hasField(f.name))
            fromRight.append(f);
    fields += fromRight;
    RowSet result(name, fields);
    result.setBuffered(true);
    for (int l = 0; l < left.count(); ++l) {
        const QVector<QVariant> key = keyOf(left, l, keys);
        // Needed because compareKeys treats two nulls as equal. Testing the left key is enough: a
        // null on the right never equals a left value that is present.
        if (std::any_of(key.begin(), key.end(), [](const QVariant &v) { return v.isNull(); }))
            continue; // a missing key pairs with nothing
        // Each match gives a row, so two left rows and three right rows with one key give six.
        for (int r = 0; r < right.count(); ++r) {
            if (compareKeys(key, keyOf(right, r, keys)) != 0)
                continue;
            QVariantHash values = rowValues(left, l, left.fields());
            values.insert(rowValues(right, r, fromRight));
            result.appendRow(values);
        }
    }
    return finished(std::move(result));
}

// Cells follow the order of the headings, and nulls are passed on as null.
ListTable listTable(const RowSet &set)
{
    ListTable table{set.fieldNames(), {}};
    for (int r = 0; r < set.count(); ++r) {
        QVector<QVariant> row;
        for (const Field &f : set.fields())
            row << set.value(r, f.name);
        table.rows << row;
    }
    return table;
}
