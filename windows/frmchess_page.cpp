/*
 * Builds and drives one page of the room-by-day grid: a dates header on top, a room column at the
 * left, and the grid with a pointer surface over it. build() creates the widgets inside a new page
 * of the frame and ends with applyZoom(), which sets their sizes; place() then positions the three
 * containers. Cells are reckoned in unzoomed pixels from mygrid's pitches, and the zoom is given
 * to the widgets separately. The struct holds plain pointers, so a copy refers to the same
 * widgets.
 */
#include "windows/frmchess_page.h"

#include "core/globals.h"
#include "widgets/mygrid.h"
#include "widgets/mypageframe.h"
#include "widgets/mysbcont.h"

#include <algorithm>
#include <cmath>

namespace {
// The header containers' client areas reach this far past their labels, so that they can
// follow the grid to its very end although the grid's own scrollbar takes some of its view.
constexpr int kHeaderSlack = 100;
// Two lines of captions, dates and weekdays, take 24 of the header's 30 pixels.
constexpr int kDayLabelHeight = 12;

QFont labelFont(int pointSize)
{
    QFont f;
    // The room column passes 0 and so keeps the default font size; the dates pass 8.
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(true);
    // "|30 СЕН" must fit in its 40-pixel day column.
    f.setStretch(QFont::Condensed);
    return f;
}

// Rounds to the nearest pixel, halves upwards for lengths: 50 at 1.25 is 62.5 and becomes 63.
// applyZoom() and place() both use it, so contents and containers agree.
int zoomed(int length, double zoom)
{
    return int(std::lround(length * zoom));
}
} // namespace

ChessPage ChessPage::build(mypageframe *frame, const ChessTable &t, int i, double zoom)
{
    ChessPage p;
    const QString n = QString::number(i + 1);
    p.page = frame->addPage(t.caption);

    p.dates = new mysbconth(p.page);
    p.dates->setObjectName(QStringLiteral("dates") + n);
    // The dates fill the first half and the weekdays the second: with 30 days, day 0 owns captions
    // 0 and 30.
    QVector<myheader::Caption> days(2 * t.dayCount());
    for (int j = 0; j < t.dayCount(); ++j) {
        const QDate day = t.day(j);
        // QDate counts months and weekdays from 1, with Monday as 1, while the name lists count
        // from 0.
        const QString month = globals().months.value(day.month() - 1).left(3);
        const QString weekday = globals().weekdays.value(day.dayOfWeek() - 1);
        days[j] = {QRect(mygrid::kPitchX * j, 0, mygrid::kPitchX, kDayLabelHeight),
                   u'|' + QString::number(day.day()) + u' ' + month, Qt::black};
        days[t.dayCount() + j] = {QRect(mygrid::kPitchX * j, kDayLabelHeight, mygrid::kPitchX, kDayLabelHeight),
                                  u'|' + weekday, day.dayOfWeek() == Qt::Sunday ? QColor(255, 0, 0) : Qt::black};
    }
    p.dayHeader = new myheader(days, labelFont(8), p.dates->clientArea());
    p.dayHeader->setAccessibleName(QStringLiteral("Даты"));

    p.numbers = new mysbcontv(p.page);
    p.numbers->setObjectName(QStringLiteral("numbers") + n);
    p.numbers->move(0, kHeaderHeight);
    QVector<myheader::Caption> rooms(t.rowCount());
    // A room "12" with 2 beds is captioned "12(2)".
    for (int r = 0; r < t.rowCount(); ++r)
        rooms[r] = {QRect(0, mygrid::kPitchY * r, kRoomColumnWidth, mygrid::kPitchY),
                    t.ckomn(r).trimmed() + u'(' + QString::number(t.nmest(r)) + u')', Qt::black};
    p.roomHeader = new myheader(rooms, labelFont(0), p.numbers->clientArea());
    p.roomHeader->setAccessibleName(QStringLiteral("Номера"));

    p.setka = new mysbcontmain(p.page);
    p.setka->setObjectName(QStringLiteral("setka") + n);
    p.setka->setFocusPolicy(Qt::NoFocus); // the keyboard goes to the grid's cursor inside it
    p.setka->move(kRoomColumnWidth, kHeaderHeight);
    // The grid gets the table's address, so the table must outlive the page.
    p.grid = new mygrid(&t, p.setka->clientArea());
    // Created after the grid in the same parent, the surface lies above it and receives the mouse.
    p.shape = new myshape(p.setka->clientArea());
    p.shape->setAccessibleName(QStringLiteral("Шахматка, ") + t.caption);
    p.applyZoom(zoom);
    return p;
}

