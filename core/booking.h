#pragma once
// Bookings without any window: the bookers and booking lines the booking window works on
// (curktobron, curbronir), the statements that load them, the checks and server calls that
// save a booker or a line, delete a booker and cancel beds of a line, the rules that fill a
// line from a pointer press on a room and day, and the booker search.
//
// Every accepted change of booked beds is answered as a BookedChange, which the window
// hands to the open chessboard's cell update.

#include "core/chessboard.h"
#include "core/dialogs.h"
#include "core/saveanswer.h"
#include "core/rowset.h"
#include "core/gateway.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace booking {

inline const QString kBookerIncomplete = QStringLiteral("Не все данные заполнены.");
inline const QString kLineIncomplete = QStringLiteral("Недостаточно введенных данных.");
inline const QString kLineOutOfOrder = QStringLiteral("Неверное время бронирования.");
inline const QString kCancelQuestion = QStringLiteral("Действительно снять бронирование?");
inline const QString kCancelPrompt = QStringLiteral("Сколько мест?");
inline const QString kCancelTitle = QStringLiteral("Количество мест для снятия бронирования");
inline const QString kNotFound = QStringLiteral("Поиск неудачный");
inline const QString kBookerGone = QStringLiteral("Бронировавший не найден: его удалили на другом рабочем месте.");
inline const QString kLineGone = QStringLiteral("Строка брони не найдена: её удалили на другом рабочем месте.");
// A booker kept by delete_ktobron because lines are still booked for them.
QString bookerKeptText(qint64 lines);

// The bookers: nid, cfam, cimya, cotch, ddr.
RowSet bookersTable();
// The booking lines: rowid, nid, ddub, ddn, ddk, ttn, ttk, ckorp, ckomn, nmest, ddso, ddo.
RowSet linesTable();

// The moment the window is opened for: the date at the time of day "HH:MM:SS" (midnight
// when the text is no time).
QDateTime openingMoment(const QDate &day, const QString &time);

// The lines of a room (codes trimmed) that end after `after`, with their bookers: a booker
// once per line found, ordered by booker; the lines by booker and start. False when the
// statement failed (both tables are then empty).
bool loadRoom(db::Connection *connection, const QString &ckorp, const QString &ckomn, const QDateTime &after,
              RowSet &bookers, RowSet &lines);
// One booker and all of their lines; id 0 (nothing chosen) gives both tables empty.
bool loadBooker(db::Connection *connection, qint64 nid, RowSet &bookers, RowSet &lines);

// Shows only the lines of the booker `nid`.
void filterToBooker(RowSet &lines, const QVariant &nid);

// Booked beds of a room changed by `beds` over [ttn, ttk], the first day considered d0.
struct BookedChange {
    QString ckorp;
    QString ckomn;
    int beds = 0;
    QDate d0;
    QDateTime ttn;
    QDateTime ttk;
};

// The chessboard's cell changes of booked beds.
QVector<CellChange> bookedCells(const QVector<BookedChange> &changes);

// Saving the current booker: the completeness check (its message shown, Invalid), names
// trimmed and upper-cased, then procedure ktobron for a new booker (the answer's id kept
// in nid) or the update of a changed one. A booker removed at another desk meanwhile is
// Refused with kBookerGone shown.
SaveAnswer storeBooker(db::Connection *connection, RowSet &bookers);

enum class DeleteAnswer { Deleted, Kept, Failed };
// Procedure delete_ktobron: Deleted only when the server deleted the booker; a booker kept
// is told with bookerKeptText.
DeleteAnswer deleteBooker(db::Connection *connection, qint64 nid);

// A new line: today's booking date and 1 bed; the start date, start moment, building and
// room from the pre-fill row when it holds one. The pre-fill row is emptied in every case.
void startNewLine(RowSet &lines, RowSet &prefill, const QDate &today);

// The moments that follow the dates: ttn the start date at the check-in hour, ttk the day
// after the end date at the check-out hour.
void startDateLeft(RowSet &lines);
void endDateLeft(RowSet &lines);

// Saving the current line of booker `booker`: the checks (their message shown, Invalid),
// then bronirtr_logged for a new line or edit_bronirtr_logged for a changed one, with the
// change-log rows of the open chessboards. Stored: the line carries its booker, its id and
// the booking date and moments the server stored, and `changes` the booked beds to take off
// the old room and put on the new one. Refused: the server stored nothing and its cause was
// told (the room would be over-full, the booker is gone, ...); a room the building does not
// hold, and a changed line that another desk removed meanwhile, are Invalid after their
// cause, so that the line stays in editing.
SaveAnswer storeLine(db::Connection *connection, RowSet &lines, const QVariant &booker,
                     QVector<BookedChange> *changes);

// The count of beds to cancel read from the input box's answer: a whole number of beds,
// at most `beds`. Cancel, an empty answer and anything that is not a whole number of zero
// or more (a fraction, a negative number, text) give 0.
int cancelCount(const std::optional<QString> &answer, int beds);

// Cancels `count` beds of the current line of the current booker: procedure
// _bronirtr_logged with the change-log rows of the open chessboards, then the booker and
// room are handed over in `handover`, the line loses the beds or
// goes, and a booker left without lines in the window goes with their last line. False,
// with nothing changed, when the server call failed. `change` gets the beds taken off.
bool cancelBeds(db::Connection *connection, RowSet &bookers, RowSet &lines, int count, RowSet &handover,
                BookedChange *change);

// A pointer press on a room and day while a line is current: the start date (and moment)
// when it has none, else the end date (and moment) when it has none; the building and
// room too while the line is being edited. Returns the field written: the date's, else the
// room's, empty when nothing changed.
QString fillFromCell(RowSet &lines, bool editing, const QString &ckorp, const QString &ckomn, const QDate &day);

// What the search dialog was given: names matched by their beginning, building and room
// by containment; each input trimmed and upper-cased, an empty one matching everything.
struct SearchInput {
    QString cfam;
    QString cimya;
    QString cotch;
    QString ckorp;
    QString ckomn;
};
// Bookers with each of their lines (bookers without lines once): nid, cfam, cimya, cotch,
// ddr, ckorp, ckomn, ddn, ddk. Nothing when the statement failed.
std::optional<db::ResultSet> findBookers(db::Connection *connection, const SearchInput &input);
// The found rows as the record list view shows them, under Russian headings.
ListTable bookerList(const db::ResultSet &found);
// "Найти": the found rows in the record list view and the id of the row chosen; with no
// row "Поиск неудачный" and 0; nothing when the server did not answer.
std::optional<qint64> searchBooker(db::Connection *connection, const SearchInput &input);

} // namespace booking
