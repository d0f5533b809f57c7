// Hierarchical queries. A block with CONNECT BY becomes a recursive WITH query "H$n" over the
// rows of its FROM clause (joined first, with the WHERE conditions that join its tables), each
// row known by the rowids of its tables (rows of a view or inline view are numbered once in a
// WITH query of their own), and the block itself reads "H$n" with its tables joined back by
// those rowids, so that its names, WHERE (applied after the hierarchy), GROUP BY and ORDER BY
// stay as written. The recursion carries each row's level, a path that sorts depth first (its
// ancestors' keys, then its own: the ORDER SIBLINGS BY keys and its rowids), the trail of the
// values its CONNECT BY reads through PRIOR (a child repeating an ancestor's is a loop: ORA-01436
// unless NOCYCLE skips it) and the values of PRIOR, CONNECT_BY_ROOT and SYS_CONNECT_BY_PATH;
// CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE look for a row the CONNECT BY condition joins. The
// block is ordered by the path unless it orders its rows itself, and its ROWNUM conditions become
// a row limit of the rows so ordered, so that ROWNUM counts them depth first.
// Over DUAL (the row generator "CONNECT BY LEVEL <= n") each level is one row, taken in the
// order the recursion makes them: no path is kept.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/SqlExpression.h"
#include "engine/sql/SqlTranslator.h"
#include "engine/sql/generate/OperatorRules.h"
#include "engine/sql/resolve/SqlResolver.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool IsPseudo(const TExpr& e, QLatin1StringView name)
{
    return e.Kind == TExprKind::Name && e.Parts.size() == 1 && !e.Quoted[0] && e.Parts[0] == name;
}

bool IsLevel(const TExpr& e)
{
    return IsPseudo(e, QLatin1StringView("LEVEL"));
}

bool IsPathCall(const TExpr& e)
{
    return e.Kind == TExprKind::Call && e.Parts.size() == 1 && !e.Quoted[0] && e.Parts[0] == QLatin1String("SYS_CONNECT_BY_PATH");
}

// LEVEL, PRIOR, CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF, CONNECT_BY_ISCYCLE.
bool IsHierarchical(const TExpr& e)
{
    if (e.Kind == TExprKind::Unary)
        return e.Text == QLatin1String("PRIOR") || e.Text == QLatin1String("CONNECT_BY_ROOT");
    return IsLevel(e) || IsPathCall(e) || IsPseudo(e, QLatin1StringView("CONNECT_BY_ISLEAF"))
           || IsPseudo(e, QLatin1StringView("CONNECT_BY_ISCYCLE"));
}

// The outermost hierarchical nodes within e, subqueries aside (they belong to their own block).
void CollectHierarchical(const TExpr& e, std::vector<const TExpr*>& found)
{
    if (IsHierarchical(e)) {
        found.push_back(&e);
        return;
    }
    for (const TExpr& a : e.Args)
        CollectHierarchical(a, found);
    for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
        if (!w)
            continue;
        for (const TExpr& p : w->Partition)
            CollectHierarchical(p, found);
        for (const TOrderItem& o : w->Order)
            CollectHierarchical(o.Expr, found);
    }
}

// Whether e names ROWNUM or holds a subquery outside the nodes found above: such a WHERE
// condition cannot be told to join or to filter.
bool ReadsRowsElsewhere(const TExpr& e)
{
    if (e.Query || IsPseudo(e, QLatin1StringView("ROWNUM")))
        return true;
    for (const TExpr& a : e.Args)
        if (ReadsRowsElsewhere(a))
            return true;
    return false;
}

// Whether e reads its own block's ROWNUM (subqueries aside).
bool ReadsOwnRowNum(const TExpr& e)
{
    if (IsPseudo(e, QLatin1StringView("ROWNUM")))
        return true;
    return std::any_of(e.Args.begin(), e.Args.end(), ReadsOwnRowNum);
}

void CollectNames(const TExpr& e, std::vector<const TExpr*>& names)
{
    if (e.Kind == TExprKind::Name)
        names.push_back(&e);
    for (const TExpr& a : e.Args)
        CollectNames(a, names);
}

void Conjuncts(const TExpr& e, std::vector<const TExpr*>& into)
{
    if (e.Kind == TExprKind::Binary && e.Text == QLatin1String("AND") && !e.Parenthesised) {
        Conjuncts(e.Args[0], into);
        Conjuncts(e.Args[1], into);
    } else {
        into.push_back(&e);
    }
}

TResolveError Unimplemented(int offset)
{
    return TResolveError{3001, QStringLiteral("unimplemented feature"), offset};
}

