// Start-up and shutdown against the private server: connect.ini and the connection string,
// the failure path of the real program, ErrLog, the purge of the change log, the constants,
// the workstation identity and the hand-over tables.
#include "core/fields/handover.h"
#include "testsupport.h"

#include "core/connect.h"
#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/errlog.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "app/startup.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace fields;
using db::Param;

namespace {
// A file only its owner may read, as a connect.ini with a password should be.
QString writeFile(const QTemporaryDir &dir, const QByteArray &text, const QString &name = QStringLiteral("connect.ini"),
                  QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
{
    // The permissions are set before the text is written, so a password is at no moment in a file
    // open to others. The file is already open by then, so the text goes in even if the
    // permissions asked for are read-only. The path is empty if the file cannot be opened or its
    // permissions cannot be set.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(permissions))
        return {};
    f.write(text);
    return path;
}

using testdb::Told;

using testdb::shownTexts;

// The first text is shown when no server lets the desk in; the program itself adds the second
// before it stops.
const QString kNoConnection = QStringLiteral("Произошла ошибка соединения");
const QString kNoConnect = QStringLiteral("No connect");
} // namespace

class ShellTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectionStrings_data();
    void connectionStrings();
    void serverList_data();
    void serverList();
    void iniReading_data();
    void iniReading();
    void iniValueIsCutAtTheReadersBuffer();
    void oddPasswordStillConnects();
    void connectsToTheFirstServerThatAnswers();
    void failedConnectionNeverShowsThePassword();
    void passwordNeverToldWhileRunning();
    void exposedConnectIniWarnedOnce_data();
    void exposedConnectIniWarnedOnce();
    void programStopsWithoutConnection_data();
    void programStopsWithoutConnection();
    void shippedProgramAsksTheClerk();
    void errLogText();
    void moduleNames_data();
    void moduleNames();
    void errLogShowsFailedStatementAndCarriesOn();
    void startUpPurgesEarlierDaysAndLoadsConstants();
    void startUpWithoutConstantsRow();
    void startUpStatementFailureGoesToErrLog();
    void workstationIdentity();
    void handOverKeepsOneRow();

private:
    // One folder for the whole run: files written by one test are still there in the next. A test
    // that needs a folder without connect.ini makes its own.
    QTemporaryDir m_dir;
};

void ShellTest::init()
{
    // The list of shown boxes is shared by all tests, and many of them check its exact length, so
    // each starts with an empty one.
    scriptDialogs().shown.clear();
}

void ShellTest::cleanup()
{
    // Runs after a failed check too, so an open connection or loaded globals do not reach the next
    // test. Some tests have already shut down by themselves, so a second call must do no harm.
    shutDown();
    // Left set, the name would become the workstation of each later start-up in this process.
    qunsetenv("STEVARA_WORKSTATION");
}

void ShellTest::connectionStrings_data()
{
    // The strings are compared whole, so the order of the parts is tested as well: driver, server,
    // port, user, password, database.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected");
    const QByteArray head = "[DRIVER]\nDRIVER=D\n[USER]\nUID=U\n";
    QTest::newRow("port and password") << head + "[PASSWORD]\nPWD=W\n[SERVER]\nHOST=H\nPORT=P\nDATABASE=B\n"
                                       << "DRIVER=D;SERVER=H;PORT=P;UID=U;PASSWORD=W;DB=B";
    QTest::newRow("port, no password") << head + "[SERVER]\nHOST=H\nPORT=P\nDATABASE=B\n"
                                       << "DRIVER=D;SERVER=H;PORT=P;UID=U;DB=B";
    QTest::newRow("password, no port") << head + "[PASSWORD]\nPWD=W\n[SERVER]\nHOST=H\nDATABASE=B\n"
                                       << "DRIVER=D;SERVER=H;UID=U;PASSWORD=W;DB=B";
    QTest::newRow("neither") << head + "[SERVER]\nHOST=H\nDATABASE=B\n" << "DRIVER=D;SERVER=H;UID=U;DB=B";
    // A key with nothing or only blanks after the equals sign counts as absent, so its part is
    // left out and not written empty.
    QTest::newRow("empty port and password keys") << head + "[PASSWORD]\nPWD=\n[SERVER]\nHOST=H\nPORT= \nDATABASE=B\n"
                                                  << "DRIVER=D;SERVER=H;UID=U;DB=B";
    QTest::newRow("Trusted_Connection takes no part")
        << head + "[SERVER]\nHOST=H\nDATABASE=B\nTrusted_Connection=yes\n" << "DRIVER=D;SERVER=H;UID=U;DB=B";
    QTest::newRow("driver with blanks") << QByteArray("[DRIVER]\nDRIVER=MariaDB Unicode\n[USER]\nUID=U\n"
                                                      "[SERVER]\nHOST=127.0.0.1\nPORT=3306\nDATABASE=stevara\n")
                                        << "DRIVER=MariaDB Unicode;SERVER=127.0.0.1;PORT=3306;UID=U;DB=stevara";
    // Only the port and password parts can drop out. The other four are written even when they
    // have no value.
    QTest::newRow("empty file") << QByteArray() << "DRIVER=;SERVER=;UID=;DB=";
    // A value with ";" or braces cannot end its part and add attributes of its own.
    QTest::newRow("password with a semicolon") << head + "[PASSWORD]\nPWD=a;DB=other\n[SERVER]\nHOST=H\nDATABASE=B\n"
                                               << "DRIVER=D;SERVER=H;UID=U;PASSWORD={a;DB=other};DB=B";
    // The value is put in braces and each closing brace in it is doubled, while an opening one
    // stays single: {x}y becomes {{x}}y}.
    QTest::newRow("password with braces") << head + "[PASSWORD]\nPWD={x}y\n[SERVER]\nHOST=H\nDATABASE=B\n"
                                          << "DRIVER=D;SERVER=H;UID=U;PASSWORD={{x}}y};DB=B";
}

