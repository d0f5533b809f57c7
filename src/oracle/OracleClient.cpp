// The client library model over the library loader.
#include "oracle/OracleClient.h"

#include "oracle/OciLibrary.h"
#include "oracle/OracleError.h"

bool TOracleClient::LoadLibrary()
{
    try {
        InitializeOciLibrary();
        return true;
    } catch (const TOracleError&) {
        // Only whether a client is there matters here; the logon reports the reason.
        return false;
    }
}

void TOracleClient::ReleaseLibrary()
{
    ReleaseOciLibrary();
}

bool TOracleClient::Loaded()
{
    return OciLibraryLoaded();
}
