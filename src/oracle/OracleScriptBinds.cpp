// Bind variables of a script, as SQL*Plus has them: VARIABLE declares one (NUMBER, CHAR,
// VARCHAR2, CLOB, REFCURSOR ...), EXEC and blocks set it as :name, PRINT shows it as query
// output (a REFCURSOR's rows, after which it is spent), and SET AUTOPRINT ON prints a block's
// variables after it. Their SP2 messages are written, as SQL*Plus writes them, without
// failing the run.
#include "OracleScript.h"

#include "oracle/OracleTypes.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString VariableUsage = QStringLiteral(
    "Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) | VARCHAR2 (n [CHAR|BYTE]) | NCHAR | NCHAR (n) |"
    " NVARCHAR2 (n) | CLOB | NCLOB | REFCURSOR | BINARY_FLOAT | BINARY_DOUBLE ] ]");

// The names are pasted into the SQL that PRINT runs, so only plain identifiers are taken.
bool IsVariableName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    return plain.match(name).hasMatch();
}

struct TDeclaredType
{
    QString Shown; // as VARIABLE lists it
    TOracleType Type = otString;
    QString Expression; // what PRINT selects for the value in :%1
    int Size = 0; // the most text it holds, in bytes or (SizeInCharacters) characters; 0: no bound
    bool SizeInCharacters = false;
};

// The type of VARIABLE name type, written with or without blanks; nothing for an unknown one.
std::optional<TDeclaredType> DeclaredType(const QString& text)
{
    static const QRegularExpression sized(QStringLiteral("^(N?VARCHAR2|N?CHAR)(?:\\((\\d+)(CHAR|BYTE)?\\))?$"));
    const QString type = text.toUpper().remove(u' ');
    if (type == QLatin1String("NUMBER") || type == QLatin1String("BINARY_FLOAT") || type == QLatin1String("BINARY_DOUBLE"))
        return TDeclaredType{type, otFloat, QStringLiteral("CAST(:%1 AS NUMBER)")};
    if (type == QLatin1String("CLOB") || type == QLatin1String("NCLOB"))
        return TDeclaredType{type, otClob, QStringLiteral("TO_CLOB(:%1)")};
    if (type == QLatin1String("REFCURSOR"))
        return TDeclaredType{type, otCursor, QString()};
    const QRegularExpressionMatch match = sized.match(type);
    if (!match.hasMatch())
        return std::nullopt;
    const int length = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    const int limit = match.captured(1).endsWith(QLatin1String("VARCHAR2")) ? 32767 : 2000;
    if (length < 1 || length > limit)
        return std::nullopt;
    // Sizes are in bytes unless CHAR says otherwise; the national types count characters.
    const QString base = match.captured(1);
    const bool national = base.startsWith(u'N');
    const bool characters = national || match.captured(3) == QLatin1String("CHAR");
    const QString shown = QStringLiteral("%1(%2%3)").arg(base).arg(length).arg(characters && !national ? " CHAR" : "");
    const QString cast = QStringLiteral("%1(%2%3)").arg(national ? base.mid(1) : base).arg(length).arg(characters ? " CHAR" : "");
    return TDeclaredType{shown, otString, QStringLiteral("CAST(:%1 AS ") + cast + u')', length, characters};
}

} // namespace

