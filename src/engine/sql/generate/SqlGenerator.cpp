// SQLite's SQL from a resolved query tree: clauses, expressions and the rules for the Oracle
// forms SQLite reads otherwise or not at all.
#include "engine/sql/generate/SqlGenerator.h"

#include "engine/EngineDate.h"
#include "engine/EngineError.h"
#include "engine/sql/SqlExpression.h"
#include "engine/sql/generate/CallRefusals.h"
#include "engine/sql/generate/CollectionTables.h"
#include "engine/sql/generate/DatetimeLiterals.h"
#include "engine/sql/generate/OperatorRules.h"
#include "engine/sql/parse/SqlParser.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Thrown where the tree holds a form whose rule has not moved into the generator yet.
using TNotGenerated = TFormNotGenerated;

bool IsComparison(const QString& op)
{
    return op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">")
           || op == QLatin1String("<=") || op == QLatin1String(">=");
}

QString Quoted(const QString& name)
{
    return MakeQuotedName(name).Text;
}

class TGenerator
{
    friend class ::TSqlWriter;

public:
    TGenerator(const TSqlTokens& tokens, const TResolution& resolution, const TRewriteContext& context)
        : Tokens(tokens), Context(context)
    {
        for (const TResolution::TScalar& scalar : resolution.Scalars)
            ScalarOffsets.insert(scalar.OpenOffset);
        Attributes = resolution.Attributes;
    }

    TGeneratedSql Generate(const TQuery& query)
    {
        Query(query, true, false);
        return std::move(Out);
    }

    QString GenerateAlone(const std::vector<TOrderItem>& items)
    {
        Alone = true;
        for (size_t k = 0; k < items.size(); ++k) {
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(items[k].Expr.Begin - 1));
            Expr(items[k].Expr);
            if (items[k].Descending)
                Put(QStringLiteral("DESC"), OffsetAt(items[k].Expr.End));
        }
        return std::move(Out.Sql);
    }

