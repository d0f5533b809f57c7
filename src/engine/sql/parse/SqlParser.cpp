// Recursive descent over the tokens of one query. Each grammar rule is one method; expressions
// descend by precedence: OR, AND, NOT, comparisons and predicates, "||" "+" "-", "*" "/",
// unary signs and PRIOR, primaries.
#include "engine/sql/parse/SqlParser.h"

#include "engine/sql/parse/CompoundDmlParser.h"
#include "engine/sql/parse/JsonTableParser.h"
#include "engine/sql/parse/RecursiveWithParser.h"
#include "engine/sql/parse/TokenCursor.h"

#include <QSet>

namespace {

// Oracle's reserved words that may stand as an expression: pseudo-columns and NULL.
bool IsExpressionWord(const QString& upper)
{
    static const QSet<QString> words = {"LEVEL", "ROWID", "ROWNUM", "SYSDATE", "USER", "UID"};
    return words.contains(upper);
}

// Words that end a FROM item instead of naming it: join and clause keywords Oracle does not reserve.
bool IsTableClauseWord(const QString& upper)
{
    static const QSet<QString> words = {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "OUTER", "USING", "PIVOT",
                                        "UNPIVOT", "FETCH", "OFFSET", "APPLY", "SAMPLE", "PARTITION", "MODEL", "WINDOW", "LIMIT",
                                        "RETURNING", "LOG", "EXCEPT"};
    return words.contains(upper);
}

// The functions whose arguments follow a syntax of their own words.
bool IsAggregateKeepWord(const TSqlToken& t)
{
    return t.IsWord(QLatin1StringView("KEEP")) || t.IsWord(QLatin1StringView("WITHIN"));
}

// The parser's own place in the tokens, made before the cursor that refers to it.
struct TParserPosition
{
    int Position = 0;
};

class TParser : private TParserPosition, private TTokenCursor
{
public:
    explicit TParser(const TSqlTokens& tokens, bool selectListAlone = false)
        : TTokenCursor(tokens, Position)
        , SelectListAlone(selectListAlone)
    {
    }

    std::shared_ptr<TQuery> Statement()
    {
        auto query = Query();
        if (P < T.size())
            SyntaxError(933, "SQL command not properly ended");
        return query;
    }

    // All of the tokens as expressions separated by commas, each with its ordering words.
    std::vector<TOrderItem> ExpressionList()
    {
        std::vector<TOrderItem> items = OrderItems();
        if (!AtEnd())
            SyntaxError(933, "SQL command not properly ended");
        return items;
    }

    // INSERT INTO t [alias] [(columns)] VALUES (...)[, (...)] | query; UPDATE t [alias] SET ...
    // [WHERE]; DELETE FROM t [alias] [WHERE]; each with RETURNING expressions. LOG ERRORS, a
    // query as the target, WHERE CURRENT OF, SET column = DEFAULT and RETURNING ... INTO are
    // refused by name.
    std::shared_ptr<TDml> DmlStatement(bool headOnly = false)
    {
        auto dml = std::make_shared<TDml>();
        if (TakeWord("INSERT")) {
            dml->Kind = TDmlKind::Insert;
            ExpectWord("INTO");
        } else if (TakeWord("UPDATE")) {
            dml->Kind = TDmlKind::Update;
        } else {
            ExpectWord("DELETE");
            dml->Kind = TDmlKind::Delete;
            ExpectWord("FROM");
        }
        dml->Target = TableReference();
        if (dml->Target.Kind != TFromKind::Table) {
            P = dml->Target.Begin;
            Refuse(QStringLiteral("a query or table function as the target of INSERT, UPDATE or DELETE"));
        }
        switch (dml->Kind) {
        case TDmlKind::Insert:
            if (Op("(") && !StartsQuery(1)) {
                ++P;
                do {
                    dml->Columns << ColumnName();
                    dml->ColumnsAt << P - 1;
                } while (TakeOp(","));
                ExpectOp(")");
            }
            dml->ValuesAt = P;
            if (TakeWord("VALUES")) {
                if (headOnly && AtEnd())
                    break;
                do {
                    dml->Rows.emplace_back();
                    ExpectOp("(");
                    do
                        dml->Rows.back().push_back(InsertValue());
                    while (TakeOp(","));
                    ExpectOp(")");
                } while (TakeOp(","));
            } else {
                dml->Query = Query();
            }
            break;
        case TDmlKind::Update:
            ExpectWord("SET");
            do
                dml->Set.push_back(SetItem());
            while (TakeOp(","));
            [[fallthrough]];
        case TDmlKind::Delete:
            if (TakeWord("WHERE")) {
                if (Word("CURRENT") && Word("OF", 1))
                    Refuse(QStringLiteral("WHERE CURRENT OF"));
                dml->Where.push_back(Expression());
            }
            break;
        }
        if (TakeWord("RETURNING") || TakeWord("RETURN")) {
            do
                dml->Returning.push_back(Expression());
            while (TakeOp(","));
            // PL/SQL takes INTO off before the statement reaches the engine.
            if (Word("INTO") || (Word("BULK") && Word("COLLECT", 1)))
                Refuse(QStringLiteral("RETURNING ... INTO outside PL/SQL"));
        }
        if (Word("LOG") && Word("ERRORS", 1))
            Refuse(QStringLiteral("DML error logging (LOG ERRORS)"));
        if (!AtEnd())
            Fail(QStringLiteral("text after the statement"));
        dml->Qualified = std::move(Qualified);
        return dml;
    }

    // MERGE and INSERT ALL|FIRST, whose clauses their own reader knows, with this parser's
    // expressions, queries, tables and assignments.
    TCompoundDml CompoundDmlStatement()
    {
        const TCompoundPartReaders parts{[this] { return Expression(); }, [this] { return Query(); },
                                         [this] { return TableReference(); }, [this] { return SetItem(); },
                                         [this] { return ColumnName(); }};
        TCompoundDml dml = ReadCompoundDml(T, P, parts);
        if (!AtEnd())
            SyntaxError(933, "SQL command not properly ended");
        return dml;
    }

private:
    // A select list ending the text may stand without FROM: the engine's own queries of an
    // expression's value.
    const bool SelectListAlone;

