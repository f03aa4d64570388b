/*
 * Gives tests throwaway databases on a running MariaDB server and ways to inspect what the program
 * did with them. Schema, accounts and data go in through the mariadb command-line client, run as a
 * child process, while queries go over db::Connection objects, as the administrator on the socket
 * or as the desk over TCP. DeskDatabase joins one database, both connections and the process-wide
 * failure handler, so its start() and stop() manage shared state. Server address and accounts come
 * from environment variables. Told and shownTexts() read back log messages and scripted dialog
 * boxes.
 */
#include "testsupport.h"

#include "core/connect.h"
#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <QtGlobal>

namespace testdb {

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

bool loadDemo(const TestDatabase &db)
{
    return db.loadFile(sourcePath(QStringLiteral("data/demo.sql")));
}

QString accountName(const char *role)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(role)).arg(QCoreApplication::applicationPid());
}

bool clerkScript(const TestDatabase &db, const QStringList &args, const QByteArray &input, QByteArray *output,
                 const QString &script)
{
    QProcess clerk;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Added to a copy of this process's own environment, so the script still inherits PATH and the
    // rest.
    environment.insert(QStringLiteral("STEVARA_DATABASE"), db.name());
    clerk.setProcessEnvironment(environment);
    clerk.start(script.isEmpty() ? sourcePath(QStringLiteral("scripts/clerk")) : script, args);
    if (!clerk.waitForStarted())
        return false;
    clerk.write(input);
    // Gives the script its end of input; a script reading to the end would otherwise wait on.
    clerk.closeWriteChannel();
    clerk.waitForFinished(120000);
    if (output)
        *output = clerk.readAllStandardOutput();
    return clerk.exitStatus() == QProcess::NormalExit && clerk.exitCode() == 0;
}

bool DeskDatabase::start(const std::function<bool(const TestDatabase &)> &load)
{
    // A second start() drops the earlier database and its connections before making the next.
    stop();
    db = std::make_unique<TestDatabase>();
    if (!db->ready() || (load && !load(*db)))
        return false;
    admin = db->connectAdmin();
    desk = db->connectDesk();
    if (!admin || !desk)
        return false;
    // Collecting begins only once both connections are open, so failures while opening them are
    // not kept. The handler captures this, which is why stop() has to replace it before the object
    // goes.
    failures.clear();
    db::setFailureHandler([this](const db::StatementFailure &f) { failures.append(f); });
    return true;
}

void DeskDatabase::stop()
{
    db::setFailureHandler({});
    // Only a program connection that is this desk is cleared, and before desk.reset(), so that
    // globals() never points at a freed connection. One set by someone else stays.
    if (desk && globals().gnsoed == desk.get())
        globals().gnsoed = nullptr;
    // Both connections close before the TestDatabase destructor drops the database they use.
    desk.reset();
    admin.reset();
    db.reset();
}

bool runAdminClient(const QString &socket, const QString &database, const QByteArray &input, QByteArray *output)
{
    QProcess client;
    // The client accepts --no-defaults only as its first option; it keeps option files on the
    // machine from changing the run.
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-u"),
                     env("STEVARA_DB_ADMIN"), QStringLiteral("--default-character-set=utf8mb4"),
                     QStringLiteral("--batch")};
    // Without a name the client starts with no default database, as the CREATE DATABASE run needs.
    if (!database.isEmpty())
        args << database;
    client.start(QStringLiteral("mariadb"), args);
    if (!client.waitForStarted())
        return false;
    client.write(input);
    client.closeWriteChannel();
    client.waitForFinished(120000);
    if (output)
        *output = client.readAllStandardOutput();
    // Error output is logged even when the client succeeds; the result rests on the exit status
    // alone.
    const QByteArray errors = client.readAllStandardError();
    if (!errors.isEmpty())
        qWarning("mariadb: %s", errors.constData());
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

