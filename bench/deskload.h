#pragma once
// The desks' mixed load: several desks, each on a connection of its own, booking lines,
// checking guests in (a few stays forced into full rooms) and moving guests, in the same
// few rooms and in a seeded order of each desk's own; what every call answered, for the
// checks afterwards. Shared by the cluster test and the cluster benchmark.

#include "core/gateway.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

namespace deskload {

struct Room {
    QString ckorp;
    QString ckomn;
    int beds = 1;
};

struct Plan {
    QVector<Room> rooms;
    QDate firstDay;
    int startDays = 20;     // a booking or stay starts within this many days of firstDay
    int callsPerDesk = 30;
};

// A change a desk was told was stored.
struct Change {
    enum Kind { Booking, Stay, Move };
    Kind kind;
    qint64 id;   // bronir.rowid, or zasel.rowid of the new stay
    bool forced; // a stay stored into a full room by the desk's own force
};

struct Tally {
    int calls = 0;
    int stored = 0;
    int refused = 0;   // the room full: nothing stored, as the answer said
    int lost = 0;      // the connection went during the call: its answer never came
    int failed = 0;    // any other failure or error answer: a fault
    QVector<Change> changes;
    QVector<qint64> lostForcedGuests; // guests of forced stays whose answer never came
    QStringList errors;

    void add(const Tally &other);
};

// One desk's calls on its connection, seeded by `seed`, as booker `booker` and for the
// guests from `firstGuest` on (one new guest per stay); `afterCall` (when given) is told
// the desk's count of calls made after each one.
Tally runDesk(db::Connection &connection, const Plan &plan, unsigned seed, qint64 booker, qint64 firstGuest,
              const std::function<void(int)> &afterCall = {});

// Room-days of the plan's rooms over their beds at noon, as the stays and lines read on
// `connection` count them, leaving out what the forced stays fill (those among the
// tally's changes and those whose answer never came).
int overfilledDays(db::Connection &connection, const Plan &plan, const Tally &tally);

} // namespace deskload
