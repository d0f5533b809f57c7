#include "NewProject.h"

#include "Main.h"
#include "coordinator/Mediator.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

bool NewProjectCommand(TForm1& form)
{
    const TCloseAllResult closed = form.MyCloseAllPages(false);
    if (!closed.NoTabRunning) {
        if (!closed.Cancelled)
            Dialogs().MessageBox("Can't create a new project while the query is runnig.\rStop query and try again.",
                                 TMsgIcon::Information, TMsgButtons::Ok);
        return false;
    }
    TProject* project = form.Project;
    if (project->Modified && !Mediator->SaveProjectWithPrompts(false, closed.YesToAll, closed.NoToAll))
        return false;

    form.Pages->CloseAllTabs();
    form.QueryTree->Clear();
    form.QueryTree->CreateStarterTree();
    project->CreatePreviewTab();
    form.QueryTree->OpenFocusedQuery(false);
    project->FileName = "Untitled.opr";
    project->Modified = false;
    form.SetProjectCaption();
    ProgramSettings.LastProject.clear();
    if (TMyTabSheet* sheet = form.Pages->ActiveSheet())
        sheet->FocusEditor();
    Mediator->UpdateControls();
    return true;
}
