#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString OverriddenProgramDir;

QString WithTrailingSeparator(const QString& path)
{
    return path.endsWith('/') ? path : path + '/';
}
}

QString ProgramDir()
{
    if (!OverriddenProgramDir.isEmpty())
        return OverriddenProgramDir;
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

void SetProgramDir(const QString& path)
{
    OverriddenProgramDir = path.isEmpty() ? QString() : WithTrailingSeparator(QDir::cleanPath(path));
}
