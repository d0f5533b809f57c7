// Trigger catalog and the running of trigger bodies. A row trigger gets the row as JSON arrays
// from the table program and, when it runs BEFORE the row is kept, hands back :NEW as one.
#include "engine/ddl/Triggers.h"

#include "engine/EngineDatabase.h"
#include "engine/EngineDate.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/ddl/TableDefinition.h"
#include "engine/ddl/TableProgram.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlRunner.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct TTriggerRow
{
    QString Table;
    QString Body;
    QString NewName;
    QString OldName;
    bool RowLevel = true;
    bool Valid = true;
};

bool ReadTrigger(TEngineDatabase& database, const QString& name, TTriggerRow& row)
{
    bool found = false;
    RunCatalogSql(database, "SELECT table_name, body, new_name, old_name, row_level, status FROM \"ENGINE$TRIGGERS\" WHERE trigger_name = ?1",
                  {name}, [&](sqlite3_stmt* s) {
                      auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))); };
                      row = {text(0), text(1), text(2), text(3), sqlite3_column_int(s, 4) != 0, text(5) != QLatin1String("INVALID")};
                      found = true;
                  });
    return found;
}

// :NEW.col becomes NEW$$col (and so for OLD and the REFERENCING names): same length, so every
// position in the body stays where it was.
QString BodyWithRowVariables(const QString& body, const QString& newName, const QString& oldName)
{
    QString result = body;
    const TSqlTokens tokens = TokenizeSql(body);
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (t.Kind != TSqlTokenKind::Bind || !tokens[i + 1].IsOperator(QLatin1StringView("."))
            || tokens[i + 1].Offset != t.End())
            continue;
        const QString name = t.Text.mid(1).toUpper();
        if (name == newName || name == oldName)
            result.replace(t.Offset, t.Text.size() + 1, name + QLatin1String("$$"));
    }
    return result;
}

QStringList TableColumns(TEngineDatabase& database, const QString& table)
{
    QString schemaTable = SchemaName(database, table, "table");
    if (schemaTable.isEmpty())
        schemaTable = SchemaName(database, table, "view"); // INSTEAD OF triggers
    return CatalogColumn(database, "SELECT upper(name) FROM pragma_table_info(?1, 'main') ORDER BY cid", {schemaTable});
}

TPlsqlParameter Parameter(const QString& name, bool out)
{
    TPlsqlParameter p;
    p.Name = name;
    p.Out = out;
    return p;
}

// The trigger's body as a unit whose parameters are the row's columns (NEW then OLD, in column
// order) and the three event flags; parsed once per schema state.
std::shared_ptr<const TPlsqlUnit> TriggerUnit(TEngineDatabase& database, const QString& name, int& columnCount)
{
    auto& cache = database.PlsqlSession().TriggerUnits;
    auto it = cache.constFind(name);
    if (it == cache.constEnd()) {
        TTriggerRow row;
        if (!ReadTrigger(database, name, row))
            throw TEngineError::Oracle(4080, QStringLiteral("trigger '%1' does not exist").arg(name));
        if (!row.Valid)
            throw TEngineError::Oracle(4098, QStringLiteral("trigger '%1.%2' is invalid and failed re-validation").arg(database.User(), name));
        auto unit = std::make_shared<TPlsqlUnit>(ParsePlsqlBlock(BodyWithRowVariables(row.Body, row.NewName, row.OldName)));
        unit->Name = name;
        if (row.RowLevel) {
            const QStringList columns = TableColumns(database, row.Table);
            for (const QString& column : columns)
                unit->Parameters.append(Parameter(row.NewName + QLatin1String("$$") + column, true));
            for (const QString& column : columns)
                unit->Parameters.append(Parameter(row.OldName + QLatin1String("$$") + column, false));
        }
        for (const char* flag : {"INSERTING", "UPDATING", "DELETING"})
            unit->Parameters.append(Parameter(QLatin1String(flag), false));
        it = cache.insert(name, unit);
    }
    columnCount = (int(it->get()->Parameters.size()) - 3) / 2;
    return *it;
}

TEngineValue FromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return qint64(v.toLongLong());
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return qint64(value.toBool() ? 1 : 0);
    default:
        return TEngineValue();
    }
}

