#include "workspace/PinnedResult.h"

#include "execution/FrameGrid.h"
#include "execution/GridList.h"
#include "execution/UserDataSource.h"

#include <QAction>
#include <QVBoxLayout>

TPinnedResult::TPinnedResult(std::unique_ptr<TGridList> rows, TUserDataSource* source, TFrame_grid* frame)
    : Rows(std::move(rows)), Grid(frame)
{
    setObjectName("PinnedResult");
    source->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    frame->SetEditing(false);
    // The tab's own commands have no meaning for a kept result.
    for (QAction* item : {frame->GridCloseQuery1, frame->GridCloseAll1, frame->grPinResult, frame->grCut, frame->grPaste})
        item->setVisible(false);
    frame->InsertTable.clear();
    frame->show();
}

// The view goes before its model, and the model before the rows it reads.
TPinnedResult::~TPinnedResult()
{
    delete Grid;
    qDeleteAll(findChildren<TUserDataSource*>(Qt::FindDirectChildrenOnly));
}
