/*
 * Turns a failed database statement into a box for the clerk. The handler that installErrLog()
 * gives the gateway shortens the function signature with moduleName() and passes the failure to
 * ErrLog(), which shows either a plain warning or the three-line report.
 */
#include "app/errlog.h"

#include "app/dialogs.h"
#include "data/gateway.h"

#include <QRegularExpression>

QString errLogText(int number, const QString &message, const QString &statement, int line, const QString &module)
{
    // Numbers are padded on the left to six places. The texts are joined rather than passed
    // through arg(), so a "%1" inside a message stays as it is.
    return QStringLiteral("Ошибка возникла в: ") + module + u'\n' + QStringLiteral("ERROR: ") +
           QStringLiteral("%1").arg(number, 6) + u' ' + message + u'\n' + QStringLiteral("В операторе: ") +
           QStringLiteral("%1").arg(line, 6) + u' ' + statement;
}

// Only leading tags go: "[A][B] Text [C]" becomes "Text [C]".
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
    // A lock timeout changes only the wording; number, statement and line are still shown.
    const QString text = number == kLockWaitTimeout ? kRecordBusy : message;
    dialogs().message(errLogText(number, text, statement, line, module), kProgramTitle);
}

// "QueryResult Frm::save(int)" gives "Frm::save"; text where no such bracket is found comes back
// whole.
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
        ErrLog(f.error.number, f.error.message, f.statement, f.line, moduleName(f.module));
    });
}

void removeErrLog()
{
    db::setFailureHandler({});
}
