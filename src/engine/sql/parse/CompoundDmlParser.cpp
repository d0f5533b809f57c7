// The reader of MERGE and of INSERT ALL / INSERT FIRST: the clause words and their order, with
// the syntax errors Oracle gives where they are missing.
#include "engine/sql/parse/CompoundDmlParser.h"

#include "engine/sql/parse/SqlParser.h"
#include "engine/sql/parse/TokenCursor.h"

namespace {

class TCompoundDmlReader : private TTokenCursor
{
public:
    TCompoundDmlReader(const TSqlTokens& tokens, int& position, const TCompoundPartReaders& parts)
        : TTokenCursor(tokens, position)
        , Parts(parts)
    {
    }

    TCompoundDml Statement()
    {
        TCompoundDml dml;
        if (TakeWord("MERGE")) {
            dml.Merge = Merge();
        } else {
            ExpectWord("INSERT", 905, "missing keyword");
            dml.Insert = MultitableInsert();
        }
        return dml;
    }

private:
    const TCompoundPartReaders& Parts;

    [[noreturn]] void Fail(int code, const char* text) const
    {
        throw TParseFailure{QString(), OffsetHere(), code, QLatin1StringView(text)};
    }
    void ExpectWord(const char* word, int code, const char* text)
    {
        if (!TakeWord(word))
            Fail(code, text);
    }
    bool StartsQuery(int ahead = 0) const { return Word("SELECT", ahead) || Word("WITH", ahead); }

    // A table to change, named by [schema.]name with an optional alias.
    TFromItem TargetTable()
    {
        if (Op("("))
            Fail(903, "invalid table name");
        TFromItem target = Parts.TableReference();
        if (target.Kind != TFromKind::Table)
            throw TParseFailure{QStringLiteral("a target other than a table"), T[target.Begin].Offset};
        return target;
    }

    // (column, ...) of an INSERT, when given.
    void ColumnList(QStringList& columns, QList<int>& at)
    {
        if (!Op("(") || StartsQuery(1))
            return;
        ++P;
        do {
            columns << Parts.ColumnName();
            at << P - 1;
        } while (TakeOp(","));
        Close();
    }

    // VALUES (expression, ...), the "(" at hand.
    std::vector<TExpr> Values()
    {
        if (!TakeOp("("))
            Fail(906, "missing left parenthesis");
        std::vector<TExpr> values;
        do
            values.push_back(Parts.Expression());
        while (TakeOp(","));
        Close();
        return values;
    }

    void Close()
    {
        if (!TakeOp(")"))
            Fail(907, "missing right parenthesis");
    }

    std::shared_ptr<TMerge> Merge()
    {
        auto merge = std::make_shared<TMerge>();
        ExpectWord("INTO", 925, "missing INTO keyword");
        merge->Target = TargetTable();
        ExpectWord("USING", 905, "missing keyword");
        merge->Source = Parts.TableReference();
        if (merge->Source.Kind != TFromKind::Table && merge->Source.Kind != TFromKind::Subquery)
            throw TParseFailure{QStringLiteral("a MERGE source other than a table or subquery"), T[merge->Source.Begin].Offset};
        // Oracle wants ON and its condition in brackets, and names both faults the same.
        if (!Word("ON") || !Op("(", 1))
            Fail(969, "missing ON keyword");
        P += 2;
        merge->On = Parts.Expression();
        Close();
        if (P >= T.size())
            Fail(905, "missing keyword");
        while (P < T.size()) {
            if (!TakeWord("WHEN"))
                Fail(933, "SQL command not properly ended");
            const bool notMatched = TakeWord("NOT");
            if ((notMatched ? merge->NotMatched : merge->Matched) || !TakeWord("MATCHED"))
                Fail(905, "missing keyword");
            ExpectWord("THEN", 905, "missing keyword");
            if (notMatched)
                MergeInsert(*merge);
            else
                MergeUpdate(*merge);
        }
        return merge;
    }

    // UPDATE SET column = value, ... [WHERE condition] [DELETE WHERE condition]
    void MergeUpdate(TMerge& merge)
    {
        merge.Matched = true;
        ExpectWord("UPDATE", 905, "missing keyword");
        ExpectWord("SET", 905, "missing keyword");
        do {
            if (Op("("))
                Fail(1747, "invalid user.table.column, table.column, or column specification");
            merge.Set.push_back(Parts.SetItem());
        } while (TakeOp(","));
        if (TakeWord("WHERE"))
            merge.UpdateWhere.push_back(Parts.Expression());
        if (TakeWord("DELETE")) {
            ExpectWord("WHERE", 905, "missing keyword");
            merge.DeleteWhere.push_back(Parts.Expression());
        }
    }

    // INSERT [(column, ...)] VALUES (value, ...) [WHERE condition]
    void MergeInsert(TMerge& merge)
    {
        merge.NotMatched = true;
        ExpectWord("INSERT", 905, "missing keyword");
        ColumnList(merge.Columns, merge.ColumnsAt);
        merge.ValuesAt = P;
        ExpectWord("VALUES", 926, "missing VALUES keyword");
        merge.Values = Values();
        if (TakeWord("WHERE"))
            merge.InsertWhere.push_back(Parts.Expression());
    }

    std::shared_ptr<TMultitableInsert> MultitableInsert()
    {
        auto insert = std::make_shared<TMultitableInsert>();
        insert->First = TakeWord("FIRST");
        if (!insert->First)
            ExpectWord("ALL", 905, "missing keyword");
        insert->Conditional = Word("WHEN");
        if (!insert->Conditional) {
            // Only INSERT ALL may leave out the conditions.
            if (insert->First)
                Fail(905, "missing keyword");
            insert->Branches.push_back({{}, false, IntoClauses()});
        }
        while (insert->Conditional && TakeWord("WHEN")) {
            TMultitableInsert::TBranch branch;
            branch.When.push_back(Parts.Expression());
            ExpectWord("THEN", 905, "missing keyword");
            branch.Into = IntoClauses();
            insert->Branches.push_back(std::move(branch));
        }
        if (insert->Conditional && TakeWord("ELSE"))
            insert->Branches.push_back({{}, true, IntoClauses()});
        if (!StartsQuery() && !Op("("))
            Fail(928, "missing SELECT keyword");
        insert->Query = Parts.Query();
        return insert;
    }

    // One INTO clause or more.
    std::vector<TInsertInto> IntoClauses()
    {
        std::vector<TInsertInto> clauses;
        do {
            TInsertInto into;
            into.Begin = P;
            ExpectWord("INTO", 925, "missing INTO keyword");
            into.Target = TargetTable();
            ColumnList(into.Columns, into.ColumnsAt);
            into.HasValues = TakeWord("VALUES");
            if (into.HasValues)
                into.Values = Values();
            clauses.push_back(std::move(into));
        } while (Word("INTO"));
        return clauses;
    }
};

} // namespace

TCompoundDml ReadCompoundDml(const TSqlTokens& tokens, int& position, const TCompoundPartReaders& parts)
{
    return TCompoundDmlReader(tokens, position, parts).Statement();
}
