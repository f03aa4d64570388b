/*
 * Shows a Chessboard as one scrollable page per table and keeps it current from a timer, from this
 * desk's own changes and from the refresh button. The board's tables go to the page grids for
 * painting; pointer and key signals come back with a page index, are turned into a cell and lead
 * to a booking, a check-in or the list of occupants. A refresh either repaints the touched grids
 * or, when the board was rebuilt, replaces the pages. There are no pages, and the timer does not
 * run, until load() has succeeded.
 */
#include "windows/frmchess_cs.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "widgets/windowarea.h"
#include "core/deskchanges.h"
#include "widgets/mygrid.h"
#include "widgets/mypageframe.h"
#include "widgets/mysbcont.h"
#include "widgets/zoom.h"
#include "windows/frmchess_page.h"
#include "windows/openers.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {
const QStringList kHelpLines{
    QStringLiteral("Строки - номера (всего мест)"),
    QStringLiteral("************"),
    QStringLiteral("Столбцы - даты"),
    QStringLiteral("************"),
    QStringLiteral("Для каждого номера даны количество занятых и забр. мест"),
    QStringLiteral("************"),
    QStringLiteral("Левая кнопка мыши - бронир."),
    QStringLiteral("************"),
    QStringLiteral("Правая кнопка мыши - засел."),
    QStringLiteral("************"),
    QStringLiteral("Средняя кнопка мыши - состояние"),
};
// The same from the keyboard, and the zoom: the help's tooltip.
const QString kKeyHelp = QStringLiteral(
    "Tab - на клетки шахматки, стрелки, Home, End, PgUp, PgDn - по клеткам\n"
    "Enter - бронир., Shift+F10 или клавиша меню - засел., Пробел - состояние\n"
    "Ctrl+колесо мыши, Ctrl++, Ctrl+- - масштаб; Ctrl+0 - по размеру окна; Ctrl+1 - 100%\n"
    "F5 - обновить");

// A container built anew gets its scroll range only once it is laid out: the value is set
// as soon as the range holds it.
void scrollOnceInRange(QScrollBar *bar, int value)
{
    // setValue() clamps to the present range, so reading the value back tells whether the range
    // already holds it.
    bar->setValue(value);
    if (bar->value() == value)
        return;
    // The handle is shared with the lambda, which outlives this call and needs it to disconnect
    // itself. For a value of 300 and a range of 0 to 0 the bar stays at 0; when the maximum
    // becomes 500, the bar goes to 300 and the connection ends, so later resizes leave the user's
    // scrolling alone.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, connection](int, int maximum) {
        bar->setValue(value);
        if (maximum >= value)
            QObject::disconnect(*connection);
    });
}
} // namespace

FrmChess::FrmChess(db::Connection *connection, const QString &workstation, QWidget *parent)
    : QWidget(parent),
      m_connection(connection),
      m_board(connection, workstation),
      m_help(new QPlainTextEdit(this)),
      m_refresh(new QPushButton(QStringLiteral("Обновить"), this)),
      m_pgf(new mypageframe(this)),
      m_feedTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("FRMCHESS_CS"));
    setWindowTitle(QStringLiteral("Шахматка"));
    m_refresh->setObjectName(QStringLiteral("cmdRefresh"));
    m_refresh->setShortcut(QKeySequence(Qt::Key_F5));
    m_refresh->setToolTip(QStringLiteral("Обновить (F5)"));
    connect(m_refresh, &QPushButton::clicked, this, &FrmChess::cmdRefresh);
    m_help->setReadOnly(true);
    m_help->setFocusPolicy(Qt::NoFocus); // Tab goes from "Обновить" straight to the grid
    m_help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont helpFont;
    helpFont.setPointSize(7);
    m_help->setFont(helpFont);
    m_help->setPlainText(kHelpLines.join(u'\n'));
    m_help->setToolTip(kKeyHelp);
    m_pgf->setObjectName(QStringLiteral("pgfexecproc"));
    connect(m_pgf, &mypageframe::activePageChanged, this, &FrmChess::restoreLabels);
    // The shortcuts get functions instead of numbers, because the zoom and the fitting scale
    // change while the window is open.
    zoom::addShortcuts(
        this, [this] { return m_zoom; }, [this](double scale) { setZoom(scale); }, [this] { return fitZoom(); });
    m_feedTimer->setInterval(kFeedInterval);
    connect(m_feedTimer, &QTimer::timeout, this, &FrmChess::refreshQuietly);
    // This desk's own change shows at once (the procedure that stored it wrote its
    // change-log rows for desks of earlier versions); the server's cells follow right after.
    connect(&deskChanges(), &DeskChanges::bedsStored, this, [this](const QVector<CellChange> &changes) {
        cellUpdate(changes, false);
        refreshQuietly();
    });
    deskChanges().addBoard(&m_board);
    connect(&deskChanges(), &DeskChanges::layoutStored, this, &FrmChess::refreshQuietly);
    resize(900, 600);
}

