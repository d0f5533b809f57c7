#include "StatementLocation.h"

#include "oracle/OracleScript.h"
#include "workspace/DescribeExecRewrite.h"

#include <QRegularExpression>

namespace {

bool IsDescribe(const QString& word)
{
    return word == "DESC" || word == "DESCRIBE";
}

bool IsExec(const QString& word)
{
    return word == "EXEC" || word == "EXECUTE";
}

// A script command other than DESC or EXEC (DEFINE, PROMPT, SET, ...) does not hold the caret.
bool IsTransparent(const TStatementCommand& command)
{
    return command.Kind == TScriptCommandKind::Other && !IsDescribe(command.FirstWord) && !IsExec(command.FirstWord);
}

}

QStringList SplitLines(const QString& text)
{
    static const QRegularExpression lineBreak("\r\n|\n|\r");
    return text.split(lineBreak);
}

TLocatedStatement LocateStatement(const QList<TStatementCommand>& commands, int caretLine)
{
    TLocatedStatement located;
    int target = caretLine - 1;
    if (!commands.isEmpty() && commands.first().FirstLine > target)
        target = commands.first().FirstLine;
    for (qsizetype i = 0; i < commands.size() && commands[i].FirstLine <= target; ++i) {
        const TStatementCommand& command = commands[i];
        if (command.FirstWord == "DEFINE")
            located.DefinePreamble += command.Text + "\r\n";
        located.Index = int(i);
        if (IsTransparent(command) && i + 1 < commands.size()) {
            const int next = commands[i + 1].FirstLine;
            if (command.FirstLine == target || (command.FirstLine < target && next >= target))
                target = next;
        }
    }
    located.FirstLine = commands.isEmpty() ? 0 : commands[located.Index].FirstLine;
    return located;
}

QList<TStatementCommand> StatementCommands(const TOracleScript& script)
{
    QList<TStatementCommand> commands;
    for (int i = 0; i < script.CommandCount(); ++i) {
        const QStringList words = script.CommandWords(i);
        commands << TStatementCommand {script.CommandKind(i), script.CommandFirstLine(i),
                                       words.isEmpty() ? QString() : words.first().toUpper(), script.CommandText(i)};
    }
    return commands;
}

QStringList LeftTrimmedLines(const QString& text)
{
    QStringList lines = SplitLines(text);
    for (QString& line : lines) {
        qsizetype start = 0;
        while (start < line.size() && line[start] <= QChar(' '))
            ++start;
        line.remove(0, start);
    }
    return lines;
}

TRunText PrepareRunText(TOracleScript& script, const TRunTextRequest& request)
{
    TRunText run;
    script.SetLines({});
    script.Output.clear();
    script.SetLines(LeftTrimmedLines(request.EditorText));
    run.HasCommands = script.CommandCount() > 0;

    if (request.AsScript) {
        run.StatementLine = -1;
        RewriteDescribeAndExec(script);
        return run;
    }

    run.StatementLine = request.CaretLine;
    const bool hasSelection = !request.SelectedText.isEmpty();
    bool useCaret = true;
    if (hasSelection) {
        useCaret = false;
        run.SelectionCaretLine = run.StatementLine;
        run.StatementLine = 1;
        script.SetLines(LeftTrimmedLines(request.SelectedText));
        for (const TStatementCommand& command : StatementCommands(script))
            if (IsDescribe(command.FirstWord) || IsExec(command.FirstWord))
                useCaret = true;
    }
    run.HasCommands = script.CommandCount() > 0;
    if (!useCaret) {
        run.StatementText = script.Lines().join("\r\n");
        return run;
    }

    const TLocatedStatement located = LocateStatement(StatementCommands(script), run.StatementLine);
    run.DefinePreamble = located.DefinePreamble;
    run.StatementLine = located.FirstLine;
    if (!run.HasCommands)
        return run;

    const int index = located.Index;
    const QStringList words = script.CommandWords(index);
    const QString firstWord = words.isEmpty() ? QString() : words.first().toUpper();
    run.PushesVariables = IsDescribe(firstWord) || IsExec(firstWord);
    if (IsDescribe(firstWord)) {
        run.DescribeRun = true;
        BuildDescribeQuery(script, index, run.DescribeHasVariables, run.DescribeUsageError);
        if (!hasSelection) {
            run.StatementText = script.CommandText(index);
            script.SetLines(SplitLines(run.DefinePreamble + run.StatementText));
        }
        return run;
    }
    if (IsExec(firstWord))
        WrapExecCall(script, index);
    const QString commandText = script.CommandText(index);
    run.StatementText = request.ExplainPlan ? commandText : run.DefinePreamble + commandText;
    script.SetLines(SplitLines(run.StatementText));
    return run;
}
