// The SQL*Plus commands the script component carries out itself, in their shortened forms
// too: REMARK, PROMPT, DEFINE, UNDEFINE, PAUSE, SET, CONNECT, DISCONNECT, EXIT, QUIT,
// WHENEVER, ACCEPT, COLUMN and SHOW ERRORS (VARIABLE and PRINT: OracleScriptBinds.cpp).
#include "OracleScript.h"

#include "oracle/EmbeddedDriver.h"
#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"
#include "oracle/ScriptLexer.h"

#include <algorithm>

namespace {

// True when word is command shortened to at least minimum letters.
bool Abbreviates(const QString& word, const char* command, int minimum)
{
    const QString full = QString::fromLatin1(command);
    return word.size() >= minimum && word.size() <= full.size()
           && full.startsWith(word, Qt::CaseInsensitive);
}

// The text after the command word, without the blanks around it.
QString Arguments(const QString& text, const QString& word)
{
    const QString clean = RemoveScriptComments(text).trimmed();
    return clean.mid(word.size()).trimmed();
}

QString Unquoted(const QString& value)
{
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A command's words where a quoted text ('a b' or "a b") is one word without its quotes.
QStringList Tokens(const QString& text)
{
    QStringList tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        QString token;
        if (text[i] == '\'' || text[i] == '"') {
            const QChar quote = text[i++];
            while (i < text.size()) {
                if (text[i] == quote && i + 1 < text.size() && text[i + 1] == quote) {
                    token += quote;
                    i += 2;
                } else if (text[i] == quote) {
                    ++i;
                    break;
                } else {
                    token += text[i++];
                }
            }
        } else {
            while (i < text.size() && !text[i].isSpace())
                token += text[i++];
        }
        tokens << token;
    }
    return tokens;
}

// SQL*Plus commands may end with a ";" that is not part of their last word.
QString WithoutSemicolon(QString text)
{
    text = text.trimmed();
    if (text.endsWith(';'))
        text.chop(1);
    return text.trimmed();
}

// ON or OFF; nothing for any other word.
std::optional<bool> OnOff(const QString& word)
{
    if (word.compare("ON", Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare("OFF", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString ValueLine(const QString& name, const QString& value)
{
    return "DEFINE " + name.toUpper().leftJustified(15) + " = \"" + value + "\" (CHAR)";
}

}

void TOracleScript::RunSqlPlusCommand()
{
    const QStringList words = SplitScriptWords(RemoveScriptComments(CurrentCommandText));
    if (words.isEmpty())
        return;
    const QString word = words[0].endsWith(';') ? words[0].chopped(1) : words[0];
    const QString arguments = Arguments(CurrentCommandText, words[0]);
    const QStringList tokens = Tokens(WithoutSemicolon(arguments));
    if (Abbreviates(word, "REMARK", 3)) {
        return;
    } else if (Abbreviates(word, "PROMPT", 3)) {
        WriteOutput(arguments);
    } else if (Abbreviates(word, "DEFINE", 3)) {
        Define(arguments);
    } else if (Abbreviates(word, "UNDEFINE", 5)) {
        Undefine(WithoutSemicolon(arguments));
    } else if (Abbreviates(word, "PAUSE", 3)) {
        // A script runs unattended: the pause shows its text and goes on.
        if (!arguments.isEmpty())
            WriteOutput(arguments);
    } else if (word.compare("SET", Qt::CaseInsensitive) == 0) {
        Set(QStringList {word} + tokens);
    } else if (Abbreviates(word, "CONNECT", 3)) {
        Connect(WithoutSemicolon(arguments));
    } else if (Abbreviates(word, "DISCONNECT", 4)) {
        RememberLogon();
        ScriptSession->LogOff();
    } else if (word.compare("EXIT", Qt::CaseInsensitive) == 0 || word.compare("QUIT", Qt::CaseInsensitive) == 0) {
        TScriptExit action;
        Exit(tokens, action);
        EndWith(action);
    } else if (word.compare("WHENEVER", Qt::CaseInsensitive) == 0) {
        Whenever(tokens);
    } else if (Abbreviates(word, "ACCEPT", 3)) {
        Accept(WithoutSemicolon(arguments));
    } else if (Abbreviates(word, "COLUMN", 3)) {
        Column(WithoutSemicolon(arguments));
    } else if (Abbreviates(word, "SHOW", 3)) {
        ShowErrors(tokens);
    } else if (Abbreviates(word, "VARIABLE", 3)) {
        Variable(WithoutSemicolon(arguments));
    } else if (Abbreviates(word, "PRINT", 3)) {
        Print(tokens);
    }
}

void TOracleScript::Exit(const QStringList& words, TScriptExit& target) const
{
    // EXIT [SUCCESS|FAILURE|WARNING|n|variable] [COMMIT|ROLLBACK]
    target = TScriptExit();
    target.Exit = true;
    for (const QString& word : words) {
        const QString upper = word.toUpper();
        bool number = false;
        const int code = word.toInt(&number);
        if (upper == "COMMIT") {
            target.End = TScriptExit::Commit;
        } else if (upper == "ROLLBACK") {
            target.End = TScriptExit::Rollback;
        } else if (upper == "SUCCESS" || upper == "FAILURE" || upper == "WARNING" || number) {
            target.HasCode = true;
            target.Code = upper == "SUCCESS" ? 0 : upper == "FAILURE" ? 1 : upper == "WARNING" ? 2 : code;
        } else if (Variables.Contains(word.startsWith(':') ? word.mid(1) : word)) {
            target.HasCode = true;
            target.Code = Variables.Value(word.startsWith(':') ? word.mid(1) : word).toInt();
        } else {
            throw TOracleError(0, "SP2-0591: Unable to evaluate EXIT status " + word);
        }
    }
}

void TOracleScript::Whenever(const QStringList& words)
{
    // WHENEVER SQLERROR|OSERROR EXIT [status] [COMMIT|ROLLBACK] | CONTINUE [COMMIT|ROLLBACK|NONE]
    const QString condition = words.value(0).toUpper();
    TWheneverRule* rule = condition == "SQLERROR" ? &Settings.SqlError : condition == "OSERROR" ? &Settings.OsError : nullptr;
    const QString action = words.value(1).toUpper();
    if (!rule || (action != "EXIT" && action != "CONTINUE"))
        throw TOracleError(0, "SP2-0024: Nothing to change. Use WHENEVER SQLERROR|OSERROR EXIT|CONTINUE");
    TWheneverRule chosen;
    chosen.Chosen = true;
    if (action == "EXIT") {
        Exit(words.mid(2), chosen.Action);
        // Without a status, an error ends the run as a failure.
        if (!chosen.Action.HasCode) {
            chosen.Action.HasCode = true;
            chosen.Action.Code = 1;
        }
    } else {
        const QString end = words.value(2).toUpper();
        if (end == "COMMIT")
            chosen.Action.End = TScriptExit::Commit;
        else if (end == "ROLLBACK")
            chosen.Action.End = TScriptExit::Rollback;
        else if (!end.isEmpty() && end != "NONE")
            throw TOracleError(0, "SP2-0024: Nothing to change. Use WHENEVER SQLERROR|OSERROR EXIT|CONTINUE");
    }
    *rule = chosen;
}

void TOracleScript::Accept(const QString& arguments)
{
    // ACCEPT variable [NUMBER|CHAR|DATE] [FORMAT f] [DEFAULT d] [PROMPT text|NOPROMPT] [HIDE]
    const QStringList words = Tokens(arguments);
    if (words.isEmpty())
        throw TOracleError(0, "SP2-0003: Ill-formed ACCEPT command starting as " + arguments);
    const QString name = words[0];
    QString prompt;
    std::optional<QString> defaultValue;
    bool hide = false;
    bool number = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& option = words[i];
        if (Abbreviates(option, "NUMBER", 3))
            number = true;
        else if (Abbreviates(option, "PROMPT", 3))
            prompt = words.value(++i);
        else if (Abbreviates(option, "DEFAULT", 3))
            defaultValue = words.value(++i);
        else if (Abbreviates(option, "FORMAT", 3))
            ++i;
        else if (option.compare("HIDE", Qt::CaseInsensitive) == 0)
            hide = true;
        else if (!Abbreviates(option, "NOPROMPT", 4) && !Abbreviates(option, "CHAR", 4) && !Abbreviates(option, "DATE", 4))
            throw TOracleError(0, "SP2-0003: Ill-formed ACCEPT command starting as " + arguments);
    }
    std::optional<QString> value = Ask(prompt, hide);
    if (value && value->isEmpty() && defaultValue)
        value = defaultValue;
    // Nobody to ask (the program's variables panel, a run without a terminal): the value the
    // variable already has, else the default.
    if (!value && Variables.Contains(name))
        value = Variables.Value(name);
    if (!value)
        value = defaultValue;
    if (!value)
        throw TOracleError(0, "Tarnwick-011: Substitution variable " + name
                                  + " has no value and there is no terminal to ask for one");
    if (number) {
        bool ok = false;
        value->trimmed().toDouble(&ok);
        if (!ok)
            throw TOracleError(0, "SP2-0425: \"" + *value + "\" is not a valid NUMBER");
    }
    Variables.SetValue(name, *value);
}

void TOracleScript::Column(const QString& arguments)
{
    // COLUMN name [FORMAT f] [HEADING text] [NEW_VALUE variable] [WRAPPED|WORD_WRAPPED|TRUNCATED]
    // [CLEAR]
    const QStringList words = Tokens(arguments);
    if (words.isEmpty())
        return;
    const QString name = words[0].toUpper();
    TColumnSettings column = Settings.Columns.value(name);
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& option = words[i];
        if (Abbreviates(option, "FORMAT", 3)) {
            const QString format = words.value(++i);
            const bool valid = (format.size() > 1 && format[0].toUpper() == 'A' && format.mid(1).toInt() > 0)
                               || (!format.isEmpty() && format.count('.') <= 1
                                   && std::all_of(format.begin(), format.end(), [](QChar c) {
                                          return c == '9' || c == '0' || c == '.' || c == ',';
                                      }));
            if (!valid)
                throw TOracleError(0, "SP2-0246: Illegal FORMAT string \"" + format + "\"");
            column.Format = format;
        } else if (Abbreviates(option, "HEADING", 3)) {
            column.Heading = words.value(++i);
        } else if (Abbreviates(option, "NEW_VALUE", 5)) {
            column.NewValue = words.value(++i);
        } else if (Abbreviates(option, "WRAPPED", 3)) {
            column.Fold = TColumnFold::Wrapped;
        } else if (Abbreviates(option, "WORD_WRAPPED", 3)) {
            column.Fold = TColumnFold::WordWrapped;
        } else if (Abbreviates(option, "TRUNCATED", 3)) {
            column.Fold = TColumnFold::Truncated;
        } else if (Abbreviates(option, "CLEAR", 3)) {
            column = TColumnSettings();
        } else {
            throw TOracleError(0, "SP2-0158: unknown COLUMN option \"" + option + "\"");
        }
    }
    Settings.Columns.insert(name, column);
}

void TOracleScript::ShowErrors(const QStringList& words)
{
    if (words.isEmpty() || !Abbreviates(words[0], "ERRORS", 3))
        throw TOracleError(0, "SP2-0158: unknown SHOW option \"" + words.value(0) + "\"");
    // SHOW ERRORS [type name]: the object named, else the one created last.
    const QString object = words.size() > 2 ? (words.mid(1, words.size() - 2).join(' ') + ' ' + words.last()).toUpper()
                                            : LastCreatedObject;
    const QStringList errors = CompileErrors.value(object);
    if (errors.isEmpty()) {
        WriteOutput("No errors.");
        return;
    }
    WriteOutput("Errors for " + object + ":");
    WriteOutput(QString());
    WriteOutput("LINE/COL ERROR");
    WriteOutput("-------- " + QString(65, '-'));
    for (const QString& line : errors)
        WriteOutput(line);
}

void TOracleScript::Define(const QString& arguments)
{
    if (arguments.isEmpty()) {
        for (const auto& [name, value] : Variables.Entries())
            WriteOutput(ValueLine(name, value));
        return;
    }
    const qsizetype equals = arguments.indexOf('=');
    if (equals < 0) {
        const QString name = arguments.section(' ', 0, 0);
        if (Variables.Contains(name))
            WriteOutput(ValueLine(name, Variables.Value(name)));
        else
            WriteIf(ooError, "SP2-0135: symbol " + name + " is UNDEFINED");
        return;
    }
    Variables.SetValue(arguments.left(equals).trimmed(), Unquoted(arguments.mid(equals + 1).trimmed()));
}

void TOracleScript::Undefine(const QString& arguments)
{
    for (const QString& name : SplitScriptWords(arguments))
        Variables.Remove(name);
}

void TOracleScript::Set(const QStringList& words)
{
    if (words.size() < 2)
        return;
    const QString& option = words[1];
    const QString value = words.value(2);
    const std::optional<bool> onOff = OnOff(value);
    auto flag = [&](bool& target) {
        if (!onOff)
            throw TOracleError(0, "SP2-0265: " + option.toLower() + " must be set ON or OFF");
        target = *onOff;
    };
    auto number = [&](int& target, int minimum) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < minimum)
            throw TOracleError(0, "SP2-0268: " + option.toLower() + " option not a valid number");
        target = n;
    };
    if (Abbreviates(option, "DEFINE", 3)) {
        if (onOff)
            Settings.DefineOn = *onOff;
        else if (value.size() == 1 && !value[0].isLetterOrNumber() && !value[0].isSpace())
            Settings.DefineOn = true, Settings.DefineChar = value[0];
        else
            throw TOracleError(0, "SP2-0272: define character cannot be alphanumeric or whitespace");
    } else if (Abbreviates(option, "SCAN", 3)) {
        flag(Settings.DefineOn);
    } else if (Abbreviates(option, "FEEDBACK", 4)) {
        if (onOff) {
            Settings.FeedbackOn = *onOff;
            Settings.FeedbackRows = 1;
        } else {
            number(Settings.FeedbackRows, 0);
            Settings.FeedbackOn = Settings.FeedbackRows > 0;
        }
    } else if (Abbreviates(option, "HEADING", 3)) {
        flag(Settings.HeadingOn);
    } else if (Abbreviates(option, "PAGESIZE", 5)) {
        number(Settings.PageSize, 0);
    } else if (Abbreviates(option, "LINESIZE", 3)) {
        // Rows are laid out by their columns and never wrapped, so the size is only checked.
        int lineSize = 0;
        number(lineSize, 1);
    } else if (Abbreviates(option, "WRAP", 3)) {
        flag(Settings.WrapOn);
    } else if (option.compare("RECSEP", Qt::CaseInsensitive) == 0) {
        if (Abbreviates(value, "WRAPPED", 2))
            Settings.RecordSeparator = TRecordSeparator::Wrapped;
        else if (Abbreviates(value, "EACH", 2))
            Settings.RecordSeparator = TRecordSeparator::Each;
        else if (value.compare("OFF", Qt::CaseInsensitive) == 0)
            Settings.RecordSeparator = TRecordSeparator::Off;
        else
            throw TOracleError(0, "SP2-0268: recsep option not a valid value");
    } else if (Abbreviates(option, "NUMWIDTH", 4)) {
        number(Settings.NumWidth, 2);
    } else if (Abbreviates(option, "TRIMSPOOL", 5)) {
        flag(Settings.TrimSpool);
    } else if (Abbreviates(option, "VERIFY", 3)) {
        flag(Settings.Verify);
    } else if (option.compare("ECHO", Qt::CaseInsensitive) == 0) {
        flag(Settings.Echo);
    } else if (Abbreviates(option, "TIMING", 4)) {
        flag(Settings.Timing);
    } else if (Abbreviates(option, "AUTOPRINT", 5)) {
        flag(Settings.AutoPrint);
    } else if (option.compare("TAB", Qt::CaseInsensitive) == 0) {
        // Output is laid out with blanks only, so there are no tabs to turn off.
        bool tabs = false;
        flag(tabs);
    } else if (Abbreviates(option, "SERVEROUTPUT", 9)) {
        // Server output is always read after each command; the setting is accepted as given.
        if (!onOff)
            throw TOracleError(0, "SP2-0265: serveroutput must be set ON or OFF");
    } else {
        WriteIf(ooError, "SP2-0158: unknown SET option \"" + option + "\"");
    }
}

