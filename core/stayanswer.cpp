/*
 * Turns the first row of a stay procedure's result into a StayAnswer and reports the cause of a
 * rolled-back call.
 */
#include "core/stayanswer.h"

#include "core/errlog.h"

namespace db {

StayAnswer readStayAnswer(const QueryResult &result, const QString &statement, std::source_location where)
{
    StayAnswer answer;
    const ResultSet &row = result.first();
    // Without a row the defaults stand: not answered, rolled back, lid 0.
    if (!result.ok || row.isEmpty())
        return answer;
    answer.answered = true;
    answer.rolledBack = row.value(0, QStringLiteral("otkat")).toInt() != 0;
    // otkat 0 with neperesek "1" means stored; with otkat 1 stored is false and lid 0, whatever
    // neperesek says.
    answer.stored = !answer.rolledBack && row.value(0, QStringLiteral("neperesek")).toString() == QLatin1String("1");
    answer.lid = answer.stored ? row.value(0, QStringLiteral("lid")).toLongLong() : 0;
    if (answer.rolledBack)
        tellCause(row, statement, where);
    return answer;
}

void tellCause(const ResultSet &answer, const QString &statement, std::source_location where)
{
    const QString cause = answer.value(0, QStringLiteral("cerror")).toString();
    if (!cause.isEmpty())
        ErrLog(answer.value(0, QStringLiteral("nerror")).toInt(), cause, statement, int(where.line()),
               moduleName(QString::fromUtf8(where.function_name())));
}

} // namespace db
