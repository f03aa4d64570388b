#pragma once
// The dialog service and the wait message on Qt's own dialogs and widgets.

#include "core/dialogs.h"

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


// Puts in Qt's dialogs (unless a service is already in: a test's scripted one) and the
// wait message on screen. The program's start calls it.
void installQtDialogs();
