// EXPLAIN PLAN statements: the plan rows go into the plan table in the caller's transaction,
// as Oracle's do, so the program's COMMIT after it makes them visible to others.
#include "engine/plan/ExplainPlan.h"

#include <sqlite3.h>

namespace {

const char* const PlanColumns[] = {"STATEMENT_ID", "TIMESTAMP", "OPERATION", "OPTIONS", "OBJECT_OWNER", "OBJECT_NAME",
                                   "OBJECT_TYPE", "OPTIMIZER", "ID", "PARENT_ID", "DEPTH", "POSITION", "COST",
                                   "CARDINALITY", "BYTES"};

TEngineError Syntax(const QString& sql, const TSqlTokens& tokens, int at)
{
    int line = 0;
    int column = 0;
    LineAndColumn(sql, at < tokens.size() ? tokens[at].Offset : int(sql.size()), line, column);
    return TEngineError::Oracle(905, QStringLiteral("missing keyword"), line, column);
}

// The plan table's columns among those the engine fills; none when the table does not exist.
QStringList TableColumns(TEngineDatabase& database, const QString& table)
{
    QStringList columns;
    sqlite3_stmt* statement = nullptr;
    const QByteArray name = table.toUtf8();
    if (sqlite3_prepare_v2(database.Handle(), "SELECT upper(name) FROM pragma_table_info(?1)", -1, &statement, nullptr) != SQLITE_OK)
        throw database.ErrorOf(sqlite3_errcode(database.Handle()), nullptr, QString());
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    QStringList filled;
    for (const char* column : PlanColumns)
        if (columns.contains(QLatin1String(column)))
            filled << QLatin1String(column);
    return filled;
}

} // namespace

void RunExplainPlan(TEngineDatabase& database, const QString& sql, TEngineBinds&)
{
    const TSqlTokens tokens = TokenizeSql(sql);
    auto word = [&](int i, const char* w) { return i < tokens.size() && tokens[i].IsWord(QLatin1StringView(w)); };
    if (!word(1, "PLAN"))
        throw Syntax(sql, tokens, 1);
    int i = 2;
    QString statementId;
    QString table = QStringLiteral("PLAN_TABLE");
    if (word(i, "SET")) {
        if (!word(i + 1, "STATEMENT_ID") || i + 3 >= tokens.size() || !tokens[i + 2].IsOperator(QLatin1StringView("="))
            || tokens[i + 3].Kind != TSqlTokenKind::String)
            throw Syntax(sql, tokens, i + 1);
        statementId = StringTokenValue(tokens[i + 3]);
        i += 4;
    }
    if (word(i, "INTO")) {
        ++i;
        if (i + 2 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView(".")))
            i += 2;
        if (i >= tokens.size())
            throw Syntax(sql, tokens, i);
        table = tokens[i++].Name();
    }
    if (!word(i, "FOR") || i + 1 >= tokens.size())
        throw Syntax(sql, tokens, i);
    const int start = tokens[i + 1].Offset;
    const QString statementText = sql.mid(start);
    QList<TPlanRow> rows;
    try {
        const std::shared_ptr<const TTranslation> translation = database.Translate(statementText);
        if (translation->Kind != TStatementKind::Query && translation->Kind != TStatementKind::Dml)
            throw TEngineError::Oracle(905, QStringLiteral("missing keyword"));
        rows = MapQueryPlan(database, *translation, statementText);
    } catch (const TEngineError& error) {
        // Positions within the explained statement become positions within this one.
        if (error.Line <= 0)
            throw;
        int line = 1;
        int column = 1;
        LineAndColumn(sql, start, line, column);
        TEngineError moved = error;
        moved.Column = error.Line == 1 ? column + error.Column - 1 : error.Column;
        moved.Line = line + error.Line - 1;
        throw moved;
    }
    const QStringList columns = TableColumns(database, table);
    if (columns.isEmpty())
        throw TEngineError::Oracle(942, QStringLiteral("table or view does not exist"));
    QStringList markers;
    for (const QString& column : columns)
        markers << u':' + column;
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), markers.join(u','));
    const QDateTime clock = QDateTime::currentDateTime();
    const TEngineDateTime now{clock.date(), clock.time()};
    for (const TPlanRow& row : rows) {
        TEngineBinds values;
        values.insert(QStringLiteral("STATEMENT_ID"), statementId);
        values.insert(QStringLiteral("TIMESTAMP"), now);
        values.insert(QStringLiteral("OPERATION"), row.Operation);
        values.insert(QStringLiteral("OPTIONS"), row.Options);
        values.insert(QStringLiteral("OBJECT_OWNER"), row.ObjectName.isEmpty() ? QString() : database.User());
        values.insert(QStringLiteral("OBJECT_NAME"), row.ObjectName);
        values.insert(QStringLiteral("OBJECT_TYPE"), row.ObjectType);
        values.insert(QStringLiteral("OPTIMIZER"), row.ParentId < 0 ? QStringLiteral("ALL_ROWS") : QString());
        values.insert(QStringLiteral("ID"), qint64(row.Id));
        values.insert(QStringLiteral("PARENT_ID"), row.ParentId < 0 ? TEngineValue() : TEngineValue(qint64(row.ParentId)));
        values.insert(QStringLiteral("DEPTH"), qint64(row.Depth));
        values.insert(QStringLiteral("POSITION"), qint64(row.Position));
        values.insert(QStringLiteral("COST"), row.Cost);
        values.insert(QStringLiteral("CARDINALITY"), row.Cardinality);
        values.insert(QStringLiteral("BYTES"), row.Bytes);
        database.ExecuteStatement(insert, values);
    }
}
