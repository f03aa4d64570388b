// Every window of the main menu and the dialogs they open, on the demo database, at the size
// they open with in a main window of 1600×1000: no title, label, button, list entry, field
// or column heading is cut off (its text's width against the space it has), every grid shows
// all of its columns, every list a clerk reads has Russian headings, and every button of the
// program and of Qt speaks Russian. With STEVARA_WINDOW_SHOTS set to a folder, each window
// is also saved there as a picture to look at.
#include "widgetsupport.h"

#include "core/dialogs.h"
#include "widgets/qtdialogs.h"
#include "scripteddialogs.h"
#include "core/globals.h"
#include "app/mainwindow.h"
#include "app/mmenu.h"
#include "core/proc_cs.h"
#include "app/startup.h"
#include "widgets/windowarea.h"
#include "core/booking.h"
#include "widgets/calendar.h"
#include "core/checkinmove.h"
#include "core/checkinvouchers.h"
#include "core/roomplan.h"
#include "reports/spreadsheet.h"
#include "windows/dates.h"
#include "windows/frmagestat_cs.h"
#include "windows/frmbron_cs.h"
#include "windows/frmchess_cs.h"
#include "windows/frmkomn_cs.h"
#include "windows/frmkorpstat_cs.h"
#include "windows/frmmovedialog.h"
#include "windows/frmselecttip_cs.h"
#include "windows/frmstate_cs.h"
#include "windows/frmzasel_cs.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOption>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {
// Drops the mnemonic marker, which takes no width on screen, so "&Итого" is measured as "Итого".
// The text comes in by value, so the widget keeps its own.
QString shown(QString text)
{
    return text.remove(u'&');
}

