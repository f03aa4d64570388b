#pragma once
// The database gateway: one ODBC connection to the desk's server, statements with bound
// parameters, and every result set a statement returns, read by column name.
// Built on unixODBC's C API so that every parameter goes with its exact length.

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <source_location>

namespace db {

// A value bound to one placeholder of a statement. Dates and moments travel as the texts
// YYYY-MM-DD and YYYY-MM-DD HH:MM:SS; an empty date, moment or number travels as NULL.
class Param {
public:
    enum class Kind { Null, Text, Integer };

    static Param text(const QString &value);
    static Param integer(qint64 value);
    static Param money(const Money &value);      // decimal text, two places
    static Param date(const QDate &value);       // invalid date: NULL
    static Param moment(const QDateTime &value); // invalid moment: NULL
    static Param null();
    // The value of a local field: null stays null, dates and moments as above.
    static Param fromVariant(const QVariant &value);

    Kind kind() const { return m_kind; }
    const QString &textValue() const { return m_text; }
    qint64 integerValue() const { return m_integer; }

private:
    Kind m_kind = Kind::Null;
    QString m_text;
    qint64 m_integer = 0;
};
using Params = QVector<Param>;

// One result set: column names and rows. Whole numbers (also DECIMALs without places) arrive
// as qint64, DECIMALs of one or two places as Money, finer DECIMALs as their exact text,
// floating-point columns as double, dates as QDate, moments as QDateTime (wall clock, no
// time zone), all else as QString; NULL as an invalid QVariant.
struct ResultSet {
    QStringList columns;
    QVector<QVector<QVariant>> rows;

    int column(const QString &name) const; // -1 when absent; names match without regard to case
    QVariant value(int row, const QString &name) const;
    int size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
};

// The server's date text (YYYY-MM-DD, what follows aside) and moment text (YYYY-MM-DD
// HH:MM:SS, a fraction aside) as the columns of a result are read; invalid when the text is
// not one.
QDate serverDate(QStringView text);
QDateTime serverMoment(QStringView text);

// What the driver said about a failed call.
struct DbError {
    int number = 0;   // the server's error number, or -1 when only the driver failed
    QString state;    // SQLSTATE
    QString message;
};

struct QueryResult {
    bool ok = false;
    QVector<ResultSet> sets; // only the sets that have columns, in the order they came
    qint64 affected = -1;    // rows changed by the last statement, where the driver knows
    DbError error;
    // The connection was lost after a statement that may change rows had reached the
    // server: whether the server stored the change is not known, so it was not sent again.
    bool outcomeUnknown = false;

