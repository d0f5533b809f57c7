// Explicit cursors of the PL/SQL interpreter: a block's, found through the scopes, and a
// package's, kept open in the package's state across calls and reached as pkg.cursor; and
// cursor variables, whose work areas the session keeps.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/plsql/PlsqlPackages.h"
#include "engine/plsql/RefCursors.h"

std::shared_ptr<TPlsqlRunner::TOpenCursor> TPlsqlRunner::FindCursorIn(const QString& name, int scopes) const
{
    for (int i = scopes - 1; i >= 0; --i)
        if (auto it = Scopes[i].Cursors.constFind(name); it != Scopes[i].Cursors.constEnd())
            return *it;
    if (Outer)
        return Outer->FindCursorIn(name, OuterScopes);
    if (!name.contains(u'.'))
        return Package ? Package->Cursors.value(name) : nullptr;
    const QString packageName = name.section(u'.', 0, 0);
    const QString member = name.section(u'.', 1);
    if (Package && Package->Name == packageName)
        return Package->Cursors.value(member);
    if (!PackageDeclares(Database, packageName, member))
        return nullptr;
    const std::shared_ptr<TPlsqlPackageState> package = SessionPackage(Database, packageName, Depth);
    return package && package->Public.contains(member) ? package->Cursors.value(member) : nullptr;
}

TPlsqlRunner::TOpenCursor& TPlsqlRunner::CursorOf(const TPlsqlStatement& s)
{
    if (const std::shared_ptr<TOpenCursor> cursor = FindCursor(s.Cursor))
        return *cursor;
    // The session keeps the work area until CLOSE, so the reference outlives the lookup.
    const std::shared_ptr<TOpenCursor> open = FindRefCursor(Database, CursorVariable(s.Cursor, s.TargetToken).Value);
    if (!open)
        throw TEngineError::Oracle(1001, QStringLiteral("invalid cursor"));
    return *open;
}

TPlsqlRunner::TOpenCursor& TPlsqlRunner::ExplicitCursorOf(const TPlsqlStatement& s)
{
    if (const std::shared_ptr<TOpenCursor> cursor = FindCursor(s.Cursor))
        return *cursor;
    if (const TVariable* variable = FindVariable(s.Cursor); variable && variable->Type.Family == TPlsqlType::Cursor)
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(s.Cursor));
    ThrowAt(s.TargetToken, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.Cursor));
}

TPlsqlRunner::TVariable& TPlsqlRunner::CursorVariable(const QString& name, int token)
{
    TVariable* variable = FindVariable(name);
    if (!variable)
        ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    if (variable->Type.Family != TPlsqlType::Cursor)
        ThrowAt(token, QStringLiteral("PLS-00456: item '%1' is not a cursor").arg(name));
    return *variable;
}

// A cursor variable that is open already is opened anew in its work area, so every variable
// holding it sees the new rows, as in Oracle.
void TPlsqlRunner::OpenFor(const TPlsqlStatement& s)
{
    if (CursorVariable(s.Cursor, s.TargetToken).Constant)
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00361: IN cursor '%1' cannot be OPEN'ed").arg(s.Cursor));
    const TSqlTokens& t = Unit.Tokens;
    const int first = s.Expression.Begin + (t[s.Expression.Begin].IsOperator(QLatin1StringView("(")) ? 1 : 0);
    const bool query = first < s.Expression.End
                       && (t[first].IsWord(QLatin1StringView("SELECT")) || t[first].IsWord(QLatin1StringView("WITH")));
    std::unique_ptr<TEngineCursor> rows;
    if (query) {
        if (!s.Arguments.isEmpty())
            ThrowAt(s.Expression.End, QStringLiteral("PLS-00103: Encountered the symbol \"USING\""));
        rows = Execute(BuildSql(s.Expression, QString(), QString(), {}, StatementColumns(s.Expression)), s.Expression.Begin);
    } else {
        const TEngineValue value = Evaluate(s.Expression);
        const QString text = value.index() == 4 ? std::get<QString>(value) : QString();
        // Only a query opens a cursor: other statements are refused before they run.
        const TSqlTokens tokens = TokenizeSql(text);
        int word = 0;
        while (word < tokens.size() && tokens[word].IsOperator(QLatin1StringView("(")))
            ++word;
        if (word >= tokens.size()
            || !(tokens[word].IsWord(QLatin1StringView("SELECT")) || tokens[word].IsWord(QLatin1StringView("WITH"))))
            throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
        QStringList placeholders;
        TEngineBinds binds = DynamicBinds(text, s, placeholders);
        rows = Database.ExecuteStatement(text, binds);
    }
    TVariable& variable = CursorVariable(s.Cursor, s.TargetToken);
    // A strong REF CURSOR type's rows: the query must give as many columns.
    if (!variable.Type.UserType.isEmpty()) {
        const TPlsqlType row = FindType(variable.Type.UserType, variable.Type.UserTypeToken)->Element;
        QStringList fields;
        if (!row.RowTypeOf.isEmpty()) {
            const std::shared_ptr<TOpenCursor> cursor = FindCursor(row.RowTypeOf);
            fields = cursor ? CursorFields(*cursor) : RecordFields(row.RowTypeOf, s.TargetToken);
        } else if (!row.UserType.isEmpty()) {
            const QString owner = variable.Type.UserType.contains(u'.') ? variable.Type.UserType.section(u'.', 0, 0) + u'.' : QString();
            const auto record = FindType(row.UserType.contains(u'.') ? row.UserType : owner + row.UserType, variable.Type.UserTypeToken);
            for (const TPlsqlParameter& field : record->Fields)
                fields.append(field.Name);
        }
        if (!fields.isEmpty() && fields.size() != rows->ColumnCount())
            throw TEngineError::Oracle(6504, QStringLiteral("PL/SQL: Return types of Result Set variables or query do not match"));
    }
    std::shared_ptr<TOpenCursor> cursor = FindRefCursor(Database, variable.Value);
    if (!cursor)
        cursor = NewRefCursor(Database, variable.Value);
    cursor->Rows = std::move(rows);
    cursor->Count = 0;
    cursor->Found = -1;
}

