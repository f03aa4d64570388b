#pragma once

#include <QString>

// One of the program's own files (pictures, report templates): beside the program when
// it is there (the build folder), otherwise in the installed data folder, which is found
// from the program's folder as the installation laid them out; whatever the working folder.
QString programFile(const QString &name);
// The same lookup from a given program folder.
QString programFile(const QString &programFolder, const QString &name);
