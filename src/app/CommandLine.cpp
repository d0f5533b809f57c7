#include "CommandLine.h"

#include <QFileInfo>

namespace {

// A file to open: refused unless it exists and has one of the two extensions the program opens.
QString TakeFile(const QString& argument, TCommandLine& line)
{
    const QFileInfo file(argument);
    const QString extension = file.suffix().toLower();
    if (extension != "opr" && extension != "sql")
        return argument + ": only project (.opr) and script (.sql) files can be opened";
    if (!file.isFile())
        return argument + ": no such file";
    if (extension == "sql") {
        line.ScriptFiles.append(file.absoluteFilePath());
        return QString();
    }
    if (!line.ProjectFile.isEmpty())
        return "only one project file may be given";
    line.ProjectFile = file.absoluteFilePath();
    return QString();
}

}

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    TCommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString problem;
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            line.Action = TCommandLine::TAction::ShowHelp;
            return line;
        } else if (!optionsEnded && argument == "--version") {
            line.Action = TCommandLine::TAction::ShowVersion;
            return line;
        } else if (!optionsEnded && argument.startsWith('-')) {
            problem = "unknown option " + argument;
        } else {
            problem = TakeFile(argument, line);
        }
        if (!problem.isEmpty()) {
            line.Action = TCommandLine::TAction::Refuse;
            line.Problem = problem;
            return line;
        }
    }
    return line;
}

QString CommandLineSynopsis()
{
    return "usage: Tarnwick [--help] [--version] [PROJECT.opr] [SCRIPT.sql]...\n";
}

QString CommandLineUsage()
{
    return CommandLineSynopsis() +
           "\n"
           "A workbench for SQL and PL/SQL against Oracle databases.\n"
           "A project file named here is opened instead of the last project; each script file\n"
           "becomes a query of the project, opened in a tab.\n"
           "\n"
           "  -h, --help   show this help and exit\n"
           "  --version    show the version and exit\n";
}