// One Latin letter anywhere is enough. Digits and punctuation do not count, so a text such as
// "1-2" passes.
bool hasLatin(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

// The faults of one window: what is cut off or not in Russian, each named by its text.
class FitCheck {
public:
    explicit FitCheck(const QString &name) : m_name(name) {}

    // Takes the content widget, not its sub-window. Title, children and picture are handled in one
    // pass while the window is up, because the widths are those of the laid-out window.
    void window(QWidget *w)
    {
        // In the main window's area the title bar belongs to the QMdiSubWindow around the widget,
        // so title width and picture are taken from that. A dialog is its own frame.
        QWidget *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget()) ? w->parentWidget() : w;
        if (frame->width() < titleWidth(w->windowTitle()))
            fault(QStringLiteral("title"), w->windowTitle(), frame->width());
        // The search is recursive, so controls inside group boxes and pages are reached too.
        // isVisibleTo leaves out those hidden on purpose, such as the pages of a stack that are
        // not current.
        for (QWidget *c : w->findChildren<QWidget *>())
            if (c->isVisibleTo(w))
                child(c);
        // Unset and empty both mean no pictures. The folder has to exist already, since saving
        // does not create it.
        if (const QString folder = qEnvironmentVariable("STEVARA_WINDOW_SHOTS"); !folder.isEmpty())
            frame->grab().save(QDir(folder).filePath(m_name + QStringLiteral(".png")));
    }

    const QStringList &faults() const { return m_faults; }

private:
    // Gives lines such as: booking search: label "Итого" (40 px). Faults that are not about width
    // pass 0 as the space.
    void fault(const QString &what, const QString &text, int space)
    {
        m_faults << QStringLiteral("%1: %2 \"%3\" (%4 px)").arg(m_name, what, text).arg(space);
    }

    // The first class that matches decides the check, and a widget of a class not named here
    // passes without one. Widths come from the child's own font, so a bold or smaller control is
    // measured as it is drawn.
    void child(QWidget *c)
    {
        const QFontMetrics fm = c->fontMetrics();
        QStyle *style = c->style();
        if (auto *label = qobject_cast<QLabel *>(c)) {
            // A wrapped label breaks its lines to fit, and the plain width of rich text would
            // count its tags, so neither can be judged by horizontalAdvance.
            if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
                return;
            // contentsRect has already taken off the frame, while the label's margin still has to
            // go on both sides: 100 wide with a frame of 1 and a margin of 2 leaves 98 - 4 = 94.
            const int space = label->contentsRect().width() - 2 * label->margin();
            // Each line is measured alone, because only the widest has to fit, not their sum.
            for (const QString &line : shown(label->text()).split(u'\n'))
                if (fm.horizontalAdvance(line) > space)
                    fault(QStringLiteral("label"), line, space);
        } else if (auto *button = qobject_cast<QAbstractButton *>(c)) {
            const QString text = shown(button->text());
            if (text.isEmpty())
                return;
            // This comes before the tool button's early return, so the language is checked whether
            // or not the text is drawn.
            if (hasLatin(text) && isStandard(button))
                fault(QStringLiteral("button not in Russian"), text, 0);
            // An icon-only tool button can carry a text it never draws, so there is nothing to cut
            // off.
            if (auto *tool = qobject_cast<QToolButton *>(c); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return;
            // The buttons' own initStyleOption is protected, so the option is filled by hand.
            // initFrom supplies the rectangle and state from which the style works out the
            // contents area.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            // Check boxes and radio buttons lose the width of their indicator, so each needs its
            // own sub-element. Every other button, a tool button with text included, is measured
            // as a push button.
            const QStyle::SubElement contents = qobject_cast<QCheckBox *>(c)      ? QStyle::SE_CheckBoxContents
                                                : qobject_cast<QRadioButton *>(c) ? QStyle::SE_RadioButtonContents
                                                                                  : QStyle::SE_PushButtonContents;
            const int space = style->subElementRect(contents, &option, button).width();
            if (fm.horizontalAdvance(text) > space)
                fault(QStringLiteral("button"), text, space);
        } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            // The edit field leaves out the drop-down arrow, so this is the room an entry has once
            // it is chosen. All entries are measured, not just the current one, as any of them may
            // be picked.
            const int space =
                style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
            for (int i = 0; i < combo->count(); ++i)
                if (fm.horizontalAdvance(combo->itemText(i)) > space)
                    fault(QStringLiteral("list entry"), combo->itemText(i), space);
        } else if (auto *edit = qobject_cast<QLineEdit *>(c)) {
            // Two pixels each side inside the frame, as the field draws its text.
            const QMargins m = edit->textMargins();
            // The style's frame width counts only if the field has a frame. With a width of 100, a
            // frame of 2 and no text margins, 100 - 4 - 4 = 92 pixels are left.
            const int frame = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
            const int space = edit->width() - 2 * frame - m.left() - m.right() - 4;
            if (!edit->text().isEmpty() && fm.horizontalAdvance(edit->text()) > space)
                fault(QStringLiteral("field"), edit->text(), space);
            // A read-only field has to take the window's background, so that it does not look open
            // to typing. The object name is reported because such a field may well be empty.
            if (edit->isReadOnly() && edit->palette().color(QPalette::Base) != edit->palette().color(QPalette::Window))
                fault(QStringLiteral("read-only field drawn as editable"), edit->objectName(), 0);
        } else if (auto *box = qobject_cast<QGroupBox *>(c)) {
            if (fm.horizontalAdvance(shown(box->title())) > box->width())
                fault(QStringLiteral("group"), box->title(), box->width());
        } else if (auto *view = qobject_cast<QTableView *>(c); view && !inCalendar(view)) {
            grid(view);
        }
    }

    // A button Qt names itself (OK, Cancel, Yes, ...); the program's own carry the texts
    // their windows are given.
    static bool isStandard(const QAbstractButton *button)
    {
        // Qt's button box answers NoButton for a button added with a text of the program's own.
        // The const_cast is there only because standardButton takes a non-const pointer; nothing
        // is changed through it.
        if (auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget()))
            return box->standardButton(const_cast<QAbstractButton *>(button)) != QDialogButtonBox::NoButton;
        return false;
    }

    // The month calendar's own table of days.
    static bool inCalendar(const QWidget *w)
    {
        // The calendar keeps its table somewhere below itself, not necessarily as a direct child,
        // so the whole chain of parents is walked.
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QCalendarWidget *>(p))
                return true;
        return false;
    }

    // All calls here take the logical index of a section, so heading, width and hidden state stay
    // together even if columns have been moved.
    void grid(QTableView *view)
    {
        QHeaderView *header = view->horizontalHeader();
        const QFontMetrics fm = header->fontMetrics();
        // The style keeps this margin on each side of the heading, so a text 60 wide with a margin
        // of 4 needs a section of 68.
        const int padding = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int s = 0; s < header->count(); ++s) {
            // A column of width 0 counts as hidden on purpose, not as one whose heading is cut
            // off.
            if (header->isSectionHidden(s) || header->sectionSize(s) == 0)
                continue;
            const QString text = view->model()->headerData(s, Qt::Horizontal).toString();
            // A heading made up only of small Latin letters, digits and underscores is taken for a
            // database column name that was never given a title. Digits alone match as well.
            static const QRegularExpression rawName(QStringLiteral("^[a-z_0-9]+$"));
            if (rawName.match(text).hasMatch())
                fault(QStringLiteral("raw column name"), text, 0);
            if (fm.horizontalAdvance(text) + padding > header->sectionSize(s))
                fault(QStringLiteral("column heading"), text, header->sectionSize(s));
        }
        // The header's length is the sum of its sections, and the viewport is what remains beside
        // a row header and scroll bar. If the first is larger, some column can be reached only by
        // scrolling.
        if (header->length() > view->viewport()->width())
            fault(QStringLiteral("columns wider than the grid"), view->accessibleName(), view->viewport()->width());
    }

    // Opens each fault and serves as the picture's file name, so two windows checked under one
    // name would overwrite each other's picture.
    QString m_name;
    QStringList m_faults;
};
} // namespace