    // An INSERT's value: an expression, or DEFAULT standing alone (a Keyword node), which
    // leaves the column to its default.
    TExpr InsertValue()
    {
        if (!Word("DEFAULT") || !(Op(",", 1) || Op(")", 1)))
            return Expression();
        ++P;
        return MakeNode(TExprKind::Keyword, QStringLiteral("DEFAULT"), P - 1, {});
    }

    // A target column, qualified or not: its last part. A reserved word, or more parts than
    // schema.table.column, is no column Oracle can name.
    QString ColumnName()
    {
        const int begin = P;
        auto part = [this] {
            if (!AtName() && P < T.size() && T[P].Kind == TSqlTokenKind::Word)
                SyntaxError(1747, "invalid user.table.column, table.column, or column specification");
            return TakeName();
        };
        QString name = part();
        while (TakeOp("."))
            name = part();
        if (P - begin > 5)
            SyntaxError(1747, "invalid user.table.column, table.column, or column specification");
        if (P - begin > 1)
            Qualified.push_back({begin, P - 1, T[P - 3].Name(), T[P - 3].Kind == TSqlTokenKind::QuotedName});
        return name;
    }
    std::vector<TDml::TQualified> Qualified; // of the DML statement being read

    TSetItem SetItem()
    {
        TSetItem item;
        item.Begin = P;
        if (TakeOp("(")) {
            do {
                item.Columns << ColumnName();
                item.ColumnsAt << P - 1;
            } while (TakeOp(","));
            ExpectOp(")");
        } else {
            item.Columns << ColumnName();
            item.ColumnsAt << P - 1;
        }
        if (!TakeOp("="))
            SyntaxError(927, "missing equal sign");
        if (Word("DEFAULT") && (Op(",", 1) || Word("WHERE", 1) || Word("RETURNING", 1) || Word("RETURN", 1) || P + 1 >= T.size()))
            Refuse(QStringLiteral("SET column = DEFAULT"));
        item.Value = Expression();
        return item;
    }

    [[noreturn]] void Fail(const QString& what) const
    {
        const int offset = P < T.size() ? T[P].Offset : (T.isEmpty() ? 0 : T.back().Offset);
        throw TParseFailure{what, offset};
    }

    // The parse stops at a token it did not expect: a character SQL has no use for there is
    // Oracle's error, anything else a form not read yet.
    [[noreturn]] void Unexpected(const QString& what) const
    {
        static const QSet<QString> operators = {"(", ")", ",", ".", "+", "-", "*", "/", "||", "=", "<>", "!=", "^=", "<",
                                                ">", "<=", ">=", "=>", ";", "%"};
        if (P < T.size() && T[P].Kind == TSqlTokenKind::Operator && !operators.contains(T[P].Text))
            SyntaxError(911, "invalid character");
        Fail(what);
    }

    // Text Oracle refuses, at the token at hand or just past the last one.
    [[noreturn]] void SyntaxError(int code, const char* text) const
    {
        throw TParseFailure{QString(), OffsetHere(), code, QLatin1StringView(text)};
    }

    // Where an expression must start: the end of the text, or a token that ends or joins
    // expressions, is a missing expression; anything else may be a form not read yet.
    bool AtExpressionGap() const
    {
        static const QSet<QString> words = {"FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS", "AND",
                                            "OR", "THEN", "ELSE", "END", "WHEN", "CONNECT", "START", "BY", "IS", "IN", "LIKE",
                                            "BETWEEN", "AS"};
        static const QSet<QString> operators = {")", ",", "=", "<>", "!=", "^=", "<", ">", "<=", ">=", "*", "/", "||", ";"};
        if (AtEnd())
            return true;
        const TSqlToken& t = T[P];
        return (t.Kind == TSqlTokenKind::Word && words.contains(t.Text.toUpper()))
               || (t.Kind == TSqlTokenKind::Operator && operators.contains(t.Text));
    }

    // An Oracle form the engine does not run: the statement fails naming it.
    [[noreturn]] void Refuse(const QString& form) const
    {
        TParseFailure failure{form, P < T.size() ? T[P].Offset : 0};
        failure.Refused = true;
        throw failure;
    }

    void ExpectWord(const char* word)
    {
        if (!TakeWord(word))
            Unexpected(QStringLiteral("%1 expected").arg(QLatin1StringView(word)));
    }
    void ExpectOp(const char* op)
    {
        if (TakeOp(op))
            return;
        if (qstrcmp(op, ")") == 0)
            SyntaxError(907, "missing right parenthesis");
        Unexpected(QStringLiteral("%1 expected").arg(QLatin1StringView(op)));
    }
    bool AtEnd() const { return P >= T.size(); }
    bool StartsQuery(int ahead = 0) const { return Word("SELECT", ahead) || Word("WITH", ahead); }

    // A name token: a quoted name, or a word Oracle does not reserve.
    bool AtName(int ahead = 0) const
    {
        if (P + ahead >= T.size())
            return false;
        const TSqlToken& t = T[P + ahead];
        return t.Kind == TSqlTokenKind::QuotedName || (t.Kind == TSqlTokenKind::Word && !IsOracleReservedWord(t));
    }
    QString TakeName(bool* quoted = nullptr)
    {
        if (!AtName())
            Unexpected(QStringLiteral("name expected"));
        if (quoted)
            *quoted = T[P].Kind == TSqlTokenKind::QuotedName;
        return T[P++].Name();
    }

