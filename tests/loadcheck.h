#pragma once
// The desk under load: many desks at once, each on its own connection with its own
// workstation identity, making a bounded, seeded mix of the program's own calls (bookings,
// their edits and cancellations, vouchers new and attached, stays with and without force,
// their edits, moves and deletes, guest saves) on a few crowded rooms and many quiet ones,
// each change written to the change log by an open chessboard as the windows do. Then the
// checks: no room-day over capacity except through a forced stay, every accepted change on
// the server exactly once with its change record (the server's change feed) and its row of
// the journal of changes, nothing left by a refused one, and the
// errors that reached the desks. A call whose answer was lost (the server killed under it)
// is settled by reading what the server holds once it answers again: the change stored
// whole or not at all, never in part. Used by the load test (small) and bench/loadbench
// (full, with server kills); the servers are any list of connection strings, so that the
// desks may be spread over the nodes of a cluster.
#include "core/gateway.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace loadcheck {

struct Options {
    QStringList servers;      // desk connection strings; desk i works on servers[i % size]
    int desks = 16;
    int callsEach = 100;      // calls of the program per desk (retries after a lost answer not counted)
    quint32 seed = 1;
    int crowdedRooms = 4;     // rooms of 1 to 3 beds that most calls go to
    int quietRooms = 40;
    QDate firstDay = QDate(2030, 1, 1);
    int days = 40;            // the period of the calls and of the desks' chessboards
    int plainEach = 0;        // plain single-row inserts per connection for the comparison (0: calls per desk)
};

// What a run did and what the checks found.
struct Figures {
    int calls = 0;          // calls of the program made
    int stored = 0;         // changes the server answered as stored
    int refused = 0;        // answered as refused (a full room)
    int forced = 0;         // stays stored over a full room by the force flag
    int answersLost = 0;    // calls whose answer never came (the connection dropped)
    int settledStored = 0;  // of those, found stored whole afterwards
    int halfWritten = 0;    // a change found in part
    int lostRows = 0;       // an accepted change missing or different on the server
    int extraRows = 0;      // rows on the server no accepted change explains (duplicates, leftovers of refusals)
    int overfilledDays = 0; // room-days over capacity not explained by a forced stay
    int withoutRecord = 0;  // stays and lines whose change feed does not end as the server holds them
    int withoutJournal = 0; // stays and lines whose journal of changes does not end as the server holds them
    int deadlocks = 0;      // deadlock or lock wait errors that reached a desk
    int otherErrors = 0;    // any other error that reached a desk (connection losses aside)
    int connectionErrors = 0;
    double seconds = 0;     // wall time of the calls
    double plainPerSecond = 0; // plain single-row transactions per second, same connections
    double callsPerSecond() const { return seconds > 0 ? calls / seconds : 0; }
    double ratio() const { return plainPerSecond > 0 ? callsPerSecond() / plainPerSecond : 0; }
    QString report() const;
};

// Puts the load's rooms, guests, bookers and voucher type in place as administrator, and a
// table for the plain inserts that `deskAccount` ('user'@'host') may write. False on failure.
bool prepare(db::Connection &admin, const Options &options, const QString &deskAccount);
// Runs the desks (one thread each) and the checks. `during` runs on a thread of its own while
// the desks work (the server kills of the bench), and is told when they are done.
Figures run(db::Connection &admin, const Options &options,
            const std::function<void(const std::atomic<bool> &done)> &during = {});
// Takes away the plain-insert table and the right on it.
void finish(db::Connection &admin, const QString &deskAccount);

} // namespace loadcheck
