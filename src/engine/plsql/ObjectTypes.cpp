// CREATE TYPE, CREATE TYPE BODY and DROP TYPE: the type's text read into its attributes, methods
// or element, checked against the types it names, and stored in the package catalog.
#include "engine/plsql/ObjectTypes.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/UnitDependencies.h"
#include "engine/sql/RewriteContext.h"

#include <sqlite3.h>

namespace {

const QString SpecType = QStringLiteral("TYPE");
const QString BodyType = QStringLiteral("TYPE BODY");

} // namespace

bool IsScalarTypeName(const QString& name)
{
    static const QStringList scalars = {
        "NUMBER", "NUMERIC", "DECIMAL", "DEC", "FLOAT", "REAL", "DOUBLE", "BINARY_DOUBLE", "BINARY_FLOAT", "INTEGER", "INT",
        "SMALLINT", "PLS_INTEGER", "BINARY_INTEGER", "VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2", "CLOB", "NCLOB",
        "DATE", "TIMESTAMP", "RAW", "BLOB", "BOOLEAN"};
    return scalars.contains(name);
}

namespace {

// Reads the text of CREATE TYPE over its tokens; every refusal names the token it met.
class TTypeReader
{
public:
    explicit TTypeReader(const QString& text)
    {
        Unit.Text = text;
        Unit.Tokens = TokenizeSql(text);
        while (!Unit.Tokens.isEmpty()
               && (Unit.Tokens.back().IsOperator(QLatin1StringView(";")) || Unit.Tokens.back().IsOperator(QLatin1StringView("/"))))
            Unit.Tokens.removeLast();
    }

    // CREATE [OR REPLACE] [[NON]EDITIONABLE] TYPE [BODY] [schema.]name: the name; I after it.
    QString Header(bool& orReplace, bool& body)
    {
        Expect("CREATE");
        orReplace = Word("OR");
        if (orReplace) {
            ++I;
            Expect("REPLACE");
        }
        if (Word("EDITIONABLE") || Word("NONEDITIONABLE"))
            ++I;
        Expect("TYPE");
        body = Word("BODY");
        if (body)
            ++I;
        QString name = Name();
        if (Operator(".")) {
            ++I;
            name = Name();
        }
        return name;
    }

    TSchemaType Spec()
    {
        bool orReplace = false;
        bool body = false;
        TSchemaType type;
        I = 0;
        type.Name = Header(orReplace, body);
        if (body)
            Fail();
        if (Word("FORCE"))
            ++I;
        if (Word("AUTHID")) {
            I += 2;
        }
        if (Word("UNDER")) {
            ++I;
            type.Supertype = Name();
            ReadObject(type);
        } else {
            if (!Word("AS") && !Word("IS"))
                Fail();
            ++I;
            if (Word("OBJECT")) {
                ++I;
                ReadObject(type);
            } else if (Word("TABLE")) {
                ++I;
                Expect("OF");
                type.Kind = TSchemaType::Nested;
                type.Element = Item();
                NotNull();
            } else if (Word("VARRAY") || Word("VARYING")) {
                if (Word("VARYING")) {
                    ++I;
                    if (!Word("ARRAY"))
                        Fail();
                }
                ++I;
                ExpectOperator("(");
                if (I >= Unit.Tokens.size() || Unit.Tokens[I].Kind != TSqlTokenKind::Number)
                    Fail();
                type.Kind = TSchemaType::Varray;
                type.Limit = Unit.Tokens[I++].Text.toLongLong();
                ExpectOperator(")");
                Expect("OF");
                type.Element = Item();
                NotNull();
            } else {
                Fail();
            }
        }
        if (I < Unit.Tokens.size())
            Fail();
        return type;
    }

    [[noreturn]] void Fail(int at = -1) const
    {
        if (at < 0)
            at = I;
        ThrowPlsqlError(Unit, at, QStringLiteral("PLS-00103: Encountered the symbol \"%1\"")
                                      .arg(at < Unit.Tokens.size() ? Unit.Tokens[at].Text : QStringLiteral("end-of-file")));
    }

