// Hierarchical queries. SELECT list FROM t [alias] [WHERE w] START WITH s CONNECT BY c becomes
// a recursive query over the rowids of t (over numbered rows when t is a view): the start rows
// at level 1, then the rows meeting c for each row found, where PRIOR x reads x of that parent
// row. Each row carries the path of rowids from its root, and sorting by the path gives
// Oracle's depth-first order with siblings in table order (or in their ORDER SIBLINGS BY rank); a child already on the path is a
// loop, ORA-01436 unless NOCYCLE skips it. SYS_CONNECT_BY_PATH and CONNECT_BY_ROOT are columns
// the recursion carries, CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE look for a row joined to the
// current one. WHERE filters the rows of the hierarchy, after it is built. Over joined tables
// (JOIN ... ON, or a FROM list with its join conditions in WHERE) the hierarchy is built on the
// joined rows, as Oracle joins before it connects.
// SELECT ... FROM DUAL CONNECT BY LEVEL <= n is the row generator: one row per level.
#include "engine/EngineError.h"
#include "engine/sql/FromTables.h"
#include "engine/sql/QueryLevel.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlRewrites.h"

#include <QSet>

#include <functional>

namespace {

const char* const Hierarchy = "\"H$\"";

void InsertTokens(TSqlTokens& tokens, int at, const TSqlTokens& inserted)
{
    for (int k = 0; k < inserted.size(); ++k)
        tokens.insert(at + k, inserted[k]);
}

TEngineError Unsupported(const QString& what)
{
    return TEngineError::Oracle(3001, QStringLiteral("unimplemented feature: %1").arg(what));
}

bool IsLevel(const TSqlTokens& tokens, int i)
{
    return tokens[i].IsWord(QLatin1StringView("LEVEL")) && !(i > 0 && tokens[i - 1].IsOperator(QLatin1StringView(".")))
           && !(i + 1 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView("(")));
}

// Pseudo-columns and operators that read the hierarchy: each becomes a column of the recursive
// query, or an expression the final query computes per row.
struct THierarchyColumn
{
    TSqlTokens Start; // its value in a start row
    TSqlTokens Step;  // its value in a child row, where "H$" is the parent
};

struct THierarchyReads
{
    QList<THierarchyColumn> Columns; // "H$C1", "H$C2", ...
    bool IsLeaf = false;
    bool IsCycle = false;
};

const QString IsLeafMark = QStringLiteral("\"H$ISLEAF\"");
const QString IsCycleMark = QStringLiteral("\"H$ISCYCLE\"");

bool IsMark(const TSqlToken& token, const QString& mark)
{
    return token.Kind == TSqlTokenKind::QuotedName && token.Text == mark;
}

