#include "PC.h"

#include "coordinator/Mediator.h"
#include "oracle/OracleSession.h"
#include "project/QueryTreeModel.h"
#include "settings/FontSettings.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/ProgramLogon.h"
#include "workspace/TabImages.h"


TPC::TPC(QWidget* parent)
    : QTabWidget(parent)
{
    setFont(ProgramFont());
    setMovable(false);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (TMyTabSheet* sheet = Sheet(index); sheet && Coordinator)
            sheet->TabShow();
    });
}

TMyTabSheet* TPC::Sheet(int pageIndex) const
{
    return qobject_cast<TMyTabSheet*>(widget(pageIndex));
}

TMyTabSheet* TPC::ActiveSheet() const
{
    return Sheet(currentIndex());
}

TMyTabSheet* TPC::AddSheet(const QString& caption)
{
    auto* sheet = new TMyTabSheet(this);
    sheet->SetCoordinator(Coordinator);
    setCurrentIndex(addTab(sheet, caption));
    return sheet;
}

void TPC::FreePage(int pageIndex)
{
    TMyTabSheet* sheet = Sheet(pageIndex);
    if (!sheet)
        return;
    removeTab(pageIndex);
    delete sheet;
}

int TPC::FindTabById(int tabId) const
{
    if (tabId == 0)
        return -1;
    for (int page = 0; page < count(); ++page)
        if (Sheet(page)->TabId == tabId)
            return page;
    return -1;
}

void TPC::CloseAllTabs()
{
    while (count() > 0) {
        TMyTabSheet* sheet = Sheet(count() - 1);
        sheet->DestroyTabControls();
        FreePage(count() - 1);
    }
}

void TPC::OpenTab(int pageIndex, TQueryNode* node, bool newConnection, const std::optional<QString>& sqlText,
                  const QString& name, int& tabId)
{
    TMyTabSheet* sheet = nullptr;
    bool loadText = true;
    if (pageIndex != -1) {
        if (pageIndex == currentIndex() && Coordinator->IsTabModified(pageIndex) && !newConnection) {
            const TMsgAnswer answer =
                Dialogs().MessageBox("The query " + tabText(pageIndex) + " has been changed. Do you want to reload?",
                                     TMsgIcon::Confirmation, TMsgButtons::YesNo);
            if (answer != TMsgAnswer::Yes)
                return;
        } else {
            loadText = false;
        }
        setCurrentIndex(pageIndex);
        sheet = Sheet(pageIndex);
    } else {
        sheet = AddSheet(EscapeAmpersands(name));
        ++LastTabId;
        sheet->TabId = LastTabId;
        tabId = LastTabId;
        sheet->QueryNode = node;
    }
    if (newConnection)
        LogOnTabSession(sheet, name);
    if (sheet->TabSession && sheet->TabSession->Connected()) {
        sheet->ReportConnectionLoss = true;
        // A tab opened again with its connection keeps the dictionary it has or is loading.
        if (newConnection)
            sheet->DictionaryDone = false;
        if (!sheet->DictionaryRunning && !sheet->DictionaryDone)
            sheet->StartTabDictionaryLoad();
        Coordinator->UpdateTransactionButtons(sheet->TabSession);
    }
    if (loadText && !(newConnection && !sqlText))
        sheet->SetEditorText(sqlText.value_or(QString()));
    Coordinator->UpdateControls();
}

// The tab's own connection: an earlier one is ended first (with its commit question), then the
// logon dialog runs for a new session; a cancelled or failed logon leaves the tab on the main
// session.
void TPC::LogOnTabSession(TMyTabSheet* sheet, const QString& name)
{
    sheet->ReportConnectionLoss = false;
    const QString title = tabText(sheet->PageIndex()).replace("&&", "&") + " Logon";
    if (sheet->TabSession) {
        Coordinator->RemoveSessionNode(sheet->TabSession, sheet->TabId);
        Coordinator->EndTabConnection(sheet->TabId, name);
    }
    auto session = std::make_unique<TOracleSession>();
    // The tab's runs, dictionary load and object reads share this connection on threads of their
    // own, as the main session's do: their calls must take turns.
    session->SetThreadSafe(true);
    session->SetAutoCommit(ProgramSettings.AutoCommit);
    session->SetRollbackOnDisconnect(ProgramSettings.RollbackOnExit);
    RunProgramLogon(this, title, session.get());
    if (!session->Connected())
        return;
    sheet->TabSession = session.release();
    Coordinator->AddSessionNode(sheet->TabSession, sheet->TabId);
    setTabText(sheet->PageIndex(), name + "@" + sheet->TabSession->LogonDatabase());
}

void TPC::SetTabImage(int tabId, int imageIndex)
{
    const int page = FindTabById(tabId);
    if (page < 0)
        return;
    Sheet(page)->ImageIndex = imageIndex;
    setTabIcon(page, TabImage(imageIndex));
}

QString TPC::EscapeAmpersands(const QString& caption)
{
    QString escaped;
    escaped.reserve(caption.size());
    for (QChar c : caption) {
        escaped += c;
        if (c == '&')
            escaped += c;
    }
    return escaped;
}