void ShellTest::connectionStrings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    // Takes the whole way from the text to a file, from the file to the settings and from those to
    // the string.
    QCOMPARE(connectionString(readConnectSettings(writeFile(m_dir, ini))), expected);
}

void ShellTest::serverList_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    // The blank between host and port is always there, so "db1 " means db1 without a port.
    QTest::addColumn<QStringList>("servers"); // "host port" each
    QTest::newRow("one host") << "db1" << "3306" << QStringList{"db1 3306"};
    QTest::newRow("one host, no port") << "db1" << "" << QStringList{"db1 "};
    QTest::newRow("several, PORT for all") << "db1,db2, db3 " << "3306" << QStringList{"db1 3306", "db2 3306", "db3 3306"};
    // A port of its own goes before PORT, which fills in only for entries without one: the middle
    // entry gets 3306. Blanks around the colon are dropped.
    QTest::newRow("own ports") << "127.0.0.1:4001,127.0.0.1,127.0.0.1 : 4003" << "3306"
                               << QStringList{"127.0.0.1 4001", "127.0.0.1 3306", "127.0.0.1 4003"};
    // The brackets show where the address ends and the port begins. Without them every colon
    // belongs to the address, so ::1 takes its port from PORT.
    QTest::newRow("IPv6 in brackets") << "[::1]:4001,[fe80::2]" << "3306" << QStringList{"::1 4001", "fe80::2 3306"};
    QTest::newRow("bare IPv6") << "::1" << "3306" << QStringList{"::1 3306"};
    QTest::newRow("empty entries left out") << ",db1,,db2," << "" << QStringList{"db1 ", "db2 "};
    // An empty HOST still gives one entry, with an empty host, so there is a connection string to
    // try as with an empty file.
    QTest::newRow("empty HOST") << "" << "3306" << QStringList{" 3306"};
}

void ShellTest::serverList()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QStringList, servers);
    ConnectSettings settings;
    settings.driver = QStringLiteral("D");
    settings.uid = QStringLiteral("U");
    settings.database = QStringLiteral("B");
    settings.host = host;
    settings.port = port;
    QStringList got, strings;
    for (const ServerAddress &server : serverAddresses(settings))
        got << server.host + u' ' + server.port;
    QCOMPARE(got, servers);
    // Each server's string is the one a connect.ini naming only that server gives.
    for (const QString &server : servers) {
        ConnectSettings one = settings;
        one.host = server.section(u' ', 0, 0);
        // Everything after the first blank: an empty string for "db1 ", so the port part is left
        // out of that server's string.
        one.port = server.section(u' ', 1);
        strings << connectionString(one);
    }
    // The test's own slots hide the free functions of the same name; the leading colons reach the
    // tested one, here and in the tests below.
    QCOMPARE(::connectionStrings(settings), strings);
}

