#pragma once
// The buildings list's data, without any window (FRMKORPSTAT_CS): the row set curkorpstat
// of every building ordered by code, the statements of its Delete and Save, and the
// building each leaves current. A failed insert, update or delete shows nothing: the list
// read again shows what the server holds.

#include "class/rowset.h"
#include "data/gateway.h"

#include <optional>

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
    // the delete failed, the first.
    void deleteCurrent();

    // A building being added starts with one floor, as the table's default.
    void startNewRow();

    // The first check of a Save: the current row has a code. Empty text when it is fine,
    // else the message for the clerk.
    QString checkCurrent() const;
    // Stores the current row: a new building is inserted, an edited one updated by the code
    // it had before editing. True when the server stored it. Remembers the code the row
    // is found by afterwards: the new code when stored, else the one before editing.
    bool storeCurrent(bool adding);
    // After a Save: reads the list again; the remembered building becomes current, else
    // (a new building the server refused) the last.
    void readAfterSave();

private:
    // Makes the row with this code current; false when there is none.
    bool locate(const QString &ckorp);

    db::Connection *m_connection;
    RowSet m_rows;
    std::optional<QString> m_remembered;
};