void TOracleScript::WriteVerify(const QString& before, const QString& after)
{
    const QStringList oldLines = before.split('\n');
    const QStringList newLines = after.split('\n');
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        if (i < newLines.size() && oldLines[i] == newLines[i])
            continue;
        WriteOutput(QStringLiteral("old %1: ").arg(i + 1, 3) + QString(oldLines[i]).remove('\r'));
        WriteOutput(QStringLiteral("new %1: ").arg(i + 1, 3) + QString(newLines.value(i)).remove('\r'));
    }
}

void TOracleScript::Connect(const QString& arguments)
{
    // user[/password][@database]; what is left out stays as the session last had it. A
    // password left out is asked for when someone can be asked.
    RememberLogon();
    QString user = arguments.section('@', 0, 0);
    QString database = arguments.contains('@') ? arguments.section('@', 1) : LastDatabase;
    QString password;
    if (user.contains('/')) {
        password = user.section('/', 1);
        user = user.section('/', 0, 0);
    } else if (const std::optional<QString> typed = Ask("Enter password: ", true)) {
        password = *typed;
    }
    if (user.isEmpty())
        user = LastUser;
    // A script cannot ask whether to create a database, and a mistyped name must not become an
    // empty one: it is refused as an unknown database is.
    if (const QString missing = MissingEmbeddedDatabaseName(database); !missing.isEmpty())
        throw TOracleError::Make(12154, "TNS:could not resolve the connect identifier specified (no embedded "
                                        "database " + missing + ")");
    ScriptSession->LogOff();
    ScriptSession->LogOn(user, password, database);
    WriteOutput("Connected.");
}

void TOracleScript::RememberLogon()
{
    if (ScriptSession->Connected()) {
        LastUser = ScriptSession->LogonUsername();
        LastDatabase = ScriptSession->LogonDatabase();
    }
}
