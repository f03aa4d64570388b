#include "testsupport.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtGlobal>

namespace testdb {

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// The command-line client as administrator; input goes through stdin so that DELIMITER
// blocks of the procedure scripts work as they do for a person.
bool runClient(const QString &database, const QByteArray &input, QByteArray *output = nullptr)
{
    QProcess client;
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + env("STEVARA_DB_SOCKET"),
                     QStringLiteral("-u"), env("STEVARA_DB_ADMIN"), QStringLiteral("--default-character-set=utf8mb4"),
                     QStringLiteral("--batch")};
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
    const QByteArray errors = client.readAllStandardError();
    if (!errors.isEmpty())
        qWarning("mariadb: %s", errors.constData());
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString quoted(const QString &text)
{
    QString q = text;
    q.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + q + u'\'';
}

} // namespace

QString sourcePath(const QString &relative)
{
    return QStringLiteral(STEVARA_SOURCE_DIR "/") + relative;
}

QString serverPort()
{
    return env("STEVARA_DB_PORT");
}

TestDatabase::TestDatabase(const QByteArray &defaults)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
    if (env("STEVARA_DB_SOCKET").isEmpty()) {
        qWarning("STEVARA_DB_SOCKET is not set: run the tests through scripts/test");
        return;
    }
    const QByteArray create =
        "DROP DATABASE IF EXISTS " + m_name.toUtf8() + "; CREATE DATABASE " + m_name.toUtf8() + ' ' + defaults + ';';
    m_ready = runClient({}, create) && loadFile(sourcePath(QStringLiteral("data/schema.sql"))) &&
              loadFile(sourcePath(QStringLiteral("data/procedures.sql"))) &&
              setUpDeskAccount(env("STEVARA_DESK_USER"), env("STEVARA_DESK_PASSWORD"));
}

bool TestDatabase::setUpDeskAccount(const QString &user, const QString &password) const
{
    const QByteArray account = "SET @desk_user = " + quoted(user).toUtf8() + ", @desk_host = '127.0.0.1', @desk_password = " +
                               quoted(password).toUtf8() + ";\n" +
                               readFile(sourcePath(QStringLiteral("data/account.sql")));
    return runClient(m_name, account);
}

TestDatabase::~TestDatabase()
{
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

std::unique_ptr<db::Connection> TestDatabase::connectDesk() const
{
    db::DbError error;
    auto c = db::Connection::open(deskConnectionString(), &error);
    if (!c)
        qWarning("desk connection failed: %d %s", error.number, qPrintable(error.message));
    return c;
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

} // namespace testdb
