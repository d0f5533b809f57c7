// Names and values of the PL/SQL interpreter: variables are bound as parameters of the SQL the
// engine runs for an expression or statement, never pasted into its text.
#include "engine/plsql/PlsqlRunner.h"

#include "engine/EngineDate.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/ExactDecimal.h"
#include "engine/functions/NumberText.h"
#include "engine/plsql/PlsqlPackages.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/RefCursors.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace {

TEngineError ValueError(const QString& detail)
{
    return TEngineError::Oracle(6502, QStringLiteral("PL/SQL: numeric or value error: %1").arg(detail));
}

// Whether text fits a sized bind variable: counted in bytes, or in characters (code points).
bool FitsRoom(const QString& text, const TBindRoom& room)
{
    if (!room.Characters)
        return text.toUtf8().size() <= room.Length;
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); }) <= room.Length;
}

// The offset within text of a 1-based line and column.
int OffsetOf(const QString& text, int line, int column)
{
    int offset = 0;
    for (int l = 1; l < line && offset < text.size(); ++offset)
        if (text[offset] == u'\n')
            ++l;
    return offset + column - 1;
}

// The number behind the stored bytes SQL hands a NUMBER out in when neither a 64-bit integer
// nor a double holds it (DecimalNumber.h); empty for any other value.
std::optional<TExactDecimal> StoredNumber(const TEngineValue& value)
{
    const QByteArray* bytes = std::get_if<QByteArray>(&value);
    return bytes ? StoredDecimal(bytes->constData(), int(bytes->size())) : std::nullopt;
}

TEngineValue StoredNumberValue(const TExactDecimal& number)
{
    if (number.FitsInt64())
        return qint64(number.ToInt64());
    if (!NeedsStoredBlob(number))
        return number.ToDouble();
    return QByteArray::fromStdString(number.OrderKey());
}

// A number as PL/SQL holds it: a whole number of 64 bits as an integer, every digit kept (a
// double holds only 15 to 17 of them), else a double when it holds the number, else the stored
// bytes, which SQL reads exactly; Null for text that is no number.
TEngineValue NumberValue(const TEngineValue& value)
{
    if (value.index() == 2 || StoredNumber(value))
        return value;
    if (value.index() == 1) {
        const double number = std::get<double>(value);
        if (std::floor(number) != number || std::fabs(number) >= 0x1p63)
            return number;
        if (std::fabs(number) <= 0x1p53)
            return qint64(number);
        // Past 2^53 a double stands for its shortest decimal form.
        const TExactDecimal exact = TExactDecimal::FromDouble(number);
        return exact.FitsInt64() ? TEngineValue(qint64(exact.ToInt64())) : TEngineValue(number);
    }
    if (value.index() != 4)
        return {};
    const QByteArray text = std::get<QString>(value).toUtf8();
    const std::optional<TExactDecimal> exact = TExactDecimal::Parse(std::string_view(text.constData(), size_t(text.size())));
    if (!exact)
        return {};
    return StoredNumberValue(*exact);
}

// Any number value exactly: an integer, a double as its shortest text, stored bytes.
std::optional<TExactDecimal> ExactNumber(const TEngineValue& value)
{
    if (value.index() == 2)
        return TExactDecimal(static_cast<long long>(std::get<qint64>(value)));
    if (value.index() == 1)
        return TExactDecimal::FromDouble(std::get<double>(value));
    return StoredNumber(value);
}

} // namespace

TPlsqlRunner::TVariable* TPlsqlRunner::FindVariableIn(const QString& name, int scopes)
{
    for (int i = scopes - 1; i >= 0; --i) {
        auto it = Scopes[i].Variables.find(name);
        if (it != Scopes[i].Variables.end())
            return &*it;
    }
    if (Outer)
        return Outer->FindVariableIn(name, OuterScopes);
    if (Package) {
        auto it = Package->Variables.find(name);
        if (it != Package->Variables.end())
            return &*it;
    }
    return nullptr;
}

const int* TPlsqlRunner::FindExceptionIn(const QString& name, int scopes) const
{
    for (int i = scopes - 1; i >= 0; --i) {
        auto it = Scopes[i].Exceptions.constFind(name);
        if (it != Scopes[i].Exceptions.constEnd())
            return &*it;
    }
    if (Outer)
        return Outer->FindExceptionIn(name, OuterScopes);
    if (Package) {
        auto it = Package->Exceptions.constFind(name);
        if (it != Package->Exceptions.constEnd())
            return &*it;
    }
    return nullptr;
}

