// The Oracle client library, loaded at run time from the selected Oracle home with dlopen (it is
// never linked), and its entry points. Release and Initialize follow the home selection: a
// release forgets the loaded library, the next initialisation loads the selected home's.
#pragma once

#include "oracle/OciApi.h"

#include <QString>

#include <memory>

// The resolved entry points of one loaded client library. Connections hold it, so a library
// stays mapped while a connection uses it even when the program released it meanwhile.
struct TOciLibrary
{
    TOciLibrary() = default;
    ~TOciLibrary();
    TOciLibrary(const TOciLibrary&) = delete;
    TOciLibrary& operator=(const TOciLibrary&) = delete;

    QString Path;
    void* Handle = nullptr;
    // Once an environment was created the library runs threads and handlers of its own that
    // cannot be unloaded safely; it then stays mapped for the rest of the process.
    bool KeepMapped = false;

    oci::OCIEnvNlsCreateFn EnvNlsCreate = nullptr;
    oci::OCIHandleAllocFn HandleAlloc = nullptr;
    oci::OCIHandleFreeFn HandleFree = nullptr;
    oci::OCIDescriptorAllocFn DescriptorAlloc = nullptr;
    oci::OCIDescriptorFreeFn DescriptorFree = nullptr;
    oci::OCIAttrSetFn AttrSet = nullptr;
    oci::OCIAttrGetFn AttrGet = nullptr;
    oci::OCIErrorGetFn ErrorGet = nullptr;
    oci::OCIServerAttachFn ServerAttach = nullptr;
    oci::OCIServerDetachFn ServerDetach = nullptr;
    oci::OCISessionBeginFn SessionBegin = nullptr;
    oci::OCISessionEndFn SessionEnd = nullptr;
    oci::OCITransCommitFn TransCommit = nullptr;
    oci::OCITransRollbackFn TransRollback = nullptr;
    oci::OCIBreakFn Break = nullptr;
    oci::OCIResetFn Reset = nullptr;
    oci::OCIPingFn Ping = nullptr;
    oci::OCIStmtPrepare2Fn StmtPrepare2 = nullptr;
    oci::OCIStmtReleaseFn StmtRelease = nullptr;
    oci::OCIStmtExecuteFn StmtExecute = nullptr;
    oci::OCIStmtFetch2Fn StmtFetch2 = nullptr;
    oci::OCIStmtGetBindInfoFn StmtGetBindInfo = nullptr;
    oci::OCIParamGetFn ParamGet = nullptr;
    oci::OCIBindByNameFn BindByName = nullptr;
    oci::OCIDefineByPosFn DefineByPos = nullptr;
    oci::OCILobGetLength2Fn LobGetLength2 = nullptr;
    oci::OCILobRead2Fn LobRead2 = nullptr;
    oci::OCIDateTimeGetDateFn DateTimeGetDate = nullptr;
    oci::OCIDateTimeGetTimeFn DateTimeGetTime = nullptr;
    oci::OCIRowidToCharFn RowidToChar = nullptr;
};

// Loads the client library of the selected home unless one is loaded. Throws TOracleError
// with a message beginning "Initialization error" when no library can be loaded.
void InitializeOciLibrary();
// Forgets the loaded library; connections that still use it keep it.
void ReleaseOciLibrary();
bool OciLibraryLoaded();
// The loaded library, initialising it first when needed (throws like InitializeOciLibrary).
std::shared_ptr<TOciLibrary> OciLibrary();
