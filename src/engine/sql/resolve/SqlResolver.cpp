// Scopes and names of a query tree, and Oracle's rules on them: names that stand for no column
// (ORA-00904), names that stand for two (ORA-00918), grouping (ORA-00979, ORA-00937, ORA-00934),
// set operators' column counts (ORA-01789) and subqueries of one value (ORA-00913); and the same
// for DML, MERGE's own rules (ORA-38101, ORA-38102, ORA-38104) included.
#include "engine/sql/resolve/SqlResolver.h"

#include "engine/sql/parse/SqlParser.h"
#include "engine/sql/transform/TreeEdits.h"

#include <QHash>

#include <algorithm>

namespace {

// Names Oracle gives a value of their own rather than a column's.
bool IsPseudoColumn(const QString& name)
{
    static const QSet<QString> names = {"SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "USER",
                                        "UID", "ROWNUM", "LEVEL", "ROWID", "CONNECT_BY_ISLEAF", "CONNECT_BY_ISCYCLE",
                                        "SESSIONTIMEZONE", "DBTIMEZONE", "ORA_ROWSCN", "TRUE", "FALSE", "COLUMN_VALUE",
                                        "OBJECT_VALUE"};
    return names.contains(name);
}

// Pseudo-columns Oracle heads with their own name, which SQLite would head as the call they become.
bool IsNamedByItself(const QString& name)
{
    static const QSet<QString> names = {"SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "USER", "UID"};
    return names.contains(name);
}

bool IsAggregateName(const QString& name)
{
    static const QSet<QString> names = {
        "AVG", "COUNT", "MAX", "MIN", "SUM", "STDDEV", "STDDEV_POP", "STDDEV_SAMP", "VARIANCE", "VAR_POP", "VAR_SAMP",
        "LISTAGG", "MEDIAN", "CORR", "COVAR_POP", "COVAR_SAMP", "GROUPING", "GROUPING_ID", "APPROX_COUNT_DISTINCT",
        "XMLAGG", "JSON_ARRAYAGG", "JSON_OBJECTAGG", "COLLECT", "REGR_SLOPE", "REGR_INTERCEPT", "REGR_COUNT", "REGR_R2",
        "REGR_AVGX", "REGR_AVGY", "REGR_SXX", "REGR_SYY", "REGR_SXY", "PERCENTILE_CONT", "PERCENTILE_DISC", "STATS_MODE"};
    return names.contains(name);
}

bool IsAggregate(const TExpr& e)
{
    if (e.Kind != TExprKind::Call || e.Over)
        return false;
    if (e.WithinGroup)
        return true; // RANK(...) WITHIN GROUP, PERCENTILE_CONT(...) WITHIN GROUP, KEEP (...)
    return e.Parts.size() == 1 && IsAggregateName(e.Parts[0]);
}

// The first aggregate call in e outside subqueries; null when none.
const TExpr* FirstAggregate(const TExpr& e)
{
    if (IsAggregate(e))
        return &e;
    for (const TExpr& a : e.Args)
        if (const TExpr* found = FirstAggregate(a))
            return found;
    for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
        if (!w)
            continue;
        for (const TExpr& p : w->Partition)
            if (const TExpr* found = FirstAggregate(p))
                return found;
        for (const TOrderItem& o : w->Order)
            if (const TExpr* found = FirstAggregate(o.Expr))
                return found;
    }
    return nullptr;
}

// Oracle quotes each part of a name in its messages: "E"."BOGUS".
// A DATE or TIMESTAMP literal, or a point in time moved from one: what the tree knows to be a
// date without the schema's help.
bool IsLiteralDate(const TExpr& e)
{
    if (e.Kind == TExprKind::Typed)
        return e.Text == QLatin1String("DATE") || e.Text == QLatin1String("TIMESTAMP");
    if (e.Kind != TExprKind::Binary || e.Args.size() != 2)
        return false;
    if (e.Text == QLatin1String("+"))
        return IsLiteralDate(e.Args[0]) || IsLiteralDate(e.Args[1]);
    if (e.Text == QLatin1String("-"))
        return IsLiteralDate(e.Args[0]) && !IsLiteralDate(e.Args[1]); // two dates give days
    return false;
}

bool IsDateArithmetic(const TExpr& e)
{
    return e.Kind == TExprKind::Binary && (e.Text == QLatin1String("+") || e.Text == QLatin1String("-")) && e.Args.size() == 2
           && (IsLiteralDate(e.Args[0]) || IsLiteralDate(e.Args[1]));
}

QString QuotedPath(const QStringList& parts)
{
    return u'"' + parts.join(QLatin1String("\".\"")) + u'"';
}

// A column list a query gives; Known false when "*" met a source whose columns are unknown.
struct TColumns
{
    bool Known = true;
    QStringList Names;  // as Oracle names them
    QList<bool> Cased;  // per name: a quoted name SQLite hands back as it stands
};

struct TSource
{
    int Id = 0;
    QString Alias;      // the alias, or the table's name; as Oracle holds it
    bool Opaque = false; // columns unknown: pivots, collections, dictionary views
    TColumns Columns;
    bool IsTable = false;
    QString Table;      // a table read under an alias: the table's name as Oracle holds it
    int FromOffset = 0; // the original offset of its FROM item
};

struct TScope
{
    const TScope* Outer = nullptr;
    std::vector<TSource> Sources;
    QSet<QString> Merged; // USING columns, one column though in two tables
    bool Natural = false;
};

// What a name stands for.
struct TTarget
{
    enum TKind { Column, Pseudo, Unknown, Call, Alias };
    TKind Kind = Unknown;
    int Depth = 0;   // scopes outward; 0 is the name's own block
    int Source = 0;  // source id
    QString Name;    // upper-case
    int FromOffset = 0; // the source's FROM item
};

class TResolver
{
public:
    TResolver(const TSqlTokens& tokens, const TSchemaTables& tables, const TObjectExists& exists, const TObjectTypes& objectTypes)
        : Tokens(tokens)
        , Tables(tables)
        , Exists(exists)
        , ObjectTypes(objectTypes)
    {
        for (int i = 0; i + 2 < tokens.size() && !Result.OuterJoinMarks; ++i)
            Result.OuterJoinMarks = tokens[i].IsOperator(QLatin1StringView("(")) && tokens[i + 1].IsOperator(QLatin1StringView("+"))
                                    && tokens[i + 2].IsOperator(QLatin1StringView(")"));
    }

