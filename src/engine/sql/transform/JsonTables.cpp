// JSON_TABLE as the engine's table-valued function ora_json_table (engine/functions/
// JsonTableFunction), which SQLite joins laterally as it joins json_each: the FROM item becomes
// `ora_json_table(document, 'shape') AS alias`, the shape being the COLUMNS clause as JSON, and
// each reference to one of its columns, qualified or not and from correlated subqueries too,
// becomes the function's column C<n> for it; a select item of it alone keeps the column's name
// as its heading, and "*" or "alias.*" lists the columns by name.
#include "engine/sql/transform/TreeEdits.h"

#include "engine/sql/resolve/SqlResolver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int MaxJsonTableColumns = 100;

// One JSON_TABLE of a block: its alias and the slot of each column by name.
struct TJsonSource
{
    const TFromItem* Item = nullptr;
    QString Alias;
    struct TSlot
    {
        QString Name;
        QString Declared; // the column's type as SQL writes it; empty when it has none
    };
    std::vector<TSlot> Slots; // by slot
    int SlotOf(const QString& name) const
    {
        for (size_t k = 0; k < Slots.size(); ++k)
            if (Slots[k].Name == name)
                return int(k);
        return -1;
    }
};

QJsonObject FallbackJson(const TJsonFallback& fallback)
{
    return {{"answer", fallback.Answer}, {"default", fallback.Default}, {"text", fallback.DefaultText}};
}

} // namespace

QString JsonColumnType(const TJsonColumn& column)
{
    if (column.Kind == TJsonColumn::Ordinality)
        return QStringLiteral("NUMBER");
    if (column.Type.isEmpty())
        return column.Kind == TJsonColumn::Exists ? QString() : QStringLiteral("VARCHAR2(4000)");
    if (column.Size < 0)
        return column.Type;
    if (column.Scale != 0)
        return QStringLiteral("%1(%2,%3)").arg(column.Type).arg(column.Size).arg(column.Scale);
    return QStringLiteral("%1(%2)").arg(column.Type).arg(column.Size);
}

QJsonObject JsonColumnShape(const TJsonColumn& column, const TJsonFallback& defaultError)
{
    static const char* const kinds[] = {"value", "query", "exists", "ordinality", "nested"};
    return {{"kind", kinds[column.Kind]},
            {"path", column.Path},
            {"type", column.Type},
            {"size", column.Size},
            {"scale", column.Scale},
            {"truncate", column.Truncate},
            {"wrapper", column.Wrapper},
            {"error", FallbackJson(column.HasOnError ? column.OnError : defaultError)},
            {"empty", FallbackJson(column.OnEmpty)}};
}

namespace {

QJsonArray ColumnsJson(const std::vector<TJsonColumn>& columns, const TJsonTable& table, TJsonSource& source, int offset)
{
    QJsonArray array;
    for (const TJsonColumn& column : columns) {
        if (column.Kind == TJsonColumn::Nested) {
            array.append(QJsonObject{{"kind", "nested"}, {"path", column.Path}, {"columns", ColumnsJson(column.Columns, table, source, offset)}});
            continue;
        }
        if (source.SlotOf(column.Name) >= 0)
            throw TResolveError{957, QStringLiteral("duplicate column name"), offset};
        const int slot = int(source.Slots.size());
        if (slot >= MaxJsonTableColumns)
            throw TResolveError{0, QStringLiteral("Tarnwick-020: JSON_TABLE with more than %1 columns is not supported by the embedded engine").arg(MaxJsonTableColumns), offset};
        source.Slots.push_back({column.Name, JsonColumnType(column)});
        // The table's ON ERROR is its columns' unless they give their own.
        QJsonObject object = JsonColumnShape(column, table.OnError);
        object.insert("slot", slot);
        array.append(object);
    }
    return array;
}

void LeafItems(const TFromItem& item, std::vector<const TFromItem*>& leaves)
{
    if (item.Kind == TFromKind::Join) {
        for (const TFromItem& side : item.Sides)
            LeafItems(side, leaves);
        return;
    }
    leaves.push_back(&item);
}

// A block's sources of known columns, to tell where an unqualified name belongs.
struct TBlockScope
{
    std::vector<const TFromItem*> Leaves;
    std::vector<TJsonSource> Json;
};

class TJsonTableEdits
{
public:
    TJsonTableEdits(const TSqlTokens& tokens, const TSchemaTables& tables)
        : Tokens(tokens)
        , Tables(tables)
    {
    }

