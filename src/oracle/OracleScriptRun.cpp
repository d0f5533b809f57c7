// Running a script's commands: statements and blocks through the script's query, SQL*Plus
// commands by the component itself (OracleScriptCommands.cpp).
#include "OracleScript.h"

#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"
#include "oracle/ScriptFeedback.h"
#include "oracle/ScriptLexer.h"

void TOracleScript::Execute()
{
    SkipRequested = false;
    Exiting = false;
    EndedOnError = false;
    for (int i = 0; i < CommandCount() && !SkipRequested && !Exiting && !EndedOnError; ++i)
        RunCommand(i);
}

void TOracleScript::RunCommand(int index)
{
    CurrentIndex = index;
    CurrentCommandText = Variables.Substitute(Commands[index].Text);
    if (OnCommand)
        OnCommand(*this);
    if (SkipRequested)
        return;
    // The handler may have changed the variables or the text.
    CurrentCommandText = Variables.Substitute(Commands[index].Text);
    const TScriptCommandKind kind = Commands[index].Kind;
    WriteIf(kind == TScriptCommandKind::Other ? ooNonSQL : ooSQL, CurrentCommandText);
    try {
        if (kind == TScriptCommandKind::Other)
            RunSqlPlusCommand();
        else
            RunStatement();
    } catch (const TOracleError& error) {
        ReportError(error.Message(), error.Line(), error.Column());
    }
    if (ServerOutput)
        WriteServerOutput();
    if (AfterCommand)
        AfterCommand(*this);
}

void TOracleScript::RunStatement()
{
    ScriptQuery.SetSQL(CurrentCommandText);
    ScriptQuery.Execute();
    if (ScriptQuery.FieldCount() > 0) {
        FetchRows();
    } else {
        const QString feedback =
            StatementFeedback(SplitScriptWords(RemoveScriptComments(CurrentCommandText)), ScriptQuery.RowsProcessed());
        if (!feedback.isEmpty())
            WriteIf(ooFeedback, feedback);
    }
    if (AutoCommit)
        ScriptSession->Commit();
}

void TOracleScript::FetchRows()
{
    // Without anyone to read the rows they stay in the query, for its owner to fetch.
    if (!OnData && !OutputOptions.testFlag(ooData)) {
        if (ScriptQuery.Eof())
            WriteIf(ooFeedback, QueryFeedback(0));
        return;
    }
    const QList<TScriptColumn> columns = ScriptColumns(ScriptQuery);
    const TScriptRowLayout layout(columns, ColWidth);
    qint64 rows = 0;
    QList<TOracleValue> row(columns.size());
    while (!ScriptQuery.Eof() && !SkipRequested) {
        for (int i = 0; i < columns.size(); ++i)
            row[i] = ScriptQuery.Field(i);
        ScriptQuery.Next();
        if (OutputOptions.testFlag(ooData)) {
            if (rows == 0) {
                WriteOutput(layout.HeaderLine());
                WriteOutput(layout.RulerLine());
            }
            WriteOutput(layout.RowLine(row));
            if (ScriptQuery.Eof())
                WriteOutput(QString());
        }
        ++rows;
        if (OnData)
            OnData(*this, row);
    }
    WriteIf(ooFeedback, QueryFeedback(rows));
}

void TOracleScript::ReportError(const QString& message, int line, int column)
{
    LastErrorText = message;
    LastErrorLine = line;
    LastErrorPosition = column;
    if (OutputOptions.testFlag(ooError))
        WriteOutput(ErrorLayout(CurrentCommandText, line, column, message).join('\n'));
    if (OnError)
        OnError(*this);
    EndedOnError = ExitOnError;
}

void TOracleScript::WriteServerOutput()
{
    if (!ScriptSession || !ScriptSession->Connected())
        return;
    QString line;
    while (ScriptSession->ReadServerOutputLine(line))
        WriteOutput(line);
}
