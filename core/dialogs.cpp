/*
 * Holds the dialog service and the wait view in use and sends the program's boxes to them. Both
 * live in function-local statics, made at first use, so they do not depend on the order in which
 * other files' globals are set up. An empty service slot is filled with the console one on demand,
 * while without a wait view the wait messages do nothing.
 */
#include "core/dialogs.h"

#include "core/errlog.h"

namespace {
std::unique_ptr<DialogService> &current()
{
    static std::unique_ptr<DialogService> service;
    return service;
}

std::unique_ptr<WaitView> &waitView()
{
    static std::unique_ptr<WaitView> view;
    return view;
}

// Without a window system (a tool, a test of rules) every box goes to standard error and
// is answered as if closed: nothing is chosen, typed or picked.
class ConsoleDialogs : public DialogService {
public:
    void message(const QString &text, const QString &title) override { qWarning("%s: %s", qPrintable(title), qPrintable(text)); }
    void messageWithDetails(const QString &text, const QString &details, const QString &title) override
    {
        qWarning("%s: %s\n%s", qPrintable(title), qPrintable(text), qPrintable(details));
    }
    Answer ask(const QString &text, const QString &title, Buttons buttons, Answer) override
    {
        message(text, title);
        // The default button is ignored, so confirmDelete() gives false here although it offers Ok
        // as the default.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &) override
    {
        message(prompt, title);
        return std::nullopt;
    }
    int pickRow(const ListTable &table, const QString &title) override
    {
        message(QStringLiteral("(%1 строк)").arg(table.rows.size()), title);
        return table.rows.isEmpty() ? -1 : 0;
    }
    std::optional<Login> login(const QString &, const QString &note) override
    {
        if (!note.isEmpty())
            message(note, kProgramTitle);
        return std::nullopt;
    }
};
} // namespace

ListTable listTable(const db::ResultSet &result)
{
    return ListTable{result.columns, result.rows};
}

DialogService &dialogs()
{
    // Once this has run, dialogsSet() is true even if only the console service is in place.
    if (!current())
        current() = std::make_unique<ConsoleDialogs>();
    return *current();
}

void setDialogs(std::unique_ptr<DialogService> service)
{
    // The former service is destroyed here, so a reference got from dialogs() must not be kept
    // across this call. A null service brings the console one back at the next use.
    current() = std::move(service);
}

bool dialogsSet()
{
    return current() != nullptr;
}

void setWaitView(std::unique_ptr<WaitView> view)
{
    waitView() = std::move(view);
}

WaitMessage::WaitMessage(const QString &text)
{
    if (waitView())
        waitView()->show(text);
}

WaitMessage::~WaitMessage()
{
    hideShown();
}

void WaitMessage::hideShown()
{
    // Calls are not counted: after an early hideShown() the destructor hides again, and of two
    // nested messages the first to end hides the view.
    if (waitView())
        waitView()->hide();
}

void warn(const QString &text)
{
    dialogs().message(text, kAttention);
}

bool confirmDelete()
{
    return dialogs().ask(QStringLiteral("Действительно удалить?"), kAttention, Buttons::OkCancel, Answer::Ok) ==
           Answer::Ok;
}