// Qt Test runs the slots in the order they are declared, all on the one desk started in
// initTestCase. A slot therefore has to close the windows it opens and put the dialog service back
// for the next.
class WindowFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuWindows();
    void dialogsOfTheWindows();
    void boxesOfTheDialogService();
    void boxShowsOverItsWindow();
    void menuBarShowsEveryPad();

private:
    // The window or dialog that `open` shows checked: a dialog as it comes up, else the
    // sub-window it added to the main window's area, which is then closed.
    void check(const QString &name, const std::function<void()> &open);
    // `also` checks more of the dialog, as it shows.
    void checkDialog(const QString &name, const std::function<void()> &open,
                     const std::function<void(QDialog *)> &also = {});

    testdb::MenuDesk m_desk;
    // Faults are collected here and verified once at the end of a slot, so one run lists every
    // window that does not fit instead of stopping at the first.
    QStringList m_faults;
};

void WindowFitTest::initTestCase()
{
    // Without Qt's translations its standard buttons would stay English, and FitCheck reports each
    // of those as a fault.
    loadQtTranslations();
    QVERIFY(m_desk.start(QStringLiteral("WS-FIT")));
}

void WindowFitTest::cleanupTestCase()
{
    m_desk.stop();
}

void WindowFitTest::check(const QString &name, const std::function<void()> &open)
{
    // The new window is found by comparing with this list, so an entry that merely brings an open
    // window forward counts as having opened nothing.
    const QList<QMdiSubWindow *> before = m_desk.main->area()->subWindowList();
    bool dialog = false;
    // Set up before open() runs, because a modal dialog holds open() until it is closed, and the
    // check has to happen while it is up.
    testdb::onNextDialog(&dialog, [this, name](QDialog *d) {
        FitCheck fit(name);
        fit.window(d);
        m_faults << fit.faults();
    });
    open();
    // Lets pending layout and show events finish, so that a sub-window is measured at its final
    // size.
    QCoreApplication::processEvents();
    if (dialog)
        return;
    // Only the first new sub-window is checked. It is closed straight away so that the next entry
    // starts from the same area.
    for (QMdiSubWindow *sub : m_desk.main->area()->subWindowList()) {
        if (before.contains(sub))
            continue;
        FitCheck fit(name);
        fit.window(sub->widget());
        m_faults << fit.faults();
        sub->close();
        return;
    }
    m_faults << name + QStringLiteral(": nothing opened");
}

