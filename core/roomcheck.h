#pragma once
// The check every window makes before it sends a booking line, a stay or a move: the room
// named must be one the building holds, so that a mistyped "1O1" or "999" is told as such
// and never sent to be judged as a full room.

#include "core/gateway.h"

#include <QString>
#include <QVariant>

namespace rooms {

// "Нет комнаты 999 в корпусе 1." (the server's refusal says the same).
QString noRoomText(const QString &ckorp, const QString &ckomn);

// True when building `ckorp` holds room `ckomn` (codes trimmed). Otherwise false, after
// noRoomText was shown (or the failed read was reported).
bool roomPlaced(db::Connection *connection, const QVariant &ckorp, const QVariant &ckomn);

} // namespace rooms
