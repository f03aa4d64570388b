#pragma once
// The journal of changes "Журнал изменений": who stored which booking, stay, guest,
// voucher, arrival, booker, room, building, dictionary entry or constant, from which
// workstation and when. The server's triggers write it (table journal) in the transaction
// of each change, with the session's account, each row told in Russian; it is kept for
// good. An administrator reads every clerk's rows; a clerk reads their own, through the
// view my_journal (the server refuses them the table).

#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

class Spreadsheet;

// Which rows to read: the days from `from` to `to`, and when not empty the clerk's login,
// the room number and the start of the guest's (or booker's) surname.
struct JournalFilter {
    QDate from;
    QDate to;
    QString clerk;
    QString room;
    QString guest;
};

struct JournalEntry {
    QDateTime at;        // the server's moment of the change
    QString clerk;       // the login of the account that made it
    QString workstation; // as the workstation named itself; empty for other clients
    QString text;        // "Бронь: 2 места, корп. 1, комн. 102, 01.05–03.05.2030"
    QString guest;       // "ИВАНОВ ИВАН ИВАНОВИЧ" for a stay, booking line, guest or booker
};

// At most this many rows, the newest.
inline constexpr int kJournalRows = 5000;

// Whether the connection's account may read every clerk's rows (an administrator's).
bool readsEveryClerk(db::Connection &connection);

// The rows of the filter, newest first; only the connection's own login's with `ownOnly`.
// Nothing when the statement failed (the error handler has been told).
std::optional<QVector<JournalEntry>> readJournal(db::Connection &connection, const JournalFilter &filter, bool ownOnly);

// "За период 01.05.2030–03.05.2030, сотрудник ivanova, комната 102, гость ИВАН": what the
// rows are of.
QString journalHeading(const JournalFilter &filter);

// The rows as a new workbook of reports/changes.xlt in Calc, shown to the clerk.
bool transferChangeJournal(Spreadsheet &calc, const QVector<JournalEntry> &rows, const QString &heading);
