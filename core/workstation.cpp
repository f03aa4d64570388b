/*
 * Builds the identity as host/user unless the environment names one; a value of blanks only counts
 * as unset.
 */
#include "core/workstation.h"

#include <QSysInfo>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

namespace {
QString osUser()
{
    // The effective user counts; USER serves when the passwd lookup gives no entry.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}
} // namespace

QString workstationIdentity()
{
    const QString chosen = qEnvironmentVariable("STEVARA_WORKSTATION").trimmed();
    if (!chosen.isEmpty())
        return chosen;
    return QSysInfo::machineHostName() + u'/' + osUser();
}
