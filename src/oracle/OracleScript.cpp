#include "OracleScript.h"

#include "oracle/ScriptLexer.h"
#include "oracle/ScriptSplitLines.h"

TOracleScript::TOracleScript() = default;

void TOracleScript::SetSession(TOracleSession* session)
{
    ScriptSession = session;
    ScriptQuery.SetSession(session);
}

QStringList TOracleScript::Lines() const
{
    if (LinesStale) {
        // Each command gets its terminator back, so that splitting the lines again yields the
        // same commands.
        QStringList text;
        for (const TCommand& command : Commands) {
            switch (command.Kind) {
            case TScriptCommandKind::SQL: {
                QString statement = command.Text;
                while (statement.endsWith("\r\n"))
                    statement.chop(2);
                text << statement + ';';
                break;
            }
            case TScriptCommandKind::PLSQL:
                text << command.Text << "/";
                break;
            case TScriptCommandKind::Other:
                text << command.Text;
                break;
            }
        }
        ScriptLines = text.join("\r\n").split("\r\n");
        LinesStale = false;
    }
    return ScriptLines;
}

void TOracleScript::SetLines(const QStringList& lines)
{
    ScriptLines = lines;
    LinesStale = false;
    SetCommands(SplitScript(lines));
}

void TOracleScript::TakeLines(QStringList&& lines)
{
    QList<TScriptCommandText> commands = SplitScriptLines(std::move(lines));
    ScriptLines.clear();
    LinesStale = true;
    SetCommands(std::move(commands));
}

void TOracleScript::SetCommands(QList<TScriptCommandText>&& commands)
{
    Commands.clear();
    Commands.reserve(commands.size());
    for (TScriptCommandText& command : commands)
        Commands.append({std::move(command.Text), command.Kind, command.FirstLine});
}

void TOracleScript::SetCommandText(int index, const QString& text)
{
    Commands[index].Text = text;
    Commands[index].Kind = ClassifyScriptCommand(text);
    LinesStale = true;
}

QStringList TOracleScript::CommandWords(int index) const
{
    const QString& text = Commands[index].Text;
    return SplitScriptWords(RemoveScriptComments(Settings.DefineOn ? Variables.Substitute(text, Settings.DefineChar) : text));
}

QStringList TOracleScript::CommandWords(int index, int count) const
{
    const QString& text = Commands[index].Text;
    return LeadingScriptWords(Settings.DefineOn ? Variables.Substitute(text, Settings.DefineChar) : text, count);
}

void TOracleScript::WriteOutput(const QString& text)
{
    if (!text.contains('\n')) {
        if (OnOutput)
            OnOutput(*this, text);
        if (KeepOutput)
            Output << text;
        return;
    }
    QString normalised = text;
    normalised.replace("\r\n", "\n");
    for (const QString& line : normalised.split('\n')) {
        if (OnOutput)
            OnOutput(*this, line);
        if (KeepOutput)
            Output << line;
    }
}

void TOracleScript::WriteIf(TOutputOption option, const QString& text)
{
    if (OutputOptions.testFlag(option))
        WriteOutput(text);
}