    TResolution Run(const TQuery& query)
    {
        const TColumns columns = Query(query, nullptr, true);
        Q_UNUSED(columns);
        return std::move(Result);
    }

    TResolution RunDml(const TDml& dml)
    {
        TScope target;
        AddSources(dml.Target, target, nullptr);
        const TSource& table = target.Sources.front();
        const bool known = !table.Opaque && !table.Columns.Names.isEmpty();
        // INSERT's values and query do not see the table they fill. Oracle places a wrong count
        // of values at the table's name.
        TargetColumns(dml.Columns, dml.ColumnsAt, table, known);
        const int width = dml.Columns.isEmpty() ? int(table.Columns.Names.size()) : int(dml.Columns.size());
        if (dml.Query) {
            const TColumns given = Query(*dml.Query, nullptr, false);
            if (given.Known && (known || !dml.Columns.isEmpty()))
                ValueCount(int(given.Names.size()), width, dml.Target.Begin);
        }
        const TScope none;
        for (const std::vector<TExpr>& row : dml.Rows) {
            if (known || !dml.Columns.isEmpty())
                ValueCount(int(row.size()), width, dml.Target.Begin);
            for (const TExpr& value : row)
                WalkUngrouped(value, &none);
        }
        QStringList set;
        QList<int> setAt;
        SetColumns(dml.Set, set, setAt);
        TargetColumns(set, setAt, table, known);
        for (const TSetItem& item : dml.Set) {
            // (a, b) = (SELECT x, y ...) takes the subquery's row whole.
            if (item.Columns.size() > 1 && item.Value.Kind == TExprKind::Scalar) {
                const TColumns given = Query(*item.Value.Query, &target, false);
                if (given.Known)
                    ValueCount(int(given.Names.size()), int(item.Columns.size()), item.Value.Begin);
            } else if (item.Columns.size() > 1) {
                Fail(1767, QStringLiteral("UPDATE ... SET expression must be a subquery"), item.Value.Begin);
            } else {
                WalkUngrouped(item.Value, &target);
            }
        }
        for (const TExpr& e : dml.Where)
            WalkUngrouped(e, &target);
        for (const TExpr& e : dml.Returning)
            WalkUngrouped(e, &target);
        return std::move(Result);
    }

    // MERGE: ON, SET and the WHERE conditions of WHEN MATCHED see the target and the source;
    // INSERT's values and condition the source alone. Answers the tables the source reads.
    QSet<QString> RunMerge(const TMerge& merge)
    {
        TScope both;
        AddSources(merge.Target, both, nullptr);
        TablesRead.clear();
        AddSources(merge.Source, both, nullptr);
        const QSet<QString> sourceTables = TablesRead;
        const TSource& target = both.Sources.front();
        const bool known = !target.Opaque && !target.Columns.Names.isEmpty();
        WalkUngrouped(merge.On, &both);
        // The ON condition decides which rows match: the update may not change it.
        QSet<QString> onColumns;
        ExpressionHolds(merge.On, [&](const TExpr& e) {
            const TTarget found = e.Kind == TExprKind::Name ? Targets.value(e.Begin) : TTarget();
            if (found.Kind == TTarget::Column && found.Depth == 0 && found.Source == target.Id)
                onColumns.insert(found.Name);
            return false;
        });
        QStringList set;
        QList<int> setAt;
        SetColumns(merge.Set, set, setAt);
        TargetColumns(set, setAt, target, known);
        TargetQualifiers(setAt, target);
        for (int k = 0; k < set.size(); ++k) {
            if (!onColumns.contains(set[k].toUpper()))
                continue;
            const bool qualified = setAt[k] >= 2 && Tokens[setAt[k] - 1].IsOperator(QLatin1StringView("."));
            Fail(38104, QStringLiteral("Columns referenced in the ON Clause cannot be updated: %1").arg(QuotedPath({target.Alias, set[k]})),
                 qualified ? setAt[k] - 2 : setAt[k]);
        }
        for (const TSetItem& item : merge.Set)
            WalkUngrouped(item.Value, &both);
        for (const std::vector<TExpr>* clause : {&merge.UpdateWhere, &merge.DeleteWhere})
            for (const TExpr& e : *clause)
                WalkUngrouped(e, &both);
        TargetColumns(merge.Columns, merge.ColumnsAt, target, known);
        TargetQualifiers(merge.ColumnsAt, target);
        if (merge.NotMatched && (known || !merge.Columns.isEmpty()))
            ValueCount(int(merge.Values.size()), merge.Columns.isEmpty() ? int(target.Columns.Names.size()) : int(merge.Columns.size()),
                       merge.ValuesAt);
        TScope source;
        source.Sources.push_back(both.Sources.back());
        for (const TExpr& value : merge.Values)
            SourceOnly(value, &source, target, QStringLiteral("Invalid column in the INSERT VALUES Clause: %1"), 38101);
        for (const TExpr& e : merge.InsertWhere)
            SourceOnly(e, &source, target, QStringLiteral("Invalid column in the INSERT WHERE Clause: %1"), 38102);
        return sourceTables;
    }

