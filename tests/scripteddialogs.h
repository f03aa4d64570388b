#pragma once
// The dialog service of the tests, so that they script the answers and read what was shown,
// and no test waits on a modal window. Only test builds have it: the program a clerk runs
// always asks the clerk.

#include "core/dialogs.h"

#include <QString>
#include <QVector>

#include <optional>

// Records every dialog and answers from queues (defaults when a queue is empty:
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

// Installs a scripted service (in place of the Qt dialogs) and gives access to it.
ScriptedDialogs &scriptDialogs();
