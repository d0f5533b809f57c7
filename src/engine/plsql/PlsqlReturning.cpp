// DML ... RETURNING ... INTO and EXECUTE IMMEDIATE ... RETURNING INTO: the changed rows' values
// into variables, records or (BULK COLLECT) collections. SQLite's own RETURNING gives the rows;
// a single-row target that several rows would fill undoes the statement, as Oracle does.
#include "engine/plsql/PlsqlRunner.h"

#include <sqlite3.h>

namespace {

// The statement's changes, undone when it fails: a savepoint inside the session's transaction.
// None while SQL of an enclosing statement is stepping (a function called from SQL), where
// SQLite cannot open one; the statement then stays as it ran.
class TStatementSavepoint
{
public:
    explicit TStatementSavepoint(TEngineDatabase& database) : Database(database)
    {
        Database.BeginWrite(); // else the savepoint's release would commit
        Open = sqlite3_exec(Database.Handle(), "SAVEPOINT \"RETURNING$\"", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~TStatementSavepoint()
    {
        if (!Open)
            return;
        if (!Kept)
            sqlite3_exec(Database.Handle(), "ROLLBACK TO \"RETURNING$\"", nullptr, nullptr, nullptr);
        sqlite3_exec(Database.Handle(), "RELEASE \"RETURNING$\"", nullptr, nullptr, nullptr);
    }
    TStatementSavepoint(const TStatementSavepoint&) = delete;
    TStatementSavepoint& operator=(const TStatementSavepoint&) = delete;
    void Keep() { Kept = true; }

private:
    TEngineDatabase& Database;
    bool Open = false;
    bool Kept = false;
};

// A change that opened the transaction and changed no row ends it again, as a plain DML
// statement does: Oracle holds no lock for it, while the engine's write lock would hold the
// whole file against other sessions until COMMIT. Declared before the savepoint, so that it
// looks after the savepoint's release.
class TUnchangedTransactionEnd
{
public:
    explicit TUnchangedTransactionEnd(TEngineDatabase& database)
        : Database(database), Opens(!database.InTransaction()), Before(sqlite3_total_changes64(database.Handle()))
    {
    }
    ~TUnchangedTransactionEnd()
    {
        if (!Opens || !Database.InTransaction() || sqlite3_total_changes64(Database.Handle()) != Before)
            return;
        // Not while a query of the session is still reading (a cursor loop): it reads in the
        // transaction.
        for (sqlite3_stmt* s = sqlite3_next_stmt(Database.Handle(), nullptr); s; s = sqlite3_next_stmt(Database.Handle(), s))
            if (sqlite3_stmt_busy(s))
                return;
        sqlite3_exec(Database.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    TUnchangedTransactionEnd(const TUnchangedTransactionEnd&) = delete;
    TUnchangedTransactionEnd& operator=(const TUnchangedTransactionEnd&) = delete;

private:
    TEngineDatabase& Database;
    bool Opens;
    sqlite3_int64 Before;
};

} // namespace

QString WithoutReturningTargets(const QString& text, QStringList& targets)
{
    const TSqlTokens tokens = TokenizeSql(text);
    int depth = 0;
    int returning = -1;
    for (int k = 0; k < tokens.size(); ++k) {
        const TSqlToken& t = tokens[k];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && (t.IsWord(QLatin1StringView("RETURNING")) || t.IsWord(QLatin1StringView("RETURN"))))
            returning = k;
        else if (depth == 0 && returning >= 0 && t.IsWord(QLatin1StringView("INTO"))) {
            int end = k + 1;
            for (; end < tokens.size() && (tokens[end].Kind == TSqlTokenKind::Bind || tokens[end].IsOperator(QLatin1StringView(","))); ++end)
                if (tokens[end].Kind == TSqlTokenKind::Bind)
                    targets.append(tokens[end].Text.mid(1).toUpper());
            QString sql = text.left(t.Offset) + text.mid(end < tokens.size() ? tokens[end].Offset : text.size());
            // SQLite knows the word RETURNING only.
            sql.replace(tokens[returning].Offset, tokens[returning].Text.size(), QStringLiteral("RETURNING"));
            return sql;
        }
    }
    return text;
}

void TPlsqlRunner::RunReturning(const std::function<std::unique_ptr<TEngineCursor>()>& run, const QList<TPlsqlRange>& into, bool bulk)
{
    const TUnchangedTransactionEnd unchanged(Database);
    TStatementSavepoint savepoint(Database);
    const std::unique_ptr<TEngineCursor> cursor = run();
    if (bulk) {
        RowCount = BulkCollect(*cursor, into, -1);
        savepoint.Keep();
        return;
    }
    // No row leaves the targets null; more than one fails the statement.
    QList<TEngineValue> row(cursor->ColumnCount());
    qint64 rows = 0;
    for (; !cursor->Eof(); cursor->Next(), ++rows) {
        if (rows == 1)
            throw TEngineError::Oracle(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
        for (int i = 0; i < cursor->ColumnCount(); ++i)
            row[i] = cursor->Value(i);
    }
    AssignRow(row, into);
    RowCount = rows;
    savepoint.Keep();
}

void TPlsqlRunner::ExecuteReturning(const TPlsqlStatement& s, const QString& text, const QStringList& targets)
{
    // The targets come after RETURNING INTO, or as the trailing OUT arguments of USING.
    TPlsqlStatement inputs = s;
    QList<TPlsqlRange> into = s.Into;
    if (into.isEmpty()) {
        while (!inputs.Arguments.isEmpty() && inputs.ArgumentNames.back() == QLatin1String("OUT") && into.size() < targets.size()) {
            into.prepend(inputs.Arguments.takeLast());
            inputs.ArgumentNames.removeLast();
        }
    }
    if (into.size() != targets.size())
        throw TEngineError::Oracle(1006, QStringLiteral("bind variable does not exist"));
    QStringList placeholders;
    TEngineBinds binds = DynamicBinds(text, inputs, placeholders);
    RunReturning([&] { return Database.ExecuteStatement(text, binds); }, into, s.Bulk);
}
