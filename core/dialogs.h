#pragma once
// Every message box, question, one-line input box and record list view of the program goes
// through one dialog service, so that tests can script the answers and read what was shown.

#include "core/gateway.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The login dialog's title.
inline const QString kLoginTitle = QStringLiteral("Вход в программу");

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

// The service in use: the one put in by the program's start (Qt's dialogs) or by a test;
// until then boxes go to standard error and are answered as closed.
DialogService &dialogs();
void setDialogs(std::unique_ptr<DialogService> service);
bool dialogsSet();

// The non-blocking wait message shown while a long step runs (a report building its
// workbook): shown by a WaitMessage, gone when it goes out of scope, or hidden before a
// failure box. The program's start puts in the window system's view; without one nothing
// shows.
class WaitView {
public:
    virtual ~WaitView() = default;
    virtual void show(const QString &text) = 0;
    virtual void hide() = 0;
};
void setWaitView(std::unique_ptr<WaitView> view);

class WaitMessage {
public:
    explicit WaitMessage(const QString &text);
    ~WaitMessage();
    WaitMessage(const WaitMessage &) = delete;
    WaitMessage &operator=(const WaitMessage &) = delete;
    static void hideShown();
};

// The warning and confirmation conventions.
inline const QString kAttention = QStringLiteral("Внимание!");
inline const QString kQuestion = QStringLiteral("Вопрос");
void warn(const QString &text);                    // OK box titled "Внимание!"
bool confirmDelete();                              // "Действительно удалить?", OK and Cancel
