// The client library model: whether this build can reach a database at all. The embedded engine
// is built in and always there; the Oracle client library is loaded at run time when a logon
// names an Oracle database.
#pragma once

class TOracleClient
{
public:
    // True when at least one database client is available; a later Release undoes the load.
    static bool LoadLibrary();
    static void ReleaseLibrary();
    static bool Loaded();
};
