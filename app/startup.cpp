#include "app/startup.h"

#include "app/connect.h"
#include "app/dialogs.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/workstation.h"

#include <QDate>
#include <QLocale>

#include <memory>

namespace {
// The one connection of the run; globals().gnsoed points to it.
std::unique_ptr<db::Connection> &connection()
{
    static std::unique_ptr<db::Connection> c;
    return c;
}
} // namespace

void setProgramOptions()
{
    // Russian: dd.MM.yyyy dates, a 24-hour clock, Monday first in calendars.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void purgeChangeLog(db::Connection &c)
{
    c.exec(QStringLiteral("DELETE FROM mylog WHERE DATE(dt) <> CURDATE()"));
}

void loadConstants(db::Connection &c)
{
    const db::ResultSet rows =
        c.exec(QStringLiteral("SELECT calchourz, calchourv, bronbreak, nopaybreak FROM `const` ORDER BY id")).first();
    Globals &g = globals();
    g.calchourz = rows.value(0, QStringLiteral("calchourz")).toString();
    g.calchourv = rows.value(0, QStringLiteral("calchourv")).toString();
    g.bronbreak = rows.value(0, QStringLiteral("bronbreak"));
    g.nopaybreak = rows.value(0, QStringLiteral("nopaybreak"));
}

bool startUp(const QString &iniPath)
{
    setProgramOptions();
    Globals &g = globals();
    g.reset(QDate::currentDate());
    g.workstation = workstationIdentity();
    installErrLog();

    connection() = connecting(iniPath);
    if (!connection()) {
        dialogs().message(QStringLiteral("No connect"), kProgramTitle);
        return false;
    }
    g.gnsoed = connection().get();
    purgeChangeLog(*g.gnsoed);
    loadConstants(*g.gnsoed);
    return true;
}

void shutDown()
{
    globals().gnsoed = nullptr;
    connection().reset();
    removeErrLog();
}