QJsonValue ToJson(const TEngineValue& value)
{
    switch (value.index()) {
    case 1:
        return std::get<double>(value);
    case 2:
        return std::get<qint64>(value);
    case 3: {
        const TEngineDateTime& date = std::get<TEngineDateTime>(value);
        return FormatStoredDate(MakeDateTime(date.Date, date.Time));
    }
    case 4:
        return std::get<QString>(value);
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

QJsonArray JsonRow(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return QJsonArray();
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value))).array();
}

// Runs the trigger; a failure carries the trigger's ORA-06512 line and ORA-04088.
void RunTrigger(TEngineDatabase& database, const QString& name, const QString& event, const QJsonArray& oldRow, QJsonArray* newRow)
{
    int columns = 0;
    const std::shared_ptr<const TPlsqlUnit> unit = TriggerUnit(database, name, columns);
    QHash<QString, TEngineValue> values;
    for (int i = 0; i < columns; ++i) {
        values.insert(unit->Parameters[i].Name, newRow ? FromJson(newRow->at(i)) : TEngineValue());
        values.insert(unit->Parameters[columns + i].Name, FromJson(oldRow.at(i)));
    }
    values.insert(QStringLiteral("INSERTING"), qint64(event == QLatin1String("INSERT")));
    values.insert(QStringLiteral("UPDATING"), qint64(event == QLatin1String("UPDATE")));
    values.insert(QStringLiteral("DELETING"), qint64(event == QLatin1String("DELETE")));
    int& fixup = database.PlsqlSession().FixupDepth;
    const int outerFixup = fixup;
    fixup = 0; // statements of the body run the programs of their tables in full
    try {
        TEngineBinds binds;
        TPlsqlRunner runner(database, binds, *unit, 1);
        runner.Run(&values);
        fixup = outerFixup;
    } catch (const TEngineError& error) {
        fixup = outerFixup;
        QString message = MessageWithStack(error);
        if (error.Line > 0)
            message = WithStackLine(message, database.User(), name, error.Line);
        message += QStringLiteral("\nORA-04088: error during execution of trigger '%1.%2'").arg(database.User(), name);
        throw TEngineError(error.Code, message, 0, 0);
    }
    if (newRow)
        for (int i = 0; i < columns; ++i)
            (*newRow)[i] = ToJson(values.value(unit->Parameters[i].Name));
}

// ora_fire_trigger(name, event, old row, new row): 1 once the trigger ran; a row trigger that
// may change :NEW leaves the row for ora_trigger_value.
void FireTrigger(sqlite3_context* context, int, sqlite3_value** arguments)
{
    TEngineDatabase& database = *DatabaseOf(context);
    try {
        const QString event = ArgumentText(arguments[1]);
        const bool deleting = event == QLatin1String("DELETE");
        QJsonArray newRow = JsonRow(arguments[3]);
        RunTrigger(database, ArgumentText(arguments[0]), event, JsonRow(arguments[2]), deleting ? nullptr : &newRow);
        QList<TEngineValue>& row = database.PlsqlSession().TriggerRow;
        row.clear();
        for (const QJsonValue& value : std::as_const(newRow))
            row.append(FromJson(value));
        sqlite3_result_int(context, 1);
    } catch (const TEngineError& error) {
        ResultError(context, error.Code, error.Message.mid(11));
    }
}

// ora_trigger_value(i): column i of the :NEW row the last trigger left.
void TriggerValue(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const QList<TEngineValue>& row = DatabaseOf(context)->PlsqlSession().TriggerRow;
    const TEngineValue value = row.value(sqlite3_value_int(arguments[0]));
    switch (value.index()) {
    case 1:
        sqlite3_result_double(context, std::get<double>(value));
        break;
    case 2:
        sqlite3_result_int64(context, std::get<qint64>(value));
        break;
    case 4:
        ResultText(context, std::get<QString>(value));
        break;
    default:
        sqlite3_result_null(context);
    }
}

const TFunctionEntry Entries[] = {
    {"ora_fire_trigger", 4, FireTrigger, false},
    {"ora_trigger_value", 1, TriggerValue, false},
};

