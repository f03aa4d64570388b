/*
 * Loads guests with their vouchers, periods and stays into the check-in tables, and sends changes
 * of guests and periods to the server. readRoom fetches everything in one joined statement and
 * cuts it into four tables, while readGuest reads one guest and leaves the rest to readChildren.
 * For a save, guestParams turns the guest row into the positional values that insertGuest and
 * updateGuest both take. Where a method returns an optional, an empty one means the server gave no
 * usable answer, and false from the guest and period changes means that it answered but the change
 * did not take place.
 */
#include "core/checkin.h"

#include "core/dialogs.h"
#include "core/fields/dictionaries.h"
#include "core/fields/ludi.h"
#include "core/fields/priot.h"
#include "core/fields/putevki.h"
#include "core/fields/zasel.h"
#include "core/proc_cs.h"
#include "core/stayanswer.h"

#include <QSet>

#include <algorithm>

using namespace fields;

namespace {
// readRoom cuts its joined rows down to these names, so a field added here also needs its column
// in guestColumns; otherwise cut fills it with an empty value.
QVector<Field> guestFields()
{
    return {Field::integer(ludi::lnid), Field::text(ludi::cfam, 50),
            Field::text(ludi::cimya, 50), Field::text(ludi::cotch, 50),
            Field::date(ludi::ddr),       Field::flag(ludi::lris),
            Field::text(ludi::seria, 4),  Field::text(ludi::nomer, 6),
            Field::text(ludi::kem, 50),   Field::date(ludi::kogda),
            Field::integer(ludi::diagnose), Field::integer(ludi::lpu),
            Field::text(ludi::addrstr),   Field::text(ludi::mrstr),
            Field::text(ludi::dom, 6),    Field::text(ludi::korp, 4),
            Field::text(ludi::kv, 6),     Field::integer(ludi::soc),
            Field::integer(ludi::nomer_ib), Field::text(ludi::prim)};
}

// Each row carries the guest id beside the voucher id, because one voucher can belong to several
// guests and the pair is what identifies a row.
QVector<Field> voucherFields()
{
    return {Field::integer(putevki::lnid), Field::integer(putevki::pnid),
            Field::text(putevki::cnomer, 50), Field::date(putevki::ddp),
            Field::date(putevki::ddo),     Field::moment(putevki::ttp),
            Field::moment(putevki::tto),   Field::integer(putevki::ntip),
            Field::flag(putevki::lotrtalon), Field::decimal(putevki::price)};
}

// ponid is the rowid of the priot row, the value editPeriod and deletePeriod expect as their
// period id.
QVector<Field> periodFields()
{
    return {Field::integer(priot::lnid), Field::integer(priot::ponid),
            Field::moment(priot::ttpf), Field::moment(priot::ttof)};
}

QVector<Field> stayFields()
{
    return {Field::integer(zasel::lnid),  Field::integer(zasel::znid),
            Field::moment(zasel::ttz),    Field::text(zasel::ckorp, 5),
            Field::text(zasel::ckomn, 5), Field::moment(zasel::ttv)};
}

QVector<Field> dictionaryFields(const QString &name, const QString &code)
{
    return {Field::text(name), Field::integer(code)};
}

// The guest columns as the reads name them: the guest id as lnid.
QString guestSelectList(const QString &alias)
{
    // For alias l this gives "l.nid AS lnid, l.cfam, l.cimya" and so on. The renaming keeps the
    // guest id apart from the voucher id, which is selected as pnid.
    QStringList columns{alias + QStringLiteral(".nid AS lnid")};
    for (const QString &c : guestColumns())
        columns << alias + u'.' + c;
    return columns.join(QStringLiteral(", "));
}

// Statements using this list must give putevki the alias p and supply lnid themselves, since the
// guest id comes from another table.
const QString kVoucherColumns = QStringLiteral("p.nid AS pnid, p.cnomer, p.ddp, p.ddo, p.ttp, p.tto, p.ntip, "
                                               "p.lotrtalon, p.price");

// "?, ?, ?" for the ids and their parameters.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Rows of a joined result cut down to some of its columns: each combination of the `key`
// values once (rows with a null among them left out), ordered by `order`.
db::ResultSet cut(const db::ResultSet &joined, const QStringList &columns, const QStringList &key,
                  const QStringList &order)
{
    db::ResultSet out;
    out.columns = columns;
    // Column positions are looked up once, before the rows are walked. A name the joined result
    // lacks gets a negative position and yields an empty value in each row.
    QVector<int> from;
    for (const QString &c : columns)
        from << joined.column(c);
    QVector<int> keyColumns;
    for (const QString &k : key)
        keyColumns << joined.column(k);
    QSet<QString> seen;
    for (const auto &row : joined.rows) {
        QStringList k;
        for (int c : keyColumns) {
            // Stopping at a null leaves the key shorter than the list of key columns, and the size
            // test below then drops the row.
            if (row.value(c).isNull())
                break;
            k << row.value(c).toString();
        }
        // A guest with two vouchers and one stay comes as two joined rows. Keyed by lnid both read
        // "5" and one is kept; keyed by lnid and pnid they read "5|8" and "5|9" and both stay.
        const QString combination = k.join(u'|');
        if (k.size() < keyColumns.size() || seen.contains(combination))
            continue;
        seen.insert(combination);
        QVector<QVariant> values;
        for (int c : from)
            values << (c >= 0 ? row.value(c) : QVariant());
        out.rows << values;
    }
    // Sorting works on the cut rows, so the order columns must be among the columns kept.
    QVector<int> by;
    for (const QString &o : order)
        by << out.column(o);
    // The sort is stable: rows equal in all order columns keep the sequence in which the server
    // sent them.
    std::stable_sort(out.rows.begin(), out.rows.end(), [&by](const auto &a, const auto &b) {
        for (int c : by)
            if (const int d = compareValues(a.value(c), b.value(c)))
                return d < 0;
        return false;
    });
    return out;
}

QStringList columnsOf(const RowSet &set)
{
    return set.fieldNames();
}

// Text that pusto finds empty goes to the server as NULL, the rest trimmed.
db::Param textOrNull(const QVariant &value)
{
    return pusto(value) ? db::Param::null() : db::Param::text(value.toString().trimmed());
}

db::Param numberOrNull(const QVariant &value)
{
    return pusto(value) ? db::Param::null() : db::Param::integer(value.toLongLong());
}
} // namespace

