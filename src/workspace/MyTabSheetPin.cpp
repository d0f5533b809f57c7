// Pin Result of a query tab: the finished result is handed over whole (frame, data source and
// rows) to the "Pinned Results" dock, so a later run of the tab fills a new grid beside it.
#include "workspace/PinnedResult.h"

#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "execution/FrameGrid.h"
#include "execution/FrameGridNav.h"
#include "execution/GridList.h"
#include "project/QueryTreeModel.h"
#include "widgets/TabbedDock.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QTime>

void PinTabResult(TMyTabSheet* sheet)
{
    // Rows still arriving belong to the tab.
    TMediator* coordinator = sheet->Coordinator;
    if (sheet->Running || sheet->Queued || !sheet->GridFrame || !coordinator || !coordinator->MainForm)
        return;
    const QString query = sheet->QueryNode && sheet->QueryNode->Data()
                              ? sheet->QueryNode->Data()->Name
                              : coordinator->MainForm->Pages->tabText(sheet->PageIndex());
    const QString caption = query + " result " + QTime::currentTime().toString("HH:mm:ss");
    QObject::disconnect(sheet->GridFrame, nullptr, sheet, nullptr);
    auto* pinned = new TPinnedResult(std::move(sheet->RowStore), sheet->DataSource, sheet->GridFrame);
    sheet->RowStore = std::make_unique<TGridList>();
    sheet->GridFrame = nullptr;
    sheet->DataSource = nullptr;
    sheet->RebuildResultGrid();
    sheet->NavFrame->EnableMoving(false);
    sheet->NavFrame->EnableEditing(false);
    AddToTabbedDock(coordinator->MainForm, "PinnedResultsDock", "Pinned Results", pinned, caption);
}
