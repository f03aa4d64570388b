// A connect.ini without a password: the clerk logs in with the account scripts/clerk made,
// in up to three tries through the dialog service; the run works as that clerk, opens the
// connection again after a loss with the password it kept, and never tells the password to
// the log or to any box. The login dialog itself hides the password and hands it over once.
#include "testsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "core/login.h"
#include "widgets/logindialog.h"
#include "app/startup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The semicolon, braces and equals sign have a meaning of their own in an ODBC connection string,
// and the Cyrillic letters take two bytes each in UTF-8. A login that succeeds with this password
// shows that they all arrive unchanged.
const QString kPassword = QStringLiteral("Секрет;{клерка}=7");
const QString kNoConnection = QStringLiteral("Произошла ошибка соединения");

// "name:password" answers the dialog with them, "" cancels it.
QVector<std::optional<Login>> answers(const QStringList &typed)
{
    QVector<std::optional<Login>> out;
    for (const QString &t : typed) {
        // Only the first colon divides name from password, so "a:b:c" gives the name "a" and the
        // password "b:c". The order of the list is the order of the tries.
        if (t.isEmpty())
            out << std::nullopt;
        else
            out << Login{t.section(u':', 0, 0), t.section(u':', 1)};
    }
    return out;
}

// What the run showed: "login offered|note" for a login dialog, the text of a box.
QStringList shown()
{
    QStringList out;
    // The two-argument arg() fills both places in one pass, so a percent sign in the offered name
    // is not taken for a place marker. A first dialog without a note ends in a bare "|".
    for (const ScriptedDialogs::Shown &s : scriptDialogs().shown)
        out << (s.kind == QLatin1String("login") ? QStringLiteral("login %1|%2").arg(s.initial, s.text) : s.text);
    return out;
}

// The note shown after a wrong try, with the tries still left: 2 after the first, 1 after the
// second. After the third there is no further dialog to carry it.
QString refused(int left)
{
    return QStringLiteral("Неверное имя пользователя или пароль.\nОсталось попыток: %1").arg(left);
}
} // namespace

// All tests share one database and one account, made once. The record of dialogs and the open
// connection belong to a single test row and are cleared around each.
class LoginTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void threeTries_data();
    void threeTries();
    void keptPasswordOpensTheConnectionAgain();
    void dialogHidesThePasswordAndHandsItOverOnce();

private:
    // connect.ini of this database without a password, with this UID and port.
    QString ini(const QString &uid, const QString &port);

    std::unique_ptr<testdb::TestDatabase> m_db;
    QTemporaryDir m_dir;
};

void LoginTest::initTestCase()
{
    m_db = std::make_unique<testdb::TestDatabase>();
    QVERIFY(m_db->ready());
    // The password is handed over as UTF-8 bytes with a line end, separate from the script's
    // argument list.
    QVERIFY(testdb::clerkScript(*m_db, {QStringLiteral("add"), testdb::accountName("login")}, kPassword.toUtf8() + '\n'));
}

void LoginTest::cleanupTestCase()
{
    // The account goes first, because the script still needs the database object that the next
    // line destroys.
    testdb::clerkScript(*m_db, {QStringLiteral("remove"), testdb::accountName("login")});
    m_db.reset();
}

void LoginTest::init()
{
    // Both lists outlive a test row. The "three wrong" row, for one, leaves an answer unused,
    // which the next row's first dialog would otherwise receive.
    scriptDialogs().shown.clear();
    scriptDialogs().logins.clear();
}

void LoginTest::cleanup()
{
    // QtTest calls this after a failed row too, so it also runs where startUp() failed or was
    // never called.
    shutDown();
}

// Each call overwrites the same file, and an empty path comes back if it cannot be opened. The
// file is flushed and closed when the function returns, before startUp() reads it.
QString LoginTest::ini(const QString &uid, const QString &port)
{
    const QString path = m_dir.filePath(QStringLiteral("connect.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("[DRIVER]\nDRIVER=MariaDB Unicode\n[USER]\nUID=%1\n"
                              "[SERVER]\nHOST=127.0.0.1\nPORT=%2\nDATABASE=%3\n")
                   .arg(uid, port, m_db->name())
                   .toUtf8());
    return path;
}