// The first four tables are working data, refilled by readRoom, readGuest and readChildren; the
// last four are dictionaries that readDictionaries fills. curtipus has column names of its own,
// while the other dictionaries share one pair.
CheckinTables::CheckinTables()
    : curludi(QStringLiteral("curludi"), guestFields()),
      curput(QStringLiteral("curput"), voucherFields()),
      curpo(QStringLiteral("curpo"), periodFields()),
      curzasel(QStringLiteral("curzasel"), stayFields()),
      tempdiagnose(QStringLiteral("tempdiagnose"), dictionaryFields(coded::name, coded::code)),
      tempsoc(QStringLiteral("tempsoc"), dictionaryFields(coded::name, coded::code)),
      templpu(QStringLiteral("templpu"), dictionaryFields(coded::name, coded::code)),
      curtipus(QStringLiteral("curtipus"), dictionaryFields(tip::ctip, tip::nkod))
{
}

// The order is binding: guestParams lists its 19 values in this sequence, and updateGuest pairs
// them with these names by position. Inserting or moving a column here alone would store values in
// the wrong columns.
const QStringList &guestColumns()
{
    static const QStringList columns{
        QStringLiteral("cfam"),    QStringLiteral("cimya"), QStringLiteral("cotch"), QStringLiteral("ddr"),
        QStringLiteral("lris"),    QStringLiteral("seria"), QStringLiteral("nomer"), QStringLiteral("kem"),
        QStringLiteral("kogda"),   QStringLiteral("diagnose"), QStringLiteral("lpu"), QStringLiteral("addrstr"),
        QStringLiteral("mrstr"),   QStringLiteral("dom"),   QStringLiteral("korp"),  QStringLiteral("kv"),
        QStringLiteral("soc"),     QStringLiteral("nomer_ib"), QStringLiteral("prim")};
    return columns;
}