    // The edits for the first block holding a JSON_TABLE, outer blocks first; false when none does.
    bool EditFirst(const TQuery& query, std::vector<TTreeEdit>& edits)
    {
        if (const TQueryBlock* block = FindBlock(query)) {
            EditBlock(*block, *Owner, edits);
            return true;
        }
        return false;
    }

private:
    const TSqlTokens& Tokens;
    const TSchemaTables& Tables;
    const TQuery* Owner = nullptr;
    std::vector<TTreeEdit> NameEdits;
    std::vector<std::pair<const TJsonSource*, int>> NameSlots; // what each name edit stands for

    const TQueryBlock* FindBlock(const TQuery& query)
    {
        const TQueryBlock* found = nullptr;
        std::function<void(const TQuery&)> visitQuery;
        std::function<void(const TFromItem&)> visitFrom = [&](const TFromItem& item) {
            if (item.Query)
                visitQuery(*item.Query);
            for (const TFromItem& side : item.Sides)
                visitFrom(side);
        };
        visitQuery = [&](const TQuery& q) {
            if (found)
                return;
            if (q.Block) {
                std::vector<const TFromItem*> leaves;
                for (const TFromItem& item : q.Block->From)
                    LeafItems(item, leaves);
                for (const TFromItem* leaf : leaves)
                    if (leaf->Json) {
                        found = q.Block.get();
                        Owner = &q;
                        return;
                    }
                for (const TFromItem& item : q.Block->From)
                    visitFrom(item);
            }
            for (const TWithQuery& w : q.With)
                visitQuery(*w.Query);
            for (const std::shared_ptr<TQuery>& side : {q.Left, q.Right})
                if (side)
                    visitQuery(*side);
        };
        visitQuery(query);
        if (found)
            return found;
        // Subqueries within expressions.
        ForEachExpression(query, [&](const TExpr& e) {
            if (!found && e.Query)
                found = FindBlock(*e.Query);
        });
        return found;
    }

    TBlockScope ScopeOf(const TQueryBlock& block, int& generated)
    {
        TBlockScope scope;
        for (const TFromItem& item : block.From)
            LeafItems(item, scope.Leaves);
        for (const TFromItem* leaf : scope.Leaves) {
            if (!leaf->Json)
                continue;
            TJsonSource source;
            source.Item = leaf;
            source.Alias = leaf->Alias.isEmpty() ? QStringLiteral("ora$jt%1").arg(++generated) : leaf->Alias;
            source.Slots = SlotsOf(*leaf->Json, Tokens[leaf->Begin].Offset);
            scope.Json.push_back(std::move(source));
        }
        return scope;
    }

    // Whether a source of known columns other than JSON_TABLE has column name.
    bool OtherSourceHas(const TBlockScope& scope, const QString& name) const
    {
        for (const TFromItem* leaf : scope.Leaves) {
            if (leaf->Kind == TFromKind::Table) {
                for (const TSchemaColumn& column : Tables.value(leaf->Name.back()))
                    if ((column.Quoted ? column.StoredName : column.Name) == name)
                        return true;
            } else if (leaf->Kind == TFromKind::Subquery && leaf->Query) {
                const TQuery* q = leaf->Query.get();
                while (!q->Block && q->Left)
                    q = q->Left.get();
                if (q->Block)
                    for (const TSelectItem& item : q->Block->Items)
                        if (item.Alias == name || (item.Alias.isEmpty() && item.Expr.Kind == TExprKind::Name && item.Expr.Parts.back() == name))
                            return true;
            }
        }
        return false;
    }

    TSqlTokens ColumnTokens(const TJsonSource& source, int slot, int offset) const
    {
        return {MakeQuotedName(source.Alias, offset), MakeOperator(QStringLiteral("."), offset),
                MakeQuotedName(QStringLiteral("C%1").arg(slot), offset)};
    }

    // A result column of the query: the column under its type, which the cursor describes,
    // and with its name as heading unless the item has an alias (heading empty).
    TSqlTokens ResultColumnTokens(const TJsonSource& source, int slot, const QString& heading, int offset) const
    {
        const QString& declared = source.Slots[slot].Declared;
        TSqlTokens result;
        if (declared.isEmpty()) {
            result = ColumnTokens(source, slot, offset);
        } else {
            result = GeneratedTokens(QStringLiteral("CAST("), offset);
            result += ColumnTokens(source, slot, offset);
            result += GeneratedTokens(QStringLiteral(" AS %1)").arg(declared), offset);
        }
        if (!heading.isEmpty())
            result << MakeWord(QStringLiteral("AS"), offset) << MakeQuotedName(heading, offset);
        return result;
    }

