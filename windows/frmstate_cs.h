#pragma once
// The room state window "Состояние номеров" (FRMSTATE_CS): for a moment, the floor plan of
// every building with the state of every bed, one page each. The left strip holds the
// legend, the moment's date and time with the picker and two quick buttons, the totals and
// the category filter; each of them builds the plans again. Several may be open at once.
// A change of any desk that touches the moment shown builds the plans again by itself,
// within kFeedInterval.

#include "core/changefeed.h"
#include "core/roomstate.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class mypageframe;
class mystatecont;

class FrmState : public QWidget {
    Q_OBJECT
public:
    // The page frame's left edge: the strip and its separator line are left of it.
    static constexpr int kStripWidth = 75;

    explicit FrmState(db::Connection *connection, QWidget *parent = nullptr);
    // Reads the building, room and category lists and builds the plans for the moment;
    // false when the lists could not be read.
    bool open(const QDateTime &moment);

    // Shows the moment in the date and time fields and builds every plan again, keeping
    // the active page: one `state` call, then the drawing. When the server cannot answer,
    // the plans show no state (every bed plain white) until the first rebuild once it does.
    void build(const QDateTime &moment);
    // The drawing alone, from an answer of `state` (none: every bed plain white).
    void showStates(const QDateTime &moment, const std::optional<roomstate::RoomStates> &states);
    // The moment the date and time fields form; invalid when either cannot be read.
    QDateTime fieldMoment() const;

    const roomstate::Lists &lists() const { return m_lists; }
    QLineEdit *txtDate() const { return m_txtDate; }
    QLineEdit *txtTime() const { return m_txtTime; }
    QCheckBox *filter() const { return m_filter; }
    QComboBox *combo1() const { return m_combo; }
    QPushButton *button(const QString &caption) const;
    mypageframe *pageFrame() const { return m_pgf; }
    mystatecont *plan(int page) const { return m_plans.value(page); }

    // The zoom every plan is drawn at (1 is 100 %; kept over rebuilds), and the one that
    // shows the active page's whole plan in the window.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double fitZoom() const;
    // True when a change of a room over [from, to] may alter the state at `moment`: it
    // covers the moment, or begins later on the moment's day (a guest expected).
    static bool touches(const QDateTime &moment, const QDateTime &from, const QDateTime &to);
    // Takes in the changes of every desk since the last look (the timer's work).
    void followChanges();

    // The strip's buttons and the filter.
    void cmdCalendar();
    void cmdNow();
    void cmdDayStart();
    void cmdTotals();
    void filterClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A closed window follows no change any more, even before it is deleted.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStrip();
    // The plans are built again now, or as soon as the date and time fields show the
    // moment again (the clerk may be typing another one).
    void rebuildWhenIdle();
    // build(); a rebuild (`rebuild`) that cannot read the states keeps the plans shown, as
    // they were last read, rather than blank ones.
    void buildPlans(const QDateTime &moment, bool rebuild);
    void layoutPages();
    void pointerPressed(const mystatecont *plan, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                        const QPoint &planPoint);

    db::Connection *m_connection;
    roomstate::Lists m_lists;
    QDateTime m_moment; // the moment the plans show
    QLineEdit *m_txtDate = nullptr;
    QLineEdit *m_txtTime = nullptr;
    QCheckBox *m_filter = nullptr;
    QComboBox *m_combo = nullptr;
    mypageframe *m_pgf = nullptr;
    QVector<mystatecont *> m_plans;
    double m_zoom = 1.0;
    ChangeFeed m_feed;
    QTimer *m_feedTimer = nullptr;
    bool m_stale = false;     // a change touched the moment after the plans were built, or
                              // the server could not give the states
    bool m_listsStale = false; // rooms or buildings changed too
    // A build under way: a box it shows lets the timer and this desk's announcements run,
    // which must not build again inside it.
    bool m_building = false;
    // A read failed and the clerk was told: the window's own tries after it are quiet until
    // one succeeds, so that an outage is told once, not at every look (a build the clerk
    // starts is told each time, as every action of the clerk's is).
    bool m_outageTold = false;
};

// Opens a room state window for a moment; a first opening (from the menu) maximises it.
void frmstate_cs(const QDateTime &moment, bool firstOpening);
