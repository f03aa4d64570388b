#pragma once
// Moving a guest to another room, without any window: the fresh read of the stay being
// moved, the split of its row at the move moment, and the save of the move through
// movezaseltr_logged with the over-fill question, answered as the chessboard changes it makes.
//
// During a move curzasel holds two changed rows: the moved stay, ending at the move
// moment, and the new stay (added since the last commit), which starts one second later
// and runs to the moved stay's check-out.

#include "core/checkinstays.h"

#include <optional>

namespace stays {

inline const QString kMoveTitle = QStringLiteral("Когда и куда переселять");
inline const QString kBadMoveMoment = QStringLiteral("Неверное время переселения");
inline const QString kChangedElsewhere =
    QStringLiteral("Заселение изменено на другом рабочем месте. Заселения отдыхающего прочитаны заново.");

// The id of the guest's stay with exactly these two times, read afresh: 0 when the server
// has no such stay any more, nullopt when the statement failed.
std::optional<qint64> findStayId(db::Connection *connection, const QVariant &guest, const QDateTime &ttz,
                                 const QDateTime &ttv);

// The split of the current stay row at `moment`: it ends then, and a new row (now current)
// runs from one second later to its old check-out, with no building and room yet.
void splitForMove(RowSet &curzasel, const QDateTime &moment);

// Saving a move: `movedStay` is the id of the stay left, the new row the stay entered. The
// checks of a stay on the new row, then movezaseltr_logged with its check-in less one second,
// its room and the change-log rows of the open chessboards, with the over-fill question.
// Stored: both rows hold what the server stored (the moved stay ends one second before the
// new one, which runs to the moved stay's stored check-out and carries the new id and the
// guest), and `changes` holds the old room taken off and the new one put on, both from the
// new check-in to that check-out. Otherwise nothing is stored and the rows are as they were.
SaveAnswer storeMove(db::Connection *connection, RowSet &curzasel, qint64 movedStay, const QVariant &guest,
                     QVector<CellChange> *changes);

} // namespace stays
