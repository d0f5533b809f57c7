// INSERT, UPDATE and DELETE from the tree. SQLite names a target column bare and takes a table's
// alias after AS; INSERT's alias only qualified its column list and goes.
#include "engine/sql/generate/DmlGenerator.h"

#include "engine/sql/generate/ColumnFitRule.h"

#include <algorithm>

namespace {

QString Quoted(const QString& name)
{
    return MakeQuotedName(name).Text;
}

QString OracleName(const TSchemaColumn& column)
{
    return column.Quoted ? column.StoredName : column.Name;
}

// Whether a column named in the statement is column: as written when quoted, else in any case.
bool Names(const TSchemaColumn& column, const QString& name, bool quoted)
{
    return quoted ? column.StoredName == name : column.Name.compare(name, Qt::CaseInsensitive) == 0;
}

// The table the statement changes: the one named, or the one a synonym stands for.
QString TargetTable(const TDml& dml, const TRewriteContext& context)
{
    const QString& named = dml.Target.Name.back();
    return context.Synonyms.value(named.toUpper(), named);
}

// The target's columns as the catalog knows them; null for a table it does not know.
const QList<TSchemaColumn>* TargetColumns(const TDml& dml, const TRewriteContext& context)
{
    const auto it = context.Tables.constFind(TargetTable(dml, context).toUpper());
    return it == context.Tables.constEnd() || it->isEmpty() ? nullptr : &*it;
}

class TDmlWriter
{
public:
    TDmlWriter(const TDml& dml, const TSqlTokens& tokens, const TResolution& resolution, const TRewriteContext& context)
        : Dml(dml)
        , Tokens(tokens)
        , Context(context)
        , Writer(tokens, resolution, context)
        , Columns(TargetColumns(dml, context))
    {
    }

    TGeneratedSql Write()
    {
        switch (Dml.Kind) {
        case TDmlKind::Insert:
            Insert();
            break;
        case TDmlKind::Update:
            Update();
            break;
        case TDmlKind::Delete:
            Writer.Put(QStringLiteral("DELETE FROM"), 0);
            Target();
            break;
        }
        if (!Dml.Where.empty()) {
            Writer.Put(QStringLiteral("WHERE"), Dml.Where[0].Begin - 1);
            // A view's rows may be numbered only as the view gives them, after its own
            // conditions: a change through it is not counted (ROWNUM is refused there).
            if (Context.Views.contains(Dml.Target.Name.back().toUpper()) && !Context.Synonyms.contains(Dml.Target.Name.back().toUpper()))
                Writer.Expression(Dml.Where[0]);
            else
                Writer.Condition(Dml.Where[0]);
        }
        if (!Dml.Returning.empty()) {
            Writer.Put(QStringLiteral("RETURNING"), Dml.Returning[0].Begin - 1);
            List(Dml.Returning);
        }
        return Writer.Take();
    }

private:
    const TDml& Dml;
    const TSqlTokens& Tokens;
    const TRewriteContext& Context;
    TSqlWriter Writer;
    const QList<TSchemaColumn>* Columns;

    // The table, and an UPDATE's or DELETE's alias. A view's statement is the engine's to make
    // (engine/ddl/ViewDml), which reads an alias standing right after the name.
    // A synonym's table is changed under the synonym's name, which the statement's columns may
    // be qualified by.
    void Target()
    {
        const QString synonym = Dml.Target.Name.back().toUpper();
        const auto table = Context.Synonyms.constFind(synonym);
        if (table != Context.Synonyms.constEnd())
            Writer.Put(Quoted(*table), Dml.Target.Begin);
        else
            Writer.TableName(Dml.Target);
        if (Dml.Kind == TDmlKind::Insert)
            return;
        if (Dml.Target.Alias.isEmpty()) {
            if (table != Context.Synonyms.constEnd())
                Writer.Put(QStringLiteral("AS ") + Quoted(Dml.Target.Name.back()), Dml.Target.Begin);
            return;
        }
        const QString alias = Tokens[Dml.Target.End - 1].Text;
        const bool view = Context.Views.contains(synonym) && table == Context.Synonyms.constEnd();
        Writer.Put(view ? alias : QStringLiteral("AS ") + alias, Dml.Target.End - 1);
    }

    TFitCall FitOf(const QString& column, int at) const
    {
        const bool quoted = at >= 0 && Tokens[at].Kind == TSqlTokenKind::QuotedName;
        if (Columns)
            for (const TSchemaColumn& c : *Columns)
                if (Names(c, column, quoted))
                    return FitCallOf(ColumnFitOf(c, Context.User, TargetTable(Dml, Context)));
        return {};
    }