// One table, view or inline view of the hierarchy's FROM clause.
struct TLeaf
{
    const TFromItem* Item = nullptr;
    QString Ref;        // how the query names it, as written (its alias, or its table's name)
    QString RefName;    // the same as Oracle holds it
    QString Numbered;   // the WITH query numbering its rows when it has no rowids; empty for a table
    QStringList Columns; // as Oracle holds them, where known
    bool ColumnsKnown = false;
};

// A value the recursion carries per row.
struct TCarried
{
    enum TKind { Own, Parent, Root, Path };
    TKind Kind = Own;
    const TExpr* Value = nullptr;
    const TExpr* Separator = nullptr; // Path
    int Of = -1;                      // Parent: the Own column whose parent value it is
};

class THierarchy
{
public:
    THierarchy(const TQuery& query, const TQueryBlock& block, bool side, const TSqlTokens& tokens, const TSchemaTables& tables,
               const QSet<QString>& views, int number)
        : Q(query)
        , B(block)
        , Side(side && !(block.Begin > 0 && tokens[block.Begin - 1].IsOperator(QLatin1StringView("("))))
        , T(tokens)
        , Tables(tables)
        , Views(views)
        , H(Quoted(QStringLiteral("H$%1").arg(number)))
        , Number(number)
        , Offset(tokens[block.Begin].Offset)
    {
    }

    TTreeEdit Make()
    {
        for (const TFromItem& item : B.From)
            CollectLeaves(item);
        Dual = Leaves.size() == 1 && Leaves[0].Item->Kind == TFromKind::Table && Leaves[0].Item->Name.back() == QLatin1String("DUAL")
               && (Leaves[0].Item->Name.size() == 1 || Leaves[0].Item->Name[0] == QLatin1String("SYS"));
        if (Dual)
            Leaves[0].Numbered.clear();
        NoCycle = T[B.ConnectBy[0].Begin - 1].IsWord(QLatin1StringView("NOCYCLE"));
        Siblings = !Q.OrderBy.empty() && Q.OrderBy[0].Expr.Begin >= 2 && T[Q.OrderBy[0].Expr.Begin - 2].IsWord(QLatin1StringView("SIBLINGS"));
        if (Siblings && (Side || Q.Block.get() != &B))
            throw TResolveError{30929, QStringLiteral("ORDER SIBLINGS BY clause not allowed here"), T[Q.OrderBy[0].Expr.Begin - 2].Offset};
        SplitWhere();
        // The CONNECT BY condition as the step reads it, first: its PRIOR values are the trail.
        Connect = Copy(B.ConnectBy[0], TPlace::Connect);
        TrailColumns = int(Carried.size());
        TSqlTokens final = FinalBlock();
        TSqlTokens with = WithQueries();
        int begin = B.Begin;
        TSqlTokens edit;
        if (Side) {
            edit = G(QStringLiteral("SELECT * FROM (WITH")) + with + final + G(QStringLiteral(")"));
        } else if (!Q.With.empty()) {
            begin = Q.With.back().End;
            edit = G(QStringLiteral(",")) + with + final;
        } else {
            edit = G(QStringLiteral("WITH")) + with + final;
        }
        return {begin, EditEnd, edit};
    }

private:
    enum class TPlace { Final, Connect, Row };

    const TQuery& Q;
    const TQueryBlock& B;
    const bool Side;
    const TSqlTokens& T;
    const TSchemaTables& Tables;
    const QSet<QString>& Views;
    const QString H;
    const int Number;
    const int Offset;
    std::vector<TLeaf> Leaves;
    bool Dual = false;
    bool NoCycle = false;
    bool Siblings = false;
    std::vector<const TExpr*> Joins;   // WHERE conditions applied before the hierarchy is built
    std::vector<const TExpr*> Filters; // and after
    std::vector<TCarried> Carried;
    int TrailColumns = 0; // the first carried columns: the CONNECT BY's PRIOR values
    TSqlTokens Connect;
    int EditEnd = 0;

    TSqlTokens G(const QString& sql) const { return GeneratedTokens(sql, Offset); }

    QString Column(int k) const { return H + QStringLiteral(".\"H$C%1\"").arg(k + 1); }