    // Skips a bracketed group starting at "(", returning past its ")".
    void SkipBrackets()
    {
        int depth = 0;
        do {
            if (AtEnd())
                SyntaxError(907, "missing right parenthesis");
            if (Op("("))
                ++depth;
            else if (Op(")"))
                --depth;
            ++P;
        } while (depth > 0);
    }

    // [WITH ...] set-expression [ORDER BY ...] [OFFSET ...] [FETCH ...]
    std::shared_ptr<TQuery> Query()
    {
        const int begin = P;
        std::vector<TWithQuery> with;
        if (TakeWord("WITH")) {
            if (Word("FUNCTION") || Word("PROCEDURE"))
                Fail(QStringLiteral("WITH FUNCTION"));
            do {
                TWithQuery w;
                w.Begin = P;
                w.Name = TakeName();
                if (TakeOp("(")) {
                    do
                        w.Columns << TakeName();
                    while (TakeOp(","));
                    ExpectOp(")");
                }
                w.AsAt = P;
                ExpectWord("AS");
                ExpectOp("(");
                w.Query = Query();
                ExpectOp(")");
                ReadRecursiveWithClauses(T, P, w, [this] { return OrderItems(); });
                w.End = P;
                with.push_back(std::move(w));
            } while (TakeOp(","));
        }
        auto query = SetExpression();
        if (!with.empty()) {
            // WITH belongs to the whole query; ORDER BY below too, so one node carries both.
            if (!query->OrderBy.empty() || !query->RowLimit.empty() || !query->With.empty()) {
                auto outer = std::make_shared<TQuery>();
                outer->Left = query;
                query = outer;
            }
            query->With = std::move(with);
        }
        OrderAndLimit(*query);
        query->Begin = begin;
        query->End = P;
        return query;
    }

    void OrderAndLimit(TQuery& query)
    {
        if (Word("ORDER") && (Word("BY", 1) || (Word("SIBLINGS", 1) && Word("BY", 2)))) {
            if (!query.OrderBy.empty())
                Fail(QStringLiteral("second ORDER BY"));
            P += Word("SIBLINGS", 1) ? 3 : 2;
            query.OrderBy = OrderItems();
        }
        if (TakeWord("OFFSET")) {
            query.Offset = true;
            query.RowLimit.push_back(Expression());
            if (!TakeWord("ROWS"))
                ExpectWord("ROW");
        }
        if (TakeWord("FETCH")) {
            query.Fetch = true;
            if (!TakeWord("FIRST"))
                ExpectWord("NEXT");
            if (!Word("ROW") && !Word("ROWS")) {
                query.FetchCount = true;
                query.RowLimit.push_back(Expression());
                query.FetchPercent = TakeWord("PERCENT");
            }
            if (!TakeWord("ROWS"))
                ExpectWord("ROW");
            query.WithTies = TakeWord("WITH");
            if (query.WithTies)
                ExpectWord("TIES");
            else
                ExpectWord("ONLY");
        }
    }

    std::vector<TOrderItem> OrderItems()
    {
        std::vector<TOrderItem> items;
        do {
            TOrderItem item;
            item.Expr = Expression();
            if (TakeWord("DESC"))
                item.Descending = true;
            else
                TakeWord("ASC");
            item.NullsFirst = item.Descending;
            if (TakeWord("NULLS")) {
                item.NullsFirst = TakeWord("FIRST");
                if (!item.NullsFirst)
                    ExpectWord("LAST");
            }
            items.push_back(std::move(item));
        } while (TakeOp(","));
        return items;
    }

    // Set operators bind equally, left to right.
    std::shared_ptr<TQuery> SetExpression()
    {
        const int begin = P;
        auto left = QueryTerm();
        for (;;) {
            QString op;
            if (TakeWord("UNION"))
                op = TakeWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
            else if (TakeWord("INTERSECT"))
                op = QStringLiteral("INTERSECT");
            else if (TakeWord("MINUS") || TakeWord("EXCEPT"))
                op = QStringLiteral("MINUS");
            else
                break;
            TakeWord("DISTINCT");
            auto node = std::make_shared<TQuery>();
            node->SetOperator = op;
            node->Left = left;
            node->Right = QueryTerm();
            node->Begin = begin;
            node->End = P;
            left = node;
        }
        return left;
    }

    std::shared_ptr<TQuery> QueryTerm()
    {
        const int begin = P;
        if (TakeOp("(")) {
            auto inner = Query();
            ExpectOp(")");
            inner->Begin = begin;
            inner->End = P;
            return inner;
        }
        auto query = std::make_shared<TQuery>();
        query->Block = Block();
        query->Begin = begin;
        query->End = P;
        return query;
    }

    std::shared_ptr<TQueryBlock> Block()
    {
        auto block = std::make_shared<TQueryBlock>();
        block->Begin = P;
        ExpectWord("SELECT");
        if (TakeWord("DISTINCT") || TakeWord("UNIQUE"))
            block->Distinct = true;
        else
            TakeWord("ALL");
        do
            block->Items.push_back(SelectItem());
        while (TakeOp(","));
        if (Word("INTO") || Word("BULK"))
            Fail(QStringLiteral("INTO"));
        if (AtEnd() && SelectListAlone) {
            block->End = P;
            return block;
        }
        if (AtEnd() || Op(")") || (T[P].Kind != TSqlTokenKind::Operator && !Word("FROM")))
            SyntaxError(923, "FROM keyword not found where expected");
        ExpectWord("FROM");
        do
            block->From.push_back(FromItem());
        while (TakeOp(","));
        if (TakeWord("WHERE"))
            block->Where.push_back(Expression());
        for (int k = 0; k < 2; ++k) {
            if (Word("START") && Word("WITH", 1) && block->StartWith.empty()) {
                P += 2;
                block->StartWith.push_back(Expression());
            }
            if (Word("CONNECT") && Word("BY", 1) && block->ConnectBy.empty()) {
                P += 2;
                TakeWord("NOCYCLE");
                block->ConnectBy.push_back(Expression());
            }
        }
        if (Word("GROUP") && Word("BY", 1)) {
            P += 2;
            block->Grouped = true;
            do
                block->Grouping.push_back(GroupingElement(block->GroupBy));
            while (TakeOp(","));
        }
        if (TakeWord("HAVING"))
            block->Having.push_back(Expression());
        if (Word("MODEL"))
            Refuse(QStringLiteral("the MODEL clause"));
        if (Word("WINDOW"))
            Fail(QStringLiteral("WINDOW clause"));
        block->End = P;
        return block;
    }