FrmChess::~FrmChess()
{
    // The board is a member whose address was handed out in the constructor, so it is withdrawn
    // before the board is destroyed.
    deskChanges().removeBoard(&m_board);
    // Left to the base class destructor, the page widgets would outlive m_board and m_pages, which
    // their grids and signal handlers use.
    clearPages();
}

bool FrmChess::load(const QDate &first, const QDate &last)
{
    if (!m_board.open(first, last))
        return false;
    buildPages();
    // Starting a running timer only restarts its interval, so load() may be called again for
    // another period.
    m_feedTimer->start();
    return true;
}

void FrmChess::buildPages()
{
    // The old pages paint the grid tables just replaced: they go before anything paints.
    clearPages();
    // The vector gets its full size first, since buildPage() assigns to an existing element.
    m_pages.resize(m_board.pageCount());
    for (int i = 0; i < m_board.pageCount(); ++i)
        buildPage(i);
    layoutPages();
}

void FrmChess::buildPage(int i)
{
    m_pages[i] = ChessPage::build(m_pgf, m_board.table(i), i, m_zoom);
    Page &p = m_pages[i];
    // The handlers capture the index and look the page up at each signal; a captured reference
    // would dangle once m_pages is resized or rebuilt.
    connect(p.setka, &mysbcontmain::scrolled, this, [this, i](int direction) {
        Page &q = m_pages[i];
        // Directions up to 3 carry the room column along with the grid's top, the others the dates
        // header along with its left edge. Each header thus follows one axis and stays still on
        // the other.
        if (direction <= 3)
            q.numbers->setClientTop(q.setka->clientTop());
        else
            q.dates->setClientLeft(q.setka->clientLeft());
    });
    // A page built while the window is shown shows its containers only when told to.
    for (QWidget *container : std::initializer_list<QWidget *>{p.dates, p.numbers, p.setka})
        container->show();
    connect(p.shape, &myshape::moved, this, [this, i](QPoint pos) { pointerMoved(i, pos); });
    connect(p.shape, &myshape::left, this, &FrmChess::restoreLabels);
    connect(p.shape, &myshape::pressed, this,
            [this, i](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint pos) { pointerPressed(i, b, m, pos); });
    connect(p.shape, &myshape::cursorKey, this, [this, i](int key) { cursorKey(i, key); });
    connect(p.shape, &myshape::zoomWheel, this, [this](int steps) { setZoom(zoom::stepped(m_zoom, steps)); });
}