void LoginTest::threeTries_data()
{
    QTest::addColumn<QString>("uid"); // connect.ini's UID, offered first
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("expected");
    const QString me = testdb::accountName("login");
    const QString right = me + u':' + kPassword;
    // Holds the right password with one letter more, so the search for kPassword at the end of
    // threeTries() finds a leaked wrong password as well.
    const QString wrong = me + QStringLiteral(":") + kPassword + u'x';
    QTest::newRow("right at once") << me << true << QStringList{right} << QStringList{"login " + me + "|"};
    QTest::newRow("wrong, then right")
        << QString() << true << QStringList{wrong, right} << QStringList{"login |", "login " + me + "|" + refused(2)};
    // An unknown name uses up a try and gets the same note as a wrong password. The next dialog
    // offers the name typed last, not the one from connect.ini.
    QTest::newRow("unknown name, wrong password, right")
        << me << true << QStringList{"nobody_here:" + kPassword, wrong, right}
        << QStringList{"login " + me + "|", "login nobody_here|" + refused(2), "login " + me + "|" + refused(1)};
    // The fourth answer is right but must stay unused: after three refusals come the two boxes and
    // no fourth dialog.
    QTest::newRow("three wrong") << me << true << QStringList{wrong, wrong, wrong, right}
                                 << QStringList{"login " + me + "|", "login " + me + "|" + refused(2),
                                                "login " + me + "|" + refused(1), kNoConnection, "No connect"};
    // Cancelling ends the start at once: the right answer behind it is not taken, and the box
    // about a connection error does not appear.
    QTest::newRow("cancelled") << me << true << QStringList{QString(), right}
                               << QStringList{"login " + me + "|", "No connect"};
    // With no server the password was not refused, so asking again would not help. The second
    // answer stays unused and no note about tries left is shown.
    QTest::newRow("no server: no second try")
        << me << false << QStringList{right, right} << QStringList{"login " + me + "|", kNoConnection, "No connect"};
}

void LoginTest::threeTries()
{
    QFETCH(QString, uid);
    QFETCH(bool, serverUp);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    // The answers must be in place before startUp(), which runs the login dialogs before it
    // returns.
    scriptDialogs().logins = answers(typed);
    testdb::Told told;
    const bool started = startUp(ini(uid, serverUp ? testdb::serverPort() : QStringLiteral("1")));
    QCOMPARE(shown(), expected);
    // The "No connect" box closes each failed run, so the expected texts also tell whether
    // startUp() must return true.
    QCOMPARE(started, !expected.contains(QStringLiteral("No connect")));
    if (started) {
        QCOMPARE(globals().account, testdb::accountName("login"));
        const db::ResultSet who = globals().gnsoed->exec(QStringLiteral("SELECT CURRENT_USER() AS u")).first();
        // CURRENT_USER() gives the account the server matched, with its host part, rather than the
        // name the client sent.
        QCOMPARE(who.value(0, "u").toString(), testdb::accountName("login") + QStringLiteral("@127.0.0.1"));
    }
    for (const QString &text : told.all())
        QVERIFY2(!text.contains(kPassword), qPrintable(text));
}

void LoginTest::keptPasswordOpensTheConnectionAgain()
{
    scriptDialogs().logins = answers({testdb::accountName("login") + u':' + kPassword});
    testdb::Told told;
    QVERIFY(startUp(ini(testdb::accountName("login"), testdb::serverPort())));
    db::Connection &desk = *globals().gnsoed;
    auto admin = m_db->connectAdmin();
    const auto id = [&desk] {
        return desk.exec(QStringLiteral("SELECT CONNECTION_ID() AS id")).first().value(0, "id").toLongLong();
    };
    // Returns the id of the session it ended, or a negative number on failure. The id is kept to
    // be compared with that of the new session.
    const qint64 first = testdb::killConnection(*admin, desk);
    QVERIFY(first >= 0);
    QVERIFY(desk.exec(QStringLiteral("SELECT 1")).ok); // finds it lost and opens it again
    const db::ResultSet who = desk.exec(QStringLiteral("SELECT CURRENT_USER() AS u")).first();
    QCOMPARE(who.value(0, "u").toString(), testdb::accountName("login") + QStringLiteral("@127.0.0.1"));
    // The server gives each session its own id, so a different one proves a new connection and not
    // a survivor of the old.
    QVERIFY(id() != first);
    QCOMPARE(scriptDialogs().shown.size(), 1); // the login alone
    for (const QString &text : told.all())
        QVERIFY2(!text.contains(kPassword), qPrintable(text));
}

void LoginTest::dialogHidesThePasswordAndHandsItOverOnce()
{
    LoginDialog dialog(QString(), refused(1));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Вход в программу"));
    QCOMPARE(dialog.passwordField()->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.note()->text(), refused(1));
    QVERIFY(!dialog.okButton()->isEnabled()); // no name yet
    QTest::keyClicks(dialog.userField(), QStringLiteral(" ivanova "));
    // A name is enough to enable the button; the password field is still empty at this point.
    QVERIFY(dialog.okButton()->isEnabled());
    dialog.passwordField()->setText(kPassword);
    // One call returns the trimmed name and the password and empties the password field, so the
    // result is kept in a variable for the checks below.
    const Login typed = dialog.typed();
    QCOMPARE(typed.user, QStringLiteral("ivanova"));
    QCOMPARE(typed.password, kPassword);
    QVERIFY(dialog.passwordField()->text().isEmpty());

    // A name offered: the password field waits for the clerk.
    LoginDialog offered(QStringLiteral("petrova"), QString());
    offered.show();
    // Without an active window there is no focus widget, and the next check would fail whatever
    // the dialog does.
    QVERIFY(QTest::qWaitForWindowActive(&offered));
    QCOMPARE(QApplication::focusWidget(), offered.passwordField());
    QVERIFY(offered.note()->isHidden());
}

QTEST_MAIN(LoginTest)
#include "test_login.moc"