    TPlsqlUnit Unit;
    int I = 0;

private:
    bool Word(const char* word, int at = -1) const
    {
        at = at < 0 ? I : at;
        return at < Unit.Tokens.size() && Unit.Tokens[at].IsWord(QLatin1StringView(word));
    }
    bool Operator(const char* op) const { return I < Unit.Tokens.size() && Unit.Tokens[I].IsOperator(QLatin1StringView(op)); }
    void Expect(const char* word)
    {
        if (!Word(word))
            Fail();
        ++I;
    }
    void ExpectOperator(const char* op)
    {
        if (!Operator(op))
            Fail();
        ++I;
    }
    QString Name()
    {
        if (I >= Unit.Tokens.size() || (Unit.Tokens[I].Kind != TSqlTokenKind::Word && Unit.Tokens[I].Kind != TSqlTokenKind::QuotedName))
            Fail();
        return Unit.Tokens[I++].Name();
    }
    void NotNull()
    {
        if (Word("NOT") && Word("NULL", I + 1))
            I += 2;
    }

    // A data type: name [(n [, m] [BYTE|CHAR])].
    TSchemaTypeItem Item()
    {
        TSchemaTypeItem item;
        item.TypeName = Name();
        if (item.TypeName == QLatin1String("INT"))
            item.TypeName = QStringLiteral("INTEGER");
        if (item.TypeName == QLatin1String("DOUBLE") && Word("PRECISION"))
            ++I;
        item.Text = item.TypeName;
        QList<int> numbers;
        if (Operator("(")) {
            ++I;
            while (I < Unit.Tokens.size() && !Operator(")")) {
                if (Unit.Tokens[I].Kind == TSqlTokenKind::Number)
                    numbers.append(Unit.Tokens[I].Text.toInt());
                ++I;
            }
            ExpectOperator(")");
            QStringList texts;
            for (int n : numbers)
                texts << QString::number(n);
            item.Text += u'(' + texts.join(u',') + u')';
        }
        static const QStringList texts = {"VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2", "RAW"};
        if (texts.contains(item.TypeName))
            item.Length = numbers.value(0, item.TypeName.endsWith(QLatin1String("CHAR")) ? 1 : -1);
        else if (item.TypeName == QLatin1String("INTEGER"))
            item.Scale = 0;
        else if (!numbers.isEmpty()) {
            item.Precision = numbers[0];
            item.Scale = numbers.value(1, 0);
        }
        if (Word("WITH")) { // TIMESTAMP WITH [LOCAL] TIME ZONE
            while (I < Unit.Tokens.size() && !Word("ZONE"))
                item.Text += u' ' + Unit.Tokens[I++].Text.toUpper();
            Expect("ZONE");
            item.Text += QStringLiteral(" ZONE");
        }
        return item;
    }

