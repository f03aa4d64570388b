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

// When a dialog closes, the desktop gives the keyboard back to the window under it; but a
// dialog that closes right after a box of its own (a search that found nothing) can leave
// it on no window at all, and the clerk's keys then go nowhere. From this call on, the
// window a closed dialog belongs to is made active again whenever no window is.
void keepKeyboardAfterDialogs();

// Puts in Qt's dialogs (unless a service is already in: a test's scripted one) and the
// wait message on screen, and keeps the keyboard after dialogs. The program's start calls it.
void installQtDialogs();
