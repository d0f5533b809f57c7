// The SQL*Plus commands the script component carries out itself, in their shortened forms
// too: REMARK, PROMPT, DEFINE, UNDEFINE, PAUSE, SET, CONNECT, DISCONNECT, EXIT and QUIT.
#include "OracleScript.h"

#include "oracle/OracleError.h"
#include "oracle/OracleSession.h"
#include "oracle/ScriptLexer.h"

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

}

void TOracleScript::RunSqlPlusCommand()
{
    const QStringList words = SplitScriptWords(RemoveScriptComments(CurrentCommandText));
    if (words.isEmpty())
        return;
    const QString& word = words[0];
    const QString arguments = Arguments(CurrentCommandText, word);
    if (Abbreviates(word, "REMARK", 3)) {
        return;
    } else if (Abbreviates(word, "PROMPT", 3)) {
        WriteOutput(arguments);
    } else if (Abbreviates(word, "DEFINE", 3)) {
        Define(arguments);
    } else if (Abbreviates(word, "UNDEFINE", 5)) {
        Undefine(arguments);
    } else if (Abbreviates(word, "PAUSE", 3)) {
        // A script runs unattended: the pause shows its text and goes on.
        if (!arguments.isEmpty())
            WriteOutput(arguments);
    } else if (word.compare("SET", Qt::CaseInsensitive) == 0) {
        Set(words);
    } else if (Abbreviates(word, "CONNECT", 3)) {
        Connect(arguments);
    } else if (Abbreviates(word, "DISCONNECT", 4)) {
        RememberLogon();
        ScriptSession->LogOff();
    } else if (word.compare("EXIT", Qt::CaseInsensitive) == 0 || word.compare("QUIT", Qt::CaseInsensitive) == 0) {
        Exiting = true;
    }
}

void TOracleScript::Define(const QString& arguments)
{
    if (arguments.isEmpty()) {
        for (const auto& [name, value] : Variables.Entries())
            WriteOutput("DEFINE " + name.toUpper().leftJustified(15) + " = \"" + value + "\" (CHAR)");
        return;
    }
    const qsizetype equals = arguments.indexOf('=');
    if (equals < 0) {
        const QString name = arguments.section(' ', 0, 0);
        if (Variables.Contains(name))
            WriteOutput("DEFINE " + name.toUpper().leftJustified(15) + " = \"" + Variables.Value(name) + "\" (CHAR)");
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
    const bool known = Abbreviates(option, "SERVEROUTPUT", 9) || option.compare("ECHO", Qt::CaseInsensitive) == 0
                       || Abbreviates(option, "FEEDBACK", 4) || Abbreviates(option, "HEADING", 3)
                       || Abbreviates(option, "LINESIZE", 3) || Abbreviates(option, "PAGESIZE", 5)
                       || Abbreviates(option, "VERIFY", 3);
    if (!known)
        WriteIf(ooError, "SP2-0158: unknown SET option \"" + option + "\"");
}

void TOracleScript::Connect(const QString& arguments)
{
    // user[/password][@database]; what is left out stays as the session last had it.
    RememberLogon();
    QString user = arguments.section('@', 0, 0);
    QString database = arguments.contains('@') ? arguments.section('@', 1) : LastDatabase;
    QString password;
    if (user.contains('/')) {
        password = user.section('/', 1);
        user = user.section('/', 0, 0);
    }
    if (user.isEmpty())
        user = LastUser;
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
