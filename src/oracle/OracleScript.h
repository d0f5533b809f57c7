// The script component: a script's text split into commands (SQL statements, PL/SQL blocks,
// SQL*Plus commands), its substitution variables, and the execution of every command in
// order on a session, reporting through events and output lines as SQL*Plus lays them out.
#pragma once

#include "oracle/OracleQuery.h"
#include "oracle/ScriptColumnLayout.h"
#include "oracle/ScriptSettings.h"
#include "oracle/ScriptSplitter.h"
#include "oracle/ScriptVariables.h"

#include <QFlags>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class TOracleSession;

class TOracleScript
{
public:
    enum TOutputOption {
        ooSQL = 1,      // echo each SQL statement and PL/SQL block before it runs
        ooNonSQL = 2,   // echo each other command
        ooData = 4,     // lay out the rows of queries in the output
        ooFeedback = 8, // feedback lines such as row counts
        ooError = 16,   // error messages
    };
    Q_DECLARE_FLAGS(TOutputOptions, TOutputOption)

    using TScriptEvent = std::function<void(TOracleScript&)>;
    // Called per fetched row once the query has moved past it, so Query()->Eof() tells
    // whether it was the last one.
    using TDataEvent = std::function<void(TOracleScript&, const QList<TOracleValue>& row)>;
    using TOutputEvent = std::function<void(TOracleScript&, const QString& line)>;
    // Asks the user for a value (a substitution variable without one, ACCEPT, a CONNECT
    // password), without echo when hide is set; no value when there is nobody to ask.
    using TPromptEvent = std::function<std::optional<QString>(const QString& prompt, bool hide)>;

    TOracleScript();
    TOracleScript(const TOracleScript&) = delete;
    TOracleScript& operator=(const TOracleScript&) = delete;

    TOracleSession* Session() const { return ScriptSession; }
    void SetSession(TOracleSession* session);

    // The script text; setting it splits it into commands anew. After a command's text was
    // set, the lines are rebuilt from the commands when next read.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // The commands of lines, which the script does not keep: Lines() gives the commands back
    // with their terminators. For a run that never asks for the text again, so that a large
    // script's lines are freed once split.
    void TakeLines(QStringList&& lines);

    int CommandCount() const { return int(Commands.size()); }
    QString CommandText(int index) const { return Commands[index].Text; }
    void SetCommandText(int index, const QString& text); // the kind follows the new text
    TScriptCommandKind CommandKind(int index) const { return Commands[index].Kind; }
    int CommandFirstLine(int index) const { return Commands[index].FirstLine; }
    // The text without comments, defined variables substituted, split at blanks, tabs and
    // line breaks.
    QStringList CommandWords(int index) const;
    // The first count of those words, reading no further into the text than they need.
    QStringList CommandWords(int index, int count) const;

    QString GetVariable(const QString& name) const { return Variables.Value(name); }
    void SetVariable(const QString& name, const QString& value) { Variables.SetValue(name, value); }

    TOutputOptions OutputOptions = {ooFeedback, ooError};
    int ColWidth = 50; // caps every column of the component's own row layout when positive
    bool ExitOnError = false;
    bool AutoCommit = false;
    // Reads the session's server output after every command and writes it.
    bool ServerOutput = false;

    TScriptEvent OnCommand;    // before a command; may call SkipRemainingCommands
    TScriptEvent AfterCommand; // after each command that was not skipped
    TScriptEvent OnError;      // after a command failed
    TDataEvent OnData;
    TOutputEvent OnOutput;     // per output line, before it is added to Output
    TPromptEvent OnPrompt;

    // SET, WHENEVER and COLUMN as the script left them.
    TScriptSettings Settings;

    QStringList Output;
    // Whether written lines are kept in Output; an owner that takes every line from OnOutput
    // as it comes (the command-line runner) has no use for them.
    bool KeepOutput = true;

    // Runs the commands in order; returns when all ran, the script stopped on an error or
    // at EXIT, or the remaining commands were skipped.
    void Execute();
    // Ends the run after the current command and skips it when it has not started; safe from
    // any thread.
    void SkipRemainingCommands() { SkipRequested = true; }

    // Splits text into lines, each passed to OnOutput and added to Output; an empty text
    // writes one empty line.
    void WriteOutput(const QString& text);

    // The commands the last Execute ran, as sent (variables substituted), each with its
    // terminator: what the query history keeps of a run. Kept only while KeepSentCommands is
    // set; the command-line runner keeps no history.
    QStringList SentCommands;
    bool KeepSentCommands = true;

