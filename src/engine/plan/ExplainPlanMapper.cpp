// From SQLite's plan tree to Oracle's row sources. SQLite lists the loops of a join in nesting
// order, outermost first; Oracle shows a join as a NESTED LOOPS (or HASH JOIN, where SQLite
// builds an automatic index) over the two inputs. Estimates come from the tables' real row
// counts and the declared column sizes.
#include "engine/plan/ExplainPlan.h"

#include "engine/catalog/OracleTypeNames.h"
#include "engine/sql/SqlExpression.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cmath>

namespace {

struct TSqliteNode
{
    QString Detail;
    QList<int> Children;
};

// An Oracle row source before numbering.
struct TSource
{
    QString Operation;
    QString Options;
    QString ObjectName;
    QString ObjectType;
    qint64 Cost = 0;
    qint64 Cardinality = 1;
    qint64 Width = 1; // bytes per row
    QList<TSource> Children;
};

class TPlanMapper
{
public:
    TPlanMapper(TEngineDatabase& database, const TTranslation& translation)
        : Database(database)
        , Tokens(TokenizeSql(translation.Sql))
    {
        ReadAliases();
    }

    TSource Map(const QList<TSqliteNode>& nodes, const QList<int>& top, TStatementKind kind)
    {
        Nodes = nodes;
        TSource body = Level(top, true);
        const QString first = Tokens.isEmpty() ? QString() : Tokens[0].Text.toUpper();
        TSource root;
        if (kind == TStatementKind::Dml && (first == QLatin1String("UPDATE") || first == QLatin1String("DELETE")
                                            || first == QLatin1String("INSERT") || first == QLatin1String("MERGE"))) {
            TSource change;
            change.Operation = first == QLatin1String("INSERT") ? QStringLiteral("LOAD TABLE CONVENTIONAL") : first;
            change.ObjectName = TargetTable();
            change.Cost = body.Cost;
            change.Cardinality = body.Cardinality;
            change.Width = body.Width;
            change.Children.append(body);
            body = change;
        }
        root.Operation = first == QLatin1String("WITH") || first == QLatin1String("(") ? QStringLiteral("SELECT") : first;
        root.Operation += QLatin1String(" STATEMENT");
        root.Cost = body.Cost;
        root.Cardinality = body.Cardinality;
        root.Width = body.Width;
        root.Children.append(body);
        return root;
    }

private:
    // The row source of one query level from its SQLite nodes.
    TSource Level(const QList<int>& ids, bool outermost)
    {
        QList<TSource> joined;
        QList<TSource> subqueries;
        QStringList sorts;
        for (int id : ids) {
            const QString detail = Nodes[id].Detail;
            if (detail.startsWith(QLatin1String("USE TEMP B-TREE FOR "))) {
                sorts << detail.mid(20);
            } else if (detail.startsWith(QLatin1String("SCAN ")) || detail.startsWith(QLatin1String("SEARCH "))) {
                TSource access = Access(detail, Nodes[id].Children);
                if (!joined.isEmpty()) {
                    const bool hash = detail.contains(QLatin1String("AUTOMATIC"));
                    TSource join;
                    join.Operation = hash ? QStringLiteral("HASH JOIN") : QStringLiteral("NESTED LOOPS");
                    const TSource& outer = joined.back();
                    join.Cardinality = hash ? std::max(outer.Cardinality, access.Cardinality) : outer.Cardinality * access.Cardinality;
                    join.Cost = hash ? outer.Cost + access.Cost + 1 : outer.Cost + outer.Cardinality * std::max<qint64>(access.Cost, 1);
                    join.Width = outer.Width + access.Width;
                    join.Children << outer << access;
                    joined.back() = join;
                } else {
                    joined.append(access);
                }
            } else if (detail.startsWith(QLatin1String("COMPOUND QUERY"))) {
                joined.append(Compound(Nodes[id].Children));
            } else {
                TSource sub = Level(Nodes[id].Children, false);
                if (detail.startsWith(QLatin1String("CO-ROUTINE")) || detail.startsWith(QLatin1String("MATERIALIZE"))) {
                    TSource view;
                    view.Operation = QStringLiteral("VIEW");
                    view.ObjectName = detail.section(u' ', 1).toUpper();
                    view.Cost = sub.Cost;
                    view.Cardinality = sub.Cardinality;
                    view.Width = sub.Width;
                    view.Children.append(sub);
                    Views.insert(view.ObjectName, view);
                } else {
                    subqueries.append(sub);
                }
            }
        }
        TSource source = joined.isEmpty() ? Constant() : joined.front();
        for (int k = 1; k < joined.size(); ++k) {
            TSource join;
            join.Operation = QStringLiteral("MERGE JOIN");
            join.Options = QStringLiteral("CARTESIAN");
            join.Cardinality = source.Cardinality * joined[k].Cardinality;
            join.Cost = source.Cost + joined[k].Cost;
            join.Width = source.Width + joined[k].Width;
            join.Children << source << joined[k];
            source = join;
        }
        const bool grouped = outermost && HasGroupBy();
        if (sorts.contains(QLatin1String("GROUP BY")) || grouped)
            source = Wrap(source, QStringLiteral("SORT"), sorts.contains(QLatin1String("GROUP BY")) ? QStringLiteral("GROUP BY") : QStringLiteral("GROUP BY NOSORT"),
                          std::max<qint64>(1, (source.Cardinality + 2) / 3));
        else if (outermost && HasAggregate())
            source = Wrap(source, QStringLiteral("SORT"), QStringLiteral("AGGREGATE"), 1);
        if (sorts.contains(QLatin1String("DISTINCT")))
            source = Wrap(source, QStringLiteral("HASH"), QStringLiteral("UNIQUE"), source.Cardinality);
        if (sorts.contains(QLatin1String("ORDER BY")) || sorts.contains(QLatin1String("RIGHT PART OF ORDER BY")))
            source = Wrap(source, QStringLiteral("SORT"), QStringLiteral("ORDER BY"), source.Cardinality);
        for (const TSource& sub : subqueries) {
            source.Children.append(sub);
            source.Cost += sub.Cost;
        }
        return source;
    }

