/*
 * Moves a client widget within a viewport by way of the scrollbars. The scrollbar values are the
 * one store of the position: the setters write them with the sign reversed and the getters read
 * them back. In the grid variant a value change of either scrollbar, from the user or from code,
 * ends in one scrolled() signal.
 */
#include "widgets/mysbcont.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <memory>

mysbcont::mysbcont(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    auto *client = new QWidget;
    client->resize(0, 0);
    setWidget(client);
}

void mysbcont::setClientSize(int width, int height)
{
    widget()->resize(width, height);
}

int mysbcont::clientLeft() const
{
    return -horizontalScrollBar()->value();
}

int mysbcont::clientTop() const
{
    return -verticalScrollBar()->value();
}

void mysbcont::setClientLeft(int left)
{
    horizontalScrollBar()->setValue(-left);
}

void mysbcont::setClientTop(int top)
{
    verticalScrollBar()->setValue(-top);
}

mysbconth::mysbconth(QWidget *parent) : mysbcont(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
}

void mysbconth::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

bool mysbconth::viewportEvent(QEvent *event)
{
    // The viewport gets a wheel event first; left ignored here, it goes on to the parent instead
    // of scrolling.
    if (event->type() == QEvent::Wheel) {
        event->ignore();
        return false;
    }
    return mysbcont::viewportEvent(event);
}

mysbcontmain::mysbcontmain(QWidget *parent) : mysbcont(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(40);
    watch(verticalScrollBar(), 0);
    watch(horizontalScrollBar(), 4);
}

void mysbcontmain::watch(QScrollBar *bar, int lineBackCode)
{
    // actionTriggered comes before valueChanged, so the handler below can still tell which action
    // caused the change.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) { m_action = action; });
    auto last = std::make_shared<int>(bar->value());
    connect(bar, &QAbstractSlider::valueChanged, this, [this, last, lineBackCode](int value) {
        const bool forward = value > *last;
        *last = value;
        const bool page =
            m_action == QAbstractSlider::SliderPageStepAdd || m_action == QAbstractSlider::SliderPageStepSub;
        m_action = QAbstractSlider::SliderNoAction;
        // Page down gives 0 + 2 + 1 = 3, line left 4 + 0 + 0 = 4.
        emit scrolled(lineBackCode + (page ? 2 : 0) + (forward ? 1 : 0));
    });
}
