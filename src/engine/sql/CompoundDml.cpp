// MERGE and the multitable INSERT as series of plain statements, written from the statement's
// tree (parse/CompoundDmlParser) once the resolver has checked its names.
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
// Each step reads the source again, so a source that reads a target would see the earlier
// steps' rows, and a sequence would give each step numbers of its own: both are refused.
#include "engine/sql/CompoundDml.h"

#include "engine/sql/QueryFrontEnd.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlTranslator.h"

namespace {

QString Text(const TSqlTokens& tokens, int begin, int end)
{
    return RenderTokens(tokens.mid(begin, end - begin));
}

// An expression or condition, bracketed: the tree's range leaves out the brackets around it.
QString Bracketed(const TSqlTokens& tokens, const TExpr& e)
{
    return u'(' + Text(tokens, e.Begin, e.End) + u')';
}

// A table or inline view with its alias, as written.
QString Reference(const TSqlTokens& tokens, const TFromItem& item)
{
    return Text(tokens, item.Begin, item.End);
}

// A table's [schema.]name without its alias.
QString TableName(const TSqlTokens& tokens, const TFromItem& table)
{
    return Text(tokens, table.Begin, table.Begin + 2 * int(table.Name.size()) - 1);
}

// The name a table's columns are qualified with: its alias, or its own name.
QString Qualifier(const TSqlTokens& tokens, const TFromItem& table)
{
    return tokens[table.End - 1].Text;
}

// (a, b) of the target columns as written, without their qualifiers; empty when none.
QString ColumnList(const TSqlTokens& tokens, const QList<int>& at)
{
    QStringList columns;
    for (const int column : at)
        columns << tokens[column].Text;
    return columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", ")));
}

QString ValueList(const TSqlTokens& tokens, const std::vector<TExpr>& values)
{
    QStringList texts;
    for (const TExpr& e : values)
        texts << Text(tokens, e.Begin, e.End);
    return texts.join(QStringLiteral(", "));
}

TResolveError Unsupported(const QString& what, int offset)
{
    return TResolveError{3001, QStringLiteral("unimplemented feature: %1").arg(what), offset};
}

// A sequence's NEXTVAL or CURRVAL in tokens [begin, end).
void RefuseSequences(const TSqlTokens& tokens, int begin, int end)
{
    for (int i = qMax(begin, 2); i < end; ++i)
        if ((tokens[i].IsWord(QLatin1StringView("NEXTVAL")) || tokens[i].IsWord(QLatin1StringView("CURRVAL")))
            && tokens[i - 1].IsOperator(QLatin1StringView(".")))
            throw TResolveError{2287, QStringLiteral("sequence number not allowed here"), tokens[i - 2].Offset};
}

QList<TCompoundStep> MergeSteps(const TSqlTokens& tokens, const TMerge& merge, const QSet<QString>& sourceTables)
{
    if (sourceTables.contains(merge.Target.Name.back()))
        throw Unsupported(QStringLiteral("MERGE whose source reads its target"), tokens[merge.Source.Begin].Offset);
    RefuseSequences(tokens, merge.Source.Begin, merge.On.End);
    const QString target = Reference(tokens, merge.Target);
    const QString source = Reference(tokens, merge.Source);
    const QString condition = Bracketed(tokens, merge.On);
    QString matched = condition;
    for (const TExpr& w : merge.UpdateWhere)
        matched += QStringLiteral(" AND ") + Bracketed(tokens, w);
    QList<TCompoundStep> steps;
    if (merge.Matched) {
        QStringList assignments;
        for (const TSetItem& item : merge.Set)
            assignments << QStringLiteral("%1 = (SELECT %2 FROM %3 WHERE %4)")
                               .arg(tokens[item.ColumnsAt[0]].Text, Text(tokens, item.Value.Begin, item.Value.End), source, condition);
        steps.append({QStringLiteral("SELECT count(*) FROM %1 WHERE (SELECT count(*) FROM %2 WHERE %3) > 1").arg(target, source, condition),
                      TCompoundRole::Unstable});
        steps.append({QStringLiteral("UPDATE %1 SET %2 WHERE EXISTS (SELECT 1 FROM %3 WHERE %4)")
                          .arg(target, assignments.join(QStringLiteral(", ")), source, matched),
                      TCompoundRole::Change});
    }
    if (!merge.DeleteWhere.empty())
        steps.append({QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(target), TCompoundRole::Bound});
    if (merge.NotMatched) {
        QString filter;
        for (const TExpr& w : merge.InsertWhere)
            filter = QStringLiteral(" AND ") + Bracketed(tokens, w);
        steps.append({QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM %4 WHERE NOT EXISTS (SELECT 1 FROM %5 WHERE %6)%7")
                          .arg(TableName(tokens, merge.Target), ColumnList(tokens, merge.ColumnsAt), ValueList(tokens, merge.Values),
                               source, target, condition, filter),
                      TCompoundRole::Change});
    }
    for (const TExpr& d : merge.DeleteWhere)
        steps.append({QStringLiteral("DELETE FROM %1 WHERE %2.rowid <= :COMPOUND$BOUND AND EXISTS (SELECT 1 FROM %3 WHERE %4 AND %5)")
                          .arg(target, Qualifier(tokens, merge.Target), source, matched, Bracketed(tokens, d)),
                      TCompoundRole::QuietChange});
    return steps;
}