    void Fitted(const TExpr& value, const TFitCall& fit)
    {
        if (fit.Function.isEmpty()) {
            Writer.Expression(value);
            return;
        }
        Writer.Put(fit.Function + u'(', value.Begin);
        Writer.Expression(value);
        Writer.Put(fit.Arguments + u')', value.End - 1);
    }

    void List(const std::vector<TExpr>& items)
    {
        for (size_t k = 0; k < items.size(); ++k) {
            if (k > 0)
                Writer.Put(QStringLiteral(","), items[k].Begin - 1);
            Writer.Expression(items[k]);
        }
    }

    // The columns the values go to, as named or all the table's.
    QStringList Filled() const
    {
        if (!Dml.Columns.isEmpty())
            return Dml.Columns;
        QStringList all;
        if (Columns)
            for (const TSchemaColumn& c : *Columns)
                all << OracleName(c);
        return all;
    }

    void Insert()
    {
        Writer.Put(QStringLiteral("INSERT INTO"), 0);
        Target();
        if (HoldsDefault()) {
            InsertWithDefaults();
            return;
        }
        if (!Dml.Columns.isEmpty()) {
            QStringList names;
            for (const QString& c : Dml.Columns)
                names << Quoted(c);
            Writer.Put(u'(' + names.join(QStringLiteral(", ")) + u')', Dml.ColumnsAt[0]);
        }
        const QStringList filled = Filled();
        QList<TFitCall> fits;
        for (int k = 0; k < filled.size(); ++k)
            fits << FitOf(filled[k], Dml.Columns.isEmpty() ? -1 : Dml.ColumnsAt[k]);
        if (!Dml.Query) {
            Writer.Put(QStringLiteral("VALUES"), Dml.ValuesAt);
            for (size_t r = 0; r < Dml.Rows.size(); ++r) {
                const std::vector<TExpr>& row = Dml.Rows[r];
                Writer.Put(r > 0 ? QStringLiteral(", (") : QStringLiteral("("), row.front().Begin - 1);
                for (size_t k = 0; k < row.size(); ++k) {
                    if (k > 0)
                        Writer.Put(QStringLiteral(","), row[k].Begin - 1);
                    Fitted(row[k], row.size() == size_t(fits.size()) ? fits[k] : TFitCall{});
                }
                Writer.Put(QStringLiteral(")"), row.back().End);
            }
            return;
        }
        FittedQuery(*Dml.Query, fits);
    }

    static bool IsDefault(const TExpr& value) { return value.Kind == TExprKind::Keyword; }

    bool HoldsDefault() const
    {
        return std::any_of(Dml.Rows.begin(), Dml.Rows.end(),
                           [](const std::vector<TExpr>& row) { return std::any_of(row.begin(), row.end(), IsDefault); });
    }

