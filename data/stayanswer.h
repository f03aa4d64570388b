#pragma once
// The answer of the stay procedures zaseltr, editzaseltr and movezaseltr, read in one place
// for every window that checks guests in, changes stays or moves guests.

#include "data/gateway.h"

#include <source_location>

namespace db {

struct StayAnswer {
    bool answered = false;  // the call gave its answer row
    bool rolledBack = true; // otkat 1: nothing stored
    bool stored = false;    // neperesek "1"
    qint64 lid = 0;         // the stay written (for a move, the new one)
};

// Reads the answer of a stay procedure's call. When the server rolled the call back because
// of an error, or refused a moment outside the desk's years, it names the cause (nerror,
// cerror): that goes to ErrLog with the statement and the caller's place, so that a fault
// or a mistyped year is never taken for a refusal by the rules. A call that failed
// as a whole was reported by the gateway already; its answer is not answered, rolled back.
StayAnswer readStayAnswer(const QueryResult &result, const QString &statement,
                          std::source_location where = std::source_location::current());

} // namespace db
