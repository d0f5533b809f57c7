// One connection to an embedded database file, with Oracle's transaction behaviour: a
// transaction begins with the first change, DDL commits before and after, and a write that
// waits for another connection's lock gives up after a bounded wait.
#pragma once

#include "engine/EngineCursor.h"
#include "engine/EngineError.h"
#include "engine/EngineValue.h"
#include "engine/functions/NumberFormat.h"
#include "engine/plsql/PlsqlSession.h"
#include "engine/sql/SqlTranslator.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The session's formats for dates and timestamps meeting text (ALTER SESSION SET NLS_...).
enum class TNlsFormat { Date, Timestamp };

// Bind variables by upper-case name without the colon; blocks write their results back.
using TEngineBinds = QHash<QString, TEngineValue>;

class TEngineDatabase
{
public:
    // Opens (creating) the file; user is the owner of every object in the data dictionary.
    TEngineDatabase(const QString& path, const QString& user, int lockWaitMilliseconds);
    ~TEngineDatabase();
    TEngineDatabase(const TEngineDatabase&) = delete;
    TEngineDatabase& operator=(const TEngineDatabase&) = delete;

    const QString& User() const { return UserName; }
    // The database file, as opened.
    const QString& FileName() const { return Path; }
    // Opened read-only: the file or its folder cannot be written; every write is refused.
    bool ReadOnly() const { return ReadOnlyFile; }

    // Runs one statement; a query's cursor is positioned on its first row. Throws TEngineError.
    std::unique_ptr<TEngineCursor> Execute(const QString& sql, TEngineBinds& binds);
    // Execute for a statement inside a running block: a break of the block stays in force.
    std::unique_ptr<TEngineCursor> ExecuteStatement(const QString& sql, TEngineBinds& binds);
    // The value of a PL/SQL expression inside a running block: sql is "SELECT expr" without
    // FROM, which no user's statement may be; its one row holds the value.
    std::unique_ptr<TEngineCursor> ExecuteExpression(const QString& sql, TEngineBinds& binds);
    std::shared_ptr<const TTranslation> Translate(const QString& sql);
    // Runs a translation as it is, for statements the engine rewrote (ddl/ViewDml).
    std::unique_ptr<TEngineCursor> RunTranslation(const TTranslation& translation, const QString& original, TEngineBinds& binds)
    {
        return Run(translation, original, binds);
    }
    // An Oracle expression or condition as SQLite reads it (the dialect rewrites, no statement).
    QString TranslateExpression(const QString& expression);
    // Begins a transaction unless one is open.
    void BeginWrite();
    void Commit();
    void Rollback();
    // Makes the catalog tables in the file if it has none yet, within the running transaction
    // when there is one. Every statement that defines something calls it first.
    void EnsureCatalog();
    // Translations depend on the schema (which columns are DATEs, which names are synonyms):
    // DDL calls this when it is done.
    void SchemaChanged();
    bool InTransaction() const;
    // An id of the open transaction, empty when none is open.
    QString TransactionId() const;

    // Safe from any thread: the running statement, or a lock wait, fails with ORA-01013.
    void Interrupt();
    bool InterruptRequested() const { return Interrupted; }
    void Close();

    // Server output of the connection (dbms_output).
    void EnableServerOutput(int bufferSize);
    void DisableServerOutput();
    void PutLine(const QString& line);
    bool ReadLine(QString& line);

    QString NlsFormat(TNlsFormat which) const;
    bool IsView(const QString& name) const;
    // NLS_NUMERIC_CHARACTERS: the decimal character and group separator of the session.
    TNumericCharacters NumericCharacters() const;

    // Foreign keys are checked when a statement ends, as Oracle checks them: while a DML
    // statement on a table with foreign keys runs, the table programs note each written row's
    // check (the query that raises the error) here; outside one the check runs at once. False,
    // with the error message, when a check run at once fails.
    bool DeferCheck(const QByteArray& sql, qint64 rowid, QString& error);