void TOracleScript::Variable(const QString& arguments)
{
    const QString name = arguments.section(u' ', 0, 0, QString::SectionSkipEmpty);
    const QString type = arguments.section(u' ', 1, -1, QString::SectionSkipEmpty);
    auto list = [&](const QPair<QString, QString>& variable) {
        WriteOutput(QStringLiteral("variable   %1").arg(variable.first));
        WriteOutput(QStringLiteral("datatype   %1").arg(variable.second));
        WriteOutput(QString());
    };
    if (name.isEmpty()) {
        for (const auto& variable : std::as_const(BindVariables))
            list(variable);
        return;
    }
    if (!IsVariableName(name))
        return WriteIf(ooError, QStringLiteral("SP2-0553: Illegal variable name \"%1\".").arg(name));
    const QString key = name.toUpper();
    const auto declared = std::find_if(BindVariables.begin(), BindVariables.end(), [&](const auto& v) { return v.first == key; });
    if (type.isEmpty()) {
        if (declared == BindVariables.end())
            return WriteIf(ooError, QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.").arg(key));
        list(*declared);
        return;
    }
    const std::optional<TDeclaredType> parsed = DeclaredType(type);
    if (!parsed)
        return WriteIf(ooError, VariableUsage);
    if (declared != BindVariables.end())
        declared->second = parsed->Shown;
    else
        BindVariables.append({key, parsed->Shown});
    ScriptQuery.DeclareVariable(key, parsed->Type, parsed->Size, parsed->SizeInCharacters);
    ScriptQuery.SetVariable(key, TOracleValue());
}

void TOracleScript::Print(const QStringList& names)
{
    QStringList which;
    for (const QString& name : names)
        which << (name.startsWith(u':') ? name.mid(1) : name).toUpper();
    if (which.isEmpty()) {
        if (BindVariables.isEmpty())
            return WriteIf(ooError, QStringLiteral("SP2-0568: No bind variables declared."));
        for (const auto& variable : std::as_const(BindVariables))
            which << variable.first;
    }
    for (const QString& name : std::as_const(which))
        PrintVariable(name);
}

void TOracleScript::PrintVariable(const QString& name)
{
    const auto declared = std::find_if(BindVariables.cbegin(), BindVariables.cend(), [&](const auto& v) { return v.first == name; });
    if (declared == BindVariables.cend())
        return WriteIf(ooError, QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.").arg(name));
    const std::optional<TDeclaredType> type = DeclaredType(declared->second);
    if (type->Type == otCursor) {
        // Printed once, the cursor is spent: a second PRINT reports it, as SQL*Plus does.
        const TOracleValue value = ScriptQuery.GetVariable(name);
        ScriptQuery.SetVariable(name, TOracleValue());
        ScriptQuery.OpenCursor(value);
        FetchRows();
        return;
    }
    // A scalar is laid out as a query of one column named after it, without feedback.
    ScriptQuery.SetSQL(QStringLiteral("SELECT %1 \"%2\" FROM DUAL").arg(type->Expression.arg(name), name));
    ScriptQuery.Execute();
    const bool feedback = Settings.FeedbackOn;
    Settings.FeedbackOn = false;
    FetchRows();
    Settings.FeedbackOn = feedback;
}

void TOracleScript::AfterBlock()
{
    if (!Settings.AutoPrint)
        return;
    for (const auto& variable : std::as_const(BindVariables)) {
        const QRegularExpression used(QStringLiteral(":\"?%1\\b").arg(variable.first), QRegularExpression::CaseInsensitiveOption);
        if (CurrentCommandText.contains(used))
            PrintVariable(variable.first);
    }
}

void TOracleScript::ShowReturnedCursor()
{
    if (OnData || OutputOptions.testFlag(ooData))
        return;
    if (ScriptQuery.FieldCount() == 1 && ScriptQuery.FieldType(0) == otCursor && !ScriptQuery.Eof()) {
        ScriptQuery.OpenCursor(ScriptQuery.Field(0));
        return;
    }
    if (ScriptQuery.FieldCount() > 0)
        return;
    // The first cursor variable the block names, in the order of the text.
    static const QRegularExpression bind(QStringLiteral(":([A-Za-z][A-Za-z0-9_$#]*)"));
    for (QRegularExpressionMatchIterator it = bind.globalMatch(CurrentCommandText); it.hasNext();) {
        const QString name = it.next().captured(1);
        const TOracleValue value = ScriptQuery.GetVariable(name);
        if (ScriptQuery.VariableType(name) == otCursor && !value.IsNull()) {
            ScriptQuery.SetVariable(name, TOracleValue());
            ScriptQuery.OpenCursor(value);
            return;
        }
    }
}
