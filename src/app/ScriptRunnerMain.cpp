// tarnwick-script: runs a script file against a database the way Run As Script does and prints
// the output lines as the output pane would show them. Exit status 0 when every command
// succeeded, 1 when any failed (nested scripts included) or the run was interrupted, the status
// an EXIT or WHENEVER ... EXIT names, 2 for bad usage.
#include "app/ScriptTerminal.h"
#include "execution/ScriptCommands.h"
#include "oracle/EmbeddedDatabases.h"
#include "oracle/EmbeddedDriver.h"
#include "oracle/OracleError.h"
#include "oracle/OracleScript.h"
#include "oracle/OracleSession.h"
#include "oracle/StatementStack.h"
#include "oracle/ScriptSplitter.h"
#include "settings/ProgramDir.h"
#include "settings/ProgramSettings.h"
#include "workspace/DescribeExecRewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <csignal>
#include <exception>
#include <memory>
#include <cstdio>
#include <malloc.h>
#include <pthread.h>
#include <thread>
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
    bool Create = false; // a missing embedded:NAME database may be created
    // --help or --version: shown instead of a run.
    enum class TInformation { None, Help, Version };
    TInformation Information = TInformation::None;
};

void PrintLine(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

const char* const UsageLine = "usage: tarnwick-script [-u USER] [-d DATABASE] [--create] [-D NAME=VALUE]... [-w WIDTH] FILE";

int Usage(const QString& problem)
{
    PrintLine(stderr, "tarnwick-script: " + problem);
    PrintLine(stderr, UsageLine);
    return ExitUsage;
}

void PrintHelp()
{
    PrintLine(stdout, UsageLine);
    PrintLine(stdout, "\n"
                      "Runs a SQL script against a database the way Tarnwick's Run As Script does and prints\n"
                      "its output. FILE is read to its end; - reads standard input.\n"
                      "\n"
                      "  -u USER          the user to log on as (default DEMO)\n"
                      "  -d DATABASE      the database string (default embedded:demo; a path ending in\n"
                      "                   .db is an embedded database file)\n"
                      "  --create         create the embedded database named by -d when it is missing\n"
                      "  -D NAME=VALUE    sets a substitution variable before the run (repeatable)\n"
                      "  -w WIDTH         caps the width of query output columns (0: no cap)\n"
                      "  -h, --help       show this help and exit\n"
                      "  --version        show the version and exit\n"
                      "\n"
                      "Exit status: 0 when every command succeeded, 1 when one failed or the run was\n"
                      "interrupted, the status an EXIT or WHENEVER ... EXIT names, 2 for bad usage.");
}

// Returns an empty problem when the arguments make sense.
QString ParseArguments(const QStringList& args, TRunnerOptions& options)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "-h" || arg == "--help" || arg == "--version") {
            options.Information = arg == "--version" ? TRunnerOptions::TInformation::Version
                                                     : TRunnerOptions::TInformation::Help;
            return QString();
        } else if (arg == "--create") {
            options.Create = true;
        } else if (arg == "-u" || arg == "-d" || arg == "-D" || arg == "-w") {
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

bool IsStandardInput(const QString& fileName)
{
    return fileName == "-" || fileName == "/dev/stdin";
}

// The password, typed on the terminal without echo; never taken from the command line.
// Without a terminal it is the first line of standard input, unless the script comes from there.
QString ReadPassword(TScriptTerminal& terminal, const TRunnerOptions& options)
{
    const QString prompt = QString("Password for %1@%2: ").arg(options.User, options.Database);
    if (const std::optional<QString> typed = terminal.Ask(prompt, true))
        return *typed;
    if (IsStandardInput(options.File))
        return QString();
    QTextStream in(stdin);
    return in.readLine();
}

// The lines of the script file, a pipe or FIFO read to its end; "-" is standard input. The text
// goes into lines as it is read, never held whole besides them.
std::optional<QStringList> ReadScriptLines(const QString& fileName)
{
    FILE* file = fileName == "-" ? stdin : std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!file)
        return std::nullopt;
    TScriptLineReader reader;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        reader.Add(QByteArrayView(buffer, qsizetype(n)));
    const bool failed = std::ferror(file) != 0;
    if (file != stdin)
        std::fclose(file);
    if (failed)
        return std::nullopt;
    return reader.Finish();
}

// Ctrl+C: the first SIGINT breaks the running statement and ends the script, so the run still
// rolls back and flushes its output; a second one, or one while a question waits for its
// answer, ends the process at once. The signal is taken by a thread of its own, since a
// handler may not break a call.
class TInterruptWatcher
{
public:
    // Called first thing, so that every thread started later leaves the watched to the watcher.
    static void BlockSignals()
    {
        const sigset_t watched = Signals();
        pthread_sigmask(SIG_BLOCK, &watched, nullptr);
    }

    TInterruptWatcher(TOracleSession& session, TOracleScript& script, TScriptTerminal& terminal)
    {
        const sigset_t watched = Signals();
        Watcher = std::thread([this, watched, &session, &script, &terminal] {
            for (;;) {
                int signal = 0;
                if (sigwait(&watched, &signal) != 0 || signal == SIGUSR1)
                    return;
                if (Interrupted.exchange(true) || terminal.Asking()) {
                    std::fflush(stdout);
                    std::_Exit(1);
                }
                script.SkipRemainingCommands();
                session.BreakExecution();
            }
        });
    }

    ~TInterruptWatcher()
    {
        pthread_kill(Watcher.native_handle(), SIGUSR1);
        Watcher.join();
    }

