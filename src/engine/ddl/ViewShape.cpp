// Reading a view's query for DML through the view: its select list, its FROM clause of tables
// joined by commas or [INNER] JOIN ... ON, and the equalities of its conditions.
#include "engine/ddl/ViewShape.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/Constraints.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/sql/SqlExpression.h"

#include <sqlite3.h>

namespace {

// Words that, outside brackets, make a query one whose rows are not rows of its tables.
const char* const GroupingWords[] = {"UNION", "INTERSECT", "MINUS", "EXCEPT", "GROUP", "HAVING", "CONNECT", "START",
                                     "MODEL", "PIVOT", "UNPIVOT", "FETCH", "OFFSET", "ROWNUM", "MATCH_RECOGNIZE"};
const char* const Aggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "STDDEV", "VARIANCE", "MEDIAN",
                                  "COLLECT", "XMLAGG", "JSON_ARRAYAGG", "JSON_OBJECTAGG", "CORR", "COVAR_POP",
                                  "COVAR_SAMP", "VAR_POP", "VAR_SAMP", "STDDEV_POP", "STDDEV_SAMP", "PERCENTILE_CONT",
                                  "PERCENTILE_DISC", "RANK", "DENSE_RANK", "CUME_DIST", "PERCENT_RANK"};

bool IsName(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

bool IsAnyWord(const TSqlToken& t, const char* const* words, int count)
{
    for (int i = 0; i < count; ++i)
        if (t.IsWord(QLatin1StringView(words[i])))
            return true;
    return false;
}

QStringList TableColumnNames(TEngineDatabase& database, const QString& table)
{
    return CatalogColumn(database, "SELECT upper(name) FROM pragma_table_info(?1, 'main') ORDER BY cid",
                         {SchemaName(database, table, "table")});
}

struct TReader
{
    TEngineDatabase& Database;
    TViewShape& Shape;
    const TSqlTokens& T;
    QList<QStringList> TableColumns; // of each table, upper-case

    // The table an unqualified or qualified column belongs to; -1 when none or ambiguous.
    int TableOf(const QString& qualifier, const QString& column) const
    {
        int found = -1;
        for (int i = 0; i < Shape.Tables.size(); ++i) {
            const bool named = qualifier.isEmpty() || Shape.Tables[i].Alias == qualifier;
            if (named && TableColumns[i].contains(column)) {
                if (found >= 0)
                    return -1;
                found = i;
            }
        }
        return found;
    }

    // One table reference "[schema.]name [alias]" in [begin, end); false for anything else.
    bool ReadTable(int begin, int end)
    {
        int i = begin;
        if (i + 2 < end && T[i + 1].IsOperator(QLatin1StringView(".")))
            i += 2;
        if (i >= end || !IsName(T[i]))
            return false;
        TViewTable table;
        table.Name = T[i].Name();
        table.Alias = table.Name;
        ++i;
        if (i < end && T[i].IsWord(QLatin1StringView("AS")))
            return false; // Oracle allows no AS before a table alias
        if (i < end && IsName(T[i]))
            table.Alias = T[i++].Name();
        if (i != end || SchemaName(Database, table.Name, "table").isEmpty())
            return false;
        Shape.Tables.append(table);
        TableColumns.append(TableColumnNames(Database, table.Name));
        return true;
    }

    // The FROM clause: tables separated by commas, or joined by [INNER] JOIN ... ON condition.
    bool ReadFrom(int begin, int end)
    {
        for (const auto& [itemBegin, itemEnd] : SplitTopLevelList(T, begin, end)) {
            int i = itemBegin;
            while (i < itemEnd) {
                const int join = FindTopLevelWord(T, i, itemEnd, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "ON", "USING"});
                if (!ReadTable(i, join))
                    return false;
                if (join == itemEnd)
                    break;
                int next = join;
                if (T[next].IsWord(QLatin1StringView("ON"))) {
                    const int after = FindTopLevelWord(T, next + 1, itemEnd, {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL"});
                    Conditions.append({next + 1, after});
                    next = after;
                    if (next == itemEnd)
                        break;
                }
                if (T[next].IsWord(QLatin1StringView("INNER")))
                    ++next;
                if (next >= itemEnd || !T[next].IsWord(QLatin1StringView("JOIN")))
                    return false; // outer, cross and natural joins, USING
                i = next + 1;
            }
        }
        return !Shape.Tables.isEmpty();
    }

    // One select list item: a column, table.*, * or an expression with its alias.
    bool ReadItem(int begin, int end, QList<TViewColumn>& columns)
    {
        for (int i = begin; i < end; ++i)
            if ((IsAnyWord(T[i], Aggregates, int(std::size(Aggregates))) && i + 1 < end && T[i + 1].IsOperator(QLatin1StringView("(")))
                || T[i].IsWord(QLatin1StringView("OVER")) || T[i].IsWord(QLatin1StringView("SELECT")))
                return false; // aggregate, analytic function or subquery
        if (end - begin == 1 && T[begin].IsOperator(QLatin1StringView("*"))) {
            for (int t = 0; t < Shape.Tables.size(); ++t)
                for (const QString& column : TableColumns[t])
                    columns.append({QString(), t, column});
            return true;
        }
        if (end - begin == 3 && T[end - 1].IsOperator(QLatin1StringView("*")) && IsName(T[begin])) {
            for (int t = 0; t < Shape.Tables.size(); ++t)
                if (Shape.Tables[t].Alias == T[begin].Name())
                    for (const QString& column : TableColumns[t])
                        columns.append({QString(), t, column});
            return true;
        }
        int last = end;
        if (last - begin >= 2 && IsName(T[last - 1])
            && (T[last - 2].IsWord(QLatin1StringView("AS")) || !T[last - 2].IsOperator(QLatin1StringView("."))))
            last -= T[last - 2].IsWord(QLatin1StringView("AS")) ? 2 : 1;
        TViewColumn column;
        if (last - begin == 1 && IsName(T[begin])) {
            column.Table = TableOf(QString(), T[begin].Name());
        } else if (last - begin == 3 && IsName(T[begin]) && T[begin + 1].IsOperator(QLatin1StringView(".")) && IsName(T[begin + 2])) {
            column.Table = TableOf(T[begin].Name(), T[begin + 2].Name());
        }
        if (column.Table >= 0)
            column.BaseColumn = T[last - 1].Name();
        columns.append(column);
        return true;
    }

    // The equalities "a.x = b.y" and "a.x = literal" of a condition whose parts are joined by AND.
    void ReadEqualities(int begin, int end)
    {
        if (FindTopLevelWord(T, begin, end, {"OR"}) < end)
            return;
        int part = begin;
        for (int i = begin; i <= end; ++i) {
            if (i < end && !(T[i].IsWord(QLatin1StringView("AND")) && FindTopLevelWord(T, part, i, {"BETWEEN"}) == i))
                continue;
            ReadEquality(part, i);
            part = i + 1;
        }
    }

    // A column reference in [begin, end): its table and column, or the table -2 for a literal.
    bool Operand(int begin, int end, int& table, QString& column) const
    {
        if (end - begin == 1 && (T[begin].Kind == TSqlTokenKind::Number || T[begin].Kind == TSqlTokenKind::String
                                 || T[begin].Kind == TSqlTokenKind::Bind)) {
            table = -2;
            return true;
        }
        if (end - begin == 1 && IsName(T[begin])) {
            column = T[begin].Name();
            table = TableOf(QString(), column);
        } else if (end - begin == 3 && IsName(T[begin]) && T[begin + 1].IsOperator(QLatin1StringView(".")) && IsName(T[begin + 2])) {
            column = T[begin + 2].Name();
            table = TableOf(T[begin].Name(), column);
        } else {
            return false;
        }
        return table >= 0;
    }

    void ReadEquality(int begin, int end)
    {
        int equals = begin;
        while (equals < end && !T[equals].IsOperator(QLatin1StringView("=")))
            ++equals;
        TViewEquality e;
        if (equals < end && Operand(begin, equals, e.LeftTable, e.LeftColumn) && Operand(equals + 1, end, e.RightTable, e.RightColumn)
            && (e.LeftTable >= 0 || e.RightTable >= 0))
            Shape.Equalities.append(e);
    }

    QList<QPair<int, int>> Conditions;
};

} // namespace

const TViewColumn* TViewShape::Column(const QString& name) const
{
    for (const TViewColumn& column : Columns)
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

bool ReadViewShape(TEngineDatabase& database, const QString& name, TViewShape& shape)
{
    bool found = false;
    RunCatalogSql(database, "SELECT read_only, check_option, text FROM \"ENGINE$VIEWS\" WHERE view_name = ?1", {name},
                  [&](sqlite3_stmt* s) {
                      shape.ReadOnly = sqlite3_column_int(s, 0) != 0;
                      shape.CheckOption = sqlite3_column_int(s, 1) != 0;
                      shape.Query = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
                      found = true;
                  });
    if (!found)
        return false;
    shape.Name = name;
    const QString schemaView = SchemaName(database, name, "view");
    const QStringList names = CatalogColumn(database, "SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid", {schemaView});
    const TSqlTokens tokens = TokenizeSql(shape.Query);
    TReader reader{database, shape, tokens, {}, {}};
    const int end = int(tokens.size());
    if (tokens.isEmpty() || !tokens[0].IsWord(QLatin1StringView("SELECT")))
        return true; // WITH queries and bracketed queries
    for (int i = 0, depth = 0; i < end; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if ((depth == 0 && IsAnyWord(tokens[i], GroupingWords, int(std::size(GroupingWords)))) || tokens[i].IsWord(QLatin1StringView("ROWNUM")))
            return true;
    }
    int first = 1;
    if (first < end && (tokens[first].IsWord(QLatin1StringView("DISTINCT")) || tokens[first].IsWord(QLatin1StringView("UNIQUE"))))
        return true;
    if (first < end && tokens[first].IsWord(QLatin1StringView("ALL")))
        ++first;
    const int from = FindTopLevelWord(tokens, first, end, {"FROM"});
    const int where = FindTopLevelWord(tokens, from, end, {"WHERE"});
    const int order = FindTopLevelWord(tokens, where, end, {"ORDER"});
    if (from == end || !reader.ReadFrom(from + 1, where))
        return true;
    QList<TViewColumn> columns;
    for (const auto& [itemBegin, itemEnd] : SplitTopLevelList(tokens, first, from))
        if (!reader.ReadItem(itemBegin, itemEnd, columns))
            return true;
    if (columns.size() != names.size())
        return true; // the view's query no longer reads as it did
    for (int i = 0; i < columns.size(); ++i)
        columns[i].Name = names[i];
    shape.Columns = columns;
    if (where < end)
        reader.Conditions.append({where + 1, order});
    for (const auto& [conditionBegin, conditionEnd] : std::as_const(reader.Conditions))
        reader.ReadEqualities(conditionBegin, conditionEnd);
    shape.Modifiable = true;
    return true;
}

bool KeyPreserved(TEngineDatabase& database, const TViewShape& shape, int table)
{
    QList<QList<QStringList>> keys; // of every table
    for (const TViewTable& t : shape.Tables) {
        QList<QStringList> tableKeys;
        for (const TConstraint& c : TableConstraints(database, t.Name))
            if (c.Enabled && (c.Type == u'P' || c.Type == u'U'))
                tableKeys.append(c.Columns);
        keys.append(tableKeys);
    }
    QList<bool> reached(shape.Tables.size(), false);
    reached[table] = true;
    // A column of u that an equality ties to a reached table or to a literal.
    auto bound = [&](int u, const QString& column) {
        for (const TViewEquality& e : shape.Equalities) {
            if (e.LeftTable == u && e.LeftColumn == column && (e.RightTable == -2 || (e.RightTable >= 0 && e.RightTable != u && reached[e.RightTable])))
                return true;
            if (e.RightTable == u && e.RightColumn == column && (e.LeftTable == -2 || (e.LeftTable >= 0 && e.LeftTable != u && reached[e.LeftTable])))
                return true;
        }
        return false;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (int u = 0; u < shape.Tables.size(); ++u) {
            if (reached[u])
                continue;
            for (const QStringList& key : std::as_const(keys[u])) {
                bool covered = !key.isEmpty();
                for (const QString& column : key)
                    covered = covered && bound(u, column);
                if (covered) {
                    reached[u] = grew = true;
                    break;
                }
            }
        }
    }
    return !reached.contains(false);
}
