// Sessions over the driver connections.
#include "oracle/OracleSession.h"

#include "oracle/OracleDriver.h"
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"

TOracleSession::TOracleSession() = default;

TOracleSession::~TOracleSession()
{
    try {
        RollbackAndLogOff();
    } catch (const TOracleError&) {
        // A destructor cannot report: closing the connection discards its open work.
        ReleaseConnection();
    }
}

std::shared_ptr<TOracleConnection> TOracleSession::CurrentConnection() const
{
    std::lock_guard lock(ConnectionGuard);
    return Connection;
}

void TOracleSession::ReleaseConnection()
{
    std::shared_ptr<TOracleConnection> released;
    {
        std::lock_guard lock(ConnectionGuard);
        released.swap(Connection);
    }
    if (released && OwnsConnection)
        released->Close();
    OwnsConnection = false;
}

void TOracleSession::LogOn(const QString& user, const QString& password, const QString& database, const QString& connectAs)
{
    LogOff();
    std::shared_ptr<TOracleConnection> opened = OpenOracleConnection(user, password, database, connectAs);
    {
        std::lock_guard lock(ConnectionGuard);
        Connection = std::move(opened);
    }
    OwnsConnection = true;
    Username = user.trimmed();
    Database = database.trimmed();
    Role = connectAs;
}

void TOracleSession::LogOff()
{
    const std::shared_ptr<TOracleConnection> connection = CurrentConnection();
    if (!connection)
        return;
    if (OwnsConnection && !connection->Lost()) {
        auto lock = LockCalls(*connection);
        try {
            if (RollbackOnDisconnectOn)
                connection->Rollback();
            else
                connection->Commit();
        } catch (const TOracleError&) {
            ReleaseConnection();
            throw;
        }
    }
    ReleaseConnection();
}

void TOracleSession::RollbackAndLogOff()
{
    const std::shared_ptr<TOracleConnection> connection = CurrentConnection();
    if (!connection)
        return;
    if (OwnsConnection && !connection->Lost()) {
        auto lock = LockCalls(*connection);
        try {
            connection->Rollback();
        } catch (const TOracleError&) {
            ReleaseConnection();
            throw;
        }
    }
    ReleaseConnection();
}

bool TOracleSession::Connected() const
{
    return CurrentConnection() != nullptr;
}

std::shared_ptr<TOracleConnection> TOracleSession::ActiveConnection() const
{
    std::shared_ptr<TOracleConnection> connection = CurrentConnection();
    if (!connection)
        throw TOracleError::Make(TOracleError::NotConnected, QStringLiteral("not connected to ORACLE"));
    connection->ThrowIfLost();
    return connection;
}

std::unique_lock<std::recursive_mutex> TOracleSession::LockCalls(TOracleConnection& connection) const
{
    return ThreadSafeOn ? std::unique_lock(connection.CallMutex) : std::unique_lock<std::recursive_mutex>();
}

void TOracleSession::Commit()
{
    const auto connection = ActiveConnection();
    auto lock = LockCalls(*connection);
    connection->Commit();
}

void TOracleSession::Rollback()
{
    const auto connection = ActiveConnection();
    auto lock = LockCalls(*connection);
    connection->Rollback();
}

bool TOracleSession::CheckConnection()
{
    if (!Connected())
        return false;
    try {
        const auto connection = ActiveConnection();
        auto lock = LockCalls(*connection);
        connection->Ping();
        return true;
    } catch (const TOracleError& error) {
        // A missing table or an invalid cursor still proves that the server answered.
        if (error.ErrorCode() == 942 || error.ErrorCode() == 1001)
            return true;
        ReleaseConnection();
        return false;
    }
}

bool TOracleSession::InTransaction()
{
    TOracleQuery test(this);
    test.SetSQL(QStringLiteral("begin :id := sys.dbms_transaction.local_transaction_id; end;"));
    test.DeclareVariable(QStringLiteral("id"), otString);
    test.Execute();
    return !test.GetVariable(QStringLiteral("id")).IsNull();
}

void TOracleSession::BreakExecution()
{
    if (const std::shared_ptr<TOracleConnection> connection = CurrentConnection())
        connection->Break();
}

void TOracleSession::ShareConnection(const TOracleSession& other)
{
    const std::shared_ptr<TOracleConnection> shared = other.ActiveConnection();
    LogOff();
    {
        std::lock_guard lock(ConnectionGuard);
        Connection = shared;
    }
    OwnsConnection = false;
    Username = other.Username;
    Database = other.Database;
    Role = other.Role;
    ThreadSafeOn = other.ThreadSafeOn;
}

void TOracleSession::EnableServerOutput(int bufferSize)
{
    const auto connection = ActiveConnection();
    auto lock = LockCalls(*connection);
    connection->EnableServerOutput(bufferSize);
}

void TOracleSession::DisableServerOutput()
{
    const auto connection = ActiveConnection();
    auto lock = LockCalls(*connection);
    connection->DisableServerOutput();
}

bool TOracleSession::ReadServerOutputLine(QString& line)
{
    const auto connection = ActiveConnection();
    auto lock = LockCalls(*connection);
    return connection->ReadServerOutputLine(line);
}

void TOracleSession::SimulateConnectionLoss()
{
    if (const std::shared_ptr<TOracleConnection> connection = CurrentConnection())
        connection->MarkLost();
}
