// The net service names of the Oracle client's tnsnames.ora, offered in the logon dialog's
// Database list; the client library itself resolves them when a session logs on.
#pragma once

#include <QString>
#include <QStringList>

// The file the client reads: $TNS_ADMIN's, else the selected Oracle home's network/admin
// folder's, else $ORACLE_HOME's. Empty when none exists.
QString TnsNamesFile();

// The aliases defined at the top level of the file, in the file's order, each once; a missing
// or unreadable file gives none. "a, b = (DESCRIPTION = ...)" defines both a and b.
QStringList TnsNamesAliases(const QString& path);
