#include "Project.h"

#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "project/Tree.h"
#include "settings/AtomicFile.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ProjectFolder()
{
    // An empty setting names no folder (QDir would take it for the current one).
    if (!ProgramSettings.DefaultProjectDir.isEmpty() && QDir(ProgramSettings.DefaultProjectDir).exists())
        return ProgramSettings.DefaultProjectDir;
    if (QDir(ProgramDir() + "Projects").exists())
        return ProgramDir() + "Projects";
    return ProgramDir();
}

TProject::TProject(TMediator* mediator)
    : Coordinator(mediator)
{
    SaveDialog.Caption = "Save Project As";
    SaveDialog.Filter = "Tarnwick for Oracle projects(*.opr)";
    SaveDialog.FileName = "Untitled.opr";
    SaveDialog.DefaultSuffix = "opr";
}

void TProject::LoadProject()
{
    if (QFileInfo::exists(FileName)) {
        try {
            Coordinator->QueryTree->LoadFromStream(ReadWholeFile(FileName));
        } catch (...) {
            // What was read stays in the tree, but under no file name: a Save must ask where to
            // write rather than replace the file that could not be read.
            FileName = "Untitled.opr";
            throw;
        }
        Coordinator->MainForm->SetProjectCaption();
    } else {
        FileName = "Untitled.opr";
    }
    Modified = false;
    Coordinator->Pages->CloseAllTabs();
    CreatePreviewTab();
    Coordinator->QueryTree->OpenFocusedQuery(false);
    Modified = false;
    Coordinator->UpdateControls();
}

void TProject::CreatePreviewTab()
{
    const TQueryNode* node = Coordinator->QueryTree->SelectedOrFirstNode();
    TMyTabSheet* preview = Coordinator->Pages->AddSheet("Preview");
    preview->Editor->setReadOnly(true);
    if (node)
        preview->SetEditorText(node->Data()->SqlText.value_or(QString()));
}

void TProject::SaveProjectFile()
{
    const QFileInfo file(FileName);
    if (ProgramSettings.MakeProjectBackupOnSave && file.exists()) {
        const QString backup = file.path() + "/" + file.completeBaseName() + ".bak";
        if (!QFile::rename(FileName, backup)) {
            QFile::remove(backup);
            QFile::rename(FileName, backup);
        }
    }
    WriteFileAtomically(FileName, Coordinator->QueryTree->SaveToStream());
    Modified = false;
}
