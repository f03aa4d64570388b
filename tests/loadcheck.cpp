/*
 * Puts a load of simulated desks on the booking database and then checks that the server holds
 * what the desks know they stored. A Desk works in its own thread, with its own connection, guests
 * and bookers; it sends a random mix of calls, keeps a Model of the accepted changes and settles
 * an answer lost with the connection by reading the rows back. Load makes the rooms and people,
 * starts the round's desks together on a latch, joins them, sums their Figures and compares the
 * models with the tables, the change feed and the journal as administrator. prepare() has to
 * succeed before run(), which needs its hours, voucher type and plain table; run() can be repeated
 * for further rounds, and finish() takes the plain table away.
 */
#include "loadcheck.h"

#include "core/errlog.h"
#include "core/proc_cs.h"
#include "core/changefeed.h"
#include "core/chessboard.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>

#include <chrono>
#include <latch>
#include <random>
#include <thread>

using db::Param;
using db::Params;

namespace loadcheck {

namespace {

// The building of the load. The over-fill check reads all stays and lines of this building, so
// rows put here by anything but the desks would be counted as well.
const QString kBuilding = QStringLiteral("L");
const QString kLoadType = QStringLiteral("НАГРУЗКА");
// addDesks() compares the ids it reads back with these two counts exactly, so a surname already
// used by other rows makes the round fail at its start.
constexpr int kGuestsEach = 30;
constexpr int kBookersEach = 4;

// Room names count from 1 while the index counts from 0: crowdedRoom(0) is "C1" and quietRoom(0)
// is "Q01", padded to two digits.
QString crowdedRoom(int i) { return QStringLiteral("C%1").arg(i + 1); }
QString quietRoom(int i) { return QStringLiteral("Q%1").arg(i + 1, 2, 10, QLatin1Char('0')); }
// Beds go round 1, 2, 3, 1 and so on with the index: room C1 has 1 bed, C3 has 3 and C4 has 1
// again, so rooms of different sizes fill up under the same load.
int crowdedBeds(int i) { return 1 + i % 3; }
// Desks are numbered on through the rounds: each has guests, bookers and vouchers of its own.
QString identity(int desk) { return QStringLiteral("load-desk-%1").arg(desk + 1); }
// The closing dash keeps desks apart when vouchers are searched by prefix: "L1-" does not match
// "L10-4", while "L1" would.
QString deskPrefix(int desk) { return QStringLiteral("L%1-").arg(desk + 1); }

// The rows of a statement's first result (none when it failed), kept past the statement.
QVector<QVector<QVariant>> rowsOf(db::Connection &c, const QString &sql, const Params &params = {})
{
    // tryExec() hands an error back in its result, and this function passes no error on: a failed
    // check query looks the same as one that found nothing.
    return c.tryExec(sql, params).first().rows;
}

// A NULL in the column comes back as 0, which is what QVariant converts it to; callers use 0 as
// "no row" for ids.
qint64 number(const db::QueryResult &r, const QString &column, int row = 0)
{
    return r.first().value(row, column).toLongLong();
}

// The text for an SQL IN list: ids 3 and 5 give "3,5". An empty list gives empty text, which is no
// valid IN list, so callers need at least one id; a desk has 30 guests and 4 bookers.
QString idList(const QVector<qint64> &ids)
{
    QStringList s;
    for (qint64 id : ids)
        s << QString::number(id);
    return s.join(u',');
}

// The outcome of one call as the desk saw it.
enum class Outcome { Stored, Refused, Lost, Failed };

// A booking line as a desk knows it, without its rowid, which is the key in Model::lines. Equality
// takes in every field, since an edit can change the dates, the beds and the room.
struct Line {
    qint64 booker = 0;
    QDate ddn, ddk;
    int beds = 0;
    QString ckomn;
    bool operator==(const Line &o) const
    {
        return booker == o.booker && ddn == o.ddn && ddk == o.ddk && beds == o.beds && ckomn == o.ckomn;
    }
};

// A stay as a desk knows it. `forced` is the desk's own knowledge that the over-fill was confirmed
// and is not read from the table, so sameRow() leaves it out; with it, a forced stay would differ
// from its own row on the server.
struct Stay {
    qint64 guest = 0;
    QDateTime ttz, ttv;
    QString ckomn;
    bool forced = false;
    bool sameRow(const Stay &o) const { return guest == o.guest && ttz == o.ttz && ttv == o.ttv && ckomn == o.ckomn; }
};

// `nid` is the voucher's key on the server, needed to attach further guests. The size of `guests`
// is later compared with the number of ludiput links, so a guest is entered only once the link is
// known to be there.
struct Voucher {
    qint64 nid = 0;
    QSet<qint64> guests;
};

// The same wording serves the list of calls and the list of faults, so a line's call and the row
// found on the server can be compared by eye.
QString describe(const Line &l)
{
    return QStringLiteral("booker %1, %2 to %3, %4 beds in %5")
        .arg(l.booker)
        .arg(l.ddn.toString(Qt::ISODate), l.ddk.toString(Qt::ISODate))
        .arg(l.beds)
        .arg(l.ckomn);
}

QString describe(const Stay &s)
{
    return QStringLiteral("guest %1, %2 to %3 in %4%5")
        .arg(s.guest)
        .arg(TimeFoxMysql(s.ttz), TimeFoxMysql(s.ttv), s.ckomn,
             s.forced ? QStringLiteral(", forced") : QString());
}

// The names of a desk's rows in the lists of faults and of its calls.
QString lineKey(qint64 id) { return QStringLiteral("line %1").arg(id); }
// These keys index Desk::m_calls. note() and the later checks have to build them with the same
// functions, or a fault would be listed with "none" for its calls.
QString stayKey(qint64 id) { return QStringLiteral("stay %1").arg(id); }
QString voucherKey(const QString &cnomer) { return QStringLiteral("voucher ") + cnomer; }
QString guestKey(qint64 id) { return QStringLiteral("guest %1").arg(id); }

// Everything one desk knows it has stored: what the server must hold of its guests and bookers.
struct Model {
    // By rowid, as the server gave it in its answer or as it was found after a lost answer.
    QMap<qint64, Line> lines;
    QMap<qint64, Stay> stays;
    QMap<QString, Voucher> vouchers; // by number
    QMap<qint64, int> arrivals;      // priot rows a guest's vouchers made
    QMap<qint64, QString> notes;     // a guest's note as last saved
};

// What every desk of a load shares: its sizes and the desk's constants.
struct Setting {
    // Held by reference: the desks copy the Setting, but the options themselves stay those of the
    // Load, which has to outlive the work of its desks.
    const Options &options;
    QString calchourz, calchourv;
    qint64 voucherType;
};

} // namespace

// One simulated clerk. work() runs in the desk's thread and is the only writer of its model,
// figures and call lists; the checks read them after the thread was joined, so they need no lock.
// A change goes through the same steps: draw the values, send(), judge the answer, count(), settle
// it if lost, note() it, and only then update the model.
class Desk {
public:
    // The seed and the desk's number give each desk its own random sequence, and the same one
    // again for the same seed. The run itself need not repeat: answers depend on how the desks'
    // calls interleave, and some answers lead to further draws.
    Desk(const Setting &setting, int index, QVector<qint64> guests, QVector<qint64> bookers)
        : m_setting(setting), m_index(index), m_guests(std::move(guests)), m_bookers(std::move(bookers)),
          m_random(setting.options.seed * 7919u + quint32(index))
    {
    }

    void work(std::latch &start, Progress &progress);
    const Model &model() const { return m_model; }
    int index() const { return m_index; }
    const QVector<qint64> &guests() const { return m_guests; }
    const QVector<qint64> &bookers() const { return m_bookers; }
    // A line of the list of faults about one of its rows: what it holds against what the
    // server holds, and its calls on the row.
    QString fault(const QString &row, const QString &what) const;
    // The same about a row of the server that none of its accepted calls explains, with
    // the calls whose answer it lost or that failed.
    QString unexplained(const QString &row, const QString &found) const;
    // Public, as the load sums it up once the thread has ended.
    Figures figures; // this desk's counts

private:
    // A number from 0 to n - 1. For n of 1 or less it is 0 and no random number is drawn.
    int pick(int n) { return n <= 1 ? 0 : int(m_random() % unsigned(n)); }
    // chance(70) holds for the draws 0 to 69 of 0 to 99, so 0 never holds and 100 always does.
    bool chance(int percent) { return pick(100) < percent; }
    // The map must not be empty, as there is no key to return then; the callers turn to another
    // call first when it is.
    template <class Key, class Value> Key pickKey(const QMap<Key, Value> &map) { return map.keys()[pick(int(map.size()))]; }
    QString room();
    QDate day(int latest = 0);

