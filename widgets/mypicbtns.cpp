/*
 * Runs a bar of record buttons over a RowSet. A mouse click or a shortcut ends in click(), which
 * finishes grid edits, runs the action set for the button or else ownAction(), and then redisplays
 * the grids. ownAction() moves in the set, changes it and switches between browsing and editing,
 * and setallprop() carries that mode to the form's controls. Button states pass through enable(),
 * which applies the read-only rule, and a greyed button takes its shortcut with it. After
 * setRowSet(), Init() has to run before the bar reflects the new set.
 */
#include "widgets/mypicbtns.h"

#include "core/dialogs.h"
#include "widgets/windowarea.h"
#include "core/rowset.h"
#include "widgets/rowsetgrid.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {
// The bar's icons, drawn here on a 24 x 24 grid.
constexpr int kIcon = 24;

// An icon drawn by `draw` with smooth edges on a clear canvas.
template <typename Draw> QIcon drawnIcon(Draw draw)
{
    QPixmap pixmap(kIcon, kIcon);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon; a pixmap
        // still being painted on must not be copied.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return QIcon(pixmap);
}

// A closed outline through the points in order.
QPainterPath closedPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

void arrowHead(QPainter &p, bool right, qreal x, const QColor &colour)
{
    // x is the flat side and the tip lies 9 further in the chosen direction. For cmdTop the tip is
    // at 18 - 9 = 9, just clear of the bar that ends at 8; for cmdEnd it is at 15, before the bar
    // at 16.
    const qreal tip = right ? x + 9 : x - 9;
    const QPainterPath path = closedPath({{x, 5}, {tip, 12}, {x, 19}});
    p.fillPath(path, colour);
    p.setPen(QPen(colour.darker(140), 1));
    p.drawPath(path);
}

QIcon navigationIcon(mypicbtns::Button b)
{
    return drawnIcon([b](QPainter &p) {
        const QColor blue(40, 100, 190);
        switch (b) {
        case mypicbtns::cmdTop:
            p.fillRect(QRectF(5, 5, 3, 14), blue);
            arrowHead(p, false, 18, blue);
            break;
        case mypicbtns::cmdBack: arrowHead(p, false, 16, blue); break;
        case mypicbtns::cmdNext: arrowHead(p, true, 8, blue); break;
        default:
            arrowHead(p, true, 6, blue);
            p.fillRect(QRectF(16, 5, 3, 14), blue);
            break;
        }
    });
}

