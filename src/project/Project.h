// The current project: its file, whether it has unsaved changes, and the main Oracle session.
// It loads the project file into the query tree and saves the tree back.
#pragma once

#include "widgets/DialogService.h"

#include <QString>

class TMediator;
class TOracleSession;

// The folder the project's open and save dialogs start in: the setting DefaultProjectDir when
// that folder exists, else "Projects" beside the program when it exists, else the program's folder.
QString ProjectFolder();

class TProject
{
public:
    explicit TProject(TMediator* mediator);

    // Loads FileName into the query tree (a missing file makes the project untitled) and
    // rebuilds the tabs. A damaged file throws; the tree then holds what was read and the
    // project is untitled, so that no Save overwrites the damaged file.
    void LoadProject();
    void CreatePreviewTab();
    // Writes the tree to FileName, keeping the previous file as ".bak" when the settings ask.
    void SaveProjectFile();

    QString FileName = "Untitled.opr";
    bool Modified = false;
    TOracleSession* Session = nullptr;
    // The save dialog's settings: its file name and starting folder are set before each run.
    TFileDialogRequest SaveDialog;

private:
    TMediator* Coordinator;
};
