// Which calls the generator refuses, and with which of Oracle's errors.
#include "engine/sql/generate/CallRefusals.h"

#include "engine/sql/SqlExpression.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <algorithm>

namespace {

int OffsetOf(const TSqlTokens& tokens, int index)
{
    return tokens.isEmpty() ? 0 : tokens[std::clamp(index, 0, int(tokens.size()) - 1)].Offset;
}

[[noreturn]] void Refuse(int code, const char* text, const TSqlTokens& tokens, int index)
{
    throw TResolveError{code, QString::fromLatin1(text), OffsetOf(tokens, index)};
}

// The "(" after the call's name.
int OpenOf(const TExpr& call)
{
    return call.Begin + 2 * int(call.Parts.size()) - 1;
}

// The first word at the brackets' own depth in tokens [begin, end); end when none.
int TopLevelWord(const TSqlTokens& tokens, int begin, int end, const char* word)
{
    int depth = 0;
    for (int k = begin; k < end; ++k) {
        if (tokens[k].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[k].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[k].IsWord(QLatin1StringView(word)))
            return k;
    }
    return end;
}

bool EndsArgument(const TSqlToken& t)
{
    return t.IsOperator(QLatin1StringView(",")) || t.IsOperator(QLatin1StringView(")"));
}

} // namespace

void RefuseOrderedCall(const TExpr& call, const TSqlTokens& tokens)
{
    const int close = MatchingClose(tokens, OpenOf(call));
    if (!call.WithinGroup->Keep.isEmpty())
        Refuse(934, "group function is not allowed here", tokens, call.Begin);
    const QString& name = call.Parts.back();
    if (close + 1 < tokens.size() && tokens[close + 1].IsWord(QLatin1StringView("WITHIN")))
        Refuse(933, "SQL command not properly ended", tokens, close + 1);
    const int order = TopLevelWord(tokens, OpenOf(call) + 1, close, "ORDER");
    if (name == QLatin1String("XMLAGG"))
        Refuse(3001, "unimplemented feature", tokens, call.Begin);
    Refuse(907, "missing right parenthesis", tokens, order);
}

void RefuseKeywordCall(const TExpr& call, const TSqlTokens& tokens)
{
    if (call.Over)
        Refuse(923, "FROM keyword not found where expected", tokens, TopLevelWord(tokens, call.Begin, call.End, "OVER"));
    for (const TExpr& a : call.Args)
        if (a.Kind == TExprKind::Keyword)
            Refuse(936, "missing expression", tokens, a.Begin);
    Refuse(936, "missing expression", tokens, call.Begin);
}

void RefuseArgumentOptions(const TExpr& argument, const TSqlTokens& tokens)
{
    if (argument.End < tokens.size() && EndsArgument(tokens[argument.End]))
        return;
    if (argument.End < tokens.size() && tokens[argument.End].IsWord(QLatin1StringView("DEFAULT")))
        Refuse(3001, "unimplemented feature", tokens, argument.End);
    Refuse(907, "missing right parenthesis", tokens, argument.End);
}

TListaggOverflow ReadListaggOverflow(const TExpr& call, const TSqlTokens& tokens)
{
    if (call.Args.empty() || call.Args.size() > 2)
        Refuse(909, "invalid number of arguments", tokens, call.Begin);
    if (call.Args.size() == 2 && !tokens[call.Args[0].End].IsOperator(QLatin1StringView(",")))
        Refuse(907, "missing right parenthesis", tokens, call.Args[0].End);
    TListaggOverflow overflow;
    int m = call.Args.back().End;
    auto wordAt = [&](int k, const char* word) { return k < tokens.size() && tokens[k].IsWord(QLatin1StringView(word)); };
    if (wordAt(m, "ON") && wordAt(m + 1, "OVERFLOW")) {
        m += 2;
        if (wordAt(m, "ERROR")) {
            ++m;
        } else if (wordAt(m, "TRUNCATE")) {
            overflow.Truncate = true;
            ++m;
            if (m < tokens.size() && tokens[m].Kind == TSqlTokenKind::String)
                overflow.Indicator = tokens[m++].Text;
            if ((wordAt(m, "WITH") || wordAt(m, "WITHOUT")) && wordAt(m + 1, "COUNT")) {
                overflow.WithCount = wordAt(m, "WITH");
                m += 2;
            }
        } else {
            Refuse(905, "missing keyword", tokens, m);
        }
    }
    if (m >= tokens.size() || !tokens[m].IsOperator(QLatin1StringView(")")))
        Refuse(907, "missing right parenthesis", tokens, m);
    return overflow;
}

void RefuseRatioToReportShape(const TExpr& call, const TSqlTokens& tokens)
{
    if (call.Distinct)
        Refuse(30482, "DISTINCT option not allowed for this function", tokens, OpenOf(call) + 1);
    if (call.Args.size() != 1)
        Refuse(909, "invalid number of arguments", tokens, call.Begin);
    if (!call.Over)
        Refuse(30484, "missing window specification for this function", tokens, call.End);
    if (!call.Over->Order.empty())
        Refuse(30487, "ORDER BY not allowed here", tokens, call.Over->Order[0].Expr.Begin - 2);
}

void RefuseTrimShape(const TExpr& call, const TSqlTokens& tokens)
{
    const TExpr& text = call.Args.back();
    const bool side = call.Args[0].Kind == TExprKind::Keyword;
    const int close = call.End - 1;
    if (tokens[close - 1].IsWord(QLatin1StringView("FROM")))
        Refuse(936, "missing expression", tokens, close);
    const bool from = text.Begin > 0 && tokens[text.Begin - 1].IsWord(QLatin1StringView("FROM"));
    if (from || (call.Args.size() == 1 && !side))
        return;
    if (side)
        Refuse(905, "missing keyword", tokens, text.End);
    Refuse(907, "missing right parenthesis", tokens, call.Args[1].Begin);
}
