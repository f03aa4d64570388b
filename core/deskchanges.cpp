#include "core/deskchanges.h"

void DeskChanges::announceBeds(const QVector<CellChange> &changes)
{
    if (!changes.isEmpty())
        emit bedsStored(changes);
}

void DeskChanges::announceLayout()
{
    emit layoutStored();
}

DeskChanges &deskChanges()
{
    static DeskChanges notice;
    return notice;
}
