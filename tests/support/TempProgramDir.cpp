#include "TempProgramDir.h"

#include "settings/ProgramDir.h"

TTempProgramDir::TTempProgramDir()
    : PreviousProgramDir(ProgramDir())
{
    SetProgramDir(Dir.path());
}

TTempProgramDir::~TTempProgramDir()
{
    SetProgramDir(PreviousProgramDir);
}

QString TTempProgramDir::Path() const
{
    return ProgramDir();
}

QString TTempProgramDir::FilePath(const QString& name) const
{
    return Path() + name;
}
