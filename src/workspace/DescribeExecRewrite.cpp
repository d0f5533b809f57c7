#include "DescribeExecRewrite.h"

#include "oracle/OracleScript.h"
#include "oracle/ScriptLexer.h"

#include <QStringList>

namespace {

QString FirstWord(const QString& text)
{
    const QStringList words = SplitScriptWords(RemoveScriptComments(text));
    return words.isEmpty() ? QString() : words.first();
}

int WordCount(const QString& text)
{
    return int(SplitScriptWords(RemoveScriptComments(text)).size());
}

// What follows the command word, without the blanks around it.
QString Argument(const QString& cleaned, const QString& word)
{
    const qsizetype at = cleaned.indexOf(word);
    return cleaned.mid(at + word.size() + 1).trimmed();
}

// The command as written, safe inside the marker comment.
QString MarkerText(const QString& cleaned)
{
    QString text = cleaned;
    return text.replace("*/", "* /");
}

QString Quoted(QString value)
{
    return value.replace('\'', "''");
}

// The "&" names of a part, the first alone and each further one after ".&".
QString CollectVariables(QString part)
{
    QString names;
    qsizetype at;
    while ((at = part.indexOf('&')) >= 0) {
        const QString rest = part.mid(at + 1);
        const int length = VariableNameLength(rest);
        names += (names.isEmpty() ? QString() : QStringLiteral(".&")) + rest.left(length);
        part = rest.mid(length);
    }
    return names;
}

bool IsLinkName(const QString& link)
{
    for (QChar c : link)
        if (!(c.isLetterOrNumber() || c == '_' || c == '$' || c == '#' || c == '.' || c == '@'))
            return false;
    return true;
}

struct TTargetPart
{
    QString Text;
    QString Variables;
};

struct TTarget
{
    TTargetPart Schema, Object, Link;
    bool HasVariables = false;
    bool UsageError = false;

    // Reads a part: its names when it holds "&", else its text (decorated when malformed).
    void Read(TTargetPart& target, const QString& part, const QString& prefix = {}, const QString& suffix = {})
    {
        if (part.contains('&')) {
            target.Variables = CollectVariables(part);
            HasVariables = true;
        } else {
            target.Text = prefix + part + suffix;
            UsageError = UsageError || !prefix.isEmpty() || !suffix.isEmpty();
        }
    }

    void ReadLink(const QString& x)
    {
        const qsizetype at = x.indexOf('@');
        if (at < 0)
            return;
        Read(Link, x.mid(at + 1));
        // A link goes into the statement as a name, so it may hold nothing else.
        if (!IsLinkName(Link.Text)) {
            Link.Text.clear();
            UsageError = true;
        }
    }
};

TTarget SplitTarget(const QString& x)
{
    TTarget t;
    const qsizetype at = x.indexOf('@');
    const qsizetype dots = x.indexOf("..");
    const qsizetype dot = x.indexOf('.');
    if (dots >= 0 && (at < 0 || dots < at)) {
        t.Read(t.Schema, x.left(dots), {}, ".");
        const QString object = x.mid(dots + 2);
        t.Read(t.Object, object.left(object.indexOf('@')), ".");
    } else if (dot < 0 || (at >= 0 && dot >= at)) {
        t.Read(t.Object, at < 0 ? x : x.left(at));
    } else {
        t.Read(t.Schema, x.left(dot));
        const QString object = x.mid(dot + 1);
        t.Read(t.Object, object.left(object.indexOf('@')));
    }
    t.ReadLink(x);
    return t;
}

QString Source(const QString& view, const TTargetPart& link)
{
    if (!link.Variables.isEmpty())
        return "from " + view + "@&" + link.Variables;
    if (!link.Text.isEmpty())
        return "from " + view + "@" + link.Text;
    return "from " + view;
}

QString NameValue(const TTargetPart& part)
{
    return part.Variables.isEmpty() ? Quoted(part.Text) : "&" + part.Variables;
}

}

