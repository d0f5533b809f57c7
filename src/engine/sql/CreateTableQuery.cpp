// CREATE TABLE ... AS query: its query through the query front end and the generator, as any
// query.
#include "engine/sql/CreateTableQuery.h"

#include "engine/sql/QueryFrontEnd.h"
#include "engine/sql/SqlExpression.h"

namespace {

bool StartsQuery(const TSqlTokens& tokens, int i)
{
    return i < tokens.size()
           && (tokens[i].IsWord(QLatin1StringView("SELECT")) || tokens[i].IsWord(QLatin1StringView("WITH")) || tokens[i].IsOperator(QLatin1StringView("(")));
}

// The token index of the table's name after CREATE [GLOBAL TEMPORARY] TABLE [schema.], or -1.
int TableNameAt(const TSqlTokens& tokens)
{
    if (tokens.isEmpty() || !tokens[0].IsWord(QLatin1StringView("CREATE")))
        return -1;
    int i = 1;
    if (i + 1 < tokens.size() && tokens[i].IsWord(QLatin1StringView("GLOBAL")) && tokens[i + 1].IsWord(QLatin1StringView("TEMPORARY")))
        i += 2;
    if (i >= tokens.size() || !tokens[i].IsWord(QLatin1StringView("TABLE")))
        return -1;
    ++i;
    if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")))
        i += 2; // the file holds one schema
    if (i >= tokens.size() || (tokens[i].Kind != TSqlTokenKind::Word && tokens[i].Kind != TSqlTokenKind::QuotedName))
        return -1;
    return i;
}

} // namespace

int CreateTableQueryStart(const TSqlTokens& tokens)
{
    const int name = TableNameAt(tokens);
    if (name < 0)
        return -1;
    for (int i = name + 1; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (t.IsWord(QLatin1StringView("AS")))
            return StartsQuery(tokens, i + 1) ? i + 1 : -1;
        if (t.IsOperator(QLatin1StringView("(")) && i > name + 1)
            i = MatchingClose(tokens, i);
        else if (t.Kind == TSqlTokenKind::Operator || t.Kind == TSqlTokenKind::Bind)
            return -1;
    }
    return -1;
}

TGeneratedSql TranslateCreateTableQuery(const TSqlTokens& tokens, int queryStart, const TRewriteContext& context)
{
    TSqlTokens query = tokens.mid(queryStart);
    const std::optional<TResolvedQuery> resolved = ResolveQueryTokens(query, context);
    std::optional<TGeneratedSql> generated;
    if (resolved && resolved->Tree)
        generated = GenerateQuery(*resolved->Tree, query, resolved->Resolution, context);
    if (!generated)
        throw TResolveError{3001, QStringLiteral("unimplemented feature"), tokens[queryStart].Offset};
    const TSqlToken& name = tokens[TableNameAt(tokens)];
    TGeneratedSql result;
    result.Positions = {{0, tokens[0].Offset}};
    result.Sql = QStringLiteral("CREATE TABLE ");
    result.Positions.append({int(result.Sql.size()), name.Offset});
    result.Sql += name.Text + QStringLiteral(" AS ");
    for (const auto& [sqlPosition, original] : generated->Positions)
        result.Positions.append({sqlPosition + int(result.Sql.size()), original});
    result.Sql += generated->Sql;
    return result;
}
