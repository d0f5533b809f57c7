// Statement execution with Oracle's transaction rules over one SQLite connection.
#include "engine/EngineDatabase.h"

#include "engine/EngineDate.h"
#include "engine/catalog/CatalogStore.h"
#include "engine/catalog/Constraints.h"
#include "engine/catalog/DictionaryViews.h"
#include "engine/catalog/EngineDictionary.h"
#include "engine/catalog/MetadataDdl.h"
#include "engine/catalog/SchemaCatalog.h"
#include "engine/catalog/SchemaColumns.h"
#include "engine/catalog/SchemaDictionary.h"
#include "engine/ddl/AccountStatements.h"
#include "engine/ddl/DdlStatements.h"
#include "engine/ddl/TableProgram.h"
#include "engine/ddl/Triggers.h"
#include "engine/ddl/ViewDml.h"
#include "engine/ddl/ViewStatements.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/RowNumCounter.h"
#include "engine/functions/EngineFunctions.h"
#include "engine/plsql/ObjectTypes.h"
#include "engine/plsql/PlsqlCatalog.h"
#include "engine/plsql/PlsqlStatements.h"
#include "engine/plsql/StoredFunctions.h"
#include "engine/sql/LiteralRowValues.h"

#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr int TranslationCacheLimit = 256;
constexpr int RowStatementLimit = 32;
constexpr int LiteralShapeLimit = 64;
// Literal rows go in chunks of this many rows at most, with at most this many parameters.
constexpr int MaxLiteralChunk = 64;
constexpr int MaxLiteralParameters = 999;
constexpr int LockPollMilliseconds = 10;
constexpr int MaxFunctionsLoaded = 64; // distinct stored functions one statement may bring in
constexpr int MaxColumns = 1000;       // Oracle's bound on the columns of a query, table or view

std::atomic<int> ConnectionCount{0};

// A statement that changes many rows inside a transaction keeps the pages it first touched in a
// statement journal, so that an error undoes the statement alone. SQLite moves that journal to
// a temporary file past 64 KiB, which turns each multi-row INSERT of a load script into dozens
// of file writes. Up to this size it stays in memory. The size is also the journal's block, which
// goes to the file in one write once it grows past it, and SQLite's file layer writes at most
// 128 KiB - 1 bytes at once (a larger block fails as a full disk): hence the bound.
constexpr int StatementJournalSpillBytes = 120 << 10;

void ConfigureSqliteOnce()
{
    static std::once_flag once;
    // Settings only take before SQLite's first use; if a host program used it already, the
    // defaults stay.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, StatementJournalSpillBytes); });
}

} // namespace

// A statement's frame of pending checks on the connection's stack: Open pushes it, Close pops
// it and hands over its checks; leaving the scope pops it if still open.
class TCheckFrame
{
public:
    using TChecks = std::vector<TEngineDatabase::TPendingCheck>;
    explicit TCheckFrame(std::vector<TChecks>& stack) : Stack(stack), Depth(stack.size()) {}
    ~TCheckFrame() { Stack.resize(Depth); }
    TCheckFrame(const TCheckFrame&) = delete;
    TCheckFrame& operator=(const TCheckFrame&) = delete;
    void Open() { Stack.emplace_back(); }
    TChecks Close()
    {
        TChecks checks = Stack.size() > Depth ? std::move(Stack[Depth]) : TChecks();
        Stack.resize(Depth);
        return checks;
    }

private:
    std::vector<TChecks>& Stack;
    size_t Depth;
};