    void CollectLeaves(const TFromItem& item)
    {
        if (item.Kind == TFromKind::Join) {
            if (!item.Using.isEmpty() || item.JoinType.startsWith(QLatin1String("NATURAL")))
                throw Unimplemented(T[item.Begin].Offset); // a merged column belongs to no one table
            for (const TFromItem& side : item.Sides)
                CollectLeaves(side);
            return;
        }
        if (item.Kind == TFromKind::Opaque)
            throw Unimplemented(T[item.Begin].Offset);
        TLeaf leaf;
        leaf.Item = &item;
        const int n = int(Leaves.size()) + 1;
        if (item.Kind == TFromKind::Table) {
            const QString name = item.Name.back();
            leaf.Ref = T[item.End - 1].Text;
            leaf.RefName = item.Alias.isEmpty() ? name : item.Alias;
            const bool table = Tables.contains(name) && !Views.contains(name);
            if (!table)
                leaf.Numbered = Quoted(QStringLiteral("H$%1_V%2").arg(Number).arg(n));
            if (Tables.contains(name)) {
                for (const TSchemaColumn& column : Tables.value(name))
                    leaf.Columns << column.Name;
                leaf.ColumnsKnown = true;
            }
        } else {
            leaf.Ref = item.Alias.isEmpty() ? Quoted(QStringLiteral("H$%1_A%2").arg(Number).arg(n)) : T[item.End - 1].Text;
            leaf.RefName = item.Alias;
            leaf.Numbered = Quoted(QStringLiteral("H$%1_V%2").arg(Number).arg(n));
            leaf.ColumnsKnown = item.Query->Block != nullptr;
            if (item.Query->Block) {
                for (const TSelectItem& select : item.Query->Block->Items) {
                    if (select.IsStar)
                        leaf.ColumnsKnown = false;
                    else if (!select.Alias.isEmpty())
                        leaf.Columns << select.Alias;
                    else if (select.Expr.Kind == TExprKind::Name)
                        leaf.Columns << select.Expr.Parts.back();
                    else
                        leaf.ColumnsKnown = false;
                }
            }
        }
        Leaves.push_back(leaf);
    }

    // The leaves a WHERE condition reads columns of.
    QSet<int> LeavesRead(const TExpr& condition) const
    {
        std::vector<const TExpr*> names;
        CollectNames(condition, names);
        QSet<int> read;
        for (const TExpr* name : names) {
            for (int n = 0; n < int(Leaves.size()); ++n) {
                const TLeaf& leaf = Leaves[n];
                if (name->Parts.size() >= 2) {
                    if (name->Parts[name->Parts.size() - 2] == leaf.RefName)
                        read.insert(n);
                } else if (leaf.Columns.contains(name->Parts[0])) {
                    read.insert(n);
                }
            }
        }
        return read;
    }

    // Over several tables, the WHERE conditions reading two or more of them join them before the
    // hierarchy is built, as Oracle joins first; the others filter the hierarchy's rows.
    void SplitWhere()
    {
        if (B.Where.empty())
            return;
        std::vector<const TExpr*> conditions;
        Conjuncts(B.Where[0], conditions);
        for (const TExpr* c : conditions) {
            if (Leaves.size() < 2) {
                Filters.push_back(c);
                continue;
            }
            std::vector<const TExpr*> hierarchical;
            CollectHierarchical(*c, hierarchical);
            const bool join = LeavesRead(*c).size() > 1;
            if (ReadsRowsElsewhere(*c) || (join && !hierarchical.empty()))
                throw Unimplemented(T[c->Begin].Offset);
            (join ? Joins : Filters).push_back(c);
        }
    }

    int Carry(TCarried carried)
    {
        Carried.push_back(carried);
        return int(Carried.size()) - 1;
    }

    // The tokens of e with its hierarchical nodes as place reads them: in the final block,
    // columns of the recursion; in CONNECT BY (in the recursion's step and in the leaf and cycle
    // tests) the parent's values; in a value computed per row, only LEVEL, which level gives.
    TSqlTokens Copy(const TExpr& e, TPlace place, const QString& level = QString())
    {
        std::vector<const TExpr*> nodes;
        CollectHierarchical(e, nodes);
        return CopyRange(e.Begin, e.End, nodes, place, level);
    }

    TSqlTokens CopyRange(int begin, int end, const std::vector<const TExpr*>& nodes, TPlace place, const QString& level)
    {
        TSqlTokens out;
        int at = begin;
        for (const TExpr* node : nodes) {
            out += T.mid(at, node->Begin - at);
            out += G(u'(' + Replacement(*node, place, level) + u')');
            at = node->End;
        }
        out += T.mid(at, end - at);
        return out;
    }

    QString Text(const TSqlTokens& tokens) const { return RenderTokens(tokens); }

