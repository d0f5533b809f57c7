// The current project: its file, whether it has unsaved changes, and the main Oracle session.
#pragma once

#include "widgets/DialogService.h"

#include <QString>

class TMediator;
class TOracleSession;

class TProject
{
public:
    explicit TProject(TMediator* mediator);

    QString FileName = "Untitled.opr";
    bool Modified = false;
    TOracleSession* Session = nullptr;
    // The save dialog's settings: its file name and starting folder are set before each run.
    TFileDialogRequest SaveDialog;

private:
    TMediator* Coordinator;
};