// Replaces SYS_CONNECT_BY_PATH(x, sep), CONNECT_BY_ROOT x, CONNECT_BY_ISLEAF and
// CONNECT_BY_ISCYCLE within [begin, end) by what the rewritten query reads; returns the change
// in the number of tokens.
int TakeHierarchyReads(TSqlTokens& tokens, int begin, int end, THierarchyReads& reads)
{
    const int before = int(tokens.size());
    for (int i = end - 1; i >= begin; --i) {
        const TSqlToken t = tokens[i];
        if (t.Kind != TSqlTokenKind::Word || (i > 0 && tokens[i - 1].IsOperator(QLatin1StringView("."))))
            continue;
        const QString column = QStringLiteral("%1.\"H$C%2\"").arg(QLatin1String(Hierarchy)).arg(reads.Columns.size() + 1);
        if (t.IsWord(QLatin1StringView("SYS_CONNECT_BY_PATH")) && i + 1 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView("("))) {
            const int close = MatchingClose(tokens, i + 1);
            int comma = -1;
            int depth = 0;
            for (int k = i + 2; k < close && comma < 0; ++k) {
                if (tokens[k].IsOperator(QLatin1StringView("(")))
                    ++depth;
                else if (tokens[k].IsOperator(QLatin1StringView(")")))
                    --depth;
                else if (depth == 0 && tokens[k].IsOperator(QLatin1StringView(",")))
                    comma = k;
            }
            if (close >= tokens.size() || comma < 0)
                throw TEngineError::Oracle(909, QStringLiteral("invalid number of arguments"));
            const TSqlTokens value = GeneratedTokens(QStringLiteral("("), t.Offset) + tokens.mid(i + 2, comma - i - 2) + GeneratedTokens(QStringLiteral(")"), t.Offset);
            const TSqlTokens separator = GeneratedTokens(QStringLiteral("("), t.Offset) + tokens.mid(comma + 1, close - comma - 1) + GeneratedTokens(QStringLiteral(")"), t.Offset);
            const TSqlTokens concat = GeneratedTokens(QStringLiteral("||"), t.Offset);
            reads.Columns.append({separator + concat + value, GeneratedTokens(column, t.Offset) + concat + separator + concat + value});
            tokens.remove(i, close - i + 1);
            InsertTokens(tokens, i, GeneratedTokens(column, t.Offset));
        } else if (t.IsWord(QLatin1StringView("CONNECT_BY_ROOT"))) {
            const int operandEnd = PrimaryEnd(tokens, i + 1);
            if (operandEnd <= i + 1)
                throw TEngineError::Oracle(936, QStringLiteral("missing expression"));
            const TSqlTokens value = GeneratedTokens(QStringLiteral("("), t.Offset) + tokens.mid(i + 1, operandEnd - i - 1) + GeneratedTokens(QStringLiteral(")"), t.Offset);
            reads.Columns.append({value, GeneratedTokens(column, t.Offset)});
            tokens.remove(i, operandEnd - i);
            InsertTokens(tokens, i, GeneratedTokens(column, t.Offset));
        } else if (t.IsWord(QLatin1StringView("CONNECT_BY_ISLEAF")) || t.IsWord(QLatin1StringView("CONNECT_BY_ISCYCLE"))) {
            const bool leaf = t.IsWord(QLatin1StringView("CONNECT_BY_ISLEAF"));
            (leaf ? reads.IsLeaf : reads.IsCycle) = true;
            TSqlToken mark = t;
            mark.Kind = TSqlTokenKind::QuotedName;
            mark.Text = leaf ? IsLeafMark : IsCycleMark;
            tokens[i] = mark;
            const bool alone = (tokens[i - 1].IsWord(QLatin1StringView("SELECT")) || tokens[i - 1].IsOperator(QLatin1StringView(",")))
                               && i + 1 < tokens.size() && (tokens[i + 1].IsOperator(QLatin1StringView(",")) || tokens[i + 1].IsWord(QLatin1StringView("FROM")));
            if (alone)
                tokens.insert(i + 1, MakeQuotedName(t.Text.toUpper(), t.Offset));
        }
    }
    return int(tokens.size()) - before;
}

// The tokens [begin, end) with LEVEL replaced by level, PRIOR operand by prior(operand) and the
// marks of CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE by their expressions.
TSqlTokens Substituted(const TSqlTokens& tokens, int begin, int end, const TSqlTokens& level,
                       const std::function<TSqlTokens(const TSqlTokens&)>& prior = {}, const TSqlTokens& isLeaf = {},
                       const TSqlTokens& isCycle = {})
{
    TSqlTokens result;
    for (int i = begin; i < end; ++i) {
        if (IsLevel(tokens, i)) {
            result += level;
        } else if (IsMark(tokens[i], IsLeafMark) && !isLeaf.isEmpty()) {
            result += isLeaf;
        } else if (IsMark(tokens[i], IsCycleMark) && !isCycle.isEmpty()) {
            result += isCycle;
        } else if (prior && tokens[i].IsWord(QLatin1StringView("PRIOR"))) {
            const int operandEnd = std::min(PrimaryEnd(tokens, i + 1), end);
            if (operandEnd <= i + 1)
                throw TEngineError::Oracle(936, QStringLiteral("missing expression"));
            result += prior(tokens.mid(i + 1, operandEnd - i - 1));
            i = operandEnd - 1;
        } else {
            result.append(tokens[i]);
        }
    }
    return result;
}

// A LEVEL standing alone as a select-list item keeps LEVEL as its name.
TSqlTokens SelectList(const TSqlTokens& tokens, int begin, int end, const TSqlTokens& level, const TSqlTokens& isLeaf,
                      const TSqlTokens& isCycle)
{
    TSqlTokens result;
    for (int i = begin; i < end; ++i) {
        const bool alone = IsLevel(tokens, i) && (i == begin || tokens[i - 1].IsOperator(QLatin1StringView(",")))
                           && (i + 1 == end || tokens[i + 1].IsOperator(QLatin1StringView(",")));
        result += Substituted(tokens, i, i + 1, level, {}, isLeaf, isCycle);
        if (alone)
            result.append(MakeQuotedName(QStringLiteral("LEVEL"), tokens[i].Offset));
    }
    return result;
}

