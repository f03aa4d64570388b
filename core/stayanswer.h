#pragma once
// The answer of the stay procedures zaseltr, editzaseltr and movezaseltr, read in one place
// for every window that checks guests in, changes stays or moves guests.

#include "core/gateway.h"

#include <source_location>

namespace db {

struct StayAnswer {
    bool answered = false;  // the call gave its answer row
    bool rolledBack = true; // otkat 1: nothing stored
    bool stored = false;    // neperesek "1"
    qint64 lid = 0;         // the stay written (for a move, the new one)
};

// The cause a procedure's answer row gives for what it did not store (nerror, cerror), told
// through ErrLog with the statement and the caller's place: a refusal by the rules as the
// clerk's line, an error as an error. Nothing when the row names no cause.
void tellCause(const ResultSet &answer, const QString &statement,
               std::source_location where = std::source_location::current());

// Reads the answer of a stay procedure's call; a call rolled back has its cause told. A call
// that failed as a whole was reported by the gateway already; its answer is not answered,
// rolled back.
StayAnswer readStayAnswer(const QueryResult &result, const QString &statement,
                          std::source_location where = std::source_location::current());

} // namespace db
