#include "core/journal.h"

#include "core/proc_cs.h"

namespace {
// "1 место", "2 места", "5 мест".
QString beds(qint64 n)
{
    const qint64 tens = n % 100;
    const qint64 ones = n % 10;
    const char *word = (tens >= 11 && tens <= 14) || ones == 0 || ones >= 5 ? "мест" : ones == 1 ? "место" : "места";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

QString room(const QString &ckorp, const QString &ckomn)
{
    return QStringLiteral("корп. %1, комн. %2").arg(ckorp.trimmed(), ckomn.trimmed());
}

// "01.05–03.05.2030" within a year, "30.12.2030–02.01.2031" across one.
QString days(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return {};
    const QDate a = from.date();
    const QDate b = to.date();
    const QString first = a.year() == b.year() ? a.toString(QStringLiteral("dd.MM")) : showDate(a);
    return first + QStringLiteral("–") + showDate(b);
}

QString moments(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return {};
    return from.toString(QStringLiteral("dd.MM.yyyy hh:mm")) + QStringLiteral("–") +
           to.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

QString what(const QString &table, const QString &op)
{
    const int i = op == QLatin1String("I") ? 0 : op == QLatin1String("U") ? 1 : 2;
    if (table == QLatin1String("bronir"))
        return QStringList{QStringLiteral("Бронь"), QStringLiteral("Бронь изменена"), QStringLiteral("Бронь снята")}[i];
    if (table == QLatin1String("zasel"))
        return QStringList{QStringLiteral("Заселение"), QStringLiteral("Проживание изменено"),
                           QStringLiteral("Проживание удалено")}[i];
    if (table == QLatin1String("korpus"))
        return QStringList{QStringLiteral("Комната добавлена"), QStringLiteral("Комната изменена"),
                           QStringLiteral("Комната удалена")}[i];
    return QStringList{QStringLiteral("Корпус добавлен"), QStringLiteral("Корпус изменён"),
                       QStringLiteral("Корпус удалён")}[i];
}
} // namespace

QString journalText(const QString &table, const QString &op, const QString &ckorp, const QString &ckomn,
                    const QDateTime &from, const QDateTime &to, const QVariant &nmest)
{
    QStringList parts;
    if (table == QLatin1String("bronir")) {
        parts << beds(nmest.toLongLong()) << room(ckorp, ckomn) << days(from, to);
    } else if (table == QLatin1String("zasel")) {
        parts << room(ckorp, ckomn) << moments(from, to);
    } else if (table == QLatin1String("korpus")) {
        parts << room(ckorp, ckomn) << beds(nmest.toLongLong());
    } else {
        parts << ckorp.trimmed();
    }
    parts.removeAll(QString());
    return what(table, op) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

std::optional<QVector<JournalRow>> readJournal(db::Connection &connection, const JournalFilter &filter, bool ownOnly)
{
    // The row after the change, or before it for a delete; the guest of a stay, the booker
    // of a booking line.
    const QString sql = QStringLiteral(
        "SELECT f.at, SUBSTRING_INDEX(f.account, '@', 1) AS clerk, f.workstation, f.tbl, f.op, "
        "IF(f.op = 'D', f.old_ckorp, f.new_ckorp) AS ckorp, IF(f.op = 'D', f.old_ckomn, f.new_ckomn) AS ckomn, "
        "IF(f.op = 'D', f.old_from, f.new_from) AS dfrom, IF(f.op = 'D', f.old_to, f.new_to) AS dto, "
        "IF(f.op = 'D', f.old_nmest, f.new_nmest) AS nmest, "
        "TRIM(CONCAT_WS(' ', COALESCE(l.cfam, k.cfam), COALESCE(l.cimya, k.cimya), COALESCE(l.cotch, k.cotch))) AS guest "
        "FROM change_feed f "
        "LEFT JOIN ludi l ON f.tbl = 'zasel' AND l.nid = f.nid "
        "LEFT JOIN ktobron k ON f.tbl = 'bronir' AND k.nid = f.nid "
        "WHERE f.at >= ? AND f.at < ? "
        "AND (? = '' OR SUBSTRING_INDEX(f.account, '@', 1) = ?) "
        "AND (? = 0 OR SUBSTRING_INDEX(f.account, '@', 1) = SUBSTRING_INDEX(USER(), '@', 1)) "
        "AND (? = '' OR f.new_ckomn = ? OR f.old_ckomn = ?) "
        "AND (? = '' OR COALESCE(l.cfam, k.cfam) LIKE ?) "
        "ORDER BY f.id DESC LIMIT %1").arg(kJournalRows);
    const QString clerk = filter.clerk.trimmed();
    const QString roomNumber = filter.room.trimmed();
    const QString guest = filter.guest.trimmed().toUpper();
    const db::QueryResult result = connection.exec(
        sql, {db::Param::date(filter.from), db::Param::date(filter.to.addDays(1)), db::Param::text(clerk),
              db::Param::text(clerk), db::Param::integer(ownOnly ? 1 : 0), db::Param::text(roomNumber),
              db::Param::text(roomNumber), db::Param::text(roomNumber), db::Param::text(guest),
              db::Param::text(db::prefixPattern(guest))});
    if (!result.ok)
        return std::nullopt;
    const db::ResultSet &rows = result.first();
    QVector<JournalRow> journal;
    journal.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const auto v = [&](const char *name) { return rows.value(r, QLatin1String(name)); };
        journal.append(JournalRow{v("at").toDateTime(), v("clerk").toString(), v("workstation").toString(),
                                  journalText(v("tbl").toString(), v("op").toString(), v("ckorp").toString(),
                                              v("ckomn").toString(), v("dfrom").toDateTime(), v("dto").toDateTime(),
                                              v("nmest")),
                                  v("guest").toString()});
    }
    return journal;
}
