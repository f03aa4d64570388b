#pragma once
// The one notice, inside the program, of a change this workstation has stored: the window
// that stored it (booking, check-in, move, the room layout editor) announces it here, and
// the open chessboard and room state windows, which listen, show it. What other desks
// change reaches those windows through the server's change feed (class/changefeed).

#include "core/chessboard.h"

#include <QObject>
#include <QVector>

class DeskChanges : public QObject {
    Q_OBJECT
public:
    // Beds of rooms changed over intervals (the chessboard's cell changes of the change).
    void announceBeds(const QVector<CellChange> &changes);
    // Rooms or buildings placed, changed or removed.
    void announceLayout();

signals:
    void bedsStored(const QVector<CellChange> &changes);
    void layoutStored();
};

// The program's one notice.
DeskChanges &deskChanges();