    // Edits for the names of e that stand for a column of the block's JSON_TABLEs; inner is the
    // chain of blocks between (subqueries, innermost last), whose own sources come first.
    void EditNames(const TExpr& e, const TBlockScope& scope, std::vector<const TBlockScope*>& inner)
    {
        if (e.Kind == TExprKind::Name && (e.Parts.size() == 1 || e.Parts.size() == 2)) {
            const QString& name = e.Parts.back();
            const int offset = Tokens[e.Begin].Offset;
            for (const TJsonSource& source : scope.Json) {
                const int slot = source.SlotOf(name);
                if (slot < 0)
                    continue;
                if (e.Parts.size() == 2 && e.Parts[0] != source.Alias)
                    continue;
                if (e.Parts.size() == 1) {
                    bool shadowed = false;
                    for (const TBlockScope* s : inner)
                        shadowed = shadowed || OtherSourceHas(*s, name)
                                   || std::any_of(s->Json.begin(), s->Json.end(), [&](const TJsonSource& j) { return j.SlotOf(name) >= 0; });
                    if (shadowed)
                        return;
                    if (OtherSourceHas(scope, name))
                        throw TResolveError{918, QStringLiteral("column ambiguously defined"), offset};
                }
                NameEdits.push_back({e.Begin, e.End, ColumnTokens(source, slot, offset)});
                NameSlots.push_back({&source, slot});
                return;
            }
            return;
        }
        for (const TExpr& a : e.Args)
            EditNames(a, scope, inner);
        for (const std::shared_ptr<TWindow>& w : {e.Over, e.WithinGroup}) {
            if (!w)
                continue;
            for (const TExpr& p : w->Partition)
                EditNames(p, scope, inner);
            for (const TOrderItem& o : w->Order)
                EditNames(o.Expr, scope, inner);
        }
        if (e.Query)
            EditQueryNames(*e.Query, scope, inner);
    }

    void EditQueryNames(const TQuery& query, const TBlockScope& scope, std::vector<const TBlockScope*>& inner)
    {
        for (const TWithQuery& w : query.With)
            EditQueryNames(*w.Query, scope, inner);
        for (const std::shared_ptr<TQuery>& side : {query.Left, query.Right})
            if (side)
                EditQueryNames(*side, scope, inner);
        if (query.Block) {
            int generated = 1000;
            TBlockScope own = ScopeOf(*query.Block, generated);
            inner.push_back(&own);
            EditBlockNames(*query.Block, scope, inner);
            for (const TOrderItem& o : query.OrderBy)
                EditNames(o.Expr, scope, inner);
            inner.pop_back();
        } else {
            for (const TOrderItem& o : query.OrderBy)
                EditNames(o.Expr, scope, inner);
        }
    }

    void EditFromNames(const TFromItem& item, const TBlockScope& scope, std::vector<const TBlockScope*>& inner)
    {
        if (item.Query)
            EditQueryNames(*item.Query, scope, inner);
        if (item.Json)
            EditNames(*item.Json->Document, scope, inner);
        for (const TFromItem& side : item.Sides)
            EditFromNames(side, scope, inner);
        for (const TExpr& on : item.On)
            EditNames(on, scope, inner);
    }

    void EditBlockNames(const TQueryBlock& block, const TBlockScope& scope, std::vector<const TBlockScope*>& inner)
    {
        for (const TSelectItem& item : block.Items)
            if (!item.IsStar)
                EditNames(item.Expr, scope, inner);
        for (const TFromItem& from : block.From)
            EditFromNames(from, scope, inner);
        for (const std::vector<TExpr>* list : {&block.Where, &block.StartWith, &block.ConnectBy, &block.GroupBy, &block.Having})
            for (const TExpr& e : *list)
                EditNames(e, scope, inner);
    }

    static std::vector<TJsonSource::TSlot> SlotsOf(const TJsonTable& table, int offset)
    {
        TJsonSource source;
        ColumnsJson(table.Columns, table, source, offset);
        return source.Slots;
    }

    // The tokens of [begin, end) with the name edits inside applied.
    TSqlTokens Substituted(int begin, int end) const
    {
        TSqlTokens result;
        int at = begin;
        std::vector<TTreeEdit> inside;
        for (const TTreeEdit& edit : NameEdits)
            if (edit.Begin >= begin && edit.End <= end)
                inside.push_back(edit);
        std::sort(inside.begin(), inside.end(), [](const TTreeEdit& a, const TTreeEdit& b) { return a.Begin < b.Begin; });
        for (const TTreeEdit& edit : inside) {
            result += Tokens.mid(at, edit.Begin - at);
            result += edit.Tokens;
            at = edit.End;
        }
        result += Tokens.mid(at, end - at);
        return result;
    }

