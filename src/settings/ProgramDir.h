// The program directory: the folder of the running executable, with a trailing separator.
// Settings, logon history, spools, projects, scripts and embedded databases live there.
#pragma once

#include <QString>

QString ProgramDir();

// Points the program directory elsewhere (tests use a temporary folder); an empty path
// returns to the executable's folder.
void SetProgramDir(const QString& path);
