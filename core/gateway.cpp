#include "core/gateway.h"

#include "core/money.h"
#include "core/proc_cs.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>


#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <vector>

namespace db {

namespace {

FailureHandler &failureHandler()
{
    static FailureHandler handler;
    return handler;
}

const SQLWCHAR *wide(const QString &text)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is UTF-16");
    return reinterpret_cast<const SQLWCHAR *>(text.utf16());
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Every diagnostic record of a handle: the number and state of the first, the messages of
// all, so that a cause the driver gives below its first record is not lost.
DbError diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    DbError error;
    error.number = -1;
    QStringList messages;
    for (SQLSMALLINT record = 1; handle; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        if (!succeeded(SQLGetDiagRecW(type, handle, record, state, &native, message, SQLSMALLINT(std::size(message)),
                                      &length)))
            break;
        if (record == 1) {
            error.number = native != 0 ? int(native) : -1;
            error.state = fromWide(state, 5);
        }
        // Some drivers count the message in bytes rather than characters: it ends at its NUL.
        const qsizetype room = qMin<qsizetype>(length, std::size(message) - 1);
        qsizetype end = 0;
        while (end < room && message[end] != 0)
            ++end;
        messages << fromWide(message, end);
    }
    error.message = messages.isEmpty() ? QStringLiteral("unknown database error") : messages.join(QStringLiteral("; "));
    return error;
}

enum class Read { Value, Null, Failed };

// Reads one column of the current row as text. Text is asked for in the connection's
// character set (utf8mb4 with the Unicode driver): asking for UTF-16 makes the driver set up
// a character conversion for every single value, which is many times slower. A piece the
// driver cannot give fails the whole value: a cut text is never taken for the value.
Read readText(SQLHSTMT stmt, SQLUSMALLINT column, QString *out)
{
    out->clear();
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break; // nothing more of this value
        if (!succeeded(rc))
            return Read::Failed;
        if (indicator == SQL_NULL_DATA)
            return Read::Null;
        // A piece cut short fills the buffer; one whose length the driver cannot tell ends
        // at its NUL, never past it into what the buffer held before.
        const qsizetype room = qsizetype(sizeof buffer) - 1;
        const qsizetype got = indicator == SQL_NO_TOTAL ? qsizetype(qstrnlen(buffer, room))
                              : indicator > room        ? room
                                                        : qsizetype(indicator);
        if (rc == SQL_SUCCESS && bytes.isEmpty()) {
            *out = QString::fromUtf8(buffer, got);
            return Read::Value;
        }
        bytes.append(buffer, got);
        if (rc == SQL_SUCCESS)
            break;
    }
    *out = QString::fromUtf8(bytes);
    return Read::Value;
}

// The server's date and moment texts, read digit by digit: the general date parser is
// far too slow for the tens of thousands of dates a chessboard reads.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// An exact decimal: whole numbers (a SUM of counts is a DECIMAL without places) as qint64,
// amounts of at most two places as Money, finer ones as their text, which loses nothing.
QVariant exactDecimal(const QString &text, SQLSMALLINT places)
{
    bool ok = false;
    if (places == 0) {
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
    } else if (places <= 2) {
        const Money amount = Money::fromText(text, &ok);
        if (ok)
            return QVariant::fromValue(amount);
    }
    return text;
}

// The value of a column read as text, in the type its SQL type stands for.
QVariant typed(const QString &text, SQLSMALLINT sqlType, SQLSMALLINT places)
{
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT: {
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        return ok ? QVariant(whole) : QVariant(text); // an unsigned value beyond qint64 as its text
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return exactDecimal(text, places);
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return text.toDouble();
    case SQL_TYPE_DATE:
    case SQL_DATE: {
        const QDate d = serverDate(text);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: {
        const QDateTime t = serverMoment(text);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    default:
        return text;
    }
}

// The rows of the current result set; false when the driver fails on a column's
// description, a row or a value (its diagnostics then stay on the statement).
bool readSet(SQLHSTMT stmt, SQLSMALLINT columns, ResultSet *set)
{
    std::vector<SQLSMALLINT> types(columns), places(columns);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!succeeded(SQLDescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size,
                                       &digits, &nullable)))
            return false;
        set->columns << fromWide(name, qMin<qsizetype>(nameLength, std::size(name) - 1));
        types[c - 1] = type;
        places[c - 1] = digits;
    }
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            return true;
        if (!succeeded(rc))
            return false;
        QVector<QVariant> row;
        row.reserve(columns);
        QString text;
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            switch (readText(stmt, c, &text)) {
            case Read::Value: row << typed(text, types[c - 1], places[c - 1]); break;
            case Read::Null: row << QVariant(); break;
            case Read::Failed: return false;
            }
        }
        set->rows << std::move(row);
    }
}

} // namespace

