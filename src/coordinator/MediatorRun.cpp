// The coordinator's side of a run's end: the tab's run-state image, the run's record in the
// query history, and the completion that updates the tab, frees the session for the next
// request, reports an error with the caret on its place, and cleans up after a lost connection.
#include "Mediator.h"

#include "browser/ObjectBrowser.h"
#include "execution/QueryHistory.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "widgets/DialogService.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QTimer>


void TMediator::SetRunImage(int tabId, int image)
{
    if (Pages)
        Pages->SetTabImage(tabId, image);
}

namespace {

// The editor line (1-based) of the error the script reported, by how the run chose its text.
int ErrorCaretLine(const TMyTabSheet& sheet)
{
    const TOracleScript& script = *sheet.Script;
    if (sheet.ScriptOutputShown)
        return script.CommandFirstLine(std::max(script.CommandIndex(), 0)) + script.ErrorLine();
    if (sheet.SelectionCaretLine == -1)
        return sheet.StatementLine + script.ErrorLine();
    return sheet.SelectionCaretLine + script.ErrorLine() - 1;
}

// The run sent the editor's lines without their indentation, so the database's column counts
// from the first non-blank character of the line.
int IndentationOf(const TEditor& editor, int line)
{
    const QString text = editor.LineText(line - 1);
    int blanks = 0;
    while (blanks < text.size() && text[blanks] <= QChar(' '))
        ++blanks;
    return blanks;
}

}

void TMediator::ExecutionFinished(int tabId, const QString& message, const QString& elapsedText, int rowCount)
{
    Pages->ShowExecutionResult(tabId, rowCount, message, elapsedText);
    DequeueRun(tabId, true);
    if (message.isEmpty()) {
        SetRunImage(tabId, 2);
    } else {
        SetRunImage(tabId, 3);
        if (message != "breaked")
            ReportRunError(tabId, message);
    }
    TMyTabSheet* sheet = Pages->Sheet(FindTabIndex(tabId));
    // DDL the run sent shows in the "Objects" panel (one that failed changed nothing, and
    // reading its folder again shows just that).
    if (ObjectBrowser && sheet)
        for (const QString& sent : sheet->Script->SentCommands)
            ObjectBrowser->StatementRan(sheet->TabSession ? sheet->TabSession : MainSession(),
                                        sent.simplified().section(u' ', 0, 5).split(u' '));
    UpdateTransactionButtons(sheet && sheet->TabSession ? sheet->TabSession : MainSession());
    // A dictionary load the run interrupted starts again once no run waits.
    if (!QueueTimer->isActive())
        Pages->RefreshDictionaries(tabId);
}

void TMediator::RecordRun(const TRunRecord& record)
{
    if (History)
        History->Record(record);
}

void TMediator::ReportRunError(int tabId, const QString& message)
{
    const int page = FindTabIndex(tabId);
    TMyTabSheet* sheet = Pages->Sheet(page);
    if (sheet && page != Pages->currentIndex()) {
        Dialogs().MessageBox(Pages->tabText(page) + ": " + message, TMsgIcon::None, TMsgButtons::Ok);
    } else {
        Dialogs().MessageBox(message, TMsgIcon::None, TMsgButtons::Ok);
        if (sheet && !sheet->StopRequested && !sheet->ExplainPlanRequested && !sheet->DescribeRun
            && message != "This is not valid SQL statement for update!") {
            sheet->Editor->setFocus();
            const int line = ErrorCaretLine(*sheet);
            sheet->Editor->ShowErrorLine(line, IndentationOf(*sheet->Editor, line) + sheet->Script->ErrorPosition());
        }
    }

    // A run that failed because its connection is gone cleans up after the session.
    TOracleSession* session = sheet && sheet->TabSession ? sheet->TabSession : MainSession();
    if (session && session->CheckConnection())
        return;
    if (sheet && sheet->TabSession) {
        if (sheet->ReportConnectionLoss)
            Dialogs().MessageBox("Connection has been lost! Please reconnect!", TMsgIcon::Error, TMsgButtons::Ok);
        RemoveSessionNode(sheet->TabSession, tabId);
        UpdateControls();
        sheet->DictionaryDone = sheet->DictionaryRunning = sheet->ReportConnectionLoss = false;
        UpdateTransactionButtons(sheet->TabSession);
    } else {
        if (ReportConnectionLoss)
            Dialogs().MessageBox("Connection has been lost! Please reconnect!", TMsgIcon::Error, TMsgButtons::Ok);
        ReportConnectionLoss = false;
        RemoveSessionNode(MainSession(), -1);
        UpdateControls();
        DictionaryDone = DictionaryRunning = false;
        UpdateTransactionButtons(MainSession());
    }
}
