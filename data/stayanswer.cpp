/*
 * Reads the first row of a stay procedure's result into a StayAnswer and sends the cause of a
 * rollback to ErrLog.
 */
#include "data/stayanswer.h"

#include "app/errlog.h"

namespace db {

StayAnswer readStayAnswer(const QueryResult &result, const QString &statement, std::source_location where)
{
    StayAnswer answer;
    const ResultSet &row = result.first();
    if (!result.ok || row.isEmpty())
        return answer;
    answer.answered = true;
    answer.rolledBack = row.value(0, QStringLiteral("otkat")).toInt() != 0;
    answer.stored = !answer.rolledBack && row.value(0, QStringLiteral("neperesek")).toString() == QLatin1String("1");
    // lid is read only for a stored stay: otkat 0 with neperesek "0" leaves it 0 and reports no
    // cause.
    answer.lid = answer.stored ? row.value(0, QStringLiteral("lid")).toLongLong() : 0;
    const QString cause = row.value(0, QStringLiteral("cerror")).toString();
    if (answer.rolledBack && !cause.isEmpty())
        ErrLog(row.value(0, QStringLiteral("nerror")).toInt(), cause, statement, int(where.line()),
               moduleName(QString::fromUtf8(where.function_name())));
    return answer;
}

} // namespace db
