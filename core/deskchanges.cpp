/*
 * Passes stored changes on to listeners as Qt signals and gathers the log rows of the registered
 * chessboards. m_boards holds plain pointers it does not own: a board must be removed before it is
 * destroyed, or changeLog() would call a dead object.
 */
#include "core/deskchanges.h"

#include <QJsonArray>
#include <QJsonDocument>

void DeskChanges::announceBeds(const QVector<CellChange> &changes)
{
    if (!changes.isEmpty())
        emit bedsStored(changes);
}

void DeskChanges::announceLayout()
{
    emit layoutStored();
}

void DeskChanges::addBoard(const Chessboard *board)
{
    // A board listed twice would give its log rows twice.
    if (!m_boards.contains(board))
        m_boards << board;
}

void DeskChanges::removeBoard(const Chessboard *board)
{
    m_boards.removeAll(board);
}

db::Param DeskChanges::changeLog(const QVector<CellChange> &changes) const
{
    if (m_boards.isEmpty())
        return db::Param::null();
    // With boards open but no events this stays an empty array, which is not NULL.
    QJsonArray rows;
    for (const Chessboard *board : m_boards)
        for (const QString &event : board->logEvents(changes))
            rows.append(QJsonArray{board->workstation(), event});
    return db::Param::text(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

DeskChanges &deskChanges()
{
    static DeskChanges notice;
    return notice;
}
