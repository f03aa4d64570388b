/*
 * Shows the occupancy board as tabs, one page per table of the board: day labels on top, room
 * labels at the left and a grid between them that scrolls. load opens the board and then builds
 * the pages; layoutPages sizes them again on each resize. A shape laid over each grid reports the
 * pointer, and cellAt turns its position into a day and a room, for lighting the header labels or
 * for booking, check-in and the list of occupants. Changed counts come in through chessCellUpdate,
 * which alters the board's table and repaints that page's grid.
 */
#include "forms/frmchess_cs.h"

#include "app/dialogs.h"
#include "app/globals.h"
#include "app/windows.h"
#include "class/mygrid.h"
#include "class/mypageframe.h"
#include "class/mysbcont.h"
#include "forms/frmbron_cs.h"
#include "forms/frmzasel_cs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

const QColor FrmChess::kLabelBack(240, 240, 240);
const QColor FrmChess::kLabelLit(192, 192, 192);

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

// The header containers' client areas reach this far past their labels, so that they can
// follow the grid to its very end although the grid's own scrollbar takes some of its view.
constexpr int kHeaderSlack = 100;
// Dates take the strip from 0 to 12 pixels, weekdays the one from 12 to 24.
constexpr int kDayLabelHeight = 12;

QFont labelFont(int pointSize)
{
    QFont f;
    // 0 keeps the default size, as for the room labels; the day labels ask for 8.
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(true);
    // "|30 СЕН" must fit in its 40-pixel day column.
    f.setStretch(QFont::Condensed);
    return f;
}

QPalette labelPalette(const QColor &back, const QColor &text)
{
    QPalette p;
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    return p;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &geometry,
                  const QFont &font, const QPalette &palette)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(font);
    // Without this a label does not paint its own background, and lighting it by a change of
    // palette would not show.
    label->setAutoFillBackground(true);
    label->setPalette(palette);
    label->setGeometry(geometry);
    return label;
}
} // namespace

FrmChess::FrmChess(db::Connection *connection, const QString &workstation, QWidget *parent)
    : QWidget(parent),
      m_connection(connection),
      m_board(connection, workstation),
      m_help(new QPlainTextEdit(this)),
      m_refresh(new QPushButton(QStringLiteral("Обновить"), this)),
      m_pgf(new mypageframe(this)),
      m_back(labelPalette(kLabelBack, Qt::black)),
      m_lit(labelPalette(kLabelLit, Qt::black))
{
    setObjectName(QStringLiteral("FRMCHESS_CS"));
    setWindowTitle(QStringLiteral("Шахматка"));
    m_refresh->setObjectName(QStringLiteral("cmdRefresh"));
    connect(m_refresh, &QPushButton::clicked, this, &FrmChess::cmdRefresh);
    m_help->setReadOnly(true);
    m_help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont helpFont;
    helpFont.setPointSize(7);
    m_help->setFont(helpFont);
    m_help->setPlainText(kHelpLines.join(u'\n'));
    m_pgf->setObjectName(QStringLiteral("pgfexecproc"));
    // Turning to another page clears the lit labels of all pages, so that none keeps the pointer's
    // last cell.
    connect(m_pgf, &mypageframe::activePageChanged, this, &FrmChess::restoreLabels);
    resize(900, 600);
}

// False leaves the window without pages; the caller then deletes it instead of showing it.
bool FrmChess::load(const QDate &first, const QDate &last)
{
    if (!m_board.open(first, last))
        return false;
    // All pages exist before the first is built: buildPage holds a reference into m_pages, which
    // growing the list could invalidate. The handlers it connects keep the page's index for the
    // same reason.
    m_pages.resize(m_board.pageCount());
    for (int i = 0; i < m_board.pageCount(); ++i)
        buildPage(i);
    layoutPages();
    return true;
}

