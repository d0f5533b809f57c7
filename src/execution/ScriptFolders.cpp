#include "ScriptFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString WithSeparator(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

}

QString TScriptFolders::SpoolFolder() const
{
    if (!SpoolDir.isEmpty() && QFileInfo(SpoolDir).isDir())
        return WithSeparator(SpoolDir);
    if (QFileInfo(BaseDir + "Spools").isDir())
        return BaseDir + "Spools/";
    return BaseDir;
}

QString TScriptFolders::ScriptFolder() const
{
    if (QFileInfo(BaseDir + "Scripts").isDir())
        return BaseDir + "Scripts/";
    return BaseDir;
}

TTypedPath SplitTypedPath(const QString& typed)
{
    QString path = typed;
    path.replace('\\', '/');
    const qsizetype cut = path.lastIndexOf('/') + 1;
    return {path.left(cut), path.mid(cut)};
}

bool IsAbsoluteTypedPath(const QString& typed)
{
    return typed.contains(':') || typed.startsWith('/') || typed.startsWith('\\');
}

QString NormalizePath(const QString& path)
{
    QString result;
    for (QChar c : path) {
        if (c == '\\')
            c = '/';
        if (c == '/' && result.endsWith('/'))
            continue;
        result += c;
    }
    return result;
}