// All four statements must succeed before the first table is filled, so a failure leaves the
// earlier dictionaries in place.
bool Checkin::readDictionaries(CheckinTables &t)
{
    const db::QueryResult diagnoses =
        m_connection->exec(QStringLiteral("SELECT name, code FROM diagnoses ORDER BY name"));
    const db::QueryResult soc = m_connection->exec(QStringLiteral("SELECT name, code FROM soc ORDER BY name"));
    const db::QueryResult lpu = m_connection->exec(QStringLiteral("SELECT name, code FROM lpu ORDER BY name"));
    const db::QueryResult tip = m_connection->exec(QStringLiteral("SELECT ctip, nkod FROM tip ORDER BY ctip"));
    if (!diagnoses.ok || !soc.ok || !lpu.ok || !tip.ok)
        return false;
    t.tempdiagnose.fill(diagnoses.first());
    t.tempsoc.fill(soc.first());
    t.templpu.fill(lpu.first());
    t.curtipus.fill(tip.first());
    return true;
}

// Lists the guests staying in the room at the moment, with only those vouchers, periods and stays
// that cover it; readGuest, by contrast, loads all of a guest's rows. The joins are inner, so a
// guest without a voucher or period covering the moment does not appear. Both ends of each
// interval count as inside.
bool Checkin::readRoom(CheckinTables &t, const QString &ckorp, const QString &ckomn, const QDateTime &moment)
{
    const db::Param m = db::Param::moment(moment);
    const db::QueryResult joined = m_connection->exec(
        QStringLiteral("SELECT ") + guestSelectList(QStringLiteral("l")) + QStringLiteral(", ") + kVoucherColumns +
            QStringLiteral(", o.rowid AS ponid, o.ttpf, o.ttof, z.rowid AS znid, z.ttz, z.ckorp, z.ckomn, z.ttv "
                           "FROM ludi l "
                           "JOIN ludiput lp ON lp.nidchel = l.nid "
                           "JOIN putevki p ON p.nid = lp.nidput "
                           "JOIN priot o ON o.nid = l.nid "
                           "JOIN zasel z ON z.nid = l.nid "
                           "WHERE TRIM(z.ckorp) = ? AND TRIM(z.ckomn) = ? "
                           "AND CAST(? AS DATETIME) BETWEEN z.ttz AND z.ttv "
                           "AND CAST(? AS DATETIME) BETWEEN o.ttpf AND o.ttof "
                           "AND CAST(? AS DATETIME) BETWEEN p.ttp AND p.tto "
                           "ORDER BY l.nid, p.nid, z.rowid"),
        {db::Param::text(ckorp.trimmed()), db::Param::text(ckomn.trimmed()), m, m, m});
    if (!joined.ok)
        return false;
    const db::ResultSet &rows = joined.first();
    // Each table is cut from the same rows by its own key, because the join repeats a guest for
    // each combination of voucher, period and stay.
    QStringList guest = columnsOf(t.curludi);
    t.curludi.fill(cut(rows, guest, {ludi::lnid}, {ludi::lnid}));
    // A voucher two listed guests share is a row of each.
    t.curput.fill(cut(rows, columnsOf(t.curput), {putevki::lnid, putevki::pnid},
                      {putevki::lnid, putevki::ttp}));
    // Periods and stays are keyed by their own row id alone, which already belongs to a single
    // guest.
    t.curpo.fill(cut(rows, columnsOf(t.curpo), {priot::ponid}, {priot::lnid, priot::ttpf}));
    t.curzasel.fill(
        cut(rows, columnsOf(t.curzasel), {zasel::znid}, {zasel::lnid, zasel::ttz}));
    return true;
}

