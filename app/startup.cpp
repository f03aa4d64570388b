#include "app/startup.h"

#include "core/changefeed.h"
#include "core/connect.h"
#include "core/dialogs.h"
#include "core/errlog.h"
#include "core/fields/const.h"
#include "core/globals.h"
#include "core/login.h"
#include "core/workstation.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

using namespace fields;

namespace {
// The one connection of the run; globals().gnsoed points to it.
std::unique_ptr<db::Connection> &connection()
{
    static std::unique_ptr<db::Connection> c;
    return c;
}

// Russian conventions in every control that shows dates and times: dd.mm.yyyy, a 24-hour
// clock, Monday first in calendars.
void setProgramOptions()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// Every workstation clears the change log of earlier days when it starts: only rows of the
// server's today are ever replayed.
void purgeChangeLog(db::Connection &c)
{
    c.exec(QStringLiteral("DELETE FROM mylog WHERE DATE(dt) <> CURDATE()"));
}

// The site constants from the first row of `const`; empty when it has none.
void loadConstants(db::Connection &c)
{
    const db::ResultSet rows =
        c.exec(QStringLiteral("SELECT calchourz, calchourv, bronbreak, nopaybreak FROM `const` ORDER BY id")).first();
    Globals &g = globals();
    g.calchourz = rows.value(0, const_::calchourz).toString();
    g.calchourv = rows.value(0, const_::calchourv).toString();
    g.bronbreak = rows.value(0, const_::bronbreak);
    g.nopaybreak = rows.value(0, const_::nopaybreak);
}
} // namespace

namespace {
// Qt's Russian catalogue keeps the Latin "OK" of its standard button; beside "Отмена" and
// "Да" the clerk reads the Cyrillic "ОК".
class CyrillicOk : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return qstrcmp(source, "OK") == 0 || qstrcmp(source, "&OK") == 0 ? QStringLiteral("ОК") : QString();
    }
};
} // namespace

void loadQtTranslations()
{
    static QTranslator qtbase;
    static CyrillicOk ok;
    if (qtbase.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
    QCoreApplication::installTranslator(&ok); // asked first
}

bool startUp(const QString &iniPath)
{
    setProgramOptions();
    Globals &g = globals();
    g.reset(QDate::currentDate());
    g.workstation = workstationIdentity();
    setErrLogFile(QFileInfo(iniPath).dir().filePath(QStringLiteral("errlog.log")));
    installErrLog();

    if (connectIniExposed(iniPath))
        warn(kConnectIniExposed);
    connection() = logIn(iniPath, &g.account);
    if (!connection()) {
        dialogs().message(QStringLiteral("No connect"), kProgramTitle);
        return false;
    }
    g.gnsoed = connection().get();
    nameWorkstation(*g.gnsoed, g.workstation);
    purgeChangeLog(*g.gnsoed);
    purgeChangeFeed(*g.gnsoed);
    loadConstants(*g.gnsoed);
    return true;
}

void shutDown()
{
    globals().gnsoed = nullptr;
    connection().reset();
    removeErrLog();
}
