// Result column names as Oracle gives them.
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"
#include "engine/sql/generate/OperatorRules.h"

namespace {

// The select items of the outermost SELECT, as token ranges.
QList<QPair<int, int>> SelectItems(TSqlTokens& tokens)
{
    QList<QPair<int, int>> items;
    int depth = 0;
    int select = -1;
    for (int i = 0; i < tokens.size() && select < 0; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsWord(QLatin1StringView("SELECT")))
            select = i;
    }
    if (select < 0)
        return items;
    int begin = select + 1;
    while (begin < tokens.size()
           && (tokens[begin].IsWord(QLatin1StringView("DISTINCT")) || tokens[begin].IsWord(QLatin1StringView("ALL"))
               || tokens[begin].IsWord(QLatin1StringView("UNIQUE")))) {
        if (tokens[begin].IsWord(QLatin1StringView("UNIQUE")))
            tokens[begin].Text = QStringLiteral("DISTINCT");
        ++begin;
    }
    depth = 0;
    int i = begin;
    for (; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")) && --depth < 0)
            break;
        else if (depth == 0 && (t.IsWord(QLatin1StringView("FROM")) || t.IsWord(QLatin1StringView("INTO"))))
            break;
        else if (depth == 0 && t.IsOperator(QLatin1StringView(","))) {
            items.append({begin, i});
            begin = i + 1;
        }
    }
    items.append({begin, i});
    return items;
}

bool IsNameToken(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

// A column reference: name, or names joined by dots (ROWNUM is an expression).
bool IsColumnReference(const TSqlTokens& tokens, int begin, int end)
{
    if ((end - begin) % 2 == 0 || (end - begin == 1 && tokens[begin].IsWord(QLatin1StringView("ROWNUM"))))
        return false;
    for (int i = begin; i < end; ++i)
        if ((i - begin) % 2 == 0 ? !IsNameToken(tokens[i]) : !tokens[i].IsOperator(QLatin1StringView(".")))
            return false;
    return true;
}

} // namespace

void RewriteSelectListNames(TSqlTokens& tokens)
{
    const QList<QPair<int, int>> items = SelectItems(tokens);
    for (int k = int(items.size()) - 1; k >= 0; --k) {
        const int begin = items[k].first;
        const int end = items[k].second;
        if (end <= begin || tokens[end - 1].IsOperator(QLatin1StringView("*")))
            continue;
        const int last = end - 1;
        if (end - begin >= 2 && IsClauseWordAlias(tokens[last]) && (tokens[last - 1].IsWord(QLatin1StringView("AS")) || EndsOperand(tokens, last - 1)))
            tokens[last] = MakeQuotedName(tokens[last].Text.toUpper(), tokens[last].Offset);
        const bool hasAlias = end - begin >= 2 && IsNameToken(tokens[last])
                              && (tokens[last - 1].IsWord(QLatin1StringView("AS")) || EndsOperand(tokens, last - 1));
        const int expressionEnd = hasAlias ? (tokens[last - 1].IsWord(QLatin1StringView("AS")) ? last - 1 : last) : end;
        const int offset = tokens[begin].Offset;
        const bool isRowId = IsColumnReference(tokens, begin, expressionEnd) && tokens[expressionEnd - 1].IsWord(QLatin1StringView("ROWID"));
        if (isRowId) {
            if (!hasAlias) {
                tokens.insert(end, MakeQuotedName(QStringLiteral("ROWID"), offset));
                tokens.insert(end, MakeWord(QStringLiteral("AS"), offset));
            }
            tokens.insert(expressionEnd, MakeOperator(QStringLiteral(")"), offset));
            tokens.insert(expressionEnd, MakeWord(QStringLiteral("TEXT"), offset));
            tokens.insert(expressionEnd, MakeWord(QStringLiteral("AS"), offset));
            tokens.insert(begin, MakeOperator(QStringLiteral("("), offset));
            tokens.insert(begin, MakeWord(QStringLiteral("CAST"), offset));
        } else if (!hasAlias && !IsColumnReference(tokens, begin, end)) {
            const QString heading = OracleHeading(tokens, begin, end);
            tokens.insert(end, MakeQuotedName(heading, offset));
            tokens.insert(end, MakeWord(QStringLiteral("AS"), offset));
        }
    }
}
