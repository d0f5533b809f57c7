// MERGE and the multitable INSERT as series of plain statements.
//
// MERGE INTO t USING s ON (c) WHEN MATCHED THEN UPDATE SET x = e [WHERE w] [DELETE WHERE d]
// WHEN NOT MATCHED THEN INSERT (cols) VALUES (v) [WHERE w2] runs as:
//   a check that no row of t meets c with two rows of s (ORA-30926);
//   UPDATE t SET x = (SELECT e FROM s WHERE c) WHERE EXISTS (SELECT 1 FROM s WHERE c AND w);
//   the highest rowid of t, so that the delete leaves the inserted rows alone;
//   INSERT INTO t (cols) SELECT v FROM s WHERE NOT EXISTS (SELECT 1 FROM t WHERE c) AND w2;
//   DELETE FROM t WHERE rowid <= that AND EXISTS (SELECT 1 FROM s WHERE c AND w AND d).
// The update keeps the match of every row, since the ON columns cannot be updated (ORA-38104).
//
// INSERT ALL|FIRST [WHEN c THEN] INTO t [(cols)] [VALUES (v)] ... [ELSE INTO ...] query runs one
// INSERT ... SELECT per INTO over the query, with the WHEN conditions (for FIRST, only the first
// that holds) as its filter.
//
// A source that reads a target would see the earlier steps' rows, so it is refused, as Oracle
// refuses sequences in a multitable insert.
#include "engine/sql/CompoundDml.h"

#include "engine/EngineError.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlTranslator.h"

#include <QSet>