QStringList TPlsqlRunner::RecordFields(const QString& table, int token)
{
    QStringList fields;
    RunCatalogSql(Database,
                  "SELECT upper(c.name) FROM main.sqlite_schema o, pragma_table_info(o.name, 'main') c"
                  " WHERE o.type IN ('table', 'view') AND upper(o.name) = ?1 ORDER BY c.cid",
                  {table}, [&](sqlite3_stmt* statement) {
                      fields.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
                  });
    if (fields.isEmpty())
        ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(table));
    return fields;
}

TEngineValue TPlsqlRunner::FormatError(bool stack) const
{
    if (Handling.isEmpty())
        return TEngineValue();
    const TPlsqlException& error = Handling.back();
    if (stack)
        return error.Message + error.Stack + u'\n';
    // Where the error was raised, innermost first: the stored units it came through, then here.
    QString trace;
    for (const QString& line : error.Stack.split(u'\n', Qt::SkipEmptyParts))
        trace += line + u'\n';
    const QString unit = Package ? Package->Name : Unit.Name;
    trace += unit.isEmpty() ? QStringLiteral("ORA-06512: at line %1\n").arg(error.Line)
                            : QStringLiteral("ORA-06512: at \"%1.%2\", line %3\n").arg(Database.User(), unit).arg(error.Line);
    return trace;
}

bool TPlsqlRunner::IsStoredFunction(const QString& name)
{
    TPlsqlSession& session = Database.PlsqlSession();
    if (!session.StoredFunctionsRead) {
        session.StoredFunctions.clear();
        session.PackageNames.clear();
        RunCatalogSql(Database, "SELECT name FROM \"ENGINE$PROCEDURES\" WHERE ora_unit_kind(source) = 'FUNCTION'", {},
                      [&](sqlite3_stmt* statement) {
                          session.StoredFunctions.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
                      });
        RunCatalogSql(Database, "SELECT name FROM \"ENGINE$PACKAGES\" WHERE type = 'PACKAGE'", {}, [&](sqlite3_stmt* statement) {
            session.PackageNames.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        });
        session.StoredFunctionsRead = true;
    }
    return session.StoredFunctions.contains(name);
}

bool TPlsqlRunner::IsPackage(const QString& name)
{
    IsStoredFunction(name); // reads the names when the schema changed
    return Database.PlsqlSession().PackageNames.contains(name);
}

QString TPlsqlRunner::PackageFunctionCall(const QString& name) const
{
    if (!Package)
        return QString();
    for (const TPlsqlSubprogram* member : FindMembers(*Package, name, true))
        if (member->IsFunction)
            return QStringLiteral("\"%1.%2\"").arg(Package->Name, name);
    return QString();
}

TPlsqlRunner::TVariable* TPlsqlRunner::PackageVariable(const QString& name, const QString& member, int token)
{
    const std::shared_ptr<TPlsqlPackageState> package = name == (Package ? Package->Name : QString()) ? Package
                                                                                                    : SessionPackage(Database, name, Depth);
    if (!package)
        ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    const bool own = package == Package;
    if (!own && !package->Public.contains(member))
        ThrowAt(token + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(member));
    auto it = package->Variables.find(member);
    if (it != package->Variables.end())
        return &*it;
    if (FindMember(*package, member, own))
        return nullptr;
    ThrowAt(token + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(member));
}

QSet<QString> TPlsqlRunner::StatementColumns(TPlsqlRange range)
{
    if (!TablesRead) {
        TablesRead = true;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(Database.Handle(),
                               "SELECT upper(o.name), upper(c.name) FROM sqlite_schema o, pragma_table_info(CASE WHEN o.type = 'table' OR ora_view_valid(o.name) THEN o.name END) c"
                               " WHERE o.type IN ('table', 'view')",
                               -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                TableColumns[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))].insert(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
        }
        sqlite3_finalize(statement);
    }
    QSet<QString> columns;
    for (int k = range.Begin; k < range.End; ++k) {
        const TSqlToken& t = Unit.Tokens[k];
        if (t.Kind == TSqlTokenKind::Word || t.Kind == TSqlTokenKind::QuotedName)
            columns.unite(TableColumns.value(t.Name()));
    }
    return columns;
}

