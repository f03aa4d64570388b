#pragma once
// The buildings list's data, without any window (FRMKORPSTAT_CS): the row set curkorpstat
// of every building ordered by code, the statements of its Delete and Save, and the
// building each leaves current. A refused insert, update or delete is told; the list read
// again shows what the server holds.

#include "core/rowset.h"
#include "core/gateway.h"

#include <optional>

inline const QString kDuplicateBuilding = QStringLiteral("Корпус с таким кодом уже есть: не записано.");
// "Корпус 1 не удален: его называют комнаты (12), заселения (3), брони (0)." (`kept`: "не
// удален", "не переименован").
QString buildingInUseText(const QString &ckorp, qint64 rooms, qint64 stays, qint64 lines, const QString &kept);

class Korpstat {
public:
    explicit Korpstat(db::Connection *connection);

    // ckorp (text of 5) and netag.
    RowSet &rows() { return m_rows; }

    // Reads every building ordered by code; the first becomes current. False when the
    // server could not answer (the error handler has said why; the rows stay as they were).
    bool read();

    // Deletes the current building on the server and reads the list again. The first
    // building whose code sorts after the deleted one becomes current, else the last; when
    // the delete failed, the first. A building whose rooms, stays or booking lines are
    // still there is kept, and the clerk told what still names it (buildingInUseText).
    void deleteCurrent();

    // A building being added starts with one floor, as the table's default.
    void startNewRow();

    // The first check of a Save: the current row has a code. Empty text when it is fine,
    // else the message for the clerk.
    QString checkCurrent() const;
    // Stores the current row: a new building is inserted, an edited one updated by the code
    // it had before editing; a new code for a building that rooms, stays or lines still
    // name is refused (buildingInUseText), so that none of them is cut off. True when the
    // server stored it; a code another building has is told (kDuplicateBuilding). Remembers the code the row
    // is found by afterwards: the new code when stored, else the one before editing.
    bool storeCurrent(bool adding);
    // After a Save: reads the list again; the remembered building becomes current, else
    // (a new building the server refused) the last.
    void readAfterSave();

private:
    bool insert(const QString &code, const db::Param &floors);
    bool update(const QString &old, const QString &code, const db::Param &floors);
    // Makes the row with this code current; false when there is none.
    bool locate(const QString &ckorp);

    db::Connection *m_connection;
    RowSet m_rows;
    std::optional<QString> m_remembered;
};