QIcon newIcon()
{
    return drawnIcon([](QPainter &p) {
        const QPainterPath sheet = closedPath({{4, 2.5}, {14, 2.5}, {19, 7.5}, {19, 21.5}, {4, 21.5}});
        p.fillPath(sheet, Qt::white);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawPath(sheet);
        p.drawPolyline(QPolygonF({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}));
        p.setPen(QPen(QColor(30, 150, 50), 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(16, 13), QPointF(16, 23));
        p.drawLine(QPointF(11, 18), QPointF(21, 18));
    });
}

QIcon editIcon()
{
    return drawnIcon([](QPainter &p) {
        p.translate(12, 12);
        // The pencil is drawn upright around the origin and turned clockwise by the painter, so
        // its point at (0, 9) lands near (5.6, 18.4), at the lower left of the icon.
        p.rotate(45);
        p.fillRect(QRectF(-2.5, -10, 5, 14), QColor(240, 190, 40));
        p.setPen(QPen(QColor(120, 90, 20), 1));
        p.drawRect(QRectF(-2.5, -10, 5, 14));
        p.fillRect(QRectF(-2.5, -11, 5, 2), QColor(220, 120, 120));
        const QPainterPath tip = closedPath({{-2.5, 4}, {2.5, 4}, {0, 9}});
        p.fillPath(tip, QColor(230, 210, 170));
        p.drawPath(tip);
        p.fillRect(QRectF(-0.8, 7.2, 1.6, 1.8), QColor(40, 40, 40));
    });
}

QIcon deleteIcon()
{
    return drawnIcon([](QPainter &p) {
        p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon findIcon()
{
    return drawnIcon([](QPainter &p) {
        p.setBrush(QColor(200, 225, 250));
        p.setPen(QPen(QColor(50, 50, 60), 2.2));
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.setPen(QPen(QColor(90, 60, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.8, 14.8), QPointF(20.5, 20.5));
    });
}

QIcon closeIcon()
{
    return drawnIcon([](QPainter &p) {
        // A door with an arrow leading out of it.
        p.fillRect(QRectF(3, 2.5, 11, 19), QColor(150, 95, 45));
        p.setPen(QPen(QColor(90, 55, 25), 1));
        p.drawRect(QRectF(3, 2.5, 11, 19));
        p.setBrush(QColor(240, 210, 80));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(11.5, 12), 1.2, 1.2);
        const QColor green(30, 150, 50);
        p.setPen(QPen(green, 2.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(12, 12), QPointF(18, 12));
        const QPainterPath head = closedPath({{17, 7.5}, {22.5, 12}, {17, 16.5}});
        p.fillPath(head, green);
    });
}

QIcon saveIcon()
{
    return drawnIcon([](QPainter &p) {
        // A diskette: body, label and shutter.
        const QPainterPath body = closedPath({{3, 3}, {18, 3}, {21, 6}, {21, 21}, {3, 21}});
        p.fillPath(body, QColor(45, 85, 160));
        p.setPen(QPen(QColor(25, 50, 100), 1));
        p.drawPath(body);
        p.fillRect(QRectF(6.5, 3.5, 10, 6.5), QColor(215, 220, 230));
        p.fillRect(QRectF(13, 4.5, 2.5, 4.5), QColor(45, 85, 160));
        p.fillRect(QRectF(6, 13, 12, 7.5), Qt::white);
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.drawLine(QPointF(7.5, 15.5), QPointF(16.5, 15.5));
        p.drawLine(QPointF(7.5, 18), QPointF(16.5, 18));
    });
}

QIcon undoIcon()
{
    return drawnIcon([](QPainter &p) {
        // An arrow turning back to the left.
        const QColor colour(200, 110, 20);
        p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::FlatCap));
        // Qt counts arc angles in sixteenths of a degree, with 0 at three o'clock and negative
        // spans clockwise: this one starts at the top and runs 220 degrees round to the lower
        // left, leaving the start free for the arrow head.
        p.drawArc(QRectF(6, 6, 14, 13), 90 * 16, -220 * 16);
        const QPainterPath head = closedPath({{2.5, 8}, {10.5, 2.5}, {10.5, 13.5}});
        p.fillPath(head, colour);
    });
}

QIcon iconOf(mypicbtns::Button b)
{
    switch (b) {
    case mypicbtns::cmdNew: return newIcon();
    case mypicbtns::cmdEdit: return editIcon();
    case mypicbtns::cmdDelete: return deleteIcon();
    case mypicbtns::cmdLocate: return findIcon();
    case mypicbtns::cmdClose: return closeIcon();
    case mypicbtns::cmdSave: return saveIcon();
    case mypicbtns::cmdUndo: return undoIcon();
    // The four moves share one drawing function, which tells them apart itself.
    default: return navigationIcon(b);
    }
}

// The buttons a read-only bar keeps greyed.
bool changesData(mypicbtns::Button b)
{
    return b == mypicbtns::cmdNew || b == mypicbtns::cmdEdit || b == mypicbtns::cmdDelete ||
           b == mypicbtns::cmdSave || b == mypicbtns::cmdUndo;
}

// Indexed by the Button value, so the order here has to follow the enumeration; a name out of
// place would go to another button as its object name.
const char *const kButtonNames[mypicbtns::buttonCount] = {"cmdTop",    "cmdBack",   "cmdNext",  "cmdEnd",
                                                          "cmdNew",    "cmdEdit",   "cmdDelete", "cmdLocate",
                                                          "cmdClose",  "cmdSave",   "cmdUndo"};

// What a pointer over a button tells the clerk; the buttons themselves carry no caption.
QString tipOf(mypicbtns::Button b)
{
    switch (b) {
    case mypicbtns::cmdTop: return QStringLiteral("Первая запись");
    case mypicbtns::cmdBack: return QStringLiteral("Предыдущая запись");
    case mypicbtns::cmdNext: return QStringLiteral("Следующая запись");
    case mypicbtns::cmdEnd: return QStringLiteral("Последняя запись");
    case mypicbtns::cmdNew: return QStringLiteral("Новая запись");
    case mypicbtns::cmdEdit: return QStringLiteral("Редактировать");
    case mypicbtns::cmdDelete: return QStringLiteral("Удалить");
    case mypicbtns::cmdLocate: return QStringLiteral("Найти");
    case mypicbtns::cmdClose: return QStringLiteral("Закрыть");
    case mypicbtns::cmdSave: return QStringLiteral("Сохранить");
    case mypicbtns::cmdUndo: return QStringLiteral("Отменить");
    }
    return {};
}

// The usual keys of the buttons; the tooltips name them. The moves are on Alt, which the text
// fields leave alone (they take Ctrl+Home and Ctrl+End themselves).
QKeySequence keysOf(mypicbtns::Button b)
{
    switch (b) {
    case mypicbtns::cmdTop: return QKeySequence(Qt::ALT | Qt::Key_Home);
    case mypicbtns::cmdBack: return QKeySequence(Qt::ALT | Qt::Key_Up);
    case mypicbtns::cmdNext: return QKeySequence(Qt::ALT | Qt::Key_Down);
    case mypicbtns::cmdEnd: return QKeySequence(Qt::ALT | Qt::Key_End);
    case mypicbtns::cmdNew: return QKeySequence(Qt::CTRL | Qt::Key_N);
    case mypicbtns::cmdEdit: return QKeySequence(Qt::Key_F2);
    case mypicbtns::cmdDelete: return QKeySequence(Qt::CTRL | Qt::Key_Delete);
    case mypicbtns::cmdLocate: return QKeySequence(Qt::CTRL | Qt::Key_F);
    case mypicbtns::cmdClose: return QKeySequence(Qt::CTRL | Qt::Key_W);
    case mypicbtns::cmdSave: return QKeySequence(Qt::CTRL | Qt::Key_S);
    // Escape is taken only while Undo is enabled. Otherwise eventFilter() has disabled the
    // shortcut, and the key reaches the focused control or dialog as usual.
    case mypicbtns::cmdUndo: return QKeySequence(Qt::Key_Escape);
    }
    return {};
}

QWidget *formOf(QWidget *w);

// Depth of a widget in its window's tree.
int depthOf(const QWidget *w)
{
    // Counts the steps up to the window, which is itself 0: a bar in a panel placed directly on
    // the window has depth 2.
    int depth = 0;
    for (; w && !w->isWindow(); w = w->parentWidget())
        ++depth;
    return depth;
}

// A button's key pressed: of the bars of the window that has the focus whose button is
// shown and enabled, the one nearest the focused control presses it (a window with several
// bars, each over its own part, or several windows in the main window's area).
void pressForKey(mypicbtns::Button b)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QWidget *form = formOf(focus);
    QToolButton *best = nullptr;
    int bestDepth = -1;
    for (mypicbtns *bar : form->findChildren<mypicbtns *>()) {
        QToolButton *button = bar->button(b);
        // isVisibleTo() leaves out a bar on a tab page that is not showing.
        if (!button->isEnabled() || !button->isVisibleTo(form))
            continue;
        // Climbs from the bar to the first widget that also holds the focus. If the focus is on
        // one of the bar's own buttons, that is the bar itself.
        QWidget *common = bar;
        while (common && !common->isAncestorOf(focus) && common != focus)
            common = common->parentWidget();
        const int depth = common ? depthOf(common) : 0;
        // The common widgets all lie on the focused control's chain of parents, so a deeper one is
        // a nearer one. With one bar directly on the window (0) and another in the focused
        // control's panel (1), the second wins. On a tie the bar found first is kept, and the
        // start at -1 lets depth 0 count.
        if (depth > bestDepth) {
            best = button;
            bestDepth = depth;
        }
    }
    // Goes through the button's own click, so a key and the mouse take the same path into
    // mypicbtns::click().
    if (best)
        best->click();
}

// Swallows what would toggle a read-only check box: presses, clicks, keys and mnemonics.
class CheckBoxLock : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter stays installed on a box that is editable again; this property alone decides
        // whether it acts.
        if (!watched->property(kProperty).toBool())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Only the toggling keys are held back, so Tab and the others still move the focus
            // away from the box.
            const int key = static_cast<QKeyEvent *>(event)->key();
            return key == Qt::Key_Space || key == Qt::Key_Select;
        }
        default: return false;
        }
    }

    static constexpr const char *kProperty = "readOnly";
};

