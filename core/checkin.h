#pragma once
// The check-in window's data, without any window: its local tables (the guests and their
// vouchers, actual arrivals and departures and stays, and the dictionaries), the reads that
// fill them, the guest's checks and the statements that store, delete and correct a guest
// and an arrival/departure period. The voucher and stay statements sit beside these.

#include "core/rowset.h"
#include "core/gateway.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// The local tables of one check-in window. The three child tables hold rows of the listed
// guests (`lnid`); the window filters them to the current guest.
struct CheckinTables {
    CheckinTables();

    RowSet curludi;  // lnid and the nineteen guest columns
    RowSet curput;   // lnid, pnid and the voucher columns
    RowSet curpo;    // lnid, ponid, ttpf, ttof
    RowSet curzasel; // lnid, znid, ttz, ckorp, ckomn, ttv

    // Dictionaries: name and code, by name; the voucher types ctip, nkod by ctip.
    RowSet tempdiagnose;
    RowSet tempsoc;
    RowSet templpu;
    RowSet curtipus;
};

// The guest columns of the table ludi, in its order.
const QStringList &guestColumns();

// A guest delete_ludi kept because `rows` vouchers, arrivals and stays are still theirs.
QString guestKeptText(qint64 rows);
inline const QString kPeriodGone =
    QStringLiteral("Приезд/отъезд не найден: его удалили на другом рабочем месте.");

class Checkin {
public:
    explicit Checkin(db::Connection *connection) : m_connection(connection) {}

    // The four dictionaries; false when a statement failed.
    bool readDictionaries(CheckinTables &t);
    // The guests in a room at a moment: those whose stay there, actual arrival/departure
    // period and voucher all include the moment, with only those rows as their children.
    // Each guest, voucher, period and stay once.
    bool readRoom(CheckinTables &t, const QString &ckorp, const QString &ckomn, const QDateTime &moment);
    // One guest (none for 0) and all of the guest's child rows.
    bool readGuest(CheckinTables &t, qint64 guestId);
    // Every child row of the guests, whatever their dates, in place of the child tables' rows.
    bool readChildren(CheckinTables &t, const QVector<qint64> &guestIds);

    // Saving a guest. The row's names are trimmed and upper-cased first; nothing is sent and
    // false is returned when a required value is missing.
    static bool guestComplete(const RowSet &curludi);
    static void tidyNames(RowSet &curludi);
    // A date field's text as the clerk left it: blank, or a whole date. A date that is none
    // (31 February) is shown to the clerk rather than stored as no date.
    static bool dateTextReadable(const QString &text);
    // The nineteen values sent for the current guest row: texts trimmed, optional values
    // that are empty (a clear flag and a 0 among them) as NULL.
    static db::Params guestParams(const RowSet &curludi);
    // A new guest: its id, nullopt when the server gave none.
    std::optional<qint64> insertGuest(const db::Params &values);
    // An existing guest: true when stored, false when the guest is no longer on the server
    // (removed at another desk), nullopt when the statement failed.
    std::optional<bool> updateGuest(qint64 guestId, const db::Params &values);
    // The server deletes a guest only without child rows: true deleted, false kept (told
    // with guestKeptText), nullopt when the statement failed or gave no answer.
    std::optional<bool> deleteGuest(qint64 guestId);

    // Arrival/departure periods.
    enum class PeriodCheck { Complete, Missing, Reversed };
    static PeriodCheck checkPeriod(const QVariant &ttpf, const QVariant &ttof);
    // True when the server stored the change, false when it refused (its cause told);
    // nullopt on failure.
    std::optional<bool> editPeriod(qint64 periodId, const QDateTime &ttpf, const QDateTime &ttof);
    // False when the statement failed; a row another desk removed first is told with
    // kPeriodGone and counts as deleted.
    bool deletePeriod(qint64 periodId);

private:
    db::Connection *m_connection;
};

// The guest search: parts of the names, a building and room of any stay, a voucher number.
struct GuestSearch {
    QString cfam, cimya, cotch, ckorp, ckomn, cnomer;
};
// One row per guest and combination of voucher and stay: lnid, the names, ddr, addrstr,
// mrstr and the voucher's cnomer, ddp, ddo. Each value is trimmed, upper-cased and matched
// anywhere in the text; a guest without stay or voucher matches any building, room or
// voucher number. Nullopt when the statement failed.
std::optional<db::ResultSet> searchGuests(db::Connection &connection, const GuestSearch &values);
