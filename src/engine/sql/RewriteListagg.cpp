// LISTAGG([ALL|DISTINCT] value [, separator] [ON OVERFLOW ERROR | TRUNCATE [indicator]
// [WITH|WITHOUT COUNT]]) [WITHIN GROUP (ORDER BY keys)] becomes ora_listagg with the options and
// each key followed by its direction; an OVER clause after it stays.
#include "engine/EngineError.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

namespace {

TSqlTokens Generated(const QString& sql, int offset)
{
    TSqlTokens tokens = TokenizeSql(sql);
    for (TSqlToken& t : tokens)
        t.Offset = offset;
    return tokens;
}

TEngineError Missing(const char* what)
{
    return TEngineError::Oracle(905, QStringLiteral("missing keyword: %1").arg(QLatin1String(what)));
}

// The ORDER BY keys [begin, end) as "key, direction, ..." (bit 0 descending, bit 1 Nulls first).
TSqlTokens Keys(const TSqlTokens& tokens, int begin, int end, int offset)
{
    TSqlTokens result;
    int depth = 0;
    int start = begin;
    for (int i = begin; i <= end; ++i) {
        if (i < end && tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (i < end && tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        if (i < end && !(depth == 0 && tokens[i].IsOperator(QLatin1StringView(","))))
            continue;
        int keyEnd = i;
        bool descending = false;
        bool nullsFirst = false;
        bool nullsGiven = false;
        if (keyEnd - 2 >= start && tokens[keyEnd - 2].IsWord(QLatin1StringView("NULLS"))) {
            nullsGiven = true;
            nullsFirst = tokens[keyEnd - 1].IsWord(QLatin1StringView("FIRST"));
            keyEnd -= 2;
        }
        if (keyEnd - 1 >= start && (tokens[keyEnd - 1].IsWord(QLatin1StringView("ASC")) || tokens[keyEnd - 1].IsWord(QLatin1StringView("DESC")))) {
            descending = tokens[keyEnd - 1].IsWord(QLatin1StringView("DESC"));
            --keyEnd;
        }
        if (keyEnd <= start)
            throw TEngineError::Oracle(936, QStringLiteral("missing expression"));
        if (!nullsGiven)
            nullsFirst = descending; // Oracle's default: Nulls are the largest values
        if (!result.isEmpty())
            result += Generated(QStringLiteral(","), offset);
        result += tokens.mid(start, keyEnd - start);
        result += Generated(QStringLiteral(", %1").arg((descending ? 1 : 0) | (nullsFirst ? 2 : 0)), offset);
        start = i + 1;
    }
    return result;
}

// The call LISTAGG( at i rewritten; returns the index after it.
int RewriteCall(TSqlTokens& tokens, int i)
{
    const int offset = tokens[i].Offset;
    const int close = MatchingClose(tokens, i + 1);
    if (close >= tokens.size())
        return i + 1;
    int k = i + 2;
    bool distinct = false;
    if (tokens[k].IsWord(QLatin1StringView("DISTINCT")) || tokens[k].IsWord(QLatin1StringView("ALL"))) {
        distinct = tokens[k].IsWord(QLatin1StringView("DISTINCT"));
        ++k;
    }
    // The value and separator end at ON OVERFLOW or the closing parenthesis.
    int overflow = close;
    int comma = -1;
    int depth = 0;
    for (int m = k; m < close; ++m) {
        if (tokens[m].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[m].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && comma < 0 && tokens[m].IsOperator(QLatin1StringView(",")))
            comma = m;
        else if (depth == 0 && tokens[m].IsWord(QLatin1StringView("ON")) && m + 1 < close && tokens[m + 1].IsWord(QLatin1StringView("OVERFLOW"))) {
            overflow = m;
            break;
        }
    }
    const TSqlTokens value = tokens.mid(k, (comma < 0 ? overflow : comma) - k);
    const TSqlTokens separator = comma < 0 ? Generated(QStringLiteral("NULL"), offset) : tokens.mid(comma + 1, overflow - comma - 1);
    if (value.isEmpty() || (comma >= 0 && separator.isEmpty()))
        throw TEngineError::Oracle(936, QStringLiteral("missing expression"));
    bool truncate = false;
    TSqlTokens indicator = Generated(QStringLiteral("'...'"), offset);
    bool withCount = true;
    if (overflow < close) {
        int m = overflow + 2;
        if (m < close && tokens[m].IsWord(QLatin1StringView("ERROR"))) {
            ++m;
        } else if (m < close && tokens[m].IsWord(QLatin1StringView("TRUNCATE"))) {
            truncate = true;
            ++m;
            if (m < close && tokens[m].Kind == TSqlTokenKind::String)
                indicator = TSqlTokens{tokens[m++]};
            if (m + 1 < close && (tokens[m].IsWord(QLatin1StringView("WITH")) || tokens[m].IsWord(QLatin1StringView("WITHOUT")))
                && tokens[m + 1].IsWord(QLatin1StringView("COUNT"))) {
                withCount = tokens[m].IsWord(QLatin1StringView("WITH"));
                m += 2;
            }
        } else {
            throw Missing("ERROR or TRUNCATE");
        }
        if (m != close)
            throw TEngineError::Oracle(907, QStringLiteral("missing right parenthesis"));
    }
    int end = close + 1;
    TSqlTokens keys;
    if (end + 1 < tokens.size() && tokens[end].IsWord(QLatin1StringView("WITHIN")) && tokens[end + 1].IsWord(QLatin1StringView("GROUP"))) {
        const int open = end + 2;
        if (open >= tokens.size() || !tokens[open].IsOperator(QLatin1StringView("(")))
            throw TEngineError::Oracle(906, QStringLiteral("missing left parenthesis"));
        const int groupClose = MatchingClose(tokens, open);
        if (groupClose >= tokens.size() || open + 2 >= groupClose || !tokens[open + 1].IsWord(QLatin1StringView("ORDER"))
            || !tokens[open + 2].IsWord(QLatin1StringView("BY")))
            throw Missing("ORDER BY");
        keys = Keys(tokens, open + 3, groupClose, offset);
        end = groupClose + 1;
    }
    TSqlTokens call = Generated(QStringLiteral("ora_listagg("), offset) + value + Generated(QStringLiteral(","), offset) + separator
                      + Generated(QStringLiteral(", %1, %2,").arg(distinct ? 1 : 0).arg(truncate ? 1 : 0), offset) + indicator
                      + Generated(QStringLiteral(", %1").arg(withCount ? 1 : 0), offset);
    if (!keys.isEmpty())
        call += Generated(QStringLiteral(","), offset) + keys;
    call += Generated(QStringLiteral(")"), offset);
    tokens.remove(i, end - i);
    for (int n = 0; n < call.size(); ++n)
        tokens.insert(i + n, call[n]);
    return i + 1;
}

} // namespace

void RewriteListagg(TSqlTokens& tokens)
{
    for (int i = 0; i + 2 < tokens.size(); ++i)
        if (tokens[i].IsWord(QLatin1StringView("LISTAGG")) && tokens[i + 1].IsOperator(QLatin1StringView("("))
            && !(i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("."))))
            i = RewriteCall(tokens, i) - 1;
}
