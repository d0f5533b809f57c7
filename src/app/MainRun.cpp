// The Run menu's run commands: Run Current (F5), Run As Script (F6), Run For Update (F7), Stop
// and Show Execution Plan (F8), their enabling rule, and the rule that a shortcut first runs
// the enabling rule of its menu.
#include "Main.h"

#include "coordinator/Mediator.h"
#include "oracle/OracleSession.h"
#include "project/Tree.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

void TForm1::CreateRunCommands()
{
    // The run items stand before Commit and Rollback, with a separator after Show Execution Plan.
    QAction* first = mmRun->actions().value(0);
    auto add = [this, first](const QString& caption, const QString& shortcut, void (TForm1::*handler)()) {
        auto* action = new QAction(caption, mmRun);
        if (!shortcut.isEmpty())
            action->setShortcut(QKeySequence(shortcut));
        mmRun->insertAction(first, action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    mmRunC = add("&Run Current", "F5", &TForm1::mmRunCClick);
    mmRunAS = add("Run &As Script", "F6", &TForm1::mmRunASClick);
    mmRunFU = add("Run For &Update", "F7", &TForm1::mmRunFUClick);
    mmStop = add("&Stop", QString(), &TForm1::mmStopClick);
    mmShowExecutionPlan = add("Show Execution &Plan", "F8", &TForm1::mmShowExecutionPlanClick);
    mmRun->insertSeparator(first);
    connect(mmRun, &QMenu::aboutToShow, this, &TForm1::mmRunClick);
    connect(tbRunC, &QAction::triggered, this, &TForm1::mmRunCClick);
    connect(tbRunAS, &QAction::triggered, this, &TForm1::mmRunASClick);
    connect(tbRunFU, &QAction::triggered, this, &TForm1::mmRunFUClick);
    connect(tbStop, &QAction::triggered, this, &TForm1::mmStopClick);
    // A shortcut is matched against the menu items' enabled states, so each key press brings
    // those up to date first.
    qApp->installEventFilter(this);
    mmRunClick();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        mmRunClick();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::mmRunClick()
{
    const TMyTabSheet* active = Pages ? Pages->ActiveSheet() : nullptr;
    bool enabled = (MainSession && MainSession->Connected()) || (active && active->TabSession);
    if (!Pages || Pages->currentIndex() == 0)
        enabled = false;
    for (QAction* item : {mmRunC, mmRunAS, mmRunFU, mmStop, mmShowExecutionPlan})
        item->setEnabled(enabled);
}

// A tab is connected when its own session is, or, without one, the main session.
TMyTabSheet* TForm1::ConnectedActiveTab()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet)
        return nullptr;
    const TOracleSession* session = sheet->TabSession ? sheet->TabSession : MainSession.get();
    if (session && session->Connected())
        return sheet;
    Dialogs().MessageBox("Connection has been lost! Please reconnect to run the query!", TMsgIcon::Error,
                         TMsgButtons::Ok);
    return nullptr;
}

void TForm1::RunCurrentCommand(bool explainPlan)
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet)
        return;
    sheet->ExplainPlanRequested = explainPlan;
    if (TMyTabSheet* connected = ConnectedActiveTab())
        connected->RunCurrent();
}

void TForm1::mmRunCClick()
{
    RunCurrentCommand(false);
}

void TForm1::mmShowExecutionPlanClick()
{
    RunCurrentCommand(true);
}

void TForm1::mmRunASClick()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->ExplainPlanRequested = false;
    if (TMyTabSheet* connected = ConnectedActiveTab())
        connected->RunAsScript();
}

void TForm1::mmRunFUClick()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->ExplainPlanRequested = false;
    if (TMyTabSheet* connected = ConnectedActiveTab())
        connected->RunForUpdate();
}

void TForm1::mmStopClick()
{
    // A query name being edited in place is left unchanged.
    if (QueryTree->IsEditing()) {
        QueryTree->CancelEditing();
        QueryTree->setFocus();
        return;
    }
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->StopRun();
}