CheckBoxLock &checkBoxLock()
{
    // One filter object serves all the boxes, since it keeps no state of its own.
    static CheckBoxLock lock;
    return lock;
}

void setItemsEditable(QWidget *w, bool editing);

// The program window a widget is on: a sub-window's own form inside the main window's
// area, or a window of its own.
QWidget *formOf(QWidget *w)
{
    // Stopping below a QMdiSubWindow matters: a sub-window's form is no window in Qt's sense, and
    // climbing on to the main window would make setallprop() switch the controls of neighbouring
    // forms too.
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

// One control by its kind; containers are walked.
void setControlEditable(QWidget *w, bool editing)
{
    // The order of the tests counts, as the first match wins: narrower classes have to stand
    // before the classes they derive from. For tabs only the pages are walked, so the clerk can
    // still change pages while browsing.
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            setItemsEditable(tabs->widget(i), editing);
    } else if (qobject_cast<QListView *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QRadioButton *>(w)) {
        // These have no read-only state in Qt, so they are greyed instead.
        w->setEnabled(editing);
    } else if (auto *dateBox = qobject_cast<QDateTimeEdit *>(w)) {
        // QDateTimeEdit is also a QAbstractSpinBox; tested after that branch, it would be greyed
        // rather than made read-only.
        dateBox->setReadOnly(!editing); // a date box is a text box
    } else if (qobject_cast<QAbstractSpinBox *>(w)) {
        w->setEnabled(editing);
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        // Has to come before the QAbstractButton branch, which would leave the check box as it is.
        setCheckBoxReadOnly(check, !editing);
    } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
        line->setReadOnly(!editing);
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        // Text edits are scroll areas as well, so they are handled before the branch that walks a
        // viewport.
        text->setReadOnly(!editing);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        plain->setReadOnly(!editing);
    } else if (auto *grid = qobject_cast<RowSetGrid *>(w)) {
        grid->setReadOnly(!editing);
    } else if (auto *table = qobject_cast<QTableView *>(w)) {
        // A table view has no read-only flag; without edit triggers its cells can still be
        // selected but the clerk cannot open an editor.
        table->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                             QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
    } else if (auto *area = qobject_cast<QAbstractScrollArea *>(w); area && !qobject_cast<QAbstractItemView *>(w)) {
        setItemsEditable(area->viewport(), editing); // the controls placed in a scroll area
    } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QCalendarWidget *>(w) ||
               qobject_cast<QAbstractItemView *>(w)) {
        // Buttons, calendars and other views are left alone, and so are their insides.
    } else {
        // Frames and group boxes come here, and so does the bar itself: its tool buttons then fall
        // into the branch above, which keeps setallprop() from touching the states set by
        // enable().
        setItemsEditable(w, editing);
    }
}

