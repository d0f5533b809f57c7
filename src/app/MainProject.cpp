// The project commands of the main window (New, Open, Save, Save As) and the closing of the
// active query tab.
#include "Main.h"

#include "app/NewProject.h"
#include "coordinator/Mediator.h"
#include "execution/FrameGridNav.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "widgets/DialogService.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

void TForm1::mmNewClick()
{
    NewProjectCommand(*this);
}

// The file is chosen first; the tabs are closed and the old project saved only once the user has
// picked one.
void TForm1::mmOpenClick()
{
    TFileDialogRequest request;
    request.Caption = "Open Project";
    request.Directory = ProjectFolder();
    request.Filter = "Tarnwick projects(*.opr)";
    request.DefaultSuffix = "opr";
    const QString path = Dialogs().OpenFileName(request);
    if (path.isEmpty())
        return;
    const TCloseAllResult closed = MyCloseAllPages(false);
    if (!closed.NoTabRunning) {
        if (!closed.Cancelled)
            Dialogs().MessageBox("Can't open a project while the query is runnig.\rStop query and try again.",
                                 TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    if (Project->Modified && !Mediator->SaveProjectWithPrompts(false, closed.YesToAll, closed.NoToAll))
        return;
    Project->FileName = path;
    // A damaged file is reported; the tree keeps what could be read.
    try {
        Project->LoadProject();
    } catch (const std::exception& error) {
        Dialogs().MessageBox(QString::fromUtf8(error.what()), TMsgIcon::Error, TMsgButtons::Ok);
    }
    SetProjectCaption();
    if (TQueryNode* first = QueryTree->Model()->FirstNode())
        QueryTree->SelectNode(first);
    Mediator->UpdateControls();
}

void TForm1::mmSaveClick()
{
    Mediator->SaveProjectWithPrompts(false, true, false);
    SetProjectCaption();
    Mediator->RefreshPreview();
    Mediator->UpdateControls();
}

void TForm1::mmSaveAs2Click()
{
    Mediator->SaveProjectWithPrompts(true, true, false);
    SetProjectCaption();
    Mediator->UpdateControls();
}

void TForm1::mmSSOutputClick()
{
    if (TMyTabSheet* sheet = Pages->ActiveSheet())
        sheet->SaveScriptOutput();
}

void TForm1::mmCloseSheetClick()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (!sheet)
        return;
    if (sheet->Running) {
        Dialogs().MessageBox("Query is running! Stop it to close.", TMsgIcon::Information, TMsgButtons::Ok);
        return;
    }
    CloseActiveQuery();
}

// The tab's own connection ends first, with its commit question, whatever the answer to the
// save question will be: a waiting run is withdrawn with it.
void TForm1::CloseActiveQuery()
{
    TMyTabSheet* sheet = Pages->ActiveSheet();
    if (Pages->currentIndex() != 0 && !sheet->NavFrame->SettlePendingEdits())
        return;
    if (sheet->Queued)
        sheet->StopRun();
    if (sheet->TabSession)
        EndConnectionOfTab(sheet);
    const int page = Pages->currentIndex();
    if (page == 0)
        return;
    if (!sheet->Editor->CanUndo()) {
        Mediator->CloseTab(page);
        return;
    }
    const TMsgAnswer answer = Dialogs().MessageBox("Do you want to save the query " + Pages->tabText(page) + " to project?",
                                                   TMsgIcon::Confirmation, TMsgButtons::YesNoCancel);
    if (answer == TMsgAnswer::Yes)
        CloseEditedSheet();
    else if (answer == TMsgAnswer::No)
        Mediator->CloseTab(page);
}

void TForm1::CloseAllPages1Click()
{
    MyCloseAllPages(true);
}