void FrmChess::buildPage(int i)
{
    const ChessTable &t = m_board.table(i);
    Page &p = m_pages[i];
    const QString n = QString::number(i + 1);
    p.page = m_pgf->addPage(t.caption);

    p.dates = new mysbconth(p.page);
    p.dates->setObjectName(QStringLiteral("dates") + n);
    // With 40-pixel columns, 30 days take 1200 pixels and the slack makes the client area 1300.
    p.dates->setClientSize(mygrid::kPitchX * t.dayCount() + kHeaderSlack, kHeaderHeight);
    const QFont dayFont = labelFont(8);
    const QPalette sunday = labelPalette(kLabelBack, QColor(255, 0, 0));
    p.dateLabels.reserve(t.dayCount());
    for (int j = 0; j < t.dayCount(); ++j) {
        const QDate day = t.day(j);
        const QString ymd = day.toString(QStringLiteral("yyyyMMdd"));
        // QDate counts months and weekdays from 1, the name lists from 0: September, month 9,
        // reads index 8, and Monday reads index 0.
        const QString month = globals().months.value(day.month() - 1).left(3);
        const QString weekday = globals().weekdays.value(day.dayOfWeek() - 1);
        p.dateLabels.append(makeLabel(p.dates->clientArea(), u'd' + ymd,
                                      u'|' + QString::number(day.day()) + u' ' + month,
                                      QRect(mygrid::kPitchX * j, 0, mygrid::kPitchX, kDayLabelHeight), dayFont, m_back));
        // The weekday labels are not kept in dateLabels: lightDay would put the plain palette back
        // on them and Sunday would lose its red.
        makeLabel(p.dates->clientArea(), QStringLiteral("d_") + ymd, u'|' + weekday,
                  QRect(mygrid::kPitchX * j, kDayLabelHeight, mygrid::kPitchX, kDayLabelHeight), dayFont,
                  day.dayOfWeek() == Qt::Sunday ? sunday : m_back);
    }

    p.numbers = new mysbcontv(p.page);
    p.numbers->setObjectName(QStringLiteral("numbers") + n);
    p.numbers->move(0, kHeaderHeight);
    p.numbers->setClientSize(kRoomColumnWidth, mygrid::kPitchY * t.rowCount() + kHeaderSlack);
    const QFont roomFont = labelFont(0);
    p.roomLabels.reserve(t.rowCount());
    for (int r = 0; r < t.rowCount(); ++r) {
        const QString code = t.ckomn(r).trimmed();
        p.roomLabels.append(makeLabel(p.numbers->clientArea(), u'n' + code,
                                      code + u'(' + QString::number(t.nmest(r)) + u')',
                                      QRect(0, mygrid::kPitchY * r, kRoomColumnWidth, mygrid::kPitchY), roomFont,
                                      m_back));
    }

    p.setka = new mysbcontmain(p.page);
    p.setka->setObjectName(QStringLiteral("setka") + n);
    p.setka->move(kRoomColumnWidth, kHeaderHeight);
    // The grid gets the address of the board's own table, so after a change of the counts a
    // repaint is enough.
    p.grid = new mygrid(&t, p.setka->clientArea());
    p.setka->setClientSize(p.grid->width(), p.grid->height());
    // Created after the grid, the shape lies above it and gets the mouse first. It has the grid's
    // size and origin, so its positions are grid positions.
    p.shape = new myshape(p.setka->clientArea());
    p.shape->resize(p.grid->size());
    connect(p.setka, &mysbcontmain::scrolled, this, [this, i](int direction) {
        Page &q = m_pages[i];
        // Directions up to 3 carry the room labels along with the grid's rows, larger ones the day
        // labels with its columns.
        if (direction <= 3)
            q.numbers->setClientTop(q.setka->clientTop());
        else
            q.dates->setClientLeft(q.setka->clientLeft());
    });
    connect(p.shape, &myshape::moved, this, [this, i](QPoint pos) { pointerMoved(i, pos); });
    connect(p.shape, &myshape::left, this, &FrmChess::restoreLabels);
    connect(p.shape, &myshape::pressed, this,
            [this, i](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint pos) { pointerPressed(i, b, m, pos); });
}

// A resize before load finds no pages and places only the left strip and the tabs.
void FrmChess::resizeEvent(QResizeEvent *)
{
    layoutPages();
}

void FrmChess::layoutPages()
{
    m_refresh->setGeometry(2, 2, kStripWidth - 4, 26);
    m_help->setGeometry(0, 32, kStripWidth, std::max(0, height() - 32));
    m_pgf->setGeometry(kStripWidth, 0, std::max(0, width() - kStripWidth), height());
    m_pgf->relayout();
    // The sizes stop at 0, since a window smaller than the strip and headers would give negative
    // ones.
    const int w = std::max(0, m_pgf->width() - kRoomColumnWidth);
    const int h = std::max(0, m_pgf->pageHeight() - kHeaderHeight);
    for (Page &p : m_pages) {
        p.dates->setGeometry(kRoomColumnWidth, 0, w, kHeaderHeight);
        p.numbers->setGeometry(0, kHeaderHeight, kRoomColumnWidth, h);
        p.setka->setGeometry(kRoomColumnWidth, kHeaderHeight, w, h);
    }
}

std::optional<QPoint> FrmChess::cellAt(int page, const QPoint &position) const
{
    const ChessTable &t = m_board.table(page);
    // Tested before the division, which rounds toward zero: x = -5 would give column 0. With
    // 40-pixel columns x = 39 is column 0 and x = 40 column 1.
    if (position.x() < 0 || position.y() < 0)
        return std::nullopt;
    const int column = position.x() / mygrid::kPitchX;
    const int row = position.y() / mygrid::kPitchY;
    if (column >= t.dayCount() || row >= t.rowCount())
        return std::nullopt;
    return QPoint(column, row);
}

