#pragma once
// The server's change feed (table change_feed): one row for every stay, booking line, room
// or building changed, written by the server's triggers in the transaction of the change,
// so that no change is stored without its row and no desk can write a false one. An open
// view keeps a reader of its own and asks it every kFeedInterval which rooms changed over
// which moments since it last looked; it then reads those rooms again from the server.

#include "core/gateway.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QVector>

#include <chrono>

// How often an open chessboard or room state window takes in the changes of every desk:
// another desk's change shows within this and the look's own time, well inside two
// seconds; a look that finds nothing costs the server a few index reads.
inline constexpr std::chrono::milliseconds kFeedInterval{1000};

// Names this workstation to the server for the rows its changes leave in the feed, for
// every session of the connection (also one opened again after a loss).
void nameWorkstation(db::Connection &connection, const QString &workstation);
// Deletes the feed's rows older than a week (a view that has not looked for that long
// builds itself afresh). Housekeeping at start-up: a failure is not the clerk's concern.
void purgeChangeFeed(db::Connection &connection);

// A room whose beds changed over the interval [from, to] (either end may be invalid for a
// row without moments).
struct RoomChange {
    QString ckorp;
    QString ckomn;
    QDateTime from;
    QDateTime to;
};

// What a reader learnt in one look.
struct FeedBatch {
    bool ok = false;     // the server answered
    bool afresh = false; // rooms or buildings changed, or rows went unread: build the view again
    bool plans = false;  // a room or building changed on the floor plans, if only moved there
    QVector<RoomChange> rooms;
};

// Which feed rows a reader has still to see. Rows commit in any order (a transaction that
// wrote its row first may commit last), so an id below the highest one read may still
// arrive: every id skipped is asked for again until kGapWait has passed since it was
// first missed (a change rolled back never fills its id). Times are milliseconds of a
// steady clock.
class FeedCursor {
public:
    static constexpr qint64 kGapWait = 120'000;
    static constexpr int kMaxGaps = 256;

    // Starts after `last`; `recent` are the ids of the latest rows, whose missing ids may
    // still commit.
    void start(qint64 last, const QVector<qint64> &recent, qint64 now);
    qint64 last() const { return m_last; }
    QVector<qint64> gaps() const { return m_gaps.keys().toVector(); }
    // An id read: true when it was not taken before.
    bool take(qint64 id, qint64 now);
    // Gives up the ids missed longer than kGapWait.
    void expire(qint64 now);

private:
    void miss(qint64 id, qint64 now);

    qint64 m_last = 0;
    QMap<qint64, qint64> m_gaps; // id -> when first missed
};

class ChangeFeed {
public:
    // A look reads pages of kMaxRows rows; a view that missed more than kMaxPages of them
    // builds itself afresh.
    static constexpr int kMaxRows = 5000;
    static constexpr int kMaxPages = 10;

    explicit ChangeFeed(db::Connection *connection);
    // From the present on; false when the server could not answer. With `report`, a
    // failure goes to the failure handler, otherwise it is left to the next look.
    bool start(bool report);
    // The changes since the last look. Nothing is asked while the connection is inside a
    // transaction guard, nor, after a loss and without `report`, more often than every
    // kLostRetry.
    FeedBatch read(bool report);
    // Where the reader stands, and going back there: a view that could not read the rooms
    // a look named (the connection lost on the way) goes back, so that the next look gives
    // the same rows again rather than leaving them unread for good.
    FeedCursor position() const { return m_cursor; }
    void goBack(const FeedCursor &position) { m_cursor = position; }

    static constexpr qint64 kLostRetry = 15'000;

private:
    db::QueryResult exec(const QString &sql, const db::Params &params, bool report);
    // One page of rows after the last one read and of the ids missed; the rows read, -1
    // when the server did not answer.
    int readPage(const QVector<qint64> &gaps, bool report, qint64 now, FeedBatch *batch);

    db::Connection *m_connection;
    FeedCursor m_cursor;
    QElapsedTimer m_clock;
    qint64 m_lastTry = -kLostRetry;
};
