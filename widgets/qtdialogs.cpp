#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/proc_cs.h"
#include "widgets/logindialog.h"

namespace {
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

// The keyboard goes back where it was when the box opened. Qt hands it back to the window,
// which gives it to its first field (a booker's surname) when the control that had it went
// grey or away meanwhile: a refused line would then send the clerk's typing elsewhere.
class KeyboardBack {
public:
    KeyboardBack() : m_focus(QApplication::focusWidget()) {}
    ~KeyboardBack()
    {
        if (m_focus && m_focus->isVisible() && m_focus->isEnabled())
            m_focus->setFocus(Qt::PopupFocusReason);
    }
    KeyboardBack(const KeyboardBack &) = delete;
    KeyboardBack &operator=(const KeyboardBack &) = delete;

private:
    QPointer<QWidget> m_focus;
};

QString cellText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return showDate(v.toDate());
    case QMetaType::QDateTime: return showMoment(v.toDateTime());
    default: return v.toString();
    }
}
} // namespace

// The boxes live on the heap: the window they sit over may go while they show (the title
// window closes by itself), taking its children with it.
void QtDialogs::message(const QString &text, const QString &title)
{
    const KeyboardBack back;
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box->exec();
    delete box;
}

Answer QtDialogs::ask(const QString &text, const QString &title, Buttons buttons, Answer defaultButton)
{
    const KeyboardBack back;
    const QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, title, text, standardSet(buttons), QApplication::activeWindow());
    box->setDefaultButton(standard(defaultButton));
    const int chosen = box->exec();
    delete box;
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
    const KeyboardBack back;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QPointer<QDialog> box = new QDialog(QApplication::activeWindow());
    box->setWindowTitle(title);
    // Lines may end in carriage returns, as the server's texts do.
    auto *label = new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'), box);
    label->setTextFormat(Qt::PlainText);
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
        QPushButton *toggle = buttons->addButton(QStringLiteral("Подробности"), QDialogButtonBox::ActionRole);
        toggle->setCheckable(true);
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
    const KeyboardBack back;
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

int QtDialogs::pickRow(const ListTable &table, const QString &title)
{
    const KeyboardBack back;
    const QPointer<QDialog> view = new QDialog(QApplication::activeWindow());
    view->setWindowTitle(title);
    auto *grid = new QTableWidget(int(table.rows.size()), int(table.headings.size()), view);
    grid->setHorizontalHeaderLabels(table.headings);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < table.rows[r].size() && c < table.headings.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cellText(table.rows[r][c])));
    grid->resizeColumnsToContents();
    if (!table.rows.isEmpty())
        grid->setCurrentCell(0, 0); // the row Enter takes, from the start
    grid->setTabKeyNavigation(false);
    // Double-click or Enter closes the view on the row, like closing it by its close box.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, view, &QDialog::accept);
    QObject::connect(grid, &QTableWidget::activated, view, &QDialog::accept);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(grid);
    view->resize(800, 400);
    view->exec();
    const int row = view ? qMax(0, grid->currentRow()) : 0;
    delete view;
    return table.rows.isEmpty() ? -1 : row;
}

std::optional<Login> QtDialogs::login(const QString &user, const QString &note)
{
    const QPointer<LoginDialog> dialog = new LoginDialog(user, note, QApplication::activeWindow());
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    std::optional<Login> typed;
    if (accepted)
        typed = dialog->typed();
    delete dialog;
    return typed;
}

namespace {
// The wait message: a frameless note on top, centred over the active window, that takes no
// focus; painted at once, since the work it announces blocks the event loop.
class QtWaitView : public WaitView {
public:
    void show(const QString &text) override
    {
        hide();
        note = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        note->setObjectName(QStringLiteral("waitmessage"));
        auto *label = new QLabel(text, note);
        label->setAccessibleName(text);
        auto *layout = new QHBoxLayout(note);
        layout->setContentsMargins(16, 10, 16, 10);
        layout->addWidget(label);
        note->setAttribute(Qt::WA_ShowWithoutActivating);
        note->adjustSize();
        if (const QWidget *top = QApplication::activeWindow())
            note->move(top->geometry().center() - note->rect().center());
        note->show();
        QCoreApplication::processEvents(); // painted before the work blocks
    }
    void hide() override { delete note; }

private:
    QPointer<QWidget> note;
};
} // namespace

namespace {
class KeyboardAfterDialogs : public QObject {
public:
    explicit KeyboardAfterDialogs(QObject *app) : QObject(app) { setObjectName(QLatin1String(kName)); }
    static constexpr const char *kName = "keyboardAfterDialogs";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        const auto *dialog = static_cast<QWidget *>(watched);
        if (dialog->windowType() != Qt::Dialog || !dialog->parentWidget())
            return false;
        // Judged once the closing is done, when the desktop would have made a window active.
        QTimer::singleShot(0, dialog->parentWidget()->window(), [home = QPointer<QWidget>(dialog->parentWidget()->window())] {
            if (home && home->isVisible() && !QApplication::activeWindow() && !QApplication::activeModalWidget())
                home->activateWindow();
        });
        return false;
    }
};
} // namespace

void keepKeyboardAfterDialogs()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app->findChild<QObject *>(QLatin1String(KeyboardAfterDialogs::kName), Qt::FindDirectChildrenOnly))
        app->installEventFilter(new KeyboardAfterDialogs(app));
}

void installQtDialogs()
{
    if (!dialogsSet())
        setDialogs(std::make_unique<QtDialogs>());
    setWaitView(std::make_unique<QtWaitView>());
    keepKeyboardAfterDialogs();
}