bool Checkin::readGuest(CheckinTables &t, qint64 guestId)
{
    const db::QueryResult guest = m_connection->exec(
        QStringLiteral("SELECT ") + guestSelectList(QStringLiteral("l")) + QStringLiteral(" FROM ludi l WHERE l.nid = ?"),
        {db::Param::integer(guestId)});
    if (!guest.ok)
        return false;
    t.curludi.fill(guest.first());
    // An id of zero or less passes an empty list, which empties the voucher, period and stay
    // tables instead of leaving another guest's rows in them.
    return readChildren(t, guestId > 0 ? QVector<qint64>{guestId} : QVector<qint64>{});
}

bool Checkin::readChildren(CheckinTables &t, const QVector<qint64> &guestIds)
{
    // Asking for guest 0 gives the tables' columns without rows.
    const QVector<qint64> ids = guestIds.isEmpty() ? QVector<qint64>{0} : guestIds;
    // The same parameters serve all three statements, as each has exactly one IN list with one
    // mark per id.
    db::Params params;
    for (qint64 id : ids)
        params << db::Param::integer(id);
    const QString in = placeholders(int(ids.size()));
    const db::QueryResult vouchers = m_connection->exec(
        QStringLiteral("SELECT lp.nidchel AS lnid, ") + kVoucherColumns +
            QStringLiteral(" FROM ludiput lp JOIN putevki p ON lp.nidput = p.nid WHERE lp.nidchel IN (") + in +
            QStringLiteral(") ORDER BY lp.nidchel, p.ttp"),
        params);
    const db::QueryResult periods =
        m_connection->exec(QStringLiteral("SELECT nid AS lnid, rowid AS ponid, ttpf, ttof FROM priot WHERE nid IN (") +
                               in + QStringLiteral(") ORDER BY nid, ttpf"),
                           params);
    const db::QueryResult stays = m_connection->exec(
        QStringLiteral("SELECT nid AS lnid, rowid AS znid, ttz, ckorp, ckomn, ttv FROM zasel WHERE nid IN (") + in +
            QStringLiteral(") ORDER BY nid, ttz"),
        params);
    // The tables are filled together or not at all, so they do not mix rows of different guests
    // after a failure.
    if (!vouchers.ok || !periods.ok || !stays.ok)
        return false;
    t.curput.fill(vouchers.first());
    t.curpo.fill(periods.first());
    t.curzasel.fill(stays.first());
    return true;
}

// These are the fields the clerk must fill. guestParams does not repeat the check, so call this
// before a save.
bool Checkin::guestComplete(const RowSet &curludi)
{
    for (QLatin1StringView required : {ludi::cfam, ludi::cimya, ludi::cotch, ludi::ddr, ludi::addrstr, ludi::mrstr})
        if (pusto(curludi.value(required)))
            return false;
    return true;
}

// Names are stored in upper case, which matches the upper-cased patterns of searchGuests. A null
// name becomes empty text, which guestComplete still has to reject.
void Checkin::tidyNames(RowSet &curludi)
{
    for (QLatin1StringView field : {ludi::cfam, ludi::cimya, ludi::cotch})
        curludi.setValue(field, curludi.value(field).toString().trimmed().toUpper());
}

bool Checkin::dateTextReadable(const QString &text)
{
    // Text without any digit counts as blank, so an untouched input mask such as "  .  .    " is
    // accepted. A single digit is enough to require a date that readDate can read.
    const bool blank = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    return blank || readDate(text).isValid();
}

