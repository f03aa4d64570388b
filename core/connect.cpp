/*
 * Turns the text of an ini file into driver connection strings and opens the database connection
 * with them. connecting() reads the settings, connectionStrings() splits the host value into
 * servers and builds one string for each, and db::Connection::open() gets the whole list together
 * with the session statement. The functions that take a path only load the bytes; the parsing
 * rules sit in those that take text. Nothing is cached, so each call reads the file anew, and a
 * file that cannot be opened acts like an empty one.
 */
#include "core/connect.h"

#include "core/dialogs.h"
#include "core/errlog.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// What the system's reader gives for a key it does not find; connect.ini counts a value
// equal to it as missing.
const QString kNoValue = QStringLiteral("Нет значения");
constexpr int kBufferSize = 2000;

QString sectionName(const QString &line)
{
    // "[ SERVER ] x" gives "SERVER": the "]" is at 9, so 8 characters from position 1 are taken
    // and trimmed. Without a "]" the length is -2, which mid() takes as the rest of the line.
    return line.mid(1, line.indexOf(u']') - 1).trimmed();
}

QString unquoted(const QString &value)
{
    // The length test comes first because front() and back() need a non-empty string; it also
    // leaves a lone quote as it is. Quotes that do not match stay.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A key that is present but blank also comes out empty, so the callers cannot tell it from a
// missing one and test only isEmpty().
QString connectKey(const QByteArray &iniText, const QString &section, const QString &key)
{
    const QString value = iniKey(iniText, section, key, kNoValue);
    return value == kNoValue ? QString() : value;
}

// One part of the connection string; see connectionString().
QString part(const QString &name, const QString &value)
{
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}'))
        return name + u'=' + value;
    QString braced = value;
    // Inside braces a single "}" would end the value, so it is doubled: a};b becomes {a}};b}. An
    // opening brace needs no doubling.
    braced.replace(u'}', QStringLiteral("}}"));
    return name + QStringLiteral("={") + braced + u'}';
}
} // namespace

QString readIniKey(const QString &path, const QString &section, const QString &key, const QString &fallback)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    return iniKey(file.readAll(), section, key, fallback);
}

QString iniKey(const QByteArray &bytes, const QString &section, const QString &key, const QString &fallback)
{
    // The decoder's default flags drop a leading byte order mark; kept, it would stand before the
    // first "[" and hide that section.
    const QString text = QStringDecoder(QStringDecoder::Utf8)(bytes);
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString &raw : text.split(u'\n')) {
        // Splitting at "\n" leaves the "\r" of Windows line ends, which trimmed() removes along
        // with the blanks.
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Only the first section of the name counts, as with the system's reader.
            if (sectionSeen)
                break;
            inSection = sectionName(line).compare(section, Qt::CaseInsensitive) == 0;
            // Headers before the wanted section leave this false, so the search goes on; once it
            // is true, the next header ends the loop.
            sectionSeen = inSection;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || line.startsWith(u';') || eq < 0)
            continue;
        // The first "=" parts key and value, so a value may hold more of them: KEY=a=b gives
        // "a=b".
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // Trimming comes before unquoting, so blanks inside the quotes survive.
        QString value = unquoted(line.mid(eq + 1).trimmed());
        const qsizetype nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        // The first line with the key decides, even when its value is empty; the fallback is for a
        // key that was not found.
        return value.left(kBufferSize - 1);
    }
    return fallback;
}

