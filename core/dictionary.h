#pragma once
// The reference dictionaries (diagnoses, medical institutions, social statuses, room
// categories, voucher types): one design for all five windows, each a list of codes and
// names of its own table. This unit holds the members, the statements and the rules of
// which row is current after a save, a delete or an undo; the window (forms/frmdictionary)
// holds only the widgets.

#include "core/saveanswer.h"
#include "core/rowset.h"
#include "core/gateway.h"

#include <QString>

#include <optional>

// One member of the design: its window, caption and table.
struct DictionaryTable {
    QString window;  // the window's name, FRMDIAG_CS
    QString caption; // "Диагнозы"
    QString table;   // diagnoses
    QString key;     // the key the server generates: code
    QString name;    // the name column: name
    int nameWidth;   // characters the name column holds
    bool editable;   // false: browsed and closed only
    QString usedIn;  // the table whose rows hold a key of it: ludi
    QString usedBy;  // the column there: diagnose
    QString users;   // what those rows are, for the refusal: "отдыхающих"
};

namespace dictionaries {
extern const DictionaryTable diagnoses; // FRMDIAG_CS "Диагнозы"
extern const DictionaryTable lpu;       // FRMLPU_CS "ЛПУ"
extern const DictionaryTable soc;       // FRMSOC_CS "Социальные статусы"
extern const DictionaryTable kateg;     // FRMKATEG_CS "Категории номеров", browse only
extern const DictionaryTable tip;       // FRMTIP_CS "Типы путевок", browse only
} // namespace dictionaries

// The refusal to delete an entry `count` rows use: "Запись не удалена: она используется
// (отдыхающих: 81)."
QString entryInUseText(const DictionaryTable &table, qint64 count);

// A name as it is stored: without leading or trailing blanks, in upper case.
QString dictionaryName(const QVariant &typed);

// The rows of one dictionary table in a local row set ordered by the key, and the server
// work on them. Statements that fail go to the error handler; the re-read list then shows
// what the server holds.
class Dictionary {
public:
    Dictionary(const DictionaryTable &table, db::Connection &connection);

    const DictionaryTable &table() const { return m_table; }
    RowSet &rows() { return m_rows; }

    // Reads every row again, ordered by the key; the first becomes current.
    bool read();

    // The store step of Save for the current row: a new row's name is inserted and the key
    // the server generated for it is read on the same connection; an existing row's name
    // is updated by its key. A key typed into a new row is not sent.
    SaveAnswer store(bool adding);
    // After a Save, stored or not: the rows are read again and the row saved becomes
    // current; when it is not there (a new row whose insert failed), the last row.
    void reReadAfterSave();

    // Deletes the current row on the server and reads the rows again. Deleted: the row
    // with the greatest key below the deleted one becomes current, else the first; not
    // deleted: the first row. A row that rows of its user table still hold is not deleted
    // (in one statement, so that none comes in between) and the clerk is told how many.
    // Returns whether the server deleted it.
    bool deleteCurrent();

    // Drops the changes of the copy and reads the rows again: after an edit the row edited
    // becomes current again, after an add the last row.
    void undo(bool adding);

private:
    std::optional<qint64> currentKey() const;
    void makeCurrent(qint64 key);

    DictionaryTable m_table;
    db::Connection &m_connection;
    RowSet m_rows;
    std::optional<qint64> m_saved; // the key of the row the last store saved
};