    int CommandIndex() const { return CurrentIndex; }
    QString CurrentText() const { return CurrentCommandText; } // as sent, variables substituted
    TOracleQuery* Query() { return &ScriptQuery; }
    // Counts the results whose rows were read: a command such as PRINT may read several.
    int ResultNumber() const { return Results; }
    // The error of the command that failed last, with its line and column in the command.
    QString ErrorText() const { return LastErrorText; }
    int ErrorLine() const { return LastErrorLine; }
    int ErrorPosition() const { return LastErrorPosition; }
    // The run ended on an error (with ExitOnError) rather than at its end or at EXIT.
    bool StoppedOnError() const { return EndedOnError; }
    // How many statements, blocks and commands failed in the run, nested scripts included.
    int FailedCommands() const { return Failures; }
    // EXIT, QUIT or a WHENEVER ... EXIT ended the run.
    const TScriptExit& ExitRequest() const { return ExitState; }

    // A nested script starts with this script's variables (substitution and bind variables, which
    // belong to the session), settings and prompt...
    void StartNested(TOracleScript& nested) const;
    // ...and hands back its variables, settings, failures and an EXIT when it has run.
    void EndNested(const TOracleScript& nested);
    // Reports a failure of the operating system (a file that cannot be read or written): it
    // counts as failed and WHENEVER OSERROR decides whether the run goes on.
    void ReportOsError(const QString& message);

private:
    void SetCommands(QList<TScriptCommandText>&& commands);
    static void ShareBindVariables(const TOracleScript& from, TOracleScript& to);
    struct TCommand
    {
        QString Text;
        TScriptCommandKind Kind;
        int FirstLine;
    };

    void RunCommand(int index);
    void RunStatement();
    void FetchRows();
    void WriteQueryFeedback(qint64 rows);
    // After ALTER SESSION: the session's NLS_NUMERIC_CHARACTERS, which query rows show numbers with.
    void ReadNumericCharacters();
    void RunSqlPlusCommand();
    void ReportError(const QString& message, int line, int column);
    void WriteServerOutput();
    void WriteIf(TOutputOption option, const QString& text);

    void Define(const QString& arguments);
    void Undefine(const QString& arguments);
    void Set(const QStringList& words);
    void Connect(const QString& arguments);
    void RememberLogon();
    void Exit(const QStringList& words, TScriptExit& target) const;
    void Whenever(const QStringList& words);
    void Accept(const QString& arguments);
    void Column(const QString& arguments);
    void ShowErrors(const QStringList& words);
    // OracleScriptBinds.cpp: bind variables of VARIABLE, PRINT and AUTOPRINT.
    void Variable(const QString& arguments);
    void Print(const QStringList& names);
    void PrintVariable(const QString& name);
    // After a block: its declared bind variables printed (AUTOPRINT); in a run whose rows stay
    // in the query for its owner, the rows of a REF CURSOR the statement returned made its result.
    void AfterBlock();
    void ShowReturnedCursor();
    void FailWith(const TWheneverRule& rule);
    void EndWith(const TScriptExit& action);
    QString Substituted(const QString& text);
    void KeepSentCommand(TScriptCommandKind kind);
    std::optional<QString> Ask(const QString& prompt, bool hide) const;
    void WriteVerify(const QString& before, const QString& after);
    void KeepNewValues(const QList<TScriptColumn>& columns, const QList<TOracleValue>& row);

    TOracleSession* ScriptSession = nullptr;
    QList<TCommand> Commands;
    mutable QStringList ScriptLines;
    mutable bool LinesStale = false;
    TSubstitutionVariables Variables;
    TOracleQuery ScriptQuery;
    // The bind variables VARIABLE declared, in order, with their types as VARIABLE shows them
    // ("NUMBER", "VARCHAR2(20)", "REFCURSOR"); their values are the script query's variables.
    QList<QPair<QString, QString>> BindVariables;
    int Results = 0;
    std::atomic<bool> SkipRequested {false};
    bool EndedOnError = false;
    TScriptExit ExitState;
    int Failures = 0;
    // Values typed for undefined variables of the current command, asked once per command.
    QList<QPair<QString, QString>> CommandAnswers;
    // For SHOW ERRORS: the PL/SQL object created last ("PROCEDURE P") and the lines of every
    // object of the run that did not compile.
    QString LastCreatedObject;
    QMap<QString, QStringList> CompileErrors;
    QSet<QString> CompiledObjects; // created without errors by this script
    int CurrentIndex = -1;
    QString CurrentCommandText;
    QString LastUser; // the logon of the session before a DISCONNECT, for a later CONNECT
    QString LastDatabase;
    QString LastErrorText;
    int LastErrorLine = 0;
    int LastErrorPosition = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TOracleScript::TOutputOptions)