    // One element of GROUP BY, its expressions also added to flat. ROLLUP and CUBE take
    // expressions and composite columns only.
    TGroupingElement GroupingElement(std::vector<TExpr>& flat, bool columnsOnly = false)
    {
        TGroupingElement element;
        element.Begin = P;
        const bool rollup = Word("ROLLUP") && Op("(", 1);
        const bool cube = Word("CUBE") && Op("(", 1);
        const bool sets = Word("GROUPING") && Word("SETS", 1);
        if (columnsOnly && (rollup || cube || sets))
            SyntaxError(907, "missing right parenthesis");
        if (rollup || cube) {
            element.Kind = rollup ? TGroupingElement::Rollup : TGroupingElement::Cube;
            P += 2;
            do
                element.Elements.push_back(GroupingElement(flat, true));
            while (TakeOp(","));
            ExpectOp(")");
        } else if (sets) {
            element.Kind = TGroupingElement::Sets;
            P += 2;
            ExpectOp("(");
            do
                element.Elements.push_back(GroupingElement(flat));
            while (TakeOp(","));
            ExpectOp(")");
        } else if (Op("(") && Op(")", 1)) {
            element.Kind = TGroupingElement::Empty;
            P += 2; // the grand total
        } else {
            // An expression, or a composite (a, b) whose columns group together.
            TExpr e = Expression();
            if (e.Kind == TExprKind::List) {
                element.Kind = TGroupingElement::Composite;
                element.Exprs = std::move(e.Args);
            } else {
                element.Exprs.push_back(std::move(e));
            }
            flat.insert(flat.end(), element.Exprs.begin(), element.Exprs.end());
        }
        element.End = P;
        return element;
    }

    // A name, or bracketed names.
    QStringList NameList()
    {
        QStringList names;
        if (!TakeOp("("))
            return {TakeName()};
        do
            names << TakeName();
        while (TakeOp(","));
        ExpectOp(")");
        return names;
    }

    // An item's alias: AS name, or a name standing after it.
    QString OptionalAlias()
    {
        if (TakeWord("AS"))
            return TakeName();
        return AtName() ? TakeName() : QString();
    }

    // PIVOT (...) or UNPIVOT [INCLUDE|EXCLUDE NULLS] (...) after source.
    std::shared_ptr<TPivot> PivotClause(TFromItem source)
    {
        auto pivot = std::make_shared<TPivot>();
        pivot->Begin = P;
        pivot->Unpivot = Word("UNPIVOT");
        ++P;
        if (pivot->Unpivot && (Word("INCLUDE") || Word("EXCLUDE"))) {
            pivot->IncludeNulls = Word("INCLUDE");
            ++P;
            ExpectWord("NULLS");
        }
        if (!pivot->Unpivot && Word("XML"))
            SyntaxError(3001, "unimplemented feature");
        source.End = pivot->Begin;
        pivot->Source = std::move(source);
        ExpectOp("(");
        if (pivot->Unpivot) {
            pivot->Measures = NameList();
        } else {
            do {
                TPivot::TAggregate aggregate;
                aggregate.Call = Expression();
                aggregate.Alias = OptionalAlias();
                pivot->Aggregates.push_back(std::move(aggregate));
            } while (TakeOp(","));
        }
        ExpectWord("FOR");
        pivot->For = NameList();
        ExpectWord("IN");
        ExpectOp("(");
        if (Word("ANY") || StartsQuery())
            SyntaxError(3001, "unimplemented feature"); // PIVOT XML's forms
        do {
            TPivot::TInItem in;
            in.Begin = P;
            if (pivot->Unpivot) {
                in.Columns = NameList();
                if (TakeWord("AS")) {
                    TExpr labels = Expression();
                    if (labels.Kind == TExprKind::List)
                        in.Labels = std::move(labels.Args);
                    else
                        in.Labels.push_back(std::move(labels));
                }
            } else {
                TExpr values = Expression();
                if (values.Kind == TExprKind::List && pivot->For.size() > 1)
                    in.Values = std::move(values.Args);
                else
                    in.Values.push_back(std::move(values));
                in.Alias = OptionalAlias();
            }
            in.End = P;
            pivot->In.push_back(std::move(in));
        } while (TakeOp(","));
        ExpectOp(")");
        ExpectOp(")");
        pivot->End = P;
        return pivot;
    }

    TSelectItem SelectItem()
    {
        TSelectItem item;
        item.Begin = P;
        if (Op("*")) {
            item.IsStar = true;
            item.Expr.Kind = TExprKind::Star;
            item.Expr.Begin = P;
            item.Expr.End = ++P;
            item.End = P;
            return item;
        }
        // t.* and schema.t.*
        int k = 0;
        while (AtName(k) && Op(".", k + 1))
            k += 2;
        if (k > 0 && Op("*", k)) {
            item.IsStar = true;
            item.Expr.Kind = TExprKind::Star;
            item.Expr.Begin = P;
            for (int i = 0; i < k; i += 2)
                item.Expr.Parts << T[P + i].Name();
            P += k + 1;
            item.Expr.End = P;
            item.End = P;
            return item;
        }
        item.Expr = Expression();
        if (TakeWord("AS")) {
            if (P >= T.size() || (T[P].Kind != TSqlTokenKind::Word && T[P].Kind != TSqlTokenKind::QuotedName))
                Fail(QStringLiteral("alias expected"));
            item.AliasQuoted = T[P].Kind == TSqlTokenKind::QuotedName;
            item.Alias = T[P++].Name();
        } else if (AtName() && !Word("BULK")) {
            item.Alias = TakeName(&item.AliasQuoted);
        } else if (Word("ROWS") && (Word("FROM", 1) || Op(",", 1))) {
            item.Alias = T[P++].Name(); // reserved, yet Oracle takes it as an alias
        }
        item.End = P;
        return item;
    }