void ShellTest::iniReading_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("pwd");
    QTest::newRow("plain") << QByteArray("[SERVER]\nHOST=h1\nPORT=1\n[PASSWORD]\nPWD=p\n") << "h1" << "1" << "p";
    QTest::newRow("case of sections and keys") << QByteArray("[server]\nhost=h1\nPort=1\n[Password]\npwd=p\n")
                                               << "h1" << "1" << "p";
    QTest::newRow("blanks around names and values")
        << QByteArray("  [ SERVER ]  \n  HOST  =   h 1   \n\tPORT\t=\t1\t\n") << "h 1" << "1" << "";
    QTest::newRow("Windows line ends") << QByteArray("[SERVER]\r\nHOST=h1\r\nPORT=1\r\n") << "h1" << "1" << "";
    // The mark stands right before the first bracket. Taken as part of the line, it would keep the
    // section from being found.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[SERVER]\nHOST=h1\n") << "h1" << "" << "";
    // This text is what the reader returns for a missing key, so a file that spells it out is read
    // as having no value. Only the whole text counts, as the next row shows with one more
    // character.
    QTest::newRow("default text literally") << QByteArray("[SERVER]\nHOST=Нет значения\nPORT= Нет значения \n")
                                            << "" << "" << "";
    QTest::newRow("more than the default text") << QByteArray("[SERVER]\nHOST=Нет значения!\n") << "Нет значения!"
                                                << "" << "";
    QTest::newRow("key in another section") << QByteArray("[USER]\nHOST=h1\nPORT=1\n[SERVER]\n") << "" << "" << "";
    // A key belongs to the section above it. With no section yet it belongs to none, even if
    // SERVER follows.
    QTest::newRow("key before every section") << QByteArray("HOST=h1\n[SERVER]\nPORT=1\n") << "" << "1" << "";
    QTest::newRow("first of two equal keys") << QByteArray("[SERVER]\nHOST=h1\nHOST=h2\n") << "h1" << "" << "";
    QTest::newRow("comment lines") << QByteArray("; written by hand\n[SERVER]\n;HOST=h0\nHOST=h1\n") << "h1" << ""
                                   << "";
    // One pair of quotes, single or double, is taken off, and blanks inside it are kept; without
    // quotes they would be trimmed.
    QTest::newRow("quoted value") << QByteArray("[PASSWORD]\nPWD=\" two words \"\n[SERVER]\nHOST='h1'\n") << "h1"
                                  << "" << " two words ";
    // Only the first equals sign divides key from value, so a password may contain more of them.
    QTest::newRow("equals sign in a value") << QByteArray("[PASSWORD]\nPWD=a=b\n") << "" << "" << "a=b";
    QTest::newRow("Russian text") << QByteArray("[SERVER]\nHOST=сервер\n") << "сервер" << "" << "";
}

void ShellTest::iniReading()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, pwd);
    const ConnectSettings s = readConnectSettings(writeFile(m_dir, ini));
    QCOMPARE(s.host, host);
    QCOMPARE(s.port, port);
    QCOMPARE(s.pwd, pwd);
    // No row names a driver or a database, so both must come back empty, whatever the other
    // sections hold.
    QVERIFY(s.driver.isEmpty());
    QVERIFY(s.database.isEmpty());
}

void ShellTest::iniValueIsCutAtTheReadersBuffer()
{
    const QString path = writeFile(m_dir, "[SERVER]\nDATABASE=" + QByteArray(3000, 'x') + "\n");
    // Of 3000 characters the first 1999 come back. The rest is dropped without an error.
    QCOMPARE(readIniKey(path, QStringLiteral("SERVER"), QStringLiteral("DATABASE"), {}), QString(1999, u'x'));
    // A file that does not exist reads like a missing key: the caller gets its own default back.
    // readConnectSettings turns that default into an empty string.
    QCOMPARE(readIniKey(m_dir.filePath(QStringLiteral("none.ini")), QStringLiteral("SERVER"),
                        QStringLiteral("DATABASE"), QStringLiteral("Нет значения")),
             QStringLiteral("Нет значения"));
    QCOMPARE(readConnectSettings(m_dir.filePath(QStringLiteral("none.ini"))).database, QString());
}

void ShellTest::oddPasswordStillConnects()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    const QString user = QStringLiteral("odd_") + database.name();
    // Holds the characters with a meaning in a connection string. By the brace rule it is sent as
    // {pa;ss}}w{rd=1}, and only a real login shows that the driver reads it back the same way.
    const QString password = QStringLiteral("pa;ss}w{rd=1");
    QVERIFY(database.setUpDeskAccount(user, password));
    QByteArray ini = database.deskConnectIni(password);
    ini.replace("UID=" + qgetenv("STEVARA_DESK_USER"), "UID=" + user.toUtf8());
    auto connection = connecting(writeFile(m_dir, ini));
    // The result is kept for later, and a null connection is not used.
    const bool reads = connection && connection->exec(QStringLiteral("SELECT calchourz FROM `const`")).ok;
    // The account belongs to the server and would outlive the test. It is dropped before the
    // checks, because a failed QVERIFY returns at once.
    database.runSql(QStringLiteral("DROP USER '%1'@'127.0.0.1';").arg(user));
    QVERIFY(connection);
    QVERIFY(reads);
    QVERIFY(scriptDialogs().shown.isEmpty());
}

