// The navigator above the result grid: moving to the first, previous, next and last row, and
// for a Run For Update result inserting and deleting rows and accepting or rejecting the edits.
// A query tab creates one for its lifetime and hands it each new grid.
#pragma once

#include <QWidget>

class QAction;
class QToolBar;
class TFrame_grid;
class TMediator;

class TFrame_gridnav : public QWidget
{
    Q_OBJECT

public:
    explicit TFrame_gridnav(QWidget* parent = nullptr);

    void SetGrid(TFrame_grid* grid) { Grid = grid; }
    void SetCoordinator(TMediator* coordinator) { Coordinator = coordinator; }
    // The four moving buttons, and the four editing buttons.
    void EnableMoving(bool enabled);
    void EnableEditing(bool enabled);

    void tbFirstClick();
    void tbPrevClick();
    void tbNextClick();
    void tbLastClick();
    void InsertClick();
    void DeleteClick();
    void AcceptClick();
    void CancelClick();

    // Writes every pending edit back as Accept does; false when a row failed (the error shown).
    bool WritePendingEdits();
    // Before the result is replaced or closed: with pending edits, asks "Apply the pending
    // changes?"; Yes writes them, No throws them away. False when the user stays (Cancel, or a
    // row that failed to be written).
    bool SettlePendingEdits();

    QToolBar* GridNavigator = nullptr;
    QAction* tbFirst = nullptr;
    QAction* tbPrev = nullptr;
    QAction* tbNext = nullptr;
    QAction* tbLast = nullptr;
    QAction* Insert = nullptr;
    QAction* Delete = nullptr;
    QAction* Accept = nullptr;
    QAction* Cancel = nullptr;
    TFrame_grid* Grid = nullptr;
    TMediator* Coordinator = nullptr;

private:
    void MoveTo(int viewRow);
};
