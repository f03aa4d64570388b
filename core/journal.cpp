/*
 * Reads the log of changes for a filter, words that filter as a heading and puts both into a
 * spreadsheet. The SELECT right on the journal table, tested by readsEveryClerk, decides whether
 * an account can use the table or needs the view, which readJournal chooses by ownOnly. Query and
 * heading trim the filter's texts and upper-case the guest alike, so the heading names what was
 * really searched for.
 */
#include "core/journal.h"

#include "core/accountrights.h"
#include "core/dialogs.h"
#include "core/fields/journal.h"
#include "core/proc_cs.h"
#include "reports/monthreports.h"
#include "reports/reportdata.h"
#include "reports/spreadsheet.h"

using namespace fields;

bool readsEveryClerk(db::Connection &connection)
{
    return mayChange(connection, QStringLiteral("journal"), {QStringLiteral("SELECT")});
}

// An empty list is a successful read without matches, unlike nothing. Rows of the same moment are
// ordered by id, so the cut at the row limit does not vary between reads.
std::optional<QVector<JournalEntry>> readJournal(db::Connection &connection, const JournalFilter &filter, bool ownOnly)
{
    // A clerk's own rows come through the view; the table is the administrator's.
    const QString sql =
        QStringLiteral("SELECT at, clerk, workstation, `text`, guest FROM %1 "
                       "WHERE at >= ? AND at < ? AND (? = '' OR clerk = ?) AND (? = '' OR ckomn = ?) "
                       "AND (? = '' OR guest LIKE ?) ORDER BY at DESC, id DESC LIMIT %2")
            .arg(ownOnly ? QStringLiteral("my_journal") : QStringLiteral("journal"))
            .arg(kJournalRows);
    // Each text is bound twice: an empty one makes its first test true and switches the condition
    // off, otherwise the second test compares it. The statement therefore takes eight parameters
    // whatever is filled in.
    const QString clerk = filter.clerk.trimmed();
    const QString roomNumber = filter.room.trimmed();
    const QString guest = filter.guest.trimmed().toUpper();
    // The last day counts whole, since the upper bound is the next midnight, exclusive: with `to`
    // 03.05 a change at 03.05 23:59:59 is read, one at 04.05 00:00:00 is not.
    const db::QueryResult result = connection.exec(
        sql, {db::Param::date(filter.from), db::Param::date(filter.to.addDays(1)), db::Param::text(clerk),
              db::Param::text(clerk), db::Param::text(roomNumber), db::Param::text(roomNumber),
              db::Param::text(guest), db::Param::text(db::prefixPattern(guest))});
    if (!result.ok)
        return std::nullopt;
    const db::ResultSet &rows = result.first();
    QVector<JournalEntry> journal;
    journal.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const auto v = [&](QLatin1StringView name) { return rows.value(r, name); };
        journal.append(JournalEntry{v(journal::at).toDateTime(), v(journal::clerk).toString(),
                                    v(journal::workstation).toString(), v(journal::text).toString(),
                                    v(journal::guest).toString()});
    }
    return journal;
}

QString journalHeading(const JournalFilter &filter)
{
    QStringList parts{QStringLiteral("За период ") + showDate(filter.from) + QStringLiteral("–") + showDate(filter.to)};
    if (!filter.clerk.trimmed().isEmpty())
        parts << QStringLiteral("сотрудник ") + filter.clerk.trimmed();
    if (!filter.room.trimmed().isEmpty())
        parts << QStringLiteral("комната ") + filter.room.trimmed();
    if (!filter.guest.trimmed().isEmpty())
        parts << QStringLiteral("гость ") + filter.guest.trimmed().toUpper();
    return parts.join(QStringLiteral(", "));
}

bool transferChangeJournal(Spreadsheet &calc, const QVector<JournalEntry> &rows, const QString &heading)
{
    const WaitMessage wait(QStringLiteral("Создание excel-таблицы..."));
    QVector<SheetRow> cells;
    cells.reserve(rows.size());
    int number = 0;
    // A running number from 1 precedes the five fields, so with rows read newest first number 1 is
    // the latest change.
    for (const JournalEntry &r : rows)
        cells.append({++number, r.at, r.clerk, r.workstation, r.text, r.guest});
    calc.attach();
    calc.addWorkbook(reportTemplate(QStringLiteral("reports/changes.xlt")));
    calc.write(QStringLiteral("A2"), heading);
    writeModelRows(calc, 4, 6, cells);
    calc.selectCell(QStringLiteral("A4"));
    return calc.show();
}
