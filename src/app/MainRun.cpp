// The Run menu: Run Current (F5), Run As Script (F6), Run For Update (F7), Stop and Show
// Execution Plan (F8) with their enabling rule, and Commit and Rollback (MainSessions.cpp).
#include "Main.h"

#include "app/MenuItems.h"
#include "coordinator/Mediator.h"
#include "dictionary/EditorPopupTableList.h"
#include "oracle/OracleSession.h"
#include "project/Tree.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TForm1::CreateRunMenu()
{
    mmRun = menuBar()->addMenu("&Run");
    mmRunC = AddMenuItem(mmRun, "&Run Current", "F5", [this] { mmRunCClick(); });
    mmRunAS = AddMenuItem(mmRun, "Run &As Script", "F6", [this] { mmRunASClick(); });
    mmRunFU = AddMenuItem(mmRun, "Run For &Update", "F7", [this] { mmRunFUClick(); });
    mmStop = AddMenuItem(mmRun, "&Stop", QString(), [this] { mmStopClick(); });
    mmShowExecutionPlan = AddMenuItem(mmRun, "Show Execution &Plan", "F8", [this] { mmShowExecutionPlanClick(); });
    mmRun->addSeparator();
    Commit1 = AddMenuItem(mmRun, "&Commit", "Ctrl+F5", [this] { Commit1Click(); });
    Rollback1 = AddMenuItem(mmRun, "&Rollback", "Ctrl+F6", [this] { Rollback1Click(); });
    // The transaction state of the shown tab's session enables these two.
    Commit1->setEnabled(false);
    Rollback1->setEnabled(false);
    mmRunC->setIcon(CommandIcon("media-playback-start"));
    mmRunAS->setIcon(CommandIcon("media-skip-forward"));
    mmRunFU->setIcon(CommandIcon("document-edit"));
    mmStop->setIcon(CommandIcon("process-stop"));
    Commit1->setIcon(CommandIcon("dialog-ok-apply"));
    Rollback1->setIcon(CommandIcon("dialog-cancel"));
    connect(mmRun, &QMenu::aboutToShow, this, &TForm1::mmRunClick);
}

void TForm1::mmRunClick()
{
    const TMyTabSheet* active = Pages ? Pages->ActiveSheet() : nullptr;
    bool enabled = (MainSession && MainSession->Connected()) || (active && active->TabSession);
    if (!Pages || Pages->currentIndex() == 0)
        enabled = false;
    for (QAction* item : {mmRunC, mmRunAS, mmRunFU, mmStop, mmShowExecutionPlan})
        item->setEnabled(enabled);
}

// A tab is connected when its own session is, or, without one, the main session.
TMyTabSheet* TForm1::ConnectedActiveTab()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet)
        return nullptr;
    const TOracleSession* session = sheet->TabSession ? sheet->TabSession : MainSession.get();
    if (session && session->Connected())
        return sheet;
    Dialogs().MessageBox("Connection has been lost! Please reconnect to run the query!", TMsgIcon::Error,
                         TMsgButtons::Ok);
    return nullptr;
}

void TForm1::RunCurrentCommand(bool explainPlan)
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet)
        return;
    sheet->ExplainPlanRequested = explainPlan;
    if (TMyTabSheet* connected = ConnectedActiveTab())
        connected->RunCurrent();
}

void TForm1::mmRunCClick()
{
    RunCurrentCommand(false);
}

void TForm1::mmShowExecutionPlanClick()
{
    RunCurrentCommand(true);
}

void TForm1::mmRunASClick()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->ExplainPlanRequested = false;
    if (TMyTabSheet* connected = ConnectedActiveTab())
        connected->RunAsScript();
}

void TForm1::mmRunFUClick()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->ExplainPlanRequested = false;
    if (TMyTabSheet* connected = ConnectedActiveTab())
        connected->RunForUpdate();
}

void TForm1::mmStopClick()
{
    TMyTabSheet* active = Pages->ActiveSheet();
    if (active && active->PopupList->isVisible()) {
        active->HidePopupList();
        active->FocusEditor();
        return;
    }
    // A query name being edited in place is left unchanged.
    if (QueryTree->IsEditing()) {
        QueryTree->CancelEditing();
        QueryTree->setFocus();
        return;
    }
    if (active)
        active->StopRun();
}