    // INSERT ALL|FIRST: the conditions and values see the query's columns, each INTO takes as
    // many values as it fills columns. Answers the tables the query reads.
    QSet<QString> RunMultitableInsert(const TMultitableInsert& insert)
    {
        TablesRead.clear();
        TScope row;
        TSource given;
        given.Id = NextSource++;
        given.Columns = Query(*insert.Query, nullptr, false);
        given.Opaque = !given.Columns.Known;
        row.Sources.push_back(given);
        const QSet<QString> sourceTables = TablesRead;
        for (const TMultitableInsert::TBranch& branch : insert.Branches) {
            for (const TExpr& e : branch.When)
                WalkUngrouped(e, &row);
            for (const TInsertInto& into : branch.Into) {
                TScope scope;
                AddSources(into.Target, scope, nullptr);
                const TSource& table = scope.Sources.front();
                const bool known = !table.Opaque && !table.Columns.Names.isEmpty();
                TargetColumns(into.Columns, into.ColumnsAt, table, known);
                TargetQualifiers(into.ColumnsAt, table);
                const int width = into.Columns.isEmpty() ? int(table.Columns.Names.size()) : int(into.Columns.size());
                const bool counted = known || !into.Columns.isEmpty();
                if (into.HasValues && counted)
                    ValueCount(int(into.Values.size()), width, into.Target.Begin);
                else if (!into.HasValues && counted && given.Columns.Known)
                    ValueCount(int(given.Columns.Names.size()), width, into.Target.Begin);
                for (const TExpr& value : into.Values)
                    WalkUngrouped(value, &row);
            }
        }
        return sourceTables;
    }

private:
    // The columns a SET list names, in order, with the token each stands at.
    static void SetColumns(const std::vector<TSetItem>& items, QStringList& names, QList<int>& at)
    {
        for (const TSetItem& item : items) {
            names += item.Columns;
            at += item.ColumnsAt;
        }
    }

    // The columns an INSERT fills or an UPDATE sets: each one of the target's, each once.
    void TargetColumns(const QStringList& names, const QList<int>& at, const TSource& table, bool known) const
    {
        for (int k = 0; k < names.size(); ++k) {
            const bool quoted = Tokens[at[k]].Kind == TSqlTokenKind::QuotedName;
            const bool found = std::any_of(table.Columns.Names.begin(), table.Columns.Names.end(),
                                           [&](const QString& column) { return SameName(column, names[k], quoted); });
            if (known && !found)
                FailTargetColumn(at[k]);
            if (names.indexOf(names[k]) < k)
                Fail(957, QStringLiteral("duplicate column name"), at[k]);
        }
    }

    // Target columns written "qualifier.column": the qualifier names the target, by its alias
    // when it has one.
    void TargetQualifiers(const QList<int>& at, const TSource& table) const
    {
        for (const int column : at) {
            if (column < 2 || !Tokens[column - 1].IsOperator(QLatin1StringView(".")))
                continue;
            const TSqlToken& qualifier = Tokens[column - 2];
            if (!SameName(table.Alias, qualifier.Name(), qualifier.Kind == TSqlTokenKind::QuotedName))
                FailTargetColumn(column);
        }
    }

    // ORA-00904 for a target column, named as it was written with its qualifiers ("B"."BOGUS")
    // and placed at the first of them.
    [[noreturn]] void FailTargetColumn(int column) const
    {
        int first = column;
        while (first >= 2 && Tokens[first - 1].IsOperator(QLatin1StringView("."))
               && (Tokens[first - 2].Kind == TSqlTokenKind::Word || Tokens[first - 2].Kind == TSqlTokenKind::QuotedName))
            first -= 2;
        QStringList path;
        for (int k = first; k <= column; k += 2)
            path << Tokens[k].Name();
        Fail(904, QStringLiteral("%1: invalid identifier").arg(QuotedPath(path)), first);
    }

    // An expression of MERGE's INSERT, which reads the source alone: a column of the target is
    // Oracle's error (code, text with the column's name).
    void SourceOnly(const TExpr& e, const TScope* source, const TSource& target, const QString& text, int code)
    {
        WalkUngrouped(e, source);
        ExpressionHolds(e, [&](const TExpr& name) {
            if (name.Kind != TExprKind::Name || Targets.value(name.Begin).Kind == TTarget::Column)
                return false;
            if (name.Parts.size() == 1 && source->Sources.front().Opaque)
                return false; // a column of its own, for all the resolver knows
            const bool qualified = name.Parts.size() == 2 && SameName(target.Alias, name.Parts[0], name.Quoted[0]);
            if ((qualified || name.Parts.size() == 1) && HasColumn(target, name.Parts.back(), name.Quoted.back()))
                Fail(code, text.arg(QuotedPath({target.Alias, name.Parts.back()})), name.Begin);
            return false;
        });
    }

