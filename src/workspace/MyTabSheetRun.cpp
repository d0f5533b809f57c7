// Running a query tab: the run entries that queue a request, the preparation that chooses and
// rewrites the text and starts the execution thread, stopping, and commit and rollback.
#include "MyTabSheet.h"

#include "coordinator/Mediator.h"
#include "execution/FrameGrid.h"
#include "execution/FrameGridNav.h"
#include "execution/GridList.h"
#include "execution/Thread.h"
#include "execution/UserDataSource.h"
#include "oracle/OracleScript.h"
#include "project/BasicNodeData.h"
#include "project/QueryTreeModel.h"
#include "oracle/OracleSession.h"
#include "settings/FontSettings.h"
#include "settings/ProgramSettings.h"
#include "widgets/CollapsibleSplitter.h"
#include "widgets/DialogService.h"
#include "workspace/BindFrame.h"
#include "workspace/DescribeExecRewrite.h"
#include "workspace/Editor.h"
#include "workspace/PC.h"
#include "workspace/RunRewrites.h"
#include "workspace/StatementLocation.h"

#include <QPlainTextEdit>
#include <QTableView>

void TMyTabSheet::RunCurrent()
{
    RunEntry(TRunKind::Current);
}

void TMyTabSheet::RunAsScript()
{
    RunEntry(TRunKind::Script);
}

void TMyTabSheet::RunForUpdate()
{
    RunEntry(TRunKind::ForUpdate);
}

TOracleSession* TMyTabSheet::RunSession() const
{
    // The coordinator must be set, since the main session comes from it.
    return TabSession ? TabSession : Coordinator->MainSession();
}

// True when a request may be queued. For the main session the check is skipped when a
// preview-excluded page (from 1) runs on it; this tab is never Running here, since RunEntry
// returns earlier. A lost main session is removed under key -1.
bool TMyTabSheet::RunConnectionAlive()
{
    const QString lost = "Connection has been lost! Please reconnect to run the query!";
    if (TabSession) {
        // The check would need the session, which the tab's dictionary load is using.
        if (DictionaryRunning || TabSession->CheckConnection())
            return true;
        Dialogs().MessageBox(lost, TMsgIcon::Error, TMsgButtons::Ok);
        Coordinator->RemoveSessionNode(TabSession, TabId);
        Coordinator->UpdateControls();
        // The tab's dictionary state is reset so a later connection loads it anew.
        DictionaryDone = DictionaryRunning = ReportConnectionLoss = false;
        Coordinator->UpdateTransactionButtons(TabSession);
        return false;
    }
    // Nor is the main session checked while another tab or its dictionary load uses it.
    if (Coordinator->DictionaryRunning)
        return true;
    for (int page = 1; page < Container->count(); ++page) {
        const TMyTabSheet* sheet = Container->Sheet(page);
        if (sheet->Running && !sheet->TabSession)
            return true;
    }
    TOracleSession* main = Coordinator->MainSession();
    if (main && main->CheckConnection())
        return true;
    Dialogs().MessageBox(lost, TMsgIcon::Error, TMsgButtons::Ok);
    Coordinator->ReportConnectionLoss = false;
    Coordinator->RemoveSessionNode(main, -1);
    Coordinator->UpdateControls();
    Coordinator->DictionaryDone = Coordinator->DictionaryRunning = false;
    Coordinator->UpdateTransactionButtons(main);
    return false;
}

