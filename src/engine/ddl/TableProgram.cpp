// Generation of the table programs from the catalog of constraints, identities and triggers.
#include "engine/ddl/TableProgram.h"

#include "engine/EngineDatabase.h"
#include "engine/catalog/Constraints.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/ddl/InsteadOfTriggers.h"
#include "engine/functions/FunctionSupport.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const char* const Events[] = {"INSERT", "UPDATE", "DELETE"};

struct TTableColumn
{
    QString Name;
    bool Binary = false;
};

struct TRowTrigger
{
    QString Name;
    QString Timing;
    QStringList Events;
    QStringList UpdateColumns;
    QString When;
    QString NewName;
    QString OldName;
};

QString Literal(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString Raise(int code, const QString& text)
{
    return QStringLiteral("ora_raise(%1, %2)").arg(code).arg(Literal(text));
}

QList<TTableColumn> ColumnsOf(TEngineDatabase& database, const QString& schemaTable)
{
    QList<TTableColumn> columns;
    RunCatalogSql(database, "SELECT name, upper(type) FROM pragma_table_info(?1, 'main') ORDER BY cid", {schemaTable},
                  [&](sqlite3_stmt* s) {
                      const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
                      columns.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
                                      type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("RAW"))});
                  });
    return columns;
}

QList<TRowTrigger> RowTriggers(TEngineDatabase& database, const QString& table)
{
    QList<TRowTrigger> triggers;
    RunCatalogSql(database,
                  "SELECT trigger_name, timing, events, update_columns, coalesce(when_clause, ''), new_name, old_name"
                  " FROM \"ENGINE$TRIGGERS\" WHERE table_name = ?1 AND row_level = 1 AND status <> 'DISABLED' ORDER BY position",
                  {table}, [&](sqlite3_stmt* s) {
                      auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))); };
                      triggers.append({text(0), text(1), text(2).split(u',', Qt::SkipEmptyParts),
                                       text(3).split(u',', Qt::SkipEmptyParts), text(4), text(5), text(6)});
                  });
    return triggers;
}

// The WHEN condition of a trigger over SQLite's NEW and OLD rows.
QString WhenCondition(TEngineDatabase& database, const TRowTrigger& trigger, const QString& event)
{
    QStringList parts;
    if (!trigger.When.isEmpty()) {
        TSqlTokens tokens = TokenizeSql(trigger.When);
        for (int i = 0; i + 1 < tokens.size(); ++i)
            if (tokens[i + 1].IsOperator(QLatin1StringView("."))) {
                if (tokens[i].Name() == trigger.NewName)
                    tokens[i] = MakeWord(QStringLiteral("NEW"), tokens[i].Offset);
                else if (tokens[i].Name() == trigger.OldName)
                    tokens[i] = MakeWord(QStringLiteral("OLD"), tokens[i].Offset);
            }
        parts.append(u'(' + database.TranslateExpression(RenderTokens(tokens)) + u')');
    }
    if (event == QLatin1String("UPDATE") && !trigger.UpdateColumns.isEmpty()) {
        QStringList changed;
        for (const QString& column : trigger.UpdateColumns)
            changed.append(QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(QuotedName(column)));
        parts.append(u'(' + changed.join(QLatin1String(" OR ")) + u')');
    }
    return parts.join(QLatin1String(" AND "));
}

