/*
 * Puts a scripted service in place of the dialogs and plays the user's part. Each call first
 * appends a record of the box to `shown`, then returns at once, so nothing waits on a window.
 * Calls that need an answer take the front of their own queue, so answers must be queued before
 * the code that asks.
 */
#include "scripteddialogs.h"

#include "core/dialogs.h"

#include <memory>

ScriptedDialogs &scriptDialogs()
{
    auto *scripted = dynamic_cast<ScriptedDialogs *>(&dialogs());
    if (!scripted) {
        // The raw pointer is taken before the move, since `fresh` is empty afterwards.
        auto fresh = std::make_unique<ScriptedDialogs>();
        scripted = fresh.get();
        setDialogs(std::move(fresh));
    }
    return *scripted;
}

void ScriptedDialogs::message(const QString &text, const QString &title)
{
    shown.append(Shown{QStringLiteral("message"), title, text, Buttons::Ok, Answer::Ok, {}, {}, {}});
}

Answer ScriptedDialogs::ask(const QString &text, const QString &title, Buttons buttons, Answer defaultButton)
{
    shown.append(Shown{QStringLiteral("ask"), title, text, buttons, defaultButton, {}, {}, {}});
    return answers.isEmpty() ? defaultButton : answers.takeFirst();
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &title, const QString &initial)
{
    shown.append(Shown{QStringLiteral("input"), title, prompt, Buttons::OkCancel, Answer::Ok, {}, initial, {}});
    return inputs.isEmpty() ? std::optional<QString>(initial) : inputs.takeFirst();
}

void ScriptedDialogs::messageWithDetails(const QString &text, const QString &details, const QString &title)
{
    shown.append(Shown{QStringLiteral("message"), title, text, Buttons::Ok, Answer::Ok, {}, {}, details});
}

int ScriptedDialogs::pickRow(const ListTable &table, const QString &title)
{
    shown.append(Shown{QStringLiteral("list"), title, {}, Buttons::Ok, Answer::Ok, table, {}, {}});
    // An empty table gives -1 and leaves the queue untouched. Otherwise the row is clamped: 7
    // queued for three rows gives 2.
    if (table.rows.isEmpty())
        return -1;
    const int row = rows.isEmpty() ? 0 : rows.takeFirst();
    return qBound(0, row, int(table.rows.size()) - 1);
}

std::optional<Login> ScriptedDialogs::login(const QString &user, const QString &note)
{
    shown.append(Shown{QStringLiteral("login"), kLoginTitle, note, Buttons::OkCancel, Answer::Ok, {}, user, {}});
    return logins.isEmpty() ? std::nullopt : logins.takeFirst();
}
