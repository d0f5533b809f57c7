// The program directory, with a trailing separator: where settings, logon history, spools,
// projects, scripts and embedded databases live. It is the executable's folder when the user may
// write there and the program is not installed (a build folder, a portable copy); an installed
// program keeps them in the user's data folder (~/.local/share/Tarnwick) instead.
#pragma once

#include <QString>

// Decided once per process, at the first call.
QString ProgramDir();

// The decision itself: the executable's folder, or the user's data folder, which is then
// created with its Spools, Projects, Scripts and Databases folders.
QString ChooseProgramDir(const QString& executableDir, const QString& userDataDir);

// Points the program directory elsewhere (tests use a temporary folder); an empty path
// returns to the decided one.
void SetProgramDir(const QString& path);
