// The query history in the main window: the file it is recorded in, the "History" dock that
// Tools > History (Ctrl+H) shows, and pasting a chosen statement into the active editor.
#include "Main.h"

#include "coordinator/Mediator.h"
#include "execution/QueryHistory.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "workspace/Editor.h"
#include "workspace/HistoryPanel.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QDockWidget>

void TForm1::CreateHistoryPanel()
{
    // The retention is applied as the file is opened: a changed setting counts from the next start.
    History = std::make_unique<TQueryHistory>(ProgramDir() + "History.db",
                                              TQueryHistory::TRetention {ProgramSettings.HistoryDays, ProgramSettings.HistoryRows});
    connect(History.get(), &TQueryHistory::Failed, this,
            [](const QString& message) { Dialogs().MessageBox(message, TMsgIcon::Warning, TMsgButtons::Ok); });
    Mediator->AttachHistory(History.get());

    HistoryDock = new QDockWidget("History", this);
    HistoryDock->setObjectName("HistoryDock");
    HistoryPanel = new TFrame_History(History.get(), HistoryDock);
    HistoryDock->setWidget(HistoryPanel);
    addDockWidget(Qt::LeftDockWidgetArea, HistoryDock);
    HistoryDock->hide();
    connect(HistoryPanel, &TFrame_History::PasteRequested, this, &TForm1::PasteHistoryStatement);
    // Run Again: the statement goes in as Paste puts it, selected, and runs as F5 runs a selection.
    connect(HistoryPanel, &TFrame_History::RunAgainRequested, this, [this](const QString& text) {
        TMyTabSheet* sheet = Pages->currentIndex() > 0 ? Pages->Sheet(Pages->currentIndex()) : nullptr;
        if (!sheet) {
            PasteHistoryStatement(text);
            return;
        }
        int line = 0;
        int index = 0;
        int ignored = 0;
        if (sheet->Editor->hasSelectedText())
            sheet->Editor->getSelection(&line, &index, &ignored, &ignored);
        else
            sheet->Editor->getCursorPosition(&line, &index);
        PasteHistoryStatement(text);
        int endLine = 0;
        int endIndex = 0;
        sheet->Editor->getCursorPosition(&endLine, &endIndex);
        sheet->Editor->setSelection(line, index, endLine, endIndex);
        mmRunClick(); // the Run menu's rule, as its shortcut would
        mmRunC->trigger();
    });
}

void TForm1::mmHistoryClick()
{
    HistoryDock->show();
    HistoryDock->raise();
    HistoryPanel->ShowHistory();
}

// The statement replaces the selection of the active query tab's editor (or goes in at the
// caret), where the next F5 finds it.
void TForm1::PasteHistoryStatement(const QString& text)
{
    const int page = Pages->currentIndex();
    TMyTabSheet* sheet = Pages->Sheet(page);
    if (page < 1 || !sheet) {
        Dialogs().MessageBox("Open a query tab to paste the statement into.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    sheet->Editor->replaceSelectedText(text);
    sheet->Editor->setFocus();
}