// Builds the values in the order of guestColumns, which is also the parameter order of procedure
// ludi. Names and the two address texts are sent as text even when empty, while the other fields
// become NULL when empty.
db::Params Checkin::guestParams(const RowSet &curludi)
{
    const auto v = [&curludi](QLatin1StringView field) { return curludi.value(field); };
    const auto required = [&v](QLatin1StringView field) { return db::Param::text(v(field).toString().trimmed()); };
    const auto date = [&v](QLatin1StringView field) {
        return pusto(v(field)) ? db::Param::null() : db::Param::date(v(field).toDate());
    };
    // lris is sent as 1 or NULL, never 0. Document series and number go exactly as entered, unlike
    // the other texts, which are trimmed.
    return {required(ludi::cfam),
            required(ludi::cimya),
            required(ludi::cotch),
            date(ludi::ddr),
            pusto(v(ludi::lris)) ? db::Param::null() : db::Param::integer(1),
            pusto(v(ludi::seria)) ? db::Param::null() : db::Param::text(v(ludi::seria).toString()),
            pusto(v(ludi::nomer)) ? db::Param::null() : db::Param::text(v(ludi::nomer).toString()),
            textOrNull(v(ludi::kem)),
            date(ludi::kogda),
            numberOrNull(v(ludi::diagnose)),
            numberOrNull(v(ludi::lpu)),
            required(ludi::addrstr),
            required(ludi::mrstr),
            textOrNull(v(ludi::dom)),
            textOrNull(v(ludi::korp)),
            textOrNull(v(ludi::kv)),
            numberOrNull(v(ludi::soc)),
            numberOrNull(v(ludi::nomer_ib)),
            textOrNull(v(ludi::prim))};
}