    // Values given for a number of target columns: one each.
    void ValueCount(int given, int wanted, int token) const
    {
        if (given < wanted)
            Fail(947, QStringLiteral("not enough values"), token);
        if (given > wanted)
            Fail(913, QStringLiteral("too many values"), token);
    }

    const TSqlTokens& Tokens;
    const TSchemaTables& Tables;
    const TObjectExists& Exists; // empty: names not in Tables are left to SQLite
    const TObjectTypes& ObjectTypes;
    TResolution Result;
    QList<QHash<QString, TColumns>> With; // visible WITH queries, innermost last
    QHash<int, TTarget> Targets;          // name nodes by their first token
    int NextSource = 1;
    QSet<QString> TablesRead;             // tables (no WITH queries) the sources added read

    int OffsetOf(int token) const
    {
        if (Tokens.isEmpty())
            return 0;
        return Tokens[qBound(0, token, int(Tokens.size()) - 1)].Offset;
    }
    [[noreturn]] void Fail(int code, const QString& text, int token) const { throw TResolveError{code, text, OffsetOf(token)}; }

    static const TQueryBlock* LeftmostBlock(const TQuery& q)
    {
        const TQuery* at = &q;
        while (!at->Block && at->Left)
            at = at->Left.get();
        return at->Block.get();
    }

    TColumns Query(const TQuery& query, const TScope* outer, bool top)
    {
        With.append(QHash<QString, TColumns>());
        for (const TWithQuery& w : query.With) {
            // A recursive WITH query sees itself with the columns it declares.
            TColumns declared;
            declared.Known = !w.Columns.isEmpty();
            declared.Names = w.Columns;
            With.back().insert(w.Name, declared);
            TColumns found = Query(*w.Query, outer, false);
            if (!w.Columns.isEmpty())
                found.Names = w.Columns, found.Cased = QList<bool>(w.Columns.size(), false);
            // SEARCH's and CYCLE's SET columns follow the declared ones.
            for (const QString* added : {w.Search ? &w.Search->Column : nullptr, w.Cycle ? &w.Cycle->Column : nullptr})
                if (added && found.Known)
                    found.Names << *added, found.Cased << false;
            With.back().insert(w.Name, found);
        }
        TColumns columns;
        if (query.Block) {
            columns = Block(*query.Block, query.OrderBy, outer, top);
        } else if (query.SetOperator.isEmpty()) {
            columns = Query(*query.Left, outer, top);
        } else {
            columns = Query(*query.Left, outer, top);
            const TColumns right = Query(*query.Right, outer, false);
            if (columns.Known && right.Known && columns.Names.size() != right.Names.size())
                Fail(1789, QStringLiteral("query block has incorrect number of result columns"), query.Right->Begin);
        }
        if (!query.Block)
            for (const TOrderItem& o : query.OrderBy)
                Walk(o.Expr, nullptr, false); // positions and result names: nothing to resolve
        for (const TExpr& e : query.RowLimit)
            Walk(e, outer, false);
        With.removeLast();
        return columns;
    }

    const TColumns* WithQuery(const QString& name) const
    {
        for (int i = int(With.size()) - 1; i >= 0; --i)
            if (auto it = With[i].constFind(name); it != With[i].constEnd())
                return &*it;
        return nullptr;
    }

    void AddSources(const TFromItem& item, TScope& scope, const TScope* outer)
    {
        TSource source;
        source.Id = NextSource++;
        source.FromOffset = OffsetOf(item.Begin);
        switch (item.Kind) {
        case TFromKind::Join:
            AddSources(item.Sides[0], scope, outer);
            AddSources(item.Sides[1], scope, outer);
            for (const QString& name : item.Using)
                scope.Merged.insert(name);
            if (item.JoinType.startsWith(QLatin1String("NATURAL")))
                scope.Natural = true;
            return;
        case TFromKind::Opaque:
            source.Opaque = true;
            if (item.Query)
                Query(*item.Query, outer, false);
            if (item.Pivot) {
                // A pivot's columns follow from its source's and its own clause.
                TScope pivoted;
                AddSources(item.Pivot->Source, pivoted, outer);
                const TSource& from = pivoted.Sources.back();
                if (!from.Opaque) {
                    const TPivotColumns columns = PivotColumns(*item.Pivot, from.Columns.Names, Tokens);
                    source.Opaque = false;
                    for (const QString& name : columns.Kept + columns.Made) {
                        source.Columns.Names << name;
                        source.Columns.Cased << (name != name.toUpper());
                    }
                }
            }
            break;
        case TFromKind::Subquery:
            source.Columns = Query(*item.Query, outer, false);
            source.Opaque = !source.Columns.Known;
            break;
        case TFromKind::Table: {
            const QString& name = item.Name.back();
            source.Alias = name;
            source.IsTable = true;
            const TColumns* with = item.Name.size() == 1 ? WithQuery(name) : nullptr;
            if (!with)
                TablesRead.insert(name); // a WITH query is the statement's own
            if (with) {
                source.Columns = *with;
                source.Opaque = !with->Known;
            } else if (auto it = Tables.constFind(name.toUpper()); it != Tables.constEnd()) {
                for (const TSchemaColumn& c : *it) {
                    source.Columns.Names << (c.Quoted ? c.StoredName : c.Name);
                    source.Columns.Cased << c.Quoted;
                }
            } else if (name == QLatin1String("DUAL")) {
                source.Columns.Names << QStringLiteral("DUMMY");
                source.Columns.Cased << false;
            } else if (Exists && !Exists(name.toUpper())) {
                Fail(942, QStringLiteral("table or view does not exist"), item.Begin);
            } else {
                source.Opaque = true; // dictionary views and the engine's own tables
            }
            break;
        }
        }
        if (!item.Alias.isEmpty()) {
            source.Alias = item.Alias;
            if (item.Kind == TFromKind::Table)
                source.Table = item.Name.back();
        }
        scope.Sources.push_back(std::move(source));
    }

