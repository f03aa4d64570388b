#include "core/roomcheck.h"

#include "core/errlog.h"
#include "core/fields/korpus.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "core/rowset.h"

namespace rooms {

QString noRoomText(const QString &ckorp, const QString &ckomn)
{
    return QStringLiteral("Нет комнаты %1 в корпусе %2.").arg(ckomn, ckorp);
}

bool refusedAsNotPlaced(const db::ResultSet &answer, const QVariant &ckorp, const QVariant &ckomn)
{
    return !answer.isEmpty() && answer.value(0, QStringLiteral("nerror")).toInt() == kRefusedByRules &&
           answer.value(0, QStringLiteral("cerror")).toString() ==
               noRoomText(ckorp.toString().trimmed(), ckomn.toString().trimmed());
}

QString fillFromPress(RowSet &rows, const PeriodFields &period, bool editing, const QString &ckorp,
                      const QString &ckomn, const QDate &day)
{
    if (!rows.hasCurrent())
        return {};
    // The field looked at and named: the day's when the row keeps one.
    const QString start = period.startDay.isEmpty() ? period.startMoment : period.startDay;
    const QString end = period.endDay.isEmpty() ? period.endMoment : period.endDay;
    QString filled;
    if (pusto(rows.value(start))) {
        if (!period.startDay.isEmpty())
            rows.setValue(period.startDay, day);
        rows.setValue(period.startMoment, startMoment(day, globals().calchourz));
        filled = start;
    } else if (pusto(rows.value(end))) {
        if (!period.endDay.isEmpty())
            rows.setValue(period.endDay, day);
        rows.setValue(period.endMoment, endMoment(day, globals().calchourv));
        filled = end;
    }
    if (editing) {
        rows.setValue(fields::korpus::ckorp, ckorp.trimmed());
        rows.setValue(fields::korpus::ckomn, ckomn.trimmed());
        if (filled.isEmpty())
            filled = fields::korpus::ckomn;
    }
    return filled;
}

} // namespace rooms
