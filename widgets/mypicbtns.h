#pragma once
// The record navigation and edit bar of every editing window: eleven icon buttons that
// drive one local row set, switch the window between browsing and editing, and keep each
// button enabled only when its action makes sense.
//
// Windows change what a button does with setAction(); the bar's own action stays callable
// as ownAction(), and its pieces (positionRule, editingState, browsingState,
// allbtnsdisable, setallprop, Init) are public, so a window can run the bar's action and
// then its own steps, do its server work first and then the bar's action, or build its
// own action from the pieces.
//
// Save goes one way in every window, through setSaveAction(): the window's `store` checks
// what was typed and asks the server to store it, and answers what happened. Only when the
// server stored the change does the bar commit the local copy and return to browsing (its
// own Save). A check that failed leaves the window editing with the values typed (the
// store has shown its message). A refusal or an error does what the window's rules say:
// revert the local copy to what the server holds, or stay editing. The local copy is never
// committed with a change the server does not hold. No SQL lives in the window: `store`
// calls the window's logic unit, which talks to the server.

#include "core/saveanswer.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QShortcut;
class QToolButton;
class RowSet;
class RowSetGrid;

class mypicbtns : public QWidget {
    Q_OBJECT

public:
    enum Button { cmdTop, cmdBack, cmdNext, cmdEnd, cmdNew, cmdEdit, cmdDelete, cmdLocate, cmdClose, cmdSave, cmdUndo };
    static constexpr int buttonCount = 11;

    explicit mypicbtns(QWidget *parent = nullptr);

    // The row set the bar drives; none at first. `alias` is its name (empty: none).
    void setRowSet(RowSet *set);
    RowSet *rowSet() const { return m_set; }
    QString alias() const;

    bool editmode() const { return m_editmode; }
    bool addmode() const { return m_addmode; }
    void setEditmode(bool on) { m_editmode = on; }
    void setAddmode(bool on) { m_addmode = on; }

    QToolButton *button(Button b) const { return m_buttons[b]; }

    // A bar for reading only: cmdNew, cmdEdit, cmdDelete, cmdSave and cmdUndo stay greyed
    // whatever the state, and a click on them does nothing.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // A click: the window's action when it set one, else the bar's own; then redisplay.
    void click(Button b);
    // The window's action for a button in place of the bar's own; an empty one restores it.
    void setAction(Button b, std::function<void()> action);
    // The bar's own action of a button, without redisplay.
    void ownAction(Button b);
    // The window's Save (see the top of this file): `store` first, then the bar's own Save
    // when it answers Stored, its own Undo for Refused or Failed under OnRefusal::Revert,
    // and nothing for Invalid or under KeepEditing. `after` (optional) runs last with the
    // answer, for the window's re-read and current-row rules.
    void setSaveAction(std::function<SaveAnswer()> store, OnRefusal onRefusal,
                       std::function<void(SaveAnswer)> after = {});
    // Carries out a Save answer as setSaveAction does; for windows whose Save is built of
    // several steps.
    void finishSave(SaveAnswer answer, OnRefusal onRefusal);

    // Clears addmode and editmode and sets the buttons for the row set as it now is; turns
    // on whole-set buffering. Windows call it after reading, re-reading or re-filtering.
    void Init();
    // Settles the current record (past the end: the last) and the navigation buttons; with
    // the empty check, an empty set also disables cmdEdit, cmdDelete and cmdLocate.
    void positionRule(bool emptyCheck = false);
    // Only cmdSave and cmdUndo enabled.
    void editingState();
    // cmdNew, cmdEdit, cmdDelete, cmdLocate, cmdClose enabled, cmdSave and cmdUndo
    // disabled, the navigation buttons by the position rule.
    void browsingState();
    void allbtnsdisable();
    // Makes the controls of the container (without one, the bar's whole window: in the main
    // window's area, the form of its sub-window) editable while editmode is set and locked
    // while it is clear.
    void setallprop(QWidget *container = nullptr);

    // Keeps the grid in step with the bar: a move of the grid to another row applies the
    // position rule and redisplays; every redisplay shows the grid's rows again.
    void attachGrid(RowSetGrid *grid);
    // Shows the row set again in the attached grids and tells the window.
    void redisplay();

signals:
    // After every button's action: the window shows the current record again.
    void redisplayed();

protected:
    // A button's shortcut is on while the button is enabled, so that a key of a disabled
    // button (Escape, Ctrl+Home) still reaches the window and its controls.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enable(std::initializer_list<Button> buttons, bool on);
    void handKeyboardToGrid();

    std::array<QToolButton *, buttonCount> m_buttons{};
    std::array<QShortcut *, buttonCount> m_shortcuts{};
    std::array<std::function<void()>, buttonCount> m_actions;
    QList<RowSetGrid *> m_grids;
    RowSet *m_set = nullptr;
    bool m_editmode = false;
    bool m_addmode = false;
    bool m_readOnly = false;
};

// The controls of a window, editable or locked by kind: page frames are walked page by
// page; lists, combo boxes, spinners and option buttons are enabled exactly while
// editing; check boxes, text and edit boxes (date boxes among them) and grids are
// read-only exactly while not editing; labels, buttons, frames, calendars and other views
// are left as they are. Containers and scroll areas are walked.
void setControlsEditable(QWidget *container, bool editing);

// A check box the clerk cannot toggle while it still looks normal.
void setCheckBoxReadOnly(QCheckBox *box, bool on);
bool isCheckBoxReadOnly(const QCheckBox *box);