// Unlike check, this accepts nothing but a dialog: if none comes up, that is itself a fault, so a
// broken opening step cannot pass unnoticed. `also` runs after the fit check, while the dialog
// still exists.
void WindowFitTest::checkDialog(const QString &name, const std::function<void()> &open,
                                const std::function<void(QDialog *)> &also)
{
    bool opened = false;
    testdb::onNextDialog(&opened, [this, name, also](QDialog *d) {
        FitCheck fit(name);
        fit.window(d);
        m_faults << fit.faults();
        if (also)
            also(d);
    });
    open();
    QCoreApplication::processEvents();
    if (!opened)
        m_faults << name + QStringLiteral(": no dialog");
}

void WindowFitTest::menuWindows()
{
    m_faults.clear();
    scriptDialogs().shown.clear();
    // The four spreadsheet reports go on to Calc after their dialogs, which are checked one
    // by one with the dialogs of the windows.
    const QStringList notHere{"ОТЧЕТ ПО ПУТЕВКАМ ЗА ПЕРИОД", "ЖУРНАЛ-ОТЧЕТ ПО ПУТЕВКАМ",
                              "РЕЕСТР БОЛЬНЫХ, ПОЛУЧИВШИХ ЛЕЧЕНИЕ ЗА ПЕРИОД", "ВОЗРАСТНАЯ СТАТИСТИКА", "ВЫХОД"};
    // Entries are left out by their exact text, so one that is renamed comes back into the loop
    // until the list above is changed too.
    for (QAction *entry : testdb::menuEntries(m_desk.menu))
        if (!notHere.contains(entry->text()))
            check(entry->text(), [entry] { entry->trigger(); });
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
}