// A server that does not answer (a closed port) is passed over, at the start and when the
// connection is lost: the desk carries on on the next one.
void ShellTest::connectsToTheFirstServerThatAnswers()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    QByteArray ini = database.deskConnectIni();
    // Puts a closed port before the real server. The second entry has no port of its own and takes
    // the one from PORT.
    ini.replace("HOST=127.0.0.1\n", "HOST=127.0.0.1:1,127.0.0.1\n");
    auto connection = connecting(writeFile(m_dir, ini));
    QVERIFY(connection);
    QVERIFY(scriptDialogs().shown.isEmpty());
    // The index in the list of addresses, counted from 0: the second entry answered.
    QCOMPARE(connection->server(), 1);

    auto admin = database.connectAdmin();
    QVERIFY(admin);
    // Ends the desk's session from the administrator's connection, so the desk learns of it only
    // at its next statement. The id is kept to compare with the one after reopening.
    const qint64 id = testdb::killConnection(*admin, *connection);
    QVERIFY(id >= 0);
    QVERIFY(connection->tryExec(QStringLiteral("SELECT 1")).ok); // finds the connection lost and opens it again
    QVERIFY(!connection->isLost());
    QVERIFY(connection->exec(QStringLiteral("SELECT calchourz FROM `const`")).ok);
    QCOMPARE(connection->server(), 1);
    // A different id on the server proves that this is a new session and not the old one still
    // alive.
    QVERIFY(connection->exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, "id").toLongLong() != id);

    // No server answers: the program's one message, as for a single server.
    ini.replace("HOST=127.0.0.1:1,127.0.0.1\n", "HOST=127.0.0.1:1,127.0.0.1:2\n");
    QVERIFY(!connecting(writeFile(m_dir, ini)));
    QCOMPARE(shownTexts(), QStringList{kNoConnection});
}

void ShellTest::failedConnectionNeverShowsThePassword()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    // Set up before the attempt, so that what is logged while connecting is caught as well.
    Told told;
    const QString password = QStringLiteral("НеверныйПароль-731");
    auto connection = connecting(writeFile(m_dir, database.deskConnectIni(password)));
    QVERIFY(!connection);
    QCOMPARE(shownTexts(), QStringList{kNoConnection});
    QVERIFY(!told.texts.isEmpty()); // the driver's reason, for whoever looks after the desk
    for (const QString &text : told.all())
        QVERIFY2(!text.contains(password), qPrintable(text));
}

