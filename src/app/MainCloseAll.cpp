// Closing all query tabs of the main window, with the save question for each modified one;
// used by the exit sequence and the project commands.
#include "Main.h"

#include "coordinator/Mediator.h"
#include "execution/FrameGridNav.h"
#include "project/QueryTreeModel.h"
#include "project/Tree.h"
#include "widgets/DialogService.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

void TForm1::CloseEditedSheet()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (sheet->QueryNode)
        sheet->QueryNode->Data()->SqlText = sheet->Editor->text();
    Mediator->CloseTab(Pages->currentIndex());
}

TCloseAllResult TForm1::MyCloseAllPages(bool showRunningMessage)
{
    TCloseAllResult result;
    for (int page = 1; page < Pages->count(); ++page)
        if (Pages->Sheet(page)->Running)
            result.NoTabRunning = false;

    Pages->hide();
    // Visit the tabs from the active one onwards, wrapping around, leaving running ones open.
    int page = qMax(1, Pages->currentIndex());
    for (;;) {
        int open = 0;
        for (int i = 1; i < Pages->count(); ++i)
            open += Pages->Sheet(i)->Running ? 0 : 1;
        if (open == 0)
            break;
        if (page >= Pages->count())
            page = 1;
        TMyTabSheet* sheet = Pages->Sheet(page);
        if (sheet->Running) {
            ++page;
            continue;
        }
        Pages->setCurrentIndex(page);
        if (!sheet->NavFrame->SettlePendingEdits()) {
            result.Cancelled = true;
            result.NoTabRunning = false;
            break;
        }
        if (sheet->Queued)
            sheet->StopRun();
        // The tab's own connection ends first, with its commit question, its query shown
        // selected in the tree.
        if (sheet->TabSession) {
            if (TQueryNode* node = QueryTree->FindNodeByTabId(sheet->TabId)) {
                QueryTree->SelectNode(node);
                QueryTree->scrollTo(QueryTree->Model()->IndexOf(node));
            }
            EndConnectionOfTab(sheet);
        }
        if (!Mediator->IsTabModified(page) || result.NoToAll) {
            Mediator->CloseTab(page);
            continue;
        }
        if (result.YesToAll) {
            CloseEditedSheet();
            continue;
        }
        const TMsgAnswer answer =
            Dialogs().MessageBox("Do you want to save the query " + Pages->tabText(page) + " to project?",
                                 TMsgIcon::Confirmation, TMsgButtons::YesNoCancelNoToAllYesToAll);
        if (answer == TMsgAnswer::Cancel) {
            result.Cancelled = true;
            result.NoTabRunning = false;
            break;
        }
        result.NoToAll = answer == TMsgAnswer::NoToAll;
        result.YesToAll = answer == TMsgAnswer::YesToAll;
        if (answer == TMsgAnswer::Yes || answer == TMsgAnswer::YesToAll)
            CloseEditedSheet();
        else
            Mediator->CloseTab(page);
    }
    Pages->show();
    if (!result.Cancelled && !result.NoTabRunning && showRunningMessage)
        Dialogs().MessageBox("Query is running! Stop it to close.", TMsgIcon::Information, TMsgButtons::Ok);
    return result;
}