// The controls inside a container, in the order they were put there.
void setItemsEditable(QWidget *container, bool editing)
{
    // Direct children only, as setControlEditable() decides for each kind whether to go deeper.
    // Dialogs owned by the container are windows and keep their state.
    const auto children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        if (!w->isWindow())
            setControlEditable(w, editing);
}
} // namespace

void setCheckBoxReadOnly(QCheckBox *box, bool on)
{
    // Taking the filter off first keeps it on the box once, however often this runs, and puts it
    // back as the newest filter, which Qt asks first. The box stays enabled and so is not greyed.
    box->removeEventFilter(&checkBoxLock());
    box->installEventFilter(&checkBoxLock());
    box->setProperty(CheckBoxLock::kProperty, on);
}

bool isCheckBoxReadOnly(const QCheckBox *box)
{
    return box->property(CheckBoxLock::kProperty).toBool();
}

void setControlsEditable(QWidget *container, bool editing)
{
    // Only what lies inside the container is switched; the container itself is not, even if it is
    // an input control.
    setItemsEditable(container, editing);
}

mypicbtns::mypicbtns(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < buttonCount; ++i) {
        const auto b = Button(i);
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(kButtonNames[i]));
        button->setIcon(iconOf(b));
        button->setIconSize(QSize(kIcon, kIcon));
        const QKeySequence keys = keysOf(b);
        // The key is added in the platform's own notation, for example "Сохранить (Ctrl+S)".
        button->setToolTip(tipOf(b) + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + u')');
        button->setAccessibleName(tipOf(b));
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [b] { pressForKey(b); });
        // With several bars in one window the same keys are registered more than once, and Qt then
        // emits this signal instead of activated. Either way pressForKey() chooses the bar, so it
        // does not matter whose shortcut fired.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, [b] { pressForKey(b); });
        m_shortcuts[i] = shortcut;
        // Lets eventFilter() follow the enabled state of the button, whoever changes it.
        button->installEventFilter(this);
        button->setAutoRaise(false);
        connect(button, &QToolButton::clicked, this, [this, b] { click(b); });
        row->addWidget(button);
        m_buttons[i] = button;
    }
    row->addStretch();
    // No set has been given yet at this point, so this puts the bar in its state without one.
    Init();
}

