// Catalog tables of constraints, triggers, views, identity columns and comments. Names are kept
// upper-case, as Oracle's dictionary shows them; the owner is whoever logs on.
#include "engine/catalog/SchemaCatalog.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/EngineDictionary.h"

#include <QRegularExpression>

#include <sqlite3.h>

QStringList CatalogColumn(TEngineDatabase& database, const char* sql, const QStringList& parameters)
{
    QStringList values;
    RunCatalogSql(database, sql, parameters, [&](sqlite3_stmt* statement) {
        values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    });
    return values;
}

void CatalogExec(TEngineDatabase& database, const char* sql, const QStringList& parameters)
{
    RunCatalogSql(database, sql, parameters);
}

void RecordCompileErrors(TEngineDatabase& database, const QString& name, const QString& type, const QString& failure)
{
    CatalogExec(database, "DELETE FROM \"ENGINE$ERRORS\" WHERE name = ?1 AND type = ?2", {name, type});
    if (failure.isEmpty())
        return;
    // "ORA-06550: line L, column C:\nPLS-nnnnn: text", or any other error at line 1.
    static const QRegularExpression placed(QStringLiteral("^ORA-06550: line (\\d+), column (\\d+):\n(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = placed.match(failure);
    const QString text = match.hasMatch() ? match.captured(3) : failure;
    static const QRegularExpression number(QStringLiteral("^(?:PL/SQL: )?[A-Z]+-(\\d+)"));
    CatalogExec(database, "INSERT INTO \"ENGINE$ERRORS\" VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6)",
                {name, type, match.hasMatch() ? match.captured(1) : QStringLiteral("1"),
                 match.hasMatch() ? match.captured(2) : QStringLiteral("1"), text,
                 QString::number(number.match(text).captured(1).toInt())});
}

QString QuotedName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString SchemaName(TEngineDatabase& database, const QString& oracleName, const char* type)
{
    const QStringList names = CatalogColumn(database, "SELECT name FROM main.sqlite_schema WHERE type = ?2 AND (name = ?1 OR upper(name) = ?1)",
                                            {oracleName, QString::fromLatin1(type)});
    if (names.contains(oracleName))
        return oracleName;
    return names.value(0);
}