    static TSource Wrap(const TSource& child, const QString& operation, const QString& options, qint64 cardinality)
    {
        TSource wrapped;
        wrapped.Operation = operation;
        wrapped.Options = options;
        wrapped.Cardinality = cardinality;
        wrapped.Width = child.Width;
        wrapped.Cost = child.Cost + (options == QLatin1String("AGGREGATE") ? 0 : 1);
        wrapped.Children.append(child);
        return wrapped;
    }

    static TSource Constant()
    {
        TSource dual;
        dual.Operation = QStringLiteral("FAST DUAL");
        dual.Cost = 2;
        return dual;
    }

    // COMPOUND QUERY: LEFT-MOST SUBQUERY, then one node per operator (UNION ALL, UNION USING
    // TEMP B-TREE, EXCEPT ..., INTERSECT ...).
    TSource Compound(const QList<int>& parts)
    {
        TSource result;
        for (int id : parts) {
            const QString detail = Nodes[id].Detail;
            TSource part = Level(Nodes[id].Children, false);
            if (result.Operation.isEmpty() && result.Children.isEmpty()) {
                result = part;
                continue;
            }
            TSource combined;
            if (detail.startsWith(QLatin1String("UNION ALL"))) {
                combined.Operation = QStringLiteral("UNION-ALL");
            } else if (detail.startsWith(QLatin1String("UNION"))) {
                combined.Operation = QStringLiteral("SORT");
                combined.Options = QStringLiteral("UNIQUE");
            } else if (detail.startsWith(QLatin1String("EXCEPT"))) {
                combined.Operation = QStringLiteral("MINUS");
            } else {
                combined.Operation = QStringLiteral("INTERSECTION");
            }
            combined.Cardinality = result.Cardinality + (combined.Operation == QLatin1String("MINUS") ? 0 : part.Cardinality);
            combined.Cost = result.Cost + part.Cost + 1;
            combined.Width = std::max(result.Width, part.Width);
            combined.Children << result << part;
            result = combined;
        }
        return result;
    }