    sqlite3* Handle() const { return Db; }
    TPlsqlSession& PlsqlSession() { return Plsql; }
    // The Oracle error for a failed SQLite call; translation and original place it in the text.
    TEngineError ErrorOf(int rc, const TTranslation* translation, const QString& original) const;

private:
    void Open(const QByteArray& name, int flags);
    void OpenReadOnly();
    // The value of a pragma of one number, its statement prepared once.
    qint64 PragmaNumber(sqlite3_stmt*& statement, const char* sql);
    // Reloads what the connection caches about the schema when another connection changed it.
    void FollowOtherConnections();
    void ExecuteDirect(const char* sql);
    QString PragmaText(const char* sql);
    void SwitchToWal();
    void SwitchEmptyFileToWal();
    void RunSynonym(const TTranslation& translation);
    std::unique_ptr<TEngineCursor> RunWriting(const std::function<std::unique_ptr<TEngineCursor>()>& run);
    std::unique_ptr<TEngineCursor> RunDml(const TTranslation& translation, const QString& original, TEngineBinds& binds);
    std::unique_ptr<TEngineCursor> RunCompound(const TTranslation& translation, TEngineBinds& binds);
    void AlterSession(const TTranslation& translation);
    std::unique_ptr<TEngineCursor> Run(const TTranslation& translation, const QString& original, TEngineBinds& binds);
    std::shared_ptr<const TTranslation> Translate(const QString& sql, bool literalRows, bool expressionQuery = false);
    // Drops the translations of both kinds; StateMutex is held.
    void ForgetTranslations();
    std::unique_ptr<TEngineCursor> RunLiteralRows(const TTranslation& translation, const QString& original, TEngineBinds& binds);
    sqlite3_stmt* RowStatement(const TLiteralRows& rows, int count);
    double ReadReal(const QByteArray& text);
    bool TakesRowByRow(const QString& table);
    // Holds the programs (SQLite's triggers) of every table while a load runs, or lets them run
    // again; changing it makes SQLite prepare the connection's statements again.
    void HoldTablePrograms(bool hold);
    bool HasForeignKeys(const QString& table);
public:
    struct TPendingCheck
    {
        QByteArray Sql;
        qint64 RowId;
    };

private:
    // Runs the checks a statement noted; throws the first failure.
    void RunPendingChecks(std::vector<TPendingCheck> checks, const QString& original);
    void ForgetRowStatements();
    static int WaitForLock(void* database, int attempts);

    sqlite3* Db = nullptr;
    QString Path;
    bool ReadOnlyFile = false;
    QString UserName;
    int LockWait;
    TRewriteContext Context;
    QHash<QString, std::shared_ptr<const TTranslation>> Translations;
    // PL/SQL's expression queries, apart: the same text is no query of a user's.
    QHash<QString, std::shared_ptr<const TTranslation>> ExpressionTranslations;
    TLiteralShapes LiteralShapes;
    quint64 SchemaVersion = 0; // counts schema changes, which make shapes read before stale
    // The file's data version and schema cookie when the caches were last checked or read.
    sqlite3_stmt* DataVersionStatement = nullptr;
    sqlite3_stmt* SchemaVersionStatement = nullptr;
    qint64 DataVersion = -1;
    qint64 SchemaCookie = -1;
    // Literal rows: the prepared statement of each row shape and row count, and per table whether its rows
    // may go in one by one (a table, no foreign keys that a later row of the same statement
    // could satisfy). Both are dropped with every schema change.
    QHash<QString, sqlite3_stmt*> RowStatements;
    QHash<QString, bool> RowByRowTables;
    sqlite3_stmt* RealStatement = nullptr;
    // A load of literal rows into the table the previous statement loaded, into a table whose
    // INSERT program only checks columns for NULL (InsertNullChecksAlone), runs with the
    // programs held and makes those checks itself: the program costs SQLite a sub-program and a
    // copy of the rows per row. Every other statement lets the programs run again first. The
    // checked columns per table are dropped with every schema change.
    QHash<QString, std::optional<QStringList>> LoadNullChecks;
    bool ProgramsHeld = false;
    QString LastLoadTable;
    int StatementDepth = 0;
    // Per table whether it has foreign keys of its own; dropped with every schema change.
    QHash<QString, bool> ForeignKeyTables;
    // The checks noted by the running statement that defers them, and the depth of nested
    // statement steps it runs at: rows a statement run inside it writes (a trigger's, which
    // cannot open a savepoint of its own) are checked at once. Zero while no step runs.
    std::vector<std::vector<TPendingCheck>> PendingChecks;
    int StepDepth = 0;
    bool WalPending = false;
    // Catalog tables the file lacks stand in as empty temporary views (CatalogStore).
    bool CatalogStandIns = false;
    bool HadCatalogStandIns = false;
    int ConnectionNumber = 0;
    quint64 TransactionCount = 0;
    std::atomic<bool> Interrupted{false};
    std::mutex HandleMutex; // keeps Interrupt from racing Close
    // Guards the translation cache and the server output, which session objects sharing this
    // connection may reach from several threads.
    mutable std::mutex StateMutex;
    bool OutputEnabled = false;
    int OutputLimit = 0;
    int OutputSize = 0;
    QStringList OutputLines;
    QString NlsDateFormat = QStringLiteral("DD-MON-RR");
    QString NlsTimestampFormat = QStringLiteral("DD-MON-RR HH.MI.SSXFF AM");
    TNumericCharacters NlsNumeric;
    TPlsqlSession Plsql;
};