bool mypicbtns::eventFilter(QObject *watched, QEvent *event)
{
    // A shortcut left enabled under a greyed button would swallow its key, for instance F2 or
    // Escape, without any effect.
    if (event->type() == QEvent::EnabledChange)
        for (int i = 0; i < buttonCount; ++i)
            if (m_buttons[i] == watched)
                m_shortcuts[i]->setEnabled(m_buttons[i]->isEnabled());
    return QWidget::eventFilter(watched, event);
}

void mypicbtns::setRowSet(RowSet *set)
{
    // Stores the pointer only: no button changes and the set is not buffered until Init() runs.
    // The bar does not delete the set.
    m_set = set;
}

QString mypicbtns::alias() const
{
    return m_set ? m_set->name() : QString();
}

void mypicbtns::setReadOnly(bool on)
{
    // Set before enable() is called and consulted there from then on. Turning it off lights
    // nothing by itself; the buttons come back with the next state change, such as
    // browsingState().
    m_readOnly = on;
    if (on)
        enable({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdUndo}, false);
}

void mypicbtns::click(Button b)
{
    if (m_readOnly && changesData(b))
        return;
    // Done before the action, since the action may move, commit or revert the set the grids show.
    for (RowSetGrid *grid : std::as_const(m_grids))
        grid->finishEditing();
    // An action that was set replaces the bar's own handling completely. If it should also commit
    // or change the mode, it has to arrange that itself, as the one from setSaveAction() does
    // through finishSave().
    if (m_actions[b])
        m_actions[b]();
    else
        ownAction(b);
    // Closing may take the bar and its grids away, so nothing of them is touched afterwards.
    if (b != cmdClose)
        redisplay();
}

void mypicbtns::setAction(Button b, std::function<void()> action)
{
    m_actions[b] = std::move(action);
}

void mypicbtns::setSaveAction(std::function<SaveAnswer()> store, OnRefusal onRefusal,
                              std::function<void(SaveAnswer)> after)
{
    // The order is store, then the bar's own follow-up, then `after`, which therefore finds the
    // bar already in its new state and is called for every answer, including a refusal.
    setAction(cmdSave, [this, store = std::move(store), onRefusal, after = std::move(after)] {
        const SaveAnswer answer = store();
        finishSave(answer, onRefusal);
        if (after)
            after(answer);
    });
}

void mypicbtns::finishSave(SaveAnswer answer, OnRefusal onRefusal)
{
    switch (answer) {
    // Calls ownAction() and not click(), which would run the stored save action again without end.
    case SaveAnswer::Stored: ownAction(cmdSave); break;
    // Nothing is committed or reverted: the form stays in editing, with Save and Undo lit, so that
    // the entry can be corrected.
    case SaveAnswer::Invalid: break;
    case SaveAnswer::Refused:
    case SaveAnswer::Failed:
        // Revert drops the changes and returns to browsing; otherwise a refused or failed save
        // leaves the entry open, just as an invalid one does.
        if (onRefusal == OnRefusal::Revert)
            ownAction(cmdUndo);
        break;
    }
}

void mypicbtns::ownAction(Button b)
{
    switch (b) {
    case cmdTop:
    case cmdBack:
    case cmdNext:
    case cmdEnd:
        if (m_set) {
            if (b == cmdTop)
                m_set->first();
            else if (b == cmdBack)
                m_set->previous();
            else if (b == cmdNext)
                m_set->next();
            else
                m_set->last();
        }
        positionRule();
        break;
    case cmdNew:
        // Without a set the form still switches to editing, which serves windows that store the
        // record through an action of their own.
        if (m_set)
            m_set->appendRow();
        m_addmode = m_editmode = true;
        editingState();
        setallprop();
        break;
    case cmdEdit:
        m_editmode = true;
        editingState();
        setallprop();
        break;
    case cmdDelete:
        // A refusal leaves the set and the buttons as they were.
        if (!confirmDelete())
            return;
        if (m_set) {
            m_set->deleteCurrent();
            // A deletion is committed at once, unlike New and Edit, which wait for Save or Undo.
            m_set->commit();
        }
        // The empty check is needed here because the row just deleted may have been the last one
        // left.
        positionRule(true);
        break;
    // The bar has no search of its own; a window supplies one with setAction().
    case cmdLocate: break;
    case cmdClose: closeWindow(formOf(this)); break;
    case cmdSave:
    case cmdUndo:
        if (m_set) {
            if (b == cmdSave)
                m_set->commit();
            else
                m_set->revert();
        }
        // The flags are cleared first because setallprop() below takes the form's state from
        // m_editmode.
        m_addmode = m_editmode = false;
        browsingState();
        // Save does the empty check too: a window whose re-read found nothing offers no
        // edit or delete of a record that is not there.
        positionRule(true);
        setallprop();
        break;
    }
}