ConnectSettings readConnectSettings(const QString &iniPath)
{
    QFile file(iniPath);
    return connectSettings(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

ConnectSettings connectSettings(const QByteArray &iniText)
{
    // Each call scans the text again from its start, so the order of sections and keys in the file
    // does not matter.
    ConnectSettings s;
    s.driver = connectKey(iniText, QStringLiteral("DRIVER"), QStringLiteral("DRIVER"));
    s.uid = connectKey(iniText, QStringLiteral("USER"), QStringLiteral("UID"));
    s.pwd = connectKey(iniText, QStringLiteral("PASSWORD"), QStringLiteral("PWD"));
    s.host = connectKey(iniText, QStringLiteral("SERVER"), QStringLiteral("HOST"));
    s.port = connectKey(iniText, QStringLiteral("SERVER"), QStringLiteral("PORT"));
    s.database = connectKey(iniText, QStringLiteral("SERVER"), QStringLiteral("DATABASE"));
    s.trustedConnection = connectKey(iniText, QStringLiteral("SERVER"), QStringLiteral("Trusted_Connection"));
    return s;
}

QString connectionString(const ConnectSettings &s)
{
    // The driver, server, user and database parts are written even when empty. Driver D, host h,
    // port 3307, user u, no password and database b give DRIVER=D;SERVER=h;PORT=3307;UID=u;DB=b.
    QString text = part(QStringLiteral("DRIVER"), s.driver) + u';' + part(QStringLiteral("SERVER"), s.host) + u';';
    if (!s.port.isEmpty())
        text += part(QStringLiteral("PORT"), s.port) + u';';
    text += part(QStringLiteral("UID"), s.uid) + u';';
    if (!s.pwd.isEmpty())
        text += part(QStringLiteral("PASSWORD"), s.pwd) + u';';
    return text + part(QStringLiteral("DB"), s.database);
}

QVector<ServerAddress> serverAddresses(const ConnectSettings &settings)
{
    QVector<ServerAddress> servers;
    for (const QString &raw : settings.host.split(u',')) {
        const QString entry = raw.trimmed();
        // Starts as the whole entry with the common port; the branches below replace only what the
        // entry itself gives.
        ServerAddress server{entry, settings.port};
        const qsizetype close = entry.indexOf(u']');
        if (entry.startsWith(u'[') && close > 0) {
            // For "[::1]:3307" the "]" is at 4: the host is the 3 characters from position 1,
            // "::1", and the port starts at position 6. "[::1]" alone keeps the common port.
            server.host = entry.mid(1, close - 1);
            if (entry.mid(close + 1).startsWith(u':'))
                server.port = entry.mid(close + 2).trimmed();
        } else if (entry.count(u':') == 1) {
            // One colon parts host and port; more are a bare IPv6 address.
            server.host = entry.section(u':', 0, 0).trimmed();
            // "db2:3307" gives host db2 and port 3307. With nothing after the colon the port is
            // empty, and connectionString() then leaves the PORT part out.
            server.port = entry.section(u':', 1).trimmed();
        }
        // Drops the empty entries that a doubled or trailing comma makes.
        if (!entry.isEmpty())
            servers << server;
    }
    // An empty HOST still makes its one connection string, which the driver then refuses.
    if (servers.isEmpty())
        servers << ServerAddress{QString(), settings.port};
    return servers;
}

QStringList connectionStrings(const ConnectSettings &settings)
{
    QStringList strings;
    for (const ServerAddress &server : serverAddresses(settings)) {
        ConnectSettings one = settings;
        one.host = server.host;
        one.port = server.port;
        strings << connectionString(one);
    }
    return strings;
}

bool connectIniExposed(const QString &iniPath)
{
    const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The tests run from cheap to costly: the file is read and parsed only when it exists and its
    // mode has a shared bit. Mode 600 gives false without reading; mode 640 gives true if there is
    // a password.
    return QFile::exists(iniPath) && (QFile::permissions(iniPath) & shared) &&
           !readConnectSettings(iniPath).pwd.isEmpty();
}

std::unique_ptr<db::Connection> connecting(const QString &iniPath)
{
    const ConnectSettings settings = readConnectSettings(iniPath);
    db::DbError error;
    auto connection = db::Connection::open(connectionStrings(settings), &error, kDeskSession);
    if (!connection)
        reportNoConnection(iniPath, error);
    return connection;
}

void reportNoConnection(const QString &iniPath, const db::DbError &error)
{
    // The gateway keeps the password out of the reason.
    qWarning("%s: no connection: %d %s", qPrintable(iniPath), error.number, qPrintable(error.message));
    dialogs().message(QStringLiteral("Произошла ошибка соединения"), kProgramTitle);
}