    TFromItem FromItem()
    {
        TFromItem left = TableReference();
        for (;;) {
            QString type;
            if (TakeWord("NATURAL"))
                type = QStringLiteral("NATURAL");
            if (TakeWord("INNER")) {
                type += QStringLiteral("INNER");
            } else if (Word("LEFT") || Word("RIGHT") || Word("FULL")) {
                type += T[P++].Name();
                TakeWord("OUTER");
            } else if (Word("CROSS") && Word("JOIN", 1)) {
                ++P;
                type = QStringLiteral("CROSS");
            } else if ((Word("CROSS") || Word("OUTER")) && Word("APPLY", 1)) {
                Refuse(QStringLiteral("%1 APPLY").arg(T[P].Name()));
            }
            if (!Word("JOIN")) {
                if (!type.isEmpty())
                    Fail(QStringLiteral("JOIN expected"));
                break;
            }
            ++P;
            TFromItem join;
            join.Kind = TFromKind::Join;
            join.JoinType = type.isEmpty() ? QStringLiteral("INNER") : type;
            join.Begin = left.Begin;
            join.Sides.push_back(std::move(left));
            join.Sides.push_back(TableReference());
            if (TakeWord("ON")) {
                join.On.push_back(Expression());
            } else if (TakeWord("USING")) {
                ExpectOp("(");
                do
                    join.Using << TakeName();
                while (TakeOp(","));
                ExpectOp(")");
            }
            join.End = P;
            left = std::move(join);
        }
        return left;
    }

    TFromItem TableReference()
    {
        TFromItem item;
        item.Begin = P;
        if (Op("(") && StartsQuery(1)) {
            ++P;
            item.Kind = TFromKind::Subquery;
            item.Query = Query();
            ExpectOp(")");
        } else if (Word("JSON_TABLE") && Op("(", 1)) {
            ++P;
            item.Kind = TFromKind::Opaque;
            item.Json = ReadJsonTable(T, P, [this] { return Expression(); });
        } else if (Word("ORA_JSON_TABLE") && Op("(", 1)) {
            // A JSON_TABLE as its transformation leaves it: the document and the shape.
            P += 2;
            item.Kind = TFromKind::Opaque;
            item.Arguments.push_back(Expression());
            ExpectOp(",");
            item.Arguments.push_back(Expression());
            ExpectOp(")");
        } else if (Word("TABLE") && Op("(", 1) && !Op(")", 2)) {
            // TABLE(collection): the collection's elements as rows.
            P += 2;
            item.Kind = TFromKind::Opaque;
            item.Arguments.push_back(Expression());
            ExpectOp(")");
        } else if ((Word("TABLE") || Word("LATERAL") || Word("ONLY") || Word("XMLTABLE")) && Op("(", 1)) {
            ++P;
            item.Kind = TFromKind::Opaque;
            SkipBrackets();
        } else if (Op("(")) {
            // A bracketed join stands for its join, and takes no alias.
            const int begin = item.Begin;
            ++P;
            item = FromItem();
            ExpectOp(")");
            item.Begin = begin;
            item.End = P;
            return item;
        } else {
            item.Name << TakeName();
            while (TakeOp("."))
                item.Name << TakeName();
            if (Op("@"))
                Refuse(QStringLiteral("a database link"));
            if (Word("AS") && Word("OF", 1))
                Refuse(QStringLiteral("a flashback query (AS OF)"));
        }
        if (Word("PIVOT") || Word("UNPIVOT")) {
            const int begin = item.Begin;
            item.Pivot = PivotClause(std::move(item));
            item.Kind = TFromKind::Opaque;
            item.Begin = begin;
        }
        if (Word("SAMPLE") || Word("PARTITION"))
            Fail(QStringLiteral("SAMPLE or PARTITION"));
        if (Word("MATCH_RECOGNIZE") && Op("(", 1))
            Fail(QStringLiteral("MATCH_RECOGNIZE"));
        if (TakeWord("AS") || (AtName() && !(T[P].Kind == TSqlTokenKind::Word && IsTableClauseWord(T[P].Name()))))
            item.Alias = TakeName();
        item.End = P;
        return item;
    }

    // Expressions, loosest first.
    TExpr Expression() { return Or(); }

    TExpr MakeNode(TExprKind kind, const QString& text, int begin, std::vector<TExpr> args)
    {
        TExpr e;
        e.Kind = kind;
        e.Text = text;
        e.Args = std::move(args);
        e.Begin = begin;
        e.End = P;
        return e;
    }

    TExpr Or()
    {
        const int begin = P;
        TExpr left = And();
        while (TakeWord("OR"))
            left = MakeNode(TExprKind::Binary, QStringLiteral("OR"), begin, {std::move(left), And()});
        return left;
    }

    TExpr And()
    {
        const int begin = P;
        TExpr left = Not();
        while (TakeWord("AND"))
            left = MakeNode(TExprKind::Binary, QStringLiteral("AND"), begin, {std::move(left), Not()});
        return left;
    }

    TExpr Not()
    {
        const int begin = P;
        if (TakeWord("NOT"))
            return MakeNode(TExprKind::Unary, QStringLiteral("NOT"), begin, {Not()});
        return Predicate();
    }