TPlsqlRunner::TSqlText TPlsqlRunner::BuildSql(TPlsqlRange range, const QString& prefix, const QString& suffix,
                                              const QList<TPlsqlRange>& skipped, const QSet<QString>& columns)
{
    const TSqlTokens& t = Unit.Tokens;
    TSqlText text;
    text.Sql = prefix;
    text.Binds = Binds;
    int copiedTo = -1;
    auto isOperator = [&](int k, const char* op) { return k < range.End && t[k].IsOperator(QLatin1StringView(op)); };
    for (int k = range.Begin; k < range.End;) {
        bool skip = false;
        for (const TPlsqlRange& s : skipped)
            if (k == s.Begin) {
                copiedTo = t[s.End - 1].End();
                text.Sql += u' ';
                k = s.End;
                skip = true;
            }
        if (skip)
            continue;
        const TSqlToken& token = t[k];
        if (copiedTo >= 0)
            text.Sql += Unit.Text.mid(copiedTo, token.Offset - copiedTo);
        int consumed = 1;
        bool bound = true;
        QString emitted; // SQL made for the tokens, when not bound nor copied
        TEngineValue value;
        const bool named = token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName;
        if (named && !(k > range.Begin && isOperator(k - 1, "."))) {
            const QString name = token.Name();
            const bool member = isOperator(k + 1, ".") && k + 2 < range.End;
            const bool percent = isOperator(k + 1, "%") && k + 2 < range.End;
            TVariable* variable = FindVariable(name);
            // A column hides a variable of its name, but no column takes a subscript.
            if (columns.contains(name) && !member && !(variable && variable->Collection && isOperator(k + 1, "(")))
                variable = nullptr;
            TVariable* packageVariable = nullptr;
            // package.cursor%attribute
            const QString packageCursor = !variable && member && isOperator(k + 3, "%") && k + 4 < range.End
                                                  && FindCursor(name + u'.' + t[k + 2].Name())
                                              ? name + u'.' + t[k + 2].Name()
                                              : QString();
            const bool packageMember = !variable && member && packageCursor.isEmpty() && IsPackage(name);
            if (packageMember)
                packageVariable = PackageVariable(name, t[k + 2].Name(), k);
            if (packageMember && !packageVariable) {
                // A member function: SQL calls it by its qualified name.
                bound = false;
                consumed = 3;
            } else if (member && (variable ? variable->IsObject && !variable->Fields.contains(t[k + 2].Name()) : isOperator(k + 3, "("))
                       && MethodCallValue(k, range.End, value, consumed)) {
                // value is the method's result
            } else if (packageVariable && packageVariable->Collection) {
                consumed = 2 + CollectionReference(name + u'.' + t[k + 2].Name(), *packageVariable, k + 2, range.End, columns, text, emitted);
                bound = false;
            } else if (packageVariable) {
                value = packageVariable->Value;
                consumed = 3;
            } else if (variable && variable->Collection) {
                consumed = CollectionReference(name, *variable, k, range.End, columns, text, emitted);
                bound = false;
            } else if (variable && variable->IsRecord && member) {
                const QString field = t[k + 2].Name();
                if (!variable->Fields.contains(field))
                    ThrowAt(k + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(field));
                value = variable->Fields.value(field);
                consumed = 3;
            } else if (variable && variable->IsObject && !member) {
                value = SchemaValue(*variable);
            } else if (variable && variable->Type.Family == TPlsqlType::Cursor && percent) {
                value = CursorAttribute(FindRefCursor(Database, variable->Value).get(), k + 2);
                consumed = 3;
            } else if (variable && !variable->IsRecord && !isOperator(k + 1, "(")) {
                value = variable->Value;
                const QString& type = variable->Type.Name;
                text.HoldsLob = text.HoldsLob || type == QLatin1String("CLOB") || type == QLatin1String("NCLOB") || type == QLatin1String("LONG");
            } else if (!variable && name == QLatin1String("SQLCODE")) {
                const TPlsqlException* e = Handling.isEmpty() ? nullptr : &Handling.back();
                value = qint64(!e ? 0 : !e->Name.isEmpty() && e->Code == 6510 ? 1 : e->Code == 1403 ? 100 : -e->Code);
            } else if (!variable && name == QLatin1String("DBMS_UTILITY") && member
                       && (t[k + 2].Name() == QLatin1String("FORMAT_ERROR_STACK") || t[k + 2].Name() == QLatin1String("FORMAT_ERROR_BACKTRACE"))) {
                value = FormatError(t[k + 2].Name() == QLatin1String("FORMAT_ERROR_STACK"));
                consumed = isOperator(k + 3, "(") && isOperator(k + 4, ")") ? 5 : 3;
            } else if (!variable && name == QLatin1String("SQLERRM") && isOperator(k + 1, "(")) {
                const int close = ClosingBracket(k + 1, range.End);
                value = ErrorMessageOf(Integer({k + 2, close}));
                consumed = close + 1 - k;
            } else if (!variable && name == QLatin1String("SQLERRM") && !isOperator(k + 1, "(")) {
                const TPlsqlException* e = Handling.isEmpty() ? nullptr : &Handling.back();
                value = !e ? QStringLiteral("ORA-0000: normal, successful completion")
                        : !e->Name.isEmpty() && e->Code == 6510 ? QStringLiteral("User-Defined Exception")
                                                                 : e->Message;
            } else if (!variable && ((percent && FindCursor(name)) || !packageCursor.isEmpty())) {
                const int at = packageCursor.isEmpty() ? k + 2 : k + 4;
                value = CursorAttribute(FindCursor(packageCursor.isEmpty() ? name : packageCursor).get(), at);
                consumed = at + 1 - k;
            } else if (!variable && name == QLatin1String("SQL") && percent) {
                const QString attribute = t[k + 2].Name();
                if (attribute == QLatin1String("ROWCOUNT"))
                    value = RowCount < 0 ? TEngineValue() : TEngineValue(RowCount);
                else if (attribute == QLatin1String("FOUND") || attribute == QLatin1String("NOTFOUND"))
                    value = RowCount < 0 ? TEngineValue() : TEngineValue(qint64((RowCount > 0) == (attribute == QLatin1String("FOUND"))));
                else if (attribute == QLatin1String("ISOPEN"))
                    value = qint64(0);
                else if (attribute != QLatin1String("BULK_ROWCOUNT") || !isOperator(k + 3, "("))
                    ThrowAt(k + 2, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(t[k + 2].Text));
                consumed = 3;
                if (attribute == QLatin1String("BULK_ROWCOUNT")) {
                    // An index the last FORALL did not run reads as a missing element does.
                    const int close = ClosingBracket(k + 3, range.End);
                    const auto it = BulkRowCounts.constFind(Integer({k + 4, close}));
                    if (it == BulkRowCounts.constEnd())
                        throw TEngineError::Oracle(1403, QStringLiteral("no data found"));
                    value = *it;
                    consumed = close + 1 - k;
                }
            } else {
                bound = false;
            }
        } else {
            bound = false;
        }
        // A stored function without arguments may be named without brackets, which SQL reads as
        // a column: the brackets are added.
        const bool call = !bound && named && !columns.contains(token.Name()) && !isOperator(k + 1, "(")
                          && !isOperator(k + 1, ".") && !(k > range.Begin && isOperator(k - 1, "."))
                          && IsStoredFunction(token.Name());
        const QString packageCall = !bound && consumed == 3 ? QStringLiteral("\"%1.%2\"").arg(token.Name(), t[k + 2].Name())
                                    : !bound && named && !(k > range.Begin && isOperator(k - 1, "."))
                                            && !isOperator(k + 1, ".") && !columns.contains(token.Name())
                                        ? PackageFunctionCall(token.Name())
                                        : QString();
        const QString localCall = !bound && named && emitted.isEmpty() && packageCall.isEmpty() && !(k > range.Begin && isOperator(k - 1, "."))
                                          && !isOperator(k + 1, ".") && !columns.contains(token.Name())
                                      ? LocalFunctionCall(token.Name(), k, text)
                                      : QString();
        text.Offsets.append({int(text.Sql.size()), token.Offset});
        if (!emitted.isEmpty()) {
            text.Sql += emitted;
        } else if (!localCall.isEmpty()) {
            // name(arguments) becomes ora_plsql_local(:handle, arguments).
            text.Sql += localCall;
            if (isOperator(k + 1, "(") && isOperator(k + 2, ")"))
                consumed = 3;
            else if (isOperator(k + 1, "(")) {
                text.Sql += QLatin1String(", ");
                consumed = 2;
            }
            if (consumed != 2)
                text.Sql += u')';
        } else if (!packageCall.isEmpty()) {
            text.Sql += packageCall;
            if (!isOperator(k + consumed, "("))
                text.Sql += QLatin1String("()");
        } else if (bound) {
            const QString bind = QStringLiteral("PLSQL$%1").arg(++BindCount);
            text.Binds.insert(bind, value);
            text.Sql += u':' + bind;
        } else {
            text.Sql += token.Text;
            if (call)
                text.Sql += QLatin1String("()");
        }
        const TSqlToken& last = t[k + consumed - 1];
        copiedTo = last.End();
        k += consumed;
    }
    text.Sql += suffix;
    return text;
}