private:
    const TSqlTokens& Tokens;
    const TRewriteContext& Context;
    QSet<int> ScalarOffsets;
    QHash<int, QString> Attributes; // TResolution::Attributes
    int Multisets = 0;              // the rows of each CAST(MULTISET()) written get a name of their own
    std::optional<TTypeScope> Scope;
    TGeneratedSql Out;
    // Writing an expression that stands alone, outside any statement.
    bool Alone = false;
    // Within a select item of the block being written: ROWNUM is the row's number there.
    bool InSelectItem = false;
    // Within a WHERE clause counted as rows pass it: the counter ROWNUM reads there.
    QString WhereCounter;
    int WhereCounters = 0;
    // The next block written is an inline view run once, which may count its rows.
    bool CountableView = false;
    // What "*" stands for in the select list of a block counting joined rows, and the name and
    // columns of the view among them.
    QString JoinedStar;
    QPair<QString, QString> JoinedViewStar;

    // A block's WHERE counted as rows pass it. Over a join, the count is over one source of the
    // joined rows: a derived table of the tables' rowids that the conditions without ROWNUM
    // filter, with the tables joined back by rowid, so that the counter meets each joined row
    // once, after everything else has decided whether the row is there.
    struct TRowCount
    {
        QString Counter;                          // empty: not counted
        std::vector<const TFromItem*> Tables;     // the joined tables; empty for one source
        std::vector<const TExpr*> SourceConditions;
        QString Star;
        // Not counted, the ROWNUM conditions all limits: the rows kept are the first ones the
        // other conditions pass, known by the tables' rowids.
        QString FirstRows;
        bool Outer = false; // the tables are joined by an outer join
        // Counted, one view or inline view of the join, which has no rowid: the derived table
        // carries its columns under its name, and its "*" stands for them alone.
        const TFromItem* View = nullptr;
        QString ViewStar; // empty when its columns are not known
    };

    // --- writing ---

    int OffsetAt(int index) const
    {
        if (Tokens.isEmpty())
            return 0;
        return Tokens[std::clamp(index, 0, int(Tokens.size()) - 1)].Offset;
    }

    // Writes a piece of text that came from the original at offset; a blank separates it from
    // the text before unless brackets, commas or dots make one pointless.
    void Put(const QString& text, int offset)
    {
        if (!Out.Sql.isEmpty() && !text.isEmpty()) {
            const QChar last = Out.Sql.back();
            const QChar first = text.front();
            if (last != u'(' && last != u'.' && last != u' ' && first != u')' && first != u',' && first != u'.')
                Out.Sql += u' ';
        }
        Out.Positions.append({int(Out.Sql.size()), offset});
        Out.Sql += text;
    }

    // A function's name and its opening bracket.
    void PutCall(const QString& name, int offset)
    {
        Put(name, offset);
        Out.Sql += u'(';
    }

    const TTypeScope& Types()
    {
        if (!Scope)
            Scope.emplace(Tokens, Context.Tables, Context.DateFormat);
        return *Scope;
    }

    TStaticType TypeOf(const TExpr& e) { return Types().TypeOf(e.Begin, e.End); }

    // --- queries ---

    // valueAlias: the first item of the first block is named "ora$value", the name the reading of
    // a one-value subquery takes it by.
    void Query(const TQuery& query, bool outermost, bool valueAlias)
    {
        const bool inSelectItem = std::exchange(InSelectItem, false);
        const QString whereCounter = std::exchange(WhereCounter, QString());
        QueryClauses(query, outermost, valueAlias);
        InSelectItem = inSelectItem;
        WhereCounter = whereCounter;
    }

    void QueryClauses(const TQuery& query, bool outermost, bool valueAlias)
    {
        if (!query.With.empty()) {
            Put(QStringLiteral("WITH"), OffsetAt(query.Begin));
            for (size_t k = 0; k < query.With.size(); ++k) {
                const TWithQuery& w = query.With[k];
                if (k > 0)
                    Put(QStringLiteral(","), OffsetAt(w.Query->Begin));
                Put(Quoted(w.Name), OffsetAt(w.Query->Begin));
                if (!w.Columns.isEmpty()) {
                    QStringList columns;
                    for (const QString& c : w.Columns)
                        columns << Quoted(c);
                    Put(u'(' + columns.join(QStringLiteral(", ")) + u')', OffsetAt(w.Query->Begin));
                }
                // A WITH query of the statement counting its rows as they pass is made once, by
                // however many readers, so that the rows are counted once.
                const bool counted = outermost && CountsItsRows(*w.Query);
                Put(counted ? QStringLiteral("AS MATERIALIZED (") : QStringLiteral("AS ("), OffsetAt(w.Query->Begin));
                CountableView = counted;
                Query(*w.Query, false, false);
                CountableView = false;
                Put(QStringLiteral(")"), OffsetAt(w.Query->End - 1));
            }
        }
        // SQLite sorts a set operation's columns as they are, every stored blob after every
        // number: when a key may hold one, the result is sorted as an inline view by exact keys.
        const QString exactSetKeys = ExactSetOrderKeys(query);
        if (!exactSetKeys.isEmpty())
            Put(QStringLiteral("SELECT * FROM ("), OffsetAt(query.Begin));
        const int bodyAt = int(Out.Sql.size());
        Body(query, outermost, valueAlias);
        const QString body = Out.Sql.mid(bodyAt);
        if (!exactSetKeys.isEmpty()) {
            Put(QStringLiteral(") ORDER BY ") + exactSetKeys, OffsetAt(query.OrderBy[0].Expr.Begin));
        } else {
            // A set operation's ORDER BY names its result columns as they are: no key around them.
            // A block's rows keep the numbers ROWNUM gave them before the sort.
            const bool inSelectItem = std::exchange(InSelectItem, NumbersItsRows(query));
            OrderBy(query.OrderBy, query.SetOperator.isEmpty());
            InSelectItem = inSelectItem;
        }
        RowLimit(query, body, outermost);
    }

    // The ORDER BY keys of a set operation over its result's columns, a column that may hold a
    // stored NUMBER blob in any block by ora_number_key; empty when no key needs that.
    QString ExactSetOrderKeys(const TQuery& query)
    {
        if (query.SetOperator.isEmpty() || query.OrderBy.empty())
            return QString();
        const TQuery* first = &query;
        while (!first->Block && first->Left)
            first = first->Left.get();
        if (!first->Block)
            return QString();
        const std::optional<std::vector<TResultColumn>> columns = ResultColumns(*first->Block);
        if (!columns)
            return QString();
        QStringList keys;
        bool exact = false;
        int unnamedAt = -1; // a key naming no column of the result
        for (const TOrderItem& key : query.OrderBy) {
            const TExpr& e = key.Expr;
            int position = -1;
            if (e.Kind == TExprKind::Literal && !e.Parenthesised && Tokens[e.Begin].Kind == TSqlTokenKind::Number) {
                position = e.Text.toInt() - 1;
                if (position >= int(columns->size()))
                    position = -1;
            } else if (e.Kind == TExprKind::Name && e.Parts.size() == 1 && !e.Parenthesised) {
                for (size_t k = 0; k < columns->size() && position < 0; ++k)
                    if ((*columns)[k].Name == e.Parts[0])
                        position = int(k);
            }
            const bool blob = position >= 0 && SetColumnMayHoldBlob(query, position);
            exact = exact || blob;
            const QString column = position >= 0 ? (*columns)[position].Name : QString();
            if (column.isEmpty() && blob)
                throw TResolveError{0, QStringLiteral("Tarnwick-020: ORDER BY of a set operation by a NUMBER column that may hold more than 15 digits needs the column named by an alias in the embedded engine"),
                                    Tokens[e.Begin].Offset};
            if (column.isEmpty() && position < 0) {
                keys << QString();
                unnamedAt = Tokens[e.Begin].Offset;
                continue;
            }
            // A column without a name is sorted by its place in the inline view.
            const QString name = column.isEmpty() ? QString::number(position + 1) : Quoted(column);
            keys << (blob ? QString::fromLatin1(NumberOrderKeyFunction) + u'(' + name + u')' : name) + (key.Descending ? QStringLiteral(" DESC") : QString())
                        + (key.NullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
        }
        if (!exact)
            return QString();
        if (unnamedAt >= 0)
            throw TResolveError{1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), unnamedAt};
        return keys.join(QStringLiteral(", "));
    }

    // A result column of a block: a select item, or a column of a table its "*" reads, with
    // the column's declared type.
    struct TResultColumn
    {
        QString Name; // as SQLite names the column of an inline view; empty for an unnamed expression
        const TSelectItem* Item = nullptr;
        TStaticType Type;
        const TFromItem* Table = nullptr; // the table a star's column is read from
    };

    // The result columns of a block with its stars expanded; nothing when a star reads a source
    // other than the file's tables and views.
    std::optional<std::vector<TResultColumn>> ResultColumns(const TQueryBlock& block)
    {
        std::vector<TResultColumn> columns;
        for (const TSelectItem& item : block.Items) {
            if (!item.IsStar) {
                const QString name = !item.Alias.isEmpty()                   ? item.Alias
                                     : item.Expr.Kind == TExprKind::Name ? item.Expr.Parts.back()
                                                                         : QString();
                columns.push_back({name, &item, {}});
                continue;
            }
            const QString qualifier = item.Expr.Parts.isEmpty() ? QString() : item.Expr.Parts.back();
            for (const TFromItem& from : block.From) {
                if (from.Kind != TFromKind::Table || from.Name.isEmpty())
                    return std::nullopt;
                if (!qualifier.isEmpty() && qualifier != (from.Alias.isEmpty() ? from.Name.back() : from.Alias))
                    continue;
                const auto table = Context.Tables.constFind(from.Name.back());
                if (table == Context.Tables.constEnd())
                    return std::nullopt;
                for (const TSchemaColumn& c : *table)
                    columns.push_back({c.Quoted ? c.StoredName : c.Name, nullptr, TypeOfDeclared(c.Type), &from});
            }
        }
        return columns;
    }

    // Whether the column at position of any block of a set operation may hold a stored NUMBER
    // blob (a block whose "*" reads other than tables is not looked into).
    bool SetColumnMayHoldBlob(const TQuery& query, int position)
    {
        if (!query.Block)
            return (query.Left && SetColumnMayHoldBlob(*query.Left, position)) || (query.Right && SetColumnMayHoldBlob(*query.Right, position));
        const std::optional<std::vector<TResultColumn>> columns = ResultColumns(*query.Block);
        if (!columns || position >= int(columns->size()))
            return false;
        const TResultColumn& column = (*columns)[position];
        return column.Item ? MayHoldStoredBlob(Types(), Tokens, column.Item->Expr.Begin, column.Item->Expr.End)
                           : TypeMayHoldStoredBlob(column.Type);
    }

    // OFFSET n ROWS and FETCH FIRST n [PERCENT] ROWS ONLY are SQLite's LIMIT and OFFSET; a
    // percentage counts the rows of the query's body, and a fraction of a row counts as a row.
    void RowLimit(const TQuery& query, const QString& body, bool outermost)
    {
        if (!query.Offset && !query.Fetch)
            return;
        const int offset = OffsetAt(query.RowLimit.empty() ? query.End - 1 : query.RowLimit[0].Begin - 1);
        Put(QStringLiteral("LIMIT"), offset);
        if (!query.Fetch) {
            Put(QStringLiteral("-1"), offset);
        } else if (query.WithTies && !query.OrderBy.empty()) {
            Ties(query, body, outermost, offset);
        } else {
            FetchCount(query, body, offset);
        }
        if (query.Offset) {
            Put(QStringLiteral("OFFSET ("), offset);
            Expr(query.RowLimit[0]);
            Put(QStringLiteral(")"), offset);
        }
    }

    // A copy of the query's body read once more: each ROWNUM counter in it is a counter of its
    // own, since the body's first reading has counted its rows already.
    QString WithFreshCounters(const QString& body)
    {
        static const QRegularExpression counter(QStringLiteral("@rownum_(\\d+)\\b"));
        QHash<QString, QString> fresh;
        QString copy;
        qsizetype at = 0;
        for (QRegularExpressionMatchIterator it = counter.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QString& name = fresh[match.captured()];
            if (name.isEmpty())
                name = QStringLiteral("@rownum_%1").arg(++WhereCounters);
            copy += body.mid(at, match.capturedStart() - at) + name;
            at = match.capturedEnd();
        }
        return copy + body.mid(at);
    }

    // FETCH's count of rows; a percentage counts the rows of the query's body, and a fraction of
    // a row counts as a row.
    void FetchCount(const TQuery& query, const QString& body, int offset)
    {
        if (!query.FetchCount) {
            Put(QStringLiteral("1"), offset);
            return;
        }
        if (!query.FetchPercent) {
            Put(QStringLiteral("("), offset);
            Expr(query.RowLimit.back());
            Put(QStringLiteral(")"), offset);
            return;
        }
        Put(QStringLiteral("(SELECT CASE WHEN n > CAST(n AS INTEGER) THEN CAST(n AS INTEGER) + 1 ELSE CAST(n AS INTEGER) END"
                           " FROM (SELECT count(*) * ("),
            offset);
        Expr(query.RowLimit.back());
        Put(QStringLiteral(") / 100.0 AS n FROM ("), offset);
        Put(WithFreshCounters(body), offset);
        Put(QStringLiteral(")))"), offset);
    }

    // FETCH ... WITH TIES keeps the rows ranked by the ORDER BY keys within the offset and the
    // count: the LIMIT is their number less the rows skipped. The keys are ranked over the
    // block's own rows, a select list position or alias standing for its item; over a set
    // operation or DISTINCT rows, over the query's body by the names of its columns.
    void Ties(const TQuery& query, const QString& body, bool outermost, int offset)
    {
        const auto skipped = [&] {
            Put(QStringLiteral("("), offset);
            if (query.Offset)
                Expr(query.RowLimit[0]);
            else
                Put(QStringLiteral("0"), offset);
            Put(QStringLiteral(")"), offset);
        };
        Put(QStringLiteral("(SELECT count(*) -"), offset);
        skipped();
        Put(QStringLiteral("FROM (SELECT rank() OVER ("), offset);
        if (!query.Block || query.Block->Distinct || KeyReadsStar(query, *query.Block))
            BodyKeys(query, body, outermost, offset);
        else
            BlockKeys(query, *query.Block, offset);
        Put(QStringLiteral(") WHERE \"ora$rank\" <="), offset);
        skipped();
        Put(QStringLiteral("+"), offset);
        FetchCount(query, body, offset);
        Put(QStringLiteral(")"), offset);
    }

    // ORDER BY the keys over the body's rows, each key the name of one of its columns (Oracle's
    // ORDER BY of a set operation or of DISTINCT rows names or numbers them; a number may point
    // at a column "*" stands for).
    void BodyKeys(const TQuery& query, const QString& body, bool outermost, int offset)
    {
        const TQuery* first = &query;
        while (!first->Block && first->Left)
            first = first->Left.get();
        const std::optional<std::vector<TResultColumn>> columns = ResultColumns(*first->Block);
        if (!columns)
            throw Unimplemented(query.OrderBy[0].Expr.Begin);
        Put(QStringLiteral("ORDER BY"), offset);
        for (size_t k = 0; k < query.OrderBy.size(); ++k) {
            const TOrderItem& key = query.OrderBy[k];
            const int position = BodyColumnOf(query, key.Expr, *columns);
            // At the top an unnamed item is named by its heading; elsewhere SQLite names it.
            QStringList names;
            for (const TResultColumn& c : *columns)
                names << (c.Name.isEmpty() && outermost ? OracleHeading(Tokens, c.Item->Begin, c.Item->End) : c.Name);
            const QString column = names[position];
            if (column.isEmpty() || names.count(column) != 1)
                throw Unimplemented(key.Expr.Begin);
            // A long NUMBER ranks by its exact key, as the statement's own ORDER BY sorts it.
            const bool blob = SetColumnMayHoldBlob(query, position);
            const QString name = blob ? QString::fromLatin1(NumberOrderKeyFunction) + u'(' + Quoted(column) + u')' : Quoted(column);
            Put((k > 0 ? QStringLiteral(", ") : QString()) + name + (key.Descending ? QStringLiteral(" DESC") : QString())
                    + (key.NullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")),
                OffsetAt(key.Expr.Begin));
        }
        Put(QStringLiteral(") AS \"ora$rank\" FROM ("), offset);
        Put(WithFreshCounters(body), offset);
        Put(QStringLiteral(")"), offset);
    }

    // The result column an ORDER BY key of a set operation or of DISTINCT rows stands for: its
    // number, or the name of a column. Oracle refuses any other key of a set operation.
    int BodyColumnOf(const TQuery& query, const TExpr& e, const std::vector<TResultColumn>& columns) const
    {
        if (e.Kind == TExprKind::Literal && !e.Parenthesised && Tokens[e.Begin].Kind == TSqlTokenKind::Number) {
            const int position = e.Text.toInt() - 1;
            if (position < 0 || position >= int(columns.size()))
                throw TResolveError{1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), OffsetAt(e.Begin)};
            return position;
        }
        if (e.Kind == TExprKind::Name && e.Parts.size() == 1 && !e.Parenthesised) {
            for (size_t k = 0; k < columns.size(); ++k)
                if (columns[k].Name == e.Parts[0])
                    return int(k);
            if (!query.SetOperator.isEmpty())
                throw TResolveError{904, QStringLiteral("\"%1\": invalid identifier").arg(e.Parts[0]), OffsetAt(e.Begin)};
        }
        if (!query.SetOperator.isEmpty())
            throw TResolveError{1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), OffsetAt(e.Begin)};
        throw Unimplemented(e.Begin);
    }

    // Oracle's answer to a form it runs that the engine cannot: the statement is refused where
    // the form stands, never run another way.
    TResolveError Unimplemented(int token) const { return TResolveError{3001, QStringLiteral("unimplemented feature"), OffsetAt(token)}; }

    // A WHERE clause of a statement that changes rows: one that reads ROWNUM counts the rows
    // as they pass it, as a query's does.
    void CountedCondition(const TExpr& e)
    {
        if (!ReadsRowNum(e)) {
            Expr(e);
            return;
        }
        const QString counter = QStringLiteral("@rownum_%1").arg(++WhereCounters);
        const int offset = OffsetAt(e.Begin);
        Put(QStringLiteral("ora_rownum_count(%1, (").arg(counter), offset);
        const QString outer = std::exchange(WhereCounter, counter);
        Expr(e);
        WhereCounter = outer;
        Put(QStringLiteral("))"), offset);
    }

    // Whether a key is a number while "*" stands in the select list, which moves the items'
    // numbers: the key is then found among the columns the stars stand for.
    bool KeyReadsStar(const TQuery& query, const TQueryBlock& block) const
    {
        const bool star = std::any_of(block.Items.begin(), block.Items.end(), [](const TSelectItem& item) { return item.IsStar; });
        return star && std::any_of(query.OrderBy.begin(), query.OrderBy.end(), [&](const TOrderItem& key) {
                   return key.Expr.Kind == TExprKind::Literal && !key.Expr.Parenthesised && Tokens[key.Expr.Begin].Kind == TSqlTokenKind::Number;
               });
    }

    // ORDER BY the keys over the block's own rows, FROM to HAVING.
    void BlockKeys(const TQuery& query, const TQueryBlock& block, int offset)
    {
        std::vector<TOrderItem> keys = query.OrderBy;
        for (TOrderItem& key : keys) {
            const TExpr& e = key.Expr;
            if (e.Kind == TExprKind::Literal && !e.Parenthesised && Tokens[e.Begin].Kind == TSqlTokenKind::Number) {
                const int position = e.Text.toInt();
                if (position < 1 || position > int(block.Items.size()))
                    throw TResolveError{1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), OffsetAt(e.Begin)};
                key.Expr = block.Items[position - 1].Expr;
            } else if (e.Kind == TExprKind::Name && e.Parts.size() == 1) {
                for (const TSelectItem& item : block.Items)
                    if (!item.Alias.isEmpty() && item.Alias == e.Parts[0])
                        key.Expr = item.Expr;
            }
        }
        std::vector<const TExpr*> conditions;
        QStringList limits;
        TRowCount counter;
        if (!block.Where.empty())
            RowNumConditions(block, false, false, conditions, limits, counter);
        OrderBy(keys, true);
        Put(QStringLiteral(") AS \"ora$rank\""), offset);
        Rows(block, conditions, counter);
    }

    // A block, or a set operation whose sides SQLite takes as they stand: a left side of set
    // operations, a right side that is one block.
    void Body(const TQuery& query, bool outermost, bool valueAlias)
    {
        if (query.Block) {
            // A LIMIT ends the block's rows only when nothing orders or limits them after it.
            const bool limitable = query.OrderBy.empty() && !query.Offset && !query.Fetch;
            Block(*query.Block, outermost, valueAlias, limitable);
            return;
        }
        Side(*query.Left, true, outermost, valueAlias);
        const QString op = query.SetOperator == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : query.SetOperator;
        Put(op, OffsetAt(query.Right->Begin - 1));
        // At the statement's top each side runs once: a block on the right may count its rows too.
        CountableView = outermost && query.Right->Block;
        Side(*query.Right, false, false, false);
        CountableView = false;
    }

    // SQLite's set operations join plain blocks from the left: a side with its own WITH, ORDER BY
    // or row limit, or a set operation on the right, is read from an inline view.
    void Side(const TQuery& side, bool left, bool outermost, bool valueAlias)
    {
        const bool plain = side.With.empty() && side.OrderBy.empty() && !side.Offset && !side.Fetch && (left || side.Block);
        if (plain && side.Block) {
            Block(*side.Block, outermost, valueAlias, false);
            return;
        }
        if (plain) {
            Body(side, outermost, valueAlias);
            return;
        }
        Put(QStringLiteral("SELECT * FROM ("), OffsetAt(side.Begin));
        Query(side, outermost, valueAlias);
        Put(QStringLiteral(")"), OffsetAt(side.End - 1));
    }

    void Block(const TQueryBlock& block, bool outermost, bool valueAlias, bool limitable)
    {
        // The hierarchical transformation takes every CONNECT BY it can run, refusing the rest.
        if (!block.ConnectBy.empty())
            throw Unimplemented(block.ConnectBy[0].Begin - 2);
        if (!block.StartWith.empty())
            throw Unimplemented(block.StartWith[0].Begin - 2);
        // GROUP BY () makes one group of all the rows, even of none: so does an aggregate without
        // GROUP BY, but nothing else in SQLite.
        if (block.Grouped && block.GroupBy.empty() && !Aggregates(block))
            throw Unimplemented(block.Begin);
        // An aggregate's rows are numbered, but SQLite numbers rows only outside aggregates.
        for (const TSelectItem& item : block.Items)
            if (const TExpr* rowNum = RowNumInAggregate(item.Expr))
                throw Unimplemented(rowNum->Begin);
        const bool countable = outermost || std::exchange(CountableView, false);
        std::vector<const TExpr*> conditions;
        QStringList limits;
        TRowCount counter;
        if (!block.Where.empty())
            RowNumConditions(block, limitable, countable, conditions, limits, counter);
        Put(QStringLiteral("SELECT"), OffsetAt(block.Begin));
        if (block.Distinct)
            Put(QStringLiteral("DISTINCT"), OffsetAt(block.Begin + 1));
        const QString star = std::exchange(JoinedStar, counter.Star);
        const QPair<QString, QString> viewStar = std::exchange(
            JoinedViewStar, counter.View ? qMakePair(FromName(*counter.View), counter.ViewStar) : QPair<QString, QString>());
        for (size_t k = 0; k < block.Items.size(); ++k) {
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(block.Items[k].Begin - 1));
            if (valueAlias && k == 0 && block.Items[k].IsStar)
                StarValue(block, block.Items[k]);
            else
                SelectItem(block.Items[k], outermost, valueAlias && k == 0);
        }
        JoinedStar = star;
        JoinedViewStar = viewStar;
        Rows(block, conditions, counter);
        if (!limits.isEmpty())
            Put(QStringLiteral("LIMIT ") + SmallestRowNumLimit(limits), OffsetAt(block.Where[0].Begin));
    }

    // FROM, WHERE (the conditions given, counted as rows pass them when a counter is given),
    // GROUP BY and HAVING: the rows a block selects from.
    void Rows(const TQueryBlock& block, const std::vector<const TExpr*>& conditions, const TRowCount& counter)
    {
        if (!block.From.empty()) // the engine's own query of an expression has none
            Put(QStringLiteral("FROM"), OffsetAt(block.Items.back().End));
        if (!counter.Counter.isEmpty() && !counter.Tables.empty()) {
            JoinedSource(block, counter);
        } else if (!counter.Counter.isEmpty() && !ReadsOneTable(block)) {
            // A view kept whole: merged into the block, its own conditions could be tested after
            // the counted ones.
            const TFromItem& source = block.From[0];
            Put(QStringLiteral("(SELECT * FROM"), OffsetAt(source.Begin));
            From(source);
            Put(QStringLiteral("LIMIT -1)"), OffsetAt(source.End - 1));
            // An inline view without an alias is read by unqualified names: it needs none.
            if (!source.Alias.isEmpty())
                Put(Tokens[source.End - 1].Text, OffsetAt(source.End - 1));
            else if (source.Kind == TFromKind::Table)
                Put(Quoted(source.Name.back()), OffsetAt(source.End - 1));
        } else {
            for (size_t k = 0; k < block.From.size(); ++k) {
                if (k > 0)
                    Put(QStringLiteral(","), OffsetAt(block.From[k].Begin - 1));
                From(block.From[k]);
            }
        }
        if (!counter.Counter.isEmpty()) {
            // Oracle gives each row the next number, tests the whole clause with it, and counts
            // the row only when it passes.
            const int offset = OffsetAt(conditions[0]->Begin - 1);
            Put(QStringLiteral("WHERE ora_rownum_count(%1, (").arg(counter.Counter), offset);
            const QString outer = std::exchange(WhereCounter, counter.Counter);
            for (size_t k = 0; k < conditions.size(); ++k) {
                if (k > 0)
                    Put(QStringLiteral("AND"), OffsetAt(conditions[k]->Begin - 1));
                Expr(*conditions[k]);
            }
            WhereCounter = outer;
            Put(QStringLiteral("))"), offset);
        } else {
            for (size_t k = 0; k < conditions.size(); ++k) {
                Put(k == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND"), OffsetAt(conditions[k]->Begin - 1));
                Expr(*conditions[k]);
            }
            if (!counter.FirstRows.isEmpty())
                FirstRowIds(block, conditions, counter);
        }
        if (block.Grouped && !block.GroupBy.empty()) {
            Put(QStringLiteral("GROUP BY"), OffsetAt(block.GroupBy[0].Begin));
            List(block.GroupBy);
        }
        if (!block.Having.empty()) {
            Put(QStringLiteral("HAVING"), OffsetAt(block.Having[0].Begin - 1));
            Expr(block.Having[0]);
        }
    }

    // The block's conditions joined by AND, less those comparing ROWNUM with a count, whose
    // limits go to limits. When a LIMIT cannot stand for them, because ROWNUM is read otherwise
    // or the block groups, aggregates, removes duplicates or is ordered or limited after, the
    // whole clause is counted as rows pass it: counter names its counter. That needs one run of
    // the block over one table (a count spread over a join or restarted per outer row would be
    // wrong); other such blocks take the old road.
    void RowNumConditions(const TQueryBlock& block, bool limitable, bool countable, std::vector<const TExpr*>& conditions,
                          QStringList& limits, TRowCount& counter)
    {
        if (!ReadsRowNum(block.Where[0])) {
            conditions.push_back(&block.Where[0]);
            return;
        }
        // SQLite computes analytic functions before a LIMIT, Oracle after ROWNUM's condition.
        const bool analytic = std::any_of(block.Items.begin(), block.Items.end(), [](const TSelectItem& item) {
            return ExpressionHolds(item.Expr, [](const TExpr& e) { return e.Kind == TExprKind::Call && e.Over; });
        });
        bool limited = limitable && !block.Grouped && block.Having.empty() && !block.Distinct && !Aggregates(block) && !analytic;
        std::vector<const TExpr*> conjuncts;
        Conjuncts(block.Where[0], conjuncts);
        std::vector<const TExpr*> others;
        for (const TExpr* c : conjuncts) {
            if (!limited)
                break;
            const QString limit = RowNumLimitOf(*c);
            if (!limit.isEmpty())
                limits << limit;
            else if (ReadsRowNum(*c))
                limited = false;
            else
                others.push_back(c);
        }
        if (limited) {
            conditions = others;
            return;
        }
        if (!countable) {
            // A subquery may run once per outer row, each run needing a fresh count; limits
            // alone need none.
            QStringList first;
            std::vector<const TExpr*> rest;
            for (const TExpr* c : conjuncts) {
                const QString limit = RowNumLimitOf(*c);
                if (!limit.isEmpty())
                    first << limit;
                else if (ReadsRowNum(*c))
                    throw Unimplemented(FirstRowNum(*c)->Begin);
                else
                    rest.push_back(c);
            }
            if (!JoinedTables(block, counter))
                throw Unimplemented(FirstRowNum(block.Where[0])->Begin);
            counter.Star.clear();
            counter.FirstRows = SmallestRowNumLimit(first);
            limits.clear();
            conditions = rest;
            return;
        }
        limits.clear();
        const bool oneSource = block.From.size() == 1
                               && (block.From[0].Kind == TFromKind::Subquery
                                   || (block.From[0].Kind == TFromKind::Table && Context.Tables.contains(block.From[0].Name.back())));
        if (!oneSource && (!JoinedTables(block, counter, true) || counter.Tables.empty()))
            throw Unimplemented(FirstRowNum(block.Where[0])->Begin);
        counter.Counter = QStringLiteral("@rownum_%1").arg(++WhereCounters);
        conditions.clear();
        if (oneSource) {
            conditions.push_back(&block.Where[0]);
            return;
        }
        // A "*" over an inline view whose columns are not all named cannot leave out the rowids.
        for (const TSelectItem& item : block.Items) {
            const bool all = item.IsStar && item.Expr.Parts.isEmpty();
            const bool ofView = item.IsStar && counter.View && !all && item.Expr.Parts.back() == FromName(*counter.View);
            if ((all && counter.Star.isEmpty()) || (ofView && counter.ViewStar.isEmpty()))
                throw Unimplemented(item.Begin);
        }
        for (const TExpr* c : conjuncts)
            (ReadsRowNum(*c) ? conditions : counter.SourceConditions).push_back(c);
    }

    // The tables of a block joining tables of the schema (not views), each known by its alias
    // or its own name, into counter; false for other FROM clauses. "*" becomes each table's
    // columns, which joins merging columns (USING, NATURAL) would not give.
    // With viewToo, one view or inline view (with an alias) may stand among the tables.
    bool JoinedTables(const TQueryBlock& block, TRowCount& counter, bool viewToo = false)
    {
        QStringList stars;
        std::function<bool(const TFromItem&)> collect = [&](const TFromItem& item) {
            if (item.Kind == TFromKind::Join)
                counter.Outer = counter.Outer || item.JoinType == QLatin1String("LEFT") || item.JoinType == QLatin1String("RIGHT")
                                || item.JoinType == QLatin1String("FULL");
            if (item.Kind == TFromKind::Join)
                return item.Using.isEmpty() && !item.JoinType.startsWith(QLatin1String("NATURAL")) && collect(item.Sides[0])
                       && collect(item.Sides[1]);
            const bool known = item.Kind == TFromKind::Table && Context.Tables.contains(item.Name.back());
            const bool view = (known && Context.Views.contains(item.Name.back())) || (item.Kind == TFromKind::Subquery && !item.Alias.isEmpty());
            if (view && viewToo && !counter.View) {
                counter.View = &item;
                counter.ViewStar = ViewColumns(item);
                stars << counter.ViewStar;
                return true;
            }
            if (!known || view || (item.Alias.isEmpty() && item.Name.size() > 1))
                return false;
            counter.Tables.push_back(&item);
            stars << Qualifier(item) + QStringLiteral(".*");
            return true;
        };
        for (const TFromItem& item : block.From)
            if (!collect(item))
                return false;
        counter.Star = stars.contains(QString()) ? QString() : stars.join(QStringLiteral(", "));
        return true;
    }

    // The columns of a view or inline view, each qualified by its name; empty when a column
    // has no name known here.
    QString ViewColumns(const TFromItem& view)
    {
        QStringList names;
        if (view.Kind == TFromKind::Table) {
            for (const TSchemaColumn& c : Context.Tables.value(view.Name.back()))
                names << (c.Quoted ? c.StoredName : c.Name);
        } else {
            const TQuery* first = view.Query.get();
            while (!first->Block && first->Left)
                first = first->Left.get();
            const std::optional<std::vector<TResultColumn>> columns = ResultColumns(*first->Block);
            for (const TResultColumn& c : columns.value_or(std::vector<TResultColumn>{}))
                names << c.Name;
        }
        QStringList qualified;
        for (const QString& name : names) {
            if (name.isEmpty())
                return QString();
            qualified << Qualifier(view) + u'.' + Quoted(name);
        }
        return qualified.join(QStringLiteral(", "));
    }

    // AND (rowids) IN (SELECT rowids FROM the block's FROM WHERE its other conditions LIMIT n).
    // An outer join's missing row has a Null rowid, which IN never finds: there each rowid is
    // matched with IS instead.
    void FirstRowIds(const TQueryBlock& block, const std::vector<const TExpr*>& conditions, const TRowCount& counter)
    {
        const int offset = OffsetAt(block.Where[0].Begin);
        QStringList rowIds;
        QStringList named;
        QStringList matches;
        for (size_t n = 0; n < counter.Tables.size(); ++n) {
            const QString rowId = Qualifier(*counter.Tables[n]) + QStringLiteral(".rowid");
            rowIds << rowId;
            named << QStringLiteral("%1 AS \"R$%2\"").arg(rowId).arg(n + 1);
            matches << QStringLiteral("\"R$\".\"R$%1\" IS %2").arg(n + 1).arg(rowId);
        }
        const QString list = rowIds.join(QStringLiteral(", "));
        Put(conditions.empty() ? QStringLiteral("WHERE") : QStringLiteral("AND"), offset);
        if (counter.Outer)
            Put(QStringLiteral("EXISTS (SELECT 1 FROM (SELECT %1 FROM").arg(named.join(QStringLiteral(", "))), offset);
        else
            Put(QStringLiteral("(%1) IN (SELECT %1 FROM").arg(list), offset);
        for (size_t k = 0; k < block.From.size(); ++k) {
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(block.From[k].Begin - 1));
            From(block.From[k]);
        }
        for (size_t k = 0; k < conditions.size(); ++k) {
            Put(k == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND"), OffsetAt(conditions[k]->Begin - 1));
            Expr(*conditions[k]);
        }
        if (counter.Outer)
            Put(QStringLiteral("LIMIT %1) \"R$\" WHERE %2)").arg(counter.FirstRows, matches.join(QStringLiteral(" AND "))), offset);
        else
            Put(QStringLiteral("LIMIT %1)").arg(counter.FirstRows), offset);
    }

    QString Qualifier(const TFromItem& table) const
    {
        return table.Alias.isEmpty() ? Quoted(table.Name.back()) : Tokens[table.End - 1].Text;
    }

    // FROM (SELECT rowids FROM the join WHERE the other conditions) "R$" LEFT JOIN each table
    // ON its rowid: a missing row of an outer join has none, and stays missing.
    void JoinedSource(const TQueryBlock& block, const TRowCount& counter)
    {
        const int offset = OffsetAt(block.From[0].Begin);
        const QString source = counter.View ? Qualifier(*counter.View) : QStringLiteral("\"R$\"");
        QStringList rowIds;
        if (counter.View)
            rowIds << source + QStringLiteral(".*");
        for (size_t n = 0; n < counter.Tables.size(); ++n)
            rowIds << QStringLiteral("%1.rowid AS \"R$%2\"").arg(Qualifier(*counter.Tables[n])).arg(n + 1);
        Put(QStringLiteral("(SELECT ") + rowIds.join(QStringLiteral(", ")) + QStringLiteral(" FROM"), offset);
        for (size_t k = 0; k < block.From.size(); ++k) {
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(block.From[k].Begin - 1));
            From(block.From[k]);
        }
        for (size_t k = 0; k < counter.SourceConditions.size(); ++k) {
            Put(k == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND"), OffsetAt(counter.SourceConditions[k]->Begin - 1));
            Expr(*counter.SourceConditions[k]);
        }
        Put(QStringLiteral("LIMIT -1)"), offset);
        Put(source, offset);
        for (size_t n = 0; n < counter.Tables.size(); ++n) {
            const TFromItem& table = *counter.Tables[n];
            Put(QStringLiteral("LEFT JOIN"), OffsetAt(table.Begin));
            NameTokens(table.Begin, int(table.Name.size()), true);
            if (!table.Alias.isEmpty())
                Put(Tokens[table.End - 1].Text, OffsetAt(table.End - 1));
            Put(QStringLiteral("ON %1.rowid = %2.\"R$%3\"").arg(Qualifier(table), source).arg(n + 1), OffsetAt(table.Begin));
        }
    }

    // The name a FROM item's columns are qualified by, as Oracle holds it.
    static QString FromName(const TFromItem& item) { return item.Alias.isEmpty() ? item.Name.back() : item.Alias; }

    // Whether the block reads one table of the schema, not a view or inline view.
    bool ReadsOneTable(const TQueryBlock& block) const
    {
        if (block.From.size() != 1 || block.From[0].Kind != TFromKind::Table)
            return false;
        const QString name = block.From[0].Name.back();
        return Context.Tables.contains(name) && !Context.Views.contains(name);
    }

    static void Conjuncts(const TExpr& e, std::vector<const TExpr*>& into)
    {
        if (e.Kind == TExprKind::Binary && e.Text == QLatin1String("AND") && !e.Parenthesised) {
            Conjuncts(e.Args[0], into);
            Conjuncts(e.Args[1], into);
        } else {
            into.push_back(&e);
        }
    }


    static bool IsRowNum(const TExpr& e)
    {
        return e.Kind == TExprKind::Name && e.Parts.size() == 1 && !e.Quoted[0] && e.Parts[0] == QLatin1String("ROWNUM");
    }

    static bool ReadsRowNum(const TExpr& e) { return ExpressionHolds(e, IsRowNum); }

    // Whether ROWNUM is the number of each row the query gives: a block that neither groups,
    // aggregates nor removes duplicates.
    static bool NumbersItsRows(const TQuery& query)
    {
        return query.Block && !query.Block->Grouped && !query.Block->Distinct && query.Block->Having.empty() && !Aggregates(*query.Block);
    }

    // Whether the select list calls an aggregate.
    static bool Aggregates(const TQueryBlock& block)
    {
        static const QSet<QString> aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
        return std::any_of(block.Items.begin(), block.Items.end(), [](const TSelectItem& item) {
            return ExpressionHolds(item.Expr, [](const TExpr& e) {
                return e.Kind == TExprKind::Call && e.Parts.size() == 1 && aggregates.contains(e.Parts[0]);
            });
        });
    }

    // The first ROWNUM read within an aggregate's arguments; null when none.
    static const TExpr* RowNumInAggregate(const TExpr& e)
    {
        static const QSet<QString> aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "MEDIAN", "STDDEV", "VARIANCE"};
        const TExpr* found = nullptr;
        ExpressionHolds(e, [&](const TExpr& node) {
            if (node.Kind == TExprKind::Call && !node.Over && node.Parts.size() == 1 && aggregates.contains(node.Parts[0]))
                for (const TExpr& argument : node.Args)
                    if (!found)
                        found = FirstRowNum(argument);
            return found != nullptr;
        });
        return found;
    }

    // Whether the query is a block whose WHERE reads ROWNUM, which may count its rows as they pass.
    static bool CountsItsRows(const TQuery& query)
    {
        return query.Block && query.With.empty() && !query.Block->Where.empty() && ReadsRowNum(query.Block->Where[0]);
    }

    // The first ROWNUM e reads itself, subqueries aside; null when none.
    static const TExpr* FirstRowNum(const TExpr& e)
    {
        const TExpr* found = nullptr;
        ExpressionHolds(e, [&](const TExpr& node) {
            if (IsRowNum(node))
                found = &node;
            return found != nullptr;
        });
        return found;
    }

    // A number literal or bind a ROWNUM condition compares with, as SQLite reads it; empty for
    // anything else.
    QString RowNumCount(const TExpr& e) const
    {
        if (e.Parenthesised)
            return QString();
        const TSqlToken& t = Tokens[e.Begin];
        if (e.Kind == TExprKind::Literal && t.Kind == TSqlTokenKind::Number)
            return SqliteNumberLiteral(t.Text);
        if (e.Kind == TExprKind::Bind)
            return BindText(t.Text);
        return QString();
    }

    // The limit a condition "ROWNUM op count", "count op ROWNUM" or "ROWNUM BETWEEN a AND b"
    // sets; empty for any other condition.
    QString RowNumLimitOf(const TExpr& c) const
    {
        if (c.Parenthesised)
            return QString();
        if (c.Kind == TExprKind::Between && !c.Negated && IsRowNum(c.Args[0]) && !c.Args[0].Parenthesised) {
            const QString low = RowNumCount(c.Args[1]);
            const QString high = RowNumCount(c.Args[2]);
            return low.isEmpty() || high.isEmpty() ? QString() : RowNumBetweenLimit(low, high);
        }
        if (c.Kind != TExprKind::Binary || !IsComparison(c.Text))
            return QString();
        const TExpr& left = c.Args[0];
        const TExpr& right = c.Args[1];
        const bool rowNumFirst = IsRowNum(left) && !left.Parenthesised && !RowNumCount(right).isEmpty();
        const bool rowNumLast = IsRowNum(right) && !right.Parenthesised && !RowNumCount(left).isEmpty();
        if (!rowNumFirst && !rowNumLast)
            return QString();
        QString op = c.Text;
        if (!rowNumFirst) { // n op ROWNUM is ROWNUM op' n
            static const QHash<QString, QString> mirrored = {{"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
            op = mirrored.value(op, op);
        }
        const TExpr& count = rowNumFirst ? right : left;
        return RowNumLimit(op, RowNumCount(count), count.Kind == TExprKind::Literal);
    }

    // An item keeps its alias; in the outermost select list an unnamed expression is named by
    // its text as Oracle heads it.
    void SelectItem(const TSelectItem& item, bool outermost, bool valueAlias)
    {
        if (item.IsStar) {
            QString text;
            for (int i = item.Begin; i < item.End; ++i)
                text += Tokens[i].Text;
            if (text == QLatin1String("*") && !JoinedStar.isEmpty())
                text = JoinedStar;
            else if (!item.Expr.Parts.isEmpty() && !JoinedViewStar.first.isEmpty() && item.Expr.Parts.back() == JoinedViewStar.first)
                text = JoinedViewStar.second;
            Put(text, OffsetAt(item.Begin));
            return;
        }
        // A selected ROWID is read as text, under its own name.
        const TExpr& e = item.Expr;
        const bool rowId = outermost && e.Kind == TExprKind::Name && !e.Parenthesised && !e.Quoted.back()
                           && e.Parts.back() == QLatin1String("ROWID");
        const bool inSelectItem = std::exchange(InSelectItem, true);
        if (rowId)
            Wrap(QStringLiteral("CAST"), e, QStringLiteral("AS TEXT"));
        else
            Expr(e);
        InSelectItem = inSelectItem;
        const int offset = OffsetAt(item.Expr.End);
        const QString sequence = SequenceCall(item.Expr);
        if (valueAlias) {
            Put(QStringLiteral("AS \"ora$value\""), offset);
        } else if (!item.Alias.isEmpty()) {
            const TSqlToken& alias = Tokens[item.End - 1];
            Put(QStringLiteral("AS"), offset);
            Put(IsClauseWordAlias(alias) ? Quoted(alias.Text.toUpper()) : alias.Text, alias.Offset);
        } else if (rowId) {
            Put(QStringLiteral("AS \"ROWID\""), offset);
        } else if (!sequence.isEmpty()) {
            // Standing alone, the call keeps Oracle's column name.
            Put(QStringLiteral("AS"), offset);
            Put(Quoted(item.Expr.Parts.back()), offset);
        } else if (outermost && !IsColumnReference(item.Begin, item.End)) {
            Put(QStringLiteral("AS"), offset);
            Put(Quoted(OracleHeading(Tokens, item.Begin, item.End)), offset);
        }
    }

    // "*" as the one value of a subquery: the one column it stands for, named as the reading of
    // the value takes it.
    void StarValue(const TQueryBlock& block, const TSelectItem& item)
    {
        const std::optional<std::vector<TResultColumn>> columns = ResultColumns(block);
        if (!columns || columns->empty() || (*columns)[0].Item)
            throw Unimplemented(item.Begin);
        const TResultColumn& column = (*columns)[0];
        Put(Qualifier(*column.Table) + u'.' + Quoted(column.Name) + QStringLiteral(" AS \"ora$value\""), OffsetAt(item.Begin));
    }

    // A name, or names joined by dots (ROWNUM is an expression).
    bool IsColumnReference(int begin, int end) const
    {
        if ((end - begin) % 2 == 0 || (end - begin == 1 && Tokens[begin].IsWord(QLatin1StringView("ROWNUM"))))
            return false;
        for (int i = begin; i < end; ++i) {
            const TSqlToken& t = Tokens[i];
            const bool name = (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
            if ((i - begin) % 2 == 0 ? !name : !t.IsOperator(QLatin1StringView(".")))
                return false;
        }
        return true;
    }

    void From(const TFromItem& item)
    {
        switch (item.Kind) {
        case TFromKind::Table:
            NameTokens(item.Begin, int(item.Name.size()), true);
            break;
        case TFromKind::Subquery: {
            // An inline view counting its rows as they pass is kept whole: merged into the query
            // around it, its count would meet that query's conditions too.
            const TQuery& view = *item.Query;
            const bool counted = CountsItsRows(view);
            Put(counted ? QStringLiteral("(SELECT * FROM (") : QStringLiteral("("), OffsetAt(item.Begin));
            CountableView = counted;
            Query(view, false, false);
            CountableView = false;
            Put(counted ? QStringLiteral(") LIMIT -1)") : QStringLiteral(")"), OffsetAt(item.End - 1));
            break;
        }
        case TFromKind::Join: {
            From(item.Sides[0]);
            QString type = item.JoinType;
            if (type.startsWith(QLatin1String("NATURAL")) && type.size() > 7)
                type.insert(7, u' ');
            Put(type + QStringLiteral(" JOIN"), OffsetAt(item.Sides[1].Begin - 1));
            // A join on the right keeps its brackets: joins nest to the left.
            const bool nested = item.Sides[1].Kind == TFromKind::Join;
            if (nested)
                Put(QStringLiteral("("), OffsetAt(item.Sides[1].Begin));
            From(item.Sides[1]);
            if (nested)
                Put(QStringLiteral(")"), OffsetAt(item.Sides[1].End - 1));
            if (!item.On.empty()) {
                Put(QStringLiteral("ON"), OffsetAt(item.On[0].Begin - 1));
                Expr(item.On[0]);
            } else if (!item.Using.isEmpty()) {
                QStringList columns;
                for (const QString& c : item.Using)
                    columns << Quoted(c);
                Put(QStringLiteral("USING (") + columns.join(QStringLiteral(", ")) + u')', OffsetAt(item.End - 1));
            }
            return; // a join takes no alias
        }
        case TFromKind::Opaque:
            // TABLE(collection) is a subquery over json_each; ora_json_table(document, shape)
            // SQLite joins laterally. Other table functions and pivots take the old road.
            if (item.Arguments.size() == 1) {
                const int offset = OffsetAt(item.Begin);
                Put(QStringLiteral("(SELECT %1 FROM json_each(").arg(CollectionTableColumns(item.Arguments[0], Tokens, Context, offset)), offset);
                Expr(item.Arguments[0]);
                Put(QStringLiteral("))"), OffsetAt(item.Arguments[0].End));
                break;
            }
            if (item.Arguments.size() != 2)
                throw TNotGenerated{};
            PutCall(QStringLiteral("ora_json_table"), OffsetAt(item.Begin));
            List(item.Arguments);
            Put(QStringLiteral(")"), OffsetAt(item.Arguments.back().End));
            break;
        }
        if (!item.Alias.isEmpty())
            Put(Tokens[item.End - 1].Text, OffsetAt(item.End - 1));
    }

    // A dotted name read from its tokens (parts of them, from begin), without the schema
    // prefix: the file holds one schema, and SYS's and PUBLIC's objects are the engine's own.
    // In a column's two parts the qualifier is a table or alias, even one named as the user.
    QStringList NameParts(int begin, int parts, bool tablePlace, bool call)
    {
        QStringList texts;
        for (int k = 0; k < parts; ++k)
            texts << Tokens[begin + 2 * k].Text;
        if (parts > 1 && Tokens[begin].Kind == TSqlTokenKind::Word) {
            const QString first = Tokens[begin].Name();
            if (first == QLatin1String("SYS") || first == QLatin1String("PUBLIC"))
                texts.removeFirst();
            else if (first == Context.User && (tablePlace || call || parts > 2))
                texts.removeFirst();
        }
        return texts;
    }

    void NameTokens(int begin, int parts, bool tablePlace)
    {
        Put(NameParts(begin, parts, tablePlace, false).join(u'.'), OffsetAt(begin));
    }

    // exactKeys: keys that may hold stored NUMBER blobs sort by ora_number_key.
    void OrderBy(const std::vector<TOrderItem>& items, bool exactKeys)
    {
        if (items.empty())
            return;
        Put(QStringLiteral("ORDER BY"), OffsetAt(items[0].Expr.Begin - 1));
        for (size_t k = 0; k < items.size(); ++k) {
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(items[k].Expr.Begin - 1));
            const TExpr& key = items[k].Expr;
            if (exactKeys && MayHoldStoredBlob(Types(), Tokens, key.Begin, key.End))
                Wrap(QString::fromLatin1(NumberOrderKeyFunction), key);
            else
                Expr(key);
            const int offset = OffsetAt(items[k].Expr.End);
            if (items[k].Descending)
                Put(QStringLiteral("DESC"), offset);
            // Oracle's Nulls are the largest values; SQLite's the smallest.
            Put(items[k].NullsFirst ? QStringLiteral("NULLS FIRST") : QStringLiteral("NULLS LAST"), offset);
        }
    }

    void List(const std::vector<TExpr>& items)
    {
        for (size_t k = 0; k < items.size(); ++k) {
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(items[k].Begin - 1));
            Expr(items[k]);
        }
    }

    // --- expressions ---

    void Expr(const TExpr& e)
    {
        const bool bracketed = e.Parenthesised && e.Kind != TExprKind::Call;
        if (bracketed)
            Put(QStringLiteral("("), OffsetAt(e.Begin - 1));
        Unbracketed(e);
        if (bracketed)
            Put(QStringLiteral(")"), OffsetAt(e.End));
    }

    // e as the argument of a call the generator wraps it in, with words after it.
    void Wrap(const QString& function, const TExpr& e, const QString& after = QString())
    {
        PutCall(function, OffsetAt(e.Begin));
        Expr(e);
        if (!after.isEmpty())
            Put(after, OffsetAt(e.End - 1));
        Put(QStringLiteral(")"), OffsetAt(e.End - 1));
    }

    void Unbracketed(const TExpr& e)
    {
        const int offset = OffsetAt(e.Begin);
        switch (e.Kind) {
        case TExprKind::Literal:
            Literal(e, false);
            return;
        case TExprKind::Bind:
            Put(BindText(Tokens[e.Begin].Text), offset);
            return;
        case TExprKind::Star:
            Put(QStringLiteral("*"), offset);
            return;
        case TExprKind::Name:
            Name(e);
            return;
        case TExprKind::Unary:
            Unary(e);
            return;
        case TExprKind::Binary:
            Binary(e);
            return;
        case TExprKind::Call:
            Call(e);
            return;
        case TExprKind::Case:
            Case(e);
            return;
        case TExprKind::Scalar:
            Scalar(e);
            return;
        case TExprKind::Exists:
            Put(QStringLiteral("EXISTS ("), offset);
            Query(*e.Query, false, false);
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
            return;
        case TExprKind::InQuery:
            // Comparisons with ANY, SOME or ALL of a subquery are transformed before
            // (transform/QuantifiedComparisons), a stand-alone expression's too; one left is in
            // text the transformations could not read as a query, an index's keys.
            if (e.Text != QLatin1String("IN"))
                throw TResolveError{2251, QStringLiteral("subquery not allowed here"), OffsetAt(e.Query->Begin)};
            NumberOperand(e.Args[0], NumberRule(QStringLiteral("IN"), {&e.Args[0]}, false));
            Put(e.Negated ? QStringLiteral("NOT IN (") : QStringLiteral("IN ("), OffsetAt(e.Args[0].End));
            Query(*e.Query, false, false);
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
            return;
        case TExprKind::InList:
            InList(e);
            return;
        case TExprKind::Between: {
            const bool date = TypeOf(e.Args[0]).IsDateLike();
            const TNumberComparison rule = NumberRule(QStringLiteral("BETWEEN"), {&e.Args[0], &e.Args[1], &e.Args[2]}, date);
            if (rule != TNumberComparison::Native) {
                NumberOperand(e.Args[0], rule);
                Put(e.Negated ? QStringLiteral("NOT BETWEEN") : QStringLiteral("BETWEEN"), OffsetAt(e.Args[0].End));
                NumberOperand(e.Args[1], rule);
                Put(QStringLiteral("AND"), OffsetAt(e.Args[1].End));
                NumberOperand(e.Args[2], rule);
                return;
            }
            Expr(e.Args[0]);
            Put(e.Negated ? QStringLiteral("NOT BETWEEN") : QStringLiteral("BETWEEN"), OffsetAt(e.Args[0].End));
            DateOperand(e.Args[1], date);
            Put(QStringLiteral("AND"), OffsetAt(e.Args[1].End));
            DateOperand(e.Args[2], date);
            return;
        }
        case TExprKind::Like:
            Expr(e.Args[0]);
            Put(e.Negated ? QStringLiteral("NOT LIKE") : QStringLiteral("LIKE"), OffsetAt(e.Args[0].End));
            Expr(e.Args[1]);
            if (e.Args.size() > 2) {
                Put(QStringLiteral("ESCAPE"), OffsetAt(e.Args[1].End));
                Expr(e.Args[2]);
            }
            return;
        case TExprKind::IsTest:
            if (e.Text == QLatin1String("JSON")) {
                // IS [NOT] JSON [STRICT|LAX ...]: whether the text is a JSON document.
                Put(e.Negated ? QStringLiteral("(NOT") : QStringLiteral("("), offset);
                Wrap(QStringLiteral("ora_is_json"), e.Args[0]);
                Put(QStringLiteral(")"), OffsetAt(e.End - 1));
                return;
            }
            if (e.Text == QLatin1String("NAN") || e.Text == QLatin1String("INFINITE")) {
                NumberTest(e);
                return;
            }
            // IS [NOT] TRUE|FALSE tests a boolean as SQLite does: Null is neither.
            if (e.Text != QLatin1String("NULL") && e.Text != QLatin1String("TRUE") && e.Text != QLatin1String("FALSE"))
                throw TResolveError{908, QStringLiteral("missing NULL keyword"), OffsetAt(e.Args[0].End + (e.Negated ? 2 : 1))};
            Expr(e.Args[0]);
            Put((e.Negated ? QStringLiteral("IS NOT ") : QStringLiteral("IS ")) + e.Text, OffsetAt(e.Args[0].End));
            return;
        case TExprKind::List:
            Put(QStringLiteral("("), offset);
            List(e.Args);
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
            return;
        case TExprKind::Typed:
            TypedLiteral(e);
            return;
        case TExprKind::Keyword:
            // A word of a call's own syntax (TRIM's LEADING, ...) where its value belongs.
            throw TResolveError{936, QStringLiteral("missing expression"), offset};
        case TExprKind::Multiset: // read by its CAST alone (Cast)
            throw Unimplemented(e.Begin);
        }
    }

    // x IS [NOT] NAN and x IS [NOT] INFINITE: SQLite keeps no NaN (it reads one as Null), and its
    // infinities are the doubles past the largest; Null tests neither.
    void NumberTest(const TExpr& e)
    {
        const int offset = OffsetAt(e.Begin);
        Put(QStringLiteral("(CASE WHEN"), offset);
        Expr(e.Args[0]);
        Put(QStringLiteral("IS NULL THEN NULL ELSE"), offset);
        if (e.Text == QLatin1String("NAN")) {
            Put(e.Negated ? QStringLiteral("1") : QStringLiteral("0"), offset);
        } else {
            Put(QStringLiteral("abs("), offset);
            Expr(e.Args[0]);
            Put(e.Negated ? QStringLiteral(") < 9e999") : QStringLiteral(") = 9e999"), offset);
        }
        Put(QStringLiteral("END)"), OffsetAt(e.End - 1));
    }

    // Bind names are case-insensitive, quoted ones aside.
    static QString BindText(const QString& text)
    {
        return text.size() > 1 && text[1] != u'"' ? text.toUpper() : text;
    }

    // '' is Null; a BINARY_DOUBLE or BINARY_FLOAT literal (1.5d, 2F) is a SQLite real; a number
    // longer than a double holds is read exactly (negative, with its sign inside, as SQLite's own
    // negation would hand on a plain double).
    void Literal(const TExpr& e, bool negative)
    {
        const TSqlToken& t = Tokens[e.Begin];
        if (t.Kind == TSqlTokenKind::String && t.Text == QLatin1String("''")) {
            Put(QStringLiteral("NULL"), t.Offset);
        } else if (t.Kind == TSqlTokenKind::Number && t.Text.back().isLetter()) {
            Put((negative ? QStringLiteral("-") : QString()) + SqliteNumberLiteral(t.Text), t.Offset);
        } else if (t.Kind == TSqlTokenKind::Number && NeedsExactDecimal(t.Text)) {
            PutCall(QStringLiteral("ora_number"), t.Offset);
            Put(MakeString(negative ? u'-' + t.Text : t.Text).Text, t.Offset);
            Put(QStringLiteral(")"), t.Offset);
        } else {
            Put(negative ? u'-' + e.Text : e.Text, t.Offset);
        }
    }

    // DATE '...' and TIMESTAMP '...' (the parser's other typed literal is INTERVAL) are the
    // stored text of their value.
    void TypedLiteral(const TExpr& e)
    {
        if (e.Text == QLatin1String("INTERVAL")) {
            IntervalLiteral(e);
            return;
        }
        const QString stored = StoredDatetimeLiteral(StringTokenValue(Tokens[e.Begin + 1]), e.Text == QLatin1String("TIMESTAMP"),
                                                     OffsetAt(e.Begin + 1));
        Put(MakeString(stored).Text, OffsetAt(e.Begin));
    }

    // INTERVAL 'text' field [(precision)] [TO field [(precision)]] is ora_interval of the text
    // and its fields.
    void IntervalLiteral(const TExpr& e)
    {
        const QStringList named = IntervalLiteralFields(e.Begin + 2, e.End);
        const int offset = OffsetAt(e.Begin);
        PutCall(QStringLiteral("ora_interval"), offset);
        Put(Tokens[e.Begin + 1].Text, offset);
        Put(QStringLiteral(", ") + MakeString(named[0]).Text + QStringLiteral(", ") + MakeString(named.value(1)).Text + u')', offset);
    }

    // The fields of an INTERVAL literal whose words after the text are tokens [begin, end).
    QStringList IntervalLiteralFields(int begin, int end) const
    {
        QStringList words;
        QList<int> offsets;
        for (int k = begin; k < end; ++k) {
            const TSqlToken& t = Tokens[k];
            if (t.Kind == TSqlTokenKind::Word && !t.IsWord(QLatin1StringView("TO"))) {
                words << t.Text.toUpper();
                offsets << t.Offset;
            }
        }
        return IntervalFields(words, offsets, OffsetAt(end));
    }

    // seq.NEXTVAL and seq.CURRVAL are calls of the engine's sequence functions: the function's
    // name, or nothing for another name.
    static QString SequenceCall(const TExpr& e)
    {
        if (e.Kind != TExprKind::Name || e.Parts.size() < 2 || e.Quoted.back())
            return QString();
        if (e.Parts.back() == QLatin1String("NEXTVAL"))
            return QStringLiteral("ora_nextval");
        if (e.Parts.back() == QLatin1String("CURRVAL"))
            return QStringLiteral("ora_currval");
        return QString();
    }

    // Pseudo-functions without brackets become calls: the time functions read the statement's
    // clock once per run, with a constant argument as views stored in database files call them.
    void Name(const TExpr& e)
    {
        if (e.OuterJoin) // the outer-join transformation takes every mark or refuses it
            throw Unimplemented(e.End - 3);
        const int offset = OffsetAt(e.Begin);
        if (const auto attribute = Attributes.constFind(offset); attribute != Attributes.constEnd() && e.Parts.size() == 3) {
            // An object column's attribute, read from the object's JSON.
            PutCall(QStringLiteral("json_extract"), offset);
            NameTokens(e.Begin, 2, false);
            Put(u',' + MakeString(QStringLiteral("$.") + *attribute).Text + u')', OffsetAt(e.End - 1));
            return;
        }
        if (IsRowNum(e)) {
            // In a select list, the row's number; in a counted WHERE, the number the row tested
            // would get; its other conditions are the block's LIMIT.
            if (InSelectItem)
                Put(QStringLiteral("row_number() OVER ()"), offset);
            else if (!WhereCounter.isEmpty())
                Put(QStringLiteral("ora_rownum_next(%1)").arg(WhereCounter), offset);
            else if (Alone) // a column's DEFAULT or CHECK: no rows are numbered there
                throw TResolveError{976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), offset};
            else
                throw Unimplemented(e.Begin); // no count of the rows it would number
            return;
        }
        if (e.Parts.size() == 1 && !e.Quoted[0]) {
            const QString function = ParameterlessFunction(e.Parts[0]);
            if (function == QLatin1String("user")) {
                Put(QStringLiteral("user()"), offset);
                return;
            }
            if (!function.isEmpty()) {
                Put(Context.StatementClock ? QStringLiteral("ora_%1(0)").arg(function) : function + QStringLiteral("()"), offset);
                return;
            }
        }
        if (const QString sequence = SequenceCall(e); !sequence.isEmpty()) {
            const QStringList parts = NameParts(e.Begin, int(e.Parts.size()), true, false);
            if (parts.size() != 2)
                throw TNotGenerated{};
            PutCall(sequence, offset);
            Put(MakeString(e.Parts[e.Parts.size() - 2]).Text, offset);
            Put(QStringLiteral(")"), offset);
            return;
        }
        // package.member, or SYS.package.member as the built-in packages are also named.
        const bool owned = e.Parts.size() == 3 && !e.Quoted[0] && (e.Parts[0] == QLatin1String("SYS") || e.Parts[0] == Context.User);
        if (e.Parts.size() == 2 || owned) {
            const QString member = PackageMemberFunction(e.Parts[e.Parts.size() - 2] + u'.' + e.Parts.back());
            if (!member.isEmpty()) {
                Put(member + QStringLiteral("()"), offset);
                return;
            }
        }
        NameTokens(e.Begin, int(e.Parts.size()), false);
    }

    void Unary(const TExpr& e)
    {
        const TExpr& operand = e.Args[0];
        if (e.Text == QLatin1String("-") && operand.Kind == TExprKind::Literal && !operand.Parenthesised
            && Tokens[operand.Begin].Kind == TSqlTokenKind::Number && NeedsExactDecimal(Tokens[operand.Begin].Text)) {
            Literal(operand, true);
            return;
        }
        // PRIOR and CONNECT_BY_ROOT are read by the transformation of CONNECT BY, which the
        // resolver asks for; a column's DEFAULT or CHECK has no rows before it.
        if (e.Text != QLatin1String("-") && e.Text != QLatin1String("+") && e.Text != QLatin1String("NOT"))
            throw TResolveError{976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), OffsetAt(e.Begin)};
        if (e.Text == QLatin1String("-") && MayPassSixtyFourBits(operand)) {
            // SQLite's own negation would hand on a plain double, losing the exact value of a
            // product such as -(3037000500 * 3037000500).
            Wrap(QStringLiteral("ora_neg"), operand);
            return;
        }
        Put(e.Text, OffsetAt(e.Begin));
        Expr(operand);
    }

    bool MayPassSixtyFourBits(const TExpr& e)
    {
        if (e.Kind == TExprKind::Literal && !e.Parenthesised && Tokens[e.Begin].Kind == TSqlTokenKind::Number)
            return false;
        const TStaticType type = TypeOf(e);
        if (type.Kind == TValueKind::Date || type.Kind == TValueKind::Timestamp)
            return false;
        return !(type.Kind == TValueKind::Number && type.Integral && IntegerDigits(Types(), Tokens, e.Begin, e.End) <= SafeIntegerDigits);
    }

    // How the operands are compared when one may hold a stored NUMBER blob (OperatorRules).
    TNumberComparison NumberRule(const QString& op, std::initializer_list<const TExpr*> operands, bool dateSide)
    {
        bool first = false;
        bool others = false;
        for (const TExpr* e : operands) {
            const bool blob = e->Kind != TExprKind::List && MayHoldStoredBlob(Types(), Tokens, e->Begin, e->End);
            (e == *operands.begin() ? first : others) |= blob;
        }
        return NumberComparison(op, first, others, dateSide);
    }

    void NumberOperand(const TExpr& e, TNumberComparison rule)
    {
        const QString function = NumberOperandFunction(rule, e.Kind == TExprKind::Name && IsPlainColumn(Tokens, e.Begin, e.End));
        if (function.isEmpty())
            Expr(e);
        else
            Wrap(function, e);
    }

    // Text meeting a date in a comparison is read through the session's date format.
    static bool IsTextSide(const TExpr& e, const TStaticType& type)
    {
        return type.Kind == TValueKind::Text || e.Kind == TExprKind::Bind;
    }

    void DateOperand(const TExpr& e, bool againstDate)
    {
        if (againstDate && IsTextSide(e, TypeOf(e)))
            Wrap(QStringLiteral("ora_nls_date"), e);
        else
            Expr(e);
    }

    void Binary(const TExpr& e)
    {
        const TExpr& left = e.Args[0];
        const TExpr& right = e.Args[1];
        const QString& op = e.Text;
        if (op == QLatin1String("||")) {
            Concatenation(e);
            return;
        }
        if (IsComparison(op)) {
            const TStaticType leftType = TypeOf(left);
            const TStaticType rightType = TypeOf(right);
            const TNumberComparison rule = NumberRule(op, {&left, &right}, leftType.IsDateLike() || rightType.IsDateLike());
            if (rule != TNumberComparison::Native) {
                NumberOperand(left, rule);
                Put(op, OffsetAt(left.End));
                NumberOperand(right, rule);
                return;
            }
            DateOperand(left, rightType.IsDateLike() && !leftType.IsDateLike());
            Put(op, OffsetAt(left.End));
            DateOperand(right, leftType.IsDateLike());
            return;
        }
        if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
            Expr(left);
            Put(op, OffsetAt(left.End));
            Expr(right);
            return;
        }
        QString function;
        if (op == QLatin1String("/")) {
            // 7/2 is 3.5, and a zero divisor is an error.
            function = QStringLiteral("ora_div");
        } else if (op == QLatin1String("*")) {
            if (!SmallIntegers(left, right, true))
                function = QStringLiteral("ora_mul");
        } else {
            const bool plus = op == QLatin1String("+");
            if (IsDateTerm(left) || IsDateTerm(right)) {
                function = plus ? QStringLiteral("ora_date_add") : QStringLiteral("ora_date_sub");
            } else if (!SmallIntegers(left, right, false)) {
                // Dates, and operands whose type is not known here, go to the date arithmetic,
                // which tells dates from numbers by value and adds numbers in decimal too.
                auto numeric = [](const TStaticType& t) { return t.Kind == TValueKind::Number || t.Kind == TValueKind::Text; };
                const bool numbers = numeric(TypeOf(left)) && numeric(TypeOf(right));
                function = numbers ? (plus ? QStringLiteral("ora_add") : QStringLiteral("ora_sub"))
                                   : (plus ? QStringLiteral("ora_date_add") : QStringLiteral("ora_date_sub"));
            }
        }
        if (function.isEmpty()) {
            Expr(left);
            Put(op, OffsetAt(left.End));
            Expr(right);
            return;
        }
        PutCall(function, OffsetAt(e.Begin));
        Expr(left);
        Put(QStringLiteral(","), OffsetAt(left.End));
        Expr(right);
        Put(QStringLiteral(")"), OffsetAt(e.End - 1));
    }

    // Both operands integers whose result surely fits SQLite's 64 bits: SQLite's own arithmetic.
    bool SmallIntegers(const TExpr& left, const TExpr& right, bool product)
    {
        auto integral = [](const TStaticType& t) { return t.Kind == TValueKind::Number && t.Integral; };
        if (!integral(TypeOf(left)) || !integral(TypeOf(right)))
            return false;
        const int a = IntegerDigits(Types(), Tokens, left.Begin, left.End);
        const int b = IntegerDigits(Types(), Tokens, right.Begin, right.End);
        return (product ? a + b : std::max(a, b)) <= SafeIntegerDigits;
    }

    // A DATE column, or a call of a date function: the sum or difference it takes part in is date
    // arithmetic.
    bool IsDateTerm(const TExpr& e) const
    {
        if (e.Parenthesised && e.Kind != TExprKind::Call)
            return false;
        if (e.Kind == TExprKind::Call)
            return IsDateFunctionName(e.Parts.back());
        if (e.Kind != TExprKind::Name)
            return false;
        static const QSet<QString> clocks = {"SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP"};
        return (e.Parts.size() == 1 && clocks.contains(e.Parts[0])) || Context.DateColumns.contains(e.Parts.back());
    }

    // a || b || c treats Null as empty text and a date as text in the session's format; with a
    // CLOB among the operands the result is a CLOB, bounded by memory rather than by VARCHAR2's
    // limit.
    void Concatenation(const TExpr& e)
    {
        std::vector<const TExpr*> operands;
        const TExpr* chain = &e;
        while (chain->Kind == TExprKind::Binary && chain->Text == QLatin1String("||") && (chain == &e || !chain->Parenthesised)) {
            operands.insert(operands.begin(), &chain->Args[1]);
            chain = &chain->Args[0];
        }
        operands.insert(operands.begin(), chain);
        bool lob = false;
        for (const TExpr* operand : operands)
            lob = lob || TypeOf(*operand).Lob;
        PutCall(lob ? QStringLiteral("ora_concat_lob") : QStringLiteral("ora_concat"), OffsetAt(e.Begin));
        for (size_t k = 0; k < operands.size(); ++k) {
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(operands[k]->Begin - 1));
            if (TypeOf(*operands[k]).IsDateLike())
                Wrap(QStringLiteral("to_char"), *operands[k]);
            else
                Expr(*operands[k]);
        }
        Put(QStringLiteral(")"), OffsetAt(e.End - 1));
    }

    void Call(const TExpr& e)
    {
        const int offset = OffsetAt(e.Begin);
        if (e.Parts.size() == 1 && !e.Quoted[0] && e.Parts[0] == QLatin1String("LISTAGG")) {
            Listagg(e);
            return;
        }
        if (e.WithinGroup)
            RefuseOrderedCall(e, Tokens);
        if (e.Over && e.Parts.size() == 1 && !e.Quoted[0]) {
            static const QSet<QString> valueFunctions = {"FIRST_VALUE", "LAST_VALUE", "NTH_VALUE", "LAG", "LEAD"};
            if (valueFunctions.contains(e.Parts[0]))
                if (const int treatment = NullsTreatmentAt(e); treatment >= 0) {
                    ValueWindowCall(e, Tokens[treatment].Text.toUpper());
                    return;
                }
        }
        if (e.Parts.size() == 1 && !e.Quoted[0]) {
            static const QSet<QString> keywordCalls = {"CAST", "EXTRACT", "TRIM"};
            if (e.Over && keywordCalls.contains(e.Parts[0]))
                RefuseKeywordCall(e, Tokens);
            if (e.Parts[0] == QLatin1String("CAST") && e.Args.size() == 2) {
                Cast(e);
                return;
            }
            if (e.Parts[0] == QLatin1String("TRIM") && !e.Args.empty()) {
                Trim(e);
                return;
            }
            if (e.Parts[0] == QLatin1String("RATIO_TO_REPORT")) {
                RatioToReport(e);
                return;
            }
            if (e.Parts[0] == QLatin1String("EXTRACT") && e.Args.size() == 2) {
                static const QSet<QString> fields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
                if (!fields.contains(e.Args[0].Text)) // TIMEZONE_HOUR and the like: values keep no time zone
                    throw TResolveError{3001, QStringLiteral("unimplemented feature"), OffsetAt(e.Args[0].Begin)};
                PutCall(QStringLiteral("ora_extract"), offset);
                Put(MakeString(e.Args[0].Text).Text, offset);
                Put(QStringLiteral(","), offset);
                Expr(e.Args[1]);
                Put(QStringLiteral(")"), OffsetAt(e.End - 1));
                return;
            }
        }
        QStringList parts = NameParts(e.Begin, int(e.Parts.size()), false, true);
        QString name;
        if (parts.size() == 2) {
            // package.function(...): SQLite calls a function by one name, which the engine
            // resolves when the statement is prepared.
            const QString joined = Tokens[e.Begin + 2 * (e.Parts.size() - 2)].Name() + u'.' + e.Parts.back();
            name = PackageMemberFunction(joined);
            if (name.isEmpty())
                name = Quoted(joined);
        } else if (parts.size() == 1) {
            const QString upper = e.Parts.back();
            if (!ExactExtremeFunction(upper).isEmpty() && e.Args.size() == 1
                && MayHoldStoredBlob(Types(), Tokens, e.Args[0].Begin, e.Args[0].End)) {
                // SQLite orders a stored blob after every number.
                name = ExactExtremeFunction(upper);
            } else if (upper == QLatin1String("SUM") || upper == QLatin1String("AVG")) {
                // SQLite's AVG divides in doubles, and its SUM of integers fails past 64 bits.
                name = upper == QLatin1String("SUM") ? QStringLiteral("ora_sum") : QStringLiteral("ora_avg");
            } else if (upper == QLatin1String("CONCAT")) {
                bool lob = false;
                for (const TExpr& a : e.Args)
                    lob = lob || TypeOf(a).Lob;
                name = lob ? QStringLiteral("ora_concat_lob") : parts[0];
            } else if (!e.Args.empty() && TypeOf(e.Args[0]).Lob && !LobFormOfFunction(upper).isEmpty()) {
                name = LobFormOfFunction(upper);
            } else {
                name = parts[0];
            }
        } else {
            // A schema's package's function: the file holds the user's schema alone.
            QStringList quoted;
            for (const QString& part : e.Parts)
                quoted << Quoted(part);
            throw TResolveError{904, quoted.join(u'.') + QStringLiteral(": invalid identifier"), offset};
        }
        if (const QString named = NamedArguments(e); !named.isEmpty())
            name = Quoted(e.Parts.mid(e.Parts.size() - parts.size()).join(u'.') + named);
        PutCall(name, offset);
        if (e.Distinct)
            Put(QStringLiteral("DISTINCT"), offset);
        for (size_t k = 0; k < e.Args.size(); ++k) {
            const TExpr& a = e.Args[k];
            if (a.Kind == TExprKind::Keyword)
                RefuseKeywordCall(e, Tokens);
            RefuseArgumentOptions(a, Tokens);
            if (k > 0)
                Put(QStringLiteral(","), OffsetAt(a.Begin - 1));
            Expr(a);
        }
        Put(QStringLiteral(")"), OffsetAt(e.Args.empty() ? e.End - 1 : e.Args.back().End));
        if (e.Over)
            Window(*e.Over, e);
    }

    // A stored function called with arguments by name, "f(1, b => 2)", is called as the function
    // "F=>,B", which the engine registers for that call's shape (engine/plsql/StoredFunctions):
    // "=>" and the parameter name of each argument, empty for one by position. Empty for a call
    // without names.
    QString NamedArguments(const TExpr& e) const
    {
        QStringList names;
        bool named = false;
        for (const TExpr& a : e.Args) {
            const bool byName = a.Begin >= 2 && Tokens[a.Begin - 1].IsOperator(QLatin1StringView("=>"));
            names << (byName ? Tokens[a.Begin - 2].Name() : QString());
            named = named || byName;
        }
        return named ? QStringLiteral("=>") + names.join(u',') : QString();
    }

    // LISTAGG([DISTINCT] value [, separator]) [WITHIN GROUP (ORDER BY keys)] [OVER (...)] is the
    // aggregate ora_listagg(value, separator, distinct, truncate, indicator, with count, and each
    // key followed by its direction: bit 0 descending, bit 1 Nulls first). After the separator,
    // ON OVERFLOW ERROR is the default; ON OVERFLOW TRUNCATE ['indicator'] [WITH|WITHOUT COUNT]
    // cuts the list at VARCHAR2's limit.
    void Listagg(const TExpr& e)
    {
        if (e.WithinGroup && !e.WithinGroup->Keep.isEmpty())
            RefuseOrderedCall(e, Tokens);
        const TListaggOverflow overflow = ReadListaggOverflow(e, Tokens);
        const int offset = OffsetAt(e.Begin);
        PutCall(QStringLiteral("ora_listagg"), offset);
        Expr(e.Args[0]);
        Put(QStringLiteral(","), offset);
        if (e.Args.size() > 1)
            Expr(e.Args[1]);
        else
            Put(QStringLiteral("NULL"), offset);
        Put(QStringLiteral(", %1, %2, ").arg(e.Distinct ? 1 : 0).arg(overflow.Truncate ? 1 : 0) + overflow.Indicator
                + QStringLiteral(", %1").arg(overflow.WithCount ? 1 : 0),
            offset);
        if (e.WithinGroup) {
            for (const TOrderItem& key : e.WithinGroup->Order) {
                Put(QStringLiteral(","), OffsetAt(key.Expr.Begin));
                Expr(key.Expr);
                Put(QStringLiteral(", %1").arg((key.Descending ? 1 : 0) | (key.NullsFirst ? 2 : 0)), OffsetAt(key.Expr.End));
            }
        }
        Put(QStringLiteral(")"), OffsetAt(e.End - 1));
        if (e.Over)
            Window(*e.Over, e);
    }

    // RATIO_TO_REPORT(x) OVER (PARTITION BY ...) is x divided by its sum over the partition.
    void RatioToReport(const TExpr& e)
    {
        RefuseRatioToReportShape(e, Tokens);
        const TExpr& x = e.Args[0];
        const int offset = OffsetAt(e.Begin);
        PutCall(QStringLiteral("ora_div"), offset);
        Expr(x);
        Put(QStringLiteral(","), offset);
        PutCall(QStringLiteral("ora_sum"), offset);
        Expr(x);
        Put(QStringLiteral(")"), offset);
        Window(*e.Over, e);
        Put(QStringLiteral(")"), OffsetAt(e.End - 1));
    }

    // CAST(x AS type) fits the value to the type as Oracle does, sizes included.
    void Cast(const TExpr& e)
    {
        const TExpr& type = e.Args[1];
        QString declared;
        for (int k = type.Begin; k < type.End; ++k) {
            // DEFAULT value ON CONVERSION ERROR: the engine's conversions fail as they stand.
            if (Tokens[k].IsWord(QLatin1StringView("DEFAULT")))
                throw TResolveError{3001, QStringLiteral("unimplemented feature"), Tokens[k].Offset};
            declared += Tokens[k].Text + (k + 1 < type.End && Tokens[k + 1].Kind == TSqlTokenKind::Word ? QStringLiteral(" ") : QString());
        }
        const TCastRule rule = CastRule(declared);
        const int offset = OffsetAt(e.Begin);
        const QString schemaType = Tokens[type.Begin].Name();
        if (e.Args[0].Kind == TExprKind::Multiset) {
            const QString rows = QStringLiteral("\"ORA$MULTISET%1\"").arg(++Multisets);
            const TMultisetText text = MultisetText(schemaType, rows, Context, OffsetAt(type.Begin));
            Put(text.Before, offset);
            Query(*e.Args[0].Query, false, false);
            Put(text.After, OffsetAt(e.End - 1));
            return;
        }
        // A value of a schema collection or object type is already that type's JSON.
        if (Context.CollectionColumns.contains(schemaType) || Context.ObjectAttributes.contains(schemaType)) {
            Put(QStringLiteral("("), offset);
            Expr(e.Args[0]);
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
            return;
        }
        if (rule.Function.isEmpty()) {
            PutCall(QStringLiteral("CAST"), offset);
            Expr(e.Args[0]);
            Put(QStringLiteral("AS ") + declared, OffsetAt(type.Begin));
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
            return;
        }
        PutCall(rule.Function, offset);
        if (rule.ToText && TypeOf(e.Args[0]).IsDateLike())
            Wrap(QStringLiteral("to_char"), e.Args[0]);
        else
            Expr(e.Args[0]);
        for (const int argument : rule.Arguments)
            Put(QStringLiteral(", %1").arg(argument), offset);
        Put(QStringLiteral(", '')"), OffsetAt(e.End - 1));
    }

    // TRIM([LEADING|TRAILING|BOTH] [characters] FROM text) is SQLite's ltrim, rtrim or trim of
    // the text and the characters (a blank when none are given).
    void Trim(const TExpr& e)
    {
        RefuseTrimShape(e, Tokens);
        const TExpr& text = e.Args.back();
        const bool from = text.Begin > 0 && Tokens[text.Begin - 1].IsWord(QLatin1StringView("FROM"));
        const int offset = OffsetAt(e.Begin);
        if (!from) {
            PutCall(QStringLiteral("trim"), offset);
            Expr(text);
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
            return;
        }
        const bool side = e.Args[0].Kind == TExprKind::Keyword;
        const QString& sideWord = side ? e.Args[0].Text : QString();
        PutCall(sideWord == QLatin1String("LEADING") ? QStringLiteral("ltrim")
                : sideWord == QLatin1String("TRAILING") ? QStringLiteral("rtrim")
                                                         : QStringLiteral("trim"),
                offset);
        Expr(text);
        Put(QStringLiteral(","), OffsetAt(text.End));
        const size_t characters = side ? 1 : 0;
        if (characters + 1 < e.Args.size())
            Expr(e.Args[characters]);
        else
            Put(QStringLiteral("' '"), offset);
        Put(QStringLiteral(")"), OffsetAt(e.End - 1));
    }

    // The token of RESPECT or IGNORE where a call says RESPECT|IGNORE NULLS, within its brackets
    // or after them; -1 when it says neither.
    int NullsTreatmentAt(const TExpr& call) const
    {
        const int open = MatchingOpen(Tokens, int(call.End) - 1);
        for (int i = call.Args.empty() ? call.Begin : call.Args[0].End; i < open; ++i)
            if (Tokens[i].IsWord(QLatin1StringView("RESPECT")) || Tokens[i].IsWord(QLatin1StringView("IGNORE")))
                return i;
        return -1;
    }

    // FIRST_VALUE, LAST_VALUE, NTH_VALUE, LAG and LEAD with RESPECT NULLS (their default) or
    // IGNORE NULLS: the n-th value of the frame that is not Null (ora_nth_nonnull), LAG's over the
    // rows before the current one, LEAD's over those after it, with LAG's and LEAD's default
    // where there is none.
    void ValueWindowCall(const TExpr& e, const QString& treatment)
    {
        const QString& name = e.Parts[0];
        const int offset = OffsetAt(e.Begin);
        const bool lag = name == QLatin1String("LAG");
        const bool shift = lag || name == QLatin1String("LEAD");
        if (e.Args.empty() || e.Args.size() > (shift ? 3u : name == QLatin1String("NTH_VALUE") ? 2u : 1u))
            throw TResolveError{909, QStringLiteral("invalid number of arguments"), offset};
        if (treatment == QLatin1String("RESPECT")) {
            PutCall(name.toLower(), offset);
            List(e.Args);
            Put(QStringLiteral(")"), OffsetAt(e.Args.back().End));
            Window(*e.Over, e, true);
            return;
        }
        const bool withDefault = shift && e.Args.size() == 3;
        if (withDefault)
            PutCall(QStringLiteral("ifnull"), offset);
        PutCall(QStringLiteral("ora_nth_nonnull"), offset);
        Expr(e.Args[0]);
        Put(QStringLiteral(", "), offset);
        const bool counted = e.Args.size() > 1 && name != QLatin1String("FIRST_VALUE") && name != QLatin1String("LAST_VALUE");
        if (lag || name == QLatin1String("LAST_VALUE"))
            Put(QStringLiteral("-"), offset);
        if (counted) {
            Put(QStringLiteral("("), offset);
            Expr(e.Args[1]);
            Put(QStringLiteral(")"), offset);
        } else {
            Put(QStringLiteral("1"), offset);
        }
        Put(QStringLiteral(")"), offset);
        Window(*e.Over, e, true,
               !shift ? QString()
               : lag  ? QStringLiteral("ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING")
                      : QStringLiteral("ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING"));
        if (withDefault) {
            Put(QStringLiteral(","), OffsetAt(e.Args[2].Begin - 1));
            Expr(e.Args[2]);
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
        }
    }

    // OVER ([PARTITION BY ...] [ORDER BY ...] [frame]), or with frameInstead in place of the
    // call's own frame. A frame's bounds are numbers, binds or constant arithmetic (ROWS BETWEEN
    // :n PRECEDING AND CURRENT ROW); a RANGE over a DATE key counts days, so the key is read as a
    // day number and an INTERVAL of days to seconds as days. RESPECT/IGNORE NULLS are read by the
    // calls that take them (nullsRead).
    void Window(const TWindow& window, const TExpr& call, bool nullsRead = false, const QString& frameInstead = QString())
    {
        const int close = int(call.End) - 1;
        const int open = MatchingOpen(Tokens, close);
        // Only the value functions read RESPECT|IGNORE NULLS; Oracle reads the words no further.
        if (const int treatment = nullsRead ? -1 : NullsTreatmentAt(call); treatment >= 0)
            throw TResolveError{933, QStringLiteral("SQL command not properly ended"), OffsetAt(treatment)};
        QString frame;
        int depth = 0;
        bool dayOffsets = false; // a RANGE offset, which a DATE key counts in days
        for (int i = open + 1; i < close && frameInstead.isEmpty(); ++i) {
            const TSqlToken& t = Tokens[i];
            if (t.IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (t.IsOperator(QLatin1StringView(")")))
                --depth;
            const bool frameWord = depth == 0 && (t.IsWord(QLatin1StringView("ROWS")) || t.IsWord(QLatin1StringView("RANGE"))
                                                  || t.IsWord(QLatin1StringView("GROUPS")));
            if (frame.isEmpty() && !frameWord)
                continue;
            QString text = t.Text.toUpper();
            if (t.IsWord(QLatin1StringView("INTERVAL")) && i + 2 < close && Tokens[i + 1].Kind == TSqlTokenKind::String) {
                int end = i + 2;
                while (end < close && !Tokens[end].IsWord(QLatin1StringView("PRECEDING")) && !Tokens[end].IsWord(QLatin1StringView("FOLLOWING")))
                    ++end;
                const QStringList fields = IntervalLiteralFields(i + 2, end);
                if (fields.contains(QLatin1String("YEAR")) || fields.contains(QLatin1String("MONTH"))) // months differ in days
                    throw TResolveError{0, QStringLiteral("Tarnwick-020: a window frame of YEAR or MONTH intervals is not supported by the embedded engine"),
                                        t.Offset};
                text = QString::number(IntervalDays(StringTokenValue(Tokens[i + 1]), fields, Tokens[i + 1].Offset), 'g', 17);
                i = end - 1;
            } else if (t.Kind == TSqlTokenKind::Bind) {
                text = BindText(t.Text);
            } else if (t.Kind == TSqlTokenKind::Number) {
                text = SqliteNumberLiteral(t.Text);
            } else if (t.Kind == TSqlTokenKind::String) {
                // A text offset is read as the number it holds.
                bool number = false;
                const double value = StringTokenValue(t).trimmed().toDouble(&number);
                if (!number)
                    throw TResolveError{1722, QStringLiteral("invalid number"), t.Offset};
                text = QString::number(value, 'g', 17);
            } else if (t.Kind == TSqlTokenKind::Operator) {
                static const QSet<QString> arithmetic = {"+", "-", "*", "/", "(", ")"};
                if (!arithmetic.contains(t.Text))
                    throw TResolveError{3001, QStringLiteral("unimplemented feature"), t.Offset};
            } else if (t.Kind != TSqlTokenKind::Word) {
                throw TResolveError{3001, QStringLiteral("unimplemented feature"), t.Offset};
            }
            if (t.IsWord(QLatin1StringView("PRECEDING")) || t.IsWord(QLatin1StringView("FOLLOWING")))
                dayOffsets = dayOffsets || !Tokens[i - 1].IsWord(QLatin1StringView("UNBOUNDED"));
            frame += (frame.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        }
        // A RANGE offset counts in the key's own numbers; the exact order key of a long number is
        // no number, so such a frame over a key that may hold one is refused.
        const bool rangeOffsets = dayOffsets && frame.startsWith(QLatin1String("RANGE"));
        dayOffsets = rangeOffsets && window.Order.size() == 1 && TypeOf(window.Order[0].Expr).IsDateLike();
        if (rangeOffsets && !dayOffsets)
            for (const TOrderItem& key : window.Order)
                if (MayHoldStoredBlob(Types(), Tokens, key.Expr.Begin, key.Expr.End))
                    throw TResolveError{0, QStringLiteral("Tarnwick-020: a RANGE window frame with an offset over a NUMBER key that may hold more than 15 digits is not supported by the embedded engine"),
                                        Tokens[key.Expr.Begin].Offset};
        Put(QStringLiteral("OVER ("), OffsetAt(open));
        if (!window.Partition.empty()) {
            Put(QStringLiteral("PARTITION BY"), OffsetAt(window.Partition[0].Begin - 1));
            List(window.Partition);
        }
        if (dayOffsets) {
            const TOrderItem& key = window.Order[0];
            Put(QStringLiteral("ORDER BY"), OffsetAt(key.Expr.Begin - 1));
            Wrap(QStringLiteral("julianday"), key.Expr);
            if (key.Descending)
                Put(QStringLiteral("DESC"), OffsetAt(key.Expr.End));
            Put(key.NullsFirst ? QStringLiteral("NULLS FIRST") : QStringLiteral("NULLS LAST"), OffsetAt(key.Expr.End));
        } else {
            OrderBy(window.Order, !rangeOffsets);
        }
        if (!frameInstead.isEmpty())
            frame = frameInstead;
        if (!frame.isEmpty())
            Put(frame, OffsetAt(close));
        Put(QStringLiteral(")"), OffsetAt(close));
    }

    void Case(const TExpr& e)
    {
        Put(QStringLiteral("CASE"), OffsetAt(e.Begin));
        size_t k = 0;
        if (e.HasOperand)
            Expr(e.Args[k++]);
        const size_t whens = e.Args.size() - (e.HasElse ? 1 : 0);
        for (; k + 1 < whens; k += 2) {
            Put(QStringLiteral("WHEN"), OffsetAt(e.Args[k].Begin - 1));
            Expr(e.Args[k]);
            Put(QStringLiteral("THEN"), OffsetAt(e.Args[k].End));
            Expr(e.Args[k + 1]);
        }
        if (e.HasElse) {
            Put(QStringLiteral("ELSE"), OffsetAt(e.Args.back().Begin - 1));
            Expr(e.Args.back());
        }
        Put(QStringLiteral("END"), OffsetAt(e.End - 1));
    }

    // A subquery standing for one value is read through ora_single_row, which fails with
    // ORA-01427 at a second row.
    void Scalar(const TExpr& e)
    {
        const int offset = OffsetAt(e.Begin);
        if (!ScalarOffsets.contains(offset)) {
            Put(QStringLiteral("("), offset);
            Query(*e.Query, false, false);
            Put(QStringLiteral(")"), OffsetAt(e.End - 1));
            return;
        }
        Put(QStringLiteral("(SELECT ora_single_row(\"ora$value\") FROM ("), offset);
        Query(*e.Query, false, true);
        Put(QStringLiteral("))"), OffsetAt(e.End - 1));
    }

    // x IN (a, b): with a date on the left, text items are read as dates.
    void InList(const TExpr& e)
    {
        // Comparisons with ANY, SOME or ALL of a list are transformed before
        // (transform/QuantifiedComparisons), a stand-alone expression's too; one left is in text
        // the transformations could not read as a query, an index's keys.
        if (e.Text != QLatin1String("IN"))
            throw TResolveError{3001, QStringLiteral("unimplemented feature"), OffsetAt(e.Args[0].End)};
        const bool date = TypeOf(e.Args[0]).IsDateLike();
        bool blob = false;
        for (const TExpr& a : e.Args)
            blob = blob || (a.Kind != TExprKind::List && MayHoldStoredBlob(Types(), Tokens, a.Begin, a.End));
        const TNumberComparison rule = NumberComparison(QStringLiteral("IN"), blob, false, date);
        NumberOperand(e.Args[0], rule);
        Put(e.Negated ? QStringLiteral("NOT IN (") : QStringLiteral("IN ("), OffsetAt(e.Args[0].End));
        for (size_t k = 1; k < e.Args.size(); ++k) {
            if (k > 1)
                Put(QStringLiteral(","), OffsetAt(e.Args[k].Begin - 1));
            if (rule != TNumberComparison::Native)
                NumberOperand(e.Args[k], rule);
            else
                DateOperand(e.Args[k], date);
        }
        Put(QStringLiteral(")"), OffsetAt(e.End - 1));
    }
};

} // namespace

