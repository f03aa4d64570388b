#pragma once
// Test fixtures over the private database server that scripts/test starts. The server is
// described by the environment: STEVARA_DB_SOCKET, STEVARA_DB_PORT, STEVARA_DB_ADMIN (the
// administrator, over the socket), STEVARA_DESK_USER and STEVARA_DESK_PASSWORD (the desk's
// own account, over TCP as the program connects).

#include "core/gateway.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>


namespace testdb {

// A fresh database with the schema and the stored procedures loaded and the desk account
// granted on it; dropped again when the fixture goes. `defaults` are the database's own
// character set and collation as CREATE DATABASE gives them.
class TestDatabase {
public:
    explicit TestDatabase(const QByteArray &defaults = "CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci");
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    // A name of the fixture's own under which no database exists yet (for a restore that
    // creates it); whatever is made under it is dropped with the fixture.
    static std::unique_ptr<TestDatabase> unused();

    const QString &name() const { return m_name; }
    bool ready() const { return m_ready; }

    // The connection string the program would build from connect.ini for this database.
    QString deskConnectionString() const;
    // connect.ini for the desk account on this database, with another password when given.
    QByteArray deskConnectIni() const;
    QByteArray deskConnectIni(const QString &password) const;
    // A connection as the desk account (what the program may do).
    std::unique_ptr<db::Connection> connectDesk() const;
    // A connection as another account of the server, as the program would open it; null
    // (with the driver's reason in `error`) when the server refuses it.
    std::unique_ptr<db::Connection> connectAs(const QString &user, const QString &password,
                                              db::DbError *error = nullptr) const;
    // A connection as the administrator (fixtures, checks of stored rows).
    std::unique_ptr<db::Connection> connectAdmin() const;

    // Runs data/account.sql for the account user@127.0.0.1 in this database.
    bool setUpDeskAccount(const QString &user, const QString &password) const;
    // Runs an SQL script file or text through the command-line client as administrator.
    bool loadFile(const QString &path) const;
    bool runSql(const QString &sql) const;

private:
    struct Unused {};
    explicit TestDatabase(Unused);

    QString m_name;
    bool m_ready = false;
};

// Runs scripts/clerk (or the copy at `script`) on the database (add, remove, list), with
// `input` (a password) on its standard input; true when it succeeded.
bool clerkScript(const TestDatabase &db, const QStringList &args, const QByteArray &input = {},
                 QByteArray *output = nullptr, const QString &script = {});

// A database account's name for this test process: "role_<process id>", so that the tests
// running at once on the one server never share an account.
QString accountName(const char *role);

// Loads the demo data (data/demo.sql), as a first run of the program gives it.
bool loadDemo(const TestDatabase &db);

// What a test over the desk's connection starts from: a fresh database filled by `load`
// (left empty without one), a connection as the administrator and one as the desk's
// account, and the statements that failed (what ErrLog would be told) collected in
// `failures`. stop() drops it all, and the program's connection with it when it is this
// desk; start() again starts over on a new database.
struct DeskDatabase {
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<db::Connection> admin;
    std::unique_ptr<db::Connection> desk;
    QVector<db::StatementFailure> failures;

    DeskDatabase() = default;
    ~DeskDatabase() { stop(); } // also after a failed check left a test early
    DeskDatabase(const DeskDatabase &) = delete;
    DeskDatabase &operator=(const DeskDatabase &) = delete;

    bool start(const std::function<bool(const TestDatabase &)> &load = {});
    // start() with the rows of this SQL text, run as the administrator.
    bool start(const QString &sql)
    {
        return start([&sql](const TestDatabase &db) { return db.runSql(sql); });
    }
    void stop();
};

// Runs SQL text through the command-line client as the administrator on the server whose
// socket is given; input goes through stdin so that DELIMITER blocks of the procedure
// scripts work as they do for a person.
bool runAdminClient(const QString &socket, const QString &database, const QByteArray &input,
                    QByteArray *output = nullptr);

// The texts of the boxes the scripted dialog service has shown, in order.
QStringList shownTexts();

// Everything the run told anyone while this lives: the program's log (qWarning and the
// like) and every box and dialog of the scripted dialog service, with the text a dialog
// offered.
struct Told {
    QStringList texts; // the log
    Told();
    ~Told();
    Told(const Told &) = delete;
    Told &operator=(const Told &) = delete;
    QStringList all() const;

private:
    static void log(QtMsgType, const QMessageLogContext &, const QString &text);
    QtMessageHandler m_previous = nullptr;
};

// Where the project's files are, for scripts and data.
QString sourcePath(const QString &relative);

// A cell update event of the change log `mylog` as the chessboard writes it: its grid
// table and room (trailing blanks kept); false for any other text.
struct LoggedCell {
    QString table;
    QString room;
};
bool readLoggedCell(const QString &event, LoggedCell *out);
QString serverPort();

// Kills `victim`'s session on the server from `admin` (as a network cut or a server restart
// would end it) and waits until the server no longer lists it; the killed session's id, or
// -1 when it could not be killed.
qint64 killConnection(db::Connection &admin, db::Connection &victim);

} // namespace testdb
