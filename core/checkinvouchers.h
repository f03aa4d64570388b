#pragma once
// The guest vouchers of the check-in window, without any window: a new row (a new voucher
// or an existing one attached), the times that follow the dates, the checks of a Save, the
// server calls that create, attach, change and remove a voucher, and the stay that the
// server asks for after a new or attached voucher.

#include "core/rowset.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace checkinvouchers {

inline const QString kNewOrExisting = QStringLiteral("Создать новую путевку?");
inline const QString kNewOrExistingTitle = QStringLiteral("Новая или существующая путевка");
inline const QString kIncomplete = QStringLiteral("Недостаточно введенных данных.");
inline const QString kOutOfOrder = QStringLiteral("Неверное время путевки.");
inline const QString kListTitle = QStringLiteral("Путевки");
// The server stored nothing: the guest or the voucher was removed at another desk.
inline const QString kVoucherKept =
    QStringLiteral("Путевка не удалена: у отдыхающего ее уже нет (ее сняли на другом рабочем месте).");
inline const QString kNotStored = QStringLiteral("Путевка не сохранена: отдыхающий или путевка уже удалены.");

// What a row being added is: a voucher created for the guest, or an existing voucher
// linked to the guest as well. None outside adding.
enum class Mark { None, NewVoucher, ExistingVoucher };

// A new voucher in the current row of curput: arrival date today, coupon set.
void startNew(RowSet &curput, const QDate &today);

// Every voucher with each of its guests, for attaching: pnid, cnomer, ddp, ddo, ttp, tto,
// ntip, lotrtalon, price, cfam, cimya, cotch, by ttp and voucher. Nullopt when the statement
// failed.
std::optional<db::ResultSet> existingVouchers(db::Connection &connection);
// The list as the record list view shows it, with Russian headings.
ListTable existingList(const db::ResultSet &vouchers);
// The chosen voucher's id and values in the current row of curput (none for a row outside
// the list).
void takeExisting(RowSet &curput, const db::ResultSet &vouchers, int row);

// The times that follow the dates: ttp the arrival date at the check-in hour, tto the day
// after the departure date at the check-out hour; an empty date empties its time.
void arrivalDateLeft(RowSet &curput);
void departureDateLeft(RowSet &curput);

enum class Check { Complete, Missing, OutOfOrder };
// Missing: number, a date, a time, the type or the price empty (a 0 among them), or the
// coupon flag NULL. OutOfOrder: departure date or time before arrival.
Check check(const RowSet &curput);

// What the server asks the window to do with the guest's stays after a voucher Save:
// nothing (an edit), start a new stay, or change the stay `stayId` to the times ttz, ttv;
// or it stored nothing at all (the guest or the voucher is gone).
struct StayInstruction {
    enum class Kind { Nothing, NewStay, EditStay, NotStored };
    Kind kind = Kind::Nothing;
    qint64 stayId = 0;
    QDateTime ttz;
    QDateTime ttv;
    QString refusal; // NotStored: the server's line for the clerk (kNotStored when it gave none)
};
// Reads the answer row of newputzaseltr or existputzaseltr.
StayInstruction readInstruction(const db::ResultSet &answer);

// Procedure newputzaseltr with the current row's values; nullopt when the call failed.
std::optional<StayInstruction> createVoucher(db::Connection &connection, qint64 guestId, const RowSet &curput);
// Procedure existputzaseltr: only the guest and the voucher go to the server.
std::optional<StayInstruction> attachVoucher(db::Connection &connection, qint64 guestId, qint64 voucherId);
// Procedure editputtr with the current row's values; false when the call failed.
bool editVoucher(db::Connection &connection, const RowSet &curput);

enum class Removal { Removed, Kept, Failed };
// Procedure deleteputtr: Removed when the server took the voucher from the guest; a voucher
// kept (the guest no longer held it) is told with kVoucherKept.
Removal removeVoucher(db::Connection &connection, qint64 voucherId, qint64 guestId);

} // namespace checkinvouchers
