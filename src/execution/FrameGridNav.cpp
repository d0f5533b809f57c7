#include "FrameGridNav.h"

#include "coordinator/Mediator.h"
#include "execution/FrameGrid.h"
#include "execution/GridSortModel.h"
#include "execution/UserDataSource.h"

#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TFrame_gridnav::TFrame_gridnav(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GridNavigator = new QToolBar(this);
    GridNavigator->setToolButtonStyle(Qt::ToolButtonIconOnly);
    GridNavigator->setIconSize(QSize(16, 16));
    layout->addWidget(GridNavigator);

    auto add = [this](const QString& hint, const QString& caption, QStyle::StandardPixmap image) {
        QAction* action = GridNavigator->addAction(style()->standardIcon(image), caption);
        action->setToolTip(hint);
        action->setEnabled(false);
        return action;
    };
    tbFirst = add("First", "First", QStyle::SP_MediaSkipBackward);
    tbPrev = add("Previous", "Previous", QStyle::SP_MediaSeekBackward);
    tbNext = add("Next", "Next", QStyle::SP_MediaSeekForward);
    tbLast = add("Last", "Last", QStyle::SP_MediaSkipForward);
    GridNavigator->addSeparator();
    Insert = add("Insert", "Insert", QStyle::SP_FileDialogNewFolder);
    Delete = add("Delete", "Delete", QStyle::SP_TrashIcon);
    GridNavigator->addSeparator();
    Accept = add("Accept", "Accept", QStyle::SP_DialogApplyButton);
    Cancel = add("Cancel", "Reject", QStyle::SP_DialogCancelButton);
    connect(tbFirst, &QAction::triggered, this, &TFrame_gridnav::tbFirstClick);
    connect(tbPrev, &QAction::triggered, this, &TFrame_gridnav::tbPrevClick);
    connect(tbNext, &QAction::triggered, this, &TFrame_gridnav::tbNextClick);
    connect(tbLast, &QAction::triggered, this, &TFrame_gridnav::tbLastClick);
    connect(Insert, &QAction::triggered, this, &TFrame_gridnav::InsertClick);
    connect(Delete, &QAction::triggered, this, &TFrame_gridnav::DeleteClick);
    connect(Accept, &QAction::triggered, this, &TFrame_gridnav::AcceptClick);
    connect(Cancel, &QAction::triggered, this, &TFrame_gridnav::CancelClick);
}

void TFrame_gridnav::EnableMoving(bool enabled)
{
    for (QAction* button : {tbFirst, tbPrev, tbNext, tbLast})
        button->setEnabled(enabled);
}

void TFrame_gridnav::EnableEditing(bool enabled)
{
    for (QAction* button : {Insert, Delete, Accept, Cancel})
        button->setEnabled(enabled);
}

void TFrame_gridnav::MoveTo(int viewRow)
{
    if (!Grid || Grid->RecordCount() == 0)
        return;
    QTableView* view = Grid->dbgrid;
    const int column = std::max(view->currentIndex().column(), 0);
    const QModelIndex target = view->model()->index(std::clamp(viewRow, 0, Grid->RecordCount() - 1), column);
    view->setCurrentIndex(target);
    view->scrollTo(target);
}

void TFrame_gridnav::tbFirstClick()
{
    MoveTo(0);
}

void TFrame_gridnav::tbPrevClick()
{
    if (Grid)
        MoveTo(Grid->dbgrid->currentIndex().row() - 1);
}

void TFrame_gridnav::tbNextClick()
{
    if (Grid)
        MoveTo(Grid->dbgrid->currentIndex().row() + 1);
}

void TFrame_gridnav::tbLastClick()
{
    if (Grid)
        MoveTo(Grid->RecordCount() - 1);
}

void TFrame_gridnav::InsertClick()
{
    if (!Grid)
        return;
    const QModelIndex current = Grid->dbgrid->currentIndex();
    const int record = current.isValid() ? Grid->RecordIndex(current.row()) : 0;
    Grid->DataSource()->InsertRow(record);
    const int viewRow = Grid->ViewRow(record);
    if (viewRow >= 0)
        MoveTo(viewRow);
    Grid->SetStatusText("Inserted");
}

void TFrame_gridnav::CancelClick()
{
    if (!Grid)
        return;
    // Taking the focus from an open cell editor posts its value, which then goes with the rest.
    Grid->dbgrid->setFocus();
    Grid->DataSource()->RejectChanges();
    Grid->SetStatusText("Canceled");
    if (Coordinator)
        Coordinator->UpdateTransactionButtons(Coordinator->ActiveTabSession());
}
