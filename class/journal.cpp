/*
 * Reads journal rows for display, newest first and at most kJournalRows of them. The caller picks
 * the source with ownOnly: the my_journal view or the whole journal table, whose SELECT right
 * readsEveryClerk asks about. The filter's texts go to the server as parameters, and the answer is
 * copied into JournalRow values.
 */
#include "class/journal.h"

#include "class/accountrights.h"

bool readsEveryClerk(db::Connection &connection)
{
    return mayChange(connection, QStringLiteral("journal"), {QStringLiteral("SELECT")});
}

std::optional<QVector<JournalRow>> readJournal(db::Connection &connection, const JournalFilter &filter, bool ownOnly)
{
    // A clerk's own rows come through the view; the table is the administrator's.
    const QString sql =
        QStringLiteral("SELECT at, clerk, workstation, `text`, guest FROM %1 "
                       "WHERE at >= ? AND at < ? AND (? = '' OR clerk = ?) AND (? = '' OR ckomn = ?) "
                       "AND (? = '' OR guest LIKE ?) ORDER BY at DESC, id DESC LIMIT %2")
            .arg(ownOnly ? QStringLiteral("my_journal") : QStringLiteral("journal"))
            .arg(kJournalRows);
    // A blank filter trims to '' and switches its condition off, so each text is bound twice: for
    // that test and for the comparison.
    const QString clerk = filter.clerk.trimmed();
    const QString roomNumber = filter.room.trimmed();
    const QString guest = filter.guest.trimmed().toUpper();
    // The upper bound is exclusive: a last day of 5 March gives at < 6 March, keeping all of the
    // 5th.
    const db::QueryResult result = connection.exec(
        sql, {db::Param::date(filter.from), db::Param::date(filter.to.addDays(1)), db::Param::text(clerk),
              db::Param::text(clerk), db::Param::text(roomNumber), db::Param::text(roomNumber),
              db::Param::text(guest), db::Param::text(db::prefixPattern(guest))});
    // No value means the statement failed; an empty vector means nothing matched.
    if (!result.ok)
        return std::nullopt;
    const db::ResultSet &rows = result.first();
    QVector<JournalRow> journal;
    journal.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const auto v = [&](const char *name) { return rows.value(r, QLatin1String(name)); };
        journal.append(JournalRow{v("at").toDateTime(), v("clerk").toString(), v("workstation").toString(),
                                  v("text").toString(), v("guest").toString()});
    }
    return journal;
}
