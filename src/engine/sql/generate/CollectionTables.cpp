// The columns TABLE(collection) gives, from the collection's type, and the rows CAST(MULTISET())
// gathers into one.
#include "engine/sql/generate/CollectionTables.h"

#include "engine/sql/resolve/SqlResolver.h"

namespace {

QString QuotedColumn(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// The schema collection type the expression is of; empty when it does not say.
QString CollectionType(const TExpr& e, const TSqlTokens& tokens, const TRewriteContext& context)
{
    if (e.Kind != TExprKind::Call || e.Parts.size() != 1)
        return QString();
    const QString& name = e.Parts[0];
    if (name == QLatin1String("CAST") && !e.Quoted[0] && e.Args.size() == 2) {
        const TExpr& type = e.Args[1];
        return type.End == type.Begin + 1 ? tokens[type.Begin].Name() : QString();
    }
    if (context.CollectionColumns.contains(name))
        return name;
    return context.FunctionTypes.value(name);
}

} // namespace

QString CollectionTableColumns(const TExpr& collection, const TSqlTokens& tokens, const TRewriteContext& context, int offset)
{
    if (context.CollectionColumns.isEmpty())
        throw TResolveError{22905, QStringLiteral("cannot access rows from a non-nested table item"), offset};
    const QStringList columns = context.CollectionColumns.value(CollectionType(collection, tokens, context), {QStringLiteral("COLUMN_VALUE")});
    if (columns == QStringList{QStringLiteral("COLUMN_VALUE")})
        return QStringLiteral("value AS COLUMN_VALUE");
    QStringList selected;
    for (const QString& column : columns)
        selected << QStringLiteral("json_extract(value, '$.%1') AS %2").arg(column, QuotedColumn(column));
    return selected.join(QLatin1String(", "));
}

TMultisetText MultisetText(const QString& type, const QString& rows, const TRewriteContext& context, int offset)
{
    const auto columns = context.CollectionColumns.constFind(type);
    if (columns == context.CollectionColumns.constEnd())
        throw TResolveError{22907, QStringLiteral("invalid CAST to a type that is not a nested table or VARRAY"), offset};
    QStringList quoted;
    QStringList pairs;
    for (const QString& column : *columns) {
        quoted << QuotedColumn(column);
        pairs << QStringLiteral("'%1', %2").arg(column, QuotedColumn(column));
    }
    // A collection of scalars holds the values themselves, one of objects their attributes.
    const QString element = *columns == QStringList{QStringLiteral("COLUMN_VALUE")} ? quoted.front()
                                                                                 : QStringLiteral("json_object(%1)").arg(pairs.join(QLatin1String(", ")));
    return {QStringLiteral("(WITH %1(%2) AS (").arg(rows, quoted.join(QLatin1String(", "))),
            QStringLiteral(") SELECT json_group_array(%1) FROM %2)").arg(element, rows)};
}