    // ( attributes and method declarations ) [NOT] FINAL [NOT] INSTANTIABLE
    void ReadObject(TSchemaType& type)
    {
        if (!Operator("("))
            Fail();
        int depth = 0;
        int close = I;
        for (; close < Unit.Tokens.size(); ++close) {
            depth += Unit.Tokens[close].IsOperator(QLatin1StringView("(")) ? 1 : Unit.Tokens[close].IsOperator(QLatin1StringView(")")) ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (close >= Unit.Tokens.size())
            Fail(close);
        for (const auto& [begin, end] : SplitTopLevelList(Unit.Tokens, I + 1, close)) {
            I = begin;
            if (begin == end)
                Fail();
            while (Word("NOT") || Word("OVERRIDING") || Word("FINAL") || Word("INSTANTIABLE"))
                ++I;
            if (Word("MEMBER") || Word("STATIC") || Word("CONSTRUCTOR") || Word("MAP") || Word("ORDER"))
                type.Methods.append(Method(end));
            else {
                TSchemaTypeItem attribute;
                attribute.Name = Name();
                const int at = I;
                const TSchemaTypeItem item = Item();
                attribute.TypeName = item.TypeName;
                attribute.Text = item.Text;
                attribute.Length = item.Length;
                attribute.Precision = item.Precision;
                attribute.Scale = item.Scale;
                if (!type.Methods.isEmpty()) // attributes come before the methods
                    Fail(at - 1);
                type.Attributes.append(attribute);
            }
            if (I != end)
                Fail();
        }
        I = close + 1;
        while (I < Unit.Tokens.size()) {
            const bool negated = Word("NOT");
            if (negated)
                ++I;
            if (Word("FINAL"))
                type.Final = !negated;
            else if (Word("INSTANTIABLE"))
                type.Instantiable = !negated;
            else
                Fail();
            ++I;
        }
        if (type.Attributes.isEmpty() && type.Supertype.isEmpty())
            Fail(close);
    }

    TSchemaTypeMethod Method(int end)
    {
        TSchemaTypeMethod method;
        method.Kind = Unit.Tokens[I++].Name();
        if (method.Kind == QLatin1String("MAP") || method.Kind == QLatin1String("ORDER"))
            Expect("MEMBER");
        method.IsFunction = Word("FUNCTION");
        if (!method.IsFunction && !Word("PROCEDURE"))
            Fail();
        ++I;
        method.Name = Name();
        bool explicitSelf = false;
        if (Operator("(")) {
            const int open = I;
            int depth = 0;
            for (; I < end; ++I) {
                depth += Operator("(") ? 1 : Operator(")") ? -1 : 0;
                if (depth == 0)
                    break;
            }
            if (I >= end)
                Fail(end);
            const auto parameters = SplitTopLevelList(Unit.Tokens, open + 1, I);
            method.Parameters = int(parameters.size());
            explicitSelf = Unit.Tokens[open + 1].IsWord(QLatin1StringView("SELF"));
            ++I;
        }
        if (method.Kind != QLatin1String("STATIC") && !explicitSelf)
            ++method.Parameters; // SELF
        if (method.IsFunction) {
            method.Results = 1;
            Expect("RETURN");
            if (method.Kind == QLatin1String("CONSTRUCTOR")) {
                Expect("SELF");
                Expect("AS");
                Expect("RESULT");
            } else {
                Item();
            }
        }
        return method;
    }
};

struct TStoredType
{
    QString Source;
    bool Valid = false;
};

bool StoredType(TEngineDatabase& database, const QString& name, const QString& type, TStoredType& stored)
{
    bool found = false;
    RunCatalogSql(database, "SELECT source, status FROM \"ENGINE$PACKAGES\" WHERE name = ?1 AND type = ?2", {name, type},
                  [&](sqlite3_stmt* row) {
                      stored.Source = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
                      stored.Valid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 1))) == QLatin1String("VALID");
                      found = true;
                  });
    return found;
}

// The types a type's text names: its supertype, its attributes' and its element's types.
QStringList NamedTypes(const TSchemaType& type)
{
    QStringList names;
    if (!type.Supertype.isEmpty())
        names << type.Supertype;
    for (const TSchemaTypeItem& item : type.Attributes + QList<TSchemaTypeItem>{type.Element})
        if (!item.TypeName.isEmpty() && !IsScalarTypeName(item.TypeName))
            names << item.TypeName;
    return names;
}

// The failure of a type's compilation, empty when it compiles: the types it names must exist, a
// supertype must be NOT FINAL, and the PL/SQL the type stands for must read.
QString CompileType(TEngineDatabase& database, const TSchemaType& type, const TTypeReader& reader)
{
    auto at = [&](const QString& name) {
        for (int k = 0; k < reader.Unit.Tokens.size(); ++k)
            if (reader.Unit.Tokens[k].Name() == name && k > 2)
                return k;
        return 0;
    };
    try {
        for (const QString& name : NamedTypes(type)) {
            const std::shared_ptr<const TSchemaType> named = FindSchemaType(database, name);
            if (!named)
                ThrowPlsqlError(reader.Unit, at(name), QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
            if (name == type.Supertype && named->Final)
                ThrowPlsqlError(reader.Unit, at(name), QStringLiteral("PLS-00590: attempting to create a subtype UNDER a FINAL type"));
            if (name == type.Supertype ? named->Kind != TSchemaType::Object : named->Kind != TSchemaType::Object || type.Kind == TSchemaType::Object)
                ThrowPlsqlError(reader.Unit, at(name),
                                QStringLiteral("PLS-00999: implementation restriction (may be temporary) %1 of type %2 inside type %3")
                                    .arg(name == type.Supertype ? QStringLiteral("a subtype") : QStringLiteral("an element or attribute"), name, type.Name));
        }
        ParsePlsqlBlock(QStringLiteral("DECLARE %1; BEGIN NULL; END;").arg(type.PlsqlDeclaration()));
    } catch (const TEngineError& error) {
        return error.Message;
    }
    return QString();
}

// Types whose text names name, and tables with a column of it.
bool HasDependents(TEngineDatabase& database, const QString& name)
{
    bool found = false;
    RunCatalogSql(database, "SELECT source FROM \"ENGINE$PACKAGES\" WHERE type = 'TYPE' AND name <> ?1", {name}, [&](sqlite3_stmt* row) {
        try {
            found = found || NamedTypes(ParseSchemaType(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))))).contains(name);
        } catch (const TEngineError&) {
            // A type that does not read names nothing.
        }
    });
    RunCatalogSql(database,
                  "SELECT 1 FROM main.sqlite_schema s, pragma_table_info(s.name, 'main') c"
                  " WHERE s.type = 'table' AND s.name NOT LIKE 'ENGINE$%' AND upper(c.type) = ?1",
                  {name}, [&](sqlite3_stmt*) { found = true; });
    return found;
}