QDate serverDate(QStringView text)
{
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    // A part that is not all digits is none (-1 would read as the year 1 BC).
    if (year < 0 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day);
}

QDateTime serverMoment(QStringView text)
{
    if (text.size() < 19 || text[10] != u' ' || text[13] != u':' || text[16] != u':')
        return {};
    return wallClock(serverDate(text), QTime(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2)));
}

Param Param::text(const QString &value)
{
    Param p;
    p.m_kind = Kind::Text;
    p.m_text = value;
    return p;
}

Param Param::integer(qint64 value)
{
    Param p;
    p.m_kind = Kind::Integer;
    p.m_integer = value;
    return p;
}

Param Param::money(const Money &value)
{
    return text(value.toText());
}

Param Param::date(const QDate &value)
{
    return value.isValid() ? text(DateFoxMysql(value)) : null();
}

Param Param::moment(const QDateTime &value)
{
    return value.isValid() ? text(TimeFoxMysql(value)) : null();
}

Param Param::null()
{
    return Param();
}

Param Param::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return null();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return date(value.toDate());
    case QMetaType::QDateTime:
        return moment(value.toDateTime());
    case QMetaType::Bool:
        return integer(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return integer(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return text(QString::number(value.toDouble(), 'g', 17));
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return money(value.value<Money>());
        return text(value.toString());
    }
}

int ResultSet::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int row, const QString &name) const
{
    const int c = column(name);
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row][c];
}

const ResultSet &QueryResult::first() const
{
    static const ResultSet none;
    return sets.isEmpty() ? none : sets.first();
}

void setFailureHandler(FailureHandler handler)
{
    failureHandler() = std::move(handler);
}

namespace {
QString escapeLike(const QString &part)
{
    QString escaped;
    for (QChar c : part) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}
} // namespace

QString containsPattern(const QString &part)
{
    return u'%' + escapeLike(part) + u'%';
}

QString prefixPattern(const QString &part)
{
    return escapeLike(part) + u'%';
}

namespace {
const QString kClosed = QStringLiteral("the connection is closed");
const QString kLostInTransaction =
    QStringLiteral("the connection was lost during a transaction: the server has dropped what it wrote");

// A connection handle of `env` connected with the string; null, with the reason, on failure.
// A driver may quote the string it could not use: the password never stays in the reason.
SQLHDBC connectHandle(SQLHENV env, const QString &connectionString, DbError *error)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        *error = diagnostics(SQL_HANDLE_ENV, env);
        return SQL_NULL_HDBC;
    }
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(wide(connectionString)), SQL_NTS,
                                           out, SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc)) {
        *error = diagnostics(SQL_HANDLE_DBC, dbc);
        if (const QString password = connectionPassword(connectionString); !password.isEmpty())
            error->message.replace(password, QStringLiteral("***"));
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return SQL_NULL_HDBC;
    }
    return dbc;
}

// A statement rolled back as a deadlock's victim. On a Galera cluster the transaction that
// another server's commit overtakes is rolled back so, often without the procedure's own
// retry getting to run; while the cluster drops a server that went, such a victim may be
// told as an interrupted statement whose cause is the deadlock. Every procedure commits at
// most one transaction and a plain statement is one, so nothing of the statement is
// stored: it is sent again, a few times. Not inside a transaction guard, whose earlier
// statements were rolled back with it. A statement interrupted for any other cause (a
// KILL QUERY) may have stored its change and is not sent again.
constexpr int kDeadlock = 1213;
constexpr int kInterrupted = 1317;
constexpr int kDeadlockResends = 5;

