// Named constraints: PRIMARY KEY, UNIQUE, FOREIGN KEY and CHECK (NOT NULL is a CHECK of the form
// "COL" IS NOT NULL, as in Oracle's dictionary). The catalog ENGINE$CONSTRAINTS holds them;
// a primary or unique key is a unique index of the constraint's name, the other kinds are
// checked by the table's program (catalog/TableProgram).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TEngineDatabase;

struct TConstraint
{
    QString Name;          // upper-case
    QString Table;         // Oracle name of the table
    QChar Type = u'C';     // P, U, R or C
    QStringList Columns;   // Oracle names, in key order
    QString Condition;     // CHECK: the condition as written
    QString Referenced;    // R: the name of the referenced primary or unique key
    QString DeleteRule = QStringLiteral("NO ACTION"); // R: NO ACTION, CASCADE or SET NULL
    bool Enabled = true;
    bool Generated = false; // a SYS_C name the engine chose

    // The column of a NOT NULL constraint; empty for any other.
    QString NotNullColumn() const;
};

// The condition of a NOT NULL constraint on column.
QString NotNullCondition(const QString& column);
// The column a CHECK condition "column IS JSON [...]" holds to JSON, as Oracle names it; empty
// for any other condition.
QString JsonCheckedColumn(const QString& condition);

QList<TConstraint> TableConstraints(TEngineDatabase& database, const QString& table);
// Foreign keys whose referenced key belongs to table.
QList<TConstraint> ReferencingConstraints(TEngineDatabase& database, const QString& table);
bool FindConstraint(TEngineDatabase& database, const QString& name, TConstraint& constraint);
// The table a key constraint belongs to; empty when unknown.
QString ConstraintTable(TEngineDatabase& database, const QString& name);
// A fresh SYS_Cnnnnnnn name.
QString SystemConstraintName(TEngineDatabase& database);

// Checks the constraint against the table's rows (when enabled), stores it and builds its index.
// A foreign key names its referenced table in Referenced until stored: the key is looked up here.
// Throws TEngineError with Oracle's code. The caller rebuilds the table programs.
void AddConstraint(TEngineDatabase& database, TConstraint constraint, const QStringList& referencedColumns = {});
// cascade drops the foreign keys that reference a key; without it they fail the drop (ORA-02273).
void DropConstraint(TEngineDatabase& database, const QString& name, bool cascade);
void SetConstraintEnabled(TEngineDatabase& database, const QString& name, bool enabled);
void RenameConstraint(TEngineDatabase& database, const QString& name, const QString& newName);
// Forgets the constraints of a dropped table; its foreign keys from other tables must be gone.
void ForgetTableConstraints(TEngineDatabase& database, const QString& table);
