// Constraint catalog, validation of existing rows and the unique indexes of keys.
#include "engine/catalog/Constraints.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

const char* const SelectConstraints =
    "SELECT constraint_name, table_name, constraint_type, column_names, search_condition, r_constraint_name,"
    " delete_rule, status, generated FROM \"ENGINE$CONSTRAINTS\"";

QString Text(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

QList<TConstraint> Read(TEngineDatabase& database, const QString& where, const QStringList& parameters)
{
    QList<TConstraint> result;
    const QByteArray sql = (QLatin1String(SelectConstraints) + u' ' + where + QLatin1String(" ORDER BY position")).toUtf8();
    RunCatalogSql(database, sql.constData(), parameters, [&](sqlite3_stmt* s) {
        TConstraint c;
        c.Name = Text(s, 0);
        c.Table = Text(s, 1);
        c.Type = Text(s, 2).at(0);
        c.Columns = Text(s, 3).split(u',', Qt::SkipEmptyParts);
        c.Condition = Text(s, 4);
        c.Referenced = Text(s, 5);
        c.DeleteRule = Text(s, 6);
        c.Enabled = Text(s, 7) == QLatin1String("ENABLED");
        c.Generated = Text(s, 8) == QLatin1String("GENERATED NAME");
        result.append(c);
    });
    return result;
}

QString ColumnList(const QStringList& columns, const QString& alias = QString())
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted.append((alias.isEmpty() ? QString() : alias + u'.') + QuotedName(column));
    return quoted.join(QLatin1String(", "));
}

bool Any(TEngineDatabase& database, const QString& sql)
{
    return !CatalogColumn(database, sql.toUtf8().constData(), {}).isEmpty();
}

TEngineError CannotValidate(TEngineDatabase& database, int code, const TConstraint& c, const char* what)
{
    return TEngineError::Oracle(code, QStringLiteral("cannot %1 (%2.%3) - %4")
                                          .arg(code == 2296 ? "enable" : "validate", database.User(), c.Name, QLatin1String(what)));
}

QString AllNotNull(const QStringList& columns, const QString& alias)
{
    QStringList parts;
    for (const QString& column : columns)
        parts.append(alias + u'.' + QuotedName(column) + QLatin1String(" IS NOT NULL"));
    return parts.join(QLatin1String(" AND "));
}

// Rows that break the constraint make it fail as Oracle's ALTER TABLE does.
void Validate(TEngineDatabase& database, const TConstraint& c, const QString& table)
{
    if (c.Type == u'P' || c.Type == u'U') {
        if (c.Type == u'P' && Any(database, QStringLiteral("SELECT 1 FROM main.%1 t WHERE NOT (%2) LIMIT 1").arg(table, AllNotNull(c.Columns, "t"))))
            throw TEngineError::Oracle(1449, QStringLiteral("column contains NULL values; cannot alter to NOT NULL"));
        if (Any(database, QStringLiteral("SELECT 1 FROM main.%1 t WHERE %2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1")
                              .arg(table, AllNotNull(c.Columns, "t"), ColumnList(c.Columns, "t"))))
            throw c.Type == u'P' ? CannotValidate(database, 2437, c, "primary key violated")
                                 : CannotValidate(database, 2299, c, "duplicate keys found");
    } else if (c.Type == u'C') {
        const QString condition = database.TranslateExpression(c.Condition);
        if (Any(database, QStringLiteral("SELECT 1 FROM main.%1 WHERE NOT (%2) LIMIT 1").arg(table, condition)))
            throw c.NotNullColumn().isEmpty() ? CannotValidate(database, 2293, c, "check constraint violated")
                                              : CannotValidate(database, 2296, c, "null values found");
    } else if (c.Type == u'R') {
        TConstraint key;
        FindConstraint(database, c.Referenced, key);
        const QString parent = QuotedName(SchemaName(database, key.Table, "table"));
        QStringList match;
        for (int i = 0; i < c.Columns.size(); ++i)
            match.append(QStringLiteral("p.%1 = c.%2").arg(QuotedName(key.Columns.value(i)), QuotedName(c.Columns[i])));
        if (Any(database, QStringLiteral("SELECT 1 FROM main.%1 c WHERE %2 AND NOT EXISTS (SELECT 1 FROM main.%3 p WHERE %4) LIMIT 1")
                              .arg(table, AllNotNull(c.Columns, "c"), parent, match.join(QLatin1String(" AND ")))))
            throw CannotValidate(database, 2298, c, "parent keys not found");
    }
}

void CreateKeyIndex(TEngineDatabase& database, const TConstraint& c, const QString& table)
{
    if (!SchemaName(database, c.Name, "index").isEmpty())
        return; // an index of that name exists already and serves the key
    const QByteArray sql = QStringLiteral("CREATE UNIQUE INDEX main.%1 ON %2 (%3)")
                               .arg(QuotedName(c.Name), table, ColumnList(c.Columns)).toUtf8();
    CatalogExec(database, sql.constData(), {});
}

