#pragma once
// The journal of changes "Журнал изменений": who stored which booking line, stay, room or
// building, from which workstation and when, read from the server's change feed (written
// by the server's triggers in the transaction of each change, with the session's account).
// Each row is told in Russian. An administrator reads every clerk's rows; a clerk reads
// their own.

#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// Which rows to read: the days from `from` to `to`, and when not empty the clerk's login,
// the room number and the start of the guest's (or booker's) surname.
struct JournalFilter {
    QDate from;
    QDate to;
    QString clerk;
    QString room;
    QString guest;
};

struct JournalRow {
    QDateTime at;        // the server's moment of the change
    QString clerk;       // the login of the account that made it
    QString workstation; // as the workstation named itself; empty for other clients
    QString text;        // "Бронь: 2 места, корп. 1, комн. 102, 01.05–03.05.2030"
    QString guest;       // "ИВАНОВ ИВАН ИВАНОВИЧ" for a stay or booking line
};

// At most this many rows, the newest.
inline constexpr int kJournalRows = 5000;

// The rows of the filter, newest first; only the connection's own login's with `ownOnly`.
// Nothing when the statement failed (the error handler has been told).
std::optional<QVector<JournalRow>> readJournal(db::Connection &connection, const JournalFilter &filter, bool ownOnly);

// One feed row in words. `table` and `op` as the feed has them (bronir, zasel, korpus,
// korpstat; I, U, D); the room, interval and beds after the change, or before it for a
// delete.
QString journalText(const QString &table, const QString &op, const QString &ckorp, const QString &ckomn,
                    const QDateTime &from, const QDateTime &to, const QVariant &beds);