QList<TCompoundStep> MultitableInsertSteps(const TSqlTokens& tokens, const TMultitableInsert& insert, const QSet<QString>& sourceTables)
{
    RefuseSequences(tokens, 0, int(tokens.size()));
    // The query as an inline view, without brackets of its own, which an inline view cannot take twice.
    int begin = insert.Query->Begin;
    int end = insert.Query->End;
    while (tokens[begin].IsOperator(QLatin1StringView("(")) && MatchingClose(tokens, begin) == end - 1)
        ++begin, --end;
    const QString source = QStringLiteral("(%1) \"INSERT$SOURCE\"").arg(Text(tokens, begin, end));
    QStringList conditions; // of the WHEN clauses so far
    QList<TCompoundStep> steps;
    for (const TMultitableInsert::TBranch& branch : insert.Branches) {
        QString filter;
        if (!branch.When.empty()) {
            conditions << Bracketed(tokens, branch.When.front());
            if (insert.First) {
                QString earlier;
                for (int n = 0; n + 1 < conditions.size(); ++n)
                    earlier += QStringLiteral(" WHEN %1 THEN 0").arg(conditions[n]);
                filter = QStringLiteral(" WHERE (CASE%1 WHEN %2 THEN 1 ELSE 0 END) = 1").arg(earlier, conditions.back());
            } else {
                filter = QStringLiteral(" WHERE ") + conditions.back();
            }
        } else if (branch.Else) {
            QString any;
            for (const QString& c : conditions)
                any += QStringLiteral(" WHEN %1 THEN 0").arg(c);
            filter = QStringLiteral(" WHERE (CASE%1 ELSE 1 END) = 1").arg(any);
        }
        for (const TInsertInto& into : branch.Into) {
            if (sourceTables.contains(into.Target.Name.back()))
                throw Unsupported(QStringLiteral("a multitable insert whose query reads a target"), tokens[into.Target.Begin].Offset);
            steps.append({QStringLiteral("INSERT INTO %1%2 SELECT %3 FROM %4%5")
                              .arg(Reference(tokens, into.Target), ColumnList(tokens, into.ColumnsAt),
                                   into.HasValues ? ValueList(tokens, into.Values) : QStringLiteral("*"), source, filter),
                          TCompoundRole::Change});
        }
    }
    return steps;
}

} // namespace

bool IsCompoundDml(const TSqlTokens& tokens)
{
    if (tokens.isEmpty())
        return false;
    if (tokens[0].IsWord(QLatin1StringView("MERGE")))
        return true;
    return tokens.size() > 1 && tokens[0].IsWord(QLatin1StringView("INSERT"))
           && (tokens[1].IsWord(QLatin1StringView("ALL")) || tokens[1].IsWord(QLatin1StringView("FIRST")));
}

QList<TCompoundStep> CompoundSteps(const TSqlTokens& tokens, const TRewriteContext& context)
{
    const TResolvedCompoundDml resolved = ResolveCompoundDmlTree(tokens, context);
    if (resolved.Tree.Merge)
        return MergeSteps(tokens, *resolved.Tree.Merge, resolved.SourceTables);
    return MultitableInsertSteps(tokens, *resolved.Tree.Insert, resolved.SourceTables);
}
