// The driver for Oracle servers through the Oracle Call Interface of the client library loaded
// from the selected Oracle home. The database string is what the client understands: a
// tnsnames.ora alias, EZConnect (host[:port]/service) or a full connect descriptor.
#pragma once

#include "oracle/OracleDriver.h"

// connectAs is empty (or "NORMAL"), "SYSDBA" or "SYSOPER". Throws TOracleError: the server's
// logon errors (ORA-01017, ORA-12154, ...) or the library's "Initialization error".
std::shared_ptr<TOracleConnection> OpenOciConnection(const QString& user, const QString& password,
                                                     const QString& database, const QString& connectAs);

// True for the codes with which a server or the network reports a session gone for good.
bool IsConnectionLossCode(int code);
