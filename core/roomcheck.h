#pragma once
// The refusal of a booking line, a stay or a move whose room the building does not hold: the
// procedure judges the room before any capacity, so a mistyped "1O1" or "999" is told as
// such and never judged as a full room, and the window keeps the row in editing to mend it.
// And the fill both windows make from a press on a room and day of the chessboard.

#include "core/gateway.h"

#include <QDate>
#include <QString>
#include <QVariant>

class RowSet;

namespace rooms {

// "Нет комнаты 999 в корпусе 1.", as the server's refusal says it.
QString noRoomText(const QString &ckorp, const QString &ckomn);

// True when a procedure's answer row (nerror, cerror) refuses the change because building
// `ckorp` holds no room `ckomn` (codes trimmed, as they were sent).
bool refusedAsNotPlaced(const db::ResultSet &answer, const QVariant &ckorp, const QVariant &ckomn);

// The fields of a row's period: a booking line keeps a date beside each moment, a stay
// only the moments (its day fields blank).
struct PeriodFields {
    QString startDay;
    QString startMoment;
    QString endDay;
    QString endMoment;
};

// A press on room `ckomn` of building `ckorp` and `day` while a row is current: the start
// (the day at the check-in hour) when it has none, else the end (the day at the check-out
// hour) when it has none; the building and room too while the row is being edited.
// Returns the field written: the start's or end's (its day field when it has one), else
// the room's; empty when nothing changed.
QString fillFromPress(RowSet &rows, const PeriodFields &period, bool editing, const QString &ckorp,
                      const QString &ckomn, const QDate &day);

} // namespace rooms
