// One Oracle session: logon, transaction control, the connection check, breaks, sharing of a
// physical connection between session objects, and server output.
#pragma once

#include <QString>

#include <memory>
#include <mutex>

class TOracleConnection;

class TOracleSession
{
public:
    TOracleSession();
    ~TOracleSession(); // rolls back open work and closes, like RollbackAndLogOff: never commits
    TOracleSession(const TOracleSession&) = delete;
    TOracleSession& operator=(const TOracleSession&) = delete;

    // The database string picks the driver: "embedded:NAME", a path ending in ".db", ".sqlite"
    // or ".sqlite3", or else an Oracle database. connectAs is empty, "SYSDBA" or "SYSOPER".
    void LogOn(const QString& user, const QString& password, const QString& database,
               const QString& connectAs = QString());
    // Commits unless RollbackOnDisconnect is set, then closes the connection. A session that
    // shares another's connection only lets go of it. A lost connection is dropped silently.
    void LogOff();
    // Rolls back whatever is still open, then logs off: for ending a session after the user
    // was asked about its work, so nothing left over is committed unasked. A lost connection
    // is dropped silently.
    void RollbackAndLogOff();
    bool Connected() const;

    QString LogonUsername() const { return Username; }
    QString LogonDatabase() const { return Database; }
    QString ConnectAs() const { return Role; }

    void Commit();
    void Rollback();

    // Commit after every statement a query executes.
    bool AutoCommit() const { return AutoCommitOn; }
    void SetAutoCommit(bool on) { AutoCommitOn = on; }
    bool RollbackOnDisconnect() const { return RollbackOnDisconnectOn; }
    void SetRollbackOnDisconnect(bool on) { RollbackOnDisconnectOn = on; }
    // Serialise calls from several threads on the physical connection.
    bool ThreadSafe() const { return ThreadSafeOn; }
    void SetThreadSafe(bool on) { ThreadSafeOn = on; }

    // Asks the server for an answer without reconnecting (the embedded engine runs
    // "select 'x' from dual", the client driver pings). Returns false, after logging the
    // session off, when the session is not connected or the check fails.
    bool CheckConnection();
    // True when "begin :id := sys.dbms_transaction.local_transaction_id; end;" yields a value.
    bool InTransaction();
    // Interrupts the call running on the connection, from any thread; the call fails with
    // ORA-01013.
    void BreakExecution();

    // Uses the physical connection of other (same transaction), with its user and database.
    void ShareConnection(const TOracleSession& other);

    void EnableServerOutput(int bufferSize);
    void DisableServerOutput();
    // The next line of server output; false when there is none.
    bool ReadServerOutputLine(QString& line);

    // Fault injection for tests: the connection behaves as if the network dropped it.
    void SimulateConnectionLoss();

    // For TOracleQuery: the connection to run on, checked for loss; throws ORA-03114 when the
    // session is not connected.
    std::shared_ptr<TOracleConnection> ActiveConnection() const;
    // Held around every call on the connection while ThreadSafe is on; empty otherwise.
    std::unique_lock<std::recursive_mutex> LockCalls(TOracleConnection& connection) const;

private:
    void ReleaseConnection();
    std::shared_ptr<TOracleConnection> CurrentConnection() const;

    mutable std::mutex ConnectionGuard; // guards the pointer only, so a break never waits for a call
    std::shared_ptr<TOracleConnection> Connection;
    bool OwnsConnection = false;
    QString Username;
    QString Database;
    QString Role;
    bool AutoCommitOn = false;
    bool RollbackOnDisconnectOn = false;
    bool ThreadSafeOn = false;
};
