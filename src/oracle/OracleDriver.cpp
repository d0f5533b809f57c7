// The choice of driver by database string.
#include "oracle/OracleDriver.h"

#include "oracle/EmbeddedDriver.h"
#include "oracle/OciDriver.h"
#include "oracle/OracleError.h"

std::shared_ptr<TOracleConnection> OpenOracleConnection(const QString& user, const QString& password,
                                                        const QString& database, const QString& connectAs)
{
    // The embedded engine keeps no accounts: the password is neither checked nor kept.
    if (IsEmbeddedDatabase(database))
        return OpenEmbeddedConnection(user, database);
    return OpenOciConnection(user, password, database, connectAs);
}

void TOracleConnection::Ping()
{
    TOracleVariables none;
    Execute(QStringLiteral("select 'x' from dual"), none);
}

void TOracleConnection::ThrowIfLost()
{
    if (LostCalls.load() < 0)
        return;
    if (LostCalls++ == 0)
        throw TOracleError::Make(TOracleError::EndOfCommunication, QStringLiteral("end-of-file on communication channel"));
    throw TOracleError::Make(TOracleError::NotConnected, QStringLiteral("not connected to ORACLE"));
}
