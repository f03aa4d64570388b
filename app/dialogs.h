#pragma once
// Every message box, question, one-line input box and record list view of the program goes
// through one dialog service, so that tests can script the answers and read what was shown.

#include "data/gateway.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// What a clerk typed into the login dialog. The password is kept only to open the connection
// (and open it again after a loss): never written, logged or shown.
struct Login {
    QString user;
    QString password;
};

// A plain table for the record list view: headings and rows.
struct ListTable {
    QStringList headings;
    QVector<QVector<QVariant>> rows;
};
// A server result as the record list view shows it: its column names as headings.
ListTable listTable(const db::ResultSet &result);

class DialogService {
public:
    virtual ~DialogService() = default;
    // A message box with an OK button.
    virtual void message(const QString &text, const QString &title) = 0;
    // A message box with an OK button and a "Подробности" button that shows `details`.
    virtual void messageWithDetails(const QString &text, const QString &details, const QString &title) = 0;
    // A message box whose lines are columns of figures, in a fixed-width font so that they
    // line up; a service that shows no fonts shows it as any message.
    virtual void messageInColumns(const QString &text, const QString &title) { message(text, title); }
    // A box with the given buttons; returns the button chosen (closing the box: Cancel, or No
    // where there is no Cancel).
    virtual Answer ask(const QString &text, const QString &title, Buttons buttons, Answer defaultButton) = 0;
    // The one-line input box; nothing when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title, const QString &initial) = 0;
    // The record list view: the user moves to a row and closes the view; returns the row it
    // stood on, -1 for an empty table.
    virtual int pickRow(const ListTable &table, const QString &title) = 0;
    // The login dialog: the clerk's name (`user` offered) and password; `note`, when not
    // empty, says why it asks again. Nothing when cancelled.
    virtual std::optional<Login> login(const QString &user, const QString &note) = 0;
};

// The service in use: Qt dialogs unless a test has put in its own.
DialogService &dialogs();
void setDialogs(std::unique_ptr<DialogService> service);

// The warning and confirmation conventions.
inline const QString kAttention = QStringLiteral("Внимание!");
inline const QString kQuestion = QStringLiteral("Вопрос");
void warn(const QString &text);                    // OK box titled "Внимание!"
bool confirmDelete();                              // "Действительно удалить?", OK and Cancel

// Qt's own dialogs, modal, on top of the active window.
class QtDialogs : public DialogService {
public:
    void message(const QString &text, const QString &title) override;
    void messageWithDetails(const QString &text, const QString &details, const QString &title) override;
    void messageInColumns(const QString &text, const QString &title) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Answer defaultButton) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &initial) override;
    int pickRow(const ListTable &table, const QString &title) override;
    std::optional<Login> login(const QString &user, const QString &note) override;
};

// For tests: records every dialog and answers from queues (defaults when a queue is empty:
// the default button, the initial input, the first row, a cancelled login). A login is
// recorded with its note as the text and the offered name as `initial`, never a password.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString kind; // "message", "ask", "input", "list"
        QString title;
        QString text;
        Buttons buttons = Buttons::Ok;
        Answer defaultButton = Answer::Ok;
        ListTable table;
        QString initial; // the text an input box or the login dialog offered
        QString details; // behind "Подробности"
    };

    QVector<Shown> shown;
    QVector<Answer> answers;
    QVector<std::optional<QString>> inputs;
    QVector<int> rows;
    QVector<std::optional<Login>> logins;

    void message(const QString &text, const QString &title) override;
    void messageWithDetails(const QString &text, const QString &details, const QString &title) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Answer defaultButton) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &initial) override;
    int pickRow(const ListTable &table, const QString &title) override;
    std::optional<Login> login(const QString &user, const QString &note) override;
};

// Installs a scripted service for the life of a test and gives access to it.
ScriptedDialogs &scriptDialogs();