// Moves the highlight to the given day, or takes it away for -1. litDay remembers the one lit
// label, so at most two labels change per call and none while the pointer stays in its column.
void FrmChess::lightDay(Page &p, int day)
{
    if (day == p.litDay)
        return;
    if (p.litDay >= 0)
        p.dateLabels[p.litDay]->setPalette(m_back);
    if (day >= 0)
        p.dateLabels[day]->setPalette(m_lit);
    p.litDay = day;
}

// The same rule for the room labels, with litRoom as the memory; a move along one row changes no
// room label.
void FrmChess::lightRoom(Page &p, int row)
{
    if (row == p.litRoom)
        return;
    if (p.litRoom >= 0)
        p.roomLabels[p.litRoom]->setPalette(m_back);
    if (row >= 0)
        p.roomLabels[row]->setPalette(m_lit);
    p.litRoom = row;
}

void FrmChess::pointerMoved(int page, const QPoint &position)
{
    const std::optional<QPoint> cell = cellAt(page, position);
    // Outside the cells the last highlight stays; it goes when the pointer leaves the shape or the
    // page is changed.
    if (!cell)
        return;
    // Only the labels that change are touched: all others already have the plain background.
    lightDay(m_pages[page], cell->x());
    lightRoom(m_pages[page], cell->y());
}

// Goes through every page, but one with nothing lit returns at once from both calls.
void FrmChess::restoreLabels()
{
    for (Page &p : m_pages) {
        lightDay(p, -1);
        lightRoom(p, -1);
    }
}

void FrmChess::pointerPressed(int page, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                              const QPoint &position)
{
    // Only a plain click counts; one with Shift, Ctrl or Alt held does nothing.
    if ((button != Qt::MiddleButton && button != Qt::LeftButton && button != Qt::RightButton) ||
        (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    const std::optional<QPoint> cell = cellAt(page, position);
    if (!cell)
        return;
    const ChessTable &t = m_board.table(page);
    const QString room = t.ckomn(cell->y()).trimmed();
    if (button == Qt::LeftButton)
        return bronFromCell(t.ckorp, room, t.day(cell->x()));
    if (button == Qt::RightButton)
        return zaselFromCell(t.ckorp, room, t.day(cell->x()));
    // Only the middle button gets this far. When roomOccupants gives no result, no message
    // appears.
    if (const auto lines = roomOccupants(m_connection, t.ckorp, room, t.day(cell->x())))
        dialogs().message(*lines, QStringLiteral("Корпус ") + t.ckorp + QStringLiteral("; Комната ") + room);
}

void FrmChess::cellUpdate(const QString &ckorp, const QString &ckomn, CellPart part, int delta, const QDate &d0,
                          const QDateTime &start, const QDateTime &end)
{
    const int page = m_board.cellUpdate(ckorp, ckomn, part, delta, d0, start, end);
    // The board answers with the index of the page it changed; a negative one means there is
    // nothing to repaint.
    if (page >= 0)
        m_pages[page].grid->update();
}

void FrmChess::cmdRefresh()
{
    // One positive answer repaints every page, as it does not tell which tables changed.
    if (m_board.refresh() > 0)
        for (Page &p : m_pages)
            p.grid->update();
}

void frmchess_cs(bool firstOpening)
{
    if (bringForwardOpen(QStringLiteral("FRMCHESS_CS")))
        return;
    auto *window = new FrmChess(globals().gnsoed, globals().workstation);
    if (!window->load(globals().statdate0(), globals().statdate1())) {
        delete window; // the error handler has told the clerk why
        return;
    }
    showWindow(window);
    // Once shown, the window may sit inside a parent that frames it; the window state is then read
    // and set on that frame. Only the first opening maximizes, and a frame already maximized or
    // minimized is left alone.
    QWidget *frame = window->parentWidget() ? window->parentWidget() : window;
    if (firstOpening && !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        frame->showMaximized();
}

// Does nothing while no board window is open: qobject_cast passes a null pointer through. A board
// opened later reads its counts in load.
void chessCellUpdate(const QString &ckorp, const QString &ckomn, CellPart part, int delta, const QDate &d0,
                     const QDateTime &start, const QDateTime &end)
{
    if (auto *chess = qobject_cast<FrmChess *>(FormRef(QStringLiteral("FRMCHESS_CS"))))
        chess->cellUpdate(ckorp, ckomn, part, delta, d0, start, end);
}
