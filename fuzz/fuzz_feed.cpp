// The change feed's reader: a cursor started on the latest ids, then ids taken one by one,
// pages of feed rows as the server might send them (ids in any order, repeated, missing,
// far ahead; any table, operation and values) and time passing, as the bytes say. No row is
// taken twice, the ids still awaited are ids skipped and not yet taken, never more than
// the cursor keeps, and every room a page names comes from a row taken in that page.
#include "core/changefeed.h"
#include "fuzzcheck.h"

#include <limits>
#include <map>
#include <set>

namespace {
class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_size == 0; }
    uint8_t next()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    // Mostly a small step from `near`, sometimes any id at all.
    qint64 id(qint64 near)
    {
        const uint8_t b = next();
        if (b < 0xF0)
            return std::max<qint64>(0, near + int(b % 64) - 32);
        quint64 wide = 0;
        for (int i = 0; i < 8; ++i)
            wide = wide << 8 | next();
        return qint64(wide >> 1);
    }
    QVariant moment()
    {
        const uint8_t b = next();
        if (b % 4 == 0)
            return {};
        return QDateTime(QDate(2016, 1, 1).addDays(b), QTime(next() % 24, 0), Qt::UTC);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
};

const QStringList kColumns{"upto",     "id",       "tbl",       "op",        "old_ckorp",
                           "old_ckomn", "old_from", "old_to",    "old_nmest", "new_ckorp",
                           "new_ckomn", "new_from", "new_to",    "new_nmest"};
const QStringList kTables{"zasel", "bronir", "korpus", "korpstat", ""};
const QStringList kOps{"I", "U", "D", "X"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in(data, size);
    FeedCursor cursor;
    const qint64 last = in.id(1000);
    QVector<qint64> recent;
    for (int n = in.next() % 8; n > 0; --n)
        recent << std::min(last, in.id(last));
    qint64 now = 0;
    cursor.start(last, recent, now);
    std::set<qint64> taken;
    qint64 lastSeen = cursor.last();

    while (!in.empty()) {
        const uint8_t op = in.next() % 3;
        now += in.next();
        if (op == 0) {
            const qint64 id = in.id(cursor.last());
            if (cursor.take(id, now))
                FUZZ_CHECK(taken.insert(id).second);
        } else if (op == 1) {
            now += qint64(in.next()) * 1000;
            cursor.expire(now);
        } else {
            // A page: a room change names its row's id as its room, so that the rooms tell
            // which rows were taken.
            db::ResultSet page;
            page.columns = kColumns;
            const qint64 upto = in.next() % 8 == 0 ? cursor.last() + 1 : 0;
            for (int n = in.next() % 6; n > 0; --n) {
                const uint8_t shape = in.next();
                const qint64 id = in.id(cursor.last());
                const QVariant idValue = shape % 8 == 0 ? QVariant() : QVariant(id);
                const QString number = QString::number(id);
                const auto side = [&](bool present) {
                    return present ? QVector<QVariant>{QStringLiteral("1"), number, in.moment(), in.moment(), qint64(2)}
                                   : QVector<QVariant>{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
                };
                QVector<QVariant> row{upto, idValue, kTables[shape / 8 % kTables.size()], kOps[shape / 64 % kOps.size()]};
                row << side(shape & 1) << side(shape & 2);
                page.rows << row;
            }
            FeedBatch batch;
            const int read = takeFeedRows(page, cursor.last(), cursor, now, &batch);
            FUZZ_CHECK(read >= 0 && read <= page.size());
            std::map<qint64, int> named;
            for (const RoomChange &room : batch.rooms) {
                bool ok = false;
                const qint64 id = room.ckomn.toLongLong(&ok);
                FUZZ_CHECK(ok && room.ckorp == QLatin1String("1"));
                FUZZ_CHECK(++named[id] <= 2);
            }
            for (const auto &[id, count] : named)
                FUZZ_CHECK(taken.insert(id).second);
        }
        FUZZ_CHECK(cursor.last() >= lastSeen);
        lastSeen = cursor.last();
        const QVector<qint64> gaps = cursor.gaps();
        FUZZ_CHECK(gaps.size() <= FeedCursor::kMaxGaps);
        for (int i = 0; i < gaps.size(); ++i) {
            FUZZ_CHECK(gaps[i] < cursor.last() && !taken.count(gaps[i]));
            FUZZ_CHECK(i == 0 || gaps[i - 1] < gaps[i]);
        }
    }
    return 0;
}