void TMyTabSheet::RunEntry(TRunKind kind)
{
    // The preview page, page 0, never runs.
    if (PageIndex() == 0) {
        Dialogs().MessageBox("Only preview mode.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    if (Running) {
        // A new run needs a new command, whatever the answer.
        if (Dialogs().MessageBox("Terminate the current query?", TMsgIcon::Confirmation, TMsgButtons::YesNo)
                == TMsgAnswer::Yes
            && Running)
            StopRun();
        return;
    }
    // A tab already queued ignores the request; pending grid edits must also settle first.
    if (Queued || !RunConnectionAlive() || !NavFrame->SettlePendingEdits())
        return;

    StopRequested = false;
    Queued = true;
    // These flags are set now because PrepareAndStartRun reads them when the queue dispatches the
    // request.
    ScriptOutputShown = kind == TRunKind::Script;
    EditMode = kind == TRunKind::ForUpdate;
    // A grid run builds a fresh grid, disables navigation and remembers the caret line to find the
    // statement under it. A script run takes the column width from the settings, marks no
    // statement line (-1), creates a new output pane and hides the grid.
    if (kind != TRunKind::Script) {
        if (OutputMemo)
            OutputMemo->hide();
        NavFrame->hide();
        RebuildResultGrid();
        GridFrame->show();
        GridFrame->SetEditing(EditMode);
        Coordinator->SetRunImage(TabId, 6);
        NavFrame->EnableMoving(false);
        NavFrame->EnableEditing(false);
        NavFrame->show();
        StatementLine = Editor->CaretLine();
    } else {
        Script->ColWidth = ProgramSettings.MaxColumnWidth;
        StatementLine = -1;
        CreateOutputMemo();
        NavFrame->hide();
        RebuildResultGrid();
        GridFrame->hide();
        NavFrame->EnableMoving(false);
        NavFrame->EnableEditing(false);
        Coordinator->SetRunImage(TabId, 6);
    }
    TOracleSession* session = RunSession();
    // The session key is TabId for the tab's own session and -1 for the main one, the same key
    // RemoveSessionNode uses.
    const int sessionKey = TabSession ? TabId : -1;
    Coordinator->EnqueueRun(TabId, sessionKey, session);
    // Dispatching may start the request at once or leave it waiting behind others on the same
    // session.
    Coordinator->DispatchRun(session, sessionKey);
}

void TMyTabSheet::PrepareAndStartRun()
{
    // Queued becomes Running here, so StopRun cancels the run instead of dequeuing it.
    StopRequested = DescribeRun = DescribeUsageError = Queued = false;
    Running = true;
    SelectionCaretLine = -1;
    UpdateTable.clear();
    bool notValid = false;

    // A grid run echoes only feedback; a script run adds errors and, when set, the SQL text.
    if (!ScriptOutputShown)
        Script->OutputOptions = TOracleScript::ooFeedback;
    else if (ProgramSettings.ShowSQLInScript)
        Script->OutputOptions = TOracleScript::ooSQL | TOracleScript::ooFeedback | TOracleScript::ooError;
    else
        Script->OutputOptions = TOracleScript::ooFeedback | TOracleScript::ooError;

    const TRunText run = PrepareRunText(
        *Script, {Editor->text(), Editor->selectedText(), StatementLine, ScriptOutputShown, ExplainPlanRequested});
    StatementLine = run.StatementLine;
    SelectionCaretLine = run.SelectionCaretLine;
    DescribeRun = run.DescribeRun;
    DescribeUsageError = run.DescribeUsageError;
    // The panel's values are pushed before CollectVariables rebuilds DefineList from the text.
    if (run.PushesVariables)
        PushVariableValues();

    const bool usesVariables = CollectVariables();
    // The panel is shown when the text uses variables, except for a describe run whose own text
    // has none; firstShow is true only when it has just opened.
    const bool firstShow = ShowBindPanel(usesVariables && (!DescribeRun || run.DescribeHasVariables));
    Coordinator->UpdateTransactionButtons(RunSession());
    if (firstShow) {
        // The statement waits for the values the user is to type; DEFINE lines above it run now,
        // so their values appear in the panel.
        DescribeRun = DescribeUsageError = false;
        // With no DEFINE lines the run ends at once as "breaked" with 0 rows and focus moves to
        // the values.
        if (run.DefinePreamble.isEmpty()) {
            Coordinator->ExecutionFinished(TabId, "breaked", "0", 0);
            Coordinator->SetRunImage(TabId, -1);
            NavFrame->EnableEditing(false);
            BindFrame->FocusValues();
            return;
        }
        Script->SetLines(SplitLines(run.DefinePreamble));
        StartThread();
        return;
    }

    // Explain plan replaces the script's lines with the plan script and uses the script output
    // font; a describe run cannot be explained, so it is marked not valid.
    if (ExplainPlanRequested && run.HasCommands) {
        if (DescribeRun)
            notValid = true;
        Script->SetLines(ExplainPlanScript(run.StatementText));
        ApplyFont(GridFrame->dbgrid, ScriptOutputFont(), ScriptOutputFontColor());
    } else {
        ApplyFont(GridFrame->dbgrid, ProgramFont(), ProgramFontColor());
    }
    // The rewritten statement's table becomes the grid's insert table; an invalid rewrite or a
    // describe run is not valid for update.
    if (EditMode) {
        const TForUpdateStatement forUpdate = RewriteForUpdate(run.StatementText);
        UpdateTable = forUpdate.UpdateTable;
        GridFrame->InsertTable = UpdateTable;
        Script->SetLines(SplitLines(forUpdate.Text));
        if (!forUpdate.Valid || DescribeRun)
            notValid = true;
    }

    // No commands left: the run ends as "breaked" with 0 rows.
    if (Script->CommandCount() == 0) {
        Coordinator->ExecutionFinished(TabId, "breaked", "0", 0);
        Coordinator->SetRunImage(TabId, -1);
        NavFrame->EnableEditing(false);
        return;
    }
    if (notValid) {
        // A describe run with explain plan gets the explain message; every other invalid case,
        // such as a describe run in edit mode, gets the update message.
        Coordinator->ExecutionFinished(TabId,
                                       DescribeRun && ExplainPlanRequested
                                           ? "Can't explain plan for this SQL statement!"
                                           : "This is not valid SQL statement for update!",
                                       "0", 0);
        return;
    }

    StartThread();
}

bool TMyTabSheet::ShowBindPanel(bool show)
{
    // Read before showing: a second run with the panel already open returns false, so its
    // statement runs.
    const bool wasHidden = BindPanel->isHidden();
    if (show) {
        BindPanel->show();
        BindFrame->show();
        BindSplitter->Open();
    } else {
        BindSplitter->Collapse();
        BindPanel->hide();
    }
    return show && wasHidden;
}

void TMyTabSheet::StartThread()
{
    // The thread gets the tab's row store, data source, output pane and script, so these must stay
    // in place while it runs; PinTabResult refuses a running tab.
    TMyThread::TInputs inputs;
    inputs.Session = RunSession();
    inputs.AsScript = ScriptOutputShown;
    inputs.OutputMemo = OutputMemo;
    inputs.RowStore = RowStore.get();
    inputs.DataSource = DataSource;
    inputs.EditMode = EditMode;
    inputs.TabId = TabId;
    inputs.Reporter = Coordinator;
    inputs.Recorder = Coordinator;
    inputs.QueryName = QueryNode ? QueryNode->Data()->Name : QString();
    inputs.Script = Script.get();
    inputs.PrepareScript = RewriteDescribeAndExec;
    Thread = new TMyThread(inputs);
}

void TMyTabSheet::StopRun()
{
    // Grid work stops first; a queued request is withdrawn with false and its run image cleared.
    if (GridFrame)
        GridFrame->StopWork();
    if (Queued) {
        Coordinator->DequeueRun(TabId, false);
        Coordinator->SetRunImage(TabId, -1);
        Queued = false;
    }
    if (Running) {
        if (Thread) {
            // The thread's cancel also skips a script's remaining commands.
            Thread->Cancel();
        } else {
            // A run marked Running with no thread is withdrawn with true and cleared here.
            Coordinator->DequeueRun(TabId, true);
            Coordinator->SetRunImage(TabId, -1);
            Running = false;
        }
    }
    // Set in every case, including when nothing was queued or running.
    StopRequested = true;
}

void TMyTabSheet::CommitTab()
{
    if (PageIndex() == 0)
        return;
    const QString lost = "Connection has been lost! Please reconnect!";
    // An own session only needs to report itself connected; the main session is committed through
    // the coordinator, which updates the buttons with null.
    if (TabSession) {
        if (!TabSession->Connected()) {
            Dialogs().MessageBox(lost, TMsgIcon::Information, TMsgButtons::Ok);
            return;
        }
        TabSession->Commit();
        Coordinator->UpdateTransactionButtons(TabSession);
        GridFrame->SetStatusText("Commit complete");
        return;
    }
    TOracleSession* main = Coordinator->MainSession();
    if (!main || !main->Connected()) {
        Dialogs().MessageBox(lost, TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    Coordinator->CommitMainSession();
    GridFrame->SetStatusText("Commit complete");
    Coordinator->UpdateTransactionButtons(nullptr);
}

void TMyTabSheet::RollbackTab()
{
    if (PageIndex() == 0)
        return;
    TOracleSession* session = RunSession();
    // Unlike commit, rollback checks the connection with CheckConnection, for the own session and
    // the main session alike.
    if (!session || !session->CheckConnection()) {
        Dialogs().MessageBox("Connection has been lost! Please reconnect!", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    if (TabSession)
        TabSession->Rollback();
    else
        Coordinator->RollbackMainSession();
    GridFrame->SetStatusText("Rollback complete");
    Coordinator->UpdateTransactionButtons(TabSession);
}
