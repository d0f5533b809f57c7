// Where scripts find their files: the spool folder for SPOOL and the script folder for "@"
// commands, both under a base folder (the program's folder, or the current folder of the
// command-line runner).
#pragma once

#include <QString>

struct TScriptFolders
{
    QString BaseDir;  // with a trailing "/"
    QString SpoolDir; // the setting SpoolDir; used when it names an existing folder

    // SpoolDir if it exists, else "Spools" in the base folder if it exists, else the base folder.
    QString SpoolFolder() const;
    // "Scripts" in the base folder if it exists, else the base folder.
    QString ScriptFolder() const;
};

// A file name as the user typed it ("\" accepted for "/"), split at its last separator.
struct TTypedPath
{
    QString Folder; // up to and including the last separator; empty when there is none
    QString File;
};
TTypedPath SplitTypedPath(const QString& typed);

// Whether a typed path names its own folder rather than one under the script or spool folder.
bool IsAbsoluteTypedPath(const QString& typed);

// A path for display: "\" becomes "/" and runs of separators become one.
QString NormalizePath(const QString& path);
