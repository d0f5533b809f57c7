// The main window's tool bar: project, printing, clipboard, undo, run and transaction buttons,
// each running the command of its menu item. The coordinator keeps their enabled states
// (UpdateControls, UpdateTransactionButtons); pressing a button computes nothing first.
#include "Main.h"

#include "app/MenuItems.h"
#include "coordinator/Mediator.h"
#include "printing/PrintCommands.h"

#include <QAction>
#include <QToolBar>

void TForm1::CreateToolBar()
{
    ToolBar = addToolBar("Tools");
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    // The caption of each button is its tooltip.
    const auto button = [this](const QString& icon, const QString& hint, std::function<void()> handler) {
        QAction* action = ToolBar->addAction(CommandIcon(icon), hint);
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
        return action;
    };
    tbNew = button("document-new", "New Project", [this] { mmNewClick(); });
    tbOpen = button("document-open", "Open Project", [this] { mmOpenClick(); });
    tbSave = button("document-save", "Save Project", [this] { mmSaveClick(); });
    ToolBar->addSeparator();
    tbPrint = button("document-print", "Print Query", [this] { TPrintCommands::Of(this).tbPrintClick(); });
    tbPrintPreview = button("document-print-preview", "Print Preview",
                            [this] { TPrintCommands::Of(this).mmPrintPreviewClick(); });
    ToolBar->addSeparator();
    tbCut = button("edit-cut", "Cut", [this] { Cut1Click(); });
    tbCopy = button("edit-copy", "Copy", [this] { Copy1Click(); });
    tbPaste = button("edit-paste", "Paste", [this] { Paste1Click(); });
    tbUndo = button("edit-undo", "Undo", [this] { Undo1Click(); });
    tbRedo = button("edit-redo", "Redo", [this] { Redo1Click(); });
    ToolBar->addSeparator();
    tbRunC = button("media-playback-start", "Run Current", [this] { mmRunCClick(); });
    tbRunAS = button("media-skip-forward", "Run As Script", [this] { mmRunASClick(); });
    tbRunFU = button("document-edit", "Run For Update", [this] { mmRunFUClick(); });
    tbStop = button("process-stop", "Stop", [this] { mmStopClick(); });
    ToolBar->addSeparator();
    tbCommit = button("dialog-ok-apply", "Commit", [this] { Commit1Click(); });
    tbRollback = button("dialog-cancel", "Rollback", [this] { Rollback1Click(); });
    for (QAction* action : {tbSave, tbPrint, tbPrintPreview, tbUndo, tbRedo, tbRunC, tbRunAS, tbRunFU, tbStop, tbCommit,
                            tbRollback})
        action->setEnabled(false);
}