    bool WasInterrupted() const { return Interrupted; }

private:
    static sigset_t Signals()
    {
        sigset_t watched;
        sigemptyset(&watched);
        sigaddset(&watched, SIGINT);
        sigaddset(&watched, SIGUSR1);
        return watched;
    }

    std::atomic<bool> Interrupted {false};
    std::thread Watcher;
};

// Runs work on a thread with the stack that statements ask for (deep PL/SQL recursion), waiting
// for it; what it throws is thrown here.
template <class TWork>
void RunWithStatementStack(TWork&& work)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->setStackSize(uint(StatementThreadStackSize));
    thread->start();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

}

int main(int argc, char** argv)
{
    // A run allocates and frees command texts and rows from start to end: freed memory stays for
    // reuse instead of going back to the system to be faulted in again, and the threads, which
    // mostly take turns, share one arena.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    TInterruptWatcher::BlockSignals();
    QCoreApplication app(argc, argv);
    TRunnerOptions options;
    const QString problem = ParseArguments(app.arguments(), options);
    if (!problem.isEmpty())
        return Usage(problem);
    if (options.Information == TRunnerOptions::TInformation::Help) {
        PrintHelp();
        return 0;
    }
    if (options.Information == TRunnerOptions::TInformation::Version) {
        PrintLine(stdout, "tarnwick-script " TARNWICK_VERSION);
        return 0;
    }
    std::optional<QStringList> lines = ReadScriptLines(options.File);
    if (!lines)
        return Usage("cannot read " + options.File);
    // The script is split into its commands while the session logs on, which mostly waits for
    // the database file. (The script goes before the session it runs on.)
    TOracleSession session;
    TOracleScript script;
    std::jthread splitter([&script, &lines] {
        script.TakeLines(std::move(*lines));
        lines.reset();
    });

    // Into a file or pipe, lines go out in large blocks; Ctrl+C and the end of the run flush
    // them. A terminal still sees each line as it comes.
    static char outputBuffer[1 << 16];
    if (!isatty(STDOUT_FILENO))
        std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    TScriptTerminal terminal;
    SetEmbeddedDatabaseFolder(ProgramDir() + "Databases");
    const QString password = IsEmbeddedDatabase(options.Database) ? QString() : ReadPassword(terminal, options);
    try {
        const QString missing = MissingEmbeddedDatabaseName(options.Database);
        if (!missing.isEmpty() && !options.Create) {
            PrintLine(stderr, "tarnwick-script: the database " + missing + " does not exist; give --create to create it");
            return ExitStopped;
        }
        session.LogOn(options.User, password, options.Database);
    } catch (const TOracleError& error) {
        PrintLine(stdout, "ERROR:");
        PrintLine(stdout, error.Message());
        return ExitStopped;
    }

    splitter.join();
    script.SetSession(&session);
    script.OutputOptions = {TOracleScript::ooFeedback, TOracleScript::ooError};
    if (ProgramSettings.ShowSQLInScript)
        script.OutputOptions |= TOracleScript::ooSQL;
    script.ColWidth = options.ColumnWidth;
    script.ExitOnError = true;
    script.KeepOutput = false;
    script.KeepSentCommands = false;
    script.OnPrompt = [&terminal](const QString& prompt, bool hide) { return terminal.Ask(prompt, hide); };
    for (const auto& [name, value] : options.Defines)
        script.SetVariable(name, value);
    RewriteDescribeAndExec(script);

    TResultMessage message;
    TScriptCommands commands(script, &session, message,
                             {{QDir::currentPath() + "/", ProgramSettings.SpoolDir}, ProgramSettings.ShowSQLInScript, RewriteDescribeAndExec});
    commands.Attach(true);
    // Each line is printed as it is written, after the handlers saw it.
    const TOracleScript::TOutputEvent spool = script.OnOutput;
    script.OnOutput = [&spool](TOracleScript& s, const QString& line) {
        spool(s, line);
        PrintLine(stdout, line);
    };
    session.EnableServerOutput(TScriptCommands::ServerOutputBuffer);
    bool lost = false;
    bool interrupted = false;
    {
        TInterruptWatcher watcher(session, script, terminal);
        try {
            RunWithStatementStack([&script] { script.Execute(); });
        } catch (const TOracleError& error) {
            // Reading server output between commands failed (the connection is gone).
            PrintLine(stdout, error.Message());
            message.Set(error.Message());
            lost = true;
        }
        interrupted = watcher.WasInterrupted();
        // A spool file that cannot be written to its end is reported while the output is still
        // printed.
        commands.CloseSpool();
    }
    commands.Detach();
    if (interrupted && message.Get().isEmpty())
        PrintLine(stdout, TOracleError::Make(TOracleError::UserCancel, "user requested cancel of current operation").Message());

    // Like SQL*Plus, a script that ran to its end (or to EXIT) keeps its work; one that stopped
    // on an error or was interrupted does not, unless its EXIT said otherwise.
    const TScriptExit& exit = script.ExitRequest();
    const bool stopped = interrupted || lost || script.StoppedOnError();
    const bool failed = stopped || script.FailedCommands() > 0 || !message.Get().isEmpty();
    if (session.Connected()) {
        const bool rollback = exit.End == TScriptExit::Default ? stopped : exit.End == TScriptExit::Rollback;
        session.SetRollbackOnDisconnect(rollback);
        try {
            session.LogOff();
        } catch (const TOracleError& error) {
            PrintLine(stdout, error.Message());
            std::fflush(stdout);
            return ExitStopped;
        }
    }
    std::fflush(stdout);
    if (std::ferror(stdout))
        return ExitStopped;
    if (exit.HasCode && !interrupted)
        return exit.Code & 0xFF;
    return failed ? ExitStopped : 0;
}
