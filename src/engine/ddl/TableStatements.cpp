// Table DDL over SQLite: the table itself holds columns, types and defaults; constraints,
// identities and triggers live in the catalog and the table's program.
#include "engine/ddl/TableStatements.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/Constraints.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/catalog/Sequences.h"
#include "engine/ddl/TableDefinition.h"
#include "engine/ddl/TableProgram.h"
#include "engine/ddl/Triggers.h"

#include <sqlite3.h>

namespace {

void Exec(TEngineDatabase& database, const QString& sql)
{
    CatalogExec(database, sql.toUtf8().constData(), {});
}

// The index of that Oracle name as SQLite's schema has it; ORA-01418 when there is none.
QString ExistingIndex(TEngineDatabase& database, const QString& name)
{
    const QString schemaName = SchemaName(database, name, "index");
    if (schemaName.isEmpty() || schemaName.startsWith(QLatin1String("sqlite_")))
        throw TEngineError::Oracle(1418, QStringLiteral("specified index does not exist"));
    return schemaName;
}

QString ExistingTable(TEngineDatabase& database, const QString& table)
{
    const QString schemaTable = SchemaName(database, table, "table");
    if (schemaTable.isEmpty())
        throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
    return schemaTable;
}

QString ColumnSql(TEngineDatabase& database, const TColumnDefinition& column)
{
    QString sql = column.Written + u' ' + column.Type;
    if (!column.Default.isEmpty())
        sql += QLatin1String(" DEFAULT (") + database.TranslateExpression(column.Default) + u')';
    return sql;
}

// The identity's sequence, named as Oracle names them.
void CreateIdentity(TEngineDatabase& database, const QString& table, const TColumnDefinition& column)
{
    const QString number = CatalogColumn(database, "SELECT count(*) + 1 FROM \"ENGINE$IDENTITIES\"", {}).value(0);
    QString sequence = QStringLiteral("ISEQ$$_%1").arg(number);
    while (ObjectExists(database, sequence) || !CatalogColumn(database, "SELECT 1 FROM \"ENGINE$SEQUENCES\" WHERE name = ?1", {sequence}).isEmpty())
        sequence += u'0';
    CreateSequence(database, sequence, TokenizeSql(QStringLiteral("CREATE SEQUENCE x ") + column.Identity.Options));
    CatalogExec(database, "INSERT OR REPLACE INTO \"ENGINE$IDENTITIES\" VALUES (?1, ?2, ?3, ?4, ?5)",
                {table, column.Name, column.Identity.Generation, column.Identity.OnNull ? QStringLiteral("1") : QStringLiteral("0"), sequence});
}

void DropIdentities(TEngineDatabase& database, const QString& table, const QString& column = QString())
{
    const QStringList sequences = CatalogColumn(database, "SELECT sequence_name FROM \"ENGINE$IDENTITIES\" WHERE table_name = ?1"
                                                          " AND (?2 = '' OR column_name = ?2)", {table, column});
    for (const QString& sequence : sequences)
        DropSequence(database, sequence);
    CatalogExec(database, "DELETE FROM \"ENGINE$IDENTITIES\" WHERE table_name = ?1 AND (?2 = '' OR column_name = ?2)", {table, column});
}

// Keys first, so that a foreign key of the same statement finds them.
void AddConstraints(TEngineDatabase& database, const QList<TConstraintDefinition>& constraints, QSet<QString>& touched)
{
    for (const char type : {'P', 'U', 'C', 'R'})
        for (const TConstraintDefinition& d : constraints)
            if (d.Constraint.Type == QLatin1Char(type)) {
                if (type == 'R')
                    touched.insert(d.Constraint.Referenced);
                AddConstraint(database, d.Constraint, d.ReferencedColumns);
            }
}

void RebuildPrograms(TEngineDatabase& database, const QSet<QString>& tables)
{
    for (const QString& table : tables)
        RebuildTableProgram(database, table);
}

// A copy of the table with new declared types or defaults, in place of the old one: rows and
// indexes are kept, the program is rebuilt from the catalog.
void RebuildTable(TEngineDatabase& database, const QString& table, const QHash<QString, QString>& types,
                  const QHash<QString, QString>& defaults)
{
    const QString schemaTable = ExistingTable(database, table);
    QStringList columns;
    QStringList names;
    QStringList keys;
    RunCatalogSql(database, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, 'main') ORDER BY cid", {schemaTable},
                  [&](sqlite3_stmt* s) {
                      auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))); };
                      const QString name = text(0);
                      const QString key = name.toUpper();
                      QString sql = QuotedName(name) + u' ' + types.value(key, text(1));
                      if (sqlite3_column_int(s, 2))
                          sql += QLatin1String(" NOT NULL");
                      const QString value = defaults.contains(key) ? defaults.value(key) : text(3);
                      if (!value.isEmpty())
                          sql += QLatin1String(" DEFAULT (") + value + u')';
                      if (sqlite3_column_int(s, 4) > 0)
                          keys.append(QuotedName(name));
                      columns.append(sql);
                      names.append(QuotedName(name));
                  });
    if (!keys.isEmpty())
        columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1String(", "))));
    const QStringList indexes = CatalogColumn(database, "SELECT sql FROM main.sqlite_schema WHERE type = 'index' AND tbl_name = ?1"
                                                        " AND sql IS NOT NULL", {schemaTable});
    Exec(database, QStringLiteral("CREATE TABLE main.\"ENGINE$REBUILD\" (%1)").arg(columns.join(QLatin1String(", "))));
    Exec(database, QStringLiteral("INSERT INTO main.\"ENGINE$REBUILD\" SELECT %1 FROM main.%2").arg(names.join(QLatin1String(", ")), QuotedName(schemaTable)));
    Exec(database, QStringLiteral("DROP TABLE main.%1").arg(QuotedName(schemaTable)));
    Exec(database, QStringLiteral("PRAGMA legacy_alter_table = ON"));
    Exec(database, QStringLiteral("ALTER TABLE main.\"ENGINE$REBUILD\" RENAME TO %1").arg(QuotedName(schemaTable)));
    Exec(database, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    for (const QString& index : indexes)
        Exec(database, index);
}

