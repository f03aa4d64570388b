#include "core/programfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString programFile(const QString &programFolder, const QString &name)
{
    const QDir folder(programFolder);
    const QString beside = folder.filePath(name);
    const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral(STEVARA_DATA_FROM_PROGRAM "/") + name));
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

QString programFile(const QString &name)
{
    return programFile(QCoreApplication::applicationDirPath(), name);
}