    TSource Access(const QString& detail, const QList<int>& children)
    {
        // "SCAN t", "SCAN t USING [COVERING] INDEX i", "SEARCH t USING [COVERING] INDEX i (a=? AND b>?)",
        // "SEARCH t USING INTEGER PRIMARY KEY (rowid=?)", "SEARCH t USING AUTOMATIC COVERING INDEX (a=?)"
        const QStringList words = detail.split(u' ');
        const bool search = words[0] == QLatin1String("SEARCH");
        QString name = words.value(1);
        if (name == QLatin1String("CONSTANT"))
            return Constant();
        const QString table = Aliases.value(name.toUpper(), name.toUpper());
        if (!Tables.contains(table) && !ReadTable(table)) {
            TSource view = Views.value(table);
            if (view.Operation.isEmpty()) {
                view.Operation = QStringLiteral("VIEW");
                view.ObjectName = table;
                if (!children.isEmpty())
                    view.Children.append(Level(children, false));
            }
            return view;
        }
        const TTableFacts facts = Tables.value(table);
        TSource tableAccess;
        tableAccess.Operation = QStringLiteral("TABLE ACCESS");
        tableAccess.ObjectName = table;
        tableAccess.ObjectType = QStringLiteral("TABLE");
        tableAccess.Width = facts.Width;
        const int using_ = int(words.indexOf(QLatin1String("USING")));
        const QString how = using_ < 0 ? QString() : words.mid(using_ + 1).join(u' ');
        const QString condition = detail.contains(u'(') ? detail.section(u'(', 1).section(u')', 0, 0) : QString();
        if (how.isEmpty() || how.startsWith(QLatin1String("AUTOMATIC"))) {
            tableAccess.Options = QStringLiteral("FULL");
            tableAccess.Cardinality = std::max<qint64>(1, facts.Rows);
            tableAccess.Cost = 2 + facts.Rows / 50;
            return tableAccess;
        }
        if (how.startsWith(QLatin1String("INTEGER PRIMARY KEY"))) {
            const bool equal = condition.contains(QLatin1String("rowid=?"));
            tableAccess.Options = equal ? QStringLiteral("BY USER ROWID") : QStringLiteral("BY ROWID RANGE");
            tableAccess.Cardinality = equal ? 1 : std::max<qint64>(1, facts.Rows / 20);
            tableAccess.Cost = 1 + (equal ? 0 : tableAccess.Cardinality);
            return tableAccess;
        }
        const bool covering = how.startsWith(QLatin1String("COVERING")) || how.startsWith(QLatin1String("PRIMARY KEY"));
        const QString indexName = how.section(u' ', covering && !how.startsWith(QLatin1String("PRIMARY")) ? 2 : 1, covering && !how.startsWith(QLatin1String("PRIMARY")) ? 2 : 1);
        const TIndexFacts index = ReadIndex(table, how.startsWith(QLatin1String("PRIMARY KEY")) ? QString() : indexName);
        TSource indexAccess;
        indexAccess.Operation = QStringLiteral("INDEX");
        indexAccess.ObjectName = index.OracleName;
        indexAccess.ObjectType = index.Unique ? QStringLiteral("INDEX (UNIQUE)") : QStringLiteral("INDEX");
        const QStringList terms = condition.split(QLatin1String(" AND "), Qt::SkipEmptyParts);
        bool allEqual = !terms.isEmpty();
        for (const QString& term : terms)
            allEqual = allEqual && term.endsWith(QLatin1String("=?")) && !term.endsWith(QLatin1String("<=?")) && !term.endsWith(QLatin1String(">=?"));
        if (!search) {
            indexAccess.Options = QStringLiteral("FULL SCAN");
            indexAccess.Cardinality = std::max<qint64>(1, facts.Rows);
        } else if (index.Unique && allEqual && terms.size() == index.Columns) {
            indexAccess.Options = QStringLiteral("UNIQUE SCAN");
            indexAccess.Cardinality = 1;
        } else {
            indexAccess.Options = QStringLiteral("RANGE SCAN");
            indexAccess.Cardinality = allEqual ? std::max<qint64>(1, facts.Rows / std::max<qint64>(1, index.Distinct))
                                               : std::max<qint64>(1, qint64(std::ceil(facts.Rows * 0.05)));
        }
        indexAccess.Cost = indexAccess.Options == QLatin1String("UNIQUE SCAN") ? 0 : 1 + facts.Rows / 200;
        indexAccess.Width = facts.Width;
        if (covering)
            return indexAccess;
        tableAccess.Options = QStringLiteral("BY INDEX ROWID");
        tableAccess.Cardinality = indexAccess.Cardinality;
        tableAccess.Cost = indexAccess.Cost + indexAccess.Cardinality;
        tableAccess.Children.append(indexAccess);
        return tableAccess;
    }

