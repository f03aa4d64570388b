#pragma once
// The room layout editor (window FRMVVODKOMN_CS): the floor plan of one building on a
// scrollable surface, with the floor labels, the dotted grids, the yellow marker moved by
// the arrow keys, and the rooms. Insert places a room at the marker, Delete removes the
// one there, a click on a room opens the room dialog. Every change goes to the server at
// once. The window sees every key before its controls do. For an account that may not
// change the rooms, Insert and Delete do nothing and the room dialog only shows the room.

#include "core/roomplan.h"

#include <QDialog>
#include <QPoint>
#include <QVector>

class QLabel;
class mysbcontmain;

class FrmVvodKomn : public QDialog {
    Q_OBJECT
public:
    // The plan of building `ckorp` with `floors` floors; the room list is read and the
    // plan drawn at once.
    FrmVvodKomn(db::Connection *connection, const QString &ckorp, int floors, QWidget *parent = nullptr);

    RoomPlan &plan() { return m_plan; }
    mysbcontmain *surface() const { return m_surface; }
    QWidget *marker() const { return m_marker; }
    QPoint markerPosition() const;
    bool isReadOnly() const { return m_readOnly; }

    // The keys of the window, as the key table has them.
    void insertRoom();
    void deleteRoom();
    // Removes every room's items and draws the four items of each room of the building.
    void redraw();
    // Opens the room dialog on the room whose click area this is.
    void openRoom(QWidget *clickArea);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawFloor(int floor);
    // The box and click area; with `full` also the bed count and the number.
    void drawRoom(int row, bool full);
    void fitSurface();

    RoomPlan m_plan;
    mysbcontmain *m_surface;
    QWidget *m_marker;
    QVector<QWidget *> m_roomItems;
    bool m_readOnly;
};

// Opens the editor on a building, modal, maximised; returns when it is closed.
void frmvvodkomn_cs(const QString &ckorp, int floors, QWidget *parent);