    QString Replacement(const TExpr& e, TPlace place, const QString& level)
    {
        const int offset = T[e.Begin].Offset;
        if (IsLevel(e)) {
            if (place == TPlace::Final)
                return H + QStringLiteral(".\"H$LEVEL\"");
            return place == TPlace::Connect ? H + QStringLiteral(".\"H$LEVEL\" + 1") : level;
        }
        if (place == TPlace::Row)
            throw Unimplemented(offset);
        const bool prior = e.Kind == TExprKind::Unary && e.Text == QLatin1String("PRIOR");
        if (place == TPlace::Connect) {
            if (!prior)
                throw Unimplemented(offset);
            return Column(Carry({TCarried::Own, &e.Args[0]}));
        }
        if (prior) {
            const int own = Carry({TCarried::Own, &e.Args[0]});
            return Column(Carry({TCarried::Parent, nullptr, nullptr, own}));
        }
        if (e.Kind == TExprKind::Unary) // CONNECT_BY_ROOT
            return Column(Carry({TCarried::Root, &e.Args[0]}));
        if (e.Kind == TExprKind::Call) {
            if (e.Args.size() != 2)
                throw TResolveError{909, QStringLiteral("invalid number of arguments"), offset};
            return Column(Carry({TCarried::Path, &e.Args[0], &e.Args[1]}));
        }
        if (IsPseudo(e, QLatin1StringView("CONNECT_BY_ISCYCLE"))) {
            if (!NoCycle)
                throw TResolveError{30930, QStringLiteral("NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudo-column"), offset};
            return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 AND instr(%3.\"H$TRAIL\", %4) > 0) THEN 1 ELSE 0 END")
                .arg(Text(Source()), Text(ChildCondition()), H, TrailKey(H + QStringLiteral(".\"H$LEVEL\" + 1")));
        }
        // CONNECT_BY_ISLEAF: no row is joined to this one.
        return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2) THEN 0 ELSE 1 END").arg(Text(Source()), Text(ChildCondition()));
    }

    // A condition of the WHERE clause as written, in brackets only where AND would otherwise
    // bind part of it: the generator reads a bare ROWNUM comparison as a LIMIT, and the outer
    // join marks' rule a bare join condition.
    TSqlTokens Conjunct(const TExpr& c) const
    {
        const TSqlTokens written = T.mid(c.Begin, c.End - c.Begin);
        if (c.Kind == TExprKind::Binary && c.Text == QLatin1String("OR") && !c.Parenthesised)
            return G(QStringLiteral("(")) + written + G(QStringLiteral(")"));
        return written;
    }

    // The FROM clause the recursion reads, as written, with numbered views in place.
    TSqlTokens Source() const
    {
        TSqlTokens out;
        int at = B.From.front().Begin;
        for (const TLeaf& leaf : Leaves) {
            if (leaf.Numbered.isEmpty())
                continue;
            out += T.mid(at, leaf.Item->Begin - at);
            out += G(leaf.Numbered + u' ' + leaf.Ref);
            at = leaf.Item->End;
        }
        out += T.mid(at, B.From.back().End - at);
        return out;
    }

    // The join conditions and the CONNECT BY condition: a row of the source that is a child of
    // the row of H.
    TSqlTokens ChildCondition()
    {
        TSqlTokens out;
        for (const TExpr* join : Joins)
            out += Conjunct(*join) + G(QStringLiteral("AND"));
        return out + G(QStringLiteral("(")) + Connect + G(QStringLiteral(")"));
    }

    QString Id(const TLeaf& leaf) const
    {
        return leaf.Ref + (leaf.Numbered.isEmpty() ? QStringLiteral(".rowid") : QStringLiteral(".\"H$RID\""));
    }

    // The key of a row among its siblings: its ORDER SIBLINGS BY values, then its rowids.
    QString PathKey(const QString& level)
    {
        QStringList arguments;
        if (Siblings)
            for (const TOrderItem& o : Q.OrderBy)
                arguments << QString::number((o.Descending ? 1 : 0) | (o.NullsFirst ? 2 : 0)) << u'(' + Text(Copy(o.Expr, TPlace::Row, level)) + u')';
        for (const TLeaf& leaf : Leaves)
            arguments << QStringLiteral("0") << Id(leaf);
        return QStringLiteral("ora_sort_key(%1)").arg(arguments.join(QStringLiteral(", ")));
    }

    // A row's values of the PRIOR operands of CONNECT BY, delimited for a search in a trail.
    QString TrailKey(const QString& level)
    {
        QStringList arguments;
        for (int k = 0; k < TrailColumns; ++k)
            arguments << QStringLiteral("0") << u'(' + Text(Copy(*Carried[k].Value, TPlace::Row, level)) + u')';
        return QStringLiteral("'/' || ora_sort_key(%1) || '/'").arg(arguments.join(QStringLiteral(", ")));
    }

    // SYS_CONNECT_BY_PATH's value must not hold its separator (ORA-30004).
    QString PathStep(const TCarried& c, const QString& level)
    {
        const QString value = u'(' + Text(Copy(*c.Value, TPlace::Row, level)) + u')';
        const QString separator = u'(' + Text(Copy(*c.Separator, TPlace::Row, level)) + u')';
        return QStringLiteral("%1 || CASE WHEN instr(%2, %1) > 0 THEN ora_raise(30004, 'when using SYS_CONNECT_BY_PATH function, cannot "
                              "have seperator as part of column value') ELSE %2 END")
            .arg(separator, value);
    }

    // One select of the recursion: the start rows (parent empty) or the children of H's rows.
    TSqlTokens Select(bool step)
    {
        const QString level = step ? H + QStringLiteral(".\"H$LEVEL\" + 1") : QStringLiteral("1");
        QStringList values;
        if (!Dual)
            for (const TLeaf& leaf : Leaves)
                values << Id(leaf);
        values << level;
        if (!Dual)
            values << (step ? QStringLiteral("ora_concat_lob(%1.\"H$PATH\", %2)").arg(H, PathKey(level)) : PathKey(level));
        if (TrailColumns > 0)
            values << (step ? QStringLiteral("ora_concat_lob(%1.\"H$TRAIL\", %2)").arg(H, TrailKey(level)) : TrailKey(level));
        for (int k = 0; k < int(Carried.size()); ++k) {
            const TCarried& c = Carried[k];
            switch (c.Kind) {
            case TCarried::Own:
                values << u'(' + Text(Copy(*c.Value, TPlace::Row, level)) + u')';
                break;
            case TCarried::Parent:
                values << (step ? Column(c.Of) : QStringLiteral("NULL"));
                break;
            case TCarried::Root:
                values << (step ? Column(k) : u'(' + Text(Copy(*c.Value, TPlace::Row, level)) + u')');
                break;
            case TCarried::Path:
                values << (step ? Column(k) + QStringLiteral(" || ") + PathStep(c, level) : PathStep(c, level));
                break;
            }
        }
        TSqlTokens out = G(QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")) + QStringLiteral(" FROM"));
        if (step)
            out += G(H + QStringLiteral(","));
        out += Source();
        TSqlTokens conditions;
        for (const TExpr* join : Joins)
            conditions += G(QStringLiteral("AND")) + Conjunct(*join);
        if (!step && !B.StartWith.empty())
            conditions += G(QStringLiteral("AND (")) + Copy(B.StartWith[0], TPlace::Row, level) + G(QStringLiteral(")"));
        if (step) {
            conditions += G(QStringLiteral("AND (")) + Connect + G(QStringLiteral(")"));
            if (TrailColumns > 0) {
                // A child whose PRIOR values an ancestor had is a loop.
                const QString onTrail = QStringLiteral("instr(%1.\"H$TRAIL\", %2)").arg(H, TrailKey(level));
                if (NoCycle)
                    conditions += G(QStringLiteral("AND %1 = 0").arg(onTrail));
                else
                    conditions += G(QStringLiteral("AND CASE WHEN %1 = 0 THEN 1 WHEN (").arg(onTrail)) + Connect
                                  + G(QStringLiteral(") THEN ora_raise(1436, 'CONNECT BY loop in user data') ELSE 0 END = 1"));
            }
        }
        if (!conditions.isEmpty()) {
            conditions[0] = MakeWord(QStringLiteral("WHERE"), Offset);
            out += conditions;
        }
        return out;
    }

    TSqlTokens WithQueries()
    {
        TSqlTokens out;
        for (const TLeaf& leaf : Leaves) {
            if (leaf.Numbered.isEmpty() || Dual)
                continue;
            const TFromItem& item = *leaf.Item;
            const int sourceEnd = item.Kind == TFromKind::Subquery ? MatchingClose(T, item.Begin) + 1 : item.Begin + 2 * int(item.Name.size()) - 1;
            out += G(leaf.Numbered + QStringLiteral(" AS (SELECT row_number() OVER () AS \"H$RID\", \"H$X\".* FROM"))
                   + T.mid(item.Begin, sourceEnd - item.Begin) + G(QStringLiteral("\"H$X\"),"));
        }
        QStringList columns;
        if (!Dual)
            for (int n = 0; n < int(Leaves.size()); ++n)
                columns << QStringLiteral("\"H$R%1\"").arg(n + 1);
        columns << QStringLiteral("\"H$LEVEL\"");
        if (!Dual)
            columns << QStringLiteral("\"H$PATH\"");
        if (TrailColumns > 0)
            columns << QStringLiteral("\"H$TRAIL\"");
        for (int k = 0; k < int(Carried.size()); ++k)
            columns << QStringLiteral("\"H$C%1\"").arg(k + 1);
        out += G(H + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") AS ("));
        // Selects first: the step's carried columns are those the final block asked for too.
        const TSqlTokens start = Select(false);
        const TSqlTokens step = Select(true);
        out += start + G(QStringLiteral("UNION ALL")) + step;
        return out + G(QStringLiteral(")"));
    }

    // Oracle's heading of an expression: its text without blanks, upper-case outside quotes.
    QString Heading(const TExpr& e) const
    {
        QString text;
        for (int i = e.Begin; i < e.End; ++i)
            text += T[i].Kind == TSqlTokenKind::QuotedName ? T[i].Text : T[i].Text.toUpper();
        return text;
    }

    TSqlTokens StarColumns(const TSelectItem& item) const
    {
        const QString qualifier = item.Expr.Parts.isEmpty() ? QString() : item.Expr.Parts.back();
        QStringList columns;
        for (const TLeaf& leaf : Leaves) {
            if (!qualifier.isEmpty() && leaf.RefName.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            if (leaf.Numbered.isEmpty()) {
                columns << leaf.Ref + QStringLiteral(".*");
                continue;
            }
            if (!leaf.ColumnsKnown)
                throw Unimplemented(T[item.Begin].Offset);
            for (const QString& column : leaf.Columns)
                columns << leaf.Ref + u'.' + Quoted(column);
        }
        if (columns.isEmpty())
            return T.mid(item.Begin, item.End - item.Begin);
        return G(columns.join(QStringLiteral(", ")));
    }

    // A number literal or bind, as SQLite reads it.
    QString Count(const TExpr& e) const
    {
        const TSqlToken& t = T[e.Begin];
        if (e.Parenthesised || (e.Kind != TExprKind::Bind && !(e.Kind == TExprKind::Literal && t.Kind == TSqlTokenKind::Number)))
            throw Unimplemented(t.Offset);
        return e.Kind == TExprKind::Bind ? t.Text : SqliteNumberLiteral(t.Text);
    }

    // The rows a ROWNUM condition of a hierarchy keeps, as a LIMIT: "ROWNUM op count", "count op
    // ROWNUM" and "ROWNUM BETWEEN a AND b"; any other reading of ROWNUM there is refused.
    QString RowNumLimitOf(const TExpr& c) const
    {
        if (c.Kind == TExprKind::Between && !c.Negated && IsPseudo(c.Args[0], QLatin1StringView("ROWNUM")))
            return RowNumBetweenLimit(Count(c.Args[1]), Count(c.Args[2]));
        static const QHash<QString, QString> mirrored = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
        static const QSet<QString> comparisons = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        if (c.Kind != TExprKind::Binary || !comparisons.contains(c.Text))
            throw Unimplemented(T[c.Begin].Offset);
        const bool first = IsPseudo(c.Args[0], QLatin1StringView("ROWNUM"));
        const TExpr& count = c.Args[first ? 1 : 0];
        if (!first && !IsPseudo(c.Args[1], QLatin1StringView("ROWNUM")))
            throw Unimplemented(T[c.Begin].Offset);
        return RowNumLimit(first ? c.Text : mirrored.value(c.Text, c.Text), Count(count), count.Kind == TExprKind::Literal);
    }

    // Whether the block's select list aggregates: its one row needs no order.
    bool Aggregates() const
    {
        static const QSet<QString> aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
        std::function<bool(const TExpr&)> holds = [&](const TExpr& e) {
            if (e.Kind == TExprKind::Call && e.Parts.size() == 1 && aggregates.contains(e.Parts[0]) && !e.Over)
                return true;
            return std::any_of(e.Args.begin(), e.Args.end(), holds);
        };
        return std::any_of(B.Items.begin(), B.Items.end(), [&](const TSelectItem& item) { return !item.IsStar && holds(item.Expr); });
    }

    // The block, reading the recursion with its tables joined back, in the hierarchy's order
    // unless it orders its rows otherwise. ROWNUM conditions count the rows in that order: they
    // become a row limit of the ordered rows, sorted afterwards by the block's own ORDER BY.
    TSqlTokens FinalBlock()
    {
        std::vector<const TExpr*> counted;
        std::vector<const TExpr*> filters;
        for (const TExpr* f : Filters)
            (ReadsOwnRowNum(*f) ? counted : filters).push_back(f);
        const bool ordered = !Side && !B.Grouped && !Aggregates();
        if (!counted.empty() && !ordered)
            throw Unimplemented(T[counted.front()->Begin].Offset);
        TSqlTokens out = T.mid(B.Begin, B.Items.front().Begin - B.Begin); // SELECT [DISTINCT]
        for (size_t k = 0; k < B.Items.size(); ++k) {
            const TSelectItem& item = B.Items[k];
            if (k > 0)
                out += G(QStringLiteral(","));
            if (item.IsStar) {
                out += StarColumns(item);
                continue;
            }
            std::vector<const TExpr*> nodes;
            CollectHierarchical(item.Expr, nodes);
            out += CopyRange(item.Begin, item.End, nodes, TPlace::Final, QString());
            // Read from outside, an expression keeps Oracle's heading as its name.
            if (item.Alias.isEmpty() && (!nodes.empty() || (!counted.empty() && item.Expr.Kind != TExprKind::Name)))
                out += G(QStringLiteral("AS")) + TSqlTokens{MakeQuotedName(Heading(item.Expr), Offset)};
        }
        out += G(QStringLiteral("FROM ") + H);
        for (int n = 0; n < int(Leaves.size()); ++n) {
            const TLeaf& leaf = Leaves[n];
            if (Dual) {
                out += G(QStringLiteral("CROSS JOIN")) + T.mid(leaf.Item->Begin, leaf.Item->End - leaf.Item->Begin);
                continue;
            }
            out += G(QStringLiteral("LEFT JOIN"));
            if (leaf.Numbered.isEmpty())
                out += T.mid(leaf.Item->Begin, leaf.Item->End - leaf.Item->Begin);
            else
                out += G(leaf.Numbered + u' ' + leaf.Ref);
            out += G(QStringLiteral("ON %1 = %2.\"H$R%3\"").arg(Id(leaf), H).arg(n + 1));
        }
        for (size_t k = 0; k < filters.size(); ++k)
            out += G(k == 0 ? QStringLiteral("WHERE (") : QStringLiteral("AND (")) + Copy(*filters[k], TPlace::Final) + G(QStringLiteral(")"));
        // GROUP BY and HAVING, after START WITH and CONNECT BY.
        int tail = B.ConnectBy[0].End;
        if (!B.StartWith.empty())
            tail = std::max(tail, B.StartWith[0].End);
        std::vector<const TExpr*> nodes;
        for (const std::vector<TExpr>* clause : {&B.GroupBy, &B.Having})
            for (const TExpr& e : *clause)
                CollectHierarchical(e, nodes);
        std::sort(nodes.begin(), nodes.end(), [](const TExpr* a, const TExpr* b) { return a->Begin < b->Begin; });
        out += CopyRange(tail, B.End, nodes, TPlace::Final, QString());
        EditEnd = B.End;
        const bool ownOrder = !Side && !Q.OrderBy.empty() && !Siblings;
        // SQLite keeps the order rows leave a recursion in only as far as the query reading
        // it is simple: the hierarchy's order is the block's own ORDER BY.
        if (ordered && (!ownOrder || !counted.empty()) && (!Dual || !counted.empty()))
            out += G(QStringLiteral("ORDER BY ") + H + (Dual ? QStringLiteral(".\"H$LEVEL\"") : QStringLiteral(".\"H$PATH\"")));
        if (!counted.empty()) {
            // SQLite keeps a subquery's order for the query around it only as far as the two
            // are simple: the first rows are cut where they are ordered.
            QStringList limits;
            for (const TExpr* c : counted)
                limits << RowNumLimitOf(*c);
            out += G(QStringLiteral("FETCH FIRST (") + SmallestRowNumLimit(limits) + QStringLiteral(") ROWS ONLY"));
            if (ownOrder)
                out = G(QStringLiteral("SELECT * FROM (")) + out + G(QStringLiteral(")"));
        }
        if (Side || Q.OrderBy.empty())
            return out;
        // The query's ORDER BY reads the block's values; ORDER SIBLINGS BY is the path's order.
        const TExpr& last = Q.OrderBy.back().Expr;
        int orderEnd = last.End;
        while (orderEnd < Q.End && !T[orderEnd].IsWord(QLatin1StringView("OFFSET")) && !T[orderEnd].IsWord(QLatin1StringView("FETCH")))
            ++orderEnd;
        if (!Siblings) {
            std::vector<const TExpr*> ordered;
            for (const TOrderItem& o : Q.OrderBy)
                CollectHierarchical(o.Expr, ordered);
            out += CopyRange(B.End, orderEnd, ordered, TPlace::Final, QString());
        }
        EditEnd = orderEnd;
        return out;
    }
};

