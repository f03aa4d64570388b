/*
 * Prepares a guest's voucher in the local row `curput`, sends it to the server and turns the
 * server's answer into what to do next with the guest's stay. A voucher is either typed in, with
 * defaults and a completeness check, or copied from the list of existing ones. Creating or
 * attaching it yields an instruction: enter a new stay, edit a given one, or stop because nothing
 * was stored. The functions that send a voucher do not check it themselves, so `check` has to come
 * before them.
 */
#include "core/checkinvouchers.h"

#include "core/dialogs.h"
#include "core/fields/putevki.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/proc_cs.h"

using namespace fields;

namespace checkinvouchers {

namespace {
// These names are used both for the columns read by existingVouchers and for the fields of
// `curput`, which is why the query renames nid to pnid.
const QStringList kVoucherFields{putevki::pnid, putevki::cnomer,    putevki::ddp,
                                 putevki::ddo,  putevki::ttp,       putevki::tto,
                                 putevki::ntip, putevki::lotrtalon, putevki::price};

// The voucher's values after its id, as newputzaseltr and editputtr take them.
db::Params voucherParams(const RowSet &curput)
{
    // The order is that of the placeholders, and the caller puts one id in front: eight values
    // here and the id make the nine of newputzaseltr and editputtr. A price that moneyValue cannot
    // read goes as NULL.
    const auto v = [&curput](QLatin1StringView field) { return curput.value(field); };
    const std::optional<Money> price = moneyValue(v(putevki::price));
    return {db::Param::text(v(putevki::cnomer).toString().trimmed()),
            db::Param::date(v(putevki::ddp).toDate()),
            db::Param::date(v(putevki::ddo).toDate()),
            db::Param::moment(v(putevki::ttp).toDateTime()),
            db::Param::moment(v(putevki::tto).toDateTime()),
            db::Param::integer(v(putevki::ntip).toLongLong()),
            db::Param::integer(v(putevki::lotrtalon).toBool() ? 1 : 0),
            price ? db::Param::text(price->toText()) : db::Param::null()};
}

// A failed statement and an answer without rows both give nullopt, which keeps them apart from
// NotStored, where the server did answer.
std::optional<StayInstruction> instructionOf(const db::QueryResult &r)
{
    if (!r.ok || r.first().isEmpty())
        return std::nullopt;
    return readInstruction(r.first());
}
} // namespace

void startNew(RowSet &curput, const QDate &today)
{
    // The row gets today's arrival date and a set flag; the remaining required fields stay for the
    // clerk, and `check` reports them as Missing until they are filled.
    curput.setValue(putevki::ddp, today);
    curput.setValue(putevki::lotrtalon, true);
}

std::optional<db::ResultSet> existingVouchers(db::Connection &connection)
{
    // The joins give one row per voucher and guest: a voucher shared by two guests is listed
    // twice, and one without a guest is not listed. Sorting by p.nid after the arrival time keeps
    // the rows of a shared voucher together.
    const db::QueryResult r = connection.exec(
        QStringLiteral("SELECT p.nid AS pnid, p.cnomer, p.ddp, p.ddo, p.ttp, p.tto, p.ntip, p.lotrtalon, p.price, "
                       "l.cfam, l.cimya, l.cotch "
                       "FROM putevki p JOIN ludiput lp ON lp.nidput = p.nid JOIN ludi l ON l.nid = lp.nidchel "
                       "ORDER BY p.ttp, p.nid, l.nid"));
    if (!r.ok)
        return std::nullopt;
    return r.first();
}

ListTable existingList(const db::ResultSet &vouchers)
{
    ListTable table = listTable(vouchers);
    // Headings are matched to columns by position, so these twelve must follow the order of the
    // SELECT in existingVouchers.
    table.headings = {QStringLiteral("Код"),           QStringLiteral("Номер"),         QStringLiteral("Дата приезда"),
                      QStringLiteral("Дата отъезда"),  QStringLiteral("Время приезда"), QStringLiteral("Время отъезда"),
                      QStringLiteral("Тип"),           QStringLiteral("Отр. талон"),    QStringLiteral("Цена"),
                      QStringLiteral("Фамилия"),       QStringLiteral("Имя"),           QStringLiteral("Отчество")};
    return table;
}

void takeExisting(RowSet &curput, const db::ResultSet &vouchers, int row)
{
    // A row outside the list, such as -1, leaves `curput` untouched. Otherwise the voucher's id is
    // copied with its values, while the guest's names in the list are not.
    if (row < 0 || row >= vouchers.size())
        return;
    for (const QString &field : kVoucherFields)
        curput.setValue(field, vouchers.value(row, field));
}

void arrivalDateLeft(RowSet &curput)
{
    followStartDate(curput, putevki::ddp, putevki::ttp);
}

void departureDateLeft(RowSet &curput)
{
    followEndDate(curput, putevki::ddo, putevki::tto);
}

Check check(const RowSet &curput)
{
    for (QLatin1StringView field :
         {putevki::cnomer, putevki::ddp, putevki::ddo, putevki::ttp, putevki::tto, putevki::ntip, putevki::price})
        if (pusto(curput.value(field)))
            return Check::Missing;
    // A clear flag is a valid value, so only null counts as missing here, and the flag stays out
    // of the loop above.
    if (curput.value(putevki::lotrtalon).isNull())
        return Check::Missing;
    // Dates and times are each compared within their own pair, and one reversed pair is enough to
    // refuse. Arrival and departure on the same day pass as long as the times are not reversed.
    if (curput.value(putevki::ddo).toDate() < curput.value(putevki::ddp).toDate() ||
        curput.value(putevki::tto).toDateTime() < curput.value(putevki::ttp).toDateTime())
        return Check::OutOfOrder;
    return Check::Complete;
}

StayInstruction readInstruction(const db::ResultSet &answer)
{
    StayInstruction out;
    if (answer.isEmpty() || answer.columns.isEmpty())
        return out;
    // The name of the first column tells the kinds of answer apart: m_rowid means an existing stay
    // to edit, anything else a new stay, unless newzasel is null or 0.
    const QString first = answer.columns.first();
    if (first.compare(QLatin1String("m_rowid"), Qt::CaseInsensitive) != 0) {
        // The procedures answer newzasel 0 when they stored nothing (the guest or the
        // voucher is gone): no stay to enter then.
        const QVariant stored = answer.rows[0].value(0);
        const bool nothingStored = first.compare(QLatin1String("newzasel"), Qt::CaseInsensitive) == 0 &&
                                   (stored.isNull() || stored.toString().trimmed() == QLatin1String("0"));
        out.kind = nothingStored ? StayInstruction::Kind::NotStored : StayInstruction::Kind::NewStay;
        if (nothingStored) {
            // The server's own reason is preferred; the general text stands in when cerror is
            // blank.
            const QString cause = answer.value(0, QStringLiteral("cerror")).toString().trimmed();
            out.refusal = cause.isEmpty() ? kNotStored : cause;
        }
        return out;
    }
    out.kind = StayInstruction::Kind::EditStay;
    out.stayId = answer.value(0, QStringLiteral("m_rowid")).toLongLong();
    out.ttz = answer.value(0, QStringLiteral("m_ttz")).toDateTime();
    // The end of the stay may arrive under either name, with m_tto preferred. When neither column
    // is there, `ttv` keeps its initial value.
    const int end = answer.column(QStringLiteral("m_tto")) >= 0 ? answer.column(QStringLiteral("m_tto"))
                                                                : answer.column(QStringLiteral("p_tto"));
    if (end >= 0)
        out.ttv = answer.rows[0].value(end).toDateTime();
    return out;
}

std::optional<StayInstruction> createVoucher(db::Connection &connection, qint64 guestId, const RowSet &curput)
{
    db::Params params{db::Param::integer(guestId)};
    params << voucherParams(curput);
    return instructionOf(connection.exec(QStringLiteral("CALL newputzaseltr(?, ?, ?, ?, ?, ?, ?, ?, ?)"), params));
}

std::optional<StayInstruction> attachVoucher(db::Connection &connection, qint64 guestId, qint64 voucherId)
{
    // Only the two ids are sent, so changes made to the voucher's values in `curput` are not
    // stored by attaching it.
    return instructionOf(connection.exec(QStringLiteral("CALL existputzaseltr(?, ?)"),
                                         {db::Param::integer(guestId), db::Param::integer(voucherId)}));
}

bool editVoucher(db::Connection &connection, const RowSet &curput)
{
    db::Params params{db::Param::integer(curput.value(putevki::pnid).toLongLong())};
    params << voucherParams(curput);
    return connection.exec(QStringLiteral("CALL editputtr(?, ?, ?, ?, ?, ?, ?, ?, ?)"), params).ok;
}

Removal removeVoucher(db::Connection &connection, qint64 voucherId, qint64 guestId)
{
    const db::QueryResult r = connection.exec(QStringLiteral("CALL deleteputtr(?, ?)"),
                                              {db::Param::integer(voucherId), db::Param::integer(guestId)});
    // An answer without m_zcount cannot say whether the voucher went, so it counts as a failure
    // rather than being read as 0.
    if (!r.ok || r.first().isEmpty() || r.first().column(QStringLiteral("m_zcount")) < 0)
        return Removal::Failed;
    // A count of 0 means removed; with any other, say 2, the clerk is warned and the voucher is
    // reported as kept.
    if (r.first().value(0, QStringLiteral("m_zcount")).toLongLong() == 0)
        return Removal::Removed;
    warn(kVoucherKept);
    return Removal::Kept;
}

} // namespace checkinvouchers
