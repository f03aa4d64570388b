/*
 * Reads the server's change_feed table in steps and turns its rows into the rooms, layout changes
 * and floor plan changes a view has to take in. ChangeFeed::start puts the cursor at the newest
 * id; read then fetches pages through readPage, which hands each id to FeedCursor::take so that a
 * row counts once. The cursor holds the highest id seen and the ids skipped below it, and the next
 * look asks for both. Call start first: until then the cursor stands at 0.
 */
#include "core/changefeed.h"

#include <algorithm>

void nameWorkstation(db::Connection &connection, const QString &workstation)
{
    connection.setSessionSetup(QStringLiteral("SET @desk_workstation = ?"), {db::Param::text(workstation)});
}

void purgeChangeFeed(db::Connection &connection)
{
    connection.tryExec(QStringLiteral("CALL purge_change_feed()"));
}

// ---------------------------------------------------------------------------------------
// The cursor

void FeedCursor::start(qint64 last, const QVector<qint64> &recent, qint64 now)
{
    m_gaps.clear();
    m_last = last;
    if (recent.isEmpty())
        return;
    // Only holes between the given ids count as missed: for 7, 9 and 10 the loop notes 8, and
    // nothing below 7 is asked for.
    const auto [low, high] = std::minmax_element(recent.begin(), recent.end());
    for (qint64 id = *low + 1; id < *high; ++id)
        if (!recent.contains(id))
            miss(id, now);
}

void FeedCursor::miss(qint64 id, qint64 now)
{
    m_gaps.insert(id, now);
    // The oldest ids go first: they are the least likely still to commit.
    while (m_gaps.size() > kMaxGaps)
        m_gaps.erase(m_gaps.begin());
}

bool FeedCursor::take(qint64 id, qint64 now)
{
    if (id > m_last) {
        // With last at 100, id 105 notes 101 to 104 as missed. A jump to 1000 begins at 744
        // instead, so the loop runs at most kMaxGaps times.
        for (qint64 skipped = std::max(m_last + 1, id - kMaxGaps); skipped < id; ++skipped)
            miss(skipped, now);
        m_last = id;
        return true;
    }
    // An id at or below the highest is new only while it is noted as a gap; a repeat, or one that
    // expire gave up, returns false.
    return m_gaps.remove(id) > 0;
}

