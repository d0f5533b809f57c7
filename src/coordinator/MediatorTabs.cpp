// Coordinator operations on the query tabs and the toolbar's enable rules.
#include "Mediator.h"

#include "app/Main.h"
#include "oracle/OracleSession.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"


#include <QAction>

void TMediator::UpdateControls()
{
    if (!MainForm)
        return;
    MainForm->tbSave->setEnabled(Project->Modified);
    const TQueryNode* selected = QueryTree ? QueryTree->SelectedNode() : nullptr;
    const bool printable = selected && !selected->HasChildren();
    MainForm->tbPrint->setEnabled(printable);
    MainForm->tbPrintPreview->setEnabled(printable);
    const TMyTabSheet* active = Pages ? Pages->ActiveSheet() : nullptr;
    MainForm->tbUndo->setEnabled(active && active->Editor->CanUndo());
    MainForm->tbRedo->setEnabled(active && active->Editor->CanRedo());

    const TOracleSession* main = MainSession();
    const bool connected =
        (main && main->Connected()) || (active && active->TabSession && active->TabSession->Connected());
    const bool runnable = connected && Pages && Pages->currentIndex() != 0;
    for (QAction* action : {MainForm->tbRunC, MainForm->tbRunAS, MainForm->tbRunFU, MainForm->tbStop})
        action->setEnabled(runnable);
}

// The preview's read-only editor never counts as modified.
bool TMediator::IsTabModified(int pageIndex) const
{
    const TMyTabSheet* sheet = Pages->Sheet(pageIndex);
    return sheet && sheet->Editor->CanUndo();
}

void TMediator::ClearModifiedMark(int pageIndex)
{
    if (TMyTabSheet* sheet = Pages->Sheet(pageIndex))
        sheet->ClearUndoHistory();
}

int TMediator::FindTabIndex(int tabId) const
{
    return Pages->FindTabById(tabId);
}

void TMediator::OpenQueryTab(int pageIndex, TQueryNode* node, bool newConnection,
                             const std::optional<QString>& sqlText, const QString& name, int& tabId)
{
    Pages->OpenTab(pageIndex, node, newConnection, sqlText, name, tabId);
}

void TMediator::CloseTab(int pageIndex)
{
    TMyTabSheet* sheet = Pages->Sheet(pageIndex);
    if (!sheet)
        return;
    sheet->DestroyTabControls();
    Pages->FreePage(pageIndex);
}

void TMediator::RenameQueryTab(int pageIndex, const QString& name, int tabId)
{
    Pages->setTabText(pageIndex, TPC::EscapeAmpersands(name));
    const TMyTabSheet* sheet = Pages->Sheet(pageIndex);
    if (sheet && (sheet->Running || sheet->Queued))
        RenameQueueEntry(tabId, name);
}
