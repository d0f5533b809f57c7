// The completion of a run, reported by the execution thread on the UI thread: the tab's
// run-state image, the release of its session for the next request, and the error, if any.
#include "Mediator.h"

#include "oracle/OracleSession.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

void TMediator::SetRunImage(int tabId, int image)
{
    Pages->SetTabImage(tabId, image);
}

void TMediator::ExecutionFinished(int tabId, const QString& message, const QString&, int)
{
    DequeueRun(tabId, true);
    TMyTabSheet* sheet = Pages->Sheet(FindTabIndex(tabId));
    if (!sheet)
        return;
    sheet->Running = false;
    sheet->Thread = nullptr;
    if (!message.isEmpty() && message != "breaked")
        Dialogs().MessageBox(message, TMsgIcon::Error, TMsgButtons::Ok);
    UpdateTransactionButtons(sheet->TabSession ? sheet->TabSession : MainSession());
    UpdateControls();
}