std::optional<qint64> Checkin::insertGuest(const db::Params &values)
{
    const db::QueryResult r = m_connection->exec(
        QStringLiteral("CALL ludi(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), values);
    // A result without a lid column or without a row carries no new id and counts as no answer.
    if (!r.ok || r.first().column(QStringLiteral("lid")) < 0 || r.first().isEmpty())
        return std::nullopt;
    bool ok = false;
    // The id is read through text so that the conversion reports failure: "17 " gives 17, while
    // empty text or letters end in no id.
    const qint64 lid = r.first().value(0, QStringLiteral("lid")).toString().trimmed().toLongLong(&ok);
    if (!ok || lid <= 0)
        return std::nullopt;
    return lid;
}

// True means the guest exists with these values, false that the guest is gone, and empty that a
// statement failed.
std::optional<bool> Checkin::updateGuest(qint64 guestId, const db::Params &values)
{
    QStringList sets;
    for (const QString &c : guestColumns())
        sets << c + QStringLiteral(" = ?");
    // The flag column holds 0 for "not a child": an empty flag is sent as NULL and stored
    // as 0, as the insert procedure stores it.
    sets[guestColumns().indexOf(QStringLiteral("lris"))] = QStringLiteral("lris = COALESCE(?, 0)");
    // The guest id becomes the twentieth parameter, after the 19 column values, because the WHERE
    // mark comes last in the statement.
    db::Params params = values;
    params << db::Param::integer(guestId);
    const db::QueryResult updated = m_connection->exec(
        QStringLiteral("UPDATE ludi SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE nid = ?"), params);
    if (!updated.ok)
        return std::nullopt;
    // The server counts the rows it changed: a save that changes nothing changes none, so
    // only a guest who is gone makes it no save.
    if (updated.affected != 0)
        return true;
    // With 0 rows changed, a count of 1 means the values were already the same and the save holds;
    // a count of 0 means the guest was deleted.
    const db::QueryResult still =
        m_connection->exec(QStringLiteral("SELECT COUNT(*) FROM ludi WHERE nid = ?"), {db::Param::integer(guestId)});
    if (!still.ok)
        return std::nullopt;
    return still.first().rows.value(0).value(0).toLongLong() > 0;
}

std::optional<bool> Checkin::deleteGuest(qint64 guestId)
{
    const db::QueryResult r = m_connection->exec(QStringLiteral("CALL delete_ludi(?)"), {db::Param::integer(guestId)});
    if (!r.ok || r.first().isEmpty() || r.first().column(QStringLiteral("countnid")) < 0)
        return std::nullopt;
    // countnid is the number of rows that still tie the guest down. At 0 the guest is deleted; at
    // 3, say, the clerk is told the number and the answer is false.
    const qint64 rows = r.first().value(0, QStringLiteral("countnid")).toLongLong();
    if (rows != 0)
        warn(guestKeptText(rows));
    return rows == 0;
}

QString guestKeptText(qint64 rows)
{
    return QStringLiteral("Отдыхающий не удален: у него есть путевки, приезды или заселения (%1).").arg(rows);
}

// Missing is tested before the order, so the comparison sees two filled moments. Equal moments
// pass as Complete; only an end before its start is Reversed.
Checkin::PeriodCheck Checkin::checkPeriod(const QVariant &ttpf, const QVariant &ttof)
{
    if (pusto(ttpf) || pusto(ttof))
        return PeriodCheck::Missing;
    if (ttof.toDateTime() < ttpf.toDateTime())
        return PeriodCheck::Reversed;
    return PeriodCheck::Complete;
}

// Does not check the moments itself, so checkPeriod belongs before it. An answer without a success
// column is treated like a failed call.
std::optional<bool> Checkin::editPeriod(qint64 periodId, const QDateTime &ttpf, const QDateTime &ttof)
{
    const db::QueryResult r =
        m_connection->exec(QStringLiteral("CALL edit_priot(?, ?, ?)"),
                           {db::Param::integer(periodId), db::Param::moment(ttpf), db::Param::moment(ttof)});
    if (!r.ok || r.first().isEmpty() || r.first().column(QStringLiteral("success")) < 0)
        return std::nullopt;
    const bool stored = r.first().value(0, QStringLiteral("success")).toString().trimmed() == QLatin1String("1");
    // The cause of a refusal is told here from the procedure's own answer, so the caller need not
    // show another message for false.
    if (!stored)
        db::tellCause(r.first(), QStringLiteral("CALL edit_priot(?, ?, ?)"));
    return stored;
}

bool Checkin::deletePeriod(qint64 periodId)
{
    const db::QueryResult r =
        m_connection->exec(QStringLiteral("DELETE FROM priot WHERE rowid = ?"), {db::Param::integer(periodId)});
    // A period already removed is told to the clerk but still returns true, since the row is gone
    // either way; false is left for a failed statement.
    if (r.ok && r.affected == 0)
        warn(kPeriodGone);
    return r.ok;
}

// Each input is trimmed, upper-cased and matched anywhere in its column.
std::optional<db::ResultSet> searchGuests(db::Connection &connection, const GuestSearch &values)
{
    const auto pattern = [](const QString &value) {
        return db::Param::text(db::containsPattern(value.trimmed().toUpper()));
    };
    // The outer joins keep guests without vouchers or stays, and the IS NULL branches let them
    // through whatever building, room or voucher number was entered. A guest comes once per
    // combination: two vouchers and three stays give six rows. No order is requested, so callers
    // cannot rely on one.
    const db::QueryResult r = connection.exec(
        QStringLiteral("SELECT l.nid AS lnid, l.cfam, l.cimya, l.cotch, l.ddr, l.addrstr, l.mrstr, "
                       "p.cnomer, p.ddp, p.ddo "
                       "FROM ludi l "
                       "LEFT JOIN ludiput lp ON lp.nidchel = l.nid "
                       "LEFT JOIN putevki p ON p.nid = lp.nidput "
                       "LEFT JOIN zasel z ON z.nid = l.nid "
                       "WHERE l.cfam LIKE ? AND l.cimya LIKE ? AND l.cotch LIKE ? "
                       "AND (z.ckorp IS NULL OR z.ckorp LIKE ?) "
                       "AND (z.ckomn IS NULL OR z.ckomn LIKE ?) "
                       "AND (p.cnomer IS NULL OR p.cnomer LIKE ?)"),
        {pattern(values.cfam), pattern(values.cimya), pattern(values.cotch), pattern(values.ckorp),
         pattern(values.ckomn), pattern(values.cnomer)});
    if (!r.ok)
        return std::nullopt;
    return r.first();
}
