#pragma once
// The floor plan of one building on a page of the room state window: a scrollable
// container with the floor labels, every room's box split into its bed cells in the
// colours of their state, the markers over taken booked beds, the room numbers, and the
// transparent pointer surface myshape0 over the whole plan. The rooms are painted from the
// plan's list in one surface, so a rebuild creates a handful of widgets per building.

#include "class/mysbcont.h"
#include "class/roomstate.h"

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

signals:
    // A press on the plan, at a point of the plan.
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint planPoint);

private:
    QString m_ckorp;
    QVector<roomstate::PlanRoom> m_rooms;
    myshape *m_shape;
};
