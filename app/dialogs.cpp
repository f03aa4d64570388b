/*
 * Sends the program's boxes through one replaceable service object, and implements both the Qt
 * service that shows them and the scripted one that only records them. dialogs() creates the Qt
 * service on first use. setDialogs() and scriptDialogs() can put another in its place, which
 * destroys the old one, so a reference from dialogs() must not be kept across a swap. The Qt
 * methods run a modal box over the active window and turn its outcome into the program's own
 * types. The scripted methods append a Shown record, then take the next queued answer or a
 * default.
 */
#include "app/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/logindialog.h"
#include "app/proc_cs.h"

namespace {
// Returns the owning pointer by reference so that callers can replace the service. It is null
// until something is installed or dialogs() is called.
std::unique_ptr<DialogService> &current()
{
    static std::unique_ptr<DialogService> service;
    return service;
}

QMessageBox::StandardButton standard(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::StandardButtons standardSet(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Dates and moments take the program's own formats; other values use QVariant's conversion, so 12
// reads "12" and a null value gives an empty cell.
QString cellText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return showDate(v.toDate());
    case QMetaType::QDateTime: return showMoment(v.toDateTime());
    default: return v.toString();
    }
}
} // namespace

// Row order is kept, so an index returned by pickRow also fits result.rows.
ListTable listTable(const db::ResultSet &result)
{
    return ListTable{result.columns, result.rows};
}

DialogService &dialogs()
{
    if (!current())
        current() = std::make_unique<QtDialogs>();
    return *current();
}

void setDialogs(std::unique_ptr<DialogService> service)
{
    current() = std::move(service);
}

ScriptedDialogs &scriptDialogs()
{
    // The cast gives null both for no service and for one of another type, and either is then
    // replaced. A repeated call finds the scripted service and keeps its record and queues.
    auto *scripted = dynamic_cast<ScriptedDialogs *>(current().get());
    if (!scripted) {
        auto fresh = std::make_unique<ScriptedDialogs>();
        scripted = fresh.get();
        current() = std::move(fresh);
    }
    return *scripted;
}

void warn(const QString &text)
{
    dialogs().message(text, kAttention);
}

// OK is the default button, so Enter confirms, and so does a scripted service with no queued
// answer. Cancel or closing the box gives false.
bool confirmDelete()
{
    return dialogs().ask(QStringLiteral("Действительно удалить?"), kAttention, Buttons::OkCancel, Answer::Ok) ==
           Answer::Ok;
}

// The boxes live on the heap: the window they sit over may go while they show (the title
// window closes by itself), taking its children with it.
void QtDialogs::message(const QString &text, const QString &title)
{
    // The QPointer turns null if the parent window deletes the box during exec(), and the delete
    // below then does nothing instead of freeing it twice.
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box->exec();
    delete box;
}

Answer QtDialogs::ask(const QString &text, const QString &title, Buttons buttons, Answer defaultButton)
{
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, title, text, standardSet(buttons), QApplication::activeWindow());
    box->setDefaultButton(standard(defaultButton));
    const int chosen = box->exec();
    delete box;
    // Results other than these three become the negative answer: No for YesNo, which has no
    // Cancel, and Cancel for the other sets.
    switch (chosen) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

namespace {
// A box of text with an OK button; lines in columns are shown in a fixed-width font, and
// with details a "Подробности" button shows them.
void textBox(const QString &text, const QString &title, bool columns, const QString &details)
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QPointer<QDialog> box = new QDialog(QApplication::activeWindow());
    box->setWindowTitle(title);
    // Lines may end in carriage returns, as the server's texts do.
    auto *label = new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'), box);
    // Plain text keeps angle brackets in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);
    // Columns are not wrapped, since a broken line would lose its alignment. Other text wraps,
    // with a minimum width of about 60 average characters so that it does not become a narrow
    // strip.
    if (columns) {
        label->setFont(fixed);
    } else {
        label->setWordWrap(true);
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    }
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
    if (!details.isEmpty()) {
        auto *more = new QPlainTextEdit(details, box);
        more->setObjectName(QStringLiteral("details"));
        more->setAccessibleName(QStringLiteral("Подробности"));
        more->setReadOnly(true);
        more->setFont(fixed);
        more->hide();
        layout->addWidget(more, 1);
        // The action role does not emit accepted, so this button leaves the box open.
        QPushButton *toggle = buttons->addButton(QStringLiteral("Подробности"), QDialogButtonBox::ActionRole);
        toggle->setCheckable(true);
        // The box is resized on each toggle because showing or hiding the details changes the
        // height it needs.
        QObject::connect(toggle, &QPushButton::toggled, more, [box, more](bool on) {
            more->setVisible(on);
            box->adjustSize();
        });
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    box->exec();
    delete box;
}
} // namespace

