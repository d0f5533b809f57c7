// Tarnwick's command line: --help and --version, and the project (".opr") and script (".sql")
// files to open, as a file manager's "Open with" passes them. Read before the application
// object exists, so that --help and --version work without a display.
#pragma once

#include <QString>
#include <QStringList>

struct TCommandLine
{
    enum class TAction { Start, ShowHelp, ShowVersion, Refuse };
    TAction Action = TAction::Start;
    QString Problem;      // why the arguments were refused
    QString ProjectFile;  // at most one
    QStringList ScriptFiles;
};

TCommandLine ParseCommandLine(const QStringList& arguments);

// The synopsis, and the whole --help text; both end with a line break.
QString CommandLineSynopsis();
QString CommandLineUsage();
