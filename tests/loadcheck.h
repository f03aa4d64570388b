#pragma once
// The desk under load: many desks at once, each on its own connection with its own
// workstation identity, making a bounded, seeded mix of the program's own calls (bookings,
// their edits and cancellations, vouchers new and attached, stays with and without force,
// their edits, moves and deletes, guest saves) on a few crowded rooms and many quiet ones,
// each change written to the change log by an open chessboard as the windows do. Then the
// checks: no room-day over capacity except through a forced stay, every accepted change on
// the server exactly once with its change record (the server's change feed) and its row of
// the journal of changes, nothing left by a refused one, and the errors that reached the
// desks. A call whose answer was lost (the server killed under it) is settled by reading
// what the server holds once it answers again: the change stored whole or not at all, never
// in part. The one load of the project: the load test (small), the cluster test (desks on
// three servers, one killed), bench/load (full, with server kills) and bench/cluster.
#include "core/gateway.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace loadcheck {

struct Options {
    // The servers' connection strings: desk i names them all, from the (i mod their number)-th
    // on, as a desk's connect.ini names the servers of a cluster.
    QStringList servers;
    int desks = 16;           // of each round
    int callsEach = 100;      // calls of the program per desk (retries after a lost answer not counted)
    quint32 seed = 1;
    int crowdedRooms = 4;     // rooms of 1 to 3 beds that most calls go to
    int quietRooms = 40;
    QDate firstDay = QDate(2030, 1, 1);
    int days = 40;            // the period of the calls and of the desks' chessboards
    int plainEach = 0;        // plain single-row inserts per connection for the comparison (0: calls per desk)
};

// What a round did and what the checks found.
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
    int failedOver = 0;     // desks that ended on another server than the one they named first
    double seconds = 0;     // wall time of the calls
    double plainPerSecond = 0; // plain single-row transactions per second, same connections
    // The rows behind the counts of faults, a line each: the desk, the row, what the desk
    // holds and what the server holds, and the desk's calls on it with their answers and servers.
    QStringList faults;
    // The calls whose answer was lost, a line each, with what the server held afterwards.
    QStringList settlements;
    double callsPerSecond() const { return seconds > 0 ? calls / seconds : 0; }
    double ratio() const { return plainPerSecond > 0 ? callsPerSecond() / plainPerSecond : 0; }
    // No fault found: nothing lost, duplicated, half-written or over-filled, every change
    // with its record and journal row, no error but lost connections at a desk.
    bool sound() const;
    // The figures as a table, a line each, then the first of the rows behind the faults and
    // of the answers lost.
    QString report() const;
};

// What the thread beside the desks sees while they work (the server kills of the bench and
// of the cluster test, timed by the calls made).
struct Progress {
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
};
using During = std::function<void(const Progress &)>;

class Desk;

// The load's rooms and the desks of every round run so far, for the checks.
class Load {
public:
    explicit Load(Options options);
    ~Load();
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;

    // Puts the rooms and the voucher type in place as administrator, and a table for the
    // plain inserts that `deskAccount` ('user'@'host') may write. False on failure.
    bool prepare(db::Connection &admin, const QString &deskAccount);
    // One round: `options.desks` new desks (one thread each, guests and bookers of their own)
    // make their calls while `during` (when given) runs beside them; then the plain
    // inserts, and the checks over the desks of every round so far, as administrator.
    Figures run(db::Connection &admin, const During &during = {});
    // Takes away the plain-insert table and the right on it.
    void finish(db::Connection &admin, const QString &deskAccount);

private:
    bool addDesks(db::Connection &admin);

    Options m_options;
    QString m_calchourz, m_calchourv;
    qint64 m_voucherType = 0;
    std::vector<std::unique_ptr<Desk>> m_desks;
};

} // namespace loadcheck
