// Running a script's commands: statements and blocks through the script's query, SQL*Plus
// commands by the component itself (OracleScriptCommands.cpp).
#include "OracleScript.h"

#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"
#include "oracle/ScriptFeedback.h"
#include "oracle/ScriptLexer.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

// "Elapsed: 00:00:01.25", as SQL*Plus times a command.
// "PROCEDURE P" from the words of a CREATE [OR REPLACE] ... statement.
QString CreatedObject(const QStringList& words)
{
    qsizetype i = 1;
    while (i < words.size() && QStringList({"OR", "REPLACE", "EDITIONABLE", "NONEDITIONABLE", "FORCE", "NOFORCE"}).contains(words[i].toUpper()))
        ++i;
    QString kind = words.value(i).toUpper();
    ++i;
    if ((kind == "PACKAGE" || kind == "TYPE") && words.value(i).compare("BODY", Qt::CaseInsensitive) == 0) {
        kind += " BODY";
        ++i;
    }
    const QString name = words.value(i).section('(', 0, 0).toUpper();
    return kind + ' ' + name;
}

constexpr int CompiledWithErrors = 24344;
constexpr int LeadingWords = 32;

QString Capitalised(const QString& words)
{
    const QString lower = words.toLower();
    return lower.left(1).toUpper() + lower.mid(1);
}

// SHOW ERRORS lines ("3/5      PLS-00201: ...") from the message of a CREATE that did not
// compile: each "ORA-06550: line L, column C:" followed by the lines that explain it, else
// the lines after the first ("ORA-24344: ...").
QStringList CompilationErrorLines(const QString& message)
{
    static const QRegularExpression position("^ORA-06550: line (\\d+), column (\\d+):");
    QStringList lines;
    QString where;
    for (const QString& line : message.split('\n')) {
        const QRegularExpressionMatch match = position.match(line);
        if (match.hasMatch())
            where = (match.captured(1) + '/' + match.captured(2)).leftJustified(8) + ' ';
        else if (!where.isEmpty() && !line.startsWith("ORA-"))
            lines << where + line;
    }
    // A view's errors have no place in a unit: Oracle lists them at 0/0.
    if (lines.isEmpty())
        for (const QString& line : message.split('\n').mid(1))
            lines << QStringLiteral("0/0").leftJustified(8) + ' ' + line;
    return lines;
}

QString ElapsedText(qint64 milliseconds)
{
    const qint64 hundredths = milliseconds / 10;
    return QStringLiteral("Elapsed: %1:%2:%3.%4")
        .arg(hundredths / 360000, 2, 10, QChar('0'))
        .arg(hundredths / 6000 % 60, 2, 10, QChar('0'))
        .arg(hundredths / 100 % 60, 2, 10, QChar('0'))
        .arg(hundredths % 100, 2, 10, QChar('0'));
}

}

void TOracleScript::Execute()
{
    SkipRequested = false;
    ExitState = TScriptExit();
    EndedOnError = false;
    Failures = 0;
    SentCommands.clear();
    for (int i = 0; i < CommandCount() && !SkipRequested && !ExitState.Exit && !EndedOnError; ++i)
        RunCommand(i);
}

