#pragma once
// Shared fixture of the stored-procedure tests: a fresh database per test case, rows put in
// place as administrator, procedures called as the desk account the program uses.
#include "testsupport.h"

#include "core/proc_cs.h"

#include <QtTest>

using db::Param;
using db::Params;

// "YYYY-MM-DD HH:MM:SS" as a wall-clock moment.
inline QDateTime at(const char *text)
{
    const QString s = QString::fromLatin1(text);
    return wallClock(QDate::fromString(s.left(10), Qt::ISODate), QTime::fromString(s.mid(11), Qt::ISODate));
}

inline QDate day(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

class ProcedureFixture {
public:
    // Call from init(); false (with a test failure already noted by the caller) when the
    // server is not there.
    bool open(const QByteArray &defaults = "CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_520_ci")
    {
        m_db = std::make_unique<testdb::TestDatabase>(defaults);
        if (!m_db->ready())
            return false;
        m_admin = m_db->connectAdmin();
        m_desk = m_db->connectDesk();
        return m_admin && m_desk;
    }
    void close()
    {
        m_desk.reset();
        m_admin.reset();
        m_db.reset();
    }

    testdb::TestDatabase &database() { return *m_db; }
    db::Connection &admin() { return *m_admin; }
    db::Connection &desk() { return *m_desk; }

    // A room placed on the plan of its building (the building is created when missing).
    void room(const QString &ckorp, const QString &ckomn, int nmest)
    {
        m_admin->exec(QStringLiteral("INSERT IGNORE INTO korpstat (ckorp, netag) VALUES (?, 2)"), {Param::text(ckorp)});
        const int c = m_admin
                          ->exec(QStringLiteral("SELECT COUNT(*) AS n FROM korpus WHERE ckorp = ?"),
                                 {Param::text(ckorp)})
                          .first()
                          .value(0, QStringLiteral("n"))
                          .toInt();
        QVERIFY(m_admin
                    ->exec(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest, nkateg) "
                                          "VALUES (?, ?, 1, ?, 193, ?, 1)"),
                           {Param::text(ckorp), Param::text(ckomn), Param::integer(1 + 24 * c), Param::integer(nmest)})
                    .ok);
    }
    qint64 guest(const QString &cfam = QStringLiteral("ИВАНОВ"))
    {
        return insert(QStringLiteral("INSERT INTO ludi (cfam, cimya, cotch) VALUES (?, 'ИВАН', 'ИВАНОВИЧ')"),
                      {Param::text(cfam)});
    }
    qint64 booker(const QString &cfam = QStringLiteral("ПЕТРОВ"))
    {
        return insert(QStringLiteral("INSERT INTO ktobron (cfam, cimya, cotch) VALUES (?, 'ПЁТР', 'ПЕТРОВИЧ')"),
                      {Param::text(cfam)});
    }
    // A stay put in place directly, without judging capacity.
    qint64 stay(qint64 nid, const QDateTime &ttz, const QDateTime &ttv, const QString &ckorp, const QString &ckomn)
    {
        return insert(QStringLiteral("INSERT INTO zasel (nid, ttz, ttv, ckorp, ckomn) VALUES (?, ?, ?, ?, ?)"),
                      {Param::integer(nid), Param::moment(ttz), Param::moment(ttv), Param::text(ckorp),
                       Param::text(ckomn)});
    }
    // A booking line put in place directly, with the given moments.
    qint64 line(qint64 nid, const QDateTime &ttn, const QDateTime &ttk, const QString &ckorp, const QString &ckomn,
                int nmest, const QDate &ddso = {}, const QDate &ddo = {})
    {
        return insert(QStringLiteral("INSERT INTO bronir (nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest, ddso, ddo) "
                                     "VALUES (?, CURDATE(), DATE(?), DATE(? - INTERVAL 1 DAY), ?, ?, ?, ?, ?, ?, ?)"),
                      {Param::integer(nid), Param::moment(ttn), Param::moment(ttk), Param::moment(ttn),
                       Param::moment(ttk), Param::text(ckorp), Param::text(ckomn), Param::integer(nmest),
                       Param::date(ddso), Param::date(ddo)});
    }

    // "CALL name(?, ?, ...)" as the desk.
    db::QueryResult call(const QString &name, const Params &params)
    {
        return callOn(*m_desk, name, params);
    }
    static db::QueryResult callOn(db::Connection &c, const QString &name, const Params &params)
    {
        QStringList marks;
        for (int i = 0; i < params.size(); ++i)
            marks << QStringLiteral("?");
        return c.exec(QStringLiteral("CALL %1(%2)").arg(name, marks.join(u',')), params);
    }
    // One whole number read as administrator.
    qint64 count(const QString &sql, const Params &params = {})
    {
        const auto r = m_admin->exec(sql, params);
        return r.first().isEmpty() ? -1 : r.first().rows[0][0].toLongLong();
    }

private:
    qint64 insert(const QString &sql, const Params &params)
    {
        if (!m_admin->exec(sql, params).ok)
            return -1;
        return count(QStringLiteral("SELECT LAST_INSERT_ID()"));
    }

    std::unique_ptr<testdb::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_admin;
    std::unique_ptr<db::Connection> m_desk;
};

// The base of the procedure tests that start every test function on a fresh database.
class ProcedureTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

protected:
    ProcedureFixture f;
};