namespace {

// The VARCHAR2 bound of the character functions while SQL of a unit runs: a PL/SQL expression's
// or a SQL statement's.
class TTextLimitScope
{
public:
    TTextLimitScope(TPlsqlSession& session, int limit) : Limit(session.TextLimit), Saved(session.TextLimit) { Limit = limit; }
    ~TTextLimitScope() { Limit = Saved; }
    TTextLimitScope(const TTextLimitScope&) = delete;
    TTextLimitScope& operator=(const TTextLimitScope&) = delete;

private:
    int& Limit;
    int Saved;
};

} // namespace

std::unique_ptr<TEngineCursor> TPlsqlRunner::Execute(const TSqlText& text, int statementToken)
{
    const TTextLimitScope limit(Database.PlsqlSession(), !text.Expression ? MaxSqlVarchar : text.HoldsLob ? 0 : MaxPlsqlVarchar);
    TEngineBinds binds = text.Binds;
    try {
        return text.Expression ? Database.ExecuteExpression(text.Sql, binds) : Database.ExecuteStatement(text.Sql, binds);
    } catch (const TEngineError& error) {
        if (error.Line <= 0 || text.Offsets.isEmpty())
            throw;
        // The error's place in the generated text, moved back into the unit's text.
        const int position = OffsetOf(text.Sql, error.Line, error.Column);
        int offset = Unit.Tokens[statementToken].Offset;
        for (const auto& [sqlPosition, unitOffset] : text.Offsets)
            if (sqlPosition <= position)
                offset = unitOffset + (position - sqlPosition);
        throw PlacedAt(error, offset);
    }
}