void mypicbtns::Init()
{
    // Resets the flags and the buttons but not the form's controls; those change only through
    // setallprop().
    m_addmode = m_editmode = false;
    if (!m_set) {
        allbtnsdisable();
        // Windows without a set work through their own actions, so New, Locate and Close stay
        // available; on a read-only bar enable() still keeps New grey.
        enable({cmdNew, cmdLocate, cmdClose}, true);
        return;
    }
    // Save and Undo rely on this, as they end in commit() and revert() on the set.
    m_set->setBuffered(true);
    browsingState();
    positionRule(true);
}

void mypicbtns::positionRule(bool emptyCheck)
{
    // A set left without a current row, for example after a deletion, is put on its last one
    // before the neighbours are asked about.
    if (m_set && !m_set->hasCurrent())
        m_set->last();
    // Without a set both conditions are false and all four move buttons go grey.
    enable({cmdNext, cmdEnd}, m_set && m_set->hasNext());
    enable({cmdTop, cmdBack}, m_set && m_set->hasPrevious());
    // Only ever switches off, so it has to run after browsingState(), which lights Edit, Delete
    // and Locate without looking at the number of rows.
    if (emptyCheck && (!m_set || m_set->isEmpty()))
        enable({cmdEdit, cmdDelete, cmdLocate}, false);
}

void mypicbtns::editingState()
{
    // Moves and Close go grey as well, so the bar offers no way out of an entry except Save and
    // Undo.
    allbtnsdisable();
    enable({cmdSave, cmdUndo}, true);
}

void mypicbtns::browsingState()
{
    enable({cmdNew, cmdEdit, cmdDelete, cmdLocate, cmdClose}, true);
    enable({cmdSave, cmdUndo}, false);
    positionRule();
}

void mypicbtns::allbtnsdisable()
{
    for (int b = 0; b < buttonCount; ++b)
        enable({Button(b)}, false);
}

void mypicbtns::setallprop(QWidget *container)
{
    // Reads the mode from m_editmode, so the flag has to be set before the call. Without a
    // container the whole form around the bar is switched.
    setControlsEditable(container ? container : formOf(this), m_editmode);
}

void mypicbtns::attachGrid(RowSetGrid *grid)
{
    m_grids.append(grid);
    // The bar does not own the grid; a destroyed one is taken off the list, so that click() and
    // redisplay() do not reach a dead pointer.
    connect(grid, &QObject::destroyed, this, [this, grid] { m_grids.removeAll(grid); });
    // The row can change from the grid as well as from the bar, so the move buttons are judged
    // again here.
    connect(grid, &RowSetGrid::rowChanged, this, [this] {
        positionRule();
        redisplay();
    });
}

void mypicbtns::redisplay()
{
    for (RowSetGrid *grid : std::as_const(m_grids))
        grid->refresh();
    // Sent after the grids are refreshed, so a listener sees them up to date.
    emit redisplayed();
}

void mypicbtns::enable(std::initializer_list<Button> buttons, bool on)
{
    for (Button b : buttons) {
        QToolButton *button = m_buttons[b];
        // The read-only rule wins over the caller: on a read-only bar enable({cmdNew, cmdClose},
        // true) lights Close alone.
        const bool enabled = on && !(m_readOnly && changesData(b));
        // A button going grey under the keyboard (New, Save pressed from the keyboard) hands
        // it to the bar's grid, where the row being edited or the rows shown are; left to
        // itself the keyboard would wander on to whatever comes next, often another
        // section's field. It is judged by the window's focus, since a question box may be
        // up over the window.
        if (!enabled && button->isEnabled() && window()->focusWidget() == button)
            handKeyboardToGrid();
        button->setEnabled(enabled);
    }
}

void mypicbtns::handKeyboardToGrid()
{
    // The first attached grid that is showing and enabled takes the keyboard. If there is none,
    // nothing is done and Qt moves the focus on when the button is disabled.
    QWidget *form = formOf(this);
    for (RowSetGrid *grid : std::as_const(m_grids))
        if (grid->isVisibleTo(form) && grid->isEnabled()) {
            grid->setFocus(Qt::OtherFocusReason);
            return;
        }
}