    static bool SameName(const QString& column, const QString& name, bool quoted)
    {
        return quoted ? column == name : column.compare(name, Qt::CaseInsensitive) == 0;
    }

    static bool HasColumn(const TSource& source, const QString& name, bool quoted)
    {
        if (source.IsTable && (name == QLatin1String("ROWID") || name == QLatin1String("ORA_ROWSCN")))
            return true;
        for (const QString& c : source.Columns.Names)
            if (SameName(c, name, quoted))
                return true;
        return false;
    }

    TTarget ResolveName(const TExpr& e, const TScope* scope, const QStringList* aliases)
    {
        const QString& last = e.Parts.back();
        const bool quoted = e.Quoted.back();
        if (e.Parts.size() == 1) {
            if (aliases && aliases->contains(last))
                return {TTarget::Alias, 0, 0, last};
            int depth = 0;
            for (const TScope* s = scope; s; s = s->Outer, ++depth) {
                const TSource* match = nullptr;
                int count = 0;
                for (const TSource& source : s->Sources)
                    if (!source.Opaque && HasColumn(source, last, quoted)) {
                        match = match ? match : &source;
                        ++count;
                    }
                if (count > 1 && !s->Natural && !s->Merged.contains(last))
                    Fail(918, QStringLiteral("column ambiguously defined"), e.Begin);
                if (count > 0)
                    return {TTarget::Column, depth, match->Id, last.toUpper(), match->FromOffset};
                for (const TSource& source : s->Sources)
                    if (source.Opaque)
                        return {};
            }
            if (!quoted && IsPseudoColumn(last))
                return {TTarget::Pseudo, 0, 0, last};
            if (quoted)
                Fail(904, QStringLiteral("%1: invalid identifier").arg(QuotedPath(e.Parts)), e.Begin);
            return {TTarget::Call, 0, 0, last};
        }
        if (e.Parts.size() == 2 && !e.ArraySteps) {
            const QString& qualifier = e.Parts[0];
            int depth = 0;
            for (const TScope* s = scope; s; s = s->Outer, ++depth)
                for (const TSource& source : s->Sources) {
                    if (!SameName(source.Alias, qualifier, e.Quoted[0]))
                        continue;
                    if (source.Opaque)
                        return {};
                    if (!HasColumn(source, last, quoted))
                        Fail(904, QStringLiteral("%1: invalid identifier").arg(QuotedPath(e.Parts)), e.Begin);
                    return {TTarget::Column, depth, source.Id, last.toUpper(), source.FromOffset};
                }
            // Sequences, the built-in packages and the schema's own prefix are the translator's.
            if (last == QLatin1String("NEXTVAL") || last == QLatin1String("CURRVAL") || qualifier.startsWith(QLatin1String("DBMS_"))
                || qualifier.startsWith(QLatin1String("UTL_")) || qualifier == QLatin1String("SYS") || e.Quoted[0] || quoted)
                return {};
            return {TTarget::Call, 0, 0, last};
        }
        // alias.column.attribute of an object column, or alias.column.field...: JSON dot
        // notation; Oracle reads either only after a table's alias.
        for (const TScope* s = scope; s; s = s->Outer)
            for (const TSource& source : s->Sources)
                if (SameName(source.Alias, e.Parts[0], e.Quoted[0]) && source.IsTable && !source.Opaque
                    && HasColumn(source, e.Parts[1], e.Quoted[1])) {
                    if (source.Table.isEmpty())
                        Fail(904, QStringLiteral("%1: invalid identifier").arg(QuotedPath(e.Parts)), e.Begin);
                    if (const QString type = ObjectColumnType(source, e.Parts[1], e.Quoted[1]); !type.isEmpty()) {
                        Attribute(e, type);
                        return {};
                    }
                    Result.JsonDots.push_back({e.Begin, e.Begin + 3, e.OuterJoin ? e.End - 3 : e.End, source.Table.toUpper(),
                                               e.Quoted[1] ? e.Parts[1] : e.Parts[1].toUpper(), e.Parts});
                    return {};
                }
        if (e.ArraySteps)
            Fail(904, QStringLiteral("%1: invalid identifier").arg(QuotedPath(e.Parts)), e.Begin);
        return {};
    }

    // The schema object type a column of the table under source is declared of; empty for any
    // other column.
    QString ObjectColumnType(const TSource& source, const QString& column, bool quoted) const
    {
        if (ObjectTypes.isEmpty())
            return QString();
        for (const TSchemaColumn& c : Tables.value((source.Table.isEmpty() ? source.Alias : source.Table).toUpper()))
            if (SameName(c.Quoted ? c.StoredName : c.Name, column, quoted))
                return ObjectTypes.contains(c.Declared.toUpper()) ? c.Declared.toUpper() : QString();
        return QString();
    }

