#include "core/errlog.h"

#include "core/dialogs.h"
#include "core/gateway.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {
QString &logFile()
{
    static QString path;
    return path;
}

void writeLog(const QString &text)
{
    const QString entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + u'\n';
    QFile file(logFile());
    if (logFile().isEmpty() || !file.open(QIODevice::Append | QIODevice::Text))
        qWarning("%s", qPrintable(entry));
    else
        file.write(entry.toUtf8());
}

// One box for an outage however many statements of the action meet it. The box's own event
// loop may run other work (a timer) that fails the same way: it only logs.
void tellOutage(const QString &text, const QString &details)
{
    static bool telling = false;
    if (telling)
        return;
    telling = true;
    dialogs().messageWithDetails(text, details, kProgramTitle);
    // Until the event loop takes the next action, the rest of this one meets the same outage.
    QTimer::singleShot(0, [] { telling = false; });
}
} // namespace

void setErrLogFile(const QString &path)
{
    logFile() = path;
}

QString errLogText(int number, const QString &message, const QString &statement, int line, const QString &module)
{
    return QStringLiteral("Ошибка возникла в: ") + module + u'\n' + QStringLiteral("ERROR: ") +
           QStringLiteral("%1").arg(number, 6) + u' ' + message + u'\n' + QStringLiteral("В операторе: ") +
           QStringLiteral("%1").arg(line, 6) + u' ' + statement;
}

QString serverText(const QString &message)
{
    static const QRegularExpression driverTags(QStringLiteral("^(\\[[^\\]]*\\])+"));
    return QString(message).remove(driverTags).trimmed();
}

void ErrLog(int number, const QString &message, const QString &statement, int line, const QString &module)
{
    if (number == kRefusedByRules) {
        warn(serverText(message));
        return;
    }
    const QString text = errLogText(number, number == kLockWaitTimeout ? kRecordBusy : message, statement, line, module);
    writeLog(text);
    dialogs().message(text, kProgramTitle);
}

void errLogDetail(int number, const QString &message, const QString &statement, int line, const QString &module)
{
    writeLog(errLogText(number, message, statement, line, module));
}

QString moduleName(const QString &signature)
{
    // "QueryResult Frm::save(int)" or "Frm::build()::<lambda()>": the name is what stands
    // before the first "(" outside template brackets, after the last blank there.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < signature.size(); ++i) {
        const QChar c = signature[i];
        if (c == u'<')
            ++depth;
        else if (c == u'>')
            --depth;
        else if (depth == 0 && c == u' ')
            start = i + 1;
        else if (depth == 0 && c == u'(' && i > start)
            return signature.mid(start, i - start);
    }
    return signature;
}

void installErrLog()
{
    db::setFailureHandler([](const db::StatementFailure &f) {
        if (!f.connectionLost && !f.outcomeUnknown)
            return ErrLog(f.error.number, f.error.message, f.statement, f.line, moduleName(f.module));
        const QString details = errLogText(f.error.number, f.error.message, f.statement, f.line, moduleName(f.module));
        writeLog(details);
        tellOutage(f.outcomeUnknown ? kOutcomeUnknown : kServerUnreachable, details);
    });
}

void removeErrLog()
{
    db::setFailureHandler({});
}