QString TOracleScript::Substituted(const QString& text)
{
    if (!Settings.DefineOn)
        return text;
    return Variables.Substitute(text, Settings.DefineChar, [this](const QString& name, bool) {
        for (const auto& [answered, value] : CommandAnswers)
            if (answered.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        const std::optional<QString> value = Ask("Enter value for " + name + ": ", false);
        if (!value)
            throw TOracleError(0, "Tarnwick-011: Substitution variable " + name
                               + " has no value and there is no terminal to ask for one");
        CommandAnswers.append({name, *value});
        return *value;
    });
}

void TOracleScript::KeepSentCommand(TScriptCommandKind kind)
{
    QString text = CurrentCommandText;
    while (text.endsWith("\r\n"))
        text.chop(2);
    switch (kind) {
    case TScriptCommandKind::SQL: text += ';'; break;
    case TScriptCommandKind::PLSQL: text += "\r\n/"; break;
    case TScriptCommandKind::Other: break;
    }
    SentCommands << text.replace("\r\n", "\n");
}

std::optional<QString> TOracleScript::Ask(const QString& prompt, bool hide) const
{
    return OnPrompt ? OnPrompt(prompt, hide) : std::nullopt;
}

void TOracleScript::RunCommand(int index)
{
    CurrentIndex = index;
    CommandAnswers.clear();
    const TScriptCommandKind kind = Commands[index].Kind;
    // A variable nobody gives a value fails the command before anything of it runs.
    try {
        CurrentCommandText = Substituted(Commands[index].Text);
    } catch (const TOracleError& error) {
        CurrentCommandText = Commands[index].Text;
        ReportError(error.Message(), 0, 0);
        return;
    }
    if (OnCommand)
        OnCommand(*this);
    if (SkipRequested)
        return;
    // The handler may have changed the variables or the text; the values typed for this
    // command are not asked for again.
    CurrentCommandText = Substituted(Commands[index].Text);
    if (Settings.Verify && CurrentCommandText != Commands[index].Text)
        WriteVerify(Commands[index].Text, CurrentCommandText);
    if (KeepSentCommands)
        KeepSentCommand(kind);
    const bool echo = Settings.Echo || OutputOptions.testFlag(kind == TScriptCommandKind::Other ? ooNonSQL : ooSQL);
    if (echo)
        WriteOutput(CurrentCommandText);
    QElapsedTimer timer;
    timer.start();
    try {
        if (kind == TScriptCommandKind::Other)
            RunSqlPlusCommand();
        else
            RunStatement();
    } catch (const TOracleError& error) {
        ReportError(error.Message(), error.Line(), error.Column());
    }
    if (Settings.Timing && kind != TScriptCommandKind::Other)
        WriteOutput(ElapsedText(timer.elapsed()));
    if (ServerOutput)
        WriteServerOutput();
    if (AfterCommand)
        AfterCommand(*this);
}

void TOracleScript::RunStatement()
{
    ScriptQuery.SetSQL(CurrentCommandText);
    // The feedback and the created object's name come from the first few words. PL/SQL units,
    // and views made with FORCE over what does not exist yet, may be created with compilation
    // errors.
    QStringList words = LeadingScriptWords(CurrentCommandText, 1);
    if (!words.isEmpty() && FeedbackNeedsObjectWords(words[0]))
        words = LeadingScriptWords(CurrentCommandText, LeadingWords);
    // ALTER ... COMPILE compiles a unit again, with the same outcomes as creating it.
    const bool compiles = !words.isEmpty() && words[0].compare("ALTER", Qt::CaseInsensitive) == 0
                          && words.contains("COMPILE", Qt::CaseInsensitive);
    const bool creates = compiles
                         || (!words.isEmpty() && words[0].compare("CREATE", Qt::CaseInsensitive) == 0
                             && (Commands[CurrentIndex].Kind == TScriptCommandKind::PLSQL || CreatedObject(words).startsWith("VIEW ")));
    const QString created = creates ? CreatedObject(words) : QString();
    try {
        ScriptQuery.Execute();
    } catch (const TOracleError& error) {
        // The object exists but does not compile: a warning, as SQL*Plus gives it, whose
        // errors SHOW ERRORS lists; it counts as a failure without stopping the run.
        if (!creates || error.ErrorCode() != CompiledWithErrors)
            throw;
        LastCreatedObject = created;
        CompileErrors.insert(created, CompilationErrorLines(error.Message()));
        WriteIf(ooError, "Warning: " + Capitalised(created.section(' ', 0, -2)) + (compiles ? " altered" : " created")
                             + " with compilation errors.");
        ++Failures;
        return;
    }
    if (creates) {
        LastCreatedObject = created;
        CompileErrors.remove(created);
        CompiledObjects.insert(created);
    }
    ShowReturnedCursor();
    if (ScriptQuery.FieldCount() > 0) {
        FetchRows();
    } else {
        if (words.size() > 1 && words[0].compare("ALTER", Qt::CaseInsensitive) == 0
            && words[1].compare("SESSION", Qt::CaseInsensitive) == 0)
            ReadNumericCharacters();
        const QString feedback = StatementFeedback(words, ScriptQuery.RowsProcessed());
        if (!feedback.isEmpty() && Settings.FeedbackOn)
            WriteIf(ooFeedback, feedback);
        if (Commands[CurrentIndex].Kind == TScriptCommandKind::PLSQL && !creates)
            AfterBlock();
    }
    if (AutoCommit)
        ScriptSession->Commit();
}

void TOracleScript::ReadNumericCharacters()
{
    QString value;
    try {
        TOracleQuery query(ScriptSession);
        query.SetSQL("select value from nls_session_parameters where parameter = 'NLS_NUMERIC_CHARACTERS'");
        query.Execute();
        if (!query.Eof())
            value = query.Field(0).ToString();
    } catch (const TOracleError&) {
        return; // a session that does not tell keeps showing numbers as before
    }
    const bool changed = value.size() == 2 && value != QLatin1String(".,");
    Settings.DecimalCharacter = changed ? value[0] : QChar();
    Settings.GroupCharacter = changed ? value[1] : QChar();
}

void TOracleScript::WriteQueryFeedback(qint64 rows)
{
    if (Settings.FeedbackOn && (rows == 0 || rows >= Settings.FeedbackRows))
        WriteIf(ooFeedback, QueryFeedback(rows));
}

void TOracleScript::FetchRows()
{
    ++Results;
    // Without anyone to read the rows they stay in the query, for its owner to fetch.
    if (!OnData && !OutputOptions.testFlag(ooData)) {
        if (ScriptQuery.Eof())
            WriteQueryFeedback(0);
        return;
    }
    const QList<TScriptColumn> columns = ScriptColumns(ScriptQuery);
    const TScriptRowLayout layout(columns, ColWidth, Settings);
    qint64 rows = 0;
    QList<TOracleValue> row(columns.size());
    while (!ScriptQuery.Eof() && !SkipRequested) {
        for (int i = 0; i < columns.size(); ++i)
            row[i] = ScriptQuery.Field(i);
        ScriptQuery.Next();
        if (OutputOptions.testFlag(ooData)) {
            if (rows == 0 && layout.ShowsHeader()) {
                WriteOutput(layout.HeaderLine());
                WriteOutput(layout.RulerLine());
            }
            WriteOutput(layout.RowLine(row));
            if (ScriptQuery.Eof())
                WriteOutput(QString());
        }
        ++rows;
        KeepNewValues(columns, row);
        if (OnData)
            OnData(*this, row);
    }
    WriteQueryFeedback(rows);
}

void TOracleScript::KeepNewValues(const QList<TScriptColumn>& columns, const QList<TOracleValue>& row)
{
    if (Settings.Columns.isEmpty())
        return;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto set = Settings.Columns.constFind(columns[i].Name.toUpper());
        if (set != Settings.Columns.constEnd() && !set->NewValue.isEmpty())
            Variables.SetValue(set->NewValue, ScriptValueText(row[i]));
    }
}