void DropKeyIndex(TEngineDatabase& database, const QString& name)
{
    const QString index = SchemaName(database, name, "index");
    if (!index.isEmpty())
        CatalogExec(database, QStringLiteral("DROP INDEX main.%1").arg(QuotedName(index)).toUtf8().constData(), {});
}

// Makes the constraint's index and checks match its status.
void Enforce(TEngineDatabase& database, const TConstraint& c)
{
    const QString table = QuotedName(SchemaName(database, c.Table, "table"));
    if (c.Enabled)
        Validate(database, c, table);
    if (c.Type == u'P' || c.Type == u'U') {
        if (c.Enabled)
            CreateKeyIndex(database, c, table);
        else
            DropKeyIndex(database, c.Name);
    }
}

} // namespace

QString TConstraint::NotNullColumn() const
{
    return Type == u'C' && Columns.size() == 1 && Condition == NotNullCondition(Columns[0]) ? Columns[0] : QString();
}

QString NotNullCondition(const QString& column)
{
    return QuotedName(column) + QLatin1String(" IS NOT NULL");
}

QString JsonCheckedColumn(const QString& condition)
{
    static const QRegularExpression check(QStringLiteral(R"re(^\s*(?:"([^"]+)"|([A-Za-z][A-Za-z0-9_$#]*))\s+IS\s+JSON\b)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = check.match(condition);
    if (!match.hasMatch())
        return QString();
    return match.captured(1).isEmpty() ? match.captured(2).toUpper() : match.captured(1);
}

QList<TConstraint> TableConstraints(TEngineDatabase& database, const QString& table)
{
    return Read(database, QStringLiteral("WHERE table_name = ?1"), {table});
}

QList<TConstraint> ReferencingConstraints(TEngineDatabase& database, const QString& table)
{
    return Read(database, QStringLiteral("WHERE constraint_type = 'R' AND r_constraint_name IN (SELECT constraint_name"
                                         " FROM \"ENGINE$CONSTRAINTS\" WHERE table_name = ?1)"),
                {table});
}

bool FindConstraint(TEngineDatabase& database, const QString& name, TConstraint& constraint)
{
    const QList<TConstraint> found = Read(database, QStringLiteral("WHERE constraint_name = ?1"), {name});
    if (found.isEmpty())
        return false;
    constraint = found.front();
    return true;
}

QString ConstraintTable(TEngineDatabase& database, const QString& name)
{
    return CatalogColumn(database, "SELECT table_name FROM \"ENGINE$CONSTRAINTS\" WHERE constraint_name = ?1", {name}).value(0);
}

QString SystemConstraintName(TEngineDatabase& database)
{
    const QString last = CatalogColumn(database,
                                       "SELECT coalesce(max(CAST(substr(constraint_name, 6) AS INTEGER)), 0)"
                                       " FROM \"ENGINE$CONSTRAINTS\" WHERE constraint_name GLOB 'SYS_C[0-9]*'",
                                       {})
                             .value(0);
    return QStringLiteral("SYS_C%1").arg(last.toLongLong() + 1, 7, 10, QLatin1Char('0'));
}

void AddConstraint(TEngineDatabase& database, TConstraint c, const QStringList& referencedColumns)
{
    if (c.Name.isEmpty()) {
        c.Name = SystemConstraintName(database);
        c.Generated = true;
    }
    TConstraint existing;
    if (FindConstraint(database, c.Name, existing))
        throw TEngineError::Oracle(2264, QStringLiteral("name already used by an existing constraint"));
    const QList<TConstraint> own = TableConstraints(database, c.Table);
    if (c.Type == u'P')
        for (const TConstraint& other : own)
            if (other.Type == u'P')
                throw TEngineError::Oracle(2260, QStringLiteral("table can have only one primary key"));
    if (c.Type == u'P' || c.Type == u'U')
        for (const TConstraint& other : own)
            if ((other.Type == u'P' || other.Type == u'U') && other.Columns == c.Columns)
                throw TEngineError::Oracle(2261, QStringLiteral("such unique or primary key already exists in the table"));
    if (c.Type == u'R') {
        // The referenced table's primary key, or the unique key on the columns named.
        const QString parent = c.Referenced;
        if (SchemaName(database, parent, "table").isEmpty())
            throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
        QString key;
        for (const TConstraint& candidate : TableConstraints(database, parent))
            if ((candidate.Type == u'P' && (referencedColumns.isEmpty() || candidate.Columns == referencedColumns))
                || (candidate.Type == u'U' && candidate.Columns == referencedColumns))
                if (key.isEmpty() || candidate.Type == u'P')
                    key = candidate.Name;
        if (key.isEmpty() && parent == c.Table && c.Type == u'R')
            for (const TConstraint& candidate : own)
                if (candidate.Type == u'P' && (referencedColumns.isEmpty() || candidate.Columns == referencedColumns))
                    key = candidate.Name;
        if (key.isEmpty())
            throw TEngineError::Oracle(referencedColumns.isEmpty() ? 2268 : 2270,
                                       referencedColumns.isEmpty() ? QStringLiteral("referenced table does not have a primary key")
                                                                   : QStringLiteral("no matching unique or primary key for this column-list"));
        TConstraint keyConstraint;
        FindConstraint(database, key, keyConstraint);
        if (keyConstraint.Columns.size() != c.Columns.size())
            throw TEngineError::Oracle(2256, QStringLiteral("number of referencing columns must match referenced columns"));
        c.Referenced = key;
    }
    Enforce(database, c);
    const QString position = CatalogColumn(database, "SELECT coalesce(max(position), 0) + 1 FROM \"ENGINE$CONSTRAINTS\"", {}).value(0);
    CatalogExec(database, "INSERT INTO \"ENGINE$CONSTRAINTS\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                {c.Name, c.Table, QString(c.Type), c.Columns.join(u','), c.Condition, c.Referenced,
                 c.Type == u'R' ? c.DeleteRule : QString(), c.Enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"),
                 c.Generated ? QStringLiteral("GENERATED NAME") : QStringLiteral("USER NAME"), position});
}

void DropConstraint(TEngineDatabase& database, const QString& name, bool cascade)
{
    TConstraint c;
    if (!FindConstraint(database, name, c))
        throw TEngineError::Oracle(2443, QStringLiteral("Cannot drop constraint  - nonexistent constraint"));
    const QStringList children = CatalogColumn(database, "SELECT constraint_name FROM \"ENGINE$CONSTRAINTS\""
                                                         " WHERE r_constraint_name = ?1", {name});
    if (!children.isEmpty() && !cascade)
        throw TEngineError::Oracle(2273, QStringLiteral("this unique/primary key is referenced by some foreign keys"));
    CatalogExec(database, "DELETE FROM \"ENGINE$CONSTRAINTS\" WHERE r_constraint_name = ?1 OR constraint_name = ?1", {name});
    if (c.Type == u'P' || c.Type == u'U')
        DropKeyIndex(database, name);
}

void SetConstraintEnabled(TEngineDatabase& database, const QString& name, bool enabled)
{
    TConstraint c;
    if (!FindConstraint(database, name, c))
        throw TEngineError::Oracle(2430, QStringLiteral("cannot enable constraint (%1) - no such constraint").arg(name));
    if (c.Enabled == enabled)
        return;
    if (!enabled && (c.Type == u'P' || c.Type == u'U')
        && !CatalogColumn(database, "SELECT 1 FROM \"ENGINE$CONSTRAINTS\" WHERE r_constraint_name = ?1 AND status = 'ENABLED'", {name}).isEmpty())
        throw TEngineError::Oracle(2297, QStringLiteral("cannot disable constraint (%1.%2) - dependencies exist").arg(database.User(), name));
    c.Enabled = enabled;
    Enforce(database, c);
    CatalogExec(database, "UPDATE \"ENGINE$CONSTRAINTS\" SET status = ?2 WHERE constraint_name = ?1",
                {name, enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")});
}

void RenameConstraint(TEngineDatabase& database, const QString& name, const QString& newName)
{
    TConstraint c;
    if (!FindConstraint(database, name, c))
        throw TEngineError::Oracle(2250, QStringLiteral("missing or invalid constraint name"));
    TConstraint other;
    if (FindConstraint(database, newName, other))
        throw TEngineError::Oracle(2264, QStringLiteral("name already used by an existing constraint"));
    CatalogExec(database, "UPDATE \"ENGINE$CONSTRAINTS\" SET constraint_name = ?2, generated = 'USER NAME' WHERE constraint_name = ?1",
                {name, newName});
    CatalogExec(database, "UPDATE \"ENGINE$CONSTRAINTS\" SET r_constraint_name = ?2 WHERE r_constraint_name = ?1", {name, newName});
    if ((c.Type == u'P' || c.Type == u'U') && c.Enabled) {
        DropKeyIndex(database, name);
        c.Name = newName;
        CreateKeyIndex(database, c, QuotedName(SchemaName(database, c.Table, "table")));
    }
}

void ForgetTableConstraints(TEngineDatabase& database, const QString& table)
{
    CatalogExec(database, "DELETE FROM \"ENGINE$CONSTRAINTS\" WHERE table_name = ?1", {table});
}