// What a WHERE condition of a hierarchy over a join reads.
struct TConditionReads
{
    QSet<int> Tables;       // the joined tables whose columns it names
    bool HierarchyReads = false; // LEVEL or a hierarchical operator
    bool Unsure = false;    // a subquery, ROWNUM or PRIOR
};

TConditionReads ReadsOf(const TSqlTokens& condition, const QList<TFromTable>& tables, const TRewriteContext& context)
{
    TConditionReads reads;
    auto isName = [](const TSqlToken& t) { return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName; };
    for (int i = 0; i < condition.size(); ++i) {
        const TSqlToken& t = condition[i];
        if (t.IsWord(QLatin1StringView("SELECT")) || t.IsWord(QLatin1StringView("ROWNUM")) || t.IsWord(QLatin1StringView("PRIOR"))) {
            reads.Unsure = true;
        } else if (IsLevel(condition, i) || IsMark(t, IsLeafMark) || IsMark(t, IsCycleMark)) {
            reads.HierarchyReads = true;
        } else if (!isName(t) || (i > 0 && condition[i - 1].IsOperator(QLatin1StringView(".")))
                   || (i + 1 < condition.size() && condition[i + 1].IsOperator(QLatin1StringView("(")))) {
            continue; // no column, a column read through its qualifier, or a function
        } else if (i + 2 < condition.size() && condition[i + 1].IsOperator(QLatin1StringView("."))) {
            if (t.Kind == TSqlTokenKind::QuotedName && t.Text == QLatin1String(Hierarchy))
                reads.HierarchyReads = true;
            for (int n = 0; n < tables.size(); ++n)
                if (tables[n].Qualifier.Name() == t.Name())
                    reads.Tables.insert(n);
        } else {
            // A bare name: the column of the one joined table that has it. A name no table has
            // is a keyword, a function without arguments or a column of an enclosing query.
            int owners = 0;
            for (int n = 0; n < tables.size(); ++n) {
                for (const TSchemaColumn& column : context.Tables.value(tables[n].Table.Name())) {
                    if (column.Name == t.Name()) {
                        reads.Tables.insert(n);
                        ++owners;
                    }
                }
            }
            if (owners > 1)
                throw TEngineError::Oracle(918, QStringLiteral("column ambiguously defined"));
        }
    }
    return reads;
}

// Splits the WHERE clause [begin, end) of a hierarchy over a join as Oracle applies it: the
// conditions naming columns of more than one of the joined tables join them, before the
// hierarchy is built; the others filter the rows of the hierarchy. Refused when a condition
// cannot be told apart.
void SplitWhere(const TSqlTokens& tokens, int begin, int end, const QList<TFromTable>& tables, const TRewriteContext& context,
                TSqlTokens& joins, TSqlTokens& filters)
{
    const bool disjunction = FindTopLevelWord(tokens, begin, end, {"OR"}) < end;
    const QList<TSqlTokens> conditions = disjunction ? QList<TSqlTokens>{tokens.mid(begin, end - begin)} : Conjuncts(tokens, begin, end);
    for (const TSqlTokens& condition : conditions) {
        const TConditionReads reads = ReadsOf(condition, tables, context);
        const bool join = reads.Tables.size() > 1;
        if (reads.Unsure || (join && reads.HierarchyReads))
            throw Unsupported(QStringLiteral("CONNECT BY over a join with this WHERE condition"));
        TSqlTokens& target = join ? joins : filters;
        const int offset = condition.isEmpty() ? tokens[begin].Offset : condition.front().Offset;
        if (!target.isEmpty())
            target += GeneratedTokens(QStringLiteral("AND"), offset);
        target += GeneratedTokens(QStringLiteral("("), offset) + condition + GeneratedTokens(QStringLiteral(")"), offset);
    }
}