void TOracleScript::ReportError(const QString& message, int line, int column)
{
    LastErrorText = message;
    LastErrorLine = line;
    LastErrorPosition = column;
    if (OutputOptions.testFlag(ooError))
        WriteOutput(ErrorLayout(CurrentCommandText, line, column, message).join('\n'));
    ++Failures;
    if (OnError)
        OnError(*this);
    if (Settings.SqlError.Chosen)
        FailWith(Settings.SqlError);
    else
        EndedOnError = ExitOnError;
}

void TOracleScript::ReportOsError(const QString& message)
{
    if (!message.isEmpty())
        WriteIf(ooError, message);
    ++Failures;
    if (Settings.OsError.Chosen)
        FailWith(Settings.OsError);
}

void TOracleScript::FailWith(const TWheneverRule& rule)
{
    if (!rule.Chosen)
        return;
    EndWith(rule.Action);
    EndedOnError = rule.Action.Exit;
}

void TOracleScript::EndWith(const TScriptExit& action)
{
    if (action.Exit)
        ExitState = action;
    if (action.End == TScriptExit::Default || !ScriptSession || !ScriptSession->Connected())
        return;
    try {
        if (action.End == TScriptExit::Commit)
            ScriptSession->Commit();
        else
            ScriptSession->Rollback();
    } catch (const TOracleError& error) {
        WriteIf(ooError, error.Message());
    }
}

void TOracleScript::StartNested(TOracleScript& nested) const
{
    nested.Variables.Assign(Variables.Entries());
    nested.Settings = Settings;
    nested.OnPrompt = OnPrompt;
}

void TOracleScript::EndNested(const TOracleScript& nested)
{
    Variables.Assign(nested.Variables.Entries());
    Settings = nested.Settings;
    Failures += nested.Failures;
    // SHOW ERRORS after the script names what the script compiled.
    for (auto it = nested.CompileErrors.constBegin(); it != nested.CompileErrors.constEnd(); ++it)
        CompileErrors.insert(it.key(), it.value());
    for (const QString& object : nested.CompiledObjects)
        if (!nested.CompileErrors.contains(object))
            CompileErrors.remove(object);
    if (!nested.LastCreatedObject.isEmpty())
        LastCreatedObject = nested.LastCreatedObject;
    if (nested.ExitState.Exit) {
        ExitState = nested.ExitState;
        EndedOnError = nested.EndedOnError;
    }
}

void TOracleScript::WriteServerOutput()
{
    if (!ScriptSession || !ScriptSession->Connected())
        return;
    QString line;
    while (ScriptSession->ReadServerOutputLine(line))
        WriteOutput(line);
}