    // One call as the desk sends it; its failure classified and counted.
    db::QueryResult send(const QString &sql, const Params &params, Outcome *outcome);
    Outcome answerOf(const db::QueryResult &r, Outcome sent, const QString &answerColumn);
    void waitForServer();
    // A read that settles a lost answer: made again until the server answers it.
    db::QueryResult settled(const QString &sql, const Params &params);
    // A lost answer settled by what the server holds now: the change found whole (true,
    // counted as stored after all), not at all (false), or in part (false, counted). `held`
    // says what the server held, for the desk's list of calls.
    bool settledAs(bool whole, bool untouched, const QString &held = {});
    // The call on a row (none: it made none) with the answer the desk had, for the list of
    // its calls; a half-written change goes to the faults.
    void note(const QString &row, const QString &call, Outcome o);
    // The row of a lost answer's new booking line or stay, if the server stored it: one the
    // desk does not know yet (0: none; a second one stays unexplained and counts as extra).
    template <class Value> qint64 unknownRow(const QString &sql, const Params &params, const QMap<qint64, Value> &known);
    qint64 unknownLine(const Line &line);
    qint64 unknownStay(const Stay &stay);
    // The id of the row a call made: from its answer, or its answer lost, the one found.
    template <class Find> qint64 newId(const db::QueryResult &r, Outcome o, Find findLost);
    void logChange(const QVector<CellChange> &changes, bool storedSurely = true);
    CellChange lineChange(const Line &line, int sign) const;
    CellChange stayChange(const Stay &stay, int sign) const;

    void book();
    void editLine();
    void cancelLine();
    void newStay();
    void editStay();
    void moveStay();
    void deleteStay();
    void newVoucher();
    void attachVoucher();
    void saveGuest();

    void count(Outcome o, bool forced = false);

