// The main window's session commands: the logon of the main session, Log in, Log off, New and
// End Connection, Commit and Rollback.
#include "Main.h"

#include "coordinator/Mediator.h"
#include "execution/FrameGrid.h"
#include "oracle/OracleSession.h"
#include "project/Project.h"
#include "project/SQueueTree.h"
#include "project/Tree.h"
#include "settings/HomeSelector.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"
#include "workspace/ProgramLogon.h"

void TForm1::LogonMain()
{
    SelectOracleHomeForLogon(NoOracleClient);
    RunProgramLogon(this, "Tarnwick Logon", MainSession.get());
    if (MainSession->Connected()) {
        Mediator->StartDictionaryLoad(MainSession.get());
        Mediator->ReportConnectionLoss = true;
    }
}

bool TForm1::AnyTabRunning() const
{
    for (int page = 1; page < Pages->count(); ++page)
        if (Pages->Sheet(page)->Running)
            return true;
    return false;
}

void TForm1::DisconnectMainSession()
{
    Mediator->RemoveSessionNode(MainSession.get(), -1);
    Mediator->StopDictionaryLoad(MainSession.get());
    TMediator::InterruptBeforeLogoff(MainSession.get());
    if (MainSession->Connected())
        MainSession->RollbackAndLogOff();
}

void TForm1::mmLoginClick()
{
    if (AnyTabRunning()) {
        Dialogs().MessageBox("Query is running! Stop it to make a new connection.", TMsgIcon::Information,
                             TMsgButtons::Ok);
        return;
    }
    if (MainSession->Connected()) {
        if (Dialogs().MessageBox("Do you want to close the current session and open a new one?",
                                 TMsgIcon::Confirmation, TMsgButtons::YesNo) != TMsgAnswer::Yes)
            return;
        Mediator->PromptCommitBeforeLogoff(MainSession.get(), 1);
        DisconnectMainSession();
        Mediator->ReportConnectionLoss = false;
        Mediator->UpdateTransactionButtons(MainSession.get());
        LogonMain();
        Mediator->UpdateTransactionButtons(MainSession.get());
        Mediator->UpdateControls();
        Mediator->DictionaryDone = false;
    } else {
        LogonMain();
        Mediator->UpdateControls();
        Mediator->UpdateTransactionButtons(MainSession.get());
    }
    Mediator->AddSessionNode(MainSession.get(), -1);
}

void TForm1::mmLogoffClick()
{
    if (AnyTabRunning()) {
        Dialogs().MessageBox("Query is running! Stop it to logoff.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    if (!MainSession->Connected())
        return;
    if (ProgramSettings.AutoCommit) {
        MainSession->Commit();
    } else {
        Mediator->PromptCommitBeforeLogoff(MainSession.get(), 1);
        if (MainSession->CheckConnection())
            MainSession->Rollback();
    }
    DisconnectMainSession();
    Mediator->ReportConnectionLoss = false;
    Mediator->UpdateControls();
    Mediator->DictionaryDone = false;
    Mediator->UpdateTransactionButtons(MainSession.get());
}

void TForm1::EndConnectionOfTab(TMyTabSheet* sheet)
{
    if (sheet->Queued)
        Mediator->DequeueRun(sheet->TabId, false);
    sheet->Queued = false;
    Mediator->StopDictionaryLoad(sheet->TabSession);
    TMediator::InterruptBeforeLogoff(sheet->TabSession);
    sheet->DictionaryDone = false;
    Mediator->RemoveSessionNode(sheet->TabSession, sheet->TabId);
    const QString name = sheet->QueryNode ? sheet->QueryNode->Data()->Name : Pages->tabText(sheet->PageIndex());
    Mediator->EndTabConnection(sheet->TabId, name);
    Mediator->UpdateControls();
    Mediator->UpdateTransactionButtons(MainSession.get());
}

void TForm1::EndConnection1Click()
{
    const TQueryNode* node = QueryTree->SelectedNode();
    TMyTabSheet* sheet = node ? Pages->Sheet(Mediator->FindTabIndex(node->Data()->TabId)) : nullptr;
    if (!sheet || !sheet->TabSession)
        return;
    if (sheet->Running) {
        Dialogs().MessageBox("Query is running! Stop it to end connection.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    EndConnectionOfTab(sheet);
}

namespace {
const QString OnlyPreviewMessage = QStringLiteral("Only preview mode. First select editable tab.");
}

void TForm1::mmNewConnection1Click()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (Pages->currentIndex() == 0 || !sheet) {
        Dialogs().MessageBox(OnlyPreviewMessage, TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    if (TQueryNode* node = QueryTree->FindNodeByTabId(sheet->TabId)) {
        QueryTree->SelectNode(node);
        QueryTree->scrollTo(QueryTree->Model()->IndexOf(node));
    }
    Mediator->OpenFocusedQueryWithNewConnection();
}

void TForm1::mmEndConnection1Click()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (Pages->currentIndex() == 0 || !sheet) {
        Dialogs().MessageBox(OnlyPreviewMessage, TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    if (TQueryNode* node = QueryTree->FindNodeByTabId(sheet->TabId)) {
        QueryTree->SelectNode(node);
        QueryTree->scrollTo(QueryTree->Model()->IndexOf(node));
    }
    EndConnection1Click();
}

// On a query tab the tab commits its own session, else the main session; on the preview tab the
// main session is committed and the preview grid tells so.
void TForm1::Commit1Click()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (Pages->currentIndex() > 0 && sheet) {
        sheet->CommitTab();
        return;
    }
    if (!MainSession->Connected()) {
        Dialogs().MessageBox("Connection has been lost! Please reconnect!", TMsgIcon::Error, TMsgButtons::Ok);
        return;
    }
    Mediator->CommitMainSession();
    if (sheet)
        sheet->GridFrame->SetStatusText("Commit complete");
}

void TForm1::Rollback1Click()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (Pages->currentIndex() > 0 && sheet) {
        sheet->RollbackTab();
        return;
    }
    if (!MainSession->CheckConnection()) {
        Dialogs().MessageBox("Connection has been lost! Please reconnect!", TMsgIcon::Error, TMsgButtons::Ok);
        return;
    }
    Mediator->RollbackMainSession();
    if (sheet)
        sheet->GridFrame->SetStatusText("Rollback complete");
}