namespace {

void BindValue(sqlite3_stmt* statement, int index, const TEngineValue& value)
{
    switch (value.index()) {
    case 1:
        sqlite3_bind_double(statement, index, std::get<double>(value));
        break;
    case 2:
        sqlite3_bind_int64(statement, index, std::get<qint64>(value));
        break;
    case 3: {
        const TEngineDateTime& date = std::get<TEngineDateTime>(value);
        const QByteArray text = FormatStoredDate(MakeDateTime(date.Date, date.Time)).toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case 4: {
        const QByteArray text = std::get<QString>(value).toUtf8();
        if (text.isEmpty())
            sqlite3_bind_null(statement, index); // '' is Null
        else
            sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case 5: {
        const QByteArray& data = std::get<QByteArray>(value);
        sqlite3_bind_blob(statement, index, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        sqlite3_bind_null(statement, index);
    }
}

// Binds every :NAME of the statement; a name without value is Oracle's "not all variables bound".
bool BindAll(sqlite3_stmt* statement, const TEngineBinds& binds)
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(statement, i);
        if (name && BindRowNumCounter(statement, i, name))
            continue;
        if (!name || name[0] != ':')
            return false;
        auto it = binds.constFind(QString::fromUtf8(name + 1));
        if (it == binds.constEnd())
            return false;
        BindValue(statement, i, *it);
    }
    return true;
}

// A query of rows, as opposed to the SELECT of an expression a PL/SQL block evaluates: a FROM
// outside brackets.
bool ReadsRows(const QString& query)
{
    if (!query.contains(QLatin1String("FROM"), Qt::CaseInsensitive))
        return false;
    int depth = 0;
    for (const TSqlToken& token : TokenizeSql(query)) {
        if (token.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (token.IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && token.IsWord(QLatin1StringView("FROM")))
            return true;
    }
    return false;
}

// What a function called from a query may not do: change data (ORA-14551), end the transaction
// or define objects (ORA-14552).
void RefuseChangeInsideQuery(TStatementKind kind, const TSqlTokens& tokens)
{
    switch (kind) {
    case TStatementKind::Dml:
    case TStatementKind::Compound:
        throw TEngineError::Oracle(14551, QStringLiteral("cannot perform a DML operation inside a query"));
    case TStatementKind::Commit:
    case TStatementKind::Rollback:
    case TStatementKind::Ddl:
    case TStatementKind::CreateSynonym:
    case TStatementKind::DropSynonym:
        throw TEngineError::Oracle(14552, QStringLiteral("cannot perform a DDL, commit or rollback inside a query or DML"));
    case TStatementKind::Engine:
        if (IsDdlStatement(tokens))
            throw TEngineError::Oracle(14552, QStringLiteral("cannot perform a DDL, commit or rollback inside a query or DML"));
        break;
    default:
        break;
    }
}

// A table another table's enabled foreign key refers to is not truncated, child rows or not;
// its own keys referring to it go with its rows.
void RefuseTruncateOfReferencedTable(TEngineDatabase& database, const QString& table)
{
    for (const TConstraint& key : ReferencingConstraints(database, table))
        if (key.Enabled && key.Table != table)
            throw TEngineError::Oracle(2266, QStringLiteral("unique/primary keys in table referenced by enabled foreign keys"));
}

} // namespace

TEngineDatabase::TEngineDatabase(const QString& path, const QString& user, int lockWaitMilliseconds)
    : UserName(user.toUpper())
    , LockWait(lockWaitMilliseconds)
{
    Context.User = UserName;
    ConfigureSqliteOnce();
    Path = path;
    // A file that exists but may not be written (its mode, or a folder that does not take the
    // journal files) opens read-only: it can be read, and every write is refused.
    const QFileInfo file(path);
    ReadOnlyFile = file.exists() && (!file.isWritable() || !QFileInfo(file.absolutePath()).isWritable());
    if (ReadOnlyFile)
        OpenReadOnly();
    else
        Open(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ConnectionNumber = ++ConnectionCount;
    sqlite3_busy_handler(Db, &TEngineDatabase::WaitForLock, this);
    try {
        // A file that holds data keeps its journal until the first write: opening and reading
        // leave an existing file as it was.
        if (ReadOnlyFile)
            WalPending = false;
        else if (PragmaText("PRAGMA page_count") == QLatin1String("0"))
            SwitchEmptyFileToWal();
        else
            WalPending = PragmaText("PRAGMA journal_mode") != QLatin1String("wal");
        ExecuteDirect("PRAGMA foreign_keys=ON");
        ExecuteDirect("PRAGMA case_sensitive_like=ON"); // Oracle's LIKE tells "a" from "A"
        ExecuteDirect("PRAGMA recursive_triggers=ON");   // ON DELETE CASCADE within one table
        RegisterOracleFunctions(Db, this);
        RegisterTableProgramFunctions(Db, this);
        RegisterTriggerFunctions(Db, this);
        RegisterViewDmlFunctions(Db, this);
        RegisterViewFunctions(Db, this);
        RegisterSchemaDictionaryFunctions(Db, this);
        RegisterStoredUnitFunctions(Db, this);
        RegisterTypeFunctions(Db, this);
        RegisterMetadataFunctions(Db, this);
        CatalogStandIns = OpenCatalog(*this);
        HadCatalogStandIns = CatalogStandIns;
        InstallSequenceViews(*this);
        InstallDual(*this);
        SchemaChanged();
    } catch (...) {
        Close();
        throw;
    }
}

void TEngineDatabase::Open(const QByteArray& name, int flags)
{
    const int rc = sqlite3_open_v2(name.constData(), &Db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = Db ? QString::fromUtf8(sqlite3_errmsg(Db)) : QString();
        sqlite3_close_v2(Db);
        Db = nullptr;
        throw TEngineError::Oracle(27041, QStringLiteral("unable to open file \"%1\" (%2)").arg(Path, reason));
    }
    sqlite3_extended_result_codes(Db, 1);
}

void TEngineDatabase::OpenReadOnly()
{
    // A WAL file is read through its shared-memory file, which a read-only folder cannot hold:
    // then the file is read as immutable, as it is when nobody can write it.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath()).toEncoded();
    Open(uri + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (sqlite3_exec(Db, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    if (sqlite3_errcode(Db) == SQLITE_NOTADB) {
        const TEngineError error = NotADatabaseError(Path);
        Close();
        throw error;
    }
    Close();
    Open(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

TEngineDatabase::~TEngineDatabase()
{
    Close();
}

void TEngineDatabase::Close()
{
    std::lock_guard lock(HandleMutex);
    ForgetRowStatements();
    sqlite3_finalize(DataVersionStatement);
    sqlite3_finalize(SchemaVersionStatement);
    DataVersionStatement = nullptr;
    SchemaVersionStatement = nullptr;
    if (Db)
        sqlite3_close_v2(Db); // statements still open close the handle when they finish
    Db = nullptr;
}

void TEngineDatabase::Interrupt()
{
    std::lock_guard lock(HandleMutex);
    Interrupted = true;
    if (Db)
        sqlite3_interrupt(Db);
}

int TEngineDatabase::WaitForLock(void* database, int attempts)
{
    auto* self = static_cast<TEngineDatabase*>(database);
    if (self->Interrupted || attempts * LockPollMilliseconds >= self->LockWait)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMilliseconds));
    return 1;
}

void TEngineDatabase::ExecuteDirect(const char* sql)
{
    const int rc = sqlite3_exec(Db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw ErrorOf(rc, nullptr, QString());
}

bool TEngineDatabase::InTransaction() const
{
    return Db && !sqlite3_get_autocommit(Db);
}

QString TEngineDatabase::TransactionId() const
{
    if (!InTransaction())
        return QString();
    return QStringLiteral("%1.%2.%3").arg(ConnectionNumber).arg(TransactionCount / 1000).arg(TransactionCount % 1000);
}

QString TEngineDatabase::PragmaText(const char* sql)
{
    QString value;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(Db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW)
        throw ErrorOf(rc, nullptr, QString());
    return value;
}

void TEngineDatabase::SwitchToWal()
{
    // The switch needs the file to itself; while this connection's own cursors or another
    // connection read it, the file keeps its journal and the next write tries again. Either
    // journal keeps every change safe; WAL only lets readers go on while a write runs.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(Db, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        WalPending = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal") != 0;
    sqlite3_finalize(statement);
}

void TEngineDatabase::SwitchEmptyFileToWal()
{
    // The switch of a new file writes its first page through a rollback journal, which with full
    // syncing costs four syncs (journal, folder, journal, file) for a file that holds nothing
    // yet. A crash in the middle can only lose that empty file, so the switch goes unsynced and
    // the file is synced once after it: before the first commit, which goes to the WAL file,
    // since a file that comes back empty after a crash would have its WAL file dropped.
    const QString synchronous = PragmaText("PRAGMA synchronous");
    ExecuteDirect("PRAGMA synchronous=OFF");
    SwitchToWal();
    ExecuteDirect(QStringLiteral("PRAGMA synchronous=%1").arg(synchronous.toInt()).toUtf8().constData());
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(Db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        throw TEngineError::Oracle(27041, QStringLiteral("unable to open file \"%1\" (no file handle)").arg(Path));
    if (file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) != SQLITE_OK)
        throw TEngineError::Oracle(27072, QStringLiteral("File I/O error (\"%1\" could not be written to disk)").arg(Path));
}

void TEngineDatabase::BeginWrite()
{
    if (InTransaction())
        return;
    if (ReadOnlyFile)
        throw ReadOnlyError(Path);
    if (WalPending)
        SwitchToWal();
    ExecuteDirect("BEGIN IMMEDIATE");
    ++TransactionCount;
}

void TEngineDatabase::Commit()
{
    if (Plsql.QueryDepth > 0)
        RefuseChangeInsideQuery(TStatementKind::Commit, {});
    if (InTransaction())
        ExecuteDirect("COMMIT");
}

void TEngineDatabase::Rollback()
{
    if (Plsql.QueryDepth > 0)
        RefuseChangeInsideQuery(TStatementKind::Rollback, {});
    if (InTransaction())
        ExecuteDirect("ROLLBACK");
    // A rollback may undo the catalog's creation and bring its stand-ins back.
    CatalogStandIns = CatalogStandIns || HadCatalogStandIns;
}

void TEngineDatabase::EnsureCatalog()
{
    if (!CatalogStandIns)
        return;
    const bool own = !InTransaction();
    if (own)
        BeginWrite();
    try {
        CreateCatalog(*this);
    } catch (...) {
        if (own)
            Rollback();
        throw;
    }
    if (own)
        Commit();
    CatalogStandIns = false;
}

std::shared_ptr<const TTranslation> TEngineDatabase::Translate(const QString& sql)
{
    return Translate(sql, false);
}

namespace {

// LiteralShapes keeps under this key the last INSERT of literal rows translated in full, with the
// statement's text up to its rows as its Sql: the next statement of a load that repeats that text
// only has its rows read. No shape's own key is empty (each starts with its number of values).
const QString RepeatedShapeKey;

// The statement as the full translation of its shape would read it, when its text up to the rows
// is exactly that of the repeated shape: the same text gives the same tokens, checks and target
// columns, so only the rows are read. Null for any other text and for rows the text scanner does
// not take, which the full translation then reads.
std::shared_ptr<const TTranslation> RepeatShape(const std::shared_ptr<const TTranslation>& shape, const QString& sql)
{
    if (!shape)
        return nullptr;
    const QString& prefixText = shape->Sql;
    const qsizetype offset = prefixText.size();
    if (sql.size() <= offset || sql[offset] != u'(' || !QStringView(sql).startsWith(prefixText))
        return nullptr;
    auto rows = std::make_shared<TLiteralRows>();
    if (!ScanLiteralRowValues(sql, offset, *rows) || rows->Width != shape->LiteralRows->Width)
        return nullptr;
    rows->Prefix = shape->LiteralRows->Prefix;
    rows->Fits = shape->LiteralRows->Fits;
    auto translation = std::make_shared<TTranslation>(*shape);
    translation->Sql = rows->Prefix; // as TranslateStatement gives it
    translation->LiteralRows = std::move(rows);
    return translation;
}

// The shape to keep under RepeatedShapeKey for a statement of literal rows just translated; null
// when the text scanner does not read its rows.
std::shared_ptr<const TTranslation> RepeatableShape(const TTranslation& translation, const QString& sql)
{
    TSqlTokens prefix;
    int rowsOffset = -1;
    TLiteralRows scanned;
    if (!ScanLiteralRows(sql, prefix, rowsOffset, scanned))
        return nullptr;
    auto rows = std::make_shared<TLiteralRows>();
    rows->Prefix = translation.LiteralRows->Prefix;
    rows->Fits = translation.LiteralRows->Fits;
    rows->Width = translation.LiteralRows->Width;
    auto shape = std::make_shared<TTranslation>(translation);
    shape->Sql = sql.left(rowsOffset);
    shape->LiteralRows = std::move(rows);
    return shape;
}

} // namespace

std::shared_ptr<const TTranslation> TEngineDatabase::Translate(const QString& sql, bool literalRows, bool expressionQuery)
{
    if (literalRows) {
        std::shared_ptr<const TTranslation> repeated;
        {
            std::lock_guard lock(StateMutex);
            repeated = LiteralShapes.value(RepeatedShapeKey);
        }
        if (std::shared_ptr<const TTranslation> translation = RepeatShape(repeated, sql))
            return translation;
    }
    if (NamesDictionaryView(sql))
        EnsureDictionaryViews(*this);
    TRewriteContext context;
    TLiteralShapes shapes;
    quint64 schema = 0;
    auto& cache = expressionQuery ? ExpressionTranslations : Translations;
    {
        std::lock_guard lock(StateMutex);
        auto it = cache.constFind(sql);
        if (it != cache.constEnd() && (literalRows || !(*it)->LiteralRows))
            return *it;
        context = Context;
        shapes = LiteralShapes;
        schema = SchemaVersion;
    }
    context.ExpressionQuery = expressionQuery;
    auto translation = std::make_shared<const TTranslation>(TranslateStatement(sql, context, literalRows, &shapes));
    if (translation->LiteralRows) {
        std::shared_ptr<const TTranslation> repeatable = RepeatableShape(*translation, sql);
        std::lock_guard lock(StateMutex);
        if (schema == SchemaVersion) {
            LiteralShapes = shapes.size() > LiteralShapeLimit ? TLiteralShapes() : shapes;
            LiteralShapes.insert(RepeatedShapeKey, repeatable);
        }
        // A load script's statements come once each, and those that repeat are read through
        // their shape: keeping them would only hold their rows.
        return translation;
    }
    std::lock_guard lock(StateMutex);
    if (cache.size() >= TranslationCacheLimit)
        cache.clear();
    cache.insert(sql, translation);
    return translation;
}

void TEngineDatabase::ForgetTranslations()
{
    Translations.clear();
    ExpressionTranslations.clear();
}

QString TEngineDatabase::TranslateExpression(const QString& expression)
{
    TRewriteContext context;
    {
        std::lock_guard lock(StateMutex);
        context = Context;
    }
    return TranslateSqlExpression(expression, context);
}

std::unique_ptr<TEngineCursor> TEngineDatabase::Execute(const QString& sql, TEngineBinds& binds)
{
    if (!Db)
        throw TEngineError::Oracle(3114, QStringLiteral("not connected to ORACLE"));
    Interrupted = false;
    // A statement that cannot get the memory it needs fails alone; the connection stays usable.
    try {
        FollowOtherConnections();
        if (CatalogStandIns)
            CatalogStandIns = FollowCatalog(*this);
        return ExecuteStatement(sql, binds);
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError();
    }
}

std::unique_ptr<TEngineCursor> TEngineDatabase::ExecuteExpression(const QString& sql, TEngineBinds& binds)
{
    if (!Db)
        throw TEngineError::Oracle(3114, QStringLiteral("not connected to ORACLE"));
    const std::shared_ptr<const TTranslation> translation = Translate(sql, false, true);
    if (translation->Kind != TStatementKind::Query || translation->ForUpdate)
        throw TEngineError::Oracle(900, QStringLiteral("invalid SQL statement"));
    return Run(*translation, sql, binds);
}

std::unique_ptr<TEngineCursor> TEngineDatabase::ExecuteStatement(const QString& sql, TEngineBinds& binds)
{
    if (!Db)
        throw TEngineError::Oracle(3114, QStringLiteral("not connected to ORACLE"));
    std::shared_ptr<const TTranslation> translation;
    try {
        translation = Translate(sql, true);
    } catch (const TEngineError& error) {
        // A view kept invalid by FORCE is compiled again when it is next named.
        if (error.Code != 942 || !RevalidateViews(*this, sql))
            throw;
        translation = Translate(sql, true);
    }
    struct TDepth
    {
        int& Depth;
        explicit TDepth(int& depth) : Depth(++depth) {}
        ~TDepth() { --Depth; }
    } depth(StatementDepth);
    if (!translation->LiteralRows || translation->Kind != TStatementKind::Dml || StatementDepth > 1) {
        HoldTablePrograms(false);
        LastLoadTable.clear();
    }
    if (Plsql.QueryDepth > 0)
        RefuseChangeInsideQuery(translation->Kind, translation->Tokens);
    switch (translation->Kind) {
    case TStatementKind::Commit:
        Commit();
        break;
    case TStatementKind::Rollback:
        Rollback();
        break;
    case TStatementKind::NoOp:
        break;
    case TStatementKind::Session:
        AlterSession(*translation);
        break;
    case TStatementKind::Engine:
        if (IsDdlStatement(translation->Tokens)) {
            RunDdlStatement(*this, sql, translation->Tokens);
            break;
        }
        return RunEngineStatement(*this, sql, translation->Tokens, binds);
    case TStatementKind::CreateSynonym:
    case TStatementKind::DropSynonym:
        Commit();
        EnsureCatalog();
        RunSynonym(*translation);
        break;
    case TStatementKind::Ddl:
        Commit();
        EnsureCatalog();
        if (translation->DmlEvent == QLatin1String("TRUNCATE")) {
            // Oracle's TRUNCATE fires no trigger and checks no row: its DELETE passes the
            // table's programs by (Run would let them run again).
            RefuseTruncateOfReferencedTable(*this, translation->DmlTable);
            HoldTablePrograms(true);
            try {
                ExecuteDirect(translation->Sql.toUtf8().constData());
            } catch (...) {
                HoldTablePrograms(false);
                throw;
            }
            HoldTablePrograms(false);
        } else {
            Run(*translation, sql, binds);
        }
        RecordObjectTimes(*this);
        SchemaChanged();
        break;
    case TStatementKind::Dml:
        // Only a change of a table's rows: SAVEPOINT or LOCK TABLE keep the transaction they open.
        if (translation->DmlTable.isEmpty()) {
            BeginWrite();
            return RunDml(*translation, sql, binds);
        }
        return RunWriting([&] { return RunDml(*translation, sql, binds); });
    case TStatementKind::Compound:
        BeginWrite();
        return RunCompound(*translation, binds);
    case TStatementKind::Query:
        if (translation->ForUpdate)
            BeginWrite();
        return Run(*translation, sql, binds);
    }
    return std::make_unique<TEngineCursor>(this, nullptr, false, 0, QString(), QSet<QString>());
}

// Runs a change in the session's transaction, opening it when none is open. A statement that
// opened it and changed no row (it failed, or found none) ends it again: Oracle holds no lock
// for such a statement, while the engine's write lock holds the whole file against other
// sessions' writes until the transaction ends.
std::unique_ptr<TEngineCursor> TEngineDatabase::RunWriting(const std::function<std::unique_ptr<TEngineCursor>()>& run)
{
    const bool opens = !InTransaction();
    BeginWrite();
    const sqlite3_int64 before = sqlite3_total_changes64(Db);
    // Not while a block's query is still reading (a PL/SQL cursor loop): it reads in the
    // transaction. A read of another call on the connection (a background load of names) keeps
    // reading through the rollback of a transaction that changed nothing, and must not keep the
    // file's write lock held.
    auto reading = [this] {
        if (Plsql.BlockDepth == 0)
            return false;
        for (sqlite3_stmt* statement = sqlite3_next_stmt(Db, nullptr); statement; statement = sqlite3_next_stmt(Db, statement))
            if (sqlite3_stmt_busy(statement))
                return true;
        return false;
    };
    auto endUnchanged = [&] {
        if (opens && InTransaction() && sqlite3_total_changes64(Db) == before && !reading())
            ExecuteDirect("ROLLBACK");
    };
    std::unique_ptr<TEngineCursor> cursor;
    try {
        cursor = run();
    } catch (...) {
        endUnchanged();
        throw;
    }
    if (cursor->ColumnCount() == 0)
        endUnchanged();
    return cursor;
}

// A DML statement between the statement triggers of its table.
std::unique_ptr<TEngineCursor> TEngineDatabase::RunDml(const TTranslation& translation, const QString& original, TEngineBinds& binds)
{
    if (translation.DmlTable.isEmpty())
        return Run(translation, original, binds);
    if (IsView(translation.DmlTable))
        if (std::unique_ptr<TEngineCursor> cursor = RunViewDml(*this, original, binds))
            return cursor;
    FireStatementTriggers(*this, translation.DmlTable, translation.DmlEvent, QStringLiteral("BEFORE"));
    std::unique_ptr<TEngineCursor> cursor = translation.LiteralRows ? RunLiteralRows(translation, original, binds)
                                                                    : Run(translation, original, binds);
    FireStatementTriggers(*this, translation.DmlTable, translation.DmlEvent, QStringLiteral("AFTER"));
    return cursor;
}

// The steps of a MERGE or multitable INSERT, each a statement of its own, under a savepoint so
// that a failing step undoes the steps before it and the statement fails whole.
std::unique_ptr<TEngineCursor> TEngineDatabase::RunCompound(const TTranslation& translation, TEngineBinds& binds)
{
    ExecuteDirect("SAVEPOINT \"COMPOUND$\"");
    qint64 changes = 0;
    QString rowId; // of the last row inserted, as a plain INSERT reports it
    TEngineBinds stepBinds = binds;
    try {
        for (const TCompoundStep& step : translation.Steps) {
            std::unique_ptr<TEngineCursor> cursor = ExecuteStatement(step.Sql, stepBinds);
            switch (step.Role) {
            case TCompoundRole::Change:
                changes += cursor->RowsProcessed();
                if (!cursor->RowId().isEmpty() && cursor->RowsProcessed() > 0)
                    rowId = cursor->RowId();
                break;
            case TCompoundRole::QuietChange:
                break;
            case TCompoundRole::Unstable: {
                const TEngineValue count = cursor->Eof() ? TEngineValue() : cursor->Value(0);
                if (std::holds_alternative<qint64>(count) && std::get<qint64>(count) > 0)
                    throw TEngineError::Oracle(30926, QStringLiteral("unable to get a stable set of rows in the source tables"));
                break;
            }
            case TCompoundRole::Bound:
                stepBinds.insert(QStringLiteral("COMPOUND$BOUND"), cursor->Eof() ? TEngineValue() : cursor->Value(0));
                break;
            }
        }
    } catch (...) {
        ExecuteDirect("ROLLBACK TO \"COMPOUND$\"");
        ExecuteDirect("RELEASE \"COMPOUND$\"");
        throw;
    }
    ExecuteDirect("RELEASE \"COMPOUND$\"");
    return std::make_unique<TEngineCursor>(this, nullptr, false, changes, rowId, QSet<QString>());
}

std::unique_ptr<TEngineCursor> TEngineDatabase::Run(const TTranslation& translation, const QString& original, TEngineBinds& binds)
{
    HoldTablePrograms(false);
    // A table program that failed halfway leaves its write-back depth where it stood.
    struct TFixupGuard
    {
        int& Depth;
        int Saved;
        ~TFixupGuard() { Depth = Saved; }
    } fixup{Plsql.FixupDepth, Plsql.FixupDepth};
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = translation.Sql.toUtf8();
    int rc = sqlite3_prepare_v2(Db, sql.constData(), int(sql.size()), &statement, nullptr);
    // Stored functions are registered when a statement first names them.
    for (int loaded = 0; rc != SQLITE_OK; ++loaded) {
        const TEngineError error = ErrorOf(rc, &translation, original); // before the catalog is read
        if (loaded >= MaxFunctionsLoaded || !RegisterMissingFunction(*this)) {
            if (error.Code == 942 || error.Code == 904)
                RefuseBrokenViews(*this, translation.Sql);
            throw error;
        }
        rc = sqlite3_prepare_v2(Db, sql.constData(), int(sql.size()), &statement, nullptr);
    }
    if (translation.Kind == TStatementKind::Query && sqlite3_column_count(statement) > MaxColumns) {
        sqlite3_finalize(statement);
        throw TEngineError::Oracle(1792, QStringLiteral("maximum number of columns in a table or view is 1000"));
    }
    if (!BindAll(statement, binds)) {
        sqlite3_finalize(statement);
        throw TEngineError::Oracle(1008, QStringLiteral("not all variables bound"));
    }
    // A change of a table with foreign keys checks them when it is done, under a savepoint
    // that undoes it when a check fails.
    // Only a statement that no other statement runs can: a savepoint cannot open while a
    // statement is running.
    const bool defers = StepDepth == 0 && translation.Kind == TStatementKind::Dml && !translation.DmlTable.isEmpty()
                        && sqlite3_column_count(statement) == 0 && HasForeignKeys(translation.DmlTable)
                        && sqlite3_exec(Db, "SAVEPOINT \"CHECKS$\"", nullptr, nullptr, nullptr) == SQLITE_OK;
    TCheckFrame frame(PendingChecks);
    if (defers)
        frame.Open();
    auto undo = [&] {
        if (defers) {
            ExecuteDirect("ROLLBACK TO \"CHECKS$\"");
            ExecuteDirect("RELEASE \"CHECKS$\"");
        }
    };
    const bool rowQuery = translation.Kind == TStatementKind::Query && ReadsRows(original);
    Plsql.QueryDepth += rowQuery ? 1 : 0;
    ++StepDepth;
    rc = sqlite3_step(statement);
    --StepDepth;
    Plsql.QueryDepth -= rowQuery ? 1 : 0;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const TEngineError error = ErrorOf(rc, &translation, original);
        sqlite3_finalize(statement);
        frame.Close();
        undo();
        throw error;
    }
    const bool isInsert = translation.Kind == TStatementKind::Dml && translation.Sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive);
    const QString rowId = isInsert ? QString::number(sqlite3_last_insert_rowid(Db)) : QString();
    const qint64 changes = sqlite3_column_count(statement) == 0 ? sqlite3_changes64(Db) : 0;
    if (defers) {
        sqlite3_reset(statement);
        try {
            RunPendingChecks(frame.Close(), original);
        } catch (...) {
            sqlite3_finalize(statement);
            undo();
            throw;
        }
        ExecuteDirect("RELEASE \"CHECKS$\"");
    }
    auto cursor = std::make_unique<TEngineCursor>(this, statement, rc == SQLITE_ROW, changes, rowId, translation.QuotedNames,
                                                  translation.ColumnTypes);
    if (rowQuery)
        cursor->MarkQuery();
    return cursor;
}

// The rows of an INSERT of literal rows, each value fitted to its column and the rows bound in
// chunks to plain statements of the row shape prepared once, under a savepoint when more than
// one chunk goes in, so that the statement fails whole. (A chunk rather than a row per
// statement: each statement journals the pages it changes when the table has triggers.) The
// rows go in and fail in the order of the statement's own text: a value that does not fit
// fails after the rows before it went in. A shape that does not prepare, or a table whose rows
// must all be in before its keys are checked, runs as its whole SQL text, so that every error
// reads as it always did.
std::unique_ptr<TEngineCursor> TEngineDatabase::RunLiteralRows(const TTranslation& translation, const QString& original, TEngineBinds& binds)
{
    const TLiteralRows& rows = *translation.LiteralRows;
    const int count = rows.Rows();
    const int chunk = std::clamp(MaxLiteralParameters / rows.Width, 1, MaxLiteralChunk);
    if (RowStatements.size() + 3 > RowStatementLimit)
        ForgetRowStatements();
    if (!RealStatement && sqlite3_prepare_v3(Db, "SELECT CAST(?1 AS REAL)", -1, SQLITE_PREPARE_PERSISTENT, &RealStatement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(RealStatement);
        RealStatement = nullptr;
    }
    if (!RealStatement || !TakesRowByRow(translation.DmlTable) || !RowStatement(rows, std::min(chunk, count)))
        return Run(*Translate(original, false), original, binds);
    struct TFixupGuard
    {
        int& Depth;
        int Saved;
        ~TFixupGuard() { Depth = Saved; }
    } fixup{Plsql.FixupDepth, Plsql.FixupDepth};
    // The target of each column whose NULL the held program would refuse.
    std::vector<int> nullChecked;
    bool hold = StatementDepth == 1 && StepDepth == 0 && (ProgramsHeld || LastLoadTable == translation.DmlTable);
    if (hold) {
        auto checks = LoadNullChecks.constFind(translation.DmlTable);
        if (checks == LoadNullChecks.constEnd())
            checks = LoadNullChecks.insert(translation.DmlTable, InsertNullChecksAlone(*this, translation.DmlTable));
        hold = checks->has_value();
        for (qsizetype c = 0; hold && c < (*checks)->size(); ++c) {
            const QString& column = (**checks)[c];
            auto target = std::find_if(rows.Fits.cbegin(), rows.Fits.cend(), [&](const TColumnFit& fit) {
                return fit.Column.section(u'"', -2, -2).compare(column, Qt::CaseInsensitive) == 0;
            });
            hold = target != rows.Fits.cend();
            if (hold)
                nullChecked.push_back(int(target - rows.Fits.cbegin()));
        }
    }
    HoldTablePrograms(hold);
    LastLoadTable = StatementDepth == 1 ? translation.DmlTable : QString();
    const TNlsFormats formats{NlsFormat(TNlsFormat::Date), NlsFormat(TNlsFormat::Timestamp), NumericCharacters().Decimal};
    const TRealReader readReal = [this](const QByteArray& text) { return ReadReal(text); };
    bool savepoint = false;
    auto fail = [&](const TEngineError& error) {
        if (savepoint) {
            ExecuteDirect("ROLLBACK TO \"ROWS$\"");
            ExecuteDirect("RELEASE \"ROWS$\"");
        }
        return error;
    };
    // Inserts the fitted values of n rows.
    auto insert = [&](const TFitValue* values, int n) {
        sqlite3_stmt* statement = RowStatement(rows, n);
        if (!statement)
            throw fail(TEngineError::Oracle(600, QStringLiteral("internal error code, arguments: [literal rows]")));
        for (int i = 0; i < n * rows.Width; ++i) {
            const TFitValue& value = values[i];
            switch (value.Type) {
            case TFitType::Null:
                sqlite3_bind_null(statement, i + 1);
                break;
            case TFitType::Integer:
                sqlite3_bind_int64(statement, i + 1, value.Integer);
                break;
            case TFitType::Real:
                sqlite3_bind_double(statement, i + 1, value.Real);
                break;
            case TFitType::Text:
                sqlite3_bind_text(statement, i + 1, value.Bytes.constData(), int(value.Bytes.size()), SQLITE_STATIC);
                break;
            case TFitType::Blob:
                sqlite3_bind_blob(statement, i + 1, value.Bytes.constData(), int(value.Bytes.size()), SQLITE_STATIC);
                break;
            }
        }
        ++StepDepth;
        const int rc = sqlite3_step(statement);
        --StepDepth;
        if (rc != SQLITE_DONE) {
            const TEngineError error = ErrorOf(rc, &translation, original);
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            throw fail(error);
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return sqlite3_changes64(Db);
    };
    if (count > chunk || HasForeignKeys(translation.DmlTable)) {
        ExecuteDirect("SAVEPOINT \"ROWS$\"");
        savepoint = true;
    }
    const bool defers = StepDepth == 0 && HasForeignKeys(translation.DmlTable);
    TCheckFrame frame(PendingChecks);
    if (defers)
        frame.Open();
    qint64 changes = 0;
    std::vector<TFitValue> values(size_t(std::min(chunk, count) * rows.Width));
    TFitError fitError;
    for (int first = 0; first < count; first += chunk) {
        const int n = std::min(chunk, count - first);
        const TLiteralValue* literal = rows.Values.constData() + qsizetype(first) * rows.Width;
        for (int i = 0; i < n * rows.Width; ++i, ++literal) {
            if (FitLiteral(*literal, rows.Fits[i % rows.Width], formats, readReal, values[size_t(i)], fitError))
                continue;
            const int fitted = i / rows.Width;
            if (fitted > 0) {
                if (!savepoint) {
                    ExecuteDirect("SAVEPOINT \"ROWS$\"");
                    savepoint = true;
                }
                HoldTablePrograms(false); // the rows before it meet their program
                insert(values.data(), fitted);
            }
            throw fail(TEngineError::Oracle(fitError.Code, fitError.Message, 1, 1));
        }
        if (ProgramsHeld) {
            // A row with NULL where the program refuses it goes in with the program running, which
            // refuses it as it always did; the rows before it go in first.
            int held = 0;
            for (; held < n; ++held) {
                const TFitValue* row = values.data() + qsizetype(held) * rows.Width;
                const bool refused = std::any_of(nullChecked.cbegin(), nullChecked.cend(), [&](int c) {
                    return row[c].Type == TFitType::Null || (row[c].Type == TFitType::Real && std::isnan(row[c].Real));
                });
                if (refused)
                    break;
            }
            if (held < n) {
                if (held > 0) {
                    if (!savepoint) {
                        ExecuteDirect("SAVEPOINT \"ROWS$\"");
                        savepoint = true;
                    }
                    changes += insert(values.data(), held);
                }
                HoldTablePrograms(false);
                changes += insert(values.data() + qsizetype(held) * rows.Width, n - held);
                continue;
            }
        }
        changes += insert(values.data(), n);
    }
    if (defers) {
        try {
            RunPendingChecks(frame.Close(), original);
        } catch (const TEngineError& error) {
            throw fail(error);
        }
    }
    if (savepoint)
        ExecuteDirect("RELEASE \"ROWS$\"");
    return std::make_unique<TEngineCursor>(this, nullptr, false, changes, QString::number(sqlite3_last_insert_rowid(Db)), QSet<QString>());
}

sqlite3_stmt* TEngineDatabase::RowStatement(const TLiteralRows& rows, int count)
{
    // Made in one piece: statement after statement of a load looks its row statement up here.
    char counts[48];
    char* end = std::to_chars(counts, counts + 20, count).ptr;
    *end++ = '|';
    end = std::to_chars(end, end + 20, rows.Width).ptr;
    *end++ = '|';
    QString key;
    key.reserve(qsizetype(end - counts) + rows.Prefix.size());
    key.append(QLatin1StringView(counts, end - counts));
    key.append(rows.Prefix);
    if (sqlite3_stmt* statement = RowStatements.value(key))
        return statement;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = rows.Sql(count).toUtf8();
    if (sqlite3_prepare_v3(Db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    RowStatements.insert(key, statement);
    return statement;
}

// SQLite's own reading of a number literal, through the CAST the literal's SQL text gave it
// (RealStatement is prepared by RunLiteralRows).
double TEngineDatabase::ReadReal(const QByteArray& text)
{
    sqlite3_bind_blob(RealStatement, 1, text.constData(), int(text.size()), SQLITE_STATIC);
    const double value = sqlite3_step(RealStatement) == SQLITE_ROW ? sqlite3_column_double(RealStatement, 0) : 0.0;
    sqlite3_reset(RealStatement);
    return value;
}

bool TEngineDatabase::HasForeignKeys(const QString& table)
{
    if (table.isEmpty())
        return false;
    auto it = ForeignKeyTables.constFind(table);
    if (it != ForeignKeyTables.constEnd())
        return *it;
    bool has = false;
    for (const TConstraint& c : TableConstraints(*this, table))
        has = has || (c.Type == u'R' && c.Enabled);
    ForeignKeyTables.insert(table, has);
    return has;
}

bool TEngineDatabase::DeferCheck(const QByteArray& sql, qint64 rowid, QString& error)
{
    // Only the rows of the statement that opened the frame wait for its end.
    if (!PendingChecks.empty() && StepDepth == 1) {
        std::vector<TPendingCheck>& checks = PendingChecks.back();
        // The rows of one statement share their check's text.
        checks.push_back({!checks.empty() && checks.back().Sql == sql ? checks.back().Sql : sql, rowid});
        return true;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(Db, sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, rowid);
        rc = sqlite3_step(statement);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        error = QString::fromUtf8(sqlite3_errmsg(Db));
    sqlite3_finalize(statement);
    return error.isEmpty();
}

void TEngineDatabase::RunPendingChecks(std::vector<TPendingCheck> checks, const QString& original)
{
    sqlite3_stmt* statement = nullptr;
    QByteArray prepared;
    for (const TPendingCheck& check : checks) {
        int rc = SQLITE_OK;
        if (!statement || check.Sql != prepared) {
            sqlite3_finalize(statement);
            statement = nullptr;
            prepared = check.Sql;
            rc = sqlite3_prepare_v2(Db, prepared.constData(), int(prepared.size()), &statement, nullptr);
        }
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, check.RowId);
            rc = sqlite3_step(statement);
        }
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            const TEngineError error = ErrorOf(rc, nullptr, original);
            sqlite3_finalize(statement);
            throw error;
        }
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

bool TEngineDatabase::TakesRowByRow(const QString& table)
{
    if (table.isEmpty())
        return false;
    auto it = RowByRowTables.constFind(table);
    if (it != RowByRowTables.constEnd())
        return *it;
    // SQLite checks foreign keys when the statement ends: a row may name a parent that a later
    // row of the same statement inserts, which rows inserted one by one would refuse.
    const char* sql = "SELECT (SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE) = 1"
                      " AND NOT EXISTS (SELECT 1 FROM pragma_foreign_key_list(?1, 'main'))";
    sqlite3_stmt* statement = nullptr;
    bool takes = false;
    if (sqlite3_prepare_v2(Db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        takes = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
    }
    sqlite3_finalize(statement);
    RowByRowTables.insert(table, takes);
    return takes;
}

void TEngineDatabase::HoldTablePrograms(bool hold)
{
    if (hold == ProgramsHeld || !Db)
        return;
    int enabled = 1;
    sqlite3_db_config(Db, SQLITE_DBCONFIG_ENABLE_TRIGGER, hold ? 0 : 1, &enabled);
    ProgramsHeld = enabled == 0;
}

void TEngineDatabase::ForgetRowStatements()
{
    for (sqlite3_stmt* statement : std::as_const(RowStatements))
        sqlite3_finalize(statement);
    sqlite3_finalize(RealStatement);
    RealStatement = nullptr;
    RowStatements.clear();
    RowByRowTables.clear();
    LoadNullChecks.clear();
    ForeignKeyTables.clear();
}

void TEngineDatabase::RunSynonym(const TTranslation& translation)
{
    const TSynonymDefinition& s = translation.Synonym;
    const QString owner = s.Public ? QStringLiteral("PUBLIC") : QString(QLatin1String(""));
    const bool exists = SynonymExists(*this, owner, s.Name);
    if (translation.Kind == TStatementKind::DropSynonym && !exists)
        throw s.Public ? TEngineError::Oracle(1432, QStringLiteral("public synonym to be dropped does not exist"))
                       : TEngineError::Oracle(1434, QStringLiteral("private synonym to be dropped does not exist"));
    const bool clashes = translation.Kind == TStatementKind::CreateSynonym
                         && ((exists && !s.OrReplace) || (!s.Public && !exists && ObjectExists(*this, s.Name)));
    if (clashes)
        throw TEngineError::Oracle(955, QStringLiteral("name is already used by an existing object"));
    BeginWrite();
    try {
        if (exists)
            DropSynonym(*this, owner, s.Name);
        if (translation.Kind == TStatementKind::CreateSynonym) {
            TSynonymDefinition stored = s;
            if (stored.TableOwner == UserName)
                stored.TableOwner = QLatin1String("");
            CreateSynonym(*this, owner, stored);
        }
        RecordObjectTimes(*this);
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
    SchemaChanged();
}

qint64 TEngineDatabase::PragmaNumber(sqlite3_stmt*& statement, const char* sql)
{
    if (!statement && sqlite3_prepare_v3(Db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw ErrorOf(sqlite3_errcode(Db), nullptr, QString());
    const int rc = sqlite3_step(statement);
    const qint64 value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_reset(statement);
    if (rc != SQLITE_ROW)
        throw ErrorOf(rc, nullptr, QString());
    return value;
}

void TEngineDatabase::FollowOtherConnections()
{
    // data_version moves when another connection commits; only then can the schema cookie, which
    // every schema change moves, be different from the one the caches were read with.
    const qint64 version = PragmaNumber(DataVersionStatement, "PRAGMA data_version");
    if (version == DataVersion)
        return;
    DataVersion = version;
    if (PragmaNumber(SchemaVersionStatement, "PRAGMA schema_version") != SchemaCookie)
        SchemaChanged();
}

void TEngineDatabase::SchemaChanged()
{
    SchemaCookie = PragmaNumber(SchemaVersionStatement, "PRAGMA schema_version");
    QSet<QString> dateColumns = DateColumnNames(*this);
    Plsql.TriggerUnits.clear();
    Plsql.StatementTriggersRead = false;
    Plsql.StoredFunctionsRead = false;
    TSchemaTables tables = ReadSchemaTables(Db);
    QSet<QString> lobColumns;
    for (const QList<TSchemaColumn>& columns : std::as_const(tables))
        for (const TSchemaColumn& column : columns)
            if (TypeOfDeclared(column.Type).Lob)
                lobColumns.insert(column.Name);
    QSet<QString> views;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(Db, "SELECT upper(name) FROM main.sqlite_master WHERE type = 'view'", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            views.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    // A file made before the constraint catalog has no JSON columns to read.
    QSet<QString> jsonColumns;
    if (sqlite3_prepare_v2(Db, "SELECT table_name, search_condition FROM \"ENGINE$CONSTRAINTS\" WHERE constraint_type = 'C'", -1, &statement,
                           nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QString column = JsonCheckedColumn(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
            if (!column.isEmpty())
                jsonColumns.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).toUpper() + u'.' + column);
        }
    }
    sqlite3_finalize(statement);
    // A file made before the synonym catalog has none.
    QHash<QString, QString> synonyms;
    if (sqlite3_prepare_v2(Db, "SELECT synonym_name, upper(table_name) FROM \"ENGINE$SYNONYMS\" WHERE has_view", -1, &statement, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            synonyms.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
    }
    sqlite3_finalize(statement);
    TRewriteContext types;
    ReadTypeShapes(*this, types);
    ForgetRowStatements();
    std::lock_guard lock(StateMutex);
    ForgetTranslations();
    LiteralShapes.clear();
    ++SchemaVersion;
    Context.DateColumns = std::move(dateColumns);
    Context.LobColumns = std::move(lobColumns);
    Context.Tables = std::move(tables);
    Context.Views = std::move(views);
    Context.JsonColumns = std::move(jsonColumns);
    Context.Synonyms = std::move(synonyms);
    Context.CollectionColumns = std::move(types.CollectionColumns);
    Context.ObjectAttributes = std::move(types.ObjectAttributes);
    Context.FunctionTypes = std::move(types.FunctionTypes);
}

bool TEngineDatabase::IsView(const QString& name) const
{
    std::lock_guard lock(StateMutex);
    return Context.Views.contains(name);
}

QString TEngineDatabase::NlsFormat(TNlsFormat which) const
{
    std::lock_guard lock(StateMutex);
    return which == TNlsFormat::Date ? NlsDateFormat : NlsTimestampFormat;
}

TNumericCharacters TEngineDatabase::NumericCharacters() const
{
    std::lock_guard lock(StateMutex);
    return NlsNumeric;
}

void TEngineDatabase::AlterSession(const TTranslation& translation)
{
    for (const auto& [name, value] : translation.SessionParameters) {
        if (name == QLatin1String("NLS_DATE_FORMAT") || name == QLatin1String("NLS_TIMESTAMP_FORMAT")) {
            QString error;
            if (!CheckDateModel(value, error))
                throw TEngineError::Oracle(1821, QStringLiteral("date format not recognized"));
            std::lock_guard lock(StateMutex);
            (name == QLatin1String("NLS_DATE_FORMAT") ? NlsDateFormat : NlsTimestampFormat) = value;
            if (name == QLatin1String("NLS_DATE_FORMAT") && Context.DateFormat != value) {
                // The format sizes TO_CHAR of a date in the result columns of translated queries.
                Context.DateFormat = value;
                ForgetTranslations();
            }
            continue;
        }
        if (name == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
            TNumericCharacters characters;
            if (!ValidNumericCharacters(value, characters))
                throw TEngineError::Oracle(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"));
            std::lock_guard lock(StateMutex);
            NlsNumeric = characters;
            continue;
        }
        if (name == QLatin1String("CURRENT_SCHEMA")) {
            // Every object belongs to whoever logs on; a schema that is a known user is accepted.
            if (!IsKnownUser(*this, value))
                throw TEngineError::Oracle(1435, QStringLiteral("user does not exist"));
            Plsql.Parameters.insert(name, value);
            continue;
        }
        if (!IsDefaultSessionSetting(name, value))
            throw TEngineError::Oracle(3001, QStringLiteral("unimplemented feature"));
    }
}

void TEngineDatabase::EnableServerOutput(int bufferSize)
{
    std::lock_guard lock(StateMutex);
    OutputEnabled = true;
    OutputLimit = bufferSize;
}

void TEngineDatabase::DisableServerOutput()
{
    std::lock_guard lock(StateMutex);
    OutputEnabled = false;
    OutputLines.clear();
    OutputSize = 0;
}

void TEngineDatabase::PutLine(const QString& line)
{
    std::lock_guard lock(StateMutex);
    if (!OutputEnabled)
        return;
    if (OutputSize + line.size() > OutputLimit)
        throw TEngineError::Oracle(20000, QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(OutputLimit));
    OutputSize += int(line.size());
    OutputLines.append(line);
}

bool TEngineDatabase::ReadLine(QString& line)
{
    std::lock_guard lock(StateMutex);
    if (OutputLines.isEmpty())
        return false;
    line = OutputLines.takeFirst();
    OutputSize -= int(line.size());
    return true;
}
