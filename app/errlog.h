#pragma once
// ErrLog: the one handler of unexpected run-time errors. It shows one box and returns; the
// interrupted operation goes on with its next step.

#include <QString>

// Title of the boxes the program shows without a title of their own.
inline const QString kProgramTitle = QStringLiteral("Стевара");

// The box's three lines: where, error number and message, line and statement.
QString errLogText(int number, const QString &message, const QString &statement, int line, const QString &module);
void ErrLog(int number, const QString &message, const QString &statement, int line, const QString &module);
// ErrLog's log alone: the technical text of a failure the clerk was told of in plain words.
void errLogDetail(int number, const QString &message, const QString &statement, int line, const QString &module);

// The qualified name of a function, without return type and arguments, from its signature.
QString moduleName(const QString &functionSignature);

// Makes ErrLog the gateway's failure handler, and removes it again at shutdown. For a failed
// statement the module is the function that issued it, the line its line in the source.
void installErrLog();
void removeErrLog();