void ShellTest::passwordNeverToldWhileRunning()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    const QString user = QStringLiteral("secret_") + database.name().right(20);
    // The process number makes the text unlikely to turn up by chance, and the special characters
    // force it into the braced form, which must not leak either.
    const QString password = QStringLiteral("Пароль;{x}=%1").arg(QCoreApplication::applicationPid());
    QVERIFY(database.setUpDeskAccount(user, password));
    QByteArray ini = database.deskConnectIni(password);
    ini.replace("UID=" + qgetenv("STEVARA_DESK_USER"), "UID=" + user.toUtf8());
    auto admin = database.connectAdmin();
    Told told;
    QVERIFY(startUp(writeFile(m_dir, ini)));
    db::Connection &desk = *globals().gnsoed;
    // A failed statement, a connection killed under the desk, a reopening the server refuses.
    QVERIFY(!desk.exec(QStringLiteral("SELECT nosuchcolumn FROM korpus")).ok);
    // (The password holds no quote.)
    const auto setPassword = [&](const QString &text) {
        return database.runSql(QStringLiteral("ALTER USER '%1'@'127.0.0.1' IDENTIFIED BY '%2';").arg(user, text));
    };
    QVERIFY(setPassword(QStringLiteral("another-one")));
    // The password is changed first and the session killed after, so the desk has to log in again
    // and is refused. In the other order it might get back in.
    QVERIFY(testdb::killConnection(*admin, desk) >= 0);
    QVERIFY(!desk.exec(QStringLiteral("SELECT 1")).ok);
    QCoreApplication::processEvents(); // the clerk's next action
    QVERIFY(!desk.exec(QStringLiteral("SELECT 1")).ok);
    QCoreApplication::processEvents();
    // With the old password valid again, the next statement must reopen the connection by itself,
    // without a new start-up.
    QVERIFY(setPassword(password));
    QVERIFY(desk.exec(QStringLiteral("SELECT 1")).ok);
    // The desk's connection is closed before its account is dropped, and both happen before the
    // checks below, which may return early.
    shutDown();
    database.runSql(QStringLiteral("DROP USER '%1'@'127.0.0.1';").arg(user));

    // The lost connection and the refused reopening are each told as no server, the
    // server's words behind "Подробности" and in the log beside connect.ini.
    QCOMPARE(scriptDialogs().shown.size(), 3);
    QCOMPARE(scriptDialogs().shown.last().text, kServerUnreachable);
    QVERIFY2(scriptDialogs().shown.last().details.contains(QStringLiteral("Access denied")),
             qPrintable(scriptDialogs().shown.last().details));
    // The log is written to the folder of the connect.ini that startUp was given.
    QFile log(QDir(m_dir.path()).filePath(QStringLiteral("errlog.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList texts = told.all();
    texts << QString::fromUtf8(log.readAll());
    for (const QString &text : texts) {
        QVERIFY2(!text.contains(password), qPrintable(text));
        // Looks for the beginning alone too: a password cut off at its semicolon would pass the
        // check for the whole text.
        QVERIFY2(!text.contains(QStringLiteral("Пароль")), qPrintable(text));
    }
}

void ShellTest::exposedConnectIniWarnedOnce_data()
{
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("warned");
    const int owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QTest::newRow("owner only") << owner << false;
    QTest::newRow("owner read only") << int(QFileDevice::ReadOwner) << false;
    QTest::newRow("group may read") << (owner | QFileDevice::ReadGroup) << true;
    QTest::newRow("anyone may read") << (owner | QFileDevice::ReadGroup | QFileDevice::ReadOther) << true;
    // The right to change the file counts as exposure even where others cannot read it.
    QTest::newRow("anyone may change") << (owner | QFileDevice::WriteOther) << true;
}

void ShellTest::exposedConnectIniWarnedOnce()
{
    QFETCH(int, permissions);
    QFETCH(bool, warned);
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    const QString ini = writeFile(m_dir, database.deskConnectIni(), QStringLiteral("connect.ini"),
                                  QFileDevice::Permissions(permissions));
    QVERIFY(startUp(ini));
    // The list is compared whole, so a second warning fails the test just as a missing one does.
    const QStringList expected = warned ? QStringList{kAttention + u' ' + kConnectIniExposed} : QStringList{};
    QStringList shown;
    for (const ScriptedDialogs::Shown &box : scriptDialogs().shown)
        shown << box.title + u' ' + box.text;
    QCOMPARE(shown, expected);
    // Without a password there is nothing to hide.
    QVERIFY(!connectIniExposed(writeFile(m_dir, "[SERVER]\nHOST=127.0.0.1\n", QStringLiteral("open.ini"),
                                         QFileDevice::Permissions(permissions))));
}

void ShellTest::programStopsWithoutConnection_data()
{
    QTest::addColumn<QString>("ini"); // the file's text; "-" for no file
    // A text found nowhere else, so meeting it in the program's output can only mean that the
    // password was shown.
    const QString secret = QStringLiteral("Секрет-Пароль-42");
    QTest::newRow("closed port") << QStringLiteral("[DRIVER]\nDRIVER=MariaDB Unicode\n[USER]\nUID=desk\n"
                                                   "[PASSWORD]\nPWD=%1\n[SERVER]\nHOST=127.0.0.1\nPORT=1\n"
                                                   "DATABASE=stevara\n")
                                        .arg(secret);
    // Here the server answers and refuses the login, while in the row above nobody answers. The
    // clerk must see the same two messages for both.
    QTest::newRow("wrong password") << QStringLiteral("[DRIVER]\nDRIVER=MariaDB Unicode\n[USER]\nUID=%1\n"
                                                      "[PASSWORD]\nPWD=%2\n[SERVER]\nHOST=127.0.0.1\nPORT=%3\n"
                                                      "DATABASE=stevara\n")
                                           .arg(qEnvironmentVariable("STEVARA_DESK_USER"), secret,
                                                testdb::serverPort());
    QTest::newRow("no driver") << QStringLiteral("[PASSWORD]\nPWD=%1\n[SERVER]\nHOST=127.0.0.1\n").arg(secret);
    QTest::newRow("no connect.ini") << QStringLiteral("-");
}

void ShellTest::programStopsWithoutConnection()
{
    QFETCH(QString, ini);
    // A folder of its own, because the shared one holds a connect.ini from earlier tests and the
    // last row needs a folder without any.
    QTemporaryDir folder;
    if (ini != QStringLiteral("-"))
        writeFile(folder, ini.toUtf8());
    // The program's run with scripted boxes, which it lists on standard output.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/stevara_scripted");
    QVERIFY(QFile::exists(program));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    // The program is given no arguments: it finds connect.ini in the folder it is started in.
    run.setWorkingDirectory(folder.path());
    run.start(program, {});
    // Also fails if the program hangs, for instance on a box waiting for an answer.
    QVERIFY(run.waitForFinished(60000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    const QString err = QString::fromUtf8(run.readAllStandardError());
    // A normal exit with a code other than 0: the program decided to stop and did not crash.
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY(run.exitCode() != 0);
    // Each box is one line of kind, title and text. Both must come in this order, with nothing
    // else on standard output.
    QCOMPARE(out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("message|Стевара|") + kNoConnection,
                          QStringLiteral("message|Стевара|") + kNoConnect}));
    // Searches for the first part of the password only, so a shortened one is found too, and in
    // both outputs.
    QVERIFY2(!(out + err).contains(QStringLiteral("Секрет")), qPrintable(err));
}

// The program a clerk runs has no scripted boxes: nothing, an environment variable least of
// all, makes it confirm a delete or an over-fill on the clerk's behalf.
void ShellTest::shippedProgramAsksTheClerk()
{
    QFile program(QCoreApplication::applicationDirPath() + QStringLiteral("/../stevara"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray binary = program.readAll();
    // An empty or broken file would contain none of the names below and pass without proving
    // anything.
    QVERIFY(binary.size() > 100000);
    // Shows that a class name can be found in this binary at all, which gives the two searches for
    // absent names their meaning.
    QVERIFY(binary.contains("QtDialogs")); // its boxes are Qt's own
    for (const char *hook : {"STEVARA_SCRIPTED_DIALOGS", "ScriptedDialogs"})
        QVERIFY2(!binary.contains(hook), hook);
}

void ShellTest::errLogText()
{
    // Both numbers are set to the right in six places after a blank: 1054 follows three blanks and
    // 42 five.
    QCOMPARE(::errLogText(1054, QStringLiteral("Unknown column 'x'"), QStringLiteral("SELECT x FROM korpus WHERE ckorp = ?"),
                          42, QStringLiteral("FrmKomn::save")),
             QStringLiteral("Ошибка возникла в: FrmKomn::save\n"
                            "ERROR:   1054 Unknown column 'x'\n"
                            "В операторе:     42 SELECT x FROM korpus WHERE ckorp = ?"));
    // The two ends of that width: -1 gets four blanks of padding, and 123456 fills the six places
    // exactly.
    QCOMPARE(::errLogText(-1, QStringLiteral("m"), QStringLiteral("s"), 123456, QStringLiteral("f")).split(u'\n'),
             (QStringList{QStringLiteral("Ошибка возникла в: f"), QStringLiteral("ERROR:     -1 m"),
                          QStringLiteral("В операторе: 123456 s")}));
}

void ShellTest::moduleNames_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("module");
    QTest::newRow("member") << "void FrmKomn::save(int)" << "FrmKomn::save";
    // The return type, the arguments and the trailing const go, while namespace and class stay.
    QTest::newRow("namespaced, const") << "db::QueryResult app::Report::run(const QString&) const"
                                       << "app::Report::run";
    // An error inside a lambda is put down to the method that contains it.
    QTest::newRow("lambda") << "FrmChess::build()::<lambda()>" << "FrmChess::build";
    // The return type has a blank inside its angle brackets, so cutting at the first blank would
    // give the wrong name.
    QTest::newRow("template return type") << "QVector<std::pair<int, int> > cells(int)" << "cells";
    QTest::newRow("free function") << "int main(int, char**)" << "main";
    // Text without an argument list comes back unchanged.
    QTest::newRow("not a signature") << "somewhere" << "somewhere";
}

void ShellTest::moduleNames()
{
    QFETCH(QString, signature);
    QFETCH(QString, module);
    QCOMPARE(moduleName(signature), module);
}

void ShellTest::errLogShowsFailedStatementAndCarriesOn()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    QVERIFY(startUp(writeFile(m_dir, database.deskConnectIni())));
    QVERIFY(scriptDialogs().shown.isEmpty());
    const QString sql = QStringLiteral("SELECT nosuchcolumn FROM korpus WHERE ckorp = ?");
    // exec reports the line it was called from, so the call must stay directly below this one. A
    // line put between them makes the comparison of the third line of the box fail.
    const int line = __LINE__ + 1;
    QVERIFY(!globals().gnsoed->exec(sql, {Param::text(QStringLiteral("1"))}).ok);
    QCOMPARE(scriptDialogs().shown.size(), 1);
    const ScriptedDialogs::Shown box = scriptDialogs().shown.first();
    QCOMPARE(box.kind, QStringLiteral("message"));
    QCOMPARE(box.title, kProgramTitle);
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Ошибка возникла в: ShellTest::errLogShowsFailedStatementAndCarriesOn"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("ERROR:   1054 ")), qPrintable(lines[1]));
    // The statement appears as it was written, with its question mark; the value of the parameter
    // is not filled in.
    QCOMPARE(lines[2], QStringLiteral("В операторе: %1 ").arg(line, 6) + sql);
    QVERIFY(!box.text.contains(qEnvironmentVariable("STEVARA_DESK_PASSWORD")));
    // The program carries on with the same connection.
    QVERIFY(globals().gnsoed->exec(QStringLiteral("SELECT COUNT(*) AS n FROM korpus")).ok);
    shutDown();
    QVERIFY(!globals().gnsoed);
    // ErrLog is gone with the run.
    auto other = database.connectDesk();
    other->exec(sql);
    QCOMPARE(scriptDialogs().shown.size(), 1);
}

void ShellTest::startUpPurgesEarlierDaysAndLoadsConstants()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    // The rows lie on the edges of the day: one second before midnight goes and midnight itself
    // stays; 86399 seconds later is 23:59:59 and stays, and the next midnight goes.
    QVERIFY(database.runSql(QStringLiteral(
        "INSERT INTO mylog (dt, `user`, event) VALUES"
        " (CURDATE() - INTERVAL 1 SECOND, 'a', 'yesterday late'),"
        " (CURDATE() - INTERVAL 40 DAY, 'a', 'long ago'),"
        " (CURDATE(), 'a', 'today midnight'),"
        " (NOW(), 'b', 'today now'),"
        " (CURDATE() + INTERVAL 86399 SECOND, 'b', 'today last second'),"
        " (CURDATE() + INTERVAL 1 DAY, 'c', 'tomorrow');"
        "UPDATE `const` SET calchourz = '13:00:00', calchourv = '-02:00:00', bronbreak = 3, nopaybreak = 5;")));
    // A left-over value, to show that start-up really replaces it.
    globals().calchourz = QStringLiteral("stale");
    QVERIFY(startUp(writeFile(m_dir, database.deskConnectIni())));
    QVERIFY(scriptDialogs().shown.isEmpty());
    const Globals &g = globals();
    QVERIFY(g.gnsoed);
    QCOMPARE(g.calchourz, QStringLiteral("13:00:00"));
    QCOMPARE(g.calchourv, QStringLiteral("-02:00:00"));
    QCOMPARE(g.bronbreak.toInt(), 3);
    QCOMPARE(g.nopaybreak.toInt(), 5);
    // The period of the statistics starts today and ends three months later; it is not read from
    // the const table.
    QCOMPARE(g.statdate0(), QDate::currentDate());
    QCOMPARE(g.statdate1(), QDate::currentDate().addMonths(3));
    QVERIFY(!g.workstation.isEmpty());

    auto admin = database.connectAdmin();
    const auto rows = admin->exec(QStringLiteral("SELECT event FROM mylog ORDER BY dt")).first();
    QStringList events;
    for (int i = 0; i < rows.size(); ++i)
        events << rows.value(i, QStringLiteral("event")).toString();
    // Tomorrow's row is gone as well: the purge keeps the current day and not simply everything
    // from today on.
    QCOMPARE(events, (QStringList{"today midnight", "today now", "today last second"}));
}

void ShellTest::startUpWithoutConstantsRow()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    QVERIFY(database.runSql(QStringLiteral("DELETE FROM `const`;")));
    // An empty const table is no error: start-up succeeds without a box and leaves the values
    // empty for the rest of the program to cope with.
    QVERIFY(startUp(writeFile(m_dir, database.deskConnectIni())));
    QVERIFY(scriptDialogs().shown.isEmpty());
    QVERIFY(globals().calchourz.isEmpty());
    QVERIFY(globals().calchourv.isEmpty());
    QVERIFY(::pusto(globals().bronbreak));
    QVERIFY(::pusto(globals().nopaybreak));
}