namespace {

TEngineError Unsupported(const QString& what)
{
    return TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: %1").arg(what));
}

TEngineError MissingKeyword()
{
    return TEngineError::Oracle(905, QStringLiteral("missing keyword"));
}

bool IsName(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

QString Text(const TSqlTokens& tokens)
{
    return RenderTokens(tokens);
}

QString Text(const TSqlTokens& tokens, int begin, int end)
{
    return RenderTokens(tokens.mid(begin, end - begin));
}

// A table, view or inline view with its alias.
struct TSource
{
    TSqlTokens Tokens; // as written, alias included
    QString Table;     // the table's name; empty for an inline view
    QString Alias;     // the alias, or the table's name
};

// The table reference at i: [schema.]name or (query), then an alias unless stop follows.
TSource ReadSource(const TSqlTokens& tokens, int& i, bool queryAllowed)
{
    TSource source;
    const int begin = i;
    if (i < tokens.size() && tokens[i].IsOperator(QLatin1StringView("("))) {
        if (!queryAllowed)
            throw TEngineError::Oracle(903, QStringLiteral("invalid table name"));
        i = MatchingClose(tokens, i) + 1;
        if (i > tokens.size())
            throw TEngineError::Oracle(907, QStringLiteral("missing right parenthesis"));
    } else {
        if (i >= tokens.size() || !IsName(tokens[i]))
            throw TEngineError::Oracle(903, QStringLiteral("invalid table name"));
        source.Table = tokens[i].Name();
        ++i;
        if (i + 1 < tokens.size() && tokens[i].IsOperator(QLatin1StringView(".")) && IsName(tokens[i + 1])) {
            source.Table = tokens[i + 1].Name();
            i += 2;
        }
    }
    source.Alias = source.Table;
    if (i < tokens.size() && IsName(tokens[i]) && !tokens[i].IsWord(QLatin1StringView("USING")) && !tokens[i].IsWord(QLatin1StringView("VALUES"))
        && !tokens[i].IsWord(QLatin1StringView("WHEN")) && !tokens[i].IsWord(QLatin1StringView("ELSE"))) {
        source.Alias = tokens[i].Name();
        ++i;
    }
    source.Tokens = tokens.mid(begin, i - begin);
    return source;
}

// True when tokens name the table (outside a qualified name's second part).
bool Mentions(const TSqlTokens& tokens, const QString& table)
{
    for (int i = 0; i < tokens.size(); ++i)
        if (IsName(tokens[i]) && tokens[i].Name() == table && !(i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("."))))
            return true;
    return false;
}

void RefuseSequences(const TSqlTokens& tokens)
{
    for (const TSqlToken& t : tokens)
        if (t.IsWord(QLatin1StringView("NEXTVAL")) || t.IsWord(QLatin1StringView("CURRVAL")))
            throw TEngineError::Oracle(2287, QStringLiteral("sequence number not allowed here"));
}

// A column name, without the qualifier Oracle allows in MERGE.
QString ColumnName(const TSqlTokens& tokens, int begin, int end)
{
    if (end - begin == 3 && tokens[begin + 1].IsOperator(QLatin1StringView(".")) && IsName(tokens[begin + 2]))
        return tokens[begin + 2].Text;
    if (end - begin == 1 && IsName(tokens[begin]))
        return tokens[begin].Text;
    throw Unsupported(QStringLiteral("this column list form"));
}

QList<TCompoundStep> MergeSteps(const TSqlTokens& tokens)
{
    if (tokens.size() < 2 || !tokens[1].IsWord(QLatin1StringView("INTO")))
        throw MissingKeyword();
    int i = 2;
    const TSource target = ReadSource(tokens, i, false);
    if (i >= tokens.size() || !tokens[i].IsWord(QLatin1StringView("USING")))
        throw MissingKeyword();
    ++i;
    const TSource source = ReadSource(tokens, i, true);
    // Oracle wants ON and its condition in brackets, and names both faults the same.
    if (i + 1 >= tokens.size() || !tokens[i].IsWord(QLatin1StringView("ON")) || !tokens[i + 1].IsOperator(QLatin1StringView("(")))
        throw TEngineError::Oracle(969, QStringLiteral("missing ON keyword"));
    const int conditionOpen = i + 1;
    const int conditionClose = MatchingClose(tokens, conditionOpen);
    if (conditionClose >= tokens.size())
        throw TEngineError::Oracle(907, QStringLiteral("missing right parenthesis"));
    const QString condition = Text(tokens, conditionOpen + 1, conditionClose);
    if (Mentions(source.Tokens, target.Table))
        throw Unsupported(QStringLiteral("MERGE whose source reads its target"));
    RefuseSequences(tokens.mid(0, conditionClose));
    const QString targetText = Text(target.Tokens.mid(0, target.Tokens.size() - (target.Alias != target.Table ? 1 : 0)))
                               + (target.Alias != target.Table ? QStringLiteral(" AS ") + Text(target.Tokens.mid(target.Tokens.size() - 1)) : QString());
    const QString sourceText = Text(source.Tokens);
    QString updateSql;
    QString matchedFilter;
    QString deleteFilter;
    QString insertSql;
    i = conditionClose + 1;
    const int end = int(tokens.size());
    while (i < end) {
        if (!tokens[i].IsWord(QLatin1StringView("WHEN")))
            throw TEngineError::Oracle(933, QStringLiteral("SQL command not properly ended"));
        const bool notMatched = i + 1 < end && tokens[i + 1].IsWord(QLatin1StringView("NOT"));
        int k = i + (notMatched ? 2 : 1);
        if (k + 2 >= end || !tokens[k].IsWord(QLatin1StringView("MATCHED")) || !tokens[k + 1].IsWord(QLatin1StringView("THEN")))
            throw MissingKeyword();
        k += 2;
        const int clauseEnd = FindTopLevelWord(tokens, k, end, {"WHEN"});
        if (!notMatched) {
            if (!updateSql.isEmpty() || !tokens[k].IsWord(QLatin1StringView("UPDATE")) || k + 1 >= clauseEnd
                || !tokens[k + 1].IsWord(QLatin1StringView("SET")))
                throw MissingKeyword();
            const int setEnd = FindTopLevelWord(tokens, k + 2, clauseEnd, {"WHERE", "DELETE"});
            QStringList assignments;
            for (const auto& [b, e] : SplitTopLevelList(tokens, k + 2, setEnd)) {
                int equals = b;
                while (equals < e && !tokens[equals].IsOperator(QLatin1StringView("=")))
                    ++equals;
                if (equals >= e || equals == b)
                    throw TEngineError::Oracle(927, QStringLiteral("missing equal sign"));
                const QString column = ColumnName(tokens, b, equals);
                const QString name = tokens[equals - 1].Name();
                for (int m = conditionOpen + 1; m < conditionClose; ++m) {
                    const bool qualified = tokens[m - 1].IsOperator(QLatin1StringView("."));
                    if (IsName(tokens[m]) && tokens[m].Name() == name && (!qualified || tokens[m - 2].Name() == target.Alias))
                        throw TEngineError::Oracle(38104, QStringLiteral("Columns referenced in the ON Clause cannot be updated: %1").arg(name));
                }
                assignments.append(QStringLiteral("%1 = (SELECT %2 FROM %3 WHERE %4)").arg(column, Text(tokens, equals + 1, e), sourceText, condition));
            }
            updateSql = QStringLiteral("UPDATE %1 SET %2").arg(targetText, assignments.join(QStringLiteral(", ")));
            int m = setEnd;
            if (m < clauseEnd && tokens[m].IsWord(QLatin1StringView("WHERE"))) {
                const int whereEnd = FindTopLevelWord(tokens, m + 1, clauseEnd, {"DELETE"});
                matchedFilter = QStringLiteral(" AND (%1)").arg(Text(tokens, m + 1, whereEnd));
                m = whereEnd;
            }
            if (m < clauseEnd) {
                if (m + 1 >= clauseEnd || !tokens[m].IsWord(QLatin1StringView("DELETE")) || !tokens[m + 1].IsWord(QLatin1StringView("WHERE")))
                    throw TEngineError::Oracle(933, QStringLiteral("SQL command not properly ended"));
                deleteFilter = QStringLiteral(" AND (%1)").arg(Text(tokens, m + 2, clauseEnd));
            }
        } else {
            if (!insertSql.isEmpty() || !tokens[k].IsWord(QLatin1StringView("INSERT")))
                throw MissingKeyword();
            int m = k + 1;
            QStringList columns;
            if (m < clauseEnd && tokens[m].IsOperator(QLatin1StringView("("))) {
                const int close = MatchingClose(tokens, m);
                for (const auto& [b, e] : SplitTopLevelList(tokens, m + 1, close))
                    columns.append(ColumnName(tokens, b, e));
                m = close + 1;
            }
            if (m + 1 >= clauseEnd || !tokens[m].IsWord(QLatin1StringView("VALUES")) || !tokens[m + 1].IsOperator(QLatin1StringView("(")))
                throw MissingKeyword();
            const int valuesClose = MatchingClose(tokens, m + 1);
            QString filter;
            if (valuesClose + 1 < clauseEnd) {
                if (!tokens[valuesClose + 1].IsWord(QLatin1StringView("WHERE")))
                    throw TEngineError::Oracle(933, QStringLiteral("SQL command not properly ended"));
                filter = QStringLiteral(" AND (%1)").arg(Text(tokens, valuesClose + 2, clauseEnd));
            }
            insertSql = QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM %4 WHERE NOT EXISTS (SELECT 1 FROM %5 WHERE %6)%7")
                            .arg(Text(target.Tokens.mid(0, target.Tokens.size() - (target.Alias != target.Table ? 1 : 0))),
                                 columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", "))),
                                 Text(tokens, m + 2, valuesClose), sourceText, Text(target.Tokens), condition, filter);
        }
        i = clauseEnd;
    }
    if (updateSql.isEmpty() && insertSql.isEmpty())
        throw MissingKeyword();
    QList<TCompoundStep> steps;
    if (!updateSql.isEmpty()) {
        steps.append({QStringLiteral("SELECT count(*) FROM %1 WHERE (SELECT count(*) FROM %2 WHERE %3) > 1").arg(Text(target.Tokens), sourceText, condition),
                      TCompoundRole::Unstable});
        steps.append({QStringLiteral("%1 WHERE EXISTS (SELECT 1 FROM %2 WHERE (%3)%4)").arg(updateSql, sourceText, condition, matchedFilter),
                      TCompoundRole::Change});
    }
    if (!deleteFilter.isEmpty())
        steps.append({QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(Text(target.Tokens)), TCompoundRole::Bound});
    if (!insertSql.isEmpty())
        steps.append({insertSql, TCompoundRole::Change});
    if (!deleteFilter.isEmpty())
        steps.append({QStringLiteral("DELETE FROM %1 WHERE %2.rowid <= :COMPOUND$BOUND AND EXISTS (SELECT 1 FROM %3 WHERE (%4)%5%6)")
                          .arg(targetText, Text(target.Tokens.mid(target.Tokens.size() - 1)), sourceText, condition, matchedFilter, deleteFilter),
                      TCompoundRole::QuietChange});
    return steps;
}