QString TriggerTable(TEngineDatabase& database, const QString& name)
{
    TTriggerRow row;
    if (!ReadTrigger(database, name, row))
        throw TEngineError::Oracle(4080, QStringLiteral("trigger '%1' does not exist").arg(name));
    return row.Table;
}

} // namespace

void CreateTrigger(TEngineDatabase& database, const QString& text, const TSqlTokens& tokens)
{
    TDdlReader r(text, tokens, 1);
    const bool orReplace = r.Accept("OR") && r.Accept("REPLACE");
    r.Accept("EDITIONABLE");
    r.Accept("NONEDITIONABLE");
    r.Expect("TRIGGER", 900, "invalid SQL statement");
    const QString name = r.ObjectName();
    QString timing;
    if (r.Accept("BEFORE"))
        timing = QStringLiteral("BEFORE");
    else if (r.Accept("AFTER"))
        timing = QStringLiteral("AFTER");
    else if (r.Accept("INSTEAD")) {
        r.Expect("OF", 969, "missing ON keyword");
        timing = QStringLiteral("INSTEAD OF");
    } else
        r.Fail(6550, QStringLiteral("PLS-00103: only BEFORE, AFTER and INSTEAD OF triggers are supported"));
    QStringList events;
    QStringList updateColumns;
    do {
        if (r.Accept("INSERT"))
            events.append(QStringLiteral("INSERT"));
        else if (r.Accept("DELETE"))
            events.append(QStringLiteral("DELETE"));
        else if (r.Accept("UPDATE")) {
            events.append(QStringLiteral("UPDATE"));
            if (r.Accept("OF"))
                do
                    updateColumns.append(r.Identifier());
                while (r.Operator(",") && (r.Next(), true));
        } else
            r.Fail(969, QStringLiteral("missing ON keyword"));
    } while (r.Accept("OR"));
    r.Expect("ON", 969, "missing ON keyword");
    const QString table = r.ObjectName();
    const bool onTable = !SchemaName(database, table, "table").isEmpty();
    const bool onView = !onTable && !SchemaName(database, table, "view").isEmpty();
    if (!onTable && !onView)
        throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
    const bool insteadOf = timing == QLatin1String("INSTEAD OF");
    if (insteadOf && onTable)
        throw TEngineError::Oracle(25002, QStringLiteral("cannot create INSTEAD OF triggers on tables"));
    if (!insteadOf && onView)
        throw TEngineError::Oracle(25001, QStringLiteral("cannot create this trigger type on views"));
    if (insteadOf && !updateColumns.isEmpty())
        throw TEngineError::Oracle(25006, QStringLiteral("cannot specify columns in INSTEAD OF UPDATE trigger"));
    QString newName = QStringLiteral("NEW");
    QString oldName = QStringLiteral("OLD");
    if (r.Accept("REFERENCING"))
        while (r.Word("NEW") || r.Word("OLD")) {
            const bool isNew = r.Accept("NEW") || !r.Accept("OLD");
            r.Accept("AS");
            (isNew ? newName : oldName) = r.Identifier();
        }
    bool rowLevel = insteadOf; // an INSTEAD OF trigger is a row trigger, FOR EACH ROW or not
    if (r.Accept("FOR")) {
        r.Expect("EACH", 905, "missing keyword");
        r.Expect("ROW", 905, "missing keyword");
        rowLevel = true;
    }
    if (r.Accept("FOLLOWS") || r.Accept("PRECEDES"))
        r.ObjectName();
    bool enabled = true;
    if (r.Accept("DISABLE"))
        enabled = false;
    else
        r.Accept("ENABLE");
    QString when;
    if (r.Accept("WHEN"))
        when = r.Parenthesised();
    if (insteadOf && !when.isEmpty())
        throw TEngineError::Oracle(25004, QStringLiteral("WHEN clause is not allowed in INSTEAD OF triggers"));
    if (r.AtEnd())
        r.Fail(6550, QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\""));
    QString body = text.mid(tokens[r.Position()].Offset);
    const TSqlTokens bodyTokens = TokenizeSql(body);
    if (!bodyTokens.isEmpty() && bodyTokens.back().IsOperator(QLatin1StringView("/")))
        body = body.left(bodyTokens.back().Offset).trimmed();
    const QStringList existing = CatalogColumn(database, "SELECT table_name FROM \"ENGINE$TRIGGERS\" WHERE trigger_name = ?1", {name});
    if (!existing.isEmpty() && !orReplace)
        throw TEngineError::Oracle(4081, QStringLiteral("trigger '%1' already exists").arg(name));
    QString failure;
    try {
        ParsePlsqlBlock(BodyWithRowVariables(body, newName, oldName));
    } catch (const TEngineError& error) {
        failure = error.Message;
    }
    const QString position = CatalogColumn(database, "SELECT coalesce(max(position), 0) + 1 FROM \"ENGINE$TRIGGERS\"", {}).value(0);
    CatalogExec(database, "DELETE FROM \"ENGINE$TRIGGERS\" WHERE trigger_name = ?1", {name});
    CatalogExec(database, "INSERT INTO \"ENGINE$TRIGGERS\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, nullif(?7, ''), ?8, ?9, ?10, ?11, ?12, ?13)",
                {name, table, timing, events.join(u','), updateColumns.join(u','), rowLevel ? QStringLiteral("1") : QStringLiteral("0"),
                 when, newName, oldName, body, text,
                 !failure.isEmpty() ? QStringLiteral("INVALID") : enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), position});
    RecordCompileErrors(database, name, QStringLiteral("TRIGGER"), failure);
    database.PlsqlSession().TriggerUnits.clear();
    for (const QString& t : existing)
        RebuildTableProgram(database, t);
    RebuildTableProgram(database, table);
    if (!failure.isEmpty())
        throw TEngineError(24344, QStringLiteral("ORA-24344: success with compilation error\n") + failure);
}

