#pragma once
// The check-in window's section "ЗАСЕЛЕНИЕ:": the current guest's stays in rooms, new,
// edited, deleted and filled from a pressed room and day, and the move of a guest to
// another room ("Переселить").

#include "windows/frmzasel_sections.h"

class StaySection : public ChildSection {
    Q_OBJECT
public:
    StaySection(CheckinLock &lock, mypicbtns *bar, QPushButton *moveButton, QWidget *parent);

    // A new stay of the current guest, exactly as the bar's New.
    void beginNewStay();
    // The current guest's stay `stayId` edited, as after the bar's Edit, with the check-in
    // and check-out times changed to `ttz` and `ttv`; false when the guest has no such stay.
    bool beginStayEdit(qint64 stayId, const QDateTime &ttz, const QDateTime &ttv);
    // The right button on a room and day while a stay row is current.
    void fillStayFromCell(const QString &ckorp, const QString &ckomn, const QDate &day);
    // True from the move dialog's OK until the move is saved or undone.
    bool moveMode() const;

private:
    void newStay();
    SaveAnswer storeStay();
    void afterStaySave(SaveAnswer answer);
    void deleteStay();
    // "Переселить" acts, and is enabled, only while no section edits and a stay is current.
    bool canMove() const;
    void showMoveButton();
    void startMove();

    QPushButton *m_move;
    qint64 m_movedStay = 0; // the stay being moved, while the bar is in move mode
};
