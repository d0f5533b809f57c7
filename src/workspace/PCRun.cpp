// The tab container's part of a run's end: the tab's grid, status texts and navigator after
// its execution, and the restart of the dictionary loads the run interrupted.
#include "PC.h"

#include "coordinator/Mediator.h"
#include "execution/FrameGrid.h"
#include "execution/FrameGridNav.h"
#include "oracle/OracleScript.h"
#include "settings/ProgramSettings.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"

#include <QPlainTextEdit>

namespace {

// The first line of the script's output, or "Statement Ignored" when a command was ignored.
QString OutputStatus(const TOracleScript& script)
{
    const QString output = script.Output.join("\r\n");
    if (output.contains("Statement Ignored"))
        return "Statement Ignored";
    qsizetype end = 0;
    while (end < output.size() && output[end] >= QChar(32))
        ++end;
    return output.left(end);
}

QString RowsSelectedText(int rowCount)
{
    if (rowCount == 1)
        return "1 row selected";
    if (rowCount == ProgramSettings.MaxFetchRecords)
        return QString("%1 rows selected | MaxFetchRecords is set to %2").arg(rowCount).arg(ProgramSettings.MaxFetchRecords);
    return QString("%1 rows selected").arg(rowCount);
}

}

void TPC::ShowExecutionResult(int tabId, int rowCount, const QString& message, const QString& elapsedText)
{
    TMyTabSheet* sheet = Sheet(FindTabById(tabId));
    if (!sheet)
        return;
    sheet->Running = false;
    sheet->Thread = nullptr;
    TFrame_grid* grid = sheet->GridFrame;
    grid->EndFetch();
    grid->FitColumns();

    if (!sheet->ScriptOutputShown) {
        const bool editable = sheet->EditMode && (message.isEmpty() || message == "breaked");
        if (rowCount < 1) {
            if (sheet->DescribeRun) {
                grid->hide();
                sheet->NavFrame->hide();
                sheet->CreateOutputMemo();
                if (!sheet->Editor->HasSelection())
                    sheet->OutputMemo->appendPlainText(sheet->DescribeUsageError
                                                           ? "Usage: DESCRIBE [schema.]object[@db_link]"
                                                           : "ERROR: ORA-04043: object does not exist");
                sheet->OutputMemo->show();
            }
            grid->SetStatusText(sheet->ExplainPlanRequested ? QString() : OutputStatus(*sheet->Script));
            sheet->NavFrame->EnableMoving(editable);
            sheet->NavFrame->EnableEditing(editable);
        } else {
            grid->SetRunStatusText(RowsSelectedText(rowCount));
            sheet->NavFrame->EnableMoving(true);
            sheet->NavFrame->EnableEditing(editable);
        }
        grid->SetRowsText(QString::number(rowCount));
        grid->SetSecondsText(elapsedText);
    }
    sheet->RefreshVariableValues();
}

void TPC::RefreshDictionaries(int tabId)
{
    const auto refresh = [this](TMyTabSheet* sheet) {
        if (sheet->TabSession) {
            if (!sheet->DictionaryDone && !sheet->DictionaryRunning)
                sheet->StartTabDictionaryLoad();
        } else if (!Coordinator->DictionaryDone && !Coordinator->DictionaryRunning) {
            Coordinator->StartDictionaryLoad(Coordinator->MainSession());
        }
    };
    if (tabId != -1) {
        if (TMyTabSheet* sheet = Sheet(FindTabById(tabId)))
            refresh(sheet);
        return;
    }
    for (int page = 1; page < count(); ++page)
        refresh(Sheet(page));
}
