#pragma once
// ErrLog: the one handler of unexpected run-time errors. It shows one box and returns; the
// interrupted operation goes on with its next step.

#include <QString>

// Title of the boxes the program shows without a title of their own.
inline const QString kProgramTitle = QStringLiteral("Стевара");

// The server's number for a refusal by the desk's rules (SIGNAL SQLSTATE '45000' in the
// procedures): its text is a line for the clerk.
inline constexpr int kRefusedByRules = 1644;
// A lock held at another desk for longer than this desk's statements wait.
inline constexpr int kLockWaitTimeout = 1205;
inline const QString kRecordBusy =
    QStringLiteral("Запись занята на другом рабочем месте: повторите попытку чуть позже.");

// A server's message without the driver's bracketed tags in front.
QString serverText(const QString &message);

// What the clerk is told when the server cannot be reached; the three lines go behind
// "Подробности" and into the log.
inline const QString kServerUnreachable =
    QStringLiteral("Нет связи с сервером базы данных. Изменения не записаны; программа повторит попытку при "
                   "следующем действии.");

// What the clerk is told when the connection was lost with a change on its way to the
// server: it was not sent again, since it may be stored already.
inline const QString kOutcomeUnknown =
    QStringLiteral("Связь с сервером базы данных прервалась, когда изменение уже было отправлено: записано ли оно, "
                   "неизвестно. Повторно оно не отправлено, чтобы не записать его дважды. Посмотрите, появилось ли "
                   "оно в шахматке (она перечитывается сама), прежде чем вводить его снова.");

// The file to which ErrLog appends every error it is told, with its moment (start-up puts
// it beside connect.ini); until one is set, errors go to standard error.
void setErrLogFile(const QString &path);

// The box's three lines: where, error number and message, line and statement.
QString errLogText(int number, const QString &message, const QString &statement, int line, const QString &module);
// A refusal by the rules (kRefusedByRules) is shown to the clerk as every refusal is, with
// warn(); any other error as the three-line box, a lock wait that ran out as kRecordBusy.
void ErrLog(int number, const QString &message, const QString &statement, int line, const QString &module);
// ErrLog's log alone: the technical text of a failure the clerk was told of in plain words.
void errLogDetail(int number, const QString &message, const QString &statement, int line, const QString &module);

// The qualified name of a function, without return type and arguments, from its signature.
QString moduleName(const QString &functionSignature);

// Makes ErrLog the gateway's failure handler, and removes it again at shutdown. For a failed
// statement the module is the function that issued it, the line its line in the source.
// A statement that found no server shows kServerUnreachable instead, once for the action it
// interrupted: the failures that follow while that box is open or in the rest of that
// action go to the log only. A change lost on its way shows kOutcomeUnknown, also when no
// server answers.
void installErrLog();
void removeErrLog();