bool rolledBackAsDeadlock(const DbError &error)
{
    return error.number == kDeadlock ||
           (error.number == kInterrupted && error.message.contains(QLatin1String("deadlock_error")));
}

// The server could not load one of the desk's own tables, routines or triggers for the
// statement: "Table ... doesn't exist" (1146), "FUNCTION ... does not exist" (1305),
// "Trigger ... has an error in its body" (1064). On a Galera cluster a session whose work
// the cluster aborts while it loads them keeps the failed load, and every later call of
// that session fails the same way. Nothing of the statement is stored: a procedure rolls
// back and names the error in its answer (nerror, cerror), a plain statement is undone
// whole. So it is sent once more, on a fresh session. Told by the error, or by a
// procedure's answer.
bool failedLoadingOwnObject(int number, const QString &message)
{
    return number == 1146 || number == 1305 ||
           (number == 1064 && message.contains(QLatin1String("has an error in its body")));
}

bool failedLoadingOwnObject(const QueryResult &result)
{
    if (!result.ok)
        return failedLoadingOwnObject(result.error.number, result.error.message);
    if (result.sets.isEmpty() || result.first().isEmpty() || result.first().column(QStringLiteral("nerror")) < 0)
        return false;
    const ResultSet &answer = result.first();
    return failedLoadingOwnObject(answer.value(0, QStringLiteral("nerror")).toInt(),
                                  answer.value(0, QStringLiteral("cerror")).toString());
}

// The driver's and the server's ways of saying that the connection is gone: a connection
// exception (class 08), "server has gone away", "lost connection during query", "lost
// connection while reading".
bool saysConnectionLost(const DbError &error)
{
    return error.state.startsWith(QLatin1String("08")) || error.number == 2006 || error.number == 2013 ||
           error.number == 2055;
}
} // namespace

