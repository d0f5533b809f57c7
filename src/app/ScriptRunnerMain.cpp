// tarnwick-script: runs a script file against a database the way Run As Script does and prints
// the output lines as the output pane would show them. Exit status 0 when the script ran to its
// end, 1 when it stopped on an error, 2 for bad usage.
#include "execution/ScriptCommands.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/EmbeddedDriver.h"
#include "oracle/OracleError.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "workspace/DescribeExecRewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int ExitStopped = 1;
constexpr int ExitUsage = 2;

struct TRunnerOptions
{
    QString User = "DEMO";
    QString Database = "embedded:demo";
    int ColumnWidth = ProgramSettings.MaxColumnWidth;
    QList<QPair<QString, QString>> Defines;
    QString File;
};

void PrintLine(FILE* stream, const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

int Usage(const QString& problem)
{
    PrintLine(stderr, "tarnwick-script: " + problem);
    PrintLine(stderr, "usage: tarnwick-script [-u USER] [-d DATABASE] [-D NAME=VALUE]... [-w WIDTH] FILE");
    return ExitUsage;
}

// Returns an empty problem when the arguments make sense.
QString ParseArguments(const QStringList& args, TRunnerOptions& options)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "-u" || arg == "-d" || arg == "-D" || arg == "-w") {
            if (i + 1 >= args.size())
                return "option " + arg + " needs a value";
            const QString value = args[++i];
            if (arg == "-u") {
                options.User = value;
            } else if (arg == "-d") {
                options.Database = value;
            } else if (arg == "-w") {
                bool ok = false;
                options.ColumnWidth = value.toInt(&ok);
                if (!ok || options.ColumnWidth < 0)
                    return "-w needs a column width, not " + value;
            } else {
                const qsizetype equals = value.indexOf('=');
                if (equals <= 0)
                    return "-D needs NAME=VALUE, not " + value;
                options.Defines.append({value.left(equals), value.mid(equals + 1)});
            }
        } else if (arg.startsWith('-') && arg != "-") {
            return "unknown option " + arg;
        } else if (options.File.isEmpty()) {
            options.File = arg;
        } else {
            return "only one script file may be given";
        }
    }
    return options.File.isEmpty() ? QStringLiteral("no script file given") : QString();
}

// The password, typed on the terminal without echo; never taken from the command line.
QString ReadPassword(const QString& user, const QString& database)
{
    std::fputs(QString("Password for %1@%2: ").arg(user, database).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved {};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputc('\n', stderr);
    }
    return password;
}

bool ReadScript(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    // Indentation is not sent to the database, as in the editor's Run As Script.
    while (!in.atEnd()) {
        QString line = in.readLine();
        qsizetype start = 0;
        while (start < line.size() && (line[start].isSpace() || line[start].unicode() < 32))
            ++start;
        lines << line.mid(start);
    }
    return true;
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TRunnerOptions options;
    const QString problem = ParseArguments(app.arguments(), options);
    if (!problem.isEmpty())
        return Usage(problem);
    QStringList lines;
    if (!ReadScript(options.File, lines))
        return Usage("cannot read " + options.File);

    SetEmbeddedDatabaseFolder(ProgramDir() + "Databases");
    const QString password = IsEmbeddedDatabase(options.Database) ? QString() : ReadPassword(options.User, options.Database);
    TOracleSession session;
    try {
        session.LogOn(options.User, password, options.Database);
    } catch (const TOracleError& error) {
        PrintLine(stdout, "ERROR:");
        PrintLine(stdout, error.Message());
        return ExitStopped;
    }

    TOracleScript script;
    script.SetSession(&session);
    script.OutputOptions = {TOracleScript::ooFeedback, TOracleScript::ooError};
    if (ProgramSettings.ShowSQLInScript)
        script.OutputOptions |= TOracleScript::ooSQL;
    script.ColWidth = options.ColumnWidth;
    script.ExitOnError = true;
    for (const auto& [name, value] : options.Defines)
        script.SetVariable(name, value);
    script.SetLines(lines);
    RewriteDescribeAndExec(script);

    TResultMessage message;
    TScriptCommands commands(script, &session, message,
                             {{QDir::currentPath() + "/", ProgramSettings.SpoolDir}, ProgramSettings.ShowSQLInScript});
    commands.Attach(true);
    // Each line is printed as it is written, after the handlers saw it.
    const TOracleScript::TOutputEvent spool = script.OnOutput;
    script.OnOutput = [&spool](TOracleScript& s, const QString& line) {
        spool(s, line);
        PrintLine(stdout, line);
    };
    session.EnableServerOutput(TScriptCommands::ServerOutputBuffer);
    try {
        script.Execute();
    } catch (const TOracleError& error) {
        // Reading server output between commands failed (the connection is gone).
        PrintLine(stdout, error.Message());
        message.Set(error.Message());
    }
    commands.Detach();
    commands.CloseSpool();

    // Like SQL*Plus, a script that ran to its end keeps its work; one that stopped does not.
    const bool stopped = !message.Get().isEmpty();
    if (session.Connected()) {
        session.SetRollbackOnDisconnect(stopped);
        session.LogOff();
    }
    return stopped ? ExitStopped : 0;
}
