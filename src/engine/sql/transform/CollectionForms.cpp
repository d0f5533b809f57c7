// CAST(MULTISET()) and an object column's attribute, as token edits before the statement is
// parsed (TABLE(collection) and CAST to a schema type are the generator's, generate/CollectionTables).
#include "engine/sql/transform/CollectionForms.h"

#include "engine/sql/SqlExpression.h"
#include "engine/sql/resolve/SqlResolver.h"

namespace {

bool IsName(const TSqlToken& token)
{
    return token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName;
}

// The ")" closing the "(" at open; tokens.size() when none.
int Closing(const TSqlTokens& tokens, int open)
{
    int depth = 0;
    for (int k = open; k < tokens.size(); ++k) {
        depth += tokens[k].IsOperator(QLatin1StringView("(")) ? 1 : tokens[k].IsOperator(QLatin1StringView(")")) ? -1 : 0;
        if (depth == 0)
            return k;
    }
    return int(tokens.size());
}

// CAST ( ... AS type ) at k: the index of AS at the cast's own depth and the closing bracket.
bool SplitCast(const TSqlTokens& tokens, int k, int& as, int& close)
{
    if (!(k + 1 < tokens.size() && tokens[k].IsWord(QLatin1StringView("CAST")) && tokens[k + 1].IsOperator(QLatin1StringView("("))))
        return false;
    close = Closing(tokens, k + 1);
    if (close >= tokens.size())
        return false;
    as = FindTopLevelWord(tokens, k + 2, close, {"AS"});
    return as + 2 == close && IsName(tokens[as + 1]);
}

void Replace(TSqlTokens& tokens, int begin, int end, const TSqlTokens& with)
{
    tokens.remove(begin, end - begin);
    for (int k = int(with.size()) - 1; k >= 0; --k)
        tokens.insert(begin, with[k]);
}

QString Quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// Tokens [begin, end) are a whole item of the statement's outermost select list.
bool IsWholeSelectItem(const TSqlTokens& tokens, int begin, int end)
{
    int depth = 0;
    for (int i = 0; i < begin; ++i)
        depth += tokens[i].IsOperator(QLatin1StringView("(")) ? 1 : tokens[i].IsOperator(QLatin1StringView(")")) ? -1 : 0;
    if (depth != 0 || begin == 0)
        return false;
    const TSqlToken& before = tokens[begin - 1];
    const bool starts = before.IsWord(QLatin1StringView("SELECT")) || before.IsWord(QLatin1StringView("DISTINCT")) || before.IsOperator(QLatin1StringView(","));
    const bool ends = end == tokens.size() || tokens[end].IsOperator(QLatin1StringView(",")) || tokens[end].IsWord(QLatin1StringView("FROM"))
                      || tokens[end].IsWord(QLatin1StringView("INTO"));
    return starts && ends && FindTopLevelWord(tokens, 0, begin, {"FROM"}) == begin;
}

// CAST ( MULTISET ( query ) AS type ): the rows of the query as one JSON array.
void RewriteMultisets(TSqlTokens& tokens, const TRewriteContext& context)
{
    int made = 0;
    for (int k = 0; k + 3 < tokens.size(); ++k) {
        int as = 0;
        int close = 0;
        if (!(SplitCast(tokens, k, as, close) && k + 3 < as && tokens[k + 2].IsWord(QLatin1StringView("MULTISET"))
              && tokens[k + 3].IsOperator(QLatin1StringView("(")) && Closing(tokens, k + 3) == as - 1))
            continue;
        const QString type = tokens[as + 1].Name();
        if (!context.CollectionColumns.contains(type))
            continue;
        const QStringList columns = context.CollectionColumns.value(type);
        QStringList quoted;
        QStringList pairs;
        for (const QString& column : columns) {
            quoted << Quoted(column);
            pairs << QStringLiteral("'%1', %2").arg(column, Quoted(column));
        }
        const QString element = columns == QStringList{QStringLiteral("COLUMN_VALUE")} ? quoted.front()
                                                                                    : QStringLiteral("json_object(%1)").arg(pairs.join(QLatin1String(", ")));
        const QString rows = QStringLiteral("\"ORA$MULTISET%1\"").arg(++made);
        const int offset = tokens[k].Offset;
        // A select item of its own keeps the heading its text gives.
        if (IsWholeSelectItem(tokens, k, close + 1)) {
            QString heading;
            for (int i = k; i <= close; ++i)
                heading += tokens[i].Kind == TSqlTokenKind::QuotedName ? tokens[i].Text : tokens[i].Text.toUpper();
            tokens.insert(close + 1, MakeQuotedName(heading, offset));
            tokens.insert(close + 1, MakeWord(QStringLiteral("AS"), offset));
        }
        // The CAST stays, telling TABLE() the type; RewriteSchemaCasts takes it away.
        TSqlTokens with = GeneratedTokens(QStringLiteral("(WITH %1(%2) AS (").arg(rows, quoted.join(QLatin1String(", "))), offset);
        with += tokens.mid(k + 4, as - 1 - (k + 4));
        with += GeneratedTokens(QStringLiteral(") SELECT json_group_array(%1) FROM %2)").arg(element, rows), offset);
        Replace(tokens, k + 2, as, with);
    }
}

// The table that qualifier (a table's name or alias) stands for in the statement; empty when none.
QString QualifiedTable(const TSqlTokens& tokens, const QString& qualifier, const TRewriteContext& context)
{
    if (context.Tables.contains(qualifier))
        return qualifier;
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        if (!IsName(tokens[i]) || !context.Tables.contains(tokens[i].Name()))
            continue;
        const int alias = i + 1 < tokens.size() && tokens[i + 1].IsWord(QLatin1StringView("AS")) ? i + 2 : i + 1;
        if (alias < tokens.size() && IsName(tokens[alias]) && !IsReservedWord(tokens[alias]) && tokens[alias].Name() == qualifier)
            return tokens[i].Name();
    }
    return QString();
}