QStringList TriggerSteps(TEngineDatabase& database, const QList<TRowTrigger>& triggers, const QString& timing, const QString& event,
                         const QString& table, const QList<TTableColumn>& columns)
{
    QStringList oldValues;
    QStringList newValues;
    QStringList assigned;
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = QuotedName(columns[i].Name);
        oldValues.append(columns[i].Binary ? QStringLiteral("NULL") : QStringLiteral("OLD.") + name);
        newValues.append(columns[i].Binary ? QStringLiteral("NULL") : name);
        if (!columns[i].Binary)
            assigned.append(QStringLiteral("%1 = ora_trigger_value(%2)").arg(name).arg(i));
    }
    const QString oldRow = event == QLatin1String("INSERT") ? QStringLiteral("NULL") : "json_array(" + oldValues.join(QLatin1String(", ")) + u')';
    const QString newRow = event == QLatin1String("DELETE") ? QStringLiteral("NULL")
                                                            : QStringLiteral("(SELECT json_array(%1) FROM %2 WHERE rowid = NEW.rowid)")
                                                                  .arg(newValues.join(QLatin1String(", ")), table);
    QStringList steps;
    for (const TRowTrigger& trigger : triggers) {
        if (trigger.Timing != timing || !trigger.Events.contains(event))
            continue;
        const QString when = WhenCondition(database, trigger, event);
        QString fire = QStringLiteral("ora_fire_trigger(%1, '%2', %3, %4)").arg(Literal(trigger.Name), event, oldRow, newRow);
        if (!when.isEmpty())
            fire = QStringLiteral("CASE WHEN %1 THEN %2 END").arg(when, fire);
        if (timing == QLatin1String("BEFORE") && event != QLatin1String("DELETE") && !assigned.isEmpty()) {
            // The trigger runs once, in the WHERE of the row's own UPDATE, whose SET writes back
            // the :NEW it left.
            steps.append(QStringLiteral("SELECT ora_fixup(1)"));
            steps.append(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = NEW.rowid AND %3")
                             .arg(table, assigned.join(QLatin1String(", ")), fire));
            steps.append(QStringLiteral("SELECT ora_fixup(-1)"));
        } else {
            steps.append(QStringLiteral("SELECT %1").arg(fire));
        }
    }
    return steps;
}

QString KeyMatch(const QStringList& left, const QString& leftAlias, const QStringList& right, const QString& rightAlias)
{
    QStringList parts;
    for (int i = 0; i < left.size(); ++i)
        parts.append(QStringLiteral("%1.%2 = %3.%4").arg(leftAlias, QuotedName(left[i]), rightAlias, QuotedName(right.value(i))));
    return parts.join(QLatin1String(" AND "));
}

// NOT NULL, CHECK and FOREIGN KEY checks of the stored row after an insert or update. When no
// step before them changes the row (no identity to fill, no BEFORE trigger), NOT NULL reads
// SQLite's NEW row instead of looking the row up again: a load of many rows pays one test per
// row for its NULL checks.
QStringList ConstraintSteps(TEngineDatabase& database, const QString& tableName, const QString& table, const QString& event,
                            bool rowAsWritten)
{
    QStringList steps;
    const bool updating = event == QLatin1String("UPDATE");
    const QString qualified = QStringLiteral("\"{USER}\".%1.").arg(QuotedName(tableName));
    // NOT NULL checks that follow each other share one step, tested in their order.
    QStringList nullCases;
    auto notNull = [&](const QString& column) {
        const QString target = qualified + QuotedName(column);
        nullCases.append(QStringLiteral("WHEN %1%2 IS NULL THEN %3")
                             .arg(rowAsWritten ? QStringLiteral("NEW.") : QString(), QuotedName(column),
                                  updating ? Raise(1407, QStringLiteral("cannot update (%1) to NULL").arg(target))
                                           : Raise(1400, QStringLiteral("cannot insert NULL into (%1)").arg(target))));
    };
    auto closeNullChecks = [&] {
        if (nullCases.isEmpty())
            return;
        const QString test = QStringLiteral("CASE %1 END").arg(nullCases.join(u' '));
        steps.append(rowAsWritten ? QStringLiteral("SELECT %1").arg(test)
                                  : QStringLiteral("SELECT %1 FROM %2 WHERE rowid = NEW.rowid").arg(test, table));
        nullCases.clear();
    };
    for (const TConstraint& c : TableConstraints(database, tableName)) {
        if (!c.Enabled)
            continue;
        if (c.Type == u'P') {
            for (const QString& column : c.Columns)
                notNull(column);
            continue;
        }
        if (!c.NotNullColumn().isEmpty()) {
            notNull(c.NotNullColumn());
            continue;
        }
        closeNullChecks();
        if (c.Type == u'C') {
            steps.append(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = NEW.rowid AND NOT (%3)")
                             .arg(Raise(2290, QStringLiteral("check constraint ({USER}.%1) violated").arg(c.Name)), table,
                                  database.TranslateExpression(c.Condition)));
        } else if (c.Type == u'R') {
            TConstraint key;
            if (!FindConstraint(database, c.Referenced, key))
                continue;
            QStringList present;
            for (const QString& column : c.Columns)
                present.append(QStringLiteral("c.%1 IS NOT NULL").arg(QuotedName(column)));
            // Checked when the statement ends, as Oracle does: a row may name a parent that a
            // later row of the same statement writes (ora_defer_check).
            const QString check = QStringLiteral("SELECT %1 FROM %2 AS c WHERE c.rowid = ?1 AND %3 AND NOT EXISTS (SELECT 1 FROM %4 AS p WHERE %5)")
                                      .arg(Raise(2291, QStringLiteral("integrity constraint ({USER}.%1) violated - parent key not found").arg(c.Name)),
                                           table, present.join(QLatin1String(" AND ")), QuotedName(SchemaName(database, key.Table, "table")),
                                           KeyMatch(key.Columns, "p", c.Columns, "c"));
            steps.append(QStringLiteral("SELECT ora_defer_check(%1, NEW.rowid)").arg(Literal(check)));
        }
    }
    closeNullChecks();
    return steps;
}