std::optional<TGeneratedSql> GenerateQuery(const TQuery& query, const TSqlTokens& tokens, const TResolution& resolution,
                                           const TRewriteContext& context)
{
    try {
        return TGenerator(tokens, resolution, context).Generate(query);
    } catch (const TNotGenerated&) {
        return std::nullopt;
    }
}

QString GenerateExpression(const TSqlTokens& tokens, const TRewriteContext& context)
{
    if (tokens.isEmpty())
        throw TResolveError{936, QStringLiteral("missing expression"), 0};
    std::vector<TOrderItem> items;
    try {
        items = ParseExpressionList(tokens);
    } catch (const TParseFailure& failure) {
        if (failure.Refused)
            throw TResolveError{0, QStringLiteral("Tarnwick-020: %1 is not supported by the embedded engine").arg(failure.What), failure.Offset};
        if (failure.Code != 0)
            throw TResolveError{failure.Code, failure.Text, failure.Offset};
        throw TResolveError{3001, QStringLiteral("unimplemented feature"), failure.Offset};
    }
    // Pseudo-columns of a query's rows and (+) marks, which a column's value has no rows for, and
    // subqueries, which Oracle runs for no column's value.
    static const QSet<QString> rowColumns = {"ROWNUM", "LEVEL", "CONNECT_BY_ISLEAF", "CONNECT_BY_ISCYCLE"};
    for (const TOrderItem& item : items) {
        ExpressionHolds(item.Expr, [&](const TExpr& e) {
            if (e.Kind == TExprKind::Name && (e.OuterJoin || (e.Parts.size() == 1 && !e.Quoted[0] && rowColumns.contains(e.Parts[0]))))
                throw TResolveError{976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), tokens[e.Begin].Offset};
            if (e.Query)
                throw TResolveError{2251, QStringLiteral("subquery not allowed here"), tokens[e.Query->Begin].Offset};
            return false;
        });
    }
    try {
        return TGenerator(tokens, TResolution(), context).GenerateAlone(items);
    } catch (const TNotGenerated&) {
        throw TResolveError{3001, QStringLiteral("unimplemented feature"), tokens[0].Offset};
    }
}

class TSqlWriter::TState
{
public:
    TState(const TSqlTokens& tokens, const TResolution& resolution, const TRewriteContext& context)
        : Generator(tokens, resolution, context)
    {
    }
    TGenerator Generator;
};

TSqlWriter::TSqlWriter(const TSqlTokens& tokens, const TResolution& resolution, const TRewriteContext& context)
{
    State = std::make_unique<TState>(tokens, resolution, context);
}

TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::Put(const QString& text, int token)
{
    State->Generator.Put(text, State->Generator.OffsetAt(token));
}

void TSqlWriter::Expression(const TExpr& e)
{
    State->Generator.Expr(e);
}

void TSqlWriter::Condition(const TExpr& e)
{
    State->Generator.CountedCondition(e);
}

void TSqlWriter::Query(const TQuery& query)
{
    State->Generator.Query(query, false, false);
}

void TSqlWriter::TableName(const TFromItem& table)
{
    State->Generator.NameTokens(table.Begin, int(table.Name.size()), true);
}

TGeneratedSql TSqlWriter::Take()
{
    return std::move(State->Generator.Out);
}
