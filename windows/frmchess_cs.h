#pragma once
// The chessboard "Шахматка" (window FRMCHESS_CS): a page per building with the dates
// header, the room column and the grid of occupied and booked beds per room and day over
// the working period; hovering greys the day's and the room's labels, the middle button
// lists who is in the room. Every desk's changes come in by themselves every
// kFeedInterval, without moving the view; "Обновить" takes them in at once.

#include "core/chessboard.h"
#include "windows/frmchess_page.h"

#include <QPoint>
#include <QVector>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QTimer;

class FrmChess : public QWidget {
    Q_OBJECT
public:
    // Left of the page frame, and within a page the room column's width and the dates
    // header's height.
    static constexpr int kStripWidth = 75;
    static constexpr int kRoomColumnWidth = ChessPage::kRoomColumnWidth;
    static constexpr int kHeaderHeight = ChessPage::kHeaderHeight;

    // Works on `connection` as `workstation`; load() reads the data and builds the pages.
    FrmChess(db::Connection *connection, const QString &workstation, QWidget *parent = nullptr);
    // The pages go first: a grid that loses the focus as it goes tells the window.
    ~FrmChess() override;
    // Builds the chessboard of a period, in place of the pages shown so far; false when the
    // server could not give it (the pages shown stay as they were).
    bool load(const QDate &first, const QDate &last);

    Chessboard &board() { return m_board; }
    mypageframe *pageFrame() const { return m_pgf; }
    QPushButton *refreshButton() const { return m_refresh; }

    using Page = ChessPage;
    const Page &page(int i) const { return m_pages.at(i); }

    // The cell (x = day column, y = room row) at a position of a page's grid; none when the
    // position is off the grid.
    std::optional<QPoint> cellAt(int page, const QPoint &position) const;

    // The cell update of this workstation (see Chessboard::cellUpdate), shown at once;
    // false when the change log did not take the change (the failure handler has said why).
    bool cellUpdate(const QString &ckorp, const QString &ckomn, CellPart part, int delta, const QDate &d0,
                    const QDateTime &start, const QDateTime &end);
    // With `writeLog` false the change-log rows are not written: the procedure that stored
    // the change wrote them with it.
    bool cellUpdate(const QVector<CellChange> &changes, bool writeLog = true);
    // "Обновить"; the timer does the same without reporting a failed statement (the next
    // look tries again).
    void cmdRefresh();
    void refreshQuietly();
    QTimer *feedTimer() const { return m_feedTimer; }

    // The zoom every page is drawn at (1 is 100 %), and the one that shows the active page's
    // whole grid with its headers in the window.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double fitZoom() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A closed window follows no change any more, even before it is deleted.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPage(int i);
    // Shows what a refresh did; pages built again keep the page shown and its scrolling.
    void showRefresh(const Chessboard::Refreshed &done);
    void buildPages();
    void clearPages();
    void layoutPages();
    void pointerMoved(int page, const QPoint &position);
    // The plain background for every date and room caption: the pointer has left the grid.
    void restoreLabels();
    void pointerPressed(int page, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &position);
    // Where a cursor key (0: the grid took the focus without a cursor) takes the keyboard
    // cursor of a page's grid.
    void cursorKey(int page, int key);

    db::Connection *m_connection;
    Chessboard m_board;
    QPlainTextEdit *m_help;
    QPushButton *m_refresh;
    mypageframe *m_pgf;
    QVector<Page> m_pages;
    double m_zoom = 1.0;
    QTimer *m_feedTimer;
};

// Opens the chessboard for the working period; a first opening (from the menu) maximises it.
void frmchess_cs(bool firstOpening);