// What deleting a parent row, or changing its key, does to the rows of the foreign keys on it.
QStringList ParentSteps(TEngineDatabase& database, const QString& tableName, const QString& event)
{
    QStringList steps;
    for (const TConstraint& c : ReferencingConstraints(database, tableName)) {
        TConstraint key;
        if (!c.Enabled || !FindConstraint(database, c.Referenced, key) || !key.Enabled)
            continue;
        const QString child = QuotedName(SchemaName(database, c.Table, "table"));
        QStringList match;
        for (int i = 0; i < c.Columns.size(); ++i)
            match.append(QStringLiteral("%1 = OLD.%2").arg(QuotedName(c.Columns[i]), QuotedName(key.Columns.value(i))));
        const QString childFound = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(child, match.join(QLatin1String(" AND ")));
        const QString raise = Raise(2292, QStringLiteral("integrity constraint ({USER}.%1) violated - child record found").arg(c.Name));
        if (event == QLatin1String("UPDATE")) {
            QStringList changed;
            for (const QString& column : key.Columns)
                changed.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(QuotedName(column)));
            steps.append(QStringLiteral("SELECT %1 WHERE (%2) AND %3").arg(raise, changed.join(QLatin1String(" OR ")), childFound));
        } else if (c.DeleteRule == QLatin1String("CASCADE")) {
            steps.append(QStringLiteral("DELETE FROM %1 WHERE %2").arg(child, match.join(QLatin1String(" AND "))));
        } else if (c.DeleteRule == QLatin1String("SET NULL")) {
            QStringList cleared;
            for (const QString& column : c.Columns)
                cleared.append(QuotedName(column) + QLatin1String(" = NULL"));
            steps.append(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(child, cleared.join(QLatin1String(", ")), match.join(QLatin1String(" AND "))));
        } else {
            steps.append(QStringLiteral("SELECT %1 WHERE %2").arg(raise, childFound));
        }
    }
    return steps;
}

QStringList IdentitySteps(TEngineDatabase& database, const QString& tableName, const QString& table, const QString& event)
{
    QStringList steps;
    RunCatalogSql(database, "SELECT column_name, generation, sequence_name FROM \"ENGINE$IDENTITIES\" WHERE table_name = ?1",
                  {tableName}, [&](sqlite3_stmt* s) {
                      auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))); };
                      const QString column = QuotedName(text(0));
                      if (event == QLatin1String("INSERT")) {
                          steps.append(QStringLiteral("SELECT ora_fixup(1)"));
                          steps.append(QStringLiteral("UPDATE %1 SET %2 = ora_nextval(%3) WHERE rowid = NEW.rowid AND %2 IS NULL")
                                           .arg(table, column, Literal(text(2))));
                          steps.append(QStringLiteral("SELECT ora_fixup(-1)"));
                      } else if (event == QLatin1String("UPDATE") && text(1) == QLatin1String("ALWAYS")) {
                          steps.append(QStringLiteral("SELECT %1 WHERE NEW.%2 IS NOT OLD.%2")
                                           .arg(Raise(32796, QStringLiteral("cannot update a generated always identity column")), column));
                      }
                  });
    return steps;
}

void FixupDepth(sqlite3_context* context, int, sqlite3_value** arguments)
{
    int& depth = DatabaseOf(context)->PlsqlSession().FixupDepth;
    depth += sqlite3_value_int(arguments[0]);
    sqlite3_result_int(context, depth);
}

void RaiseError(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultError(context, sqlite3_value_int(arguments[0]),
                ArgumentText(arguments[1]).replace(QLatin1String("{USER}"), DatabaseOf(context)->User()));
}

