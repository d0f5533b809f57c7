// The coordinator's session operations: the transaction test behind the Commit and Rollback
// controls, the commit question before every logoff, the connection check before a queued run,
// and the ending of a tab's own connection.
#include "Mediator.h"

#include "app/Main.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"
#include "project/SQueueTree.h"
#include "project/Tree.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>

namespace {
const QString ConnectionLostMessage = QStringLiteral("Connection has been lost! Please reconnect!");
}

void TMediator::UpdateTransactionButtons(TOracleSession* session)
{
    if (!MainForm)
        return;
    const bool open = session && HasOpenTransaction(session);
    for (QAction* action : {MainForm->Commit1, MainForm->Rollback1, MainForm->tbCommit, MainForm->tbRollback})
        action->setEnabled(open);
}

bool TMediator::HasOpenTransaction(TOracleSession* session)
{
    if (!session)
        return false;
    // A session busy with a statement or a dictionary load is not asked: the test would wait for
    // it (or disturb it).
    if (DictionaryRunning)
        return false;
    for (int page = 1; page < Pages->count(); ++page) {
        const TMyTabSheet* sheet = Pages->Sheet(page);
        const bool onSession = sheet->TabSession == session || (!sheet->TabSession && session == MainSession());
        if (onSession && sheet->Running)
            return false;
        if (sheet->TabSession == session && sheet->DictionaryRunning)
            return false;
    }

    if (session->CheckConnection()) {
        TOracleQuery query;
        query.SetSession(session);
        query.SetSQL("select dbms_transaction.local_transaction_id from dual");
        query.Execute();
        return !query.Eof() && !query.Field(0).IsNull();
    }

    if (session == MainSession()) {
        if (ReportConnectionLoss)
            Dialogs().MessageBox(ConnectionLostMessage, TMsgIcon::Error, TMsgButtons::Ok);
        ReportConnectionLoss = false;
        RemoveSessionNode(session, -1);
        UpdateControls();
        DictionaryDone = false;
        DictionaryRunning = false;
    } else {
        for (int page = 1; page < Pages->count(); ++page) {
            TMyTabSheet* sheet = Pages->Sheet(page);
            if (sheet->TabSession != session)
                continue;
            if (sheet->ReportConnectionLoss)
                Dialogs().MessageBox(ConnectionLostMessage, TMsgIcon::Error, TMsgButtons::Ok);
            RemoveSessionNode(session, sheet->TabId);
            UpdateControls();
            sheet->DictionaryDone = false;
            sheet->DictionaryRunning = false;
            sheet->ReportConnectionLoss = false;
        }
    }
    return false;
}

void TMediator::PromptCommitBeforeLogoff(TOracleSession* session, int mode, const QString& tabCaption)
{
    // A logoff follows: a dictionary load on the session stops first, so that the transaction
    // check below is not skipped as for a busy session.
    StopDictionaryLoad(session);
    if (!session || !session->Connected())
        return;
    if (!ProgramSettings.RollbackOnExit && !ProgramSettings.AutoCommit) {
        if (!ProgramSettings.PromptForCommit && !HasOpenTransaction(session))
            return;
        const QString question = mode == 1 ? QStringLiteral("Do you want to perform a commit before to log off?")
                                           : "Do you want to perform a commit for tab \"" + tabCaption +
                                                 "\" before to log off?";
        // Closing all tabs hides the container while it works; the question needs it visible.
        if (Pages && Pages->isHidden())
            Pages->show();
        if (Dialogs().MessageBox(question, TMsgIcon::Confirmation, TMsgButtons::YesNo) == TMsgAnswer::Yes)
            session->Commit();
        else
            session->Rollback();
        UpdateTransactionButtons(session);
        return;
    }
    if (ProgramSettings.AutoCommit)
        session->Commit();
    if (ProgramSettings.RollbackOnExit)
        session->Rollback();
}

bool TMediator::CheckSessionAlive(TOracleSession* session, int sessionKey)
{
    if (TMyTabSheet* sheet = Pages->Sheet(FindTabIndex(sessionKey)); sheet && sheet->TabSession) {
        if (sheet->TabSession->CheckConnection())
            return true;
        // A loss found here is not told: the request is simply dropped.
        sheet->ReportConnectionLoss = false;
        RemoveSessionNode(sheet->TabSession, sheet->TabId);
        UpdateControls();
        sheet->DictionaryDone = false;
        sheet->DictionaryRunning = false;
        UpdateTransactionButtons(sheet->TabSession);
        sheet->Queued = false;
        sheet->Running = false;
        return false;
    }
    TOracleSession* main = MainSession();
    if (main && main->CheckConnection())
        return true;
    ReportConnectionLoss = false;
    RemoveSessionNode(session, -1);
    UpdateControls();
    DictionaryDone = false;
    DictionaryRunning = false;
    UpdateTransactionButtons(main);
    ResetMainSessionTabs();
    return false;
}

void TMediator::ResetMainSessionTabs()
{
    for (int page = 1; page < Pages->count(); ++page) {
        TMyTabSheet* sheet = Pages->Sheet(page);
        if (sheet->TabSession)
            continue;
        sheet->Queued = false;
        sheet->Running = false;
        SetRunImage(sheet->TabId, -1);
    }
}

void TMediator::CommitMainSession()
{
    MainSession()->Commit();
    UpdateTransactionButtons(MainSession());
}

void TMediator::RollbackMainSession()
{
    if (MainSession()->CheckConnection())
        MainSession()->Rollback();
    UpdateTransactionButtons(MainSession());
}

void TMediator::InterruptBeforeLogoff(TOracleSession* session)
{
    if (session)
        session->BreakExecution();
}

void TMediator::OpenFocusedQueryWithNewConnection()
{
    QueryTree->OpenFocusedQuery(true);
}

void TMediator::EndTabConnection(int tabId, const QString& name)
{
    const int page = FindTabIndex(tabId);
    TMyTabSheet* sheet = Pages->Sheet(page);
    if (!sheet)
        return;
    Pages->setCurrentIndex(page);
    if (TOracleSession* session = sheet->TabSession) {
        PromptCommitBeforeLogoff(session, 2, Pages->tabText(page));
        sheet->TabSession = nullptr;
        // The question decided the session's work; what is left is rolled back, never committed.
        InterruptBeforeLogoff(session);
        std::unique_ptr<TOracleSession> ended(session);
        ended->RollbackAndLogOff();
    }
    Pages->setTabText(page, name);
}