void QtDialogs::messageWithDetails(const QString &text, const QString &details, const QString &title)
{
    textBox(text, title, false, details);
}

void QtDialogs::messageInColumns(const QString &text, const QString &title)
{
    textBox(text, title, true, {});
}

std::optional<QString> QtDialogs::input(const QString &prompt, const QString &title, const QString &initial)
{
    // The flag tells a cancelled box from an empty line that was confirmed; the text is empty in
    // both cases.
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// There is no way to cancel: however the view is closed, the current row counts as the choice.
int QtDialogs::pickRow(const ListTable &table, const QString &title)
{
    const QPointer<QDialog> view = new QDialog(QApplication::activeWindow());
    view->setWindowTitle(title);
    auto *grid = new QTableWidget(int(table.rows.size()), int(table.headings.size()), view);
    grid->setHorizontalHeaderLabels(table.headings);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both bounds matter: with 3 headings a row of 5 values shows its first 3, and a row of 2
    // leaves the last cell blank. The grid owns the items.
    for (int r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < table.rows[r].size() && c < table.headings.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cellText(table.rows[r][c])));
    grid->resizeColumnsToContents();
    if (!table.rows.isEmpty())
        grid->selectRow(0);
    // Double-click or Enter closes the view on the row, like closing it by its close box.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, view, &QDialog::accept);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(grid);
    view->resize(800, 400);
    view->exec();
    // The grid is a child of the view and dies with it, so it is read only while the view still
    // exists. No current row (-1) counts as the first.
    const int row = view ? qMax(0, grid->currentRow()) : 0;
    delete view;
    // The clamp above has already turned an empty table's -1 into 0, so emptiness is tested on the
    // table itself.
    return table.rows.isEmpty() ? -1 : row;
}

void ScriptedDialogs::message(const QString &text, const QString &title)
{
    shown.append(Shown{QStringLiteral("message"), title, text, Buttons::Ok, Answer::Ok, {}, {}, {}});
}

Answer ScriptedDialogs::ask(const QString &text, const QString &title, Buttons buttons, Answer defaultButton)
{
    shown.append(Shown{QStringLiteral("ask"), title, text, buttons, defaultButton, {}, {}, {}});
    // Queued answers are used up in order and returned as they stand, even one that the given
    // buttons do not offer.
    return answers.isEmpty() ? defaultButton : answers.takeFirst();
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &title, const QString &initial)
{
    shown.append(Shown{QStringLiteral("input"), title, prompt, Buttons::OkCancel, Answer::Ok, {}, initial, {}});
    // A queued empty optional plays a cancelled box, while an empty queue accepts the initial
    // text.
    return inputs.isEmpty() ? std::optional<QString>(initial) : inputs.takeFirst();
}

void ScriptedDialogs::messageWithDetails(const QString &text, const QString &details, const QString &title)
{
    // Recorded under the same kind as a plain message; only the details field tells them apart.
    shown.append(Shown{QStringLiteral("message"), title, text, Buttons::Ok, Answer::Ok, {}, {}, details});
}

int ScriptedDialogs::pickRow(const ListTable &table, const QString &title)
{
    // Recorded before the emptiness test, so an empty list is still seen as shown, but it uses up
    // no queued row.
    shown.append(Shown{QStringLiteral("list"), title, {}, Buttons::Ok, Answer::Ok, table, {}, {}});
    if (table.rows.isEmpty())
        return -1;
    const int row = rows.isEmpty() ? 0 : rows.takeFirst();
    // Keeps a scripted row inside the table: with 3 rows, 7 becomes 2 and -4 becomes 0.
    return qBound(0, row, int(table.rows.size()) - 1);
}

std::optional<Login> ScriptedDialogs::login(const QString &user, const QString &note)
{
    shown.append(Shown{QStringLiteral("login"), kLoginTitle, note, Buttons::OkCancel, Answer::Ok, {}, user, {}});
    return logins.isEmpty() ? std::nullopt : logins.takeFirst();
}

std::optional<Login> QtDialogs::login(const QString &user, const QString &note)
{
    const QPointer<LoginDialog> dialog = new LoginDialog(user, note, QApplication::activeWindow());
    // The pointer is tested after exec() because the dialog may have gone with its parent
    // meanwhile. The typed values must be copied out before the delete.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    std::optional<Login> typed;
    if (accepted)
        typed = dialog->typed();
    delete dialog;
    return typed;
}