    // "*" or "alias.*": the columns of each source, a JSON_TABLE's by name.
    TSqlTokens StarTokens(const TSelectItem& item, const TBlockScope& scope) const
    {
        const int offset = Tokens[item.Begin].Offset;
        TSqlTokens result;
        auto separate = [&] {
            if (!result.isEmpty())
                result += MakeOperator(QStringLiteral(","), offset);
        };
        for (const TFromItem* leaf : scope.Leaves) {
            const TJsonSource* json = nullptr;
            for (const TJsonSource& source : scope.Json)
                if (source.Item == leaf)
                    json = &source;
            const QString name = json ? json->Alias : !leaf->Alias.isEmpty() ? leaf->Alias : leaf->Name.isEmpty() ? QString() : leaf->Name.back();
            if (!item.Expr.Parts.isEmpty() && item.Expr.Parts.back() != name)
                continue;
            if (json) {
                for (size_t slot = 0; slot < json->Slots.size(); ++slot) {
                    separate();
                    result += ResultColumnTokens(*json, int(slot), json->Slots[slot].Name, offset);
                }
                continue;
            }
            if (name.isEmpty())
                throw TResolveError{0, QStringLiteral("Tarnwick-020: \"*\" over JSON_TABLE and an inline view without alias is not supported by the embedded engine"), offset};
            separate();
            if (leaf->Alias.isEmpty())
                result += Tokens.mid(leaf->Begin, leaf->End - leaf->Begin);
            else
                result += MakeQuotedName(leaf->Alias, offset);
            result << MakeOperator(QStringLiteral("."), offset) << MakeOperator(QStringLiteral("*"), offset);
        }
        return result;
    }

    void EditBlock(const TQueryBlock& block, const TQuery& owner, std::vector<TTreeEdit>& edits)
    {
        int generated = 0;
        TBlockScope scope = ScopeOf(block, generated);
        std::vector<QJsonArray> shapes;
        for (const TJsonSource& source : scope.Json) {
            TJsonSource fresh;
            shapes.push_back(ColumnsJson(source.Item->Json->Columns, *source.Item->Json, fresh, Tokens[source.Item->Begin].Offset));
        }
        std::vector<const TBlockScope*> inner;
        EditBlockNames(block, scope, inner);
        if (owner.Block.get() == &block)
            for (const TOrderItem& o : owner.OrderBy)
                EditNames(o.Expr, scope, inner);
        // Names outside the JSON_TABLEs are edits of their own (a select item of one column alone
        // keeping the column's name as its heading); those in a document go with it.
        for (size_t k = 0; k < NameEdits.size(); ++k) {
            TTreeEdit edit = NameEdits[k];
            bool inJson = false;
            for (const TJsonSource& source : scope.Json)
                inJson = inJson || (edit.Begin >= source.Item->Begin && edit.End <= source.Item->End);
            if (inJson)
                continue;
            for (const TSelectItem& item : block.Items)
                if (!item.IsStar && item.Expr.Begin == edit.Begin && item.Expr.End == edit.End)
                    edit.Tokens = ResultColumnTokens(*NameSlots[k].first, NameSlots[k].second,
                                                     item.End == edit.End ? item.Expr.Parts.back() : QString(), edit.Tokens.front().Offset);
            edits.push_back(std::move(edit));
        }
        for (const TSelectItem& item : block.Items)
            if (item.IsStar)
                edits.push_back({item.Begin, item.End, StarTokens(item, scope)});
        for (size_t k = 0; k < scope.Json.size(); ++k) {
            const TJsonSource& source = scope.Json[k];
            const TJsonTable& table = *source.Item->Json;
            const int offset = Tokens[source.Item->Begin].Offset;
            const QJsonObject shape{{"path", table.Path}, {"error", FallbackJson(table.OnError)}, {"columns", shapes[k]}};
            TSqlTokens call = GeneratedTokens(QStringLiteral("ora_json_table("), offset);
            call += Substituted(table.Document->Begin, table.Document->End);
            call << MakeOperator(QStringLiteral(","), offset)
                 << MakeString(QString::fromUtf8(QJsonDocument(shape).toJson(QJsonDocument::Compact)), offset)
                 << MakeOperator(QStringLiteral(")"), offset) << MakeWord(QStringLiteral("AS"), offset)
                 << MakeQuotedName(source.Alias, offset);
            edits.push_back({source.Item->Begin, source.Item->End, call});
        }
    }
};

} // namespace

bool EditJsonTables(const TQuery& query, const TSqlTokens& tokens, const TSchemaTables& tables, std::vector<TTreeEdit>& edits)
{
    return TJsonTableEdits(tokens, tables).EditFirst(query, edits);
}