void FrmChess::setZoom(double scale)
{
    // Clamping comes before the comparison, so a further step up at kMax ends here without a new
    // layout.
    scale = std::clamp(scale, zoom::kMin, zoom::kMax);
    if (scale == m_zoom)
        return;
    // Every page keeps the middle of its view on the same place of its grid.
    QVector<QPointF> middles;
    for (const Page &p : m_pages) {
        const QSize view = p.setka->viewport()->size(), grid = p.grid->size();
        // The middle is kept as a fraction of the grid's size, and the client position is negative
        // once scrolled. With a view 800 wide, a left of -400 and a grid 1600 wide this is (400 +
        // 400) / 1600 = 0.5. If the grid grows to 3200 in the same view, the loop below sets the
        // left to -(0.5 * 3200 - 400) = -1200. The lower bound of 1 avoids a division by zero for
        // an empty grid.
        middles << QPointF((view.width() / 2.0 - p.setka->clientLeft()) / std::max(1, grid.width()),
                           (view.height() / 2.0 - p.setka->clientTop()) / std::max(1, grid.height()));
    }
    m_zoom = scale;
    for (Page &p : m_pages)
        p.applyZoom(m_zoom);
    layoutPages();
    // Runs after applyZoom() and layoutPages(), because it needs the new sizes of both grid and
    // view.
    for (int i = 0; i < m_pages.size(); ++i) {
        Page &p = m_pages[i];
        const QSize view = p.setka->viewport()->size(), grid = p.grid->size();
        p.setka->setClientLeft(-int(middles[i].x() * grid.width() - view.width() / 2.0));
        p.setka->setClientTop(-int(middles[i].y() * grid.height() - view.height() / 2.0));
        // The headers take the position read back from the grid's container, so captions and cells
        // stay aligned.
        p.dates->setClientLeft(p.setka->clientLeft());
        p.numbers->setClientTop(p.setka->clientTop());
    }
}

double FrmChess::fitZoom() const
{
    const int active = m_pgf->activePage();
    // With no active page the current zoom is returned, which setZoom() then takes as no change.
    if (active < 0 || active >= m_pages.size())
        return m_zoom;
    const Page &p = m_pages[active];
    // The header sizes are those at 100 %, and the room for the scrollbars is taken off the frame
    // instead, since the bars do not grow with the zoom.
    const QSize content = p.grid->gridSize() + QSize(kRoomColumnWidth, kHeaderHeight);
    const QSize bars(p.setka->verticalScrollBar()->sizeHint().width(), p.setka->horizontalScrollBar()->sizeHint().height());
    return zoom::fit(content, QSize(m_pgf->width(), m_pgf->pageHeight()) - bars);
}

void FrmChess::cursorKey(int page, int key)
{
    m_pages[page].moveCursor(m_board.table(page), key, m_zoom);
}

void FrmChess::clearPages()
{
    // The page pointers are dropped before the frame is cleared, so a page change signalled
    // meanwhile finds no labels to restore through them.
    m_pages.clear();
    m_pgf->clear();
}

void FrmChess::closeEvent(QCloseEvent *event)
{
    m_feedTimer->stop();
    // Ends the change signals to this window; the board itself stays registered until the
    // destructor.
    disconnect(&deskChanges(), nullptr, this, nullptr);
    QWidget::closeEvent(event);
}

void FrmChess::resizeEvent(QResizeEvent *)
{
    layoutPages();
}

void FrmChess::layoutPages()
{
    m_refresh->setGeometry(2, 2, kStripWidth - 4, 26);
    // A window lower than 32 pixels gives height 0 here, not a negative one.
    m_help->setGeometry(0, 32, kStripWidth, std::max(0, height() - 32));
    m_pgf->setGeometry(kStripWidth, 0, std::max(0, width() - kStripWidth), height());
    // The frame is sized and laid out first, because the pages are placed from its width and page
    // height.
    m_pgf->relayout();
    for (Page &p : m_pages)
        p.place(m_zoom, m_pgf->width(), m_pgf->pageHeight());
}

std::optional<QPoint> FrmChess::cellAt(int page, const QPoint &position) const
{
    return chessCellAt(m_board.table(page), position);
}