// ora_defer_check(sql, rowid): the check of a written row, noted for the end of the statement,
// or run at once when no statement waits for it.
void DeferCheck(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const QByteArray sql(reinterpret_cast<const char*>(sqlite3_value_text(arguments[0])), sqlite3_value_bytes(arguments[0]));
    QString error;
    if (!DatabaseOf(context)->DeferCheck(sql, sqlite3_value_int64(arguments[1]), error)) {
        const QByteArray message = error.toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
        return;
    }
    sqlite3_result_null(context);
}

const TFunctionEntry Entries[] = {
    {"ora_fixup", 1, FixupDepth, false},
    {"ora_raise", 2, RaiseError, false},
    {"ora_defer_check", 2, DeferCheck, false},
};

} // namespace

void RebuildTableProgram(TEngineDatabase& database, const QString& tableName)
{
    for (const char* event : Events) {
        const QString trigger = QStringLiteral("ENGINE$%1$%2").arg(QLatin1String(event), tableName);
        CatalogExec(database, QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(QuotedName(trigger)).toUtf8().constData(), {});
    }
    const QString schemaTable = SchemaName(database, tableName, "table");
    if (schemaTable.isEmpty()) {
        RebuildViewProgram(database, tableName);
        return;
    }
    const QString table = QuotedName(schemaTable);
    const QList<TTableColumn> columns = ColumnsOf(database, schemaTable);
    const QList<TRowTrigger> triggers = RowTriggers(database, tableName);
    for (const char* eventName : Events) {
        const QString event = QLatin1String(eventName);
        QStringList steps;
        if (event != QLatin1String("DELETE"))
            steps += IdentitySteps(database, tableName, table, event);
        steps += TriggerSteps(database, triggers, QStringLiteral("BEFORE"), event, table, columns);
        if (event != QLatin1String("DELETE"))
            steps += ConstraintSteps(database, tableName, table, event, steps.isEmpty());
        if (event != QLatin1String("INSERT"))
            steps += ParentSteps(database, tableName, event);
        steps += TriggerSteps(database, triggers, QStringLiteral("AFTER"), event, table, columns);
        if (steps.isEmpty())
            continue;
        const QString trigger = QStringLiteral("ENGINE$%1$%2").arg(event, tableName);
        const QString sql = QStringLiteral("CREATE TRIGGER main.%1 AFTER %2 ON %3 FOR EACH ROW%4 BEGIN %5; END")
                                .arg(QuotedName(trigger), event, table,
                                     event == QLatin1String("UPDATE") ? QStringLiteral(" WHEN ora_fixup(0) = 0") : QString(),
                                     steps.join(QLatin1String("; ")));
        CatalogExec(database, sql.toUtf8().constData(), {});
    }
}

std::optional<QStringList> InsertNullChecksAlone(TEngineDatabase& database, const QString& table)
{
    // The program as RebuildTableProgram writes it when NOT NULL checks of the row as written
    // are all it holds, in the form SQLite keeps a trigger's text (without "main.").
    static const QRegularExpression nullChecksAlone(QStringLiteral(
        R"re(^CREATE TRIGGER "ENGINE\$INSERT\$(?:[^"]|"")*" AFTER INSERT ON "(?:[^"]|"")*" FOR EACH ROW BEGIN SELECT CASE )re"
        R"re((?:WHEN NEW\."(?:[^"]|"")*" IS NULL THEN ora_raise\(1400, '(?:[^']|'')*'\) )+END; END$)re"));
    static const QRegularExpression checkedColumn(QStringLiteral(R"re(WHEN NEW\."((?:[^"]|"")*)" IS NULL THEN)re"));
    const QString program = QStringLiteral("ENGINE$INSERT$") + table;
    const QString programs[] = {program, QStringLiteral("ENGINE$UPDATE$") + table, QStringLiteral("ENGINE$DELETE$") + table};
    std::optional<QStringList> columns = QStringList();
    RunCatalogSql(database, "SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE", {table},
                  [&](sqlite3_stmt* s) {
                      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                      const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
                      if (!columns || std::find(std::begin(programs), std::end(programs), name) == std::end(programs))
                          columns.reset(); // a trigger of the file's own, which may do anything
                      else if (name == program && !nullChecksAlone.match(sql).hasMatch())
                          columns.reset();
                      else if (name == program)
                          for (const QRegularExpressionMatch& m : checkedColumn.globalMatch(sql))
                              columns->append(m.captured(1).replace(QLatin1String("\"\""), QLatin1String("\"")));
                  });
    return columns;
}

void RegisterTableProgramFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