    // alias.column.attribute of a column of an object type: the attribute read from its JSON.
    // An attribute's own attributes would need the attribute's type, which the schema's types
    // do not give here.
    void Attribute(const TExpr& e, const QString& type)
    {
        const QString& attribute = e.Parts[2];
        if (e.ArraySteps || !ObjectTypes.value(type).contains(attribute))
            Fail(904, QStringLiteral("%1: invalid identifier").arg(QuotedPath(e.Parts)), e.Begin);
        if (e.Parts.size() > 3)
            Fail(0, QStringLiteral("Tarnwick-020: an attribute of an attribute (%1) in SQL is not supported by the embedded engine")
                        .arg(QuotedPath(e.Parts)), e.Begin);
        Result.Attributes.insert(Tokens[e.Begin].Offset, attribute);
    }

    // alias.column.method(...) of an object column: methods run in PL/SQL only, and SQL would
    // fail with an unrelated error.
    void RefuseMethodCall(const TExpr& e, const TScope* scope) const
    {
        if (e.Parts.size() != 3)
            return;
        for (const TScope* s = scope; s; s = s->Outer)
            for (const TSource& source : s->Sources)
                if (SameName(source.Alias, e.Parts[0], e.Quoted[0]) && source.IsTable && !source.Opaque) {
                    const QString type = ObjectColumnType(source, e.Parts[1], e.Quoted[1]);
                    if (!type.isEmpty())
                        Fail(0,
                             QStringLiteral("Tarnwick-020: a method call (%1.%2) in SQL is not supported by the embedded engine")
                                 .arg(type, e.Parts[2]),
                             e.Begin + 4);
                    return;
                }
    }

    // Resolves every name of e; aliases are the select list's names ORDER BY may use.
    void Walk(const TExpr& e, const TScope* scope, bool inOrderBy, const QStringList* aliases = nullptr)
    {
        if (IsDateArithmetic(e)) {
            // The operator follows the left operand and the brackets that close around it.
            int op = e.Args[0].End;
            while (op < e.End && Tokens[op].IsOperator(QLatin1StringView(")")))
                ++op;
            Result.DateArithmetic.push_back({e.Begin, op, e.End, e.Text == QLatin1String("+")});
        }
        switch (e.Kind) {
        case TExprKind::Name: {
            if (!scope) {
                Targets.insert(e.Begin, {});
                return;
            }
            const TTarget target = ResolveName(e, scope, inOrderBy ? aliases : nullptr);
            Targets.insert(e.Begin, target);
            if (target.Kind == TTarget::Column)
                Result.ColumnSources.insert(Tokens[e.Begin].Offset, {target.Depth, target.FromOffset, target.Name});
            if (target.Kind == TTarget::Call && !e.OuterJoin)
                Result.BareCalls.push_back({e.Begin, e.End});
            return;
        }
        case TExprKind::Scalar:
            Scalar(e, scope);
            return;
        case TExprKind::Exists:
        case TExprKind::InQuery:
        case TExprKind::Multiset:
            Query(*e.Query, scope, false);
            break;
        case TExprKind::Call:
            RefuseMethodCall(e, scope);
            break;
        default:
            break;
        }
        for (const TExpr& a : e.Args)
            if (a.Kind != TExprKind::Keyword)
                Walk(a, scope, inOrderBy, aliases);
        for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
            if (!w)
                continue;
            for (const TExpr& p : w->Partition)
                Walk(p, scope, false);
            for (const TOrderItem& o : w->Order)
                Walk(o.Expr, scope, false);
        }
    }

    // An expression of a statement that does not group: no aggregate may stand in it.
    void WalkUngrouped(const TExpr& e, const TScope* scope)
    {
        Walk(e, scope, false);
        if (const TExpr* aggregate = FirstAggregate(e))
            Fail(934, QStringLiteral("group function is not allowed here"), aggregate->Begin);
    }

    // A subquery standing for one value gives one column (ORA-00913) and, when it yields a
    // second row, fails at run time (the translation wraps it).
    void Scalar(const TExpr& e, const TScope* scope)
    {
        const TColumns columns = Query(*e.Query, scope, false);
        if (columns.Known && columns.Names.size() > 1)
            Fail(913, QStringLiteral("too many values"), e.Begin);
        const TQueryBlock* first = LeftmostBlock(*e.Query);
        const TSqlToken& opening = Tokens[e.Begin + 1];
        const bool plain = first && first->Items.size() == 1 && !first->Items[0].IsStar
                           && (opening.IsWord(QLatin1StringView("SELECT")) || opening.IsWord(QLatin1StringView("WITH")));
        if (!plain)
            return;
        Result.Scalars.push_back({Tokens[e.Begin].Offset});
    }

    // Oracle's heading of an expression without alias: its text without blanks, upper-case
    // outside quoted names.
    QString Heading(int begin, int end) const
    {
        QString text;
        for (int i = begin; i < end; ++i)
            text += Tokens[i].Kind == TSqlTokenKind::QuotedName ? Tokens[i].Text : Tokens[i].Text.toUpper();
        return text;
    }

    QString ItemName(const TSelectItem& item) const
    {
        if (!item.Alias.isEmpty())
            return item.Alias;
        if (item.Expr.Kind == TExprKind::Name && !item.Expr.Parts.isEmpty())
            return item.Expr.Parts.back();
        return Heading(item.Expr.Begin, item.Expr.End);
    }