QList<TCompoundStep> MultitableInsertSteps(const TSqlTokens& tokens)
{
    RefuseSequences(tokens);
    const bool first = tokens[1].IsWord(QLatin1StringView("FIRST"));
    const int end = int(tokens.size());
    // The source query: the first SELECT, WITH or "(" at depth 0 that follows the INTO clauses.
    int query = -1;
    int depth = 0;
    for (int i = 2; i < end && query < 0; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")) && depth == 0 && i > 0
            && !(IsName(tokens[i - 1]) || tokens[i - 1].IsWord(QLatin1StringView("VALUES")) || tokens[i - 1].IsOperator(QLatin1StringView(")")))) {
            query = i;
        } else if (tokens[i].IsOperator(QLatin1StringView("("))) {
            ++depth;
        } else if (tokens[i].IsOperator(QLatin1StringView(")"))) {
            --depth;
        } else if (depth == 0 && (tokens[i].IsWord(QLatin1StringView("SELECT")) || tokens[i].IsWord(QLatin1StringView("WITH")))) {
            query = i;
        }
    }
    if (query < 0)
        throw TEngineError::Oracle(928, QStringLiteral("missing SELECT keyword"));
    const TSqlTokens source = tokens.mid(query);
    const QString sourceText = QStringLiteral("(%1) \"INSERT$SOURCE\"").arg(Text(source));
    QStringList conditions; // of the WHEN clauses so far
    QString filter;         // of the INTO clauses being read
    bool conditional = false;
    QList<TCompoundStep> steps;
    int i = 2;
    while (i < query) {
        if (tokens[i].IsWord(QLatin1StringView("WHEN"))) {
            conditional = true;
            const int then = FindTopLevelWord(tokens, i + 1, query, {"THEN"});
            if (then >= query)
                throw MissingKeyword();
            conditions.append(Text(tokens, i + 1, then));
            if (first) {
                QString earlier;
                for (int n = 0; n + 1 < conditions.size(); ++n)
                    earlier += QStringLiteral(" WHEN (%1) THEN 0").arg(conditions[n]);
                filter = QStringLiteral(" WHERE (CASE%1 WHEN (%2) THEN 1 ELSE 0 END) = 1").arg(earlier, conditions.back());
            } else {
                filter = QStringLiteral(" WHERE (%1)").arg(conditions.back());
            }
            i = then + 1;
            continue;
        }
        if (tokens[i].IsWord(QLatin1StringView("ELSE"))) {
            if (!conditional)
                throw MissingKeyword();
            QString any;
            for (const QString& c : conditions)
                any += QStringLiteral(" WHEN (%1) THEN 0").arg(c);
            filter = QStringLiteral(" WHERE (CASE%1 ELSE 1 END) = 1").arg(any);
            ++i;
            continue;
        }
        if (!tokens[i].IsWord(QLatin1StringView("INTO")) || (conditional && filter.isEmpty()))
            throw MissingKeyword();
        ++i;
        const TSource target = ReadSource(tokens, i, false);
        if (Mentions(source, target.Table))
            throw Unsupported(QStringLiteral("a multitable insert whose query reads a target"));
        QString columns;
        if (i < query && tokens[i].IsOperator(QLatin1StringView("("))) {
            const int close = MatchingClose(tokens, i);
            columns = QStringLiteral(" (%1)").arg(Text(tokens, i + 1, close));
            i = close + 1;
        }
        QString values = QStringLiteral("*");
        if (i < query && tokens[i].IsWord(QLatin1StringView("VALUES"))) {
            if (i + 1 >= query || !tokens[i + 1].IsOperator(QLatin1StringView("(")))
                throw TEngineError::Oracle(906, QStringLiteral("missing left parenthesis"));
            const int close = MatchingClose(tokens, i + 1);
            values = Text(tokens, i + 2, close);
            i = close + 1;
        }
        steps.append({QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM %4%5").arg(Text(target.Tokens), columns, values, sourceText, filter),
                      TCompoundRole::Change});
    }
    if (steps.isEmpty())
        throw MissingKeyword();
    return steps;
}

} // namespace

bool IsCompoundDml(const TSqlTokens& tokens)
{
    if (tokens.isEmpty())
        return false;
    if (tokens[0].IsWord(QLatin1StringView("MERGE")))
        return true;
    return tokens.size() > 2 && tokens[0].IsWord(QLatin1StringView("INSERT"))
           && (tokens[1].IsWord(QLatin1StringView("ALL")) || tokens[1].IsWord(QLatin1StringView("FIRST")));
}

QList<TCompoundStep> CompoundSteps(const TSqlTokens& tokens)
{
    return tokens[0].IsWord(QLatin1StringView("MERGE")) ? MergeSteps(tokens) : MultitableInsertSteps(tokens);
}