QString StripLineComments(const QString& text)
{
    QString t = text;
    for (;;) {
        const qsizetype a = t.indexOf("--");
        const qsizetype b = t.indexOf("\r\n");
        if (a >= 0 && (b < 0 || b > a))
            t.remove(a, (b < 0 ? t.size() : b) - a);
        else if (b >= 0)
            t.replace(b, 2, " ");
        else
            return t;
    }
}

int VariableNameLength(const QString& text)
{
    static const QString stops = QStringLiteral(" ;'.%&()\r\"");
    for (qsizetype i = 0; i < text.size(); ++i)
        if (stops.contains(text[i]))
            return int(i);
    return int(text.size());
}

TDescribeQuery BuildDescribeQueryText(const QString& commandText)
{
    const QString word = FirstWord(commandText);
    const QString full = StripLineComments(commandText);
    TDescribeQuery result {full, false, false};
    if (WordCount(full) < 2)
        return result;
    QString target = Argument(full, word);
    target = target.left(target.indexOf(';')).trimmed();
    const TTarget t = SplitTarget(target);
    result.HasVariables = t.HasVariables;
    result.UsageError = t.UsageError;

    const QString marker = t.UsageError ? "TarnwickErro" : "TarnwickDesc";
    const QStringList lines {
        "select /* " + marker + "-" + MarkerText(full) + " */ column_name as \"Name\",",
        "decode (nullable, 'Y', 'NULL','NOT NULL') as \"Null?\",",
        "RTRIM(decode(data_type || '(' || data_precision ||",
        "decode(data_scale,0,'',null,'',',' || data_scale) || ')',",
        "'DATE()','DATE',",
        "'VARCHAR2()', data_type || decode(data_length, null, '', '(' || data_length || ')'),",
        "'RAW()', data_type || decode(data_length, null, '', '(' || data_length || ')'),",
        "data_type || decode(data_precision, null, '', '(' || data_precision || ",
        "decode(data_scale,0,'',null,'',',' || data_scale) || ')'))) as \"Type\"",
        ", DATA_DEFAULT as \"Default?\"",
        Source("all_tab_columns", t.Link),
        " where table_name in (UPPER('" + NameValue(t.Object) + "'), (select distinct table_name ",
        Source("all_synonyms", t.Link),
        " where synonym_name = UPPER('" + NameValue(t.Object) + "')))",
        " and owner = UPPER(nvl('" + NameValue(t.Schema) + "',owner))",
        " order by column_id",
    };
    result.Text = lines.join("\r\n") + "\r\n";
    return result;
}

QString WrapExecCallText(const QString& commandText)
{
    const QString word = FirstWord(commandText);
    const QString full = StripLineComments(commandText);
    if (WordCount(full) < 2)
        return full;
    QString call = Argument(full, word);
    // Only the closing ";" goes: one inside a string argument belongs to the call.
    while (call.endsWith(';'))
        call = call.chopped(1).trimmed();
    return "BEGIN  /* TarnwickExec-" + MarkerText(full) + " */ " + call + "; END;\r\n";
}

void BuildDescribeQuery(TOracleScript& script, int index, bool& describeHasVariables, bool& describeUsageError)
{
    const TDescribeQuery query = BuildDescribeQueryText(script.CommandText(index));
    script.SetCommandText(index, query.Text);
    describeHasVariables = query.HasVariables;
    describeUsageError = describeUsageError || query.UsageError;
}

void WrapExecCall(TOracleScript& script, int index)
{
    script.SetCommandText(index, WrapExecCallText(script.CommandText(index)));
}

void RewriteDescribeAndExec(TOracleScript& script)
{
    for (int i = 0; i < script.CommandCount(); ++i) {
        // Statements and blocks start with their own verbs; only SQL*Plus commands need reading.
        if (script.CommandKind(i) != TScriptCommandKind::Other)
            continue;
        const QStringList words = script.CommandWords(i, 1);
        const QString first = words.isEmpty() ? QString() : words.first().toUpper();
        if (first == "DESC" || first == "DESCRIBE") {
            bool hasVariables = false;
            bool usageError = false;
            BuildDescribeQuery(script, i, hasVariables, usageError);
        } else if (first == "EXEC" || first == "EXECUTE") {
            WrapExecCall(script, i);
        }
    }
}