    TColumns Block(const TQueryBlock& block, const std::vector<TOrderItem>& orderBy, const TScope* outer, bool top)
    {
        TScope scope;
        scope.Outer = outer;
        for (const TFromItem& item : block.From)
            AddSources(item, scope, outer);
        // Join conditions see the tables of the whole FROM list.
        std::vector<const TExpr*> joinConditions;
        CollectJoinConditions(block.From, joinConditions);
        for (const TExpr* on : joinConditions)
            Walk(*on, &scope, false);

        TColumns columns;
        QStringList aliases;
        for (const TSelectItem& item : block.Items) {
            if (item.IsStar) {
                Star(item, scope, columns, top);
                continue;
            }
            const size_t calls = Result.BareCalls.size();
            const size_t dates = Result.DateArithmetic.size();
            const size_t dots = Result.JsonDots.size() + Result.Attributes.size();
            Walk(item.Expr, &scope, false);
            const QString name = ItemName(item);
            // A bare call inside an expression gets brackets, date arithmetic, JSON dot notation
            // and an object's attribute become calls, and the tree's transformations rewrite
            // their forms, which the heading must not show.
            const bool dotted = Result.JsonDots.size() + Result.Attributes.size() > dots;
            const bool edited = Result.BareCalls.size() > calls || Result.DateArithmetic.size() > dates || HoldsTransformedForm(item.Expr);
            if (top && item.Alias.isEmpty() && ((item.Expr.Kind != TExprKind::Name && edited) || dotted))
                Result.Headings.push_back({item.Expr.End, name});
            columns.Names << name;
            columns.Cased << false;
            if (!item.Alias.isEmpty())
                aliases << item.Alias;
            if (top && item.Alias.isEmpty() && item.Expr.Kind != TExprKind::Name && name != name.toUpper())
                Result.CasedColumns.insert(name);
            if (top && item.Alias.isEmpty() && item.Expr.Kind == TExprKind::Name) {
                const TTarget target = Targets.value(item.Expr.Begin);
                const bool byItself = target.Kind == TTarget::Call
                                      || (target.Kind == TTarget::Pseudo && IsNamedByItself(item.Expr.Parts.back()));
                if (byItself)
                    Result.Headings.push_back({item.Expr.End, Heading(item.Expr.Begin, item.Expr.End)});
            }
        }
        for (const std::vector<TExpr>* clause : {&block.Where, &block.StartWith, &block.ConnectBy, &block.GroupBy})
            for (const TExpr& e : *clause)
                WalkUngrouped(e, &scope);
        for (const TExpr* on : joinConditions)
            if (const TExpr* aggregate = FirstAggregate(*on))
                Fail(934, QStringLiteral("group function is not allowed here"), aggregate->Begin);
        for (const TExpr& e : block.Having)
            Walk(e, &scope, false);
        for (const TOrderItem& o : orderBy)
            Walk(o.Expr, &scope, true, &aliases);
        CheckGrouping(block, orderBy);
        return columns;
    }

    static void CollectJoinConditions(const std::vector<TFromItem>& items, std::vector<const TExpr*>& into)
    {
        for (const TFromItem& item : items) {
            if (item.Kind != TFromKind::Join)
                continue;
            CollectJoinConditions(item.Sides, into);
            for (const TExpr& on : item.On)
                into.push_back(&on);
        }
    }