TEngineValue TPlsqlRunner::Evaluate(TPlsqlRange range)
{
    if (TEngineValue quick; QuickEvaluate(range, &quick, nullptr))
        return quick;
    const bool expression = ExpressionSql;
    ExpressionSql = true;
    TSqlText text;
    try {
        text = BuildSql(range, QStringLiteral("SELECT "));
    } catch (...) {
        ExpressionSql = expression;
        throw;
    }
    ExpressionSql = expression;
    text.Expression = true;
    const std::unique_ptr<TEngineCursor> cursor = Execute(text, range.Begin);
    return cursor->Eof() ? TEngineValue() : cursor->Value(0);
}

bool TPlsqlRunner::Condition(TPlsqlRange range)
{
    if (bool quick = false; QuickEvaluate(range, nullptr, &quick))
        return quick;
    const bool expression = ExpressionSql;
    ExpressionSql = true;
    TSqlText text;
    try {
        text = BuildSql(range, QStringLiteral("SELECT CASE WHEN "), QStringLiteral(" THEN 1 ELSE 0 END"));
    } catch (...) {
        ExpressionSql = expression;
        throw;
    }
    ExpressionSql = expression;
    text.Expression = true;
    const std::unique_ptr<TEngineCursor> cursor = Execute(text, range.Begin);
    const TEngineValue value = cursor->Value(0);
    return value.index() == 2 && std::get<qint64>(value) == 1;
}