// Refuses the hierarchical forms in a block without CONNECT BY, as Oracle does.
void RefuseOutsideHierarchy(const TQuery& query, const TQueryBlock& block, const TSqlTokens& tokens)
{
    if (!query.OrderBy.empty() && query.Block.get() == &block && query.OrderBy[0].Expr.Begin >= 2
        && tokens[query.OrderBy[0].Expr.Begin - 2].IsWord(QLatin1StringView("SIBLINGS")))
        throw TResolveError{30929, QStringLiteral("ORDER SIBLINGS BY clause not allowed here"), tokens[query.OrderBy[0].Expr.Begin - 2].Offset};
    std::vector<const TExpr*> nodes;
    for (const TSelectItem& item : block.Items)
        if (!item.IsStar)
            CollectHierarchical(item.Expr, nodes);
    for (const std::vector<TExpr>* clause : {&block.Where, &block.StartWith, &block.GroupBy, &block.Having})
        for (const TExpr& e : *clause)
            CollectHierarchical(e, nodes);
    if (query.Block.get() == &block)
        for (const TOrderItem& o : query.OrderBy)
            CollectHierarchical(o.Expr, nodes);
    for (const TExpr* e : nodes) {
        const int offset = tokens[e->Begin].Offset;
        if (IsPathCall(*e))
            throw TResolveError{30002, QStringLiteral("SYS_CONNECT_BY_PATH function is not allowed here"), offset};
        throw TResolveError{1788, QStringLiteral("CONNECT BY clause required in this query block"), offset};
    }
}