// The order matters: some steps use a window the step before left open, and each closeWindow
// stands after the last step that needs its window.
void WindowFitTest::dialogsOfTheWindows()
{
    m_faults.clear();
    db::Connection *c = m_desk.database.desk.get();
    checkDialog(QStringLiteral("booking search"), [] {
        frmbron_cs();
        qobject_cast<FrmBron *>(FormRef(QStringLiteral("FRMBRON_CS")))->bookerBar()->click(mypicbtns::cmdLocate);
    });
    closeWindow(FormRef(QStringLiteral("FRMBRON_CS")));
    // The guest window stays open after this search, because the move dialog below takes it as its
    // parent.
    checkDialog(QStringLiteral("guest search"), [] {
        frmzasel_cs();
        qobject_cast<FrmZasel *>(FormRef(QStringLiteral("FRMZASEL_CS")))->bar(FrmZasel::Guest)->click(mypicbtns::cmdLocate);
    });
    // Captured by reference below, which holds because the dialog runs and ends inside
    // checkDialog.
    RowSet stays(QStringLiteral("curzasel"), {Field::moment(QStringLiteral("ttz")), Field::moment(QStringLiteral("ttv"))});
    checkDialog(QStringLiteral("move"), [&stays] { FrmMoveDialog(stays, FormRef(QStringLiteral("FRMZASEL_CS"))).exec(); });
    closeWindow(FormRef(QStringLiteral("FRMZASEL_CS")));
    checkDialog(QStringLiteral("date picker"), [] { pickDate(Named::m_ddn, QDate::currentDate(), nullptr); });
    checkDialog(QStringLiteral("time picker"), [] { pickMoment(Named::m_ttn, nowMoment(), nullptr); });
    checkDialog(QStringLiteral("room state calendar"), [] {
        frmstate_cs(nowMoment(), true);
        // The state window is fetched as the active sub-window, not by name, so nothing else may
        // be activated between opening it and here. It stays open for the totals.
        auto *w = qobject_cast<FrmState *>(windowArea()->activeSubWindow()->widget());
        w->button(QStringLiteral("Календарь"))->click();
    });
    // The totals have to be a real Qt box for its font and lines to be examined, so QtDialogs is
    // installed just before the click. QFontInfo tells the font really used, not the one asked
    // for. Three line breaks, that is four lines, are the least that pass.
    checkDialog(
        QStringLiteral("room state totals"),
        [] {
            auto *w = qobject_cast<FrmState *>(windowArea()->activeSubWindow()->widget());
            setDialogs(std::make_unique<QtDialogs>());
            w->button(QStringLiteral("Итого"))->click();
        },
        [this](QDialog *box) {
            // One line a building, its figures in columns.
            for (QLabel *label : box->findChildren<QLabel *>())
                if (label->text().contains(QStringLiteral("Итого")) &&
                    (!QFontInfo(label->font()).fixedPitch() || label->text().count(u'\n') < 3))
                    m_faults << QStringLiteral("totals: not in columns");
        });
    scriptDialogs();
    closeWindow(windowArea()->activeSubWindow()->widget());
    checkDialog(QStringLiteral("room layout"), [] {
        frmkorpstat_cs();
        qobject_cast<FrmKorpstat *>(FormRef(QStringLiteral("FRMKORPSTAT_CS")))->layoutButton()->click();
    });
    closeWindow(FormRef(QStringLiteral("FRMKORPSTAT_CS")));
    RoomPlan plan(c, QStringLiteral("1"), 1);
    checkDialog(QStringLiteral("room characteristics"), [&plan] { FrmKomn(plan, QPoint(1, 1)).exec(); });
    // The names only label the faults and pictures, giving "dates period", "dates periods" and
    // "dates mydate"; the mode alone decides what the dialog asks.
    for (const auto &[name, mode] : {std::pair{"period", DatesMode::Month}, std::pair{"periods", DatesMode::Months},
                                     std::pair{"mydate", DatesMode::Day}})
        checkDialog(QStringLiteral("dates ") + QLatin1String(name), [mode] { dates(mode).exec(); });
    checkDialog(QStringLiteral("voucher type"), [c] { FrmSelectTip(c, 14).exec(); });
    checkDialog(QStringLiteral("age span"), [c] { FrmAgeStat(c, AgeSpan{}).exec(); });
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
}

void WindowFitTest::boxesOfTheDialogService()
{
    m_faults.clear();
    // checkDialog waits for a real QDialog, so the Qt service has to be in place before the first
    // box.
    setDialogs(std::make_unique<QtDialogs>());
    checkDialog(QStringLiteral("warning"), [] { warn(QStringLiteral("Недостаточно введенных данных!")); });
    checkDialog(QStringLiteral("delete"), [] { confirmDelete(); });
    // The text comes from the constants the program itself uses, so a longer wording there is
    // measured here without a change to the test.
    checkDialog(QStringLiteral("new or existing voucher"), [] {
        dialogs().ask(checkinvouchers::kNewOrExisting, checkinvouchers::kNewOrExistingTitle, Buttons::YesNoCancel,
                      Answer::Cancel);
    });
    checkDialog(QStringLiteral("beds to cancel"),
                [] { dialogs().input(booking::kCancelPrompt, booking::kCancelTitle, QStringLiteral("2")); });
    // The search is given no criteria. Its result is held in a local, so it outlives the list
    // shown from it.
    checkDialog(QStringLiteral("bookers found"), [this] {
        const auto found = booking::findBookers(m_desk.database.desk.get(), {});
        dialogs().pickRow(booking::bookerList(*found), QStringLiteral("Бронировавшие"));
    });
    checkDialog(QStringLiteral("no server"),
                [] { dialogs().messageWithDetails(QStringLiteral("Нет связи"), QStringLiteral("..."), QStringLiteral("Стевара")); });
    // Stands before the verification because a failing QVERIFY2 leaves the slot at once, and the
    // next one would then start with the Qt boxes still installed.
    scriptDialogs();
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
}