void DropTrigger(TEngineDatabase& database, const QString& name)
{
    const QString table = TriggerTable(database, name);
    CatalogExec(database, "DELETE FROM \"ENGINE$TRIGGERS\" WHERE trigger_name = ?1", {name});
    database.PlsqlSession().TriggerUnits.clear();
    RebuildTableProgram(database, table);
}

void SetTriggerEnabled(TEngineDatabase& database, const QString& name, bool enabled)
{
    const QString table = TriggerTable(database, name);
    CatalogExec(database, "UPDATE \"ENGINE$TRIGGERS\" SET status = ?2 WHERE trigger_name = ?1 AND status <> 'INVALID'",
                {name, enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")});
    RebuildTableProgram(database, table);
}

void SetTableTriggersEnabled(TEngineDatabase& database, const QString& table, bool enabled)
{
    CatalogExec(database, "UPDATE \"ENGINE$TRIGGERS\" SET status = ?2 WHERE table_name = ?1 AND status <> 'INVALID'",
                {table, enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")});
    RebuildTableProgram(database, table);
}

void ForgetTableTriggers(TEngineDatabase& database, const QString& table)
{
    CatalogExec(database, "DELETE FROM \"ENGINE$TRIGGERS\" WHERE table_name = ?1", {table});
    database.PlsqlSession().TriggerUnits.clear();
}

void FireStatementTriggers(TEngineDatabase& database, const QString& table, const QString& event, const QString& timing)
{
    TPlsqlSession& session = database.PlsqlSession();
    if (!session.StatementTriggersRead) {
        session.StatementTriggers.clear();
        RunCatalogSql(database,
                      "SELECT table_name, events, timing, trigger_name FROM \"ENGINE$TRIGGERS\""
                      " WHERE row_level = 0 AND status <> 'DISABLED' ORDER BY position",
                      {}, [&](sqlite3_stmt* s) {
                          auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))); };
                          for (const QString& e : text(1).split(u','))
                              session.StatementTriggers[text(0) + u'|' + e + u'|' + text(2)].append(text(3));
                      });
        session.StatementTriggersRead = true;
    }
    if (session.StatementTriggers.isEmpty())
        return; // no key to build: statement after statement of a load comes here twice
    const QStringList names = session.StatementTriggers.value(table + u'|' + event + u'|' + timing);
    for (const QString& name : names)
        RunTrigger(database, name, event, QJsonArray(), nullptr);
}

void RegisterTriggerFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