void FeedCursor::expire(qint64 now)
{
    for (auto it = m_gaps.begin(); it != m_gaps.end();)
        it = now - it.value() > kGapWait ? m_gaps.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------------------
// The reader

namespace {
QString textOf(const QVector<QVariant> &row, int column)
{
    return column >= 0 ? row.value(column).toString().trimmed() : QString();
}

// A room or building change that alters what a chessboard lists (not a room moved on its
// floor plan).
bool changesLayout(const db::ResultSet &set, int row)
{
    const auto value = [&](const char *column) { return set.value(row, QLatin1String(column)); };
    const QString op = value("op").toString();
    if (op != u'U')
        return true;
    // Codes and bed count are compared as trimmed text, so a change of padding alone does not
    // count, and null equals empty.
    for (const char *part : {"ckorp", "ckomn", "nmest"}) {
        const QVariant before = value((QByteArray("old_") + part).constData());
        const QVariant after = value((QByteArray("new_") + part).constData());
        if (before.toString().trimmed() != after.toString().trimmed())
            return true;
    }
    return false;
}
} // namespace

ChangeFeed::ChangeFeed(db::Connection *connection) : m_connection(connection)
{
    m_clock.start();
}

db::QueryResult ChangeFeed::exec(const QString &sql, const db::Params &params, bool report)
{
    return report ? m_connection->exec(sql, params) : m_connection->tryExec(sql, params);
}

bool ChangeFeed::start(bool report)
{
    if (!m_connection)
        return false;
    // The purge mark and the latest ids, as they stand before the view reads its rooms.
    const db::QueryResult r = exec(
        QStringLiteral("SELECT p.upto, f.id FROM change_feed_purged p "
                       "LEFT JOIN (SELECT id FROM change_feed ORDER BY id DESC LIMIT %1) f ON TRUE")
            .arg(FeedCursor::kMaxGaps),
        {}, report);
    if (!r.ok)
        return false;
    qint64 last = 0;
    QVector<qint64> recent;
    for (const auto &row : r.first().rows) {
        // The purge mark counts too: with an empty feed the join still gives one row, holding upto
        // and no id, and the reader starts from that mark.
        last = std::max(last, row.value(0).toLongLong());
        if (row.value(1).isValid())
            recent << row.value(1).toLongLong();
    }
    for (qint64 id : recent)
        last = std::max(last, id);
    m_cursor.start(last, recent, m_clock.elapsed());
    return true;
}

FeedBatch ChangeFeed::read(bool report)
{
    FeedBatch batch;
    const qint64 now = m_clock.elapsed();
    // The timer's looks do not try to open a lost connection again every time: a server out
    // of reach may keep each try waiting for the login timeout.
    if (!m_connection || m_connection->inTransaction() ||
        (!report && m_connection->isLost() && now - m_lastTry < kLostRetry))
        return batch;
    m_lastTry = now;
    // The ids missed before are asked for with the first page only.
    QVector<qint64> gaps = m_cursor.gaps();
    for (int page = 0; page < kMaxPages; ++page) {
        const int rows = readPage(gaps, report, now, &batch);
        // A failed page discards the whole batch, yet earlier pages have already moved the cursor.
        // A caller that needs their rows again takes position() before the look and hands it to
        // goBack().
        if (rows < 0)
            return FeedBatch{};
        if (rows < kMaxRows) {
            m_cursor.expire(now);
            return batch;
        }
        // The gaps, at most 256, sort ahead of the newer ids, so the first page of 5000 has room
        // for them all.
        gaps.clear();
    }
    // More than a view should take in room by room: it builds itself afresh.
    batch.afresh = true;
    m_cursor.expire(now);
    return batch;
}

int ChangeFeed::readPage(const QVector<qint64> &gaps, bool report, qint64 now, FeedBatch *batch)
{
    // Kept from before any row is taken: take moves the cursor, and the purge mark must be
    // compared with the old position.
    const qint64 after = m_cursor.last();
    QString wanted = QStringLiteral("f.id > ?");
    db::Params params{db::Param::integer(after)};
    if (!gaps.isEmpty()) {
        wanted += QStringLiteral(" OR f.id IN (") + QStringList(gaps.size(), QStringLiteral("?")).join(u',') + u')';
        for (qint64 id : gaps)
            params << db::Param::integer(id);
    }
    const db::QueryResult r = exec(
        QStringLiteral("SELECT p.upto, f.id, f.tbl, f.op, f.old_ckorp, f.old_ckomn, f.old_from, f.old_to, f.old_nmest, "
                       "f.new_ckorp, f.new_ckomn, f.new_from, f.new_to, f.new_nmest "
                       "FROM change_feed_purged p LEFT JOIN change_feed f ON (%1) ORDER BY f.id LIMIT %2")
            .arg(wanted)
            .arg(kMaxRows),
        params, report);
    if (!r.ok)
        return -1;
    batch->ok = true;
    const db::ResultSet &set = r.first();
    const int cId = set.column(QStringLiteral("id"));
    const int cTbl = set.column(QStringLiteral("tbl"));
    // Rows deleted before this reader saw them: start afresh.
    if (!set.isEmpty() && set.rows[0].value(0).toLongLong() > after)
        batch->afresh = true;
    int read = 0;
    for (int i = 0; i < set.size(); ++i) {
        const QVector<QVariant> &row = set.rows[i];
        if (!row.value(cId).isValid())
            continue;
        // Rows already taken count as well, because read judges by this number whether the page
        // was full.
        ++read;
        if (!m_cursor.take(row.value(cId).toLongLong(), now))
            continue;
        const QString table = textOf(row, cTbl);
        if (table == QLatin1String("korpus") || table == QLatin1String("korpstat")) {
            batch->plans = true;
            batch->afresh = batch->afresh || changesLayout(set, i);
            continue;
        }
        // A row with both sides filled gives two entries, so a stay moved between rooms has both
        // of them read again. A side without a building is skipped.
        for (const char *side : {"old_", "new_"}) {
            const auto column = [&](const char *name) { return set.column(QLatin1String(side) + QLatin1String(name)); };
            const QVariant korp = row.value(column("ckorp"));
            if (korp.isValid())
                batch->rooms << RoomChange{korp.toString().trimmed(), textOf(row, column("ckomn")),
                                           row.value(column("from")).toDateTime(), row.value(column("to")).toDateTime()};
        }
    }
    return read;
}
