#pragma once
// connect.ini and the one server connection of the run.

#include "core/gateway.h"

#include <QString>

#include <memory>

// One key of an initialisation file as the system's reader gives it: sections and keys
// matched without regard to case, blanks around the value and one pair of enclosing quotes
// dropped, at most 1999 characters (a 2000-character buffer with its terminating NUL).
// A missing file, section or key gives `fallback`.
QString readIniKey(const QString &path, const QString &section, const QString &key, const QString &fallback);
// The same reader over the text of a file (UTF-8).
QString iniKey(const QByteArray &text, const QString &section, const QString &key, const QString &fallback);

// The seven keys of connect.ini. A missing key, or one whose value is literally
// "Нет значения" (the reader's default), is empty.
struct ConnectSettings {
    QString driver;            // [DRIVER] DRIVER
    QString uid;               // [USER] UID
    QString pwd;               // [PASSWORD] PWD
    QString host;              // [SERVER] HOST
    QString port;              // [SERVER] PORT
    QString database;          // [SERVER] DATABASE
    QString trustedConnection; // [SERVER] Trusted_Connection: read, no effect
};
ConnectSettings readConnectSettings(const QString &iniPath);
ConnectSettings connectSettings(const QByteArray &iniText);

// DRIVER=..;SERVER=..;[PORT=..;]UID=..;[PASSWORD=..;]DB=.. — the PORT and PASSWORD parts only
// when given. A value holding ";" or braces goes in braces, so that it cannot end its part
// and add attributes of its own.
QString connectionString(const ConnectSettings &settings);

// One server named by HOST: its host and port (empty: the driver's default).
struct ServerAddress {
    QString host;
    QString port;
    bool operator==(const ServerAddress &) const = default;
};
// The servers HOST names, in order: several of one cluster separated by commas, each with
// its own port after a colon ("db2:3307", an IPv6 address in brackets: "[::1]:3307") or
// else PORT.
QVector<ServerAddress> serverAddresses(const ConnectSettings &settings);
// One connection string per server, in the order of HOST.
QStringList connectionStrings(const ConnectSettings &settings);

// True when the file holds a password and users other than its owner may read or change
// it (group or others): start-up warns once, so that the desk's password is not left open.
bool connectIniExposed(const QString &iniPath);
inline const QString kConnectIniExposed =
    QStringLiteral("Файл connect.ini с паролем базы данных доступен другим пользователям этого компьютера. "
                   "Оставьте доступ к нему только своей учётной записи (chmod 600 connect.ini).");

// What every connection of the program runs first, and again when it is opened anew: the
// same strict mode the procedures keep (no zero dates, no silent truncation), and a lock
// held at another desk waited for a few seconds, not the server's 50.
inline const QString kDeskSession = QStringLiteral(
    "SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO,"
    "NO_ENGINE_SUBSTITUTION', innodb_lock_wait_timeout = 5");

// Opens the connection described by the file, with kDeskSession, on the first of its servers
// that answers (and after a loss again on the first that answers). On failure shows
// "Произошла ошибка соединения", writes the driver's reason (never the password) to the log
// and gives null.
std::unique_ptr<db::Connection> connecting(const QString &iniPath);

// The failure of connecting: the driver's reason (the gateway keeps the password out of
// it) to the log, and the box "Произошла ошибка соединения".
void reportNoConnection(const QString &iniPath, const db::DbError &error);

// The failure of connecting: the driver's reason, without `password`, to the log, and the
// box "Произошла ошибка соединения".
void reportNoConnection(const QString &iniPath, const db::DbError &error, const QString &password);
