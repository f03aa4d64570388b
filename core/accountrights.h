#pragma once
// What the connected account may change. The administrator's windows (buildings and rooms,
// the layout editor, the dictionaries, the constants) change data for every desk: an
// account without the rights on their tables, as a clerk's, sees them for reading only.
// The server refuses such a change whatever client sends it; the windows only say so first.

#include "core/gateway.h"

#include <QString>
#include <QStringList>

// Whether the account of the connection holds every one of `privileges` ("INSERT",
// "UPDATE", "DELETE") on `table` of its database: on the server, on the database or on the
// table. False when the server cannot say (the statement failed).
bool mayChange(db::Connection &connection, const QString &table,
               const QStringList &privileges = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                                QStringLiteral("DELETE")});

// The line a read-only administrator's window shows once.
inline const QString kReadOnlyNote =
    QStringLiteral("Только просмотр: изменять эти данные может только администратор.");