TEngineValue TPlsqlRunner::CursorAttribute(const TOpenCursor* cursor, int at) const
{
    const QString attribute = Unit.Tokens[at].Name();
    if (attribute == QLatin1String("ISOPEN"))
        return qint64(cursor && cursor->Rows ? 1 : 0);
    if (!cursor || !cursor->Rows) // a closed cursor has no other attribute
        throw TEngineError::Oracle(1001, QStringLiteral("invalid cursor"));
    if (attribute == QLatin1String("ROWCOUNT"))
        return cursor->Count;
    if (attribute == QLatin1String("FOUND") || attribute == QLatin1String("NOTFOUND"))
        return cursor->Found < 0 ? TEngineValue() : TEngineValue(qint64((cursor->Found == 1) == (attribute == QLatin1String("FOUND"))));
    ThrowAt(at, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(Unit.Tokens[at].Text));
}

// The arguments of s, by position or name, are evaluated here; the parameters without one take
// their defaults where the cursor is declared.
std::unique_ptr<TEngineCursor> TPlsqlRunner::OpenCursor(const TOpenCursor& cursor, const TPlsqlStatement& s)
{
    const TPlsqlDeclaration& d = *cursor.Declaration;
    if (s.Arguments.size() > d.CursorParameters.size())
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(d.Name));
    QHash<QString, TEngineValue> arguments;
    for (int p = 0; p < d.CursorParameters.size(); ++p) {
        const TPlsqlParameter& parameter = d.CursorParameters[p];
        int argument = p < s.Arguments.size() && s.ArgumentNames[p].isEmpty() ? p : -1;
        for (int a = 0; a < s.Arguments.size(); ++a)
            if (s.ArgumentNames[a] == parameter.Name)
                argument = a;
        if (argument >= 0)
            arguments.insert(parameter.Name, Evaluate(s.Arguments[argument]));
        else if (parameter.Default.IsEmpty())
            ThrowAt(s.TargetToken, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(d.Name));
    }
    if (cursor.DeclaredIn->Text == Unit.Text)
        return OpenDeclared(d, arguments);
    TPlsqlRunner declaring(Database, Binds, *cursor.DeclaredIn, Depth);
    declaring.SetPackage(Database.PlsqlSession().Packages.value(cursor.Package ? cursor.Package->Name : QString()));
    return declaring.OpenDeclared(d, arguments);
}

// The query with the parameters as variables of a scope of their own.
std::unique_ptr<TEngineCursor> TPlsqlRunner::OpenDeclared(const TPlsqlDeclaration& d, const QHash<QString, TEngineValue>& arguments)
{
    TScope scope;
    for (const TPlsqlParameter& parameter : d.CursorParameters) {
        TVariable variable;
        variable.Type = parameter.Type;
        variable.Constant = true;
        variable.Value = Coerce(arguments.contains(parameter.Name) ? arguments.value(parameter.Name) : Evaluate(parameter.Default),
                                parameter.Type);
        scope.Variables.insert(parameter.Name, variable);
    }
    const TPushedScope pushed(Scopes, scope);
    return Execute(BuildSql(d.Default, QString(), QString(), {}, StatementColumns(d.Default)), d.Default.Begin);
}

QStringList TPlsqlRunner::CursorFields(const TOpenCursor& cursor)
{
    if (cursor.DeclaredIn->Text == Unit.Text)
        return DeclaredFields(*cursor.Declaration);
    TPlsqlRunner declaring(Database, Binds, *cursor.DeclaredIn, Depth);
    declaring.SetPackage(Database.PlsqlSession().Packages.value(cursor.Package ? cursor.Package->Name : QString()));
    return declaring.DeclaredFields(*cursor.Declaration);
}

// The columns of a cursor's query, for a record of its %ROWTYPE: the query runs with its
// parameters Null and no row read.
QStringList TPlsqlRunner::DeclaredFields(const TPlsqlDeclaration& d)
{
    TScope scope;
    for (const TPlsqlParameter& parameter : d.CursorParameters)
        scope.Variables.insert(parameter.Name, TVariable());
    const TPushedScope pushed(Scopes, scope);
    const std::unique_ptr<TEngineCursor> cursor
        = Execute(BuildSql(d.Default, QStringLiteral("SELECT * FROM ("), QStringLiteral(") WHERE 1 = 0"), {}, StatementColumns(d.Default)),
                  d.Default.Begin);
    QStringList fields;
    for (int i = 0; i < cursor->ColumnCount(); ++i)
        fields.append(cursor->Column(i).Name.toUpper());
    return fields;
}
