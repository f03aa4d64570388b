#pragma once
// The one notice, inside the program, of a change this workstation has stored: the window
// that stored it (booking, check-in, move, the room layout editor) announces it here, and
// the open chessboard and room state windows, which listen, show it. What other desks
// change reaches those windows through the server's change feed (class/changefeed).
// The open chessboards are known here too, so that a change sent to the server can carry
// the change-log rows they would write for it: the procedure stores them with the change.

#include "core/chessboard.h"
#include "core/gateway.h"

#include <QObject>
#include <QVector>

class DeskChanges : public QObject {
    Q_OBJECT
public:
    // Beds of rooms changed over intervals (the chessboard's cell changes of the change),
    // stored by a procedure that wrote the change's change-log rows with it (changeLog).
    void announceBeds(const QVector<CellChange> &changes);
    // Rooms or buildings placed, changed or removed.
    void announceLayout();

    // A chessboard open on this desk, from its opening until it closes.
    void addBoard(const Chessboard *board);
    void removeBoard(const Chessboard *board);
    // The change-log rows the open chessboards write for `changes`, as the JSON array of
    // [workstation, event] pairs the storing procedures take; NULL when none is open.
    db::Param changeLog(const QVector<CellChange> &changes) const;

signals:
    void bedsStored(const QVector<CellChange> &changes);
    void layoutStored();

private:
    QVector<const Chessboard *> m_boards;
};

// The program's one notice.
DeskChanges &deskChanges();