    // VALUES with DEFAULT in place of values: SQLite knows no such value, but gives a column
    // left out of the list its default, as Oracle's DEFAULT does. So the row names only the
    // columns given a value, or none (DEFAULT VALUES). Rows leaving out different columns
    // cannot share one list.
    void InsertWithDefaults()
    {
        const std::vector<TExpr>& row = Dml.Rows.front();
        const QStringList filled = Filled();
        for (const std::vector<TExpr>& other : Dml.Rows)
            for (size_t k = 0; k < other.size(); ++k)
                if (filled.size() != int(other.size()) || other.size() != row.size() || IsDefault(other[k]) != IsDefault(row[k]))
                    throw TResolveError{3001, QStringLiteral("unimplemented feature"), Tokens[other[k].Begin].Offset};
        QStringList names;
        QList<int> given;
        for (int k = 0; k < filled.size(); ++k) {
            if (IsDefault(row[k]))
                continue;
            names << Quoted(filled[k]);
            given << k;
        }
        if (given.isEmpty()) {
            Writer.Put(QStringLiteral("DEFAULT VALUES"), Dml.ValuesAt);
            return;
        }
        Writer.Put(u'(' + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES"), Dml.ValuesAt);
        for (size_t r = 0; r < Dml.Rows.size(); ++r) {
            const std::vector<TExpr>& values = Dml.Rows[r];
            for (int n = 0; n < given.size(); ++n) {
                const int k = given[n];
                Writer.Put(n > 0 ? QStringLiteral(",") : r > 0 ? QStringLiteral(", (") : QStringLiteral("("), values[k].Begin);
                Fitted(values[k], FitOf(filled[k], Dml.Columns.isEmpty() ? -1 : Dml.ColumnsAt[k]));
            }
            Writer.Put(QStringLiteral(")"), values.back().End);
        }
    }

    // A query whose columns are stored by place: with a fit among them, they are named by
    // place and their fitted values selected from them. singleRow: the query stands for one row
    // (SET (a, b) = (query)), each column read through ora_single_row, which fails with
    // ORA-01427 at a second row where SQLite's row value would take the first; no row gives Nulls.
    void FittedQuery(const TQuery& query, const QList<TFitCall>& fits, bool singleRow = false)
    {
        const bool fitted = std::any_of(fits.begin(), fits.end(), [](const TFitCall& f) { return !f.Function.isEmpty(); });
        if (!fitted && !singleRow) {
            Writer.Query(query);
            return;
        }
        QStringList values;
        QStringList names;
        for (int k = 0; k < fits.size(); ++k) {
            const QString name = Quoted(QStringLiteral("ORA$%1").arg(k + 1));
            names << name;
            const QString value = singleRow ? QStringLiteral("ora_single_row(%1)").arg(name) : name;
            values << (fits[k].Function.isEmpty() ? value : fits[k].Function + u'(' + value + fits[k].Arguments + u')');
        }
        Writer.Put(QStringLiteral("SELECT %1 FROM (WITH \"ORA$SOURCE\"(%2) AS (").arg(values.join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
                   query.Begin);
        Writer.Query(query);
        Writer.Put(QStringLiteral(") SELECT * FROM \"ORA$SOURCE\")"), query.End - 1);
    }

    void Update()
    {
        Writer.Put(QStringLiteral("UPDATE"), 0);
        Target();
        Writer.Put(QStringLiteral("SET"), Dml.Set.front().Begin - 1);
        for (size_t k = 0; k < Dml.Set.size(); ++k) {
            const TSetItem& item = Dml.Set[k];
            if (k > 0)
                Writer.Put(QStringLiteral(","), item.Begin - 1);
            if (item.Columns.size() == 1) {
                Writer.Put(Quoted(item.Columns[0]), item.ColumnsAt[0]);
                Writer.Put(QStringLiteral("="), item.Value.Begin - 1);
                Fitted(item.Value, FitOf(item.Columns[0], item.ColumnsAt[0]));
                continue;
            }
            // (a, b) = (SELECT x, y ...): SQLite's row value, each column taking its value fitted.
            QStringList names;
            QList<TFitCall> fits;
            for (int c = 0; c < item.Columns.size(); ++c) {
                names << Quoted(item.Columns[c]);
                fits << FitOf(item.Columns[c], item.ColumnsAt[c]);
            }
            Writer.Put(u'(' + names.join(QStringLiteral(", ")) + QStringLiteral(") = ("), item.Begin);
            FittedQuery(*item.Value.Query, fits, true);
            Writer.Put(QStringLiteral(")"), item.Value.End - 1);
        }
    }
};

} // namespace

std::optional<TGeneratedSql> GenerateDml(const TDml& dml, const TSqlTokens& tokens, const TResolution& resolution,
                                         const TRewriteContext& context)
{
    try {
        return TDmlWriter(dml, tokens, resolution, context).Write();
    } catch (const TFormNotGenerated&) {
        return std::nullopt;
    }
}

bool InsertColumnFits(const TDml& dml, const TSqlTokens& tokens, const TRewriteContext& context, QList<TColumnFit>& fits)
{
    const QList<TSchemaColumn>* columns = TargetColumns(dml, context);
    if (!columns)
        return false;
    fits.clear();
    auto fitOf = [&](const TSchemaColumn& c) { fits << ColumnFitOf(c, context.User, TargetTable(dml, context)); };
    if (dml.Columns.isEmpty()) {
        for (const TSchemaColumn& c : *columns)
            fitOf(c);
        return true;
    }
    for (int k = 0; k < dml.Columns.size(); ++k) {
        const bool quoted = dml.ColumnsAt[k] < tokens.size() && tokens[dml.ColumnsAt[k]].Kind == TSqlTokenKind::QuotedName;
        const auto found = std::find_if(columns->begin(), columns->end(), [&](const TSchemaColumn& c) { return Names(c, dml.Columns[k], quoted); });
        if (found == columns->end())
            return false;
        fitOf(*found);
    }
    return true;
}