// alias.column.attribute of an object column: the attribute read from the column's JSON.
void RewriteAttributePaths(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int k = 0; k + 4 < tokens.size(); ++k) {
        if (!(IsName(tokens[k]) && tokens[k + 1].IsOperator(QLatin1StringView(".")) && IsName(tokens[k + 2])
              && tokens[k + 3].IsOperator(QLatin1StringView(".")) && IsName(tokens[k + 4])))
            continue;
        if (k > 0 && tokens[k - 1].IsOperator(QLatin1StringView(".")))
            continue;
        const QString table = QualifiedTable(tokens, tokens[k].Name(), context);
        QString type;
        for (const TSchemaColumn& column : context.Tables.value(table))
            if (column.Name == tokens[k + 2].Name())
                type = column.Declared.toUpper();
        const QString attribute = tokens[k + 4].Name();
        if (k + 5 < tokens.size() && tokens[k + 5].IsOperator(QLatin1StringView("("))) {
            // Methods run in PL/SQL only; SQL would otherwise fail with an unrelated syntax error.
            if (context.ObjectAttributes.contains(type))
                throw TResolveError{0, QStringLiteral("Tarnwick-020: a method call (%1.%2) in SQL is not supported by the embedded engine").arg(type, attribute), tokens[k + 4].Offset};
            continue;
        }
        if (!context.ObjectAttributes.value(type).contains(attribute))
            continue;
        const int offset = tokens[k].Offset;
        TSqlTokens with = GeneratedTokens(QStringLiteral("json_extract("), offset);
        with += tokens.mid(k, 3);
        with += GeneratedTokens(QStringLiteral(", '$.%1')").arg(attribute), offset);
        Replace(tokens, k, k + 5, with);
    }
}

} // namespace

void RewriteTypeFormsBeforeParse(TSqlTokens& tokens, const TRewriteContext& context)
{
    if (!context.CollectionColumns.isEmpty())
        RewriteMultisets(tokens, context);
    if (!context.ObjectAttributes.isEmpty())
        RewriteAttributePaths(tokens, context);
}

