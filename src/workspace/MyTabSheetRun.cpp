// Starting a dispatched run of a query tab on its session.
#include "MyTabSheet.h"

#include "coordinator/Mediator.h"
#include "execution/Thread.h"
#include "oracle/OracleScript.h"
#include "workspace/Editor.h"

void TMyTabSheet::PrepareAndStartRun()
{
    StopRequested = false;
    DescribeRun = false;
    DescribeUsageError = false;
    Queued = false;
    Running = true;
    SelectionCaretLine = -1;
    UpdateTable.clear();

    TOracleSession* session = TabSession ? TabSession : Coordinator->MainSession();
    const QString text = Editor->hasSelectedText() ? Editor->selectedText() : Editor->text();
    Script->SetLines(text.split('\n'));
    Coordinator->UpdateTransactionButtons(session);
    if (text.trimmed().isEmpty()) {
        Coordinator->ExecutionFinished(TabId, "breaked", "0", 0);
        Coordinator->SetRunImage(TabId, -1);
        return;
    }

    RebuildResultGrid();
    TMyThread::TInputs inputs;
    inputs.Session = session;
    inputs.AsScript = ScriptOutputShown;
    inputs.OutputMemo = OutputMemo;
    inputs.RowStore = RowStore.get();
    inputs.DataSource = DataSource;
    inputs.EditMode = EditMode;
    inputs.TabId = TabId;
    inputs.Reporter = Coordinator;
    inputs.Script = Script.get();
    Thread = new TMyThread(inputs);
}
