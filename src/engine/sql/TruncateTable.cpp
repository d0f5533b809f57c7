// TRUNCATE's words read in Oracle's order; the storage and log options change nothing here.
#include "engine/sql/TruncateTable.h"

#include "engine/sql/SqlExpression.h"
#include "engine/sql/resolve/SqlResolver.h"

namespace {

bool IsName(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

class TTruncateReader
{
public:
    TTruncateReader(const TSqlTokens& tokens, const TRewriteContext& context)
        : Tokens(tokens)
        , Context(context)
    {
    }

    TSqlTokens Read()
    {
        P = 1;
        if (Take("CLUSTER")) // the engine makes no clusters, so none is there to empty
            Fail(943, QStringLiteral("cluster does not exist"));
        if (!Take("TABLE"))
            Fail(3290, QStringLiteral("Invalid truncate command - missing CLUSTER or TABLE keyword"));
        TSqlTokens statement{MakeWord(QStringLiteral("DELETE"), Tokens[0].Offset), MakeWord(QStringLiteral("FROM"), Tokens[1].Offset)};
        const int name = P;
        if (P + 2 < Tokens.size() && Tokens[P + 1].IsOperator(QLatin1StringView(".")))
            P += 2;
        if (P >= Tokens.size() || !IsName(Tokens[P]))
            Fail(903, QStringLiteral("invalid table name"));
        RefuseView(Tokens[P]);
        statement += Tokens.mid(name, ++P - name);
        if (Take("PRESERVE") || Take("PURGE")) {
            for (const char* word : {"MATERIALIZED", "VIEW", "LOG"})
                if (!Take(word))
                    Fail(905, QStringLiteral("missing keyword"));
        }
        if (Take("DROP")) {
            Take("ALL");
            TakeStorage();
        } else if (Take("REUSE")) {
            TakeStorage();
        }
        Take("CASCADE");
        if (P < Tokens.size())
            Fail(933, QStringLiteral("SQL command not properly ended"));
        return statement;
    }

private:
    const TSqlTokens& Tokens;
    const TRewriteContext& Context;
    int P = 0;

    bool Take(const char* word)
    {
        if (P >= Tokens.size() || !Tokens[P].IsWord(QLatin1StringView(word)))
            return false;
        ++P;
        return true;
    }

    [[noreturn]] void Fail(int code, const QString& text) const
    {
        throw TResolveError{code, text, P < Tokens.size() ? Tokens[P].Offset : Tokens.back().End()};
    }

    void TakeStorage()
    {
        if (!Take("STORAGE"))
            Fail(3291, QStringLiteral("Invalid truncate option - missing STORAGE keyword"));
    }

    // TRUNCATE empties tables only: a view is no table to it, while a synonym stands for its
    // table.
    void RefuseView(const TSqlToken& name) const
    {
        const QString table = Context.Synonyms.value(name.Name(), name.Name());
        if (Context.Views.contains(table))
            throw TResolveError{942, QStringLiteral("table or view does not exist"), name.Offset};
    }
};

} // namespace

TSqlTokens ReadTruncateTable(const TSqlTokens& tokens, const TRewriteContext& context)
{
    return TTruncateReader(tokens, context).Read();
}