    const ResultSet &first() const; // an empty set when there is none
};

// A failed statement as the program's error handler receives it.
struct StatementFailure {
    DbError error;
    QString statement; // the SQL text with its placeholders
    QString module;    // the function that issued it
    int line = 0;      // its line in the source
    bool connectionLost = false; // the connection is gone: the server could not be reached
    bool outcomeUnknown = false; // lost after a change was sent: it may or may not be stored
};
using FailureHandler = std::function<void(const StatementFailure &)>;

// The handler every failed statement goes to; none at first.
void setFailureHandler(FailureHandler handler);

// A statement that changes no rows and reads nothing of its session, so that it may be
// sent again on a new connection when the connection is lost on its way: a SELECT or
// SHOW, or a call of a procedure that only reads.
bool readsOnly(const QString &sql);

// A LIKE pattern that matches every text containing `part` (wildcards in it taken literally).
QString containsPattern(const QString &part);
// A LIKE pattern that matches every text starting with `part`.
QString prefixPattern(const QString &part);

// The attributes of an ODBC connection string in their order, names and values, a braced
// value ({..}, "}}" for a brace inside it) without its braces.
QVector<std::pair<QString, QString>> connectionAttributes(const QString &connectionString);
// The value of its PASSWORD (or PWD) attribute; empty when it has none. Kept out of every
// reason the driver gives for a failed connection.
QString connectionPassword(const QString &connectionString);

// One connection to the server, or to the first that answers of several servers of one
// cluster. When a statement finds the connection lost, the connection is opened again at
// once on the first server that answers, in the order given, and the statement is sent
// there when it certainly did not run: it reads only, or the connection was found lost
// before the statement was sent (a statement that may change rows is sent only after the
// connection was seen alive). A statement that may change rows and was lost on its way
// is never sent twice: it fails with outcomeUnknown. When no server answers, the statement
// fails as lost and the next statement tries to open the connection again first. Inside a
// transaction the connection is not opened again: the transaction's remaining statements
// fail until its guard ends, since the server has dropped what the transaction had written.
// A connection opened, first or again, waits until its server has applied what the servers
// of its cluster had committed, so that on the next server it reads its own changes made on
// the one that went.
class Connection {
public:
    // Opens a connection with an ODBC connection string; no driver dialog is ever shown.
    // Returns null on failure, with the reason in `error` when given (never the password;
    // nor in the reason of a later failed reopening).
    static std::unique_ptr<Connection> open(const QString &connectionString, DbError *error = nullptr);
    // The same on the first of the servers' connection strings that answers; when none
    // does, the reason is the first server's, with every server's message. `session`
    // (optional) runs first on every connection opened, the first and each one opened
    // again after a loss; a connection it fails on is not used.
    static std::unique_ptr<Connection> open(const QStringList &connectionStrings, DbError *error = nullptr,
                                            const QString &session = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs one statement; a failure goes to the failure handler, with the caller's place.
    QueryResult exec(const QString &sql, const Params &params = {},
                     std::source_location where = std::source_location::current());
    // Runs one statement whose failure the caller handles itself: nothing is reported.
    QueryResult tryExec(const QString &sql, const Params &params = {});

    // A statement that sets up every session of this connection (a session variable the
    // server's triggers read): run now, and again whenever the connection is opened again.
    // False when it failed now (the failure handler has said why).
    bool setSessionSetup(const QString &sql, const Params &params);

    // Closes the connection for good: it is not opened again by a later statement.
    void close();
    bool isOpen() const { return m_dbc != nullptr; }
    // The connection was found lost and is opened again by the next statement.
    bool isLost() const { return m_lost; }
    // A transaction guard is open on it.
    bool inTransaction() const { return m_inTransaction; }
    // Which of the connection strings the connection is open with (0 for the first).
    int server() const { return m_server; }

private:
    friend class Transaction;
    Connection() = default;
    // How far a failed statement got: its connection could not be opened, it was not sent,
    // or it was sent (and may have run).
    enum class Reach { NotOpened, NotSent, Sent };
    // Runs the statement, sent again while the server rolls it back as a deadlock's victim,
    // and on another server when the connection was lost and the statement certainly did not run.
    QueryResult run(const QString &sql, const Params &params);
    QueryResult runOnce(const QString &sql, const Params &params, bool changes, Reach *reach);
    void report(const DbError &error, const QString &statement, const std::source_location &where,
                bool outcomeUnknown = false) const;
    // The server still answers (one round trip); a dead connection is let go of as lost.
    bool answers();
    // Opens the connection again after a loss; false, with the reason, when it cannot (yet).
    bool reopen(DbError *error);
    // After a failure: when the driver says the connection is gone, lets go of it.
    void noteLoss(const DbError &error);
    void release();
    // Turns automatic commit off or on; ends the open transaction.
    bool setAutocommit(bool on, DbError *error);
    bool endTransaction(bool commit, DbError *error);

    void *m_env = nullptr;
    void *m_dbc = nullptr;
    // Opens the connection on the first server that answers; false, with the reason, when none does.
    bool connectFirst(DbError *error);
    // connectFirst, the wait for the cluster's commits, then the session statement; false,
    // with the reason, when connecting or the session statement fails.
    bool connect(DbError *error);
    // Waits until the server has applied what its cluster had committed when the connection
    // opened; at once on a server of no cluster. False, with the reason, when the connection
    // was lost meanwhile.
    bool awaitClusterCommits(DbError *error);
    // After a statement that succeeded with information: fails it when the server counts
    // one of its conditions as an error.
    void failOnServerError(QueryResult *result);

    QStringList m_connectionStrings;
    int m_server = 0;
    QString m_session;
    QString m_setupSql;
    Params m_setupParams;
    bool m_lost = false;
    bool m_reopening = false;
    bool m_inTransaction = false;
};

// A transaction on a connection for the few places where the program itself writes several
// rows that belong together. Automatic commit is off while the guard lives; commit() stores
// the rows; a guard left without a commit rolls them back. Not for calls of stored procedures,
// which run their own transactions. One guard at a time per connection.
class Transaction {
public:
    // Begins; a failure goes to the failure handler and leaves the guard inactive.
    explicit Transaction(Connection &connection, std::source_location where = std::source_location::current());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Begun and neither committed nor rolled back yet.
    bool isActive() const { return m_active; }
    // Stores what the transaction wrote; false (after the failure handler) when the server
    // did not take it, which leaves nothing of it stored.
    bool commit(std::source_location where = std::source_location::current());
    void rollback();

private:
    void finish(); // automatic commit back on

    Connection &m_connection;
    bool m_active = false;
};

} // namespace db