void ShellTest::startUpStatementFailureGoesToErrLog()
{
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    QVERIFY(database.runSql(QStringLiteral("DROP TABLE `const`;")));
    // A failed statement does not stop start-up as a failed connection does. The clerk sees one
    // box, which names loadConstants, and the connection remains usable.
    QVERIFY(startUp(writeFile(m_dir, database.deskConnectIni())));
    QCOMPARE(scriptDialogs().shown.size(), 1);
    QVERIFY(scriptDialogs().shown.first().text.contains(QStringLiteral("loadConstants")));
    QVERIFY(globals().calchourz.isEmpty());
    QVERIFY(globals().gnsoed->exec(QStringLiteral("SELECT 1 AS one")).ok);
}

void ShellTest::workstationIdentity()
{
    const QString own = ::workstationIdentity();
    QVERIFY(own.startsWith(QSysInfo::machineHostName() + u'/'));
    // Something must follow the slash, so the host name alone is not enough. The next check wants
    // the same answer on a second call.
    QVERIFY(own.size() > QSysInfo::machineHostName().size() + 1);
    QCOMPARE(::workstationIdentity(), own);
    // The variable replaces the whole identity, host name included, and blanks around it are
    // trimmed.
    qputenv("STEVARA_WORKSTATION", "  desk2 ");
    QCOMPARE(::workstationIdentity(), QStringLiteral("desk2"));
    testdb::TestDatabase database;
    QVERIFY(database.ready());
    QVERIFY(startUp(writeFile(m_dir, database.deskConnectIni())));
    QCOMPARE(globals().workstation, QStringLiteral("desk2"));
}

