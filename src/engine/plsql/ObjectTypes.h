// Schema-level types: CREATE TYPE ... AS OBJECT, AS TABLE OF and AS VARRAY, CREATE TYPE BODY and
// DROP TYPE. They are kept beside the packages in the package catalog (types TYPE and TYPE BODY),
// so the object, source and error views list them as they list packages. PL/SQL sees an object
// type as a record type and a collection type as its own TABLE or VARRAY declaration.
#pragma once

#include "engine/EngineValue.h"
#include "engine/plsql/PlsqlSyntax.h"

#include <QJsonValue>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TEngineDatabase;

// An attribute of an object type or the element of a collection type, as the dictionary shows it.
struct TSchemaTypeItem
{
    QString Name;     // attributes only
    QString TypeName; // NUMBER, VARCHAR2, DATE, or a schema type's name
    QString Text;     // the type as written: VARCHAR2(30), NUMBER(8,2)
    int Length = -1;  // text types
    int Precision = -1;
    int Scale = -1;
};

struct TSchemaTypeMethod
{
    QString Name;
    QString Kind; // MEMBER, STATIC, CONSTRUCTOR, MAP or ORDER
    bool IsFunction = false;
    int Parameters = 0; // SELF included for MEMBER methods, as USER_TYPE_METHODS counts them
    int Results = 0;
};

struct TSchemaType
{
    enum TKind { Object, Nested, Varray };
    QString Name;
    TKind Kind = Object;
    QString Supertype; // UNDER supertype
    bool Final = true;
    bool Instantiable = true;
    QList<TSchemaTypeItem> Attributes; // the supertype's first
    QList<TSchemaTypeMethod> Methods;
    TSchemaTypeItem Element;
    qint64 Limit = 0;
    // The PL/SQL declaration the type stands for: TYPE name IS RECORD (...) | TABLE OF ... |
    // VARRAY(n) OF ...
    QString PlsqlDeclaration() const;
};

// CREATE [OR REPLACE] TYPE ... and CREATE TYPE BODY ...; a type that does not compile is stored
// INVALID and reported with ORA-24344, as a package is.
void CreateSchemaType(TEngineDatabase& database, const QString& text);
// DROP TYPE name [FORCE] (ORA-02303 when a type or a table still uses it, unless FORCE) and
// DROP TYPE BODY name.
void DropSchemaType(TEngineDatabase& database, const QString& name, bool bodyOnly, bool force);

// The valid type of that name (upper-case); null when there is none.
std::shared_ptr<const TSchemaType> FindSchemaType(TEngineDatabase& database, const QString& name);
// The type's body as a package whose members are its methods (ObjectTypeBodies.cpp): a MEMBER
// method takes SELF first, IN for a function and IN OUT for a procedure, and a constructor is a
// procedure of SELF IN OUT. Null when the type has no body.
struct TPlsqlPackageState;
std::shared_ptr<TPlsqlPackageState> TypeBodyState(TEngineDatabase& database, const TSchemaType& type);
// Whether a valid object type has a method of that name (upper-case).
bool IsObjectMethodName(TEngineDatabase& database, const QString& name);
// The PL/SQL definition of the schema type of that name; null when there is none.
std::shared_ptr<const TPlsqlTypeDefinition> SchemaTypeDefinition(TEngineDatabase& database, const QString& name);
// A built-in type's name (NUMBER, VARCHAR2, ...), as against a schema type's.
bool IsScalarTypeName(const QString& name);
// The type a CREATE TYPE text declares; throws ORA-06550 for a text that does not compile.
TSchemaType ParseSchemaType(const QString& text);

// What SQL's translation needs of the schema types (TRewriteContext): the columns of each
// collection type's elements, each object type's attributes, and the collection type each valid
// stored function returns. Made again whenever the schema changes.
struct TRewriteContext;
void ReadTypeShapes(TEngineDatabase& database, TRewriteContext& context);

// The dictionary views of types (USER_TYPES, USER_TYPE_ATTRS, USER_TYPE_METHODS, USER_COLL_TYPES
// and their ALL_ forms), for this connection; and the SQL functions they read.
void InstallTypeDictionary(TEngineDatabase& database);
QStringList TypeDictionaryViewNames();
struct sqlite3;
void RegisterTypeFunctions(sqlite3* db, TEngineDatabase* database);
// SQL has just met name(...) as an unknown function: registers the constructor when name is a
// schema type. A collection's value in SQL is a JSON array of its elements, an object's a JSON
// object of its attributes.
bool RegisterTypeConstructor(TEngineDatabase& database, const QString& name);
// An element's or attribute's value in that JSON, and back: numbers stay numbers, dates are their
// stored text.
QJsonValue JsonOfValue(const TEngineValue& value);
TEngineValue ValueOfJson(const QJsonValue& value);
