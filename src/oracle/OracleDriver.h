// The driver interface beneath the access layer: one physical connection and the cursor of one
// executed statement. The embedded engine is one driver; a driver for Oracle servers through
// the client library slots in beside it without changes above.
#pragma once

#include "oracle/OracleValue.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

struct TOracleFieldInfo
{
    QString Name;
    int Type = 0; // TOracleType code
    int Precision = 0;
    int Scale = 0;
    int Size = 0;
};

struct TOracleVariable
{
    int Type = 0; // TOracleType code it was declared with
    TOracleValue Value;
    // The most text a string variable declared with a size holds, in bytes (in characters when
    // SizeInCharacters); 0 for no bound of its own. A block that assigns more fails.
    int Size = 0;
    bool SizeInCharacters = false;
};

// Bind variables by upper-case name without the colon; a driver writes out-values back.
using TOracleVariables = QHash<QString, TOracleVariable>;

class TOracleCursor
{
public:
    virtual ~TOracleCursor() = default;

    virtual int FieldCount() const = 0;
    virtual const TOracleFieldInfo& Field(int index) const = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    virtual TOracleValue Value(int index) const = 0;
    virtual qint64 RowsProcessed() const = 0;
    virtual QString RowId() const = 0; // of the last row an INSERT processed, else empty
};

class TOracleConnection
{
public:
    virtual ~TOracleConnection() = default;

    // Throws TOracleError. The cursor is positioned on the first row, if any.
    virtual std::unique_ptr<TOracleCursor> Execute(const QString& sql, TOracleVariables& variables) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Safe from any thread while another thread runs a call on this connection.
    virtual void Break() = 0;
    virtual void Close() = 0;
    // Asks the server for an answer without reconnecting; throws TOracleError when none comes.
    virtual void Ping();
    virtual void EnableServerOutput(int bufferSize) = 0;
    virtual void DisableServerOutput() = 0;
    virtual bool ReadServerOutputLine(QString& line) = 0;
    // The rows of the cursor a REF CURSOR variable or field holds (value as the driver gave
    // it), positioned on the first row; the cursor is the caller's from then on. Throws
    // ORA-24338 for a value that holds none.
    virtual std::unique_ptr<TOracleCursor> OpenRefCursor(const TOracleValue& value) = 0;

    // Serialises the calls of thread-safe sessions on this connection; Break never takes it.
    std::recursive_mutex CallMutex;
    // Throws ORA-03113 for the first call after the connection was lost, ORA-03114 after that.
    void ThrowIfLost();
    bool Lost() const { return LostCalls.load() >= 0; }
    // The fault-injection hook: the connection behaves as if the network dropped it. A driver
    // that has just reported the loss itself passes reported, so later calls get ORA-03114.
    void MarkLost(bool reported = false) { LostCalls = reported ? 1 : 0; }

private:
    std::atomic<int> LostCalls{-1};
};

// Opens a physical connection through the driver the database string picks.
std::shared_ptr<TOracleConnection> OpenOracleConnection(const QString& user, const QString& password,
                                                        const QString& database, const QString& connectAs);
