#pragma once
// The stays of the check-in window without any window: the defaults of a new stay, the
// checks and server calls that store and delete a stay (zaseltr_logged, editzaseltr_logged
// and the delete of zasel, each with its change-log rows), the over-fill question, and the
// rule that fills a stay from a pointer press on a room and day. Moving a guest is in
// class/checkinmove.
//
// Every stored change of who is in which room is answered as the chessboard's cell changes
// of its occupied beds, which the window announces in one go; the change-log rows of those
// cells were stored with the change, all of them or none.

#include "core/chessboard.h"
#include "core/saveanswer.h"
#include "core/rowset.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace stays {

inline const QString kIncomplete = QStringLiteral("Недостаточно введенных данных!");
inline const QString kOutOfOrder = QStringLiteral("Неверное время заселения/выселения");
inline const QString kOverfill =
    QStringLiteral("Номер будет переполнен. Вы действительно хотите поселить туда человека?");
inline const QString kDeleteQuestion = QStringLiteral("Действительно удалить заселение?");
inline const QString kFromBooking = QStringLiteral("Занести данные из бронирования?");

// Occupied beds of a room changed by `delta` over [ttz, ttv], the first day considered d0
// (the date of ttz).
CellChange occupiedChange(const QVariant &ckorp, const QVariant &ckomn, int delta, const QDateTime &ttz,
                              const QDateTime &ttv);

// A new stay (the current row of curzasel): checked in now; the building and room from the
// hand-over row of the chessboard when it holds one, which is then emptied; checked out at
// the latest departure among the guest's vouchers (the seen rows of `vouchers`), or not
// at all when there is none.
void startNewStay(RowSet &curzasel, RowSet &curnewzasel, const RowSet &vouchers, const QDateTime &now);
// The building and room of the cancelled booking's hand-over row (blank when it is empty).
void takeBookedRoom(RowSet &curzasel, const RowSet &curbronzasel);

// The checks made before the current stay row is sent: its own (a failed one shows its
// message, title "Внимание!"), then the connection. Invalid or Failed when one of them
// stops it; nothing when it may be sent. Its room is judged by the procedure.
std::optional<SaveAnswer> stayStopped(db::Connection *connection, const RowSet &curzasel);

// One of the stay procedures (answer otkat, neperesek, lid) for the current row of
// `curzasel`, called as `sql` with `values`, the force flag and, when given, the change-log
// rows `log` last: first with 0; when the room would be over-filled, the over-fill question
// and, on OK, again with 1. The cause of a rollback goes to ErrLog. Stored gives the id of
// the answer that stored the stay; Invalid a room the building does not hold (the row is
// mended); Refused another rollback or a declined question; Failed a statement or an answer
// that could not be read.
SaveAnswer callConfirmingOverfill(db::Connection *connection, const QString &sql, const db::Params &values,
                                  const RowSet &curzasel, qint64 *lid,
                                  const std::optional<db::Param> &log = std::nullopt);

// Saving the current stay row: the checks, then zaseltr_logged for a new stay (guest
// `guest`) or editzaseltr_logged for a changed one, with the change-log rows of the open
// chessboards. Stored: the row carries the stay id of the answer that stored it and the
// guest, and `changes` holds the stored stay taken off (when it was changed) and the stay
// as stored put on. Otherwise nothing is stored and nothing changes.
SaveAnswer storeStay(db::Connection *connection, RowSet &curzasel, bool adding, const QVariant &guest,
                     QVector<CellChange> *changes);

// The delete of a stored stay, `off` its beds taken off, with the change-log rows of the
// open chessboards in the same transaction; false (nothing stored) when a statement failed.
bool deleteStay(db::Connection *connection, qint64 stayId, const CellChange &off);
// The stay of the current row, as it is now, taken off its room.
CellChange currentStayOff(const RowSet &curzasel);

// A pointer press on a room and day while a stay row is current: the check-in (the day at
// the check-in hour) when it has none, else the check-out (the next day at the check-out
// hour) when it has none; the building and room too while the row is being edited. Returns
// the field written: the moment's, else the room's, empty when nothing changed.
QString fillFromCell(RowSet &curzasel, bool editing, const QString &ckorp, const QString &ckomn, const QDate &day);

// The building and room codes of the current row without surrounding blanks, as stored;
// a code as it is sent.
void trimRoom(RowSet &curzasel);
db::Param roomCode(const QVariant &value);

} // namespace stays