void ChessPage::applyZoom(double zoom)
{
    grid->setZoom(zoom);
    shape->setZoom(zoom, grid->gridSize());
    dayHeader->setZoom(zoom);
    roomHeader->setZoom(zoom);
    // Read after the grid has taken its zoom, since this size sets the scrolling extent of all
    // three containers.
    const QSize size = grid->size();
    setka->setClientSize(size.width(), size.height());
    dates->setClientSize(size.width() + kHeaderSlack, zoomed(kHeaderHeight, zoom));
    numbers->setClientSize(zoomed(kRoomColumnWidth, zoom), size.height() + kHeaderSlack);
}

void ChessPage::place(double zoom, int width, int height)
{
    // The room column and the dates header grow with the zoom; at 100 % they are 50 and 30.
    const int column = zoomed(kRoomColumnWidth, zoom), header = zoomed(kHeaderHeight, zoom);
    // At zoom 2 the column is 100 and the header 60, so a page of 800 by 600 leaves 700 by 540 for
    // the grid; a page too small leaves 0.
    const int w = std::max(0, width - column);
    const int h = std::max(0, height - header);
    dates->setGeometry(column, 0, w, header);
    numbers->setGeometry(0, header, column, h);
    setka->setGeometry(column, header, w, h);
}

void ChessPage::moveCursor(const ChessTable &t, int key, double zoom)
{
    if (t.rowCount() == 0 || t.dayCount() == 0)
        return;
    // The centre of the cursor's rectangle lies inside its cell, so chessCellAt() gives that cell
    // back. With key 0, or with no such cell, the cursor goes to the starting cell and takes no
    // step.
    const std::optional<QPoint> at = key ? chessCellAt(t, shape->keyCursor().center()) : std::nullopt;
    // The cursor starts on today's column when the period holds it.
    QPoint cell = at.value_or(QPoint(std::max(0, t.dayColumn(QDate::currentDate())), 0));
    // One row less than fits, so a row stays in sight as a landmark: with 10 whole rows in view
    // the cursor moves 9. It moves at least 1.
    const int pageRows = std::max(1, int(setka->viewport()->height() / (mygrid::kPitchY * zoom)) - 1);
    if (at) {
        switch (key) {
        case Qt::Key_Left: cell.rx() -= 1; break;
        case Qt::Key_Right: cell.rx() += 1; break;
        case Qt::Key_Up: cell.ry() -= 1; break;
        case Qt::Key_Down: cell.ry() += 1; break;
        case Qt::Key_Home: cell.setX(0); break;
        case Qt::Key_End: cell.setX(t.dayCount() - 1); break;
        case Qt::Key_PageUp: cell.ry() -= pageRows; break;
        case Qt::Key_PageDown: cell.ry() += pageRows; break;
        default: break;
        }
    }
    // The steps above may run past an edge; Left in column 0 gives -1 and is brought back to 0
    // here.
    cell = QPoint(std::clamp(cell.x(), 0, t.dayCount() - 1), std::clamp(cell.y(), 0, t.rowCount() - 1));
    shape->setKeyCursor(QRect(cell.x() * mygrid::kPitchX, cell.y() * mygrid::kPitchY, mygrid::kPitchX, mygrid::kPitchY));
}

void ChessPage::light(const QPoint &cell)
{
    // Only the captions that change are repainted.
    dayHeader->setLit(cell.x());
    roomHeader->setLit(cell.y());
}

void ChessPage::unlight()
{
    // Column and row indexes start at 0, so -1 stands for no caption.
    dayHeader->setLit(-1);
    roomHeader->setLit(-1);
}

// Expects a position in unzoomed grid pixels, since it divides by the plain pitches.
std::optional<QPoint> chessCellAt(const ChessTable &t, const QPoint &position)
{
    // Tested before dividing, because integer division truncates towards zero: -1 would otherwise
    // land in column or row 0.
    if (position.x() < 0 || position.y() < 0)
        return std::nullopt;
    const int column = position.x() / mygrid::kPitchX;
    const int row = position.y() / mygrid::kPitchY;
    if (column >= t.dayCount() || row >= t.rowCount())
        return std::nullopt;
    return QPoint(column, row);
}
