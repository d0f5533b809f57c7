#include "Project.h"

TProject::TProject(TMediator* mediator)
    : Coordinator(mediator)
{
    SaveDialog.Caption = "Save Project As";
    SaveDialog.Filter = "Tarnwick projects (*.opr);;All files (*)";
    SaveDialog.DefaultSuffix = "opr";
}