using TBlockVisit = std::function<void(const TQuery&, const TQueryBlock&, bool side)>;

void WalkQuery(const TQuery& query, bool side, const TBlockVisit& visit);

void WalkExpression(const TExpr& e, const TBlockVisit& visit)
{
    if (e.Query)
        WalkQuery(*e.Query, false, visit);
    for (const TExpr& a : e.Args)
        WalkExpression(a, visit);
    for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
        if (!w)
            continue;
        for (const TExpr& p : w->Partition)
            WalkExpression(p, visit);
        for (const TOrderItem& o : w->Order)
            WalkExpression(o.Expr, visit);
    }
}

void WalkFrom(const TFromItem& item, const TBlockVisit& visit)
{
    if (item.Query)
        WalkQuery(*item.Query, false, visit);
    for (const TFromItem& side : item.Sides)
        WalkFrom(side, visit);
    for (const TExpr& on : item.On)
        WalkExpression(on, visit);
}

void WalkQuery(const TQuery& query, bool side, const TBlockVisit& visit)
{
    for (const TWithQuery& w : query.With)
        WalkQuery(*w.Query, false, visit);
    if (query.Block) {
        const TQueryBlock& b = *query.Block;
        visit(query, b, side);
        for (const TSelectItem& item : b.Items)
            WalkExpression(item.Expr, visit);
        for (const TFromItem& from : b.From)
            WalkFrom(from, visit);
        for (const std::vector<TExpr>* list : {&b.Where, &b.StartWith, &b.ConnectBy, &b.GroupBy, &b.Having})
            for (const TExpr& e : *list)
                WalkExpression(e, visit);
    }
    const bool sides = !query.SetOperator.isEmpty();
    for (const std::shared_ptr<TQuery>& q : {query.Left, query.Right})
        if (q)
            WalkQuery(*q, sides, visit);
    for (const TOrderItem& o : query.OrderBy)
        WalkExpression(o.Expr, visit);
    for (const TExpr& e : query.RowLimit)
        WalkExpression(e, visit);
}

// A number for the recursion's name that no name of the statement uses yet.
int FreeNumber(const TSqlTokens& tokens)
{
    int number = 0;
    for (const TSqlToken& t : tokens)
        if (t.Kind == TSqlTokenKind::QuotedName && t.Text.startsWith(QLatin1String("\"H$"))) {
            int digits = 3;
            while (digits < t.Text.size() && t.Text[digits].isDigit())
                ++digits;
            number = std::max(number, t.Text.mid(3, digits - 3).toInt());
        }
    return number + 1;
}

} // namespace

void EditHierarchicalQueries(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables, const QSet<QString>& views,
                             std::vector<TTreeEdit>& edits)
{
    int number = FreeNumber(tokens);
    WalkQuery(query, false, [&](const TQuery& owner, const TQueryBlock& block, bool side) {
        if (block.ConnectBy.empty())
            RefuseOutsideHierarchy(owner, block, tokens);
        else
            edits.push_back(THierarchy(owner, block, side, tokens, tables, views, number++).Make());
    });
}