// A box shows over the window it belongs to, not in the middle of the main window.
void WindowFitTest::boxShowsOverItsWindow()
{
    frmbron_cs();
    QWidget *booking = FormRef(QStringLiteral("FRMBRON_CS"));
    QVERIFY(booking);
    // The sub-window is what moves within the area; moving the booking widget would only shift it
    // inside its frame.
    QWidget *frame = booking->parentWidget();
    frame->move(0, 0); // the top left corner of the area, far from its middle
    bringForward(booking);
    setDialogs(std::make_unique<QtDialogs>());
    QPoint centre;
    // The position is read while the box is up, as the box is gone once checkDialog returns.
    checkDialog(QStringLiteral("box over the booking window"), [] { warn(QStringLiteral("Не все данные заполнены.")); },
                [&centre](QDialog *box) { centre = box->frameGeometry().center(); });
    scriptDialogs();
    // The box is a top-level window with screen coordinates, while the frame's position is
    // relative to the area, so the frame is mapped to the screen first. Only the box's centre has
    // to lie inside it; the edges may stick out.
    const QRect over(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    QVERIFY2(over.contains(centre), qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    closeWindow(booking);
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(u'\n')));
}

// Every pad of the menu bar is in view, none behind the bar's extension button, on a screen of
// 1600×1000 at ratio 1 and at ratio 2 (where the window has 800×500 pixels of room), its
// font at least 70 % of the normal one; a maximised window's own buttons beside it too.
void WindowFitTest::menuBarShowsEveryPad()
{
    // The application's font for this class of widget, not the bar's current one, which may
    // already have been made smaller to fit.
    const double normal = QApplication::font(m_desk.menu).pointSizeF();
    QStringList faults;
    for (const QSize room : {QSize(1600, 1000), QSize(800, 500)}) {
        m_desk.main->resize(room);
        QCoreApplication::processEvents();
        // The board is opened afresh and closed in each round, so the maximised state of one does
        // not carry over to the next size.
        for (const bool maximised : {false, true}) {
            frmchess_cs(false);
            QWidget *board = FormRef(QStringLiteral("FRMCHESS_CS"));
            QVERIFY(board);
            if (maximised) // its buttons go beside the pads
                board->parentWidget()->showMaximized();
            QCoreApplication::processEvents();
            const QString at = QStringLiteral("%1×%2%3").arg(room.width()).arg(room.height())
                                   .arg(maximised ? QStringLiteral(", maximised") : QString());
            QCoreApplication::processEvents();
            // The bar's own measure of the room it needs for all its pads, and where it put them.
            if (m_desk.menu->sizeHint().width() > m_desk.menu->width())
                faults << QStringLiteral("%1: the pads need %2 pixels of %3")
                              .arg(at).arg(m_desk.menu->sizeHint().width()).arg(m_desk.menu->width());
            for (QAction *pad : m_desk.menu->actions()) {
                // An empty rectangle means the bar gave the pad no place at all; the second test
                // catches one that lies partly outside.
                const QRect place = m_desk.menu->actionGeometry(pad);
                if (place.isEmpty() || !m_desk.menu->rect().contains(place))
                    faults << QStringLiteral("%1: \"%2\" not in view").arg(at, shown(pad->text()));
            }
            // The 0.01 absorbs rounding of the font size: with a normal font of 10 pt the limit is
            // 6.99, so exactly 7 passes.
            if (m_desk.menu->font().pointSizeF() < normal * 0.7 - 0.01)
                faults << QStringLiteral("%1: font of %2 pt").arg(at).arg(m_desk.menu->font().pointSizeF());
            closeWindow(board);
        }
    }
    // Back to the size the other checks assume, before the verification can leave the slot.
    m_desk.main->resize(1600, 1000);
    QCoreApplication::processEvents();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