void ShellTest::handOverKeepsOneRow()
{
    // Builds the hand-over tables anew and empty; this test needs no database.
    globals().reset(QDate(2016, 1, 5));
    RowSet &table = globals().curnewbron;
    QVERIFY(table.isEmpty());
    QVERIFY(globals().curnewzasel.isEmpty());
    QVERIFY(globals().curbronzasel.isEmpty());
    handOver(table, {{curnewbron::ddn, QDate(2016, 1, 5)}, {curnewbron::ckorp, "1"}, {curnewbron::ckomn, "101"}});
    // The second hand-over takes the place of the first instead of adding to it, so whoever reads
    // the table finds only the latest choice.
    handOver(table, {{curnewbron::ddn, QDate(2016, 1, 7)},
                     {curnewbron::ttn, wallClock(QDate(2016, 1, 7), QTime(14, 0))},
                     {curnewbron::ckorp, "2"}, {curnewbron::ckomn, "2010123"}});
    QCOMPARE(table.count(), 1);
    QCOMPARE(table.value(0, curnewbron::ddn).toDate(), QDate(2016, 1, 7));
    QCOMPARE(table.value(0, curnewbron::ckomn).toString(), QStringLiteral("20101")); // text 5
    // A filter that hides the row does not keep it from being replaced.
    table.setFilter([](const Record &r) { return r.value(QStringLiteral("ckorp")).toString() == "9"; });
    // Only the building is given this time. The null date below shows that the row was replaced
    // and not updated field by field.
    handOver(table, {{curnewbron::ckorp, "3"}});
    table.clearFilter();
    QCOMPARE(table.count(), 1);
    QCOMPARE(table.value(0, curnewbron::ckorp).toString(), QStringLiteral("3"));
    QVERIFY(table.value(0, curnewbron::ddn).isNull());
    handOver(globals().curbronzasel, {{curbronzasel::cfam, "ИВАНОВ"}, {curbronzasel::ddr, QDate(1980, 2, 29)}});
    // The fields are compared in order, so moving or adding one in the table's definition shows up
    // here.
    QCOMPARE(globals().curbronzasel.fieldNames(),
             (QStringList{"cfam", "cimya", "cotch", "ddr", "ckorp", "ckomn"}));
    QCOMPARE(globals().curnewzasel.fieldNames(), (QStringList{"ddz", "ttz", "ckorp", "ckomn"}));
    globals().reset(QDate(2016, 1, 5));
    QVERIFY(globals().curbronzasel.isEmpty());
}

// Runs without widgets or a display: the boxes are scripted, and the real program is started as a
// separate process.
QTEST_GUILESS_MAIN(ShellTest)
#include "test_shell.moc"