void AddColumn(TEngineDatabase& database, TDdlReader& r, const QString& table, const QString& schemaTable, QSet<QString>& touched)
{
    TTableDefinition definition;
    definition.Name = table;
    const TColumnDefinition column = r.Column(definition);
    try {
        Exec(database, QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(QuotedName(schemaTable), ColumnSql(database, column)));
    } catch (const TEngineError& error) {
        // A default SQLite cannot add in place (SYSDATE, a sequence): the column comes without
        // it, takes its value on the rows there are, and the table is rebuilt with it.
        if (column.Default.isEmpty())
            throw;
        TColumnDefinition bare = column;
        bare.Default.clear();
        Exec(database, QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2").arg(QuotedName(schemaTable), ColumnSql(database, bare)));
        Exec(database, QStringLiteral("UPDATE main.%1 SET %2 = (%3)").arg(QuotedName(schemaTable), column.Written,
                                                                         database.TranslateExpression(column.Default)));
        RebuildTable(database, table, {}, {{column.Name.toUpper(), database.TranslateExpression(column.Default)}});
    }
    if (!column.Identity.Generation.isEmpty())
        CreateIdentity(database, table, column);
    AddConstraints(database, definition.Constraints, touched);
}

void ModifyColumn(TEngineDatabase& database, TDdlReader& r, const QString& table, QSet<QString>& touched)
{
    TTableDefinition definition;
    definition.Name = table;
    const TColumnDefinition column = r.Column(definition, false);
    const QString schemaColumn = CatalogColumn(database, "SELECT name FROM pragma_table_info(?1, 'main') WHERE upper(name) = ?2",
                                               {SchemaName(database, table, "table"), column.Name.toUpper()}).value(0);
    if (schemaColumn.isEmpty())
        throw TEngineError::Oracle(904, QStringLiteral("\"%1\": invalid identifier").arg(column.Name));
    QHash<QString, QString> types;
    QHash<QString, QString> defaults;
    if (!column.Type.isEmpty())
        types.insert(column.Name.toUpper(), column.Type);
    if (!column.Default.isEmpty())
        defaults.insert(column.Name.toUpper(), database.TranslateExpression(column.Default));
    if (!types.isEmpty() || !defaults.isEmpty())
        RebuildTable(database, table, types, defaults);
    if (column.ExplicitNull)
        for (const TConstraint& c : TableConstraints(database, table))
            if (c.NotNullColumn() == column.Name)
                DropConstraint(database, c.Name, false);
    if (!column.Identity.Generation.isEmpty())
        CreateIdentity(database, table, column);
    AddConstraints(database, definition.Constraints, touched);
}

bool StartsConstraint(const TDdlReader& r)
{
    return r.Word("CONSTRAINT") || r.Word("PRIMARY") || r.Word("UNIQUE") || r.Word("CHECK") || r.Word("FOREIGN");
}

// The name of the table's primary key, or of its unique key on columns.
QString KeyName(TEngineDatabase& database, const QString& table, QChar type, const QStringList& columns)
{
    for (const TConstraint& c : TableConstraints(database, table))
        if (c.Type == type && (type == u'P' || c.Columns == columns))
            return c.Name;
    throw TEngineError::Oracle(2441, QStringLiteral("Cannot drop nonexistent primary key"));
}

// The constraint an ENABLE, DISABLE or DROP names: CONSTRAINT name, PRIMARY KEY or UNIQUE (cols).
QString NamedConstraint(TEngineDatabase& database, TDdlReader& r, const QString& table)
{
    if (r.Accept("CONSTRAINT"))
        return r.Identifier();
    if (r.Accept("PRIMARY")) {
        r.Expect("KEY", 905, "missing keyword");
        return KeyName(database, table, u'P', {});
    }
    r.Expect("UNIQUE", 905, "missing keyword");
    return KeyName(database, table, u'U', r.NameList());
}

void DropColumns(TEngineDatabase& database, const QString& table, const QString& schemaTable, const QStringList& columns)
{
    for (const QString& column : columns) {
        for (const TConstraint& c : TableConstraints(database, table))
            if (c.Columns.contains(column))
                DropConstraint(database, c.Name, true);
        DropIdentities(database, table, column);
        CatalogExec(database, "DELETE FROM \"ENGINE$COMMENTS\" WHERE table_name = ?1 AND column_name = ?2", {table, column});
        Exec(database, QStringLiteral("ALTER TABLE main.%1 DROP COLUMN %2").arg(QuotedName(schemaTable), QuotedName(column)));
    }
}

void RenameInCatalog(TEngineDatabase& database, const QString& from, const QString& to)
{
    for (const char* sql : {"UPDATE \"ENGINE$CONSTRAINTS\" SET table_name = ?2 WHERE table_name = ?1",
                            "UPDATE \"ENGINE$TRIGGERS\" SET table_name = ?2 WHERE table_name = ?1",
                            "UPDATE \"ENGINE$IDENTITIES\" SET table_name = ?2 WHERE table_name = ?1",
                            "UPDATE \"ENGINE$COMMENTS\" SET table_name = ?2 WHERE table_name = ?1"})
        CatalogExec(database, sql, {from, to});
}

// The tables whose programs name table: itself, its parents and its children.
QSet<QString> RelatedTables(TEngineDatabase& database, const QString& table)
{
    QSet<QString> tables{table};
    for (const TConstraint& c : TableConstraints(database, table))
        if (c.Type == u'R')
            tables.insert(ConstraintTable(database, c.Referenced));
    for (const TConstraint& c : ReferencingConstraints(database, table))
        tables.insert(c.Table);
    return tables;
}

void DropProgram(TEngineDatabase& database, const QString& table)
{
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        Exec(database, QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(QuotedName(QStringLiteral("ENGINE$%1$%2").arg(QLatin1String(event), table))));
}

void Rename(TEngineDatabase& database, const QString& from, const QString& to, const QString& written)
{
    const QString schemaTable = ExistingTable(database, from);
    if (ObjectExists(database, to))
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    QSet<QString> related = RelatedTables(database, from);
    related.remove(from);
    related.insert(to);
    DropProgram(database, from); // the program's name carries the table's
    Exec(database, QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(QuotedName(schemaTable), written));
    RenameInCatalog(database, from, to);
    database.PlsqlSession().TriggerUnits.clear();
    RebuildPrograms(database, related);
}

} // namespace

void CreateTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 1);
    r.Accept("GLOBAL");
    r.Accept("TEMPORARY");
    r.Expect("TABLE", 900, "invalid SQL statement");
    TTableDefinition table;
    table.Name = r.ObjectName(&table.Written);
    const TDdlReader atName(text, tokens, r.Position() - 1);
    r.Columns(table);
    // What follows the columns is physical (TABLESPACE, STORAGE, ORGANIZATION, ON COMMIT, ...).
    while (!r.AtEnd())
        if (r.Accept("AS"))
            r.Fail(1773, QStringLiteral("may not specify column datatypes in this CREATE TABLE"));
        else
            r.Skip();
    if (ObjectExists(database, table.Name))
        atName.Fail(955, QStringLiteral("name is already used by an existing object"));
    QStringList columns;
    for (const TColumnDefinition& column : table.Columns)
        columns.append(ColumnSql(database, column));
    Exec(database, QStringLiteral("CREATE TABLE main.%1 (%2)").arg(table.Written, columns.join(QLatin1String(", "))));
    for (const TColumnDefinition& column : table.Columns)
        if (!column.Identity.Generation.isEmpty())
            CreateIdentity(database, table.Name, column);
    QSet<QString> touched{table.Name};
    AddConstraints(database, table.Constraints, touched);
    RebuildPrograms(database, touched);
}

void AlterTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 2);
    const QString table = r.ObjectName();
    const QString schemaTable = ExistingTable(database, table);
    QSet<QString> touched = RelatedTables(database, table);
    while (!r.AtEnd()) {
        if (r.Accept("ADD")) {
            const bool list = r.Operator("(");
            if (list)
                r.Next();
            auto addOne = [&] {
                if (StartsConstraint(r)) {
                    const TConstraintDefinition d = r.OutOfLineConstraint(table);
                    AddConstraints(database, {d}, touched);
                } else {
                    r.Accept("COLUMN");
                    AddColumn(database, r, table, schemaTable, touched);
                }
            };
            if (!list) {
                addOne();
                continue;
            }
            do
                addOne();
            while (r.Operator(",") && (r.Next(), true));
            r.ExpectOperator(")");
        } else if (r.Accept("MODIFY")) {
            if (r.Accept("CONSTRAINT")) {
                const QString name = r.Identifier();
                while (!r.AtEnd()) {
                    if (r.Accept("ENABLE"))
                        SetConstraintEnabled(database, name, true);
                    else if (r.Accept("DISABLE"))
                        SetConstraintEnabled(database, name, false);
                    else
                        r.Skip();
                }
            } else if (r.Operator("(")) {
                r.Next();
                do
                    ModifyColumn(database, r, table, touched);
                while (r.Operator(",") && (r.Next(), true));
                r.ExpectOperator(")");
            } else {
                ModifyColumn(database, r, table, touched);
            }
        } else if (r.Accept("DROP")) {
            if (r.Word("CONSTRAINT") || r.Word("PRIMARY") || r.Word("UNIQUE")) {
                const QString name = NamedConstraint(database, r, table);
                const bool cascade = r.Accept("CASCADE");
                for (const TConstraint& c : ReferencingConstraints(database, table))
                    touched.insert(c.Table);
                DropConstraint(database, name, cascade);
                if (r.Accept("KEEP") || r.Accept("DROP"))
                    r.Expect("INDEX", 905, "missing keyword");
            } else {
                QStringList columns;
                if (r.Operator("("))
                    columns = r.NameList();
                else {
                    r.Accept("COLUMN");
                    columns.append(r.Identifier());
                }
                if (r.Accept("CASCADE"))
                    r.Expect("CONSTRAINTS", 905, "missing keyword");
                DropColumns(database, table, schemaTable, columns);
            }
        } else if (r.Word("ENABLE") || r.Word("DISABLE")) {
            const bool enable = r.Accept("ENABLE") || !r.Accept("DISABLE");
            r.Accept("VALIDATE");
            r.Accept("NOVALIDATE");
            if (r.Accept("ALL")) {
                r.Expect("TRIGGERS", 905, "missing keyword");
                SetTableTriggersEnabled(database, table, enable);
            } else {
                SetConstraintEnabled(database, NamedConstraint(database, r, table), enable);
                r.Accept("CASCADE");
            }
        } else if (r.Accept("RENAME")) {
            if (r.Accept("CONSTRAINT")) {
                const QString name = r.Identifier();
                r.Expect("TO", 905, "missing keyword");
                RenameConstraint(database, name, r.Identifier());
            } else if (r.Accept("COLUMN")) {
                const QString column = r.Identifier();
                r.Expect("TO", 905, "missing keyword");
                QString written;
                const QString newName = r.Identifier(&written);
                Exec(database, QStringLiteral("ALTER TABLE main.%1 RENAME COLUMN %2 TO %3").arg(QuotedName(schemaTable), QuotedName(column), written));
                for (TConstraint& c : TableConstraints(database, table)) {
                    const int at = int(c.Columns.indexOf(column));
                    if (at >= 0) {
                        c.Columns[at] = newName;
                        if (!c.NotNullColumn().isEmpty() || c.Condition == NotNullCondition(column))
                            c.Condition = NotNullCondition(newName);
                        CatalogExec(database, "UPDATE \"ENGINE$CONSTRAINTS\" SET column_names = ?2, search_condition = ?3 WHERE constraint_name = ?1",
                                    {c.Name, c.Columns.join(u','), c.Condition});
                    }
                }
                CatalogExec(database, "UPDATE \"ENGINE$IDENTITIES\" SET column_name = ?3 WHERE table_name = ?1 AND column_name = ?2", {table, column, newName});
                CatalogExec(database, "UPDATE \"ENGINE$COMMENTS\" SET column_name = ?3 WHERE table_name = ?1 AND column_name = ?2", {table, column, newName});
                database.PlsqlSession().TriggerUnits.clear();
            } else {
                r.Expect("TO", 905, "missing keyword");
                QString written;
                const QString newName = r.Identifier(&written);
                Rename(database, table, newName, written);
                return;
            }
        } else {
            r.Skip(); // physical attributes: PCTFREE, LOGGING, MOVE, PARALLEL, STORAGE (...), ...
        }
    }
    RebuildPrograms(database, touched);
}

void DropTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 2);
    const QString table = r.ObjectName();
    const QString schemaTable = ExistingTable(database, table);
    bool cascade = false;
    while (!r.AtEnd()) {
        if (r.Accept("CASCADE"))
            cascade = true;
        else
            r.Skip(); // CONSTRAINTS, PURGE
    }
    QSet<QString> related = RelatedTables(database, table);
    for (const TConstraint& c : ReferencingConstraints(database, table)) {
        if (c.Table == table)
            continue;
        if (!cascade)
            throw TEngineError::Oracle(2449, QStringLiteral("unique/primary keys in table referenced by foreign keys"));
        DropConstraint(database, c.Name, true);
    }
    DropProgram(database, table);
    Exec(database, QStringLiteral("DROP TABLE main.%1").arg(QuotedName(schemaTable)));
    ForgetTableConstraints(database, table);
    ForgetTableTriggers(database, table);
    DropIdentities(database, table);
    CatalogExec(database, "DELETE FROM \"ENGINE$COMMENTS\" WHERE table_name = ?1", {table});
    related.remove(table);
    RebuildPrograms(database, related);
}

void RenameTable(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 1);
    const QString from = r.ObjectName();
    r.Expect("TO", 905, "missing keyword");
    QString written;
    const QString to = r.Identifier(&written);
    Rename(database, from, to, written);
}

void CreateIndex(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 1);
    const bool unique = r.Accept("UNIQUE");
    r.Accept("BITMAP");
    r.Expect("INDEX", 900, "invalid SQL statement");
    QString written;
    const QString name = r.ObjectName(&written);
    r.Expect("ON", 969, "missing ON keyword");
    const QString schemaTable = ExistingTable(database, r.ObjectName());
    const QString columns = database.TranslateExpression(r.Parenthesised());
    // The rest is physical: TABLESPACE, COMPRESS, LOGGING, ONLINE, ...
    if (ObjectExists(database, name))
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    try {
        Exec(database, QStringLiteral("CREATE %1INDEX main.%2 ON %3 (%4)")
                           .arg(unique ? QStringLiteral("UNIQUE ") : QString(), written, QuotedName(schemaTable), columns));
    } catch (const TEngineError& error) {
        if (error.Code == 1)
            throw TEngineError::Oracle(1452, QStringLiteral("cannot CREATE UNIQUE INDEX; duplicate keys found"));
        throw;
    }
}

void DropIndex(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 2);
    const QString name = r.ObjectName();
    // ONLINE and FORCE change nothing here.
    const QString schemaName = ExistingIndex(database, name);
    if (!ConstraintTable(database, name).isEmpty())
        throw TEngineError::Oracle(2429, QStringLiteral("cannot drop index used for enforcement of unique/primary key"));
    Exec(database, QStringLiteral("DROP INDEX main.%1").arg(QuotedName(schemaName)));
}

void AlterIndex(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 2);
    const QString index = ExistingIndex(database, r.ObjectName());
    if (r.Accept("REBUILD")) {
        // ONLINE, TABLESPACE and the like are physical.
        Exec(database, QStringLiteral("REINDEX main.%1").arg(QuotedName(index)));
        return;
    }
    // VISIBLE, INVISIBLE, LOGGING, NOLOGGING, PARALLEL and the like change nothing here.
    static const char* const physical[] = {"VISIBLE", "INVISIBLE", "LOGGING", "NOLOGGING", "PARALLEL", "NOPARALLEL",
                                           "COMPILE", "MONITORING", "NOMONITORING"};
    for (const char* word : physical)
        if (r.Accept(word))
            return;
    r.Fail(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
}

void Analyze(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 1);
    const bool table = r.Accept("TABLE");
    if (!table)
        r.Expect("INDEX", 900, "invalid SQL statement");
    const QString name = r.ObjectName();
    const QString schemaName = table ? ExistingTable(database, name) : ExistingIndex(database, name);
    // COMPUTE, ESTIMATE and DELETE STATISTICS, VALIDATE STRUCTURE: SQLite's statistics are
    // gathered for each, its ANALYZE being the one thing here that has their meaning.
    Exec(database, QStringLiteral("ANALYZE main.%1").arg(QuotedName(schemaName)));
}
