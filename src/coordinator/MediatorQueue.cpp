// The run queue: at most one statement runs per session; further requests wait as nodes under
// their session's node in the session tree, and the 200 ms queue timer starts the oldest one
// when its session becomes free. The session node's busy mark, set and cleared only here on the
// UI thread, is the only guard.
#include "Mediator.h"

#include "browser/ObjectBrowser.h"
#include "oracle/OracleSession.h"
#include "project/SQueueTree.h"
#include "project/Tree.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QTimer>

void TMediator::AddSessionNode(TOracleSession* session, int tabId)
{
    SessionTree->AddSessionNode(session, tabId);
    if (ObjectBrowser && session)
        ObjectBrowser->AddSession(session, tabId, TSQueueTree::SessionCaption(*session));
}

void TMediator::RemoveSessionNode(TOracleSession* session, int tabId)
{
    SessionTree->RemoveSessionNode(session, tabId);
    if (ObjectBrowser)
        ObjectBrowser->RemoveSession(session, tabId);
}

void TMediator::EnqueueRun(int tabId, int sessionKey, TOracleSession* session)
{
    TSQueueItem* sessionNode = SessionTree->FindSessionNode(session, sessionKey);
    if (!sessionNode)
        return;
    SessionTree->AddRequestNode(sessionNode, QueryTree->QueryNameForTab(tabId), tabId);
    sessionNode->setExpanded(true);
}

void TMediator::DispatchRun(TOracleSession* session, int sessionKey)
{
    TSQueueItem* sessionNode = SessionTree->FindSessionNode(session, sessionKey);
    if (!sessionNode)
        return;
    if (sessionNode->Node.Busy) {
        QueueTimer->start();
        return;
    }
    StopConflictingWork(session, sessionKey);
    if (!CheckSessionAlive(session, sessionKey))
        return;

    // A request whose tab was closed while it waited is dropped, never started.
    TMyTabSheet* sheet = nullptr;
    TSQueueItem* request = nullptr;
    while (sessionNode->childCount() > 0) {
        request = TSQueueTree::Item(sessionNode->child(0));
        sheet = Pages->Sheet(FindTabIndex(request->Node.TabId));
        if (sheet)
            break;
        SessionTree->DeleteNode(request);
        request = nullptr;
    }
    if (!request)
        return;

    sessionNode->Node.Busy = true;
    SetRunImage(request->Node.TabId, 1);
    request->Node.ImageIndex = sqiExecuting;
    SessionTree->viewport()->update();

    if (Pages->ActiveSheet() == sheet)
        sheet->FocusEditor();
    sheet->PrepareAndStartRun();
}

void TMediator::QueueTimerTick()
{
    TSQueueItem* found = nullptr;
    bool nothingWaits = true;
    for (TSQueueItem* session : SessionTree->SessionNodes()) {
        if (session->childCount() > 0)
            nothingWaits = false;
        if (!session->Node.Busy && session->childCount() > 0) {
            found = session;
            break;
        }
    }
    if (nothingWaits)
        QueueTimer->stop();
    if (!found)
        return;

    TSQueueItem* request = TSQueueTree::Item(found->child(0));
    const int tabId = request->Node.TabId;
    TMyTabSheet* sheet = Pages->Sheet(FindTabIndex(tabId));
    if (!sheet) {
        SessionTree->DeleteNode(request);
        return;
    }
    if (sheet->TabSession)
        DispatchRun(sheet->TabSession, tabId);
    else
        DispatchRun(MainSession(), -1);
}

void TMediator::DequeueRun(int tabId, bool releaseSession)
{
    TSQueueItem* request = SessionTree->FindRequestNode(tabId);
    if (!request)
        return;
    if (releaseSession)
        TSQueueTree::Item(request->parent())->Node.Busy = false;
    SessionTree->DeleteNode(request);
}

void TMediator::RenameQueueEntry(int tabId, const QString& name)
{
    if (TSQueueItem* request = SessionTree->FindRequestNode(tabId)) {
        request->Node.Name = TSQueueNode(name, request->Node.ImageIndex).Name;
        SessionTree->viewport()->update();
    }
}
