/*
 * Opens the server connection of the run, either straight from the settings file or after asking
 * for a name and password. Each typed pair replaces the one in the settings before the next try to
 * connect, and only an answer that loginRefused recognises leads to another question.
 */
#include "core/login.h"

#include "core/connect.h"
#include "core/dialogs.h"

#include <QFile>

namespace {
QString refusedNote(int triesLeft)
{
    return QStringLiteral("Неверное имя пользователя или пароль.\nОсталось попыток: %1").arg(triesLeft);
}
} // namespace

bool loginRefused(const db::DbError &error)
{
    // Access denied: for the name and password (1045, 1698), for the database (1044).
    return error.number == 1045 || error.number == 1698 || error.number == 1044;
}

std::unique_ptr<db::Connection> logIn(const QString &iniPath, QString *account)
{
    ConnectSettings settings = readConnectSettings(iniPath);
    // Without the file there is no server to log in to.
    if (!settings.pwd.isEmpty() || !QFile::exists(iniPath)) {
        *account = settings.uid;
        return connecting(iniPath);
    }
    QString note;
    for (int attempt = 1; attempt <= kLoginTries; ++attempt) {
        std::optional<Login> typed = dialogs().login(settings.uid, note);
        // A cancel ends quietly, with no message and `account` left untouched.
        if (!typed)
            return nullptr;
        // Kept in the settings, so the next dialog offers the name just typed.
        settings.uid = typed->user;
        settings.pwd = typed->password;
        db::DbError error;
        auto connection = db::Connection::open(connectionStrings(settings), &error, kDeskSession);
        if (connection) {
            *account = settings.uid;
            return connection;
        }
        // Typing again cannot cure another kind of failure, so that ends the loop at once. With
        // three tries, the first refusal notes 2 left and the third is reported.
        if (!loginRefused(error) || attempt == kLoginTries) {
            reportNoConnection(iniPath, error);
            return nullptr;
        }
        note = refusedNote(kLoginTries - attempt);
    }
    return nullptr;
}
