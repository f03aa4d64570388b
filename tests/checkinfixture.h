#pragma once
// Guests for the check-in tests, all in March 2016 unless said, the site's hours 14:00 and
// 12:00, and the moment 7 March 12:00:00 in room 101 of building "1":
//   1 ПЕТРОВ: in 101 then (stay, period and voucher "АБ 000001" cover it); before, a January
//     voucher "АБ 000000" with its period and a stay in 102, and a February stay in 103;
//   2 СИДОРОВА: in 101 then, but her voucher ended on the 5th;
//   3 КОЗЛОВ: in 101 then with a voucher, but his actual departure was on the 6th;
//   4 ЗАЙЦЕВ: in 101 only in April, voucher and period covering the moment;
//   5 ОРЛОВ: no voucher, no period, no stay;
//   6 КУЗНЕЦОВ: in 101 then, like ПЕТРОВ, with one voucher, period and stay.
#include "chessfixture.h"
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "core/proc_cs.h"
#include "widgets/windowarea.h"
#include "widgets/mypicbtns.h"
#include "windows/frmzasel_cs.h"

#include <QToolButton>
#include <QtTest>

namespace checkinfixture {

// Moments of 2016 and the site's hours, as the chessboard tests have them.
using chessfixture::at;
using chessfixture::fillGlobals;

inline const QDate kDay(2016, 3, 7);
inline const QString kNoon = QStringLiteral("12:00:00");

inline const QString kGuestsSql = QStringLiteral(
    "INSERT INTO korpstat (ckorp, netag) VALUES ('1', 1);\n"
    "INSERT INTO korpus (ckorp, ckomn, x, y, nmest) VALUES ('1', '101', 0, 0, 3), ('1', '102', 24, 0, 2),\n"
    "  ('1', '103', 48, 0, 2);\n"
    "INSERT INTO diagnoses (code, name) VALUES (1, 'ГАСТРИТ'), (2, 'АСТМА');\n"
    "INSERT INTO lpu (code, name) VALUES (1, 'ПОЛИКЛИНИКА № 3'), (2, 'БОЛЬНИЦА');\n"
    "INSERT INTO soc (code, name) VALUES (1, 'РАБОТАЮЩИЙ'), (2, 'ПЕНСИОНЕР');\n"
    "INSERT INTO tip (nkod, ctip) VALUES (1, 'КУРСОВКА'), (2, 'ЛЕЧЕБНАЯ');\n"
    "INSERT INTO ludi (nid, cfam, cimya, cotch, ddr, addrstr, mrstr, diagnose, soc) VALUES\n"
    "  (1, 'ПЕТРОВ', 'ПЁТР', 'ПЕТРОВИЧ', '1950-02-03', 'Г. ТУЛА', 'Г. ОРЁЛ', 2, 2),\n"
    "  (2, 'СИДОРОВА', 'АННА', 'ПАВЛОВНА', '1960-01-01', 'Г. ТУЛА', 'Г. ТУЛА', NULL, NULL),\n"
    "  (3, 'КОЗЛОВ', 'ИВАН', 'ИВАНОВИЧ', '1970-01-01', 'Г. ТУЛА', 'Г. ТУЛА', NULL, NULL),\n"
    "  (4, 'ЗАЙЦЕВ', 'ОЛЕГ', 'ОЛЕГОВИЧ', '1980-01-01', 'Г. ТУЛА', 'Г. ТУЛА', NULL, NULL),\n"
    "  (5, 'ОРЛОВ', 'БОРИС', 'ЮРЬЕВИЧ', '1990-01-01', 'Г. ТУЛА', 'Г. ТУЛА', NULL, NULL),\n"
    "  (6, 'КУЗНЕЦОВ', 'ЮРИЙ', 'ЮРЬЕВИЧ', '1955-05-05', 'Г. ТУЛА', 'Г. ТУЛА', NULL, NULL);\n"
    "INSERT INTO putevki (nid, cnomer, ddp, ddo, ttp, tto, ntip, lotrtalon, price) VALUES\n"
    "  (1, 'АБ 000001', '2016-03-01', '2016-03-10', '2016-03-01 14:00:00', '2016-03-11 12:00:00', 1, 1, 1850.50),\n"
    "  (2, 'АБ 000000', '2016-01-05', '2016-01-10', '2016-01-05 14:00:00', '2016-01-11 12:00:00', 2, 0, 900.00),\n"
    "  (3, 'ВГ 000003', '2016-03-01', '2016-03-04', '2016-03-01 14:00:00', '2016-03-05 12:00:00', 1, 1, 100.00),\n"
    "  (4, 'КМ 000004', '2016-03-01', '2016-03-10', '2016-03-01 14:00:00', '2016-03-11 12:00:00', 1, 1, 100.00),\n"
    "  (5, 'КМ 000005', '2016-03-01', '2016-04-30', '2016-03-01 14:00:00', '2016-05-01 12:00:00', 1, 1, 100.00),\n"
    "  (6, 'АБ 000006', '2016-03-01', '2016-03-10', '2016-03-01 14:00:00', '2016-03-11 12:00:00', 1, 1, 100.00);\n"
    "INSERT INTO ludiput (nidchel, nidput) VALUES (1, 1), (1, 2), (2, 3), (3, 4), (4, 5), (6, 6);\n"
    "INSERT INTO priot (rowid, nid, ttpf, ttof) VALUES\n"
    "  (1, 1, '2016-03-01 14:00:00', '2016-03-11 12:00:00'), (2, 1, '2016-01-05 14:00:00', '2016-01-11 12:00:00'),\n"
    "  (3, 2, '2016-03-01 14:00:00', '2016-03-11 12:00:00'), (4, 3, '2016-03-01 14:00:00', '2016-03-06 12:00:00'),\n"
    "  (5, 4, '2016-03-01 14:00:00', '2016-05-01 12:00:00'), (6, 6, '2016-03-01 14:00:00', '2016-03-11 12:00:00');\n"
    "INSERT INTO zasel (rowid, nid, ttz, ttv, ckorp, ckomn) VALUES\n"
    "  (1, 1, '2016-03-01 14:00:00', '2016-03-11 12:00:00', '1', '101'),\n"
    "  (2, 1, '2016-01-05 14:00:00', '2016-01-11 12:00:00', '1', '102'),\n"
    "  (3, 1, '2016-02-01 14:00:00', '2016-02-05 12:00:00', '1', '103'),\n"
    "  (4, 2, '2016-03-01 14:00:00', '2016-03-11 12:00:00', '1', '101'),\n"
    "  (5, 3, '2016-03-01 14:00:00', '2016-03-11 12:00:00', '1', '101'),\n"
    "  (6, 4, '2016-04-01 14:00:00', '2016-04-11 12:00:00', '1', '101'),\n"
    "  (7, 6, '2016-03-01 14:00:00', '2016-03-11 12:00:00', '1', '101');\n");

inline bool loadGuests(const testdb::TestDatabase &db)
{
    return db.runSql(kGuestsSql);
}

inline const QStringList kButtonNames{"cmdTop",    "cmdBack",   "cmdNext",  "cmdEnd",  "cmdNew", "cmdEdit",
                                      "cmdDelete", "cmdLocate", "cmdClose", "cmdSave", "cmdUndo"};

// The enabled buttons that a bar shows, by name, in the bar's order.
inline QString enabledButtons(const mypicbtns *bar)
{
    return testdb::enabledButtons(*bar);
}

// One value of the first row of a statement run as the administrator.
inline QVariant stored(db::Connection &admin, const QString &sql, const db::Params &params = {})
{
    const db::QueryResult r = admin.exec(sql, params);
    return r.ok && !r.first().isEmpty() ? r.first().rows[0].value(0) : QVariant();
}

// A value put into a cell of the current row of a section's grid, as its editor puts it.
inline void setCell(FrmZasel &w, FrmZasel::Section s, const QString &field, const QVariant &value)
{
    RowSetGrid *grid = w.grid(s);
    const QModelIndex cell = grid->model()->index(grid->rowSet()->current(), grid->rowSetModel()->columnOf(field));
    QVERIFY(grid->model()->setData(cell, value, Qt::EditRole));
}

// Delete pressed in a section of the window, its question answered.
inline void pressDelete(FrmZasel &w, FrmZasel::Section section, Answer answer)
{
    scriptDialogs().answers = {answer};
    w.bar(section)->click(mypicbtns::cmdDelete);
}

// The check-in window opened as the chessboard opens it (empty without a day).
inline FrmZasel *openZasel(const QString &ckorp = QStringLiteral("1"), const QString &ckomn = QStringLiteral("101"),
                           const QDate &day = kDay, const QString &time = kNoon)
{
    frmzasel_cs(ckorp, ckomn, day, time);
    return qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")));
}

// What each test of the check-in window starts from: a fresh database with the guests
// above, the desk's connection as the program's, scripted dialogs and the failed
// statements collected. stop() closes the window and drops it all.
struct CheckinDatabase : testdb::DeskDatabase {
    bool start()
    {
        fillGlobals();
        if (!DeskDatabase::start(loadGuests))
            return false;
        globals().gnsoed = desk.get();
        globals().curbronzasel.deleteAll();
        globals().setValue(Named::m_ddr, QVariant());
        ScriptedDialogs &d = scriptDialogs();
        d.shown.clear();
        d.answers.clear();
        d.rows.clear();
        return true;
    }

    void stop()
    {
        delete FormRef(QStringLiteral("FRMZASEL_CS"));
        setWindowArea(nullptr);
        DeskDatabase::stop();
    }
};

// The base of the check-in tests: every test function starts on the database above and
// ends with no failed statement. The fixture is stopped before the check, so that a failed
// check leaves nothing open for the next test.
class CheckinTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_f.start());
        prepare();
    }
    void cleanup()
    {
        finish();
        m_f.stop();
        QCOMPARE(m_f.failures.size(), 0);
    }

protected:
    // What a test class adds to the start (its own rows, the globals it needs) and takes
    // down before the database is dropped.
    virtual void prepare() {}
    virtual void finish() {}

    CheckinDatabase m_f;
};

} // namespace checkinfixture
