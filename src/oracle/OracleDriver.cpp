// The choice of driver by database string.
#include "oracle/OracleDriver.h"

#include "oracle/EmbeddedDriver.h"
#include "oracle/OracleError.h"

std::shared_ptr<TOracleConnection> OpenOracleConnection(const QString& user, const QString&, const QString& database,
                                                        const QString&)
{
    // The embedded engine keeps no accounts: the password is neither checked nor kept.
    if (IsEmbeddedDatabase(database))
        return OpenEmbeddedConnection(user, database);
    throw TOracleError(0, QStringLiteral("Tarnwick-101: Cannot connect to \"%1\": the Oracle client driver is not "
                                         "installed. Only embedded databases (\"embedded:NAME\" or a .db, .sqlite or "
                                         ".sqlite3 file) can be opened.")
                              .arg(database));
}

void TOracleConnection::ThrowIfLost()
{
    if (LostCalls.load() < 0)
        return;
    if (LostCalls++ == 0)
        throw TOracleError::Make(TOracleError::EndOfCommunication, QStringLiteral("end-of-file on communication channel"));
    throw TOracleError::Make(TOracleError::NotConnected, QStringLiteral("not connected to ORACLE"));
}