bool TPlsqlRunner::Equals(const TEngineValue& value, TPlsqlRange range)
{
    // Oracle's comparison: Null matches nothing, and a text meeting a number is read as one.
    const TEngineValue other = Evaluate(range);
    if (value.index() == 0 || other.index() == 0)
        return false;
    auto isNumber = [](const TEngineValue& v) { return v.index() == 1 || v.index() == 2 || StoredNumber(v); };
    if (isNumber(value) || isNumber(other)) {
        TPlsqlType number;
        number.Family = TPlsqlType::Number;
        const std::optional<TExactDecimal> left = ExactNumber(Coerce(value, number));
        const std::optional<TExactDecimal> right = ExactNumber(Coerce(other, number));
        return left && right && left->Compare(*right) == 0;
    }
    if (value.index() == 3 || other.index() == 3) {
        TPlsqlType date;
        date.Family = TPlsqlType::Date;
        const TEngineValue left = Coerce(value, date);
        const TEngineValue right = Coerce(other, date);
        if (left.index() != 3 || right.index() != 3)
            throw ValueError(QStringLiteral("character to date conversion error"));
        const TEngineDateTime& a = std::get<TEngineDateTime>(left);
        const TEngineDateTime& b = std::get<TEngineDateTime>(right);
        return a.Date == b.Date && a.Time == b.Time;
    }
    if (value.index() == 4 && other.index() == 4)
        return std::get<QString>(value) == std::get<QString>(other);
    return value.index() == 5 && other.index() == 5 && std::get<QByteArray>(value) == std::get<QByteArray>(other);
}

qint64 TPlsqlRunner::Integer(TPlsqlRange range)
{
    TPlsqlType type;
    type.Family = TPlsqlType::Integer;
    const TEngineValue value = Coerce(Evaluate(range), type);
    if (value.index() != 2)
        throw ValueError(QStringLiteral("NULL index value"));
    return std::get<qint64>(value);
}

void TPlsqlRunner::Assign(TPlsqlRange target, const TEngineValue& value)
{
    const TSqlToken& token = Unit.Tokens[target.Begin];
    TReference reference;
    if (target.End > target.Begin + 1 && SplitReference(target, reference)) {
        if (reference.Subscript.IsEmpty()) {
            AssignName(reference.Name + u'.' + reference.Field, reference.Token, value);
            return;
        }
        TPlsqlCollection* collection = nullptr;
        TPlsqlElement& element = ElementSlot(reference.Name, reference.Token, reference.Subscript, collection);
        if (reference.Field.isEmpty() == collection->IsRecord())
            ThrowAt(target.Begin, QStringLiteral("PLS-00382: expression is of wrong type"));
        if (!reference.Field.isEmpty() && !collection->Fields.contains(reference.Field))
            ThrowAt(reference.Subscript.End + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(reference.Field));
        if (reference.Field.isEmpty())
            element.Value = Coerce(value, collection->ElementType);
        else
            element.Fields.insert(reference.Field, Coerce(value, collection->FieldTypes.value(reference.Field)));
        return;
    }
    if (target.End != target.Begin + 1 || (token.Kind == TSqlTokenKind::Operator || token.Kind == TSqlTokenKind::String
                                           || token.Kind == TSqlTokenKind::Number))
        ThrowAt(target.Begin, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"").arg(token.Text));
    AssignName(token.Kind == TSqlTokenKind::Bind ? token.Text : token.Name(), target.Begin, value);
}

void TPlsqlRunner::AssignName(const QString& name, int token, const TEngineValue& value)
{
    if (name.startsWith(u':')) {
        const QString bind = name.mid(1);
        const QString key = bind.startsWith(u'"') ? bind.mid(1, bind.size() - 2) : bind.toUpper();
        if (const auto room = Database.PlsqlSession().BindRooms.constFind(key);
            room != Database.PlsqlSession().BindRooms.cend() && value.index() == 4 && !FitsRoom(std::get<QString>(value), *room))
            throw ValueError(QStringLiteral("character string buffer too small"));
        Binds.insert(key, value);
        return;
    }
    QString field = name.section(u'.', 1);
    TVariable* variable = FindVariable(name.section(u'.', 0, 0));
    if (!variable && !field.isEmpty() && IsPackage(name.section(u'.', 0, 0))) {
        variable = PackageVariable(name.section(u'.', 0, 0), field, token);
        if (!variable)
            ThrowAt(token, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(name));
        field.clear();
    }
    if (!variable)
        ThrowAt(token, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name.section(u'.', 0, 0)));
    if (!field.isEmpty()) {
        if (!variable->IsRecord || !variable->Fields.contains(field))
            ThrowAt(token + 2, QStringLiteral("PLS-00302: component '%1' must be declared").arg(field));
        if (variable->Constant)
            ThrowAt(token, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(name));
        if (variable->AtomicNull)
            throw TEngineError::Oracle(6530, QStringLiteral("Reference to uninitialized composite"));
        variable->Fields.insert(field, variable->FieldTypes.contains(field) ? Coerce(value, variable->FieldTypes[field]) : value);
        return;
    }
    if ((variable->Collection || variable->IsObject) && !variable->Constant && AssignSchemaValue(*variable, value))
        return;
    if (variable->Collection)
        ThrowAt(token, QStringLiteral("PLS-00382: expression is of wrong type"));
    if (variable->Constant || variable->IsRecord)
        ThrowAt(token, QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(name));
    variable->Value = Coerce(value, variable->Type);
}

