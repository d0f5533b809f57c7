// The client library model the program sees: whether the Oracle client library of the selected
// home can be loaded. The embedded engine is built in and needs no client, so a machine without
// one still opens embedded databases.
#pragma once

class TOracleClient
{
public:
    // True when the Oracle client library is loaded (it was, or it loads now).
    static bool LoadLibrary();
    static void ReleaseLibrary();
    static bool Loaded();
};
