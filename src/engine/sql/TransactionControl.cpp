// COMMIT and ROLLBACK: each clause Oracle allows, taken in its order, and Oracle's error at the
// first word that fits none.
#include "engine/sql/TransactionControl.h"

#include "engine/sql/resolve/SqlResolver.h"

namespace {

class TTransactionReader
{
public:
    explicit TTransactionReader(const TSqlTokens& tokens)
        : Tokens(tokens)
    {
    }

    TTransactionControl Read()
    {
        const bool commit = Tokens[0].IsWord(QLatin1StringView("COMMIT"));
        P = 1;
        const bool work = Take("WORK");
        if (Take("FORCE"))
            RefuseForce();
        TTransactionControl control;
        if (commit) {
            if (!work && P < Tokens.size() && !Is("COMMENT") && !Is("WRITE"))
                Fail(2185, QStringLiteral("a token other than WORK follows COMMIT"));
            if (Take("COMMENT"))
                TakeString();
            if (Take("WRITE")) {
                if (!Take("WAIT"))
                    Take("NOWAIT");
                if (!Take("IMMEDIATE"))
                    Take("BATCH");
            }
        } else if (Take("TO")) {
            Take("SAVEPOINT");
            if (P >= Tokens.size() || (Tokens[P].Kind != TSqlTokenKind::Word && Tokens[P].Kind != TSqlTokenKind::QuotedName))
                Fail(931, QStringLiteral("missing identifier"));
            // The name as SAVEPOINT wrote it, so that SQLite finds the savepoint it made.
            control.ToSavepoint = true;
            control.Positions = {{0, Tokens[0].Offset}};
            control.Sql = QStringLiteral("ROLLBACK TO SAVEPOINT ");
            control.Positions.append({int(control.Sql.size()), Tokens[P].Offset});
            control.Sql += Tokens[P++].Text;
        } else if (!work && P < Tokens.size()) {
            Fail(2181, QStringLiteral("invalid option to ROLLBACK WORK"));
        }
        if (P < Tokens.size())
            Fail(933, QStringLiteral("SQL command not properly ended"));
        return control;
    }

private:
    const TSqlTokens& Tokens;
    int P = 0;

    bool Is(const char* word) const { return P < Tokens.size() && Tokens[P].IsWord(QLatin1StringView(word)); }

    bool Take(const char* word)
    {
        if (!Is(word))
            return false;
        ++P;
        return true;
    }

    [[noreturn]] void Fail(int code, const QString& text) const
    {
        const int offset = P < Tokens.size() ? Tokens[P].Offset : Tokens.back().End();
        throw TResolveError{code, text, offset};
    }

    QString TakeString()
    {
        if (P >= Tokens.size() || Tokens[P].Kind != TSqlTokenKind::String)
            Fail(1780, QStringLiteral("string literal required"));
        return StringTokenValue(Tokens[P++]);
    }

    // FORCE names an in-doubt distributed transaction, which only a database link can leave.
    [[noreturn]] void RefuseForce()
    {
        const int at = P;
        const QString id = TakeString();
        P = at;
        Fail(2058, QStringLiteral("no prepared transaction found with ID %1").arg(id));
    }
};

} // namespace

TTransactionControl ReadTransactionControl(const TSqlTokens& tokens)
{
    return TTransactionReader(tokens).Read();
}