bool readsOnly(const QString &sql)
{
    static const QRegularExpression read(QStringLiteral("^\\s*(SELECT|SHOW)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // What a new session would answer differently: the last key inserted, rows counted by the
    // last statement, a session's variables.
    static const QRegularExpression session(QStringLiteral("LAST_INSERT_ID|ROW_COUNT|FOUND_ROWS|@"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The procedures that read: their temporary tables belong to the session that calls them.
    static const QRegularExpression readingCall(
        QStringLiteral("^\\s*CALL\\s+(chessboard_spans|chessboard_room_spans|state|mainquery)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    return (read.match(sql).hasMatch() && !session.match(sql).hasMatch()) || readingCall.match(sql).hasMatch();
}

QVector<std::pair<QString, QString>> connectionAttributes(const QString &text)
{
    QVector<std::pair<QString, QString>> attributes;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString name = text.mid(i, eq - i).trimmed();
        QString value;
        i = eq + 1;
        if (i < text.size() && text[i] == u'{') {
            for (++i; i < text.size(); ++i) {
                if (text[i] == u'}') {
                    if (i + 1 < text.size() && text[i + 1] == u'}') {
                        value += u'}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            const qsizetype semi = text.indexOf(u';', i);
            i = semi < 0 ? text.size() : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(u';', i);
            const qsizetype end = semi < 0 ? text.size() : semi;
            value = text.mid(i, end - i);
            i = end + 1;
        }
        attributes.append({name, value});
    }
    return attributes;
}

QString connectionPassword(const QString &connectionString)
{
    for (const auto &[name, value] : connectionAttributes(connectionString))
        if (name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::unique_ptr<Connection> Connection::open(const QString &connectionString, DbError *error)
{
    return open(QStringList{connectionString}, error);
}

std::unique_ptr<Connection> Connection::open(const QStringList &connectionStrings, DbError *error,
                                             const QString &session)
{
    std::unique_ptr<Connection> c(new Connection);
    SQLHENV env = SQL_NULL_HENV;
    DbError reason;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        if (error)
            *error = DbError{-1, {}, QStringLiteral("ODBC environment could not be created")};
        return nullptr;
    }
    c->m_env = env;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    c->m_connectionStrings = connectionStrings;
    c->m_session = session;
    if (!c->connect(&reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return c;
}

bool Connection::connectFirst(DbError *error)
{
    QStringList messages;
    for (int i = 0; i < m_connectionStrings.size(); ++i) {
        DbError reason;
        m_dbc = connectHandle(m_env, m_connectionStrings[i], &reason);
        if (m_dbc) {
            m_server = i;
            return true;
        }
        if (i == 0)
            *error = reason;
        messages << reason.message;
    }
    if (m_connectionStrings.isEmpty())
        *error = DbError{-1, QStringLiteral("08001"), QStringLiteral("no server to connect to")};
    else if (messages.size() > 1)
        error->message = messages.join(QStringLiteral("; "));
    return false;
}

// A server of a Galera cluster applies what another server committed a moment after that
// one answered, and much later while its applying waits (seconds, under a long lock wait). A
// desk whose server went and that goes on on the next one would read there, meanwhile,
// without its own last changes: the outcome of a lost answer looks "not stored", and the
// clerk told to look at the chessboard enters the change again. So a connection opened
// first waits until its server has applied all the cluster had committed. The cluster's
// causal wait answers at once on a server of no cluster; its failure (a server without the
// variable, a wait that timed out) leaves the connection as it is, unless it was lost. (Not
// as one SET STATEMENT ... FOR SELECT: the driver leaves that one's row unread.)
bool Connection::awaitClusterCommits(DbError *error)
{
    Reach reach;
    QueryResult step = runOnce(QStringLiteral("SET SESSION wsrep_sync_wait = 1"), {}, false, &reach);
    if (step.ok) {
        step = runOnce(QStringLiteral("SELECT 1"), {}, false, &reach);
        if (m_dbc)
            step = runOnce(QStringLiteral("SET SESSION wsrep_sync_wait = DEFAULT"), {}, false, &reach);
    }
    if (m_dbc)
        return true;
    *error = step.error;
    return false;
}

bool Connection::connect(DbError *error)
{
    if (!connectFirst(error) || !awaitClusterCommits(error))
        return false;
    if (m_session.isEmpty())
        return true;
    const QueryResult set = run(m_session, {});
    if (set.ok)
        return true;
    *error = set.error;
    release();
    return false;
}

Connection::~Connection()
{
    close();
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

void Connection::close()
{
    release();
    m_lost = false;
}

void Connection::release()
{
    if (!m_dbc)
        return;
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
}

bool Connection::reopen(DbError *error)
{
    if (m_inTransaction) {
        *error = DbError{-1, QStringLiteral("08007"), kLostInTransaction};
        return false;
    }
    m_lost = false; // the session statement runs on the new connection, not through reopen()
    // The session's own statements do not open the connection again from inside the opening.
    m_reopening = true;
    m_lost = !connect(error);
    // A session without its setup would still serve: what the setup names is only noted.
    if (!m_lost && !m_setupSql.isEmpty())
        run(m_setupSql, m_setupParams);
    m_reopening = false;
    return !m_lost;
}

bool Connection::setSessionSetup(const QString &sql, const Params &params)
{
    m_setupSql = sql;
    m_setupParams = params;
    return exec(sql, params).ok;
}

void Connection::noteLoss(const DbError &error)
{
    if (!m_dbc)
        return;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!saysConnectionLost(error) &&
        !(succeeded(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE))
        return;
    release();
    m_lost = true;
}

void Connection::report(const DbError &error, const QString &statement, const std::source_location &where,
                        bool outcomeUnknown) const
{
    if (failureHandler())
        failureHandler()(StatementFailure{error, statement, QString::fromUtf8(where.function_name()),
                                          int(where.line()), m_lost || !m_dbc, outcomeUnknown});
}

QueryResult Connection::exec(const QString &sql, const Params &params, std::source_location where)
{
    QueryResult result = run(sql, params);
    if (!result.ok)
        report(result.error, sql, where, result.outcomeUnknown);
    return result;
}

QueryResult Connection::tryExec(const QString &sql, const Params &params)
{
    return run(sql, params);
}

bool Connection::setAutocommit(bool on, DbError *error)
{
    if (!m_dbc) {
        *error = DbError{-1, QStringLiteral("08003"), kClosed};
        return false;
    }
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    if (succeeded(SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0)))
        return true;
    *error = diagnostics(SQL_HANDLE_DBC, m_dbc);
    noteLoss(*error);
    return false;
}

bool Connection::endTransaction(bool commit, DbError *error)
{
    if (!m_dbc) {
        *error = DbError{-1, QStringLiteral("08007"), kLostInTransaction};
        return false;
    }
    if (succeeded(SQLEndTran(SQL_HANDLE_DBC, m_dbc, commit ? SQL_COMMIT : SQL_ROLLBACK)))
        return true;
    *error = diagnostics(SQL_HANDLE_DBC, m_dbc);
    noteLoss(*error);
    return false;
}

Transaction::Transaction(Connection &connection, std::source_location where) : m_connection(connection)
{
    DbError error;
    // A connection found lost as the transaction begins has nothing of it: it is opened
    // again on the first server that answers, once.
    auto begin = [&] { return (!connection.m_lost || connection.reopen(&error)) && connection.setAutocommit(false, &error); };
    if (connection.m_inTransaction)
        error = DbError{-1, QStringLiteral("25000"), QStringLiteral("a transaction is already open on this connection")};
    else if (begin() || (connection.m_lost && begin()))
        m_active = connection.m_inTransaction = true;
    if (!m_active)
        connection.report(error, QStringLiteral("SET autocommit = 0"), where);
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit(std::source_location where)
{
    if (!m_active)
        return false;
    DbError error;
    const bool stored = m_connection.endTransaction(true, &error);
    if (!stored) {
        // A commit lost on its way may have been stored by the server.
        m_connection.report(error, QStringLiteral("COMMIT"), where, m_connection.m_lost);
        DbError ignored;
        m_connection.endTransaction(false, &ignored);
    }
    finish();
    return stored;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    // A connection lost meanwhile has nothing to roll back: the server dropped it.
    DbError ignored;
    m_connection.endTransaction(false, &ignored);
    finish();
}

void Transaction::finish()
{
    m_active = false;
    m_connection.m_inTransaction = false;
    DbError ignored;
    if (m_connection.isOpen())
        m_connection.setAutocommit(true, &ignored);
}

QueryResult Connection::run(const QString &sql, const Params &params)
{
    const bool changes = !readsOnly(sql);
    bool failedOver = false;
    bool freshSession = false;
    for (int resent = 0;;) {
        Reach reach = Reach::NotOpened;
        QueryResult result = runOnce(sql, params, changes, &reach);
        if (!freshSession && !m_inTransaction && !m_reopening && reach == Reach::Sent &&
            failedLoadingOwnObject(result)) {
            freshSession = true;
            DbError reason;
            release();
            if (reopen(&reason))
                continue;
            return result;
        }
        if (result.ok)
            return result;
        if (m_lost && reach != Reach::NotOpened && !m_inTransaction && !m_reopening && !failedOver) {
            // The connection went on this statement's way: open it on the first server that
            // answers, and send the statement there only when it certainly did not run.
            failedOver = true;
            DbError reason;
            const bool reopened = reopen(&reason);
            if (reach == Reach::Sent && changes) {
                result.outcomeUnknown = true;
                return result;
            }
            if (!reopened)
                return result;
            continue;
        }
        if (!rolledBackAsDeadlock(result.error) || m_inTransaction || resent == kDeadlockResends)
            return result;
        // A short wait of a varying length, so that two desks overtaking each other part.
        ++resent;
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20 * resent));
    }
}

bool Connection::answers()
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (succeeded(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_FALSE)
        return true;
    release();
    m_lost = true;
    return false;
}

QueryResult Connection::runOnce(const QString &sql, const Params &params, bool changes, Reach *reach)
{
    QueryResult result;
    *reach = Reach::NotOpened;
    if (m_lost && !reopen(&result.error))
        return result;
    if (!m_dbc) {
        result.error = DbError{-1, QStringLiteral("08003"), kClosed};
        return result;
    }
    *reach = Reach::NotSent;
    // A change goes only on a connection seen alive just before, so that a connection that
    // went while the desk was idle is told apart from one lost with the change on its way.
    if (changes && !m_inTransaction && !answers()) {
        result.error = DbError{-1, QStringLiteral("08S01"), QStringLiteral("the server no longer answers on this connection")};
        return result;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        result.error = diagnostics(SQL_HANDLE_DBC, m_dbc);
        noteLoss(result.error);
        return result;
    }

    // Every parameter keeps its buffer and length until the statement has run.
    std::vector<QString> texts(params.size());
    std::vector<SQLBIGINT> integers(params.size());
    std::vector<SQLLEN> lengths(params.size());
    bool bound = true;
    for (int i = 0; i < params.size() && bound; ++i) {
        const Param &p = params[i];
        const SQLUSMALLINT number = SQLUSMALLINT(i + 1);
        SQLRETURN rc;
        if (p.kind() == Param::Kind::Integer) {
            integers[i] = p.integerValue();
            lengths[i] = 0;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &integers[i], 0, &lengths[i]);
        } else {
            texts[i] = p.textValue();
            const SQLLEN bytes = SQLLEN(texts[i].size()) * SQLLEN(sizeof(SQLWCHAR));
            lengths[i] = p.kind() == Param::Kind::Null ? SQL_NULL_DATA : bytes;
            rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  SQLULEN(qMax<qsizetype>(texts[i].size(), 1)), 0,
                                  const_cast<SQLWCHAR *>(wide(texts[i])), bytes, &lengths[i]);
        }
        bound = succeeded(rc);
    }

    if (bound)
        *reach = Reach::Sent;
    SQLRETURN rc = bound ? SQLExecDirectW(stmt, const_cast<SQLWCHAR *>(wide(sql)), SQL_NTS) : SQL_ERROR;
    bool ok = succeeded(rc) || rc == SQL_NO_DATA;
    bool informed = rc == SQL_SUCCESS_WITH_INFO;
    while (ok) {
        SQLSMALLINT columns = 0;
        ok = succeeded(SQLNumResultCols(stmt, &columns));
        if (!ok)
            break;
        if (columns > 0) {
            ResultSet set;
            ok = readSet(stmt, columns, &set);
            if (ok)
                result.sets << std::move(set);
        } else {
            SQLLEN count = -1;
            if (succeeded(SQLRowCount(stmt, &count)))
                result.affected = count;
        }
        if (!ok)
            break;
        rc = SQLMoreResults(stmt);
        if (rc == SQL_NO_DATA)
            break;
        ok = succeeded(rc);
        informed = informed || rc == SQL_SUCCESS_WITH_INFO;
    }
    result.ok = ok;
    if (!ok)
        result.error = diagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    if (!ok)
        noteLoss(result.error);
    else if (informed)
        failOnServerError(&result);
    return result;
}

// The driver tells every condition of a statement as a warning (SQLSTATE 01000), an error
// among them too: a value a procedure's parameter cannot hold stops the call before it runs,
// and yet the call "succeeds with information". The server's own list says which are errors.
void Connection::failOnServerError(QueryResult *result)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return;
    ResultSet conditions;
    SQLSMALLINT columns = 0;
    const bool read = succeeded(SQLExecDirectW(stmt, const_cast<SQLWCHAR *>(wide(QStringLiteral("SHOW WARNINGS"))),
                                               SQL_NTS)) &&
                      succeeded(SQLNumResultCols(stmt, &columns)) && readSet(stmt, columns, &conditions);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    for (int r = 0; read && r < conditions.size(); ++r)
        if (conditions.value(r, QStringLiteral("Level")).toString() == QLatin1String("Error")) {
            result->ok = false;
            result->sets.clear();
            result->error = DbError{int(conditions.value(r, QStringLiteral("Code")).toLongLong()), QStringLiteral("HY000"),
                                    conditions.value(r, QStringLiteral("Message")).toString()};
            return;
        }
}

} // namespace db
