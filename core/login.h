#pragma once
// A workstation whose connect.ini holds no password: the clerk logs in with their own
// database account before the title window.

#include "core/gateway.h"

#include <QString>

#include <memory>

// How many times the login dialog asks before the program gives up.
constexpr int kLoginTries = 3;

// The server's answer that the name or the password is wrong (or the account has no
// right to this database).
bool loginRefused(const db::DbError &error);

// The connection of connect.ini. With a password there (or no file) it is opened as
// `connecting` opens it. Without one the login dialog asks for the clerk's name (connect.ini's UID offered)
// and password, up to kLoginTries times while the server refuses them; a cancel, the last
// refusal or another failure gives null, the last two after "Произошла ошибка соединения".
// `account` receives the name the connection works as.
std::unique_ptr<db::Connection> logIn(const QString &iniPath, QString *account);
