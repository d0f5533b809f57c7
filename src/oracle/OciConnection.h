// One physical connection through the client library (an environment, a server attachment and
// a user session on a service context), and the cursor of one statement executed on it.
#pragma once

#include "oracle/OciLibrary.h"
#include "oracle/OracleDriver.h"

#include <QByteArray>

#include <memory>
#include <mutex>

class TOciConnection : public TOracleConnection
{
public:
    explicit TOciConnection(std::shared_ptr<TOciLibrary> library);
    ~TOciConnection() override;

    void LogOn(const QString& user, const QString& password, const QString& database, oci::ub4 mode);

    std::unique_ptr<TOracleCursor> Execute(const QString& sql, TOracleVariables& variables) override;
    void Commit() override;
    void Rollback() override;
    void Break() override;
    void Close() override;
    void Ping() override;
    void EnableServerOutput(int bufferSize) override;
    void DisableServerOutput() override;
    bool ReadServerOutputLine(QString& line) override;
    std::unique_ptr<TOracleCursor> OpenRefCursor(const TOracleValue& value) override;
    // Keeps a REF CURSOR's statement handle that a PL/SQL call filled; the value names it.
    TOracleValue KeepRefCursor(oci::OCIStmt* statement);

    // Throws the error a failed call left in the error handle, with the place in sql that the
    // statement's parse error offset names. A connection-loss code marks the connection lost.
    void Check(oci::sword status, oci::OCIStmt* statement = nullptr, const QByteArray& sql = QByteArray());

    const TOciLibrary& Api() const { return *Library; }
    oci::OCIEnv* Env = nullptr;
    oci::OCIError* Err = nullptr;
    oci::OCISvcCtx* Svc = nullptr;

private:
    void FreeHandles();

    std::shared_ptr<TOciLibrary> Library;
    oci::OCIError* BreakErr = nullptr; // a call's error handle must not be shared with the break
    oci::OCIServer* Server = nullptr;
    oci::OCISession* Session = nullptr;
    bool SessionBegun = false;
    bool Attached = false;
    std::mutex HandleGuard; // keeps Break from racing Close
    // REF CURSOR handles out-variables received and nobody opened yet; freed with the environment.
    QHash<qint64, oci::OCIStmt*> RefCursors;
    qint64 LastRefCursor = 0;
};

// Executes sql on connection: prepares, binds the variables the statement names, executes,
// writes out-values back and, for a query, describes and fetches the first rows.
std::unique_ptr<TOracleCursor> ExecuteOciStatement(TOciConnection& connection, const QString& sql,
                                                   TOracleVariables& variables);
// The rows of a REF CURSOR's statement handle, which the cursor frees when it goes.
std::unique_ptr<TOracleCursor> OpenOciRefCursor(TOciConnection& connection, oci::OCIStmt* statement);
