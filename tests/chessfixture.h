#pragma once
// A small resort for the chessboard tests: three buildings ("3" without rooms), four rooms
// in building "1" (103 has no beds) and one in "2", a guest, a booker, and the working
// period of March to May 2016 (92 days).
#include "testsupport.h"

#include "core/globals.h"
#include "core/proc_cs.h"

#include <QtTest>

namespace chessfixture {

inline const QDate kFirst(2016, 3, 1);
inline const QDate kLast(2016, 5, 31);

inline QDateTime at(int month, int day, int h, int m = 0, int s = 0)
{
    return wallClock(QDate(2016, month, day), QTime(h, m, s));
}

inline void fillGlobals()
{
    globals().months = QStringList{"ЯНВАРЬ", "ФЕВРАЛЬ", "МАРТ",     "АПРЕЛЬ",  "МАЙ",    "ИЮНЬ",
                                   "ИЮЛЬ",   "АВГУСТ",  "СЕНТЯБРЬ", "ОКТЯБРЬ", "НОЯБРЬ", "ДЕКАБРЬ"};
    globals().weekdays = QStringList{"ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ", "ВС"};
    globals().calchourz = QStringLiteral("14:00:00");
    globals().calchourv = QStringLiteral("12:00:00");
}

inline bool loadResort(const testdb::TestDatabase &db)
{
    return db.runSql(QStringLiteral(
        "INSERT INTO korpstat (ckorp) VALUES ('2'), ('1'), ('3');\n"
        "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '102', 24, 0, 1), ('1', '101', 0, 0, 2),\n"
        "  ('1', '103', 48, 0, 0), ('1', '104', 72, 0, 3), ('2', '201', 0, 0, 3);\n"
        "INSERT INTO ktobron (nid, cfam, cimya, cotch) VALUES (1, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ');\n"
        "INSERT INTO ludi (nid, cfam, cimya, cotch) VALUES (1, 'ПЕТРОВ', 'ПЁТР', 'ПЕТРОВИЧ'),\n"
        "  (2, 'СИДОРОВА', 'АННА', 'ПАВЛОВНА');\n"));
}

// Stored rows of bookings and stays, inserted as the administrator.
inline bool addStay(db::Connection &admin, int guest, const QString &korp, const QString &komn, const QDateTime &ttz,
                    const QDateTime &ttv)
{
    return admin
        .exec(QStringLiteral("INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES (?, ?, ?, ?, ?)"),
              {db::Param::integer(guest), db::Param::moment(ttz), db::Param::moment(ttv), db::Param::text(korp),
               db::Param::text(komn)})
        .ok;
}

// A booking line; with an invoice date `ddso` and a payment date `ddo` when given.
inline bool addBooking(db::Connection &admin, int booker, const QString &korp, const QString &komn, int beds,
                       const QDateTime &ttn, const QDateTime &ttk, const QDate &ddso = {}, const QDate &ddo = {})
{
    const auto date = [](const QDate &d) { return d.isValid() ? db::Param::date(d) : db::Param::null(); };
    return admin
        .exec(QStringLiteral("INSERT INTO bronir (nid, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest, ddso, ddo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {db::Param::integer(booker), db::Param::date(ttn.date()), db::Param::date(ttk.date().addDays(-1)),
               db::Param::moment(ttn), db::Param::moment(ttk), db::Param::text(korp), db::Param::text(komn),
               db::Param::integer(beds), date(ddso), date(ddo)})
        .ok;
}

} // namespace chessfixture