namespace {

// The command-line client as administrator on the shared server.
bool runClient(const QString &database, const QByteArray &input, QByteArray *output = nullptr)
{
    return runAdminClient(env("STEVARA_DB_SOCKET"), database, input, output);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString quoted(const QString &text)
{
    QString q = text;
    // Backslashes are doubled first; the other way round, the one put before a quote would be
    // doubled too and the quote would end the literal. For example, a'b\c becomes 'a\'b\\c'.
    q.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + q + u'\'';
}

} // namespace

namespace {
// Qt takes a plain function as message handler, so the static log() finds the object to write to
// through this pointer.
Told *&toldNow()
{
    static Told *told = nullptr;
    return told;
}
} // namespace

Told::Told() : m_previous(qInstallMessageHandler(&Told::log))
{
    toldNow() = this;
}

Told::~Told()
{
    qInstallMessageHandler(m_previous);
    toldNow() = nullptr;
}

void Told::log(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // The text is stored and not passed on to the previous handler, so it stays out of the usual
    // output while the handler is installed.
    if (toldNow())
        toldNow()->texts << text;
}

QStringList Told::all() const
{
    // Log texts come first and boxes after, whatever their order in time. The boxes are read from
    // the dialog service as it stands at this call.
    QStringList everything = texts;
    for (const ScriptedDialogs::Shown &box : scriptDialogs().shown)
        everything << box.title + u' ' + box.text + u' ' + box.initial + u' ' + box.details;
    return everything;
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(STEVARA_SOURCE_DIR "/") + relative;
}

QString serverPort()
{
    return env("STEVARA_DB_PORT");
}

qint64 killConnection(db::Connection &admin, db::Connection &victim)
{
    // Asked over the victim's own connection, which must therefore still be alive.
    const qint64 id = victim.exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, "id").toLongLong();
    if (!admin.exec(QStringLiteral("KILL CONNECTION ?"), {db::Param::integer(id)}).ok)
        return -1;
    // KILL can return before the session has ended, so the process list is polled, up to 100 times
    // with 50 ms between: about five seconds, then -1.
    for (int i = 0; i < 100; ++i) {
        const db::QueryResult listed = admin.exec(
            QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = ?"), {db::Param::integer(id)});
        if (listed.ok && listed.first().value(0, "n").toInt() == 0)
            return id;
        QTest::qWait(50);
    }
    return -1;
}

TestDatabase::TestDatabase(Unused)
{
    static QAtomicInt counter;
    // The process id separates test processes running at once and the counter the fixtures within
    // one: process 4711 gets t4711_0, then t4711_1.
    m_name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
    // Here ready means only that a server socket is configured; no database has been made yet.
    m_ready = !env("STEVARA_DB_SOCKET").isEmpty();
    if (!m_ready)
        qWarning("STEVARA_DB_SOCKET is not set: run the tests through scripts/test");
}

std::unique_ptr<TestDatabase> TestDatabase::unused()
{
    // std::make_unique could not reach the private constructor.
    return std::unique_ptr<TestDatabase>(new TestDatabase(Unused{}));
}

namespace {

// data/account.sql for the account user@127.0.0.1, run in the default database.
QByteArray accountScript(const QString &user, const QString &password)
{
    // The variables and the script go in one run, since user variables last only as long as the
    // client's session.
    return "SET @desk_user = " + quoted(user).toUtf8() + ", @desk_host = '127.0.0.1', @desk_password = " +
           quoted(password).toUtf8() + ";\n" + readFile(sourcePath(QStringLiteral("data/account.sql")));
}

// Every setup's scripts in their order (schema, upgrade, procedures, the desk's account),
// read once per test process. A test database is made by one run of the client over them:
// each run of the client costs about as much as one of the scripts.
const QByteArray &setupScripts()
{
    // The account variables are read on the first call too, so later changes to them have no
    // effect here. The newlines keep a file's unfinished last line from running into the next
    // file.
    static const QByteArray scripts = readFile(sourcePath(QStringLiteral("data/schema.sql"))) + '\n' +
                                      readFile(sourcePath(QStringLiteral("data/upgrade.sql"))) + '\n' +
                                      readFile(sourcePath(QStringLiteral("data/procedures.sql"))) + '\n' +
                                      accountScript(env("STEVARA_DESK_USER"), env("STEVARA_DESK_PASSWORD"));
    return scripts;
}

} // namespace

TestDatabase::TestDatabase(const QByteArray &defaults) : TestDatabase(Unused{})
{
    if (!m_ready)
        return;
    const QByteArray name = m_name.toUtf8();
    // The drop clears a leftover from an earlier process with the same id. USE then makes the new
    // database the default for the setup scripts that follow in the same run.
    m_ready = runClient({}, "DROP DATABASE IF EXISTS " + name + "; CREATE DATABASE " + name + ' ' + defaults + ";\nUSE " +
                                name + ";\n" + setupScripts());
}

bool TestDatabase::setUpDeskAccount(const QString &user, const QString &password) const
{
    return runClient(m_name, accountScript(user, password));
}

TestDatabase::~TestDatabase()
{
    // Tests the socket and not m_ready, so a database whose setup failed halfway is dropped as
    // well. IF EXISTS covers an unused() name that nothing was created under.
    if (!env("STEVARA_DB_SOCKET").isEmpty())
        runClient({}, "DROP DATABASE IF EXISTS " + m_name.toUtf8() + ";");
}

QString TestDatabase::deskConnectionString() const
{
    QString s = QStringLiteral("DRIVER=MariaDB Unicode;SERVER=127.0.0.1;PORT=%1;UID=%2;")
                    .arg(serverPort(), env("STEVARA_DESK_USER"));
    const QString password = env("STEVARA_DESK_PASSWORD");
    if (!password.isEmpty())
        s += QStringLiteral("PASSWORD=") + password + u';';
    return s + QStringLiteral("DB=") + m_name;
}

QByteArray TestDatabase::deskConnectIni() const
{
    return deskConnectIni(env("STEVARA_DESK_PASSWORD"));
}

QByteArray TestDatabase::deskConnectIni(const QString &password) const
{
    // The values go in with one arg() call, which replaces all places in a single pass; a password
    // containing "%3" is therefore kept as it is.
    return QStringLiteral("[DRIVER]\nDRIVER=MariaDB Unicode\n[USER]\nUID=%1\n[PASSWORD]\nPWD=%2\n"
                          "[SERVER]\nHOST=127.0.0.1\nPORT=%3\nDATABASE=%4\n")
        .arg(env("STEVARA_DESK_USER"), password, serverPort(), m_name)
        .toUtf8();
}

std::unique_ptr<db::Connection> TestDatabase::connectDesk() const
{
    db::DbError error;
    auto c = db::Connection::open(deskConnectionString(), &error);
    if (!c)
        qWarning("desk connection failed: %d %s", error.number, qPrintable(error.message));
    return c;
}

std::unique_ptr<db::Connection> TestDatabase::connectAs(const QString &user, const QString &password,
                                                        db::DbError *error) const
{
    ConnectSettings settings{QStringLiteral("MariaDB Unicode"), user, password, QStringLiteral("127.0.0.1"),
                             serverPort(), m_name, {}};
    // Nothing is logged on refusal, unlike in connectDesk() and connectAdmin(); the caller gets
    // the reason through error.
    return db::Connection::open(connectionString(settings), error);
}

std::unique_ptr<db::Connection> TestDatabase::connectAdmin() const
{
    db::DbError error;
    auto c = db::Connection::open(QStringLiteral("DRIVER=MariaDB Unicode;SOCKET=%1;UID=%2;DB=%3")
                                      .arg(env("STEVARA_DB_SOCKET"), env("STEVARA_DB_ADMIN"), m_name),
                                  &error);
    if (!c)
        qWarning("admin connection failed: %d %s", error.number, qPrintable(error.message));
    return c;
}

bool TestDatabase::loadFile(const QString &path) const
{
    return runClient(m_name, readFile(path));
}

bool TestDatabase::runSql(const QString &sql) const
{
    return runClient(m_name, sql.toUtf8());
}

QStringList shownTexts()
{
    QStringList texts;
    for (const ScriptedDialogs::Shown &box : scriptDialogs().shown)
        texts << box.text;
    return texts;
}

bool readLoggedCell(const QString &event, LoggedCell *out)
{
    // The whole text must match: six characters as the cell's value, one to five as the room.
    // "update curfull2 set D_20240131='abcdef' where ckomn='12  '" gives table curfull2 and room
    // "12  " with its blanks.
    static const QRegularExpression form(
        QStringLiteral("\\Aupdate (curfull[0-9]+) set D_[0-9]{8}='.{6}' where ckomn='([^']{1,5})'\\z"));
    const QRegularExpressionMatch m = form.match(event);
    // On a mismatch *out keeps its old contents.
    if (!m.hasMatch())
        return false;
    *out = LoggedCell{m.captured(1), m.captured(2)};
    return true;
}

} // namespace testdb