TEngineValue TPlsqlRunner::Coerce(const TEngineValue& value, const TPlsqlType& type) const
{
    if (value.index() == 0 || (value.index() == 4 && std::get<QString>(value).isEmpty())) {
        if (type.NotNull)
            throw TEngineError::Oracle(6502, QStringLiteral("PL/SQL: numeric or value error"));
        return TEngineValue();
    }
    switch (type.Family) {
    case TPlsqlType::Number:
    case TPlsqlType::Integer: {
        const TEngineValue number = NumberValue(value);
        if (number.index() == 0)
            throw ValueError(QStringLiteral("character to number conversion error"));
        if (type.Family == TPlsqlType::Number)
            return number;
        // The 32-bit integer types overflow as Oracle's do; INTEGER is NUMBER(38).
        static const QStringList thirtyTwoBits = {"PLS_INTEGER", "BINARY_INTEGER", "NATURAL", "NATURALN", "POSITIVE", "POSITIVEN", "SIMPLE_INTEGER"};
        if (const std::optional<TExactDecimal> stored = StoredNumber(number)) {
            if (thirtyTwoBits.contains(type.Name))
                throw TEngineError::Oracle(1426, QStringLiteral("numeric overflow"));
            return StoredNumberValue(stored->Scaled(0, true));
        }
        const bool wide = number.index() == 1 && !(std::fabs(std::get<double>(number)) < 0x1p63);
        const qint64 integer = number.index() == 2 ? std::get<qint64>(number) : wide ? 0 : qint64(std::llround(std::get<double>(number)));
        if (thirtyTwoBits.contains(type.Name) && (wide || integer < -2147483648LL || integer > 2147483647LL))
            throw TEngineError::Oracle(1426, QStringLiteral("numeric overflow"));
        if (wide)
            return std::round(std::get<double>(number));
        return integer;
    }
    case TPlsqlType::Text: {
        QString text;
        if (const std::optional<TExactDecimal> stored = StoredNumber(value))
            text = NumberToText(*stored);
        else if (value.index() == 1)
            text = NumberToText(std::get<double>(value));
        else if (value.index() == 2)
            text = QString::number(std::get<qint64>(value));
        else if (value.index() == 3)
            text = FormatStoredDate(MakeDateTime(std::get<TEngineDateTime>(value).Date, std::get<TEngineDateTime>(value).Time));
        else if (value.index() == 4)
            text = std::get<QString>(value);
        else
            return value;
        if (type.Length > 0 && text.size() > type.Length)
            throw ValueError(QStringLiteral("character string buffer too small"));
        return text;
    }
    case TPlsqlType::Date: {
        TEngineDateTime date;
        const QByteArray text = value.index() == 4 ? std::get<QString>(value).toUtf8() : QByteArray();
        if (value.index() == 4 && ParseStoredDateParts(text.constData(), int(text.size()), date))
            return date;
        return value;
    }
    case TPlsqlType::Cursor:
        if (!IsRefCursor(value))
            ThrowAt(CurrentToken, QStringLiteral("PLS-00382: expression is of wrong type"));
        return value;
    default:
        return value;
    }
}

void TPlsqlRunner::ThrowAt(int token, const QString& message) const
{
    try {
        ThrowPlsqlError(Unit, token, message);
    } catch (const TEngineError& error) {
        TPlsqlException placed(error);
        placed.PlacedIn = &Unit;
        throw placed;
    }
}

TPlsqlException TPlsqlRunner::PlacedAt(const TEngineError& error, int offset) const
{
    TPlsqlException placed(error);
    if (const auto* plsql = dynamic_cast<const TPlsqlException*>(&error)) {
        placed.Name = plsql->Name;
        placed.Stack = plsql->Stack;
    }
    LineAndColumn(Unit.Text, offset, placed.Line, placed.Column);
    placed.PlacedIn = &Unit;
    return placed;
}
