#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString OverriddenProgramDir;

QString WithTrailingSeparator(const QString& path)
{
    return path.endsWith('/') ? path : path + '/';
}

// Installed by the package or `make install`, the desktop entry lies in the share folder beside
// bin. Such a bin folder never takes the data, even where the user may write to it (root, or a
// prefix inside the home folder).
bool IsInstalledLayout(const QString& executableDir)
{
    return QFileInfo::exists(executableDir + "/../share/applications/" TARNWICK_DESKTOP_FILE);
}

// Spelled out rather than taken from the application name, which the main window changes into
// its caption, and which the script runner shares with the program.
QString UserDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tarnwick";
}
}

QString ChooseProgramDir(const QString& executableDir, const QString& userDataDir)
{
    if (QFileInfo(executableDir).isWritable() && !IsInstalledLayout(executableDir))
        return WithTrailingSeparator(executableDir);
    QDir data(userDataDir);
    for (const char* folder : {"Spools", "Projects", "Scripts", "Databases"})
        data.mkpath(folder);
    return WithTrailingSeparator(userDataDir);
}

QString ProgramDir()
{
    if (!OverriddenProgramDir.isEmpty())
        return OverriddenProgramDir;
    static const QString decided = ChooseProgramDir(QCoreApplication::applicationDirPath(), UserDataDir());
    return decided;
}

void SetProgramDir(const QString& path)
{
    OverriddenProgramDir = path.isEmpty() ? QString() : WithTrailingSeparator(QDir::cleanPath(path));
}