    struct TTableFacts
    {
        qint64 Rows = 0;
        qint64 Width = 1;
    };
    struct TIndexFacts
    {
        QString OracleName;
        bool Unique = false;
        int Columns = 1;
        qint64 Distinct = 1;
    };

    // Runs sql and returns the rows of its first columns as text.
    QList<QStringList> Query(const QString& sql)
    {
        QList<QStringList> rows;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(Database.Handle(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            rows << row;
        }
        sqlite3_finalize(statement);
        return rows;
    }

    static QString Quoted(const QString& name)
    {
        return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
    }

    bool ReadTable(const QString& table)
    {
        const QList<QStringList> columns = Query(QStringLiteral("SELECT type FROM pragma_table_info(%1)").arg(MakeString(table).Text));
        if (columns.isEmpty() || Query(QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND upper(name) = %1")
                                           .arg(MakeString(table).Text)).isEmpty())
            return false;
        TTableFacts facts;
        for (const QStringList& column : columns) {
            const TDeclaredType type = ParseDeclaredType(column[0]);
            facts.Width += type.Code == 1 || type.Code == 96 ? std::max(1, type.Length / 2)
                           : type.Name == QLatin1String("NUMBER") ? (type.Precision > 0 ? type.Precision / 2 + 1 : 4)
                                                                   : std::max(type.Length, 4);
        }
        facts.Rows = Query(QStringLiteral("SELECT count(*) FROM main.%1").arg(Quoted(table))).value(0).value(0).toLongLong();
        Tables.insert(table, facts);
        return true;
    }

    // SQLite names the indexes behind PRIMARY KEY and UNIQUE constraints itself; Oracle's names
    // for them are shown instead.
    TIndexFacts ReadIndex(const QString& table, const QString& name)
    {
        TIndexFacts facts;
        for (const QStringList& row : Query(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(%1)").arg(MakeString(table).Text))) {
            const bool primary = row[2] == QLatin1String("pk");
            if (!(name.isEmpty() ? primary : row[0].compare(name, Qt::CaseInsensitive) == 0))
                continue;
            facts.Unique = row[1] == QLatin1String("1");
            facts.OracleName = primary ? QStringLiteral("PK_") + table
                               : row[0].startsWith(QLatin1String("sqlite_autoindex_")) ? QStringLiteral("UK_") + table + u'_' + row[0].section(u'_', -1)
                                                                                       : row[0].toUpper();
            const QList<QStringList> columns = Query(QStringLiteral("SELECT name FROM pragma_index_info(%1)").arg(MakeString(row[0]).Text));
            facts.Columns = std::max(1, int(columns.size()));
            if (!columns.isEmpty() && !columns[0][0].isEmpty())
                facts.Distinct = Query(QStringLiteral("SELECT count(DISTINCT %1) FROM main.%2").arg(Quoted(columns[0][0]), Quoted(table)))
                                     .value(0).value(0).toLongLong();
        }
        if (facts.OracleName.isEmpty())
            facts.OracleName = name.toUpper();
        return facts;
    }

    // Table names and their aliases: a table's name followed by a word that is not a keyword.
    void ReadAliases()
    {
        QSet<QString> tables;
        for (const QStringList& row : Query(QStringLiteral("SELECT upper(name) FROM main.sqlite_schema WHERE type IN ('table', 'view')")))
            tables.insert(row[0]);
        for (int i = 0; i + 1 < Tokens.size(); ++i) {
            if (!tables.contains(Tokens[i].Name()))
                continue;
            int alias = i + 1;
            if (Tokens[alias].IsWord(QLatin1StringView("AS")) && alias + 1 < Tokens.size())
                ++alias;
            const TSqlToken& a = Tokens[alias];
            const bool named = (Tokens[i].Kind == TSqlTokenKind::Word && !IsReservedWord(Tokens[i])) || Tokens[i].Kind == TSqlTokenKind::QuotedName;
            if (named && ((a.Kind == TSqlTokenKind::Word && !IsReservedWord(a)) || a.Kind == TSqlTokenKind::QuotedName)
                && !(i > 0 && Tokens[i - 1].IsOperator(QLatin1StringView("."))))
                Aliases.insert(a.Name(), Tokens[i].Name());
        }
    }

    // A GROUP BY or an aggregate function at the outermost level of the statement.
    bool AtTopLevel(const std::function<bool(int)>& test) const
    {
        int depth = 0;
        for (int i = 0; i < Tokens.size(); ++i) {
            if (Tokens[i].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (Tokens[i].IsOperator(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && test(i))
                return true;
        }
        return false;
    }
    bool HasGroupBy() const
    {
        return AtTopLevel([&](int i) { return Tokens[i].IsWord(QLatin1StringView("GROUP")); });
    }
    bool HasAggregate() const
    {
        static const QStringList aggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
        return AtTopLevel([&](int i) {
            return Tokens[i].Kind == TSqlTokenKind::Word && aggregates.contains(Tokens[i].Text.toUpper()) && i + 1 < Tokens.size()
                   && Tokens[i + 1].IsOperator(QLatin1StringView("("));
        });
    }

    QString TargetTable() const
    {
        for (int i = 1; i < Tokens.size(); ++i)
            if ((Tokens[i].Kind == TSqlTokenKind::Word && !IsReservedWord(Tokens[i])) || Tokens[i].Kind == TSqlTokenKind::QuotedName)
                return Tokens[i].Name();
        return QString();
    }

    TEngineDatabase& Database;
    TSqlTokens Tokens;
    QList<TSqliteNode> Nodes;
    QHash<QString, QString> Aliases;
    QHash<QString, TTableFacts> Tables;
    QHash<QString, TSource> Views;
};

void Number(const TSource& source, int parent, int depth, int position, QList<TPlanRow>& rows)
{
    TPlanRow row;
    row.Id = int(rows.size());
    row.ParentId = parent;
    row.Depth = depth;
    row.Position = parent < 0 ? int(source.Cost) : position;
    row.Operation = source.Operation;
    row.Options = source.Options;
    row.ObjectName = source.ObjectName;
    row.ObjectType = source.ObjectType;
    row.Cost = source.Cost;
    row.Cardinality = source.Cardinality;
    row.Bytes = source.Cardinality * source.Width;
    rows.append(row);
    for (int k = 0; k < source.Children.size(); ++k)
        Number(source.Children[k], row.Id, depth + 1, k + 1, rows);
}

} // namespace

QList<TPlanRow> MapQueryPlan(TEngineDatabase& database, const TTranslation& translation, const QString& original)
{
    // The statement alone first, so that an error's position is one within the statement.
    QByteArray sql = translation.Sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(database.Handle(), sql.constData(), int(sql.size()), &statement, nullptr);
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK)
        throw database.ErrorOf(rc, &translation, original);
    sql.prepend("EXPLAIN QUERY PLAN ");
    rc = sqlite3_prepare_v2(database.Handle(), sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        throw database.ErrorOf(rc, &translation, original);
    QList<TSqliteNode> nodes;
    QHash<int, int> indexOf;
    QList<int> top;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int id = sqlite3_column_int(statement, 0);
        const int parent = sqlite3_column_int(statement, 1);
        indexOf.insert(id, int(nodes.size()));
        auto it = indexOf.constFind(parent);
        if (it == indexOf.constEnd())
            top.append(int(nodes.size()));
        else
            nodes[*it].Children.append(int(nodes.size()));
        nodes.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3))), {}});
    }
    sqlite3_finalize(statement);
    TPlanMapper mapper(database, translation);
    QList<TPlanRow> rows;
    Number(mapper.Map(nodes, top, translation.Kind), -1, 0, 0, rows);
    return rows;
}
