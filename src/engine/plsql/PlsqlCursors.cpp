// Explicit cursors of the PL/SQL interpreter: a block's, found through the scopes, and a
// package's, kept open in the package's state across calls and reached as pkg.cursor.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/plsql/PlsqlPackages.h"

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
    const std::shared_ptr<TOpenCursor> cursor = FindCursor(s.Cursor);
    if (!cursor)
        ThrowAt(s.TargetToken, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.Cursor));
    return *cursor;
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