void Store(TEngineDatabase& database, const QString& name, const QString& type, const QString& text, const QString& failure)
{
    database.Commit();
    RunCatalogSql(database, "INSERT OR REPLACE INTO \"ENGINE$PACKAGES\" VALUES (?1, ?2, ?3, ?4, datetime('now'))",
                  {name, type, text, failure.isEmpty() ? QStringLiteral("VALID") : QStringLiteral("INVALID")});
    RecordCompileErrors(database, name, type, failure);
    database.PlsqlSession().StoredFunctionsRead = false;
}

} // namespace

QString TSchemaType::PlsqlDeclaration() const
{
    if (Kind == Nested)
        return QStringLiteral("TYPE %1 IS TABLE OF %2").arg(Name, Element.Text);
    if (Kind == Varray)
        return QStringLiteral("TYPE %1 IS VARRAY(%2) OF %3").arg(Name).arg(Limit).arg(Element.Text);
    QStringList fields;
    for (const TSchemaTypeItem& attribute : Attributes)
        fields << attribute.Name + u' ' + attribute.Text;
    return QStringLiteral("TYPE %1 IS RECORD (%2)").arg(Name, fields.join(QLatin1String(", ")));
}

TSchemaType ParseSchemaType(const QString& text)
{
    return TTypeReader(text).Spec();
}

std::shared_ptr<const TSchemaType> FindSchemaType(TEngineDatabase& database, const QString& name)
{
    TStoredType stored;
    if (!StoredType(database, name, SpecType, stored) || !stored.Valid)
        return nullptr;
    auto type = std::make_shared<TSchemaType>(ParseSchemaType(stored.Source));
    if (!type->Supertype.isEmpty()) {
        const std::shared_ptr<const TSchemaType> supertype = FindSchemaType(database, type->Supertype);
        if (!supertype)
            return nullptr;
        type->Attributes = supertype->Attributes + type->Attributes;
    }
    return type;
}

std::shared_ptr<const TPlsqlTypeDefinition> SchemaTypeDefinition(TEngineDatabase& database, const QString& name)
{
    const std::shared_ptr<const TSchemaType> type = FindSchemaType(database, name);
    if (!type)
        return nullptr;
    const TPlsqlUnit unit = ParsePlsqlBlock(QStringLiteral("DECLARE %1; BEGIN NULL; END;").arg(type->PlsqlDeclaration()));
    auto definition = std::make_shared<TPlsqlTypeDefinition>(*unit.Block.Declarations.value(0).TypeDefinition);
    definition->IsObject = type->Kind == TSchemaType::Object;
    return definition;
}

