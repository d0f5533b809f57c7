// The value of a PL/SQL collection variable: an associative array, a nested table or a VARRAY,
// with the collection methods and the errors Oracle raises for them. Elements are scalars or
// records (a record element keeps its fields by name).
#pragma once

#include "engine/EngineValue.h"
#include "engine/plsql/PlsqlSyntax.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>

struct TPlsqlElement
{
    TEngineValue Value;
    QHash<QString, TEngineValue> Fields; // a record element's
};

class TPlsqlCollection
{
public:
    TPlsqlTypeDefinition::TKind Kind = TPlsqlTypeDefinition::Nested;
    QString TypeName;             // the TYPE it was declared with
    TPlsqlType ElementType;       // a scalar element's type
    QStringList Fields;           // a record element's fields in order; empty for scalars
    QHash<QString, TPlsqlType> FieldTypes;
    bool IndexByText = false;
    int KeyLength = 0;
    qint64 Limit = 0;             // a VARRAY's
    // A nested table or VARRAY is atomically null until a constructor, an assignment or a
    // BULK COLLECT gives it a value; an associative array never is.
    bool IsNull = true;

    bool IsRecord() const { return !Fields.isEmpty(); }
    // Empty and not null, as the constructor without arguments makes it.
    void Initialise();
    void MakeNull();
    // The element after the last slot (constructor, BULK COLLECT).
    void Append(const TPlsqlElement& element);

    // Methods; each fails with ORA-06531 on a null collection except Exists.
    qint64 Count() const;
    TEngineValue First() const;
    TEngineValue Last() const;
    TEngineValue Next(const TEngineValue& key) const;
    TEngineValue Prior(const TEngineValue& key) const;
    TEngineValue LimitValue() const;
    bool Exists(const TEngineValue& key) const;
    void DeleteAll();
    void Delete(const TEngineValue& low, const TEngineValue& high);
    void Extend(qint64 count, const TEngineValue* copyOf);
    void Trim(qint64 count);

    // The element a subscript names, for reading: ORA-01403 when it does not exist.
    const TPlsqlElement& Element(const TEngineValue& key) const;
    // For writing: an associative array makes it; a nested table or VARRAY needs its slot.
    TPlsqlElement& Slot(const TEngineValue& key);
    // The keys in order, as FORALL INDICES OF walks them.
    QList<TEngineValue> Keys() const;

private:
    void CheckNotNull() const;
    qint64 NumberKey(const TEngineValue& key) const;
    QString TextKey(const TEngineValue& key) const;
    // A nested table's or VARRAY's subscript: ORA-06532 outside 1..limit, ORA-06533 past the slots.
    qint64 SlotIndex(const TEngineValue& key) const;

    std::map<qint64, TPlsqlElement> Numbered;
    std::map<QString, TPlsqlElement> Named; // INDEX BY VARCHAR2
    qint64 Size = 0; // a nested table's or VARRAY's slots: deleted elements keep theirs
};