    void Star(const TSelectItem& item, const TScope& scope, TColumns& columns, bool top)
    {
        const QString qualifier = item.Expr.Parts.isEmpty() ? QString() : item.Expr.Parts.back();
        bool found = qualifier.isEmpty();
        for (const TSource& source : scope.Sources) {
            if (!qualifier.isEmpty() && source.Alias.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            if (source.Opaque) {
                columns.Known = false;
                continue;
            }
            columns.Names += source.Columns.Names;
            columns.Cased += source.Columns.Cased;
            for (int i = 0; top && i < source.Columns.Names.size(); ++i)
                if (source.Columns.Cased[i])
                    Result.CasedColumns.insert(source.Columns.Names[i]);
        }
        if (!found)
            columns.Known = false;
    }

    // The grouping rules: in a block that groups, every column of its own tables outside an
    // aggregate is one it groups by.
    void CheckGrouping(const TQueryBlock& block, const std::vector<TOrderItem>& orderBy)
    {
        const TExpr* aggregate = nullptr;
        for (const TSelectItem& item : block.Items)
            if (!item.IsStar && !aggregate)
                aggregate = FirstAggregate(item.Expr);
        for (const TExpr& e : block.Having)
            if (!aggregate)
                aggregate = FirstAggregate(e);
        CheckGroupingFunctions(block, orderBy);
        if (!block.Grouped && !aggregate)
            return;
        const int code = block.Grouped ? 979 : 937;
        const QString text = block.Grouped ? QStringLiteral("not a GROUP BY expression") : QStringLiteral("not a single-group group function");
        QSet<QString> grouped;
        for (const TExpr& g : block.GroupBy)
            grouped.insert(Canonical(g));
        QSet<QString> selected;
        for (const TSelectItem& item : block.Items) {
            if (item.IsStar) {
                if (!block.From.empty())
                    Fail(code, text, item.Begin);
                continue;
            }
            CheckGrouped(item.Expr, grouped, code, text);
            selected.insert(Canonical(item.Expr));
        }
        for (const TExpr& e : block.Having)
            CheckGrouped(e, grouped, code, text);
        for (const TOrderItem& o : orderBy)
            if (!selected.contains(Canonical(o.Expr)))
                CheckGrouped(o.Expr, grouped, code, text);
    }

    // GROUPING, GROUPING_ID and GROUP_ID stand only in a block that groups (ORA-30481), GROUPING
    // with one argument and GROUP_ID with none (ORA-00909), each argument an expression the block
    // groups by (ORA-00979).
    void CheckGroupingFunctions(const TQueryBlock& block, const std::vector<TOrderItem>& orderBy)
    {
        for (const TSelectItem& item : block.Items)
            if (!item.IsStar)
                CheckGroupingCalls(item.Expr, block, false);
        for (const TExpr& e : block.Having)
            CheckGroupingCalls(e, block, false);
        for (const TOrderItem& o : orderBy)
            CheckGroupingCalls(o.Expr, block, false);
    }

    void CheckGroupingCalls(const TExpr& e, const TQueryBlock& block, bool inAggregate)
    {
        const bool function = e.Kind == TExprKind::Call && e.Parts.size() == 1 && !e.Quoted[0] && !e.Over
                              && e.Parts[0].startsWith(QLatin1String("GROUP"));
        const QString name = function ? e.Parts[0] : QString();
        const bool groupId = name == QLatin1String("GROUP_ID");
        if (!groupId && name != QLatin1String("GROUPING") && name != QLatin1String("GROUPING_ID")) {
            for (const TExpr& a : e.Args)
                if (a.Kind != TExprKind::Keyword)
                    CheckGroupingCalls(a, block, inAggregate || IsAggregate(e));
            return;
        }
        if (inAggregate)
            Fail(934, QStringLiteral("group function is not allowed here"), e.Begin);
        if (!block.Grouped)
            Fail(30481, QStringLiteral("GROUPING function only supported with GROUP BY CUBE or ROLLUP"), e.Begin);
        if ((groupId && !e.Args.empty()) || (!groupId && e.Args.empty()) || (name == QLatin1String("GROUPING") && e.Args.size() > 1))
            Fail(909, QStringLiteral("invalid number of arguments"), e.Begin);
        for (const TExpr& a : e.Args) {
            const QString key = Canonical(a);
            if (std::none_of(block.GroupBy.begin(), block.GroupBy.end(), [&](const TExpr& g) { return Canonical(g) == key; }))
                Fail(979, QStringLiteral("not a GROUP BY expression"), a.Begin);
        }
    }

    void CheckGrouped(const TExpr& e, const QSet<QString>& grouped, int code, const QString& text)
    {
        if (grouped.contains(Canonical(e)) || IsAggregate(e))
            return;
        switch (e.Kind) {
        case TExprKind::Name: {
            const TTarget target = Targets.value(e.Begin);
            if (target.Kind == TTarget::Column && target.Depth == 0)
                Fail(code, text, e.Begin);
            return;
        }
        case TExprKind::Scalar:
        case TExprKind::Exists:
            return;
        default:
            break;
        }
        for (const TExpr& a : e.Args)
            if (a.Kind != TExprKind::Keyword)
                CheckGrouped(a, grouped, code, text);
        if (e.Over) {
            for (const TExpr& p : e.Over->Partition)
                CheckGrouped(p, grouped, code, text);
            for (const TOrderItem& o : e.Over->Order)
                CheckGrouped(o.Expr, grouped, code, text);
        }
    }

    // A text that is the same for two expressions that mean the same: columns by their source.
    QString Canonical(const TExpr& e) const
    {
        if (e.Kind == TExprKind::Name) {
            const TTarget target = Targets.value(e.Begin);
            if (target.Kind == TTarget::Column)
                return QStringLiteral("c%1.%2").arg(target.Source).arg(target.Name);
            return u'n' + e.Parts.join(u'.');
        }
        QString text = QString::number(int(e.Kind)) + u'|' + e.Text + u'|' + e.Parts.join(u'.') + (e.Negated ? u'!' : u' ')
                       + (e.Distinct ? u'd' : u' ') + u'(';
        for (const TExpr& a : e.Args)
            text += Canonical(a) + u',';
        text += u')';
        if (e.Query || e.Over || e.WithinGroup || e.Kind == TExprKind::Literal || e.Kind == TExprKind::Keyword || e.Kind == TExprKind::Typed)
            for (int i = e.Begin; i < e.End; ++i)
                text += Tokens[i].Text + u' ';
        return text;
    }
};

} // namespace

bool IsAggregateCall(const TExpr& e)
{
    return IsAggregate(e);
}

TResolution ResolveQuery(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables, const TObjectExists& exists,
                         const TObjectTypes& objectTypes)
{
    return TResolver(tokens, tables, exists, objectTypes).Run(query);
}

QSet<QString> ResolveCompoundDml(const TCompoundDml& dml, const TSqlTokens& tokens, const TSchemaTables& tables, const TObjectExists& exists,
                                 const TObjectTypes& objectTypes)
{
    TResolver resolver(tokens, tables, exists, objectTypes);
    return dml.Merge ? resolver.RunMerge(*dml.Merge) : resolver.RunMultitableInsert(*dml.Insert);
}

TResolution ResolveDml(const TDml& dml, const TSqlTokens& tokens, const TSchemaTables& tables, const TObjectExists& exists,
                       const TObjectTypes& objectTypes)
{
    return TResolver(tokens, tables, exists, objectTypes).RunDml(dml);
}