    bool AtComparison() const
    {
        static const char* const ops[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (const char* op : ops)
            if (Op(op))
                return true;
        return false;
    }

    // A subquery in brackets, as IN, EXISTS, ANY and ALL take it.
    std::shared_ptr<TQuery> BracketedQuery()
    {
        ExpectOp("(");
        auto query = Query();
        ExpectOp(")");
        return query;
    }

    TExpr Predicate()
    {
        const int begin = P;
        TExpr left = Sum();
        if (AtComparison()) {
            QString op = T[P++].Text;
            if (op == QLatin1String("!=") || op == QLatin1String("^="))
                op = QStringLiteral("<>");
            if (Word("ANY") || Word("SOME") || Word("ALL")) {
                const QString quantifier = T[P++].Name();
                if (Op("(") && StartsQuery(1)) {
                    TExpr e = MakeNode(TExprKind::InQuery, op + u' ' + quantifier, begin, {std::move(left)});
                    e.Query = BracketedQuery();
                    e.End = P;
                    return e;
                }
                ExpectOp("(");
                std::vector<TExpr> args{std::move(left)};
                do
                    args.push_back(Sum());
                while (TakeOp(","));
                ExpectOp(")");
                return MakeNode(TExprKind::InList, op + u' ' + quantifier, begin, std::move(args));
            }
            return MakeNode(TExprKind::Binary, op, begin, {std::move(left), Sum()});
        }
        const bool negated = Word("NOT") && (Word("IN", 1) || Word("LIKE", 1) || Word("BETWEEN", 1) || Word("LIKEC", 1));
        if (negated)
            ++P;
        if (TakeWord("IN")) {
            if (Op("(") && StartsQuery(1)) {
                TExpr e = MakeNode(TExprKind::InQuery, QStringLiteral("IN"), begin, {std::move(left)});
                e.Query = BracketedQuery();
                e.End = P;
                e.Negated = negated;
                return e;
            }
            std::vector<TExpr> args{std::move(left)};
            if (TakeOp("(")) {
                do
                    args.push_back(Sum());
                while (TakeOp(","));
                ExpectOp(")");
            } else {
                args.push_back(Sum());
            }
            TExpr e = MakeNode(TExprKind::InList, QStringLiteral("IN"), begin, std::move(args));
            e.Negated = negated;
            return e;
        }
        if (TakeWord("BETWEEN")) {
            TExpr low = Sum();
            ExpectWord("AND");
            TExpr e = MakeNode(TExprKind::Between, QStringLiteral("BETWEEN"), begin, {std::move(left), std::move(low), Sum()});
            e.Negated = negated;
            return e;
        }
        if (Word("LIKE") || Word("LIKEC") || Word("LIKE2") || Word("LIKE4")) {
            ++P;
            std::vector<TExpr> args{std::move(left), Sum()};
            if (TakeWord("ESCAPE"))
                args.push_back(Sum());
            TExpr e = MakeNode(TExprKind::Like, QStringLiteral("LIKE"), begin, std::move(args));
            e.Negated = negated;
            return e;
        }
        if (negated)
            Fail(QStringLiteral("IN, LIKE or BETWEEN expected"));
        if (TakeWord("IS")) {
            const bool isNot = TakeWord("NOT");
            if (!AtName() && !Word("NULL"))
                Fail(QStringLiteral("NULL expected"));
            const QString tested = T[P++].Name();
            // IS JSON [STRICT|LAX] [...]: the words of the test
            while (tested == QLatin1String("JSON") && P < T.size() && T[P].Kind == TSqlTokenKind::Word && !IsOracleReservedWord(T[P]))
                ++P;
            TExpr e = MakeNode(TExprKind::IsTest, tested, begin, {std::move(left)});
            e.Negated = isNot;
            return e;
        }
        return left;
    }

    TExpr Sum()
    {
        const int begin = P;
        TExpr left = Term();
        while (Op("+") || Op("-") || Op("||")) {
            const QString op = T[P++].Text;
            left = MakeNode(TExprKind::Binary, op, begin, {std::move(left), Term()});
        }
        return left;
    }

    TExpr Term()
    {
        const int begin = P;
        TExpr left = Unary();
        while (Op("*") || Op("/")) {
            const QString op = T[P++].Text;
            left = MakeNode(TExprKind::Binary, op, begin, {std::move(left), Unary()});
        }
        return left;
    }

    TExpr Unary()
    {
        const int begin = P;
        if (Op("-") || Op("+")) {
            const QString op = T[P++].Text;
            return MakeNode(TExprKind::Unary, op, begin, {Unary()});
        }
        if (Word("PRIOR") || Word("CONNECT_BY_ROOT")) {
            const QString op = T[P++].Name();
            return MakeNode(TExprKind::Unary, op, begin, {Unary()});
        }
        return Primary();
    }

    TExpr Primary()
    {
        const int begin = P;
        if (AtExpressionGap())
            SyntaxError(936, "missing expression");
        const TSqlToken& t = T[P];
        if (t.Kind == TSqlTokenKind::Number || t.Kind == TSqlTokenKind::String) {
            ++P;
            return MakeNode(TExprKind::Literal, t.Text, begin, {});
        }
        if (t.Kind == TSqlTokenKind::Bind) {
            ++P;
            return MakeNode(TExprKind::Bind, t.Text, begin, {});
        }
        if (t.IsOperator(QLatin1StringView("("))) {
            if (StartsQuery(1)) {
                TExpr e = MakeNode(TExprKind::Scalar, QString(), begin, {});
                e.Query = BracketedQuery();
                e.End = P;
                return e;
            }
            ++P;
            std::vector<TExpr> items;
            do
                items.push_back(Expression());
            while (TakeOp(","));
            ExpectOp(")");
            if (items.size() == 1) {
                items[0].Parenthesised = true;
                return std::move(items[0]);
            }
            return MakeNode(TExprKind::List, QString(), begin, std::move(items));
        }
        if (t.IsWord(QLatin1StringView("CASE")))
            return Case();
        if (t.IsWord(QLatin1StringView("EXISTS"))) {
            ++P;
            TExpr e = MakeNode(TExprKind::Exists, QStringLiteral("EXISTS"), begin, {});
            e.Query = BracketedQuery();
            e.End = P;
            return e;
        }
        if (t.IsWord(QLatin1StringView("NULL"))) {
            ++P;
            return MakeNode(TExprKind::Literal, QStringLiteral("NULL"), begin, {});
        }
        if ((t.IsWord(QLatin1StringView("DATE")) || t.IsWord(QLatin1StringView("TIMESTAMP"))) && P + 1 < T.size()
            && T[P + 1].Kind == TSqlTokenKind::String) {
            P += 2;
            return MakeNode(TExprKind::Typed, t.Name(), begin, {});
        }
        if (t.IsWord(QLatin1StringView("INTERVAL")) && P + 1 < T.size() && T[P + 1].Kind == TSqlTokenKind::String) {
            P += 2;
            IntervalQualifier();
            if (TakeWord("TO"))
                IntervalQualifier();
            return MakeNode(TExprKind::Typed, QStringLiteral("INTERVAL"), begin, {});
        }
        const bool pseudo = t.Kind == TSqlTokenKind::Word && IsExpressionWord(t.Name());
        if (!AtName() && !pseudo)
            Fail(QStringLiteral("missing expression"));
        TExpr e;
        e.Kind = TExprKind::Name;
        e.Quoted << (t.Kind == TSqlTokenKind::QuotedName);
        e.Parts << T[P++].Name();
        for (;;) {
            if (Op(".") && P + 1 < T.size() && (T[P + 1].Kind == TSqlTokenKind::Word || T[P + 1].Kind == TSqlTokenKind::QuotedName)) {
                e.Quoted << (T[P + 1].Kind == TSqlTokenKind::QuotedName);
                e.Parts << T[P + 1].Name();
                P += 2;
            } else if (e.Parts.size() >= 2 && Op("[")) {
                // An array step of JSON dot notation, read as a path step by its own rules.
                while (!AtEnd() && !Op("]"))
                    ++P;
                ExpectOp("]");
                e.ArraySteps = true;
            } else {
                break;
            }
        }
        e.Begin = begin;
        if (Op("(") && Op("+", 1) && Op(")", 2)) {
            P += 3;
            e.OuterJoin = true;
        } else if (Op("(") && !pseudo) {
            e.Kind = TExprKind::Call;
            e.Parenthesised = true;
            ++P;
            Arguments(e);
            CallTail(e);
        }
        e.End = P;
        return e;
    }

    // MULTISET (query), which CAST makes a collection of the query's rows.
    TExpr Multiset()
    {
        TExpr e = MakeNode(TExprKind::Multiset, QString(), P++, {});
        e.Query = BracketedQuery();
        e.End = P;
        return e;
    }

    void IntervalQualifier()
    {
        if (P < T.size() && T[P].Kind == TSqlTokenKind::Word)
            ++P;
        if (Op("("))
            SkipBrackets();
    }

    // Skips option words after an argument up to the next "," or ")" of the call (RETURNING ...,
    // ON OVERFLOW ..., DEFAULT ... ON ERROR, USING ...).
    void SkipArgumentOptions()
    {
        while (!AtEnd() && !Op(",") && !Op(")") && !(Word("ORDER") && Word("BY", 1))) {
            if (Op("("))
                SkipBrackets();
            else
                ++P;
        }
    }

    void Arguments(TExpr& call)
    {
        const QString name = call.Parts.join(u'.');
        if (TakeOp(")"))
            return;
        if (name == QLatin1String("JSON_OBJECT") || name == QLatin1String("JSON_OBJECTAGG")) {
            JsonObjectEntries(call);
            return;
        }
        if (name == QLatin1String("CAST")) {
            call.Args.push_back(Word("MULTISET") && Op("(", 1) && StartsQuery(2) ? Multiset() : Expression());
            ExpectWord("AS");
            const int type = P;
            SkipArgumentOptions();
            call.Args.push_back(MakeNode(TExprKind::Keyword, QString(), type, {}));
            ExpectOp(")");
            return;
        }
        if (name == QLatin1String("EXTRACT")) {
            const int field = P;
            ++P;
            call.Args.push_back(MakeNode(TExprKind::Keyword, T[field].Name(), field, {}));
            ExpectWord("FROM");
            call.Args.push_back(Expression());
            ExpectOp(")");
            return;
        }
        if (name == QLatin1String("TRIM")) {
            if (Word("LEADING") || Word("TRAILING") || Word("BOTH")) {
                const int side = P++;
                call.Args.push_back(MakeNode(TExprKind::Keyword, T[side].Name(), side, {}));
            }
            if (!TakeWord("FROM")) {
                call.Args.push_back(Expression());
                TakeWord("FROM");
            }
            if (!Op(")"))
                call.Args.push_back(Expression());
            ExpectOp(")");
            return;
        }
        if (TakeWord("DISTINCT") || TakeWord("UNIQUE"))
            call.Distinct = true;
        else
            TakeWord("ALL");
        do {
            if (Op("*")) {
                call.Args.push_back(MakeNode(TExprKind::Star, QStringLiteral("*"), P, {}));
                call.Args.back().End = ++P;
                continue;
            }
            if (AtName() && Op("=>", 1))
                P += 2; // a named argument
            call.Args.push_back(Expression());
            SkipArgumentOptions();
            // An aggregate's ORDER BY within its brackets (JSON_ARRAYAGG, XMLAGG).
            if (Word("ORDER") && Word("BY", 1)) {
                P += 2;
                call.WithinGroup = std::make_shared<TWindow>();
                call.WithinGroup->Order = OrderItems();
                SkipArgumentOptions();
            }
        } while (TakeOp(","));
        ExpectOp(")");
    }

    // JSON_OBJECT([KEY] key VALUE|: value [FORMAT JSON], ... [NULL|ABSENT ON NULL] [RETURNING ...]):
    // Args are the keys and values in turn; Text is "VALUE", or "ABSENT" under ABSENT ON NULL.
    // Keys and values separated by commas are SQLite's json_object, as a rewrite leaves it.
    void JsonObjectEntries(TExpr& call)
    {
        do {
            if (Word("KEY") && !Op(",", 1) && !Word("VALUE", 1))
                ++P;
            call.Args.push_back(Expression());
            if (call.Text.isEmpty() && (Op(",") || Op(")"))) {
                while (TakeOp(","))
                    call.Args.push_back(Expression());
                ExpectOp(")");
                return;
            }
            if (!TakeWord("VALUE"))
                ExpectOp(":");
            if (call.Text.isEmpty())
                call.Text = QStringLiteral("VALUE");
            call.Args.push_back(Expression());
            if (Word("FORMAT") && Word("JSON", 1))
                P += 2;
            while (!AtEnd() && !Op(",") && !Op(")")) {
                if (Word("ABSENT") && Word("ON", 1))
                    call.Text = QStringLiteral("ABSENT");
                if (Op("("))
                    SkipBrackets();
                else
                    ++P;
            }
        } while (TakeOp(","));
        ExpectOp(")");
    }

    // WITHIN GROUP (ORDER BY ...), KEEP (DENSE_RANK FIRST|LAST ORDER BY ...), [RESPECT|IGNORE
    // NULLS] OVER (...).
    void CallTail(TExpr& call)
    {
        if (P < T.size() && IsAggregateKeepWord(T[P])) {
            const bool keep = TakeWord("KEEP");
            if (!keep) {
                ++P;
                ExpectWord("GROUP");
            }
            ExpectOp("(");
            call.WithinGroup = std::make_shared<TWindow>();
            if (keep) {
                ExpectWord("DENSE_RANK");
                call.WithinGroup->Keep = TakeWord("FIRST") ? QStringLiteral("FIRST") : QString();
                if (call.WithinGroup->Keep.isEmpty()) {
                    ExpectWord("LAST");
                    call.WithinGroup->Keep = QStringLiteral("LAST");
                }
            }
            ExpectWord("ORDER");
            ExpectWord("BY");
            call.WithinGroup->Order = OrderItems();
            ExpectOp(")");
        }
        if ((Word("RESPECT") || Word("IGNORE")) && Word("NULLS", 1))
            P += 2;
        if (!TakeWord("OVER"))
            return;
        if (!TakeOp("("))
            Fail(QStringLiteral("named window"));
        call.Over = std::make_shared<TWindow>();
        if (Word("PARTITION") && Word("BY", 1)) {
            P += 2;
            do
                call.Over->Partition.push_back(Expression());
            while (TakeOp(","));
        }
        if (Word("ORDER") && (Word("BY", 1) || Word("SIBLINGS", 1))) {
            P += Word("SIBLINGS", 1) ? 3 : 2;
            call.Over->Order = OrderItems();
        }
        if (Word("ROWS") || Word("RANGE") || Word("GROUPS"))
            SkipArgumentOptions(); // the frame holds only bounds
        ExpectOp(")");
    }

    TExpr Case()
    {
        const int begin = P;
        ExpectWord("CASE");
        TExpr e = MakeNode(TExprKind::Case, QStringLiteral("CASE"), begin, {});
        if (!Word("WHEN")) {
            e.HasOperand = true;
            e.Args.push_back(Expression());
        }
        if (!Word("WHEN"))
            Fail(QStringLiteral("WHEN expected"));
        while (TakeWord("WHEN")) {
            e.Args.push_back(Expression());
            ExpectWord("THEN");
            e.Args.push_back(Expression());
        }
        if (TakeWord("ELSE")) {
            e.HasElse = true;
            e.Args.push_back(Expression());
        }
        ExpectWord("END");
        e.End = P;
        return e;
    }
};

} // namespace

bool IsOracleReservedWord(const TSqlToken& token)
{
    static const QSet<QString> words = {
        "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK", "CLUSTER",
        "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL", "DEFAULT", "DELETE", "DESC",
        "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING",
        "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER", "INTERSECT", "INTO", "IS",
        "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS",
        "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR",
        "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET",
        "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID",
        "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE",
        "WITH",
        // Not reserved by Oracle, yet no name in a query: they open its expressions and clauses.
        "CASE", "WHEN", "END", "EXCEPT"};
    return token.Kind == TSqlTokenKind::Word && words.contains(token.Text.toUpper());
}

std::shared_ptr<TQuery> ParseQuery(const TSqlTokens& tokens, bool selectListAlone)
{
    return TParser(tokens, selectListAlone).Statement();
}

std::vector<TOrderItem> ParseExpressionList(const TSqlTokens& tokens)
{
    return TParser(tokens).ExpressionList();
}

std::shared_ptr<TDml> ParseDml(const TSqlTokens& tokens)
{
    return TParser(tokens).DmlStatement();
}

std::shared_ptr<TDml> ParseInsertHead(const TSqlTokens& tokens)
{
    return TParser(tokens).DmlStatement(true);
}

TCompoundDml ParseCompoundDml(const TSqlTokens& tokens)
{
    return TParser(tokens).CompoundDmlStatement();
}

bool ExpressionHolds(const TExpr& e, const std::function<bool(const TExpr&)>& test)
{
    if (test(e))
        return true;
    for (const TExpr& a : e.Args)
        if (ExpressionHolds(a, test))
            return true;
    for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
        if (!w)
            continue;
        for (const TExpr& p : w->Partition)
            if (ExpressionHolds(p, test))
                return true;
        for (const TOrderItem& o : w->Order)
            if (ExpressionHolds(o.Expr, test))
                return true;
    }
    return false;
}