void CreateSchemaType(TEngineDatabase& database, const QString& text)
{
    TTypeReader reader(text);
    bool orReplace = false;
    bool body = false;
    const QString name = reader.Header(orReplace, body);
    QString failure;
    TStoredType existing;
    const bool exists = StoredType(database, name, body ? BodyType : SpecType, existing);
    if (body) {
        // The methods' bodies are kept for the dictionary; calling a method is not run here.
        TStoredType spec;
        if (!StoredType(database, name, SpecType, spec))
            failure = QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name);
    } else {
        if ((exists && !orReplace) || (!exists && ObjectExists(database, name)))
            throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
        try {
            const TSchemaType type = reader.Spec();
            failure = CompileType(database, type, reader);
        } catch (const TEngineError& error) {
            failure = error.Message;
        }
        if (exists && existing.Source != text && HasDependents(database, name))
            throw TEngineError::Oracle(2303, QStringLiteral("cannot drop or replace a type with type or table dependents"));
    }
    if (body && exists && !orReplace)
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    // The units that name a replaced type compile again on their next use; the type's own row
    // is written after, with its own status.
    if (exists && !body)
        InvalidateDependents(database, name);
    Store(database, name, body ? BodyType : SpecType, text, failure);
    database.SchemaChanged();
    if (!failure.isEmpty())
        throw TEngineError(24344, QStringLiteral("ORA-24344: success with compilation error\n") + failure);
}

void DropSchemaType(TEngineDatabase& database, const QString& name, bool bodyOnly, bool force)
{
    database.Commit();
    TStoredType stored;
    if (!StoredType(database, name, bodyOnly ? BodyType : SpecType, stored))
        throw TEngineError::Oracle(4043, QStringLiteral("object %1 does not exist").arg(name));
    if (bodyOnly) {
        RunCatalogSql(database, "DELETE FROM \"ENGINE$PACKAGES\" WHERE name = ?1 AND type = ?2", {name, BodyType});
        RecordCompileErrors(database, name, BodyType, QString());
        database.SchemaChanged();
        return;
    }
    if (!force && HasDependents(database, name))
        throw TEngineError::Oracle(2303, QStringLiteral("cannot drop or replace a type with type or table dependents"));
    RunCatalogSql(database, "DELETE FROM \"ENGINE$PACKAGES\" WHERE name = ?1 AND type IN (?2, ?3)", {name, SpecType, BodyType});
    RecordCompileErrors(database, name, SpecType, QString());
    RecordCompileErrors(database, name, BodyType, QString());
    InvalidateDependents(database, name);
    database.SchemaChanged();
}

void ReadTypeShapes(TEngineDatabase& database, TRewriteContext& context)
{
    context.CollectionColumns.clear();
    context.ObjectAttributes.clear();
    context.FunctionTypes.clear();
    QStringList names;
    RunCatalogSql(database, "SELECT name FROM \"ENGINE$PACKAGES\" WHERE type = 'TYPE' AND status = 'VALID'", {}, [&](sqlite3_stmt* row) {
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
    });
    for (const QString& name : std::as_const(names)) {
        const std::shared_ptr<const TSchemaType> type = FindSchemaType(database, name);
        if (!type)
            continue;
        QStringList attributes;
        for (const TSchemaTypeItem& attribute : type->Attributes)
            attributes << attribute.Name;
        if (type->Kind == TSchemaType::Object) {
            context.ObjectAttributes.insert(name, attributes);
            continue;
        }
        const std::shared_ptr<const TSchemaType> element = FindSchemaType(database, type->Element.TypeName);
        QStringList columns;
        for (const TSchemaTypeItem& attribute : element ? element->Attributes : QList<TSchemaTypeItem>())
            columns << attribute.Name;
        context.CollectionColumns.insert(name, columns.isEmpty() ? QStringList{QStringLiteral("COLUMN_VALUE")} : columns);
    }
    if (context.CollectionColumns.isEmpty())
        return;
    // FUNCTION name [(parameters)] RETURN type: the word after the first RETURN outside brackets.
    RunCatalogSql(database, "SELECT name, source FROM \"ENGINE$PROCEDURES\" WHERE status = 'VALID'", {}, [&](sqlite3_stmt* row) {
        const TSqlTokens tokens = TokenizeSql(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 1))));
        const int at = FindTopLevelWord(tokens, 0, int(tokens.size()), {"RETURN"});
        if (at + 1 < tokens.size() && context.CollectionColumns.contains(tokens[at + 1].Name()))
            context.FunctionTypes.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))), tokens[at + 1].Name());
    });
}
