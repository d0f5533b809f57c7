// Saving the project interactively: the modified query tabs are offered first, then the
// project file, with the save dialog and the replace question where they apply.
#include "Mediator.h"

#include "project/Project.h"
#include "project/QueryTreeModel.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"


#include <QDir>
#include <QFileInfo>

namespace {
enum class TSaveMode { Ask, YesToAll, NoToAll };

QString RunSaveDialog(TProject* project)
{
    project->SaveDialog.FileName = QFileInfo(project->FileName).fileName();
    project->SaveDialog.Directory = ProjectFolder();
    return Dialogs().SaveFileName(project->SaveDialog);
}

// Shows the save dialog until a file is accepted: a new one, or an existing one the user agrees
// to replace. Empty: cancelled.
QString ChooseFileToReplace(TProject* project)
{
    for (;;) {
        const QString path = RunSaveDialog(project);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return path;
        const TMsgAnswer answer = Dialogs().MessageBox(
            "The file " + QFileInfo(path).fileName() + " alredy exists.\rDo you want to replace it?",
            TMsgIcon::Confirmation, TMsgButtons::YesNoCancel);
        if (answer == TMsgAnswer::Yes)
            return path;
        if (answer != TMsgAnswer::No)
            return QString();
    }
}

void StoreTabText(TMyTabSheet* sheet)
{
    if (sheet->QueryNode)
        sheet->QueryNode->Data()->SqlText = sheet->Editor->text();
}
}

bool TMediator::SaveProjectWithPrompts(bool saveAs, bool answeredYesToAll, bool answeredNoToAll)
{
    bool someQuerySaved = false;
    bool someQueryDeclined = false;
    TSaveMode mode = TSaveMode::Ask;

    for (int page = 1; page < Pages->count(); ++page) {
        if (!IsTabModified(page) || mode == TSaveMode::NoToAll)
            continue;
        TMyTabSheet* sheet = Pages->Sheet(page);
        if (mode == TSaveMode::Ask) {
            Pages->setCurrentIndex(page);
            const TMsgAnswer answer =
                Dialogs().MessageBox("Do you want to save the query " + Pages->tabText(page) + " to project?",
                                     TMsgIcon::Confirmation, TMsgButtons::YesNoCancelNoToAllYesToAll);
            if (answer == TMsgAnswer::Cancel)
                return false;
            if (answer == TMsgAnswer::No) {
                someQueryDeclined = true;
                continue;
            }
            if (answer == TMsgAnswer::NoToAll) {
                mode = TSaveMode::NoToAll;
                continue;
            }
            if (answer == TMsgAnswer::YesToAll)
                mode = TSaveMode::YesToAll;
            someQuerySaved = true;
        }
        StoreTabText(sheet);
        ClearModifiedMark(page);
    }

    const QString projectName = QFileInfo(Project->FileName).fileName();
    const bool untitled = Project->FileName == "Untitled.opr";
    const bool nothingToWrite = !someQuerySaved && !Project->Modified && !saveAs;
    if (nothingToWrite) {
    } else if ((!answeredYesToAll && !answeredNoToAll && mode == TSaveMode::Ask) ||
               (someQueryDeclined && mode != TSaveMode::YesToAll)) {
        const TMsgAnswer answer = Dialogs().MessageBox("Do you want to save the changes to project " + projectName + "?",
                                                       TMsgIcon::Confirmation, TMsgButtons::YesNoCancel);
        if (answer == TMsgAnswer::Cancel)
            return false;
        if (answer == TMsgAnswer::Yes) {
            if (untitled || saveAs) {
                const QString path = RunSaveDialog(Project);
                if (path.isEmpty())
                    return false;
                Project->FileName = path;
            }
            Project->SaveProjectFile();
        }
    } else if ((!answeredNoToAll && mode != TSaveMode::NoToAll) || saveAs || mode == TSaveMode::YesToAll) {
        if (untitled || saveAs) {
            const QString path = ChooseFileToReplace(Project);
            if (path.isEmpty())
                return false;
            Project->FileName = path;
        }
        Project->SaveProjectFile();
    }

    if (someQueryDeclined)
        Project->Modified = true;
    return true;
}