void RewriteLevel(TSqlTokens& tokens, TQueryLevel q, const TRewriteContext& context)
{
    const int offset = tokens[q.ConnectBy].Offset;
    auto g = [&](const QString& sql) { return GeneratedTokens(sql, offset); };
    const QString h = QLatin1String(Hierarchy);
    bool noCycle = false;
    if (q.ConnectBy + 2 < q.End && tokens[q.ConnectBy + 2].IsWord(QLatin1StringView("NOCYCLE"))) {
        noCycle = true;
        tokens.remove(q.ConnectBy + 2);
        q = FindQueryLevel(tokens, q.ConnectBy);
    }
    THierarchyReads reads;
    if (TakeHierarchyReads(tokens, q.Select + 1, q.End, reads) != 0 || reads.IsLeaf || reads.IsCycle)
        q = FindQueryLevel(tokens, q.Select);
    if (reads.IsCycle && !noCycle)
        throw TEngineError::Oracle(30930, QStringLiteral("NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudo-column"));
    const int fromEnd = q.ClauseEnd(q.From);
    const bool siblings = q.OrderBy >= 0 && q.OrderBy + 2 < q.End && tokens[q.OrderBy + 1].IsWord(QLatin1StringView("SIBLINGS"));
    const int tail = std::max({q.GroupBy, q.Having, q.OrderBy, q.Limit}) >= 0
                         ? std::min({q.GroupBy < 0 ? q.End : q.GroupBy, q.Having < 0 ? q.End : q.Having, q.OrderBy < 0 ? q.End : q.OrderBy,
                                     q.Limit < 0 ? q.End : q.Limit})
                         : q.End;
    const int tailEnd = siblings ? q.OrderBy : q.End;
    // Over JOIN ... ON the hierarchy is built on the joined rows, each known by the rowids of
    // its tables, numbered once in a materialized WITH query.
    QList<TFromTable> joinedTables;
    const bool join = q.From >= 0 && ReadFromTables(tokens, q.From + 1, fromEnd, joinedTables) && joinedTables.size() > 1;
    TSqlTokens joins; // the WHERE conditions that join the tables, applied before the hierarchy is built
    TSqlTokens filters = q.Where >= 0 ? tokens.mid(q.Where + 1, q.ClauseEnd(q.Where) - q.Where - 1) : TSqlTokens{};
    if (join) {
        for (const TFromTable& joinedTable : joinedTables)
            if (context.Views.contains(joinedTable.Table.Name()) || !context.Tables.contains(joinedTable.Table.Name()))
                throw Unsupported(QStringLiteral("CONNECT BY over a join of views"));
        if (q.Where >= 0) {
            filters.clear();
            SplitWhere(tokens, q.Where + 1, q.ClauseEnd(q.Where), joinedTables, context, joins, filters);
        }
    } else {
        if (q.From < 0 || fromEnd - q.From < 2 || fromEnd - q.From > 4)
            throw Unsupported(QStringLiteral("CONNECT BY over a join"));
        for (int i = q.From + 1; i < fromEnd; ++i)
            if (tokens[i].IsOperator(QLatin1StringView(",")) || tokens[i].IsWord(QLatin1StringView("JOIN")) || tokens[i].IsOperator(QLatin1StringView("(")))
                throw Unsupported(QStringLiteral("CONNECT BY over a join"));
    }
    const TSqlToken table = tokens[q.From + 1];
    const TSqlToken alias = tokens[fromEnd - 1];
    const bool generator = !join && fromEnd == q.From + 2 && table.Name() == QLatin1String("DUAL");
    const TSqlTokens condition = tokens.mid(q.ConnectBy + 2, q.ClauseEnd(q.ConnectBy) - q.ConnectBy - 2);
    int prior = -1;
    for (int i = 0; i < condition.size() && prior < 0; ++i)
        if (condition[i].IsWord(QLatin1StringView("PRIOR")))
            prior = i;
    TSqlTokens level = g(QStringLiteral("%1.\"H$LEVEL\"").arg(h));
    // In CONNECT BY, LEVEL is the level of the row being joined: one below the parent's.
    const TSqlTokens childLevel = g(QStringLiteral("(%1.\"H$LEVEL\" + 1)").arg(h));
    TSqlTokens with;
    TSqlTokens from;
    TSqlTokens isLeaf;
    TSqlTokens isCycle;
    if (generator) {
        if (!reads.Columns.isEmpty() || reads.IsLeaf || reads.IsCycle || siblings)
            throw Unsupported(QStringLiteral("hierarchical operators over DUAL"));
        const TSqlTokens next = g(QStringLiteral("(\"H$LEVEL\" + 1)"));
        with = g(QStringLiteral("WITH RECURSIVE %1 (\"H$LEVEL\") AS (SELECT 1 UNION ALL SELECT \"H$LEVEL\" + 1 FROM %1 WHERE ").arg(h))
               + Substituted(condition, 0, int(condition.size()), next) + g(QStringLiteral(")"));
        from = g(QStringLiteral("FROM %1").arg(h));
    } else {
        if (prior < 0)
            throw Unsupported(QStringLiteral("CONNECT BY without PRIOR"));
        // A view has no rowids: its rows are numbered once, in a materialized WITH query.
        const bool view = !join && context.Views.contains(table.Name());
        TSqlTokens sourceAs = view ? TSqlTokens{MakeQuotedName(QStringLiteral("H$SOURCE"), offset), alias} : TSqlTokens{table, alias};
        TSqlTokens rowId = TSqlTokens{alias} + g(view ? QStringLiteral(".\"H$RID\"") : QStringLiteral(".rowid"));
        TSqlTokens joinedRows; // the numbered rowids of a join's tables
        if (join) {
            sourceAs = g(QStringLiteral("\"H$SOURCE\" \"H$S\""));
            rowId = g(QStringLiteral("\"H$S\".\"H$RID\""));
            joinedRows = g(QStringLiteral("\"H$SOURCE\" AS MATERIALIZED (SELECT row_number() OVER () AS \"H$RID\""));
            for (int n = 0; n < joinedTables.size(); ++n) {
                const TFromTable& joinedTable = joinedTables[n];
                joinedRows += g(QStringLiteral(",")) + TSqlTokens{joinedTable.Qualifier} + g(QStringLiteral(".rowid AS \"H$R%1\"").arg(n + 1));
                sourceAs += g(QStringLiteral("LEFT JOIN")) + TSqlTokens{joinedTable.Table};
                if (joinedTable.Qualifier.Text != joinedTable.Table.Text)
                    sourceAs.append(joinedTable.Qualifier);
                sourceAs += g(QStringLiteral("ON")) + TSqlTokens{joinedTable.Qualifier}
                            + g(QStringLiteral(".rowid = \"H$S\".\"H$R%1\"").arg(n + 1));
            }
            joinedRows += g(QStringLiteral("FROM")) + tokens.mid(q.From + 1, fromEnd - q.From - 1);
            if (!joins.isEmpty())
                joinedRows += g(QStringLiteral("WHERE")) + joins;
            joinedRows += g(QStringLiteral("),"));
        }
        // A row's place among its siblings: its rowid, or its rank by ORDER SIBLINGS BY.
        const TSqlTokens place = siblings ? g(QStringLiteral("(SELECT \"H$RANK\" FROM \"H$ORDER\" WHERE \"H$ORDER\".\"H$ROWID\" =")) + rowId
                                                + g(QStringLiteral(")"))
                                          : rowId;
        auto rowid = [&](const QString& format) { return g(QStringLiteral("printf('%1', ").arg(format)) + place + g(QStringLiteral(")")); };
        TSqlTokens start = g(QStringLiteral("1 = 1"));
        if (q.StartWith >= 0)
            start = Substituted(tokens, q.StartWith + 2, q.ClauseEnd(q.StartWith), g(QStringLiteral("1")));
        const auto priorValue = [&](const TSqlTokens& operand) {
            return g(QStringLiteral("(SELECT")) + operand + g(QStringLiteral("FROM")) + sourceAs + g(QStringLiteral("WHERE")) + rowId
                   + g(QStringLiteral("= %1.\"H$ROWID\")").arg(h));
        };
        const TSqlTokens joined = Substituted(condition, 0, int(condition.size()), childLevel, priorValue);
        TSqlTokens names;
        TSqlTokens startValues;
        TSqlTokens stepValues;
        for (int n = 0; n < reads.Columns.size(); ++n) {
            names += g(QStringLiteral(", \"H$C%1\"").arg(n + 1));
            startValues += g(QStringLiteral(",")) + Substituted(reads.Columns[n].Start, 0, int(reads.Columns[n].Start.size()), g(QStringLiteral("1")));
            stepValues += g(QStringLiteral(",")) + Substituted(reads.Columns[n].Step, 0, int(reads.Columns[n].Step.size()), childLevel);
        }
        // A child that is already on the path is a loop: skipped under NOCYCLE, an error otherwise.
        const TSqlTokens onPath = g(QStringLiteral("instr(%1.\"H$PATH\",").arg(h)) + rowid(QStringLiteral("/%020d/")) + g(QStringLiteral(")"));
        TSqlTokens loopCheck = onPath + g(QStringLiteral("= 0"));
        if (!noCycle)
            loopCheck = g(QStringLiteral("(CASE WHEN")) + onPath + g(QStringLiteral("= 0 THEN 1 WHEN (")) + joined
                        + g(QStringLiteral(") THEN ora_raise(1436, 'CONNECT BY loop in user data') ELSE 0 END) = 1"));
        with = g(QStringLiteral("WITH RECURSIVE")) + joinedRows;
        if (view)
            with += g(QStringLiteral("\"H$SOURCE\" AS MATERIALIZED (SELECT row_number() OVER () AS \"H$RID\", * FROM")) + TSqlTokens{table}
                    + g(QStringLiteral("),"));
        if (siblings)
            with += g(QStringLiteral("\"H$ORDER\" AS (SELECT")) + rowId + g(QStringLiteral("AS \"H$ROWID\", row_number() OVER (ORDER BY"))
                    + tokens.mid(q.OrderBy + 3, q.End - q.OrderBy - 3) + g(QStringLiteral(") AS \"H$RANK\" FROM")) + sourceAs
                    + g(QStringLiteral("),"));
        with += g(QStringLiteral("%1 (\"H$ROWID\", \"H$LEVEL\", \"H$PATH\"").arg(h)) + names + g(QStringLiteral(") AS (SELECT")) + rowId
                + g(QStringLiteral(", 1,")) + rowid(QStringLiteral("/%020d/")) + startValues + g(QStringLiteral("FROM")) + sourceAs
                + g(QStringLiteral("WHERE (")) + start + g(QStringLiteral(") UNION ALL SELECT")) + rowId
                + g(QStringLiteral(", %1.\"H$LEVEL\" + 1, %1.\"H$PATH\" ||").arg(h)) + rowid(QStringLiteral("%020d/")) + stepValues
                + g(QStringLiteral("FROM %1,").arg(h)) + sourceAs + g(QStringLiteral("WHERE (")) + joined + g(QStringLiteral(") AND"))
                + loopCheck + g(QStringLiteral(")"));
        from = g(QStringLiteral("FROM %1,").arg(h)) + sourceAs + g(QStringLiteral("WHERE")) + rowId
               + g(QStringLiteral("= %1.\"H$ROWID\"").arg(h));
        // A leaf has no row that CONNECT BY joins to it; a row is in a cycle when such a row is
        // one of its ancestors (or itself).
        if (reads.IsLeaf)
            isLeaf = g(QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM")) + sourceAs + g(QStringLiteral("WHERE")) + joined
                     + g(QStringLiteral(") THEN 0 ELSE 1 END)"));
        if (reads.IsCycle)
            isCycle = g(QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM")) + sourceAs + g(QStringLiteral("WHERE (")) + joined
                      + g(QStringLiteral(") AND")) + onPath + g(QStringLiteral("> 0) THEN 1 ELSE 0 END)"));
    }
    TSqlTokens rewritten = with + g(QStringLiteral("SELECT")) + SelectList(tokens, q.Select + 1, q.From, level, isLeaf, isCycle) + from;
    if (!filters.isEmpty()) {
        rewritten += g(generator ? QStringLiteral("WHERE (") : QStringLiteral("AND ("));
        rewritten += Substituted(filters, 0, int(filters.size()), level, {}, isLeaf, isCycle);
        rewritten += g(QStringLiteral(")"));
    }
    // A ROWNUM limit keeps the first rows of the hierarchy in its own order.
    const int limit = q.Limit >= 0 && !siblings ? q.Limit : tailEnd;
    rewritten += Substituted(tokens, tail, limit, level, {}, isLeaf, isCycle);
    if ((q.OrderBy < 0 || siblings) && q.GroupBy < 0 && !generator)
        rewritten += g(QStringLiteral("ORDER BY %1.\"H$PATH\"").arg(h));
    rewritten += tokens.mid(limit, tailEnd - limit);
    tokens.remove(q.Select, q.End - q.Select);
    InsertTokens(tokens, q.Select, rewritten);
}

} // namespace

void RewriteHierarchicalQueries(TSqlTokens& tokens, const TRewriteContext& context)
{
    for (int i = int(tokens.size()) - 2; i >= 0; --i) {
        if (!IsWordPair(tokens, i, "CONNECT", "BY"))
            continue;
        const TQueryLevel level = FindQueryLevel(tokens, i);
        if (level.ConnectBy == i && level.Select >= 0)
            RewriteLevel(tokens, level, context);
    }
}