void FrmChess::pointerMoved(int page, const QPoint &position)
{
    const std::optional<QPoint> cell = cellAt(page, position);
    // Off the cells the captions lit last stay lit; restoreLabels() clears them when the pointer
    // leaves.
    if (!cell)
        return;
    m_pages[page].light(*cell);
}

void FrmChess::restoreLabels()
{
    for (Page &p : m_pages)
        p.unlight();
}

void FrmChess::pointerPressed(int page, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              const QPoint &position)
{
    // Only a plain press of one of the three buttons acts; with Shift, Ctrl or Alt held it is
    // ignored.
    if ((button != Qt::MiddleButton && button != Qt::LeftButton && button != Qt::RightButton) ||
        (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    const std::optional<QPoint> cell = cellAt(page, position);
    if (!cell)
        return;
    const ChessTable &t = m_board.table(page);
    const QString room = t.ckomn(cell->y()).trimmed();
    // The left and right buttons return from their branches, so only the middle one reaches the
    // occupants query below.
    if (button == Qt::LeftButton)
        return bronFromCell(t.ckorp, room, t.day(cell->x()));
    if (button == Qt::RightButton)
        return zaselFromCell(t.ckorp, room, t.day(cell->x()));
    // No result means no message; an occupant list is shown under the building and room as its
    // title.
    if (const auto lines = roomOccupants(m_connection, t.ckorp, room, t.day(cell->x())))
        dialogs().message(*lines, QStringLiteral("Корпус ") + t.ckorp + QStringLiteral("; Комната ") + room);
}

bool FrmChess::cellUpdate(const QString &ckorp, const QString &ckomn, CellPart part, int delta, const QDate &d0,
                          const QDateTime &start, const QDateTime &end)
{
    return cellUpdate({CellChange{ckorp, ckomn, part, delta, d0, start, end}});
}

bool FrmChess::cellUpdate(const QVector<CellChange> &changes, bool writeLog)
{
    bool logged = true;
    // The board is updated once, before the first pass of the loop, and names the pages to
    // repaint; `logged` is filled in by that same call.
    for (const int page : m_board.cellUpdate(changes, &logged, writeLog))
        m_pages[page].grid->update();
    return logged;
}

void FrmChess::cmdRefresh()
{
    showRefresh(m_board.refresh(true));
}

void FrmChess::refreshQuietly()
{
    showRefresh(m_board.refresh(false));
}

void FrmChess::showRefresh(const Chessboard::Refreshed &done)
{
    if (!done.rebuilt) {
        // The tables are still the ones the grids were built on, so repainting the named pages is
        // enough.
        for (const int page : done.pages)
            m_pages[page].grid->update();
        return;
    }
    // The active page and the scroll positions must be read before buildPages() discards the
    // widgets that hold them.
    const int active = m_pgf->activePage();
    QVector<QPoint> scrolled;
    for (const Page &p : m_pages)
        scrolled << QPoint(p.setka->clientLeft(), p.setka->clientTop());
    buildPages();
    // The new board may have fewer pages; an index past the end is not restored.
    if (active >= 0 && active < m_pages.size())
        m_pgf->setActivePage(active);
    for (int i = 0; i < m_pages.size() && i < scrolled.size(); ++i) {
        Page &p = m_pages[i];
        // A scrollbar's value is the client position with its sign turned: a left of -120 is
        // restored as 120.
        scrollOnceInRange(p.setka->horizontalScrollBar(), -scrolled[i].x());
        scrollOnceInRange(p.setka->verticalScrollBar(), -scrolled[i].y());
    }
}

void frmchess_cs(bool firstOpening)
{
    if (bringForwardOpen(QStringLiteral("FRMCHESS_CS")))
        return;
    auto *window = new FrmChess(globals().gnsoed, globals().workstation);
    // Loading comes before showing, so a failed load never puts an empty window on the screen.
    if (!window->load(globals().statdate0(), globals().statdate1())) {
        delete window; // the error handler has told the clerk why
        return;
    }
    showWindow(window);
    if (firstOpening)
        maximiseWindow(window);
}
