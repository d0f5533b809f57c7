// The reader of a recursive WITH query's SEARCH and CYCLE clauses.
#include "engine/sql/parse/RecursiveWithParser.h"

#include "engine/sql/parse/SqlParser.h"
#include "engine/sql/parse/TokenCursor.h"

namespace {

class TRecursiveClauseReader : private TTokenCursor
{
public:
    TRecursiveClauseReader(const TSqlTokens& tokens, int& position)
        : TTokenCursor(tokens, position)
    {
    }

    using TTokenCursor::TakeWord;
    void ExpectWord(const char* word)
    {
        if (!TakeWord(word))
            Fail(905, "missing keyword");
    }
    QString Name()
    {
        if (P >= T.size() || (T[P].Kind != TSqlTokenKind::QuotedName && (T[P].Kind != TSqlTokenKind::Word || IsOracleReservedWord(T[P]))))
            Fail(904, "invalid identifier");
        return T[P++].Name();
    }
    // The one-character string a cycle mark takes: its token.
    int MarkValue()
    {
        if (P >= T.size() || T[P].Kind != TSqlTokenKind::String)
            Fail(905, "missing keyword");
        return P++;
    }
    [[noreturn]] void Fail(int code, const char* text) const
    {
        throw TParseFailure{QString(), OffsetHere(), code, QLatin1StringView(text)};
    }
};

} // namespace

void ReadRecursiveWithClauses(const TSqlTokens& tokens, int& position, TWithQuery& query,
                              const std::function<std::vector<TOrderItem>()>& orderItems)
{
    TRecursiveClauseReader reader(tokens, position);
    if (reader.TakeWord("SEARCH")) {
        auto search = std::make_shared<TRecursiveSearch>();
        if (reader.TakeWord("BREADTH"))
            search->BreadthFirst = true;
        else
            reader.ExpectWord("DEPTH");
        reader.ExpectWord("FIRST");
        reader.ExpectWord("BY");
        search->By = orderItems();
        reader.ExpectWord("SET");
        search->Column = reader.Name();
        query.Search = std::move(search);
    }
    if (reader.TakeWord("CYCLE")) {
        auto cycle = std::make_shared<TRecursiveCycle>();
        do
            cycle->Columns << reader.Name();
        while (position < tokens.size() && tokens[position].IsOperator(QLatin1StringView(",")) && ++position);
        reader.ExpectWord("SET");
        cycle->Column = reader.Name();
        reader.ExpectWord("TO");
        cycle->MarkAt = reader.MarkValue();
        reader.ExpectWord("DEFAULT");
        cycle->DefaultAt = reader.MarkValue();
        query.Cycle = std::move(cycle);
    }
}
