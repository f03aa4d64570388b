#pragma once
// The floor plan of one building on a page of the room state window: a scrollable
// container with the floor labels, every room's box split into its bed cells in the
// colours of their state, the markers over taken booked beds, the room numbers, and the
// transparent pointer surface myshape0 over the whole plan. The rooms are painted from the
// plan's list in one surface, so a rebuild creates a handful of widgets per building.
// The plan is drawn at a zoom; its geometry stays that of 100 %. The keyboard cursor of
// the surface goes from room to room.

#include "widgets/mysbcont.h"
#include "core/roomstate.h"

#include <QColor>

namespace roomstate {
// The colour the plan and the legend show a bed's state in.
QColor colour(Fill fill);
} // namespace roomstate

class QLabel;
class myshape;

class mystatecont : public mysbcontmain {
    Q_OBJECT
public:
    // The plan of building `ckorp` of `floors` floors with the rooms as they are drawn.
    mystatecont(const QString &ckorp, int floors, QVector<roomstate::PlanRoom> rooms, QWidget *parent = nullptr);

    const QString &ckorp() const { return m_ckorp; }
    const QVector<roomstate::PlanRoom> &rooms() const { return m_rooms; }
    myshape *shape() const { return m_shape; }

    // The room a press at a point of the plan falls on: the one standing exactly at the
    // point's grid square; -1 when none.
    int roomAtPoint(const QPoint &planPoint) const;

    // The plan's size at 100 %; the part of it the floor labels and the rooms take (what a
    // fit to the window shows); the zoom it is drawn at.
    QSize planSize() const { return m_extent.size(); }
    QSize usedSize() const { return m_used.size(); }
    double zoom() const;
    void setZoom(double zoom);

    // Puts the keyboard cursor on the room standing at a position; false when none does.
    bool setCursorRoom(const QPoint &at);
    // The room the keyboard cursor stands on; -1 when none.
    int cursorRoom() const;

signals:
    // A press on the plan, at a point of the plan.
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint planPoint);

private:
    void cursorKey(int key);
    int nearestInRow(int from, int direction) const;

    QString m_ckorp;
    QVector<roomstate::PlanRoom> m_rooms;
    QRect m_extent;
    QRect m_used;
    QVector<QLabel *> m_floorLabels;
    QFont m_floorFont;
    QWidget *m_painted;
    myshape *m_shape;
};
