// The coordinator's side of the dictionary loads: starting and stopping them, the main
// window's status text, and the completion that keeps the per-session flags.
#include "Mediator.h"

#include "app/Main.h"
#include "browser/ObjectBrowser.h"
#include "oracle/OracleSession.h"
#include "widgets/DialogService.h"
#include "widgets/StatusHeader.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <algorithm>

TThreadUpdateDictionary* TMediator::CreateDictionaryLoader(TOracleSession* session, int tabId,
                                                           std::shared_ptr<TDictionaryLists>& lists)
{
    std::erase_if(DictionaryLoaders, [](const QPointer<TThreadUpdateDictionary>& loader) { return loader.isNull(); });
    // Counted once it exists: sharing a connection that was lost unnoticed throws here.
    auto* loader = new TThreadUpdateDictionary(session, tabId, this, lists);
    ++DictionaryLoads;
    DictionaryLoaders.emplace_back(loader);
    return loader;
}

void TMediator::StartDictionaryLoad(TOracleSession* session)
{
    if (!session || !session->Connected())
        return;
    DictionaryThread = CreateDictionaryLoader(session, -1, DictionaryLists);
    DictionaryRunning = true;
}

// The flag is cleared at once rather than by the completion: the session is free again, and
// the transaction check that may follow (the commit question) must not skip it.
void TMediator::StopDictionaryLoad(TOracleSession* session)
{
    if (!session)
        return;
    if (session == MainSession()) {
        if (DictionaryThread)
            DictionaryThread->Cancel();
        DictionaryRunning = false;
        return;
    }
    for (int page = 1; Pages && page < Pages->count(); ++page)
        if (TMyTabSheet* sheet = Pages->Sheet(page); sheet->TabSession == session)
            sheet->CancelTabDictionaryLoad();
}

void TMediator::StopConflictingWork(TOracleSession* session, int sessionKey)
{
    if (ObjectBrowser)
        ObjectBrowser->StopLoads(session);
    if (TMyTabSheet* sheet = Pages->Sheet(FindTabIndex(sessionKey)); sheet && sheet->TabSession) {
        if (sheet->DictionaryRunning && !sheet->DictionaryDone)
            sheet->CancelTabDictionaryLoad();
        return;
    }
    if (session == MainSession() && DictionaryRunning && !DictionaryDone)
        StopDictionaryLoad(session);
}

void TMediator::StopAllDictionaryLoads()
{
    for (const QPointer<TThreadUpdateDictionary>& loader : DictionaryLoaders) {
        if (!loader)
            continue;
        loader->Detach();
        loader->Cancel();
    }
    DictionaryLoaders.clear();
    DictionaryThread = nullptr;
    DictionaryRunning = false;
    DictionaryLoads = 0;
}

void TMediator::SetDictionaryStatus(const QString& text)
{
    if (MainForm)
        MainForm->StatusBar->SetSectionText(0, text);
}

// Only the loader a session's owner still holds changes that session's flags: the end of a
// load that was cancelled and replaced, or whose tab was closed, touches no other session.
void TMediator::DictionaryLoadFinished(TThreadUpdateDictionary* loader, int tabId, bool cancelled,
                                       const QString& message)
{
    if (tabId == -1) {
        if (DictionaryThread == loader) {
            DictionaryDone = !cancelled;
            DictionaryRunning = false;
        }
    } else if (TMyTabSheet* sheet = Pages ? Pages->Sheet(FindTabIndex(tabId)) : nullptr;
               sheet && sheet->DictionaryThread == loader) {
        sheet->DictionaryDone = !cancelled;
        sheet->DictionaryRunning = false;
    }

    if (!message.isEmpty() && message != "breaked" && !message.contains("user requested cancel of current operation"))
        Dialogs().MessageBox("Dictionary update: " + message, TMsgIcon::Error, TMsgButtons::Ok);
    // While the load ran, the session's transaction was not asked about (Commit and Rollback were
    // disabled); work written meanwhile, such as a grid's Accept, enables them now.
    // A session that is ending is left alone.
    if (TOracleSession* main = MainSession(); main && main->Connected())
        UpdateTransactionButtons(main);
    if (const TMyTabSheet* active = Pages ? Pages->ActiveSheet() : nullptr;
        active && active->TabSession && active->TabSession->Connected())
        UpdateTransactionButtons(active->TabSession);
    // The last load to end tells how the update went: a cancelled or failed one is not reported
    // as updated.
    DictionaryLoads = std::max(DictionaryLoads - 1, 0);
    if (DictionaryLoads > 0)
        SetDictionaryStatus("Updating dictionary...");
    else
        SetDictionaryStatus(message.isEmpty() ? "Dictionary updated." : "Dictionary update breaked.");
}