    // A copy, as addDesks() builds its Setting on the stack.
    const Setting m_setting;
    int m_index;
    QVector<qint64> m_guests;
    QVector<qint64> m_bookers;
    std::mt19937 m_random;
    // Declared before the chessboard that works on it: members are destroyed in reverse order, so
    // the board goes while its connection still exists.
    std::unique_ptr<db::Connection> m_c;
    std::unique_ptr<Chessboard> m_board;
    // Set at the start of work(); send() uses it without a check, so no call may be sent before
    // that.
    Progress *m_progress = nullptr;
    Model m_model;
    // Goes up with each attempt, also a failed one, so a number is not used twice and a voucher
    // found under it can only come from that one call.
    int m_vouchersMade = 0;
    // The server the connection is on now: its place in the options' list (each desk names
    // the servers starting from its own).
    int serverNow() const { return (m_index + m_c->server()) % int(m_setting.options.servers.size()); }
    // The server the last call went to and how it failed.
    int m_sentTo = 0;
    // The text of the latest error, written by send() or answerOf() and read by note() for a call
    // that failed.
    QString m_failure;
    QString m_settled; // how a lost answer was settled
    // Raised by settledAs() when only part of a change was found, and taken down by note(), which
    // writes the fault.
    bool m_halfWritten = false;
    QMap<QString, QStringList> m_calls; // by row
    QStringList m_unsettled;            // calls whose answer was lost or that failed
};

// A row without calls gets "none", which tells a maintainer that the desk never noted a call under
// this key.
QString Desk::fault(const QString &row, const QString &what) const
{
    return QStringLiteral("%1 %2: %3; its calls: %4")
        .arg(identity(m_index), row, what,
             m_calls.contains(row) ? m_calls.value(row).join(QStringLiteral("; ")) : QStringLiteral("none"));
}

// A row nobody accounts for may stem from a call whose answer never came, so the desk's lost and
// failed calls are listed here rather than the calls of the row.
QString Desk::unexplained(const QString &row, const QString &found) const
{
    return QStringLiteral("%1 %2: %3, which no stored call of the desk explains; its lost or failed calls: %4")
        .arg(identity(m_index), row, found,
             m_unsettled.isEmpty() ? QStringLiteral("none") : m_unsettled.join(QStringLiteral("; ")));
}

// To be called once for a call, after settledAs(): it prints how a lost answer was settled and
// then clears that state, so a note made too early would lack it and leave it to the next call.
void Desk::note(const QString &row, const QString &call, Outcome o)
{
    // Servers are numbered from 0 inside and from 1 in the texts.
    const auto server = [&](int s) { return QStringLiteral("server %1").arg(s + 1); };
    QString text = call + QStringLiteral(": ");
    switch (o) {
    case Outcome::Stored: text += QStringLiteral("stored on ") + server(m_sentTo); break;
    case Outcome::Refused: text += QStringLiteral("refused on ") + server(m_sentTo); break;
    case Outcome::Lost: text += QStringLiteral("answer lost on %1, %2").arg(server(m_sentTo), m_settled); break;
    case Outcome::Failed: text += QStringLiteral("failed on %1: %2").arg(server(m_sentTo), m_failure); break;
    }
    // A call that made no row has no key to be listed under; if it was lost or failed it still
    // enters the unsettled list below.
    if (!row.isEmpty())
        m_calls[row] << text;
    if (o == Outcome::Lost || o == Outcome::Failed)
        m_unsettled << (row.isEmpty() ? text : row + QStringLiteral(" ") + text);
    // last() is the entry just added above, since a lost call always passes that branch first.
    if (o == Outcome::Lost)
        figures.settlements << QStringLiteral("%1 %2").arg(identity(m_index), m_unsettled.last());
    if (m_halfWritten)
        figures.faults << QStringLiteral("%1 %2: half-written: %3").arg(identity(m_index), row, text);
    // Cleared whatever the outcome, so the state of one lost answer cannot colour the note of the
    // next call.
    m_halfWritten = false;
    m_settled.clear();
}

// About 70 of 100 draws go to the crowded rooms, where the desks compete for the same beds; the
// rest go to the quiet ones.
QString Desk::room()
{
    const Options &o = m_setting.options;
    return chance(70) ? crowdedRoom(pick(o.crowdedRooms)) : quietRoom(pick(o.quietRooms));
}

// Draws stop six days short of the period: with 30 days the offsets are 0 to 23, so a new stay of
// at most 5 days leaves on offset 28, still inside. For a period of six days or fewer qMax()
// leaves one choice, the first day.
QDate Desk::day(int latest)
{
    const Options &o = m_setting.options;
    return o.firstDay.addDays(pick(qMax(1, o.days - 6 - latest)));
}

// `outcome` says only whether the call came back: Stored here means no error was reported, and a
// procedure's own answer is judged later by answerOf(). A lost connection is waited out before
// returning, so the caller can go straight on to settle the answer.
db::QueryResult Desk::send(const QString &sql, const Params &params, Outcome *outcome)
{
    ++figures.calls;
    // Taken before the call: the connection may stand on another server afterwards, and the notes
    // should name the one that was asked.
    m_sentTo = serverNow();
    db::QueryResult r = m_c->tryExec(sql, params);
    ++m_progress->calls;
    *outcome = Outcome::Stored;
    if (r.ok)
        return r;
    // An unknown outcome, a lost connection, SQL states of class 08 and the four client error
    // numbers tested here all mean that the change may or may not have been stored. They become
    // Lost, which has to be settled, while another error becomes Failed and leaves the model as it
    // was.
    const int n = r.error.number;
    if (r.outcomeUnknown || m_c->isLost() || r.error.state.startsWith(QLatin1String("08")) || n == 2002 || n == 2003 || n == 2006 ||
        n == 2013) {
        ++figures.connectionErrors;
        *outcome = Outcome::Lost;
        waitForServer();
    } else {
        // Counted apart because the report shows them as "deadlocks / lock waits"; both kinds of
        // error make the run unsound.
        if (n == 1213 || n == 1205)
            ++figures.deadlocks;
        else
            ++figures.otherErrors;
        m_failure = QStringLiteral("%1 %2").arg(n).arg(r.error.message);
        qWarning("%s on server %d: %s", qPrintable(identity(m_index)), m_sentTo + 1, qPrintable(m_failure));
        *outcome = Outcome::Failed;
    }
    return r;
}

// The answer of a call that came back: stored or refused by its answer column ("1" stored),
// a call that names a server error as its cause (nerror other than 1644, a refusal by the
// rules) counted as the error it names.
Outcome Desk::answerOf(const db::QueryResult &r, Outcome sent, const QString &answerColumn)
{
    if (sent != Outcome::Stored)
        return sent;
    // The procedures report in a result row, so a call without a database error can still have
    // been turned down or undone. The order matters: a named server error comes before a refusal,
    // and a refusal before the answer column.
    const db::ResultSet &row = r.first();
    const QVariant cause = row.value(0, QStringLiteral("nerror"));
    if (!cause.isNull() && cause.toInt() != kRefusedByRules) {
        const int n = cause.toInt();
        if (n == 1213 || n == 1205)
            ++figures.deadlocks;
        else
            ++figures.otherErrors;
        m_failure = QStringLiteral("not stored: %1 %2").arg(n).arg(row.value(0, QStringLiteral("cerror")).toString());
        qWarning("%s on server %d: %s", qPrintable(identity(m_index)), m_sentTo + 1, qPrintable(m_failure));
        return Outcome::Failed;
    }
    // Not every answer has this column, so its presence is tested before its value is read.
    if (row.column(QStringLiteral("otkat")) >= 0 && row.value(0, QStringLiteral("otkat")).toInt() != 0)
        return Outcome::Refused; // by the rules (the guest is elsewhere then)
    if (answerColumn.isEmpty())
        return Outcome::Stored;
    return row.value(0, answerColumn).toString() == QLatin1String("1") ? Outcome::Stored : Outcome::Refused;
}

// Up to 600 tries with 200 ms between them, so at least two minutes for a server that stays away.
// It returns without a result either way: the caller's next statement shows whether the connection
// is back.
void Desk::waitForServer()
{
    // The gateway opens the connection again with the next statement that finds it gone.
    for (int i = 0; i < 600; ++i) {
        if (m_c->tryExec(QStringLiteral("SELECT 1")).ok)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

db::QueryResult Desk::settled(const QString &sql, const Params &params)
{
    // Without an upper limit, since a change left unsettled would make the model worthless for the
    // checks. The statement must therefore be a read that can succeed: one with an SQL error would
    // be repeated for ever.
    for (;;) {
        // As the server holds it once it has applied all the cluster committed: a server that
        // went may have committed the change and lost only its answer, and the next one
        // applies it later. The gateway waits for that as it connects again, but behind a
        // long lock wait its wait can time out; a read whose wait timed out is made again.
        m_c->tryExec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        // The wait for the cluster is switched on just for this read and set back afterwards, so
        // the desk's ordinary calls are not slowed by it and the measured rate stays theirs.
        db::QueryResult r = m_c->tryExec(sql, params);
        m_c->tryExec(QStringLiteral("SET SESSION wsrep_sync_wait = DEFAULT"));
        if (r.ok)
            return r;
        waitForServer();
    }
}

// One count per change, not per statement. A failed one is left out because send() or answerOf()
// already counted its error; a lost one counts as an answer lost even if it is then found stored.
void Desk::count(Outcome o, bool forced)
{
    switch (o) {
    case Outcome::Stored:
        ++figures.stored;
        if (forced)
            ++figures.forced;
        break;
    case Outcome::Refused: ++figures.refused; break;
    case Outcome::Lost: ++figures.answersLost; break;
    case Outcome::Failed: break;
    }
}


// `whole` is looked at first. Callers whose change is a single row pass `untouched` as true, since
// such a change cannot be there in part; the others compare the held row with both the old and the
// new state.
bool Desk::settledAs(bool whole, bool untouched, const QString &held)
{
    m_settled = QStringLiteral("found %1 on server %2")
                    .arg(whole ? QStringLiteral("stored") : untouched ? QStringLiteral("not stored") : QStringLiteral("in part"))
                    .arg(serverNow() + 1);
    if (!held.isEmpty())
        m_settled += QStringLiteral(" (it held ") + held + u')';
    if (whole) {
        ++figures.settledStored;
        return true;
    }
    if (!untouched) {
        ++figures.halfWritten;
        m_halfWritten = true;
    }
    return false;
}

// Works because a desk's guests and bookers belong to it alone: a matching row missing from the
// model can only come from one of its own calls. Rows with equal values that the desk already
// knows are skipped by id.
template <class Value>
qint64 Desk::unknownRow(const QString &sql, const Params &params, const QMap<qint64, Value> &known)
{
    for (const auto &row : settled(sql, params).first().rows)
        if (!known.contains(row[0].toLongLong()))
            return row[0].toLongLong();
    return 0;
}

// `findLost` is called only for a lost answer, as it reads from the server with the cluster wait.
// Refused and failed calls give 0, which callers take as "no row made". One new row is there or
// not, hence `untouched` is true.
template <class Find> qint64 Desk::newId(const db::QueryResult &r, Outcome o, Find findLost)
{
    if (o == Outcome::Stored)
        return number(r, QStringLiteral("lid"));
    if (o != Outcome::Lost)
        return 0;
    const qint64 id = findLost();
    settledAs(id != 0, true);
    return id;
}

// Searches by all the values the call sent, as the rowid would have come with the lost answer.
qint64 Desk::unknownLine(const Line &line)
{
    return unknownRow(QStringLiteral("SELECT rowid FROM bronir WHERE nid = ? AND ddn = ? AND ddk = ? AND nmest = ? "
                                     "AND ckorp = ? AND ckomn = ?"),
                      {Param::integer(line.booker), Param::date(line.ddn), Param::date(line.ddk),
                       Param::integer(line.beds), Param::text(kBuilding), Param::text(line.ckomn)},
                      m_model.lines);
}

// The building is not in the condition: the desk's guests get stays in this one building only.
qint64 Desk::unknownStay(const Stay &stay)
{
    return unknownRow(QStringLiteral("SELECT rowid FROM zasel WHERE nid = ? AND ttz = ? AND ttv = ? AND ckomn = ?"),
                      {Param::integer(stay.guest), Param::moment(stay.ttz), Param::moment(stay.ttv),
                       Param::text(stay.ckomn)},
                      m_model.stays);
}

// `sign` is +1 to take the beds and -1 to give them back: a line of 2 beds taken off changes the
// cells by -2. The line holds days, so the site's arrival and departure hours are added to get the
// moments.
CellChange Desk::lineChange(const Line &line, int sign) const
{
    return CellChange{kBuilding, line.ckomn, CellPart::Booked, sign * line.beds, line.ddn,
                      startMoment(line.ddn, m_setting.calchourz), endMoment(line.ddk, m_setting.calchourv)};
}

// A stay takes one bed, so the sign itself is the number, and its moments are used as they are.
CellChange Desk::stayChange(const Stay &stay, int sign) const
{
    return CellChange{kBuilding, stay.ckomn, CellPart::Occupied, sign, stay.ttz.date(), stay.ttz, stay.ttv};
}

// The stored change on the desk's open chessboard, its cells written to the change log as
// the windows do (for desks of older versions); a change settled after a lost answer never
// reached the window. The record every desk relies on is the server's change feed.
void Desk::logChange(const QVector<CellChange> &changes, bool storedSurely)
{
    // The board is left alone for a change found after a lost answer, but the model takes it in
    // all the same.
    if (storedSurely)
        m_board->cellUpdate(changes);
}

// Makes a booking line of 1 or 2 beds. A line found after a lost answer enters the model like an
// accepted one, so later calls can edit or cancel it and the final comparison expects it.
void Desk::book()
{
    // Braced values are evaluated from left to right, so the random draws keep a fixed order. ddk
    // stays empty here because it depends on the ddn drawn in the same list; the next line sets it
    // 0 to 4 days later.
    Line line{m_bookers[pick(m_bookers.size())], day(), {}, 1 + pick(2), room()};
    line.ddk = line.ddn.addDays(pick(5));
    Outcome o;
    const auto r = send(QStringLiteral("CALL bronirtr(?, ?, ?, ?, ?, ?, ?, ?)"),
                        {Param::integer(line.booker), Param::date(line.ddn), Param::date(line.ddk),
                         Param::integer(line.beds), Param::text(kBuilding), Param::text(line.ckomn), Param::null(),
                         Param::null()},
                        &o);
    o = answerOf(r, o, QStringLiteral("neperesek"));
    count(o);
    // Also settles a lost answer, and therefore has to run before note().
    const qint64 id = newId(r, o, [&] { return unknownLine(line); });
    note(id ? lineKey(id) : QString(), QStringLiteral("book ") + describe(line), o);
    if (id) {
        m_model.lines.insert(id, line);
        logChange({lineChange(line, +1)}, o == Outcome::Stored);
    }
}

// Without a line to edit the desk books one, so a draw always ends in a call. The old line is
// copied by value, as it is needed to take its cells off the board after the model has changed.
void Desk::editLine()
{
    if (m_model.lines.isEmpty())
        return book();
    const qint64 id = pickKey(m_model.lines);
    const Line old = m_model.lines.value(id);
    Line line = old;
    line.ddn = day();
    line.ddk = line.ddn.addDays(pick(5));
    line.beds = 1 + pick(2);
    if (chance(50))
        line.ckomn = room();
    Outcome o;
    const auto r = send(QStringLiteral("CALL edit_bronirtr(?, CURDATE(), ?, ?, ?, ?, ?, ?, ?)"),
                        {Param::integer(id), Param::date(line.ddn), Param::date(line.ddk), Param::integer(line.beds),
                         Param::text(kBuilding), Param::text(line.ckomn), Param::null(), Param::null()},
                        &o);
    o = answerOf(r, o, QStringLiteral("neperesek"));
    count(o);
    bool stored = o == Outcome::Stored;
    if (o == Outcome::Lost) {
        const auto now = settled(QStringLiteral("SELECT ddn, ddk, nmest, ckomn FROM bronir WHERE rowid = ?"),
                                 {Param::integer(id)}).first();
        // The booker is not read back, since the edit does not send one; the old value is put in
        // so the comparison turns on the fields the edit could change.
        const Line held{old.booker, now.value(0, "ddn").toDate(), now.value(0, "ddk").toDate(),
                        now.value(0, "nmest").toInt(), now.value(0, "ckomn").toString()};
        // An edit may draw the values the line already has. The held row then equals both, and it
        // is settled as not stored, which leaves the model right either way. A row that equals
        // neither the new nor the old line is a half-written change.
        stored = settledAs(held == line && !(line == old), held == old, now.isEmpty() ? QStringLiteral("none") : describe(held));
    }
    note(lineKey(id), QStringLiteral("edit to ") + describe(line), o);
    if (stored) {
        m_model.lines[id] = line;
        // Both parts go in one update: the old line's beds are given back in its room and days,
        // and the new line's are taken.
        logChange({lineChange(old, -1), lineChange(line, +1)}, o == Outcome::Stored);
    }
}

// Takes from one bed up to all beds off a line. The call's result is not read, so an answer
// without a database error counts as stored.
void Desk::cancelLine()
{
    if (m_model.lines.isEmpty())
        return book();
    const qint64 id = pickKey(m_model.lines);
    const Line old = m_model.lines.value(id);
    const int beds = 1 + pick(old.beds);
    Outcome o;
    send(QStringLiteral("CALL _bronirtr(?, ?)"), {Param::integer(id), Param::integer(beds)}, &o);
    count(o);
    bool stored = o == Outcome::Stored;
    if (o == Outcome::Lost) {
        const auto now = settled(QStringLiteral("SELECT nmest FROM bronir WHERE rowid = ?"), {Param::integer(id)});
        // A line with no beds left has no row, so a missing row is read as 0 beds. For a line of 2
        // beds and 1 cancelled, 1 held means stored and 2 means untouched; with both cancelled, a
        // missing row gives 0 = 2 - 2, stored.
        const int held = now.first().isEmpty() ? 0 : int(number(now, QStringLiteral("nmest")));
        stored = settledAs(held == old.beds - beds, held == old.beds,
                           now.first().isEmpty() ? QStringLiteral("none") : QStringLiteral("%1 beds").arg(held));
    }
    note(lineKey(id), QStringLiteral("cancel %1 of %2 beds").arg(beds).arg(old.beds), o);
    if (!stored)
        return;
    // Only the cancelled share, for the board: the line's room and days with the number of beds
    // given back.
    Line off = old;
    off.beds = beds;
    // Removed rather than kept with 0 beds, because the final comparison wants a server row for
    // each line in the model.
    if (beds == old.beds)
        m_model.lines.remove(id);
    else
        m_model.lines[id].beds -= beds;
    logChange({lineChange(off, -1)}, o == Outcome::Stored);
}

// Makes a stay of 1 to 5 nights, from 14:00 to 12:00. It may send two calls, so the number of
// calls can be higher than the sum of the outcomes.
void Desk::newStay()
{
    const QDate from = day();
    Stay stay{m_guests[pick(m_guests.size())], wallClock(from, QTime(14, 0)),
              wallClock(from.addDays(1 + pick(5)), QTime(12, 0)), room(), false};
    // A full room: now and then the clerk confirms the over-fill, as the question offers.
    db::QueryResult r;
    // Starts as Refused to let the loop in for its first, unforced call.
    Outcome o = Outcome::Refused;
    // A refusal is repeated with force in about 25 of 100 cases; any other outcome ends the loop.
    // The break leaves the refusal of the first call standing, and count() below sees only the
    // last outcome.
    for (int force = 0; force <= 1 && o == Outcome::Refused; ++force) {
        if (force == 1 && !chance(25))
            break;
        // Set before the call so the model remembers that this row may stand over capacity; the
        // over-fill check leaves such rows out.
        stay.forced = force == 1;
        r = send(QStringLiteral("CALL zaseltr(?, ?, ?, ?, ?, ?)"),
                 {Param::integer(stay.guest), Param::moment(stay.ttz), Param::moment(stay.ttv), Param::text(kBuilding),
                  Param::text(stay.ckomn), Param::integer(force)},
                 &o);
        o = answerOf(r, o, QStringLiteral("neperesek"));
    }
    count(o, stay.forced);
    const qint64 id = newId(r, o, [&] { return unknownStay(stay); });
    note(id ? stayKey(id) : QString(), QStringLiteral("stay ") + describe(stay), o);
    if (id) {
        m_model.stays.insert(id, stay);
        logChange({stayChange(stay, +1)}, o == Outcome::Stored);
    }
}

// Gives a stay a new departure and, in about 40 of 100 cases, another room; without a stay to edit
// it makes one.
void Desk::editStay()
{
    if (m_model.stays.isEmpty())
        return newStay();
    const qint64 id = pickKey(m_model.stays);
    const Stay old = m_model.stays.value(id);
    Stay stay = old;
    // Whole days after the arrival less two hours: from 14:00 on the 1st, 2 days give 12:00 on the
    // 3rd. A stay that a move began at another hour keeps that hour, less two.
    stay.ttv = stay.ttz.addDays(1 + pick(4)).addSecs(-2 * 3600);
    if (chance(40))
        stay.ckomn = room();
    // The edit is sent without force, so the server judges the stay anew; once accepted, it must
    // fit the room and counts in the over-fill check again.
    stay.forced = false;
    Outcome o;
    const auto r = send(QStringLiteral("CALL editzaseltr(?, ?, ?, ?, ?, 0)"),
                        {Param::integer(id), Param::moment(stay.ttz), Param::moment(stay.ttv), Param::text(kBuilding),
                         Param::text(stay.ckomn)},
                        &o);
    o = answerOf(r, o, QStringLiteral("neperesek"));
    count(o);
    bool stored = o == Outcome::Stored;
    if (o == Outcome::Lost) {
        const auto now = settled(QStringLiteral("SELECT ttz, ttv, ckomn FROM zasel WHERE rowid = ?"),
                                 {Param::integer(id)}).first();
        // The guest is filled in from the old stay, as the edit cannot change it and it is not
        // read back.
        const Stay held{old.guest, now.value(0, "ttz").toDateTime(), now.value(0, "ttv").toDateTime(),
                        now.value(0, "ckomn").toString()};
        // An edit that changes nothing leaves no trace: whether the server judged it is not
        // known, and a forced stay stays counted as forced.
        stored = settledAs(held.sameRow(stay) && !stay.sameRow(old), held.sameRow(old),
                           now.isEmpty() ? QStringLiteral("none") : describe(held));
    }
    note(stayKey(id), QStringLiteral("edit to ") + describe(stay), o);
    if (stored) {
        m_model.stays[id] = stay;
        logChange({stayChange(old, -1), stayChange(stay, +1)}, o == Outcome::Stored);
    }
}

// Cuts a stay at a moment and lets the guest go on in another room. The model then has two rows
// for one: the old id up to the moment and a new id from one second after it.
void Desk::moveStay()
{
    if (m_model.stays.isEmpty())
        return newStay();
    const qint64 id = pickKey(m_model.stays);
    const Stay old = m_model.stays.value(id);
    const qint64 span = old.ttz.secsTo(old.ttv);
    // A stay under two hours leaves no hour on both sides of the cut. The desk deletes instead,
    // and deleteStay() draws its own stay, not necessarily this one.
    if (span < 7200)
        return deleteStay();
    // At least an hour after the arrival and before the departure. From 14:00 to 12:00 the next
    // day the span is 79200 s, so the offset is 3600 to 75599 and the cut falls between 15:00:00
    // and 10:59:59. For exactly 7200 s pick(0) gives 0 and the cut is in the middle.
    const QDateTime moment = old.ttz.addSecs(3600 + pick(int(span - 7200)));
    // The second after the cut is the arrival the new row is expected to have: a lost answer is
    // searched by it and the final comparison uses it.
    Stay moved{old.guest, moment.addSecs(1), old.ttv, room(), false};
    Outcome o;
    const auto r = send(QStringLiteral("CALL movezaseltr(?, ?, ?, ?, 0)"),
                        {Param::integer(id), Param::moment(moment), Param::text(kBuilding), Param::text(moved.ckomn)},
                        &o);
    o = answerOf(r, o, QStringLiteral("neperesek"));
    count(o);
    // A local id that hides the member template of the same name. The template settles one new
    // row, while a move has two halves, so the lost answer is settled here.
    qint64 newId = o == Outcome::Stored ? number(r, QStringLiteral("lid")) : 0;
    if (o == Outcome::Lost) {
        // Both halves or neither: the stay cut at the moment and the new one from it.
        const auto now = settled(QStringLiteral("SELECT ttv FROM zasel WHERE rowid = ?"), {Param::integer(id)});
        const bool cut = now.first().value(0, "ttv").toDateTime() == moment;
        newId = unknownStay(moved);
        if (!settledAs(cut && newId, !cut && !newId,
                       QStringLiteral("the stay %1, %2").arg(cut ? QStringLiteral("cut") : QStringLiteral("not cut"),
                                                             newId ? QStringLiteral("a new stay") : QStringLiteral("no new stay"))))
            newId = 0;
    }
    const QString call = QStringLiteral("move at %1 to %2").arg(TimeFoxMysql(moment), moved.ckomn);
    note(stayKey(id), call, o);
    // Refused, failed, untouched or half-done: the model keeps the stay as it was. What a
    // half-done move left on the server then shows as a lost or extra row in the final comparison
    // too.
    if (!newId)
        return;
    // The new stay's history begins with the move and the stay it came from, so a fault in it can
    // be followed back.
    m_calls[stayKey(newId)] << call + QStringLiteral(" from stay %1").arg(id);
    // The first part keeps the `forced` mark of the old stay, as its room was over-filled by that
    // confirmation; the moved part was judged without force and has none.
    Stay left = old;
    left.ttv = moment;
    m_model.stays[id] = left;
    m_model.stays.insert(newId, moved);
    // Only the time after the cut leaves the old room on the board; the part before it stays where
    // it was.
    Stay off = old;
    off.ttz = moved.ttz;
    logChange({stayChange(off, -1), stayChange(moved, +1)}, o == Outcome::Stored);
}

// A plain DELETE instead of a procedure, so there is no answer row to judge and no error means
// stored.
void Desk::deleteStay()
{
    if (m_model.stays.isEmpty())
        return newStay();
    const qint64 id = pickKey(m_model.stays);
    const Stay old = m_model.stays.value(id);
    Outcome o;
    send(QStringLiteral("DELETE FROM zasel WHERE rowid = ?"), {Param::integer(id)}, &o);
    count(o);
    bool stored = o == Outcome::Stored;
    if (o == Outcome::Lost) {
        const auto now =
            settled(QStringLiteral("SELECT COUNT(*) AS n FROM zasel WHERE rowid = ?"), {Param::integer(id)});
        // One row is gone or it is not, so there is no half state to look for.
        stored = settledAs(number(now, QStringLiteral("n")) == 0, true);
    }
    note(stayKey(id), QStringLiteral("delete"), o);
    if (stored) {
        m_model.stays.remove(id);
        logChange({stayChange(old, -1)}, o == Outcome::Stored);
    }
}

// Makes a voucher for one guest and then reads its rows back even after a good answer, because the
// procedure writes to several tables and the voucher counts only with its link.
void Desk::newVoucher()
{
    const qint64 guest = m_guests[pick(m_guests.size())];
    const QString cnomer = deskPrefix(m_index) + QString::number(++m_vouchersMade);
    const QDate from = day();
    const QDate to = from.addDays(pick(14));
    Outcome o;
    send(QStringLiteral("CALL newputzaseltr(?, ?, ?, ?, ?, ?, ?, 1, ?)"),
         {Param::integer(guest), Param::text(cnomer), Param::date(from), Param::date(to),
          Param::moment(startMoment(from, m_setting.calchourz)), Param::moment(endMoment(to, m_setting.calchourv)),
          Param::integer(m_setting.voucherType), Param::text(QStringLiteral("1234.50"))},
         &o);
    count(o);
    const QString call = QStringLiteral("voucher for guest %1").arg(guest);
    if (o == Outcome::Failed || o == Outcome::Refused)
        return note(voucherKey(cnomer), call, o);
    // The answer tells the window which stay to enter; the voucher's own rows are what counts here.
    const auto held = settled(QStringLiteral("SELECT p.nid, COUNT(l.nidchel) AS links FROM putevki p "
                                             "LEFT JOIN ludiput l ON l.nidput = p.nid WHERE p.cnomer = ? GROUP BY p.nid"),
                              {Param::text(cnomer)});
    // The left join keeps a voucher without links, with a count of 0, so it is told apart from a
    // voucher that is not there at all. Only one voucher with one link is whole.
    const bool whole = held.first().size() == 1 && number(held, QStringLiteral("links")) == 1;
    // settledAs() counts and leaves text for the note, so it must run for a lost answer only; the
    // && takes care of that. note() has to come after it.
    const bool settledWhole = o == Outcome::Lost && settledAs(whole, held.first().isEmpty());
    note(voucherKey(cnomer), call, o);
    if (o == Outcome::Lost ? settledWhole : whole) {
        m_model.vouchers.insert(cnomer, Voucher{number(held, QStringLiteral("nid")), {guest}});
        // compareRows() later holds this number against the guest's priot rows.
        ++m_model.arrivals[guest];
    } else if (o == Outcome::Stored) {
        // The server said yes but the rows do not bear it out. The fault is added after note(), so
        // its list of calls includes this one, and the voucher stays out of the model.
        ++figures.halfWritten;
        figures.faults << fault(voucherKey(cnomer), QStringLiteral("answered stored, the server holds %1 of it")
                                                        .arg(held.first().isEmpty() ? QStringLiteral("none")
                                                                                    : QStringLiteral("its links apart")));
    }
}

// Links another guest to a voucher the desk made before; with no voucher yet, it makes one.
void Desk::attachVoucher()
{
    if (m_model.vouchers.isEmpty())
        return newVoucher();
    const QString cnomer = pickKey(m_model.vouchers);
    // A reference into the map, which holds as long as no voucher is added or removed until the
    // function ends.
    Voucher &v = m_model.vouchers[cnomer];
    const qint64 guest = m_guests[pick(m_guests.size())];
    // A guest already linked would not enlarge the set, while a second arrival would be counted
    // for him, so another kind of call is made instead.
    if (v.guests.contains(guest))
        return saveGuest();
    Outcome o;
    send(QStringLiteral("CALL existputzaseltr(?, ?)"), {Param::integer(guest), Param::integer(v.nid)}, &o);
    count(o);
    const QString call = QStringLiteral("attach guest %1").arg(guest);
    if (o == Outcome::Failed)
        return note(voucherKey(cnomer), call, o);
    const auto held = settled(QStringLiteral("SELECT COUNT(*) AS n FROM ludiput WHERE nidchel = ? AND nidput = ?"),
                              {Param::integer(guest), Param::integer(v.nid)});
    const bool linked = number(held, QStringLiteral("n")) == 1;
    const bool settledLinked = o == Outcome::Lost && settledAs(linked, true);
    note(voucherKey(cnomer), call, o);
    if (o == Outcome::Lost ? settledLinked : linked) {
        v.guests.insert(guest);
        ++m_model.arrivals[guest];
    } else if (o == Outcome::Stored) {
        // The guest is not added to the model, so the final comparison does not expect the link
        // and count the same loss again.
        ++figures.lostRows;
        figures.faults << fault(voucherKey(cnomer), QStringLiteral("answered stored, guest %1 not linked").arg(guest));
    }
}

void Desk::saveGuest()
{
    const qint64 guest = m_guests[pick(m_guests.size())];
    // figures.calls grows with each call sent, so no two notes of a desk are alike. That is what
    // lets a note found after a lost answer prove that this very save was stored.
    const QString prim = QStringLiteral("%1 примечание %2").arg(identity(m_index)).arg(figures.calls);
    Outcome o;
    send(QStringLiteral("UPDATE ludi SET prim = ? WHERE nid = ?"), {Param::text(prim), Param::integer(guest)}, &o);
    count(o);
    bool stored = o == Outcome::Stored;
    if (o == Outcome::Lost) {
        const auto now = settled(QStringLiteral("SELECT prim FROM ludi WHERE nid = ?"), {Param::integer(guest)});
        stored = settledAs(now.first().value(0, "prim").toString() == prim, true);
    }
    note(guestKey(guest), QStringLiteral("note \"%1\"").arg(prim), o);
    if (stored)
        m_model.notes[guest] = prim;
}

// The body of the desk's thread. It connects, waits for the others, names its session, opens the
// board and then sends its calls one after another.
void Desk::work(std::latch &start, Progress &progress)
{
    const Options &o = m_setting.options;
    m_progress = &progress;
    QStringList servers;
    // The list is turned by the desk's number, which spreads the desks over the servers: with A, B
    // and C, desk 1 gets B, C, A. serverNow() undoes the turn, so place 2 in that list is (1 + 2)
    // % 3 = 0, server A.
    for (int s = 0; s < o.servers.size(); ++s)
        servers << o.servers[(m_index + s) % o.servers.size()];
    db::DbError error;
    m_c = db::Connection::open(servers, &error);
    // Passed even when the connection failed: the latch counts on every desk, and one that left
    // early would keep the others and the load waiting for ever.
    start.arrive_and_wait();
    if (!m_c) {
        qWarning("%s: no connection: %s", qPrintable(identity(m_index)), qPrintable(error.message));
        // All the calls it should have made count as errors, so a run with a missing desk cannot
        // be sound.
        figures.otherErrors += o.callsEach;
        return;
    }
    // changesWithoutJournal() finds the desk's rows by this same name, so it has to be set before
    // the first change.
    nameWorkstation(*m_c, identity(m_index)); // as the program does at start-up, for the feed
    m_board = std::make_unique<Chessboard>(m_c.get(), identity(m_index));
    if (!m_board->open(o.firstDay, o.firstDay.addDays(o.days - 1)))
        ++figures.otherErrors;
    for (int i = 0; i < o.callsEach; ++i) {
        // The mix in percent: 22 book, 8 edit and 7 cancel a line; 25 make, 7 edit, 7 move and 5
        // delete a stay; 7 make and 5 attach a voucher; 7 save a note. These are the draws; calls
        // that lack a row to work on turn into others.
        const int kind = pick(100);
        if (kind < 22) book();
        else if (kind < 30) editLine();
        else if (kind < 37) cancelLine();
        else if (kind < 62) newStay();
        else if (kind < 69) editStay();
        else if (kind < 76) moveStay();
        else if (kind < 81) deleteStay();
        else if (kind < 88) newVoucher();
        else if (kind < 93) attachVoucher();
        else saveGuest();
    }
    // Place 0 is the first server of the desk's own list, so any other place at the end means it
    // had to change over.
    figures.failedOver = m_c->server() != 0 ? 1 : 0;
}

namespace {

// The checks afterwards, as administrator.

// Room-days over capacity at noon that no forced stay explains: every row not stored by
// force counts, and those alone must fit the room (each was judged when it was stored).
int unexplainedOverfills(db::Connection &admin, const Options &options, const std::vector<std::unique_ptr<Desk>> &desks)
{
    // Taken from all desks, also those of earlier rounds, since their stays still fill the same
    // rooms.
    QSet<qint64> forced;
    for (const auto &d : desks)
        for (auto it = d->model().stays.begin(); it != d->model().stays.end(); ++it)
            if (it->forced)
                forced.insert(it.key());
    QMap<QString, int> beds;
    for (const auto &row : rowsOf(admin, QStringLiteral("SELECT ckomn, nmest FROM korpus WHERE ckorp = ?"),
                                      {Param::text(kBuilding)}))
        beds[row[0].toString()] = row[1].toInt();
    QMap<QString, QVector<int>> taken;
    struct Taker {
        QString what;
        QDateTime from, to;
    };
    QMap<QString, QVector<Taker>> takers; // of each room, for the warning
    // Adds n beds for the days whose noon lies within the row, both ends included: a stay from the
    // 1st 14:00 to the 3rd 12:00 counts on the 2nd and the 3rd. The first resize() fills the days
    // with 0, and later ones change nothing.
    const auto add = [&](const QString &what, const QString &room, const QDateTime &from, const QDateTime &to, int n) {
        QVector<int> &days = taken[room];
        days.resize(options.days);
        for (int i = 0; i < options.days; ++i) {
            const QDateTime noon = wallClock(options.firstDay.addDays(i), QTime(12, 0));
            if (from <= noon && noon <= to)
                days[i] += n;
        }
        takers[room] << Taker{QStringLiteral("%1 ×%2").arg(what).arg(n), from, to};
    };
    // Read from the server and not from the models, so a stay that no desk knows takes its bed
    // too.
    for (const auto &row : rowsOf(admin, QStringLiteral("SELECT rowid, ttz, ttv, ckomn FROM zasel WHERE ckorp = ?"),
                                      {Param::text(kBuilding)}))
        if (!forced.contains(row[0].toLongLong()))
            add(QStringLiteral("stay ") + row[0].toString(), row[3].toString(), row[1].toDateTime(),
                row[2].toDateTime(), 1);
    // Lines have no forced kind, so they all count, with their number of beds.
    for (const auto &row : rowsOf(admin, QStringLiteral("SELECT rowid, ttn, ttk, ckomn, nmest FROM bronir WHERE ckorp = ?"),
                                      {Param::text(kBuilding)}))
        add(QStringLiteral("line ") + row[0].toString(), row[3].toString(), row[1].toDateTime(), row[2].toDateTime(),
            row[4].toInt());
    int over = 0;
    // A room missing from `beds` has 0, so any row in it is reported as over capacity.
    for (auto it = taken.begin(); it != taken.end(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (it->at(i) > beds.value(it.key())) {
                ++over;
                const QDateTime noon = wallClock(options.firstDay.addDays(i), QTime(12, 0));
                // Uses the same bounds as the count above, so the rows named in the warning are
                // those that made up the number.
                QStringList there;
                for (const Taker &t : takers.value(it.key()))
                    if (t.from <= noon && noon <= t.to)
                        there << QStringLiteral("%1 %2 to %3").arg(t.what, TimeFoxMysql(t.from),
                                                                    TimeFoxMysql(t.to));
                qWarning("room %s over-filled at %s: %d of %d beds; its unforced rows: %s", qPrintable(it.key()),
                         qPrintable(TimeFoxMysql(noon)), it->at(i), beds.value(it.key()),
                         qPrintable(there.join(QStringLiteral("; "))));
            }
    return over;
}

// The change record of every stay and booking line of the desk: the change feed's latest row
// of each describes it as the server holds it, and a row gone ends with its delete. The one
// place that knows where the record is kept.
int changesWithoutRecord(db::Connection &admin, const Desk &desk, const QString &guests, const QString &bookers,
                         QStringList &faults)
{
    const Model &m = desk.model();
    int missing = 0;
    const auto lack = [&](const QString &row, const QString &what) {
        ++missing;
        faults << desk.fault(row, what);
    };
    // The highest id of a row_key marks its latest change, and the join fetches that row. %1 is
    // the table and %2 the people's ids, which tie the feed rows to one desk.
    const QString latest = QStringLiteral(
        "SELECT f.row_key, f.op, f.new_ckomn, f.new_from, f.new_to, f.new_nmest FROM change_feed f "
        "JOIN (SELECT MAX(id) AS id FROM change_feed WHERE tbl = '%1' AND nid IN (%2) GROUP BY row_key) l ON l.id = f.id");
    // The feed's latest row of a stay, or of a line with its beds.
    const auto ending = [](const QVector<QVariant> &row, bool line) {
        return row[1].toString() == QLatin1String("D")
                   ? QStringLiteral("its feed ends with its delete")
                   : QStringLiteral("its feed ends with %1 in %2 from %3 to %4%5")
                         .arg(row[1].toString(), row[2].toString(), TimeFoxMysql(row[3].toDateTime()),
                              TimeFoxMysql(row[4].toDateTime()),
                              line ? QStringLiteral(", %1 beds").arg(row[5].toInt()) : QString());
    };
    QSet<qint64> seen;
    for (const auto &row : rowsOf(admin, latest.arg(QStringLiteral("zasel"), guests))) {
        const qint64 id = row[0].toLongLong();
        seen.insert(id);
        const bool gone = row[1].toString() == QLatin1String("D");
        // A row the desk does not hold must end with its delete. One it holds must not, and has to
        // match in times and room; the guest is copied from the desk's stay, as the feed query
        // does not read it.
        const auto it = m.stays.constFind(id);
        if (it == m.stays.constEnd() ? !gone
                                      : gone || !Stay{it->guest, row[3].toDateTime(), row[4].toDateTime(),
                                                      row[2].toString()}.sameRow(*it))
            lack(stayKey(id), QStringLiteral("the desk holds %1, %2")
                                  .arg(it == m.stays.constEnd() ? QStringLiteral("none") : describe(*it), ending(row, false)));
    }
    // The other direction: a held stay for which the feed had no row at all, which the loop above
    // could not meet.
    for (auto it = m.stays.begin(); it != m.stays.end(); ++it)
        if (!seen.contains(it.key()))
            lack(stayKey(it.key()), QStringLiteral("the desk holds %1, the feed has no row of it").arg(describe(*it)));
    // Stays and lines have separate rowids that can be equal, so ids seen for one must not vouch
    // for the other.
    seen.clear();
    for (const auto &row : rowsOf(admin, latest.arg(QStringLiteral("bronir"), bookers))) {
        const qint64 id = row[0].toLongLong();
        seen.insert(id);
        const bool gone = row[1].toString() == QLatin1String("D");
        const auto it = m.lines.constFind(id);
        // For a line the room and the beds are compared; its dates appear only in the text of the
        // fault.
        if (it == m.lines.constEnd() ? !gone
                                      : gone || row[2].toString() != it->ckomn || row[5].toInt() != it->beds)
            lack(lineKey(id), QStringLiteral("the desk holds %1, %2")
                                  .arg(it == m.lines.constEnd() ? QStringLiteral("none") : describe(*it), ending(row, true)));
    }
    for (auto it = m.lines.begin(); it != m.lines.end(); ++it)
        if (!seen.contains(it.key()))
            lack(lineKey(it.key()), QStringLiteral("the desk holds %1, the feed has no row of it").arg(describe(*it)));
    return missing;
}

// The journal of changes of every stay and booking line the desk stored: the latest row of
// each that the desk's session wrote is not a delete while the row is held, and is one once
// it is gone (the server writes it in the transaction of the change).
int changesWithoutJournal(db::Connection &admin, const Desk &desk, QStringList &faults)
{
    const Model &m = desk.model();
    // Limited to this workstation's rows, so the latest one here is the latest the desk itself
    // wrote, whatever other sessions did to the row.
    const QString latest = QStringLiteral(
        "SELECT j.row_key, j.op FROM journal j JOIN (SELECT MAX(id) AS id FROM journal "
        "WHERE tbl = ? AND workstation = ? GROUP BY row_key) l ON l.id = j.id");
    const auto unmatched = [&](const char *table, const QList<qint64> &held, QString (*key)(qint64)) {
        // By row id, whether the desk's latest journal row is a delete.
        QHash<qint64, bool> gone;
        for (const auto &row : rowsOf(admin, latest, {Param::text(QLatin1String(table)),
                                                      Param::text(identity(desk.index()))}))
            gone.insert(row[0].toLongLong(), row[1].toString() == QLatin1String("D"));
        int n = 0;
        // The default of true treats a row without any journal entry like one that ends with a
        // delete: both are faults, and contains() only picks the wording.
        for (qint64 id : held)
            if (gone.value(id, true)) {
                ++n;
                faults << desk.fault(key(id), gone.contains(id) ? QStringLiteral("the desk holds it, its journal ends with its delete")
                                                                 : QStringLiteral("the desk holds it, the journal has no row of it"));
            }
        // The reverse: a row the desk no longer holds, whose journal ends with something other
        // than a delete.
        for (auto it = gone.begin(); it != gone.end(); ++it)
            if (!it.value() && !held.contains(it.key())) {
                ++n;
                faults << desk.fault(key(it.key()), QStringLiteral("the desk holds none, its journal ends with a change"));
            }
        return n;
    };
    // The table name selects the journal rows and the key function names the row as note() did, so
    // the fault can list its calls.
    return unmatched("zasel", m.stays.keys(), stayKey) + unmatched("bronir", m.lines.keys(), lineKey);
}

// The desk's rows on the server against what it knows it stored: lost (missing or
// different) and extra rows, each named in the faults.
void compareRows(db::Connection &admin, const Desk &desk, Figures &f)
{
    const Model &m = desk.model();
    const QVector<qint64> &guests = desk.guests();
    const QVector<qint64> &bookers = desk.bookers();
    const auto lost = [&](const QString &row, const QString &what) {
        ++f.lostRows;
        f.faults << desk.fault(row, what);
    };
    const auto extra = [&](const QString &row, const QString &found) {
        ++f.extraRows;
        f.faults << desk.unexplained(row, found);
    };
    // Each row the desk holds against the server's row of the same key.
    const auto compare = [&](const auto &held, const auto &found, auto same, QString (*key)(qint64)) {
        for (auto it = held.begin(); it != held.end(); ++it) {
            const auto there = found.constFind(it.key());
            if (there == found.constEnd())
                lost(key(it.key()), QStringLiteral("the desk holds %1, the server none").arg(describe(*it)));
            else if (!same(*there, *it))
                lost(key(it.key()), QStringLiteral("the desk holds %1, the server %2").arg(describe(*it), describe(*there)));
        }
        for (auto it = found.begin(); it != found.end(); ++it)
            if (!held.contains(it.key()))
                extra(key(it.key()), QStringLiteral("the server holds ") + describe(*it));
    };
    // (Keys the fixture made, not outside input.)
    QMap<qint64, Line> lines;
    // Selected by the desk's own bookers and not by known rowids, so that rows it never heard of
    // turn up as well.
    for (const auto &row : rowsOf(admin, QStringLiteral("SELECT rowid, nid, ddn, ddk, nmest, ckomn FROM bronir WHERE nid IN (%1)")
                                          .arg(idList(bookers))))
        lines.insert(row[0].toLongLong(), Line{row[1].toLongLong(), row[2].toDate(), row[3].toDate(), row[4].toInt(),
                                               row[5].toString()});
    compare(m.lines, lines, [](const Line &a, const Line &b) { return a == b; }, lineKey);

    QMap<qint64, Stay> stays;
    for (const auto &row : rowsOf(admin, QStringLiteral("SELECT rowid, nid, ttz, ttv, ckomn FROM zasel WHERE nid IN (%1)")
                                          .arg(idList(guests))))
        stays.insert(row[0].toLongLong(), Stay{row[1].toLongLong(), row[2].toDateTime(), row[3].toDateTime(),
                                               row[4].toString()});
    compare(m.stays, stays, [](const Stay &a, const Stay &b) { return a.sameRow(b); }, stayKey);

    // Grouped by nid and not by number, so two vouchers with one number come as two rows and the
    // second is reported.
    const auto vouchers = admin.exec(QStringLiteral("SELECT p.cnomer, COUNT(l.nidchel) AS links FROM putevki p "
                                                    "LEFT JOIN ludiput l ON l.nidput = p.nid WHERE p.cnomer LIKE ? "
                                                    "GROUP BY p.nid"),
                                     {Param::text(db::prefixPattern(deskPrefix(desk.index())))});
    QMap<QString, int> links;
    for (const auto &row : vouchers.first().rows) {
        if (links.contains(row[0].toString()))
            extra(voucherKey(row[0].toString()), QStringLiteral("the server holds it twice"));
        links[row[0].toString()] = row[1].toInt();
    }
    // The default of -1 keeps a missing voucher apart from one that is there with 0 links, as no
    // set of guests has that size.
    for (auto it = m.vouchers.begin(); it != m.vouchers.end(); ++it)
        if (links.value(it.key(), -1) != it->guests.size())
            lost(voucherKey(it.key()), QStringLiteral("the desk holds it with %1 guests, the server %2")
                                           .arg(it->guests.size())
                                           .arg(links.contains(it.key()) ? QStringLiteral("with %1").arg(links.value(it.key()))
                                                                         : QStringLiteral("none")));
    for (auto it = links.begin(); it != links.end(); ++it)
        if (!m.vouchers.contains(it.key()))
            extra(voucherKey(it.key()), QStringLiteral("the server holds it with %1 guests").arg(*it));

    for (const auto &row : rowsOf(admin, QStringLiteral("SELECT nid, COUNT(*) AS n FROM priot WHERE nid IN (%1) GROUP BY nid")
                                          .arg(idList(guests)))) {
        // A guest for whom the desk made no voucher is not in the map and gives 0, so any arrival
        // of his is extra. The difference is counted in full: 1 expected and 3 held are 2 extra
        // rows.
        const int expected = m.arrivals.value(row[0].toLongLong());
        const int held = row[1].toInt();
        if (held == expected)
            continue;
        const QString what = QStringLiteral("the desk made %1 arrivals of the guest, the server holds %2").arg(expected).arg(held);
        if (held > expected) {
            f.extraRows += held - expected;
            f.faults << desk.unexplained(guestKey(row[0].toLongLong()), what);
        } else {
            f.lostRows += expected - held;
            f.faults << desk.fault(guestKey(row[0].toLongLong()), what);
        }
    }
    // Only the last note of a guest is compared, as each save replaces the one before.
    for (auto it = m.notes.begin(); it != m.notes.end(); ++it) {
        const QString held = admin.exec(QStringLiteral("SELECT prim FROM ludi WHERE nid = ?"), {Param::integer(it.key())})
                                 .first()
                                 .value(0, "prim")
                                 .toString();
        if (held != *it)
            lost(guestKey(it.key()), QStringLiteral("the desk saved the note \"%1\", the server holds \"%2\"").arg(*it, held));
    }
    f.withoutRecord += changesWithoutRecord(admin, desk, idList(guests), idList(bookers), f.faults);
    f.withoutJournal += changesWithoutJournal(admin, desk, f.faults);
}

// Plain single-row transactions on the same connections: the yardstick of the calls' rate.
double plainRate(const Options &options)
{
    const int each = options.plainEach > 0 ? options.plainEach : options.callsEach;
    // One place more than there are threads, for this function itself: the clock starts when all
    // have connected.
    std::latch start(options.desks + 1);
    std::vector<std::thread> threads;
    std::atomic<int> done{0};
    // `d` is captured by value because the loop changes it while the threads run; what is captured
    // by reference lives until they are joined below.
    for (int d = 0; d < options.desks; ++d)
        threads.emplace_back([&, d] {
            auto c = db::Connection::open(options.servers[d % options.servers.size()]);
            start.arrive_and_wait();
            // A thread without a connection still passes the latch above and then inserts nothing,
            // so it lowers the rate instead of blocking the others.
            for (int i = 0; c && i < each; ++i)
                if (c->tryExec(QStringLiteral("INSERT INTO loadplain (desk, n) VALUES (?, ?)"),
                               {Param::integer(d), Param::integer(i)}).ok)
                    ++done;
        });
    QElapsedTimer timer;
    start.arrive_and_wait();
    timer.start();
    for (auto &t : threads)
        t.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return seconds > 0 ? done / seconds : 0;
}

} // namespace

// One line for a figure, then the first lines of the two lists; the faults come from both the
// desks' own notes and the later checks.
QString Figures::report() const
{
    const QList<std::pair<const char *, QString>> rows = {
        {"calls made", QString::number(calls)},
        {"stored / refused / forced", QStringLiteral("%1 / %2 / %3").arg(stored).arg(refused).arg(forced)},
        {"answers lost / found stored", QStringLiteral("%1 / %2").arg(answersLost).arg(settledStored)},
        {"half-written changes", QString::number(halfWritten)},
        {"lost or changed rows", QString::number(lostRows)},
        {"duplicated or left-over rows", QString::number(extraRows)},
        {"over-filled room-days (unforced)", QString::number(overfilledDays)},
        {"changes without their feed record", QString::number(withoutRecord)},
        {"changes without their journal row", QString::number(withoutJournal)},
        {"deadlocks / lock waits at a desk", QString::number(deadlocks)},
        {"other errors at a desk", QString::number(otherErrors)},
        {"connection errors at a desk", QString::number(connectionErrors)},
        {"desks failed over", QString::number(failedOver)},
        {"calls per second", QString::number(callsPerSecond(), 'f', 0)},
        {"plain transactions per second", QString::number(plainPerSecond, 'f', 0)},
        {"ratio", QString::number(ratio(), 'f', 2)},
    };
    QString text;
    // The width of -34 pads the names on the right, so the values stand in one column.
    for (const auto &[name, value] : rows)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(name), -34).arg(value);
    // The first lines of a list under its title (a run with server kills loses a hundred answers).
    const auto list = [&](const char *title, const QStringList &lines) {
        // Of 25 lines the first 20 are printed, followed by "and 5 more"; an empty list leaves out
        // its title too.
        constexpr int shown = 20;
        if (!lines.isEmpty())
            text += QStringLiteral("  %1:\n").arg(QLatin1String(title));
        for (const QString &line : lines.mid(0, shown))
            text += QStringLiteral("    ") + line + u'\n';
        if (lines.size() > shown)
            text += QStringLiteral("    and %1 more\n").arg(lines.size() - shown);
    };
    list("the rows behind the faults", faults);
    list("the answers lost", settlements);
    return text;
}

// Refusals, forced stays, lost answers, connection errors and changes of server are normal events
// of a run and do not count against it. A deadlock or another error that reached a desk does.
bool Figures::sound() const
{
    return halfWritten == 0 && lostRows == 0 && extraRows == 0 && overfilledDays == 0 && withoutRecord == 0 &&
           withoutJournal == 0 && deadlocks == 0 && otherErrors == 0;
}

Load::Load(Options options) : m_options(std::move(options)) {}

// Defined here because destroying the unique_ptrs to Desk needs the complete class, which only
// this source file has.
Load::~Load() = default;

// Run once before the first round, as its plain INSERTs and CREATE TABLE would meet their own rows
// a second time. The && chains stop at the first failure, and false means that no round should be
// started.
bool Load::prepare(db::Connection &admin, const QString &deskAccount)
{
    // IGNORE lets a building that is already there stand, while the rooms below have to be new.
    bool ok = admin.exec(QStringLiteral("INSERT IGNORE INTO korpstat (ckorp, netag) VALUES (?, 1)"), {Param::text(kBuilding)}).ok;
    // Rooms lie in one row, 24 apart: index 0 is at x = 1 and index 1 at x = 25. The quiet rooms
    // go on counting after the crowded ones, so no two share a place.
    const auto place = [&](const QString &room, int beds, int i) {
        return admin.exec(QStringLiteral("INSERT INTO korpus (ckorp, ckomn, netag, x, y, nmest, nkateg) "
                                         "VALUES (?, ?, 1, ?, 193, ?, 1)"),
                          {Param::text(kBuilding), Param::text(room), Param::integer(1 + 24 * i), Param::integer(beds)})
            .ok;
    };
    for (int i = 0; i < m_options.crowdedRooms; ++i)
        ok = ok && place(crowdedRoom(i), crowdedBeds(i), i);
    for (int i = 0; i < m_options.quietRooms; ++i)
        ok = ok && place(quietRoom(i), 2, m_options.crowdedRooms + i);
    ok = ok && admin.exec(QStringLiteral("INSERT INTO tip (ctip) VALUES (?)"), {Param::text(kLoadType)}).ok;
    // The desks use the hours the site's own table gives, so their vouchers and board changes
    // agree with the server's settings.
    const auto hours = admin.exec(QStringLiteral("SELECT calchourz, calchourv FROM `const` ORDER BY id LIMIT 1"));
    m_calchourz = hours.first().value(0, "calchourz").toString();
    m_calchourv = hours.first().value(0, "calchourv").toString();
    // The key is read back by name, and the highest one is the row just added if the name was
    // there before. NULL from MAX() turns into 0, which the test below rejects.
    m_voucherType = admin.exec(QStringLiteral("SELECT MAX(nkod) AS n FROM tip WHERE ctip = ?"), {Param::text(kLoadType)})
                        .first().value(0, "n").toLongLong();
    // Made here as administrator; the desks' account needs the grant because plainRate() inserts
    // over connections like theirs. An account cannot be a statement parameter, so it is put into
    // the text.
    return ok && hours.ok && m_voucherType > 0 &&
           admin.exec(QStringLiteral("CREATE TABLE loadplain (id INT AUTO_INCREMENT PRIMARY KEY, desk INT, n INT)")).ok &&
           admin.exec(QStringLiteral("GRANT INSERT ON loadplain TO %1").arg(deskAccount)).ok;
}

void Load::finish(db::Connection &admin, const QString &deskAccount)
{
    // In MySQL a privilege on a table outlasts the table, so dropping it alone would leave the
    // grant behind.
    admin.exec(QStringLiteral("REVOKE INSERT ON loadplain FROM %1").arg(deskAccount));
    admin.exec(QStringLiteral("DROP TABLE loadplain"));
}

// The round's new desks, each with guests and bookers of its own.
bool Load::addDesks(db::Connection &admin)
{
    // The options go in as the Load's member, not a local copy, because the desks keep a reference
    // to them.
    const Setting setting{m_options, m_calchourz, m_calchourv, m_voucherType};
    // Numbering goes on from the desks already there: with 4 in a round, the second round has 4 to
    // 7, so names, guests and voucher numbers do not meet those of the first.
    const int first = int(m_desks.size());
    for (int d = first; d < first + m_options.desks; ++d) {
        // The desk's name in capitals is the surname of all its people, and the ids are read back
        // by it below.
        const Param name = Param::text(identity(d).toUpper());
        bool ok = true;
        for (int g = 0; ok && g < kGuestsEach; ++g)
            ok = admin.exec(QStringLiteral("INSERT INTO ludi (cfam, cimya, cotch) VALUES (?, 'ГОСТЬ', ?)"),
                            {name, Param::text(QString::number(g))}).ok;
        for (int b = 0; ok && b < kBookersEach; ++b)
            ok = admin.exec(QStringLiteral("INSERT INTO ktobron (cfam, cimya, cotch) VALUES (?, 'ЗАКАЗЧИК', ?)"),
                            {name, Param::text(QString::number(b))}).ok;
        QVector<qint64> guests, bookers;
        for (const auto &row : rowsOf(admin, QStringLiteral("SELECT nid FROM ludi WHERE cfam = ? ORDER BY nid"), {name}))
            guests << row[0].toLongLong();
        for (const auto &row : rowsOf(admin, QStringLiteral("SELECT nid FROM ktobron WHERE cfam = ? ORDER BY nid"), {name}))
            bookers << row[0].toLongLong();
        // More rows than were inserted would mean that others bear the same surname; their stays
        // would be taken for the desk's, so the round is given up.
        if (!ok || guests.size() != kGuestsEach || bookers.size() != kBookersEach)
            return false;
        m_desks.push_back(std::make_unique<Desk>(setting, d, guests, bookers));
    }
    return true;
}

// One round: new desks work, their figures are summed, then the server is checked with the
// administrator's connection. The checks come after all joins, since they read the models and
// expect a server at rest.
Figures Load::run(db::Connection &admin, const During &during)
{
    Figures f;
    // Where this round's desks begin; the earlier ones stay in the vector for the checks.
    const size_t first = m_desks.size();
    if (!addDesks(admin)) {
        ++f.otherErrors;
        return f;
    }

    Progress progress;
    std::latch start(m_options.desks + 1);
    std::vector<std::thread> threads;
    // The desk is captured as a pointer by value, while the latch and the progress are shared by
    // reference and outlive the threads, which are joined below.
    for (size_t d = first; d < m_desks.size(); ++d)
        threads.emplace_back([&start, &progress, desk = m_desks[d].get()] { desk->work(start, progress); });
    // The last place of the latch is the load's, so connecting is not part of the measured time,
    // even for a slow desk.
    start.arrive_and_wait();
    QElapsedTimer timer;
    timer.start();
    std::thread side;
    // Runs beside the desks in a thread of its own and sees their progress, for whatever the
    // caller wants to do to the servers meanwhile.
    if (during)
        side = std::thread([&] { during(progress); });
    for (auto &t : threads)
        t.join();
    // Taken before the side thread is joined, so its ending does not lower the rate of calls.
    f.seconds = timer.nsecsElapsed() / 1e9;
    // Has to come before the join: a callback that works until `done` is set would otherwise never
    // end.
    progress.done = true;
    if (side.joinable())
        side.join();

    // This round's desks only, as the counts of the earlier ones went into the figures of their
    // own rounds.
    for (size_t d = first; d < m_desks.size(); ++d) {
        const Figures &g = m_desks[d]->figures;
        f.calls += g.calls;
        f.stored += g.stored;
        f.refused += g.refused;
        f.forced += g.forced;
        f.answersLost += g.answersLost;
        f.settledStored += g.settledStored;
        f.halfWritten += g.halfWritten;
        f.lostRows += g.lostRows;
        f.withoutRecord += g.withoutRecord;
        f.withoutJournal += g.withoutJournal;
        f.deadlocks += g.deadlocks;
        f.otherErrors += g.otherErrors;
        f.connectionErrors += g.connectionErrors;
        f.failedOver += g.failedOver;
        f.faults += g.faults;
        f.settlements += g.settlements;
    }
    // The admin connection may have lost the server under the kills: it opens again itself.
    admin.tryExec(QStringLiteral("SELECT 1"));
    // All desks, the earlier rounds' too: what they stored has to be still there, untouched by the
    // new load.
    for (const auto &desk : m_desks)
        compareRows(admin, *desk, f);
    f.overfilledDays = unexplainedOverfills(admin, m_options, m_desks);
    // Measured last, when the desks have finished and the checks are done, so the plain inserts do
    // not compete with them.
    f.plainPerSecond = plainRate(m_options);
    return f;
}

} // namespace loadcheck
