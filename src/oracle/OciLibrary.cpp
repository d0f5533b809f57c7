// Loading the client library of the selected Oracle home and resolving its entry points.
#include "oracle/OciLibrary.h"

#include "oracle/OracleError.h"
#include "oracle/OracleHomes.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <dlfcn.h>

namespace {

// Guards Loaded in all four functions below.
QMutex LibraryGuard;
// The program's current library; each connection holds its own reference, so resetting this does
// not unmap a library in use.
std::shared_ptr<TOciLibrary> Loaded;

[[noreturn]] void InitializationError(const QString& detail)
{
    throw TOracleError(0, QStringLiteral("Initialization error: ") + detail);
}

template <class TFunction>
void Resolve(TOciLibrary& library, TFunction& function, const char* name)
{
    // The symbol's address is cast to the entry point's type; a name the library lacks throws
    // before the library is used.
    function = reinterpret_cast<TFunction>(dlsym(library.Handle, name));
    if (!function)
        InitializationError(QStringLiteral("the Oracle client library %1 has no entry point %2")
                                .arg(library.Path, QString::fromLatin1(name)));
}

void ResolveAll(TOciLibrary& l)
{
    // All entry points are resolved at load, so a library lacking any one fails here rather than
    // at first use; the partly resolved library is dropped, and its destructor unloads it.
    Resolve(l, l.EnvNlsCreate, "OCIEnvNlsCreate");
    Resolve(l, l.HandleAlloc, "OCIHandleAlloc");
    Resolve(l, l.HandleFree, "OCIHandleFree");
    Resolve(l, l.DescriptorAlloc, "OCIDescriptorAlloc");
    Resolve(l, l.DescriptorFree, "OCIDescriptorFree");
    Resolve(l, l.AttrSet, "OCIAttrSet");
    Resolve(l, l.AttrGet, "OCIAttrGet");
    Resolve(l, l.ErrorGet, "OCIErrorGet");
    Resolve(l, l.ServerAttach, "OCIServerAttach");
    Resolve(l, l.ServerDetach, "OCIServerDetach");
    Resolve(l, l.SessionBegin, "OCISessionBegin");
    Resolve(l, l.SessionEnd, "OCISessionEnd");
    Resolve(l, l.TransCommit, "OCITransCommit");
    Resolve(l, l.TransRollback, "OCITransRollback");
    Resolve(l, l.Break, "OCIBreak");
    Resolve(l, l.Reset, "OCIReset");
    Resolve(l, l.Ping, "OCIPing");
    Resolve(l, l.StmtPrepare2, "OCIStmtPrepare2");
    Resolve(l, l.StmtRelease, "OCIStmtRelease");
    Resolve(l, l.StmtExecute, "OCIStmtExecute");
    Resolve(l, l.StmtFetch2, "OCIStmtFetch2");
    Resolve(l, l.StmtGetBindInfo, "OCIStmtGetBindInfo");
    Resolve(l, l.ParamGet, "OCIParamGet");
    Resolve(l, l.BindByName, "OCIBindByName");
    Resolve(l, l.DefineByPos, "OCIDefineByPos");
    Resolve(l, l.LobGetLength2, "OCILobGetLength2");
    Resolve(l, l.LobRead2, "OCILobRead2");
    Resolve(l, l.DateTimeGetDate, "OCIDateTimeGetDate");
    Resolve(l, l.DateTimeGetTime, "OCIDateTimeGetTime");
    Resolve(l, l.RowidToChar, "OCIRowidToChar");
}

// The library file of the selected home; an unknown name means the default home, the first
// one found, and an empty name takes that home's name.
QString SelectedLibraryPath()
{
    // A home whose name matches wins; otherwise the first home is used, and an empty name is
    // stored as that home's name, while an unknown name stays as it is.
    const QList<TOracleHome> homes = InstalledOracleHomes();
    const QString name = OracleHomeName();
    for (const TOracleHome& home : homes)
        if (home.Name == name)
            return home.LibraryPath;
    if (homes.isEmpty())
        InitializationError(QStringLiteral("no Oracle client library (libclntsh.so) was found in ORACLE_HOME, "
                                           "/etc/oratab, the Instant Client folders or LD_LIBRARY_PATH. Without "
                                           "one only embedded databases (\"embedded:NAME\" or a .db, .sqlite or "
                                           ".sqlite3 file) can be opened."));
    if (name.isEmpty())
        SetOracleHomeName(homes.first().Name);
    return homes.first().LibraryPath;
}

std::shared_ptr<TOciLibrary> LoadLibraryFile(const QString& path)
{
    auto library = std::make_shared<TOciLibrary>();
    library->Path = path;
    // RTLD_NOW resolves all of the library's own dependencies now, so a broken installation fails
    // here with dlerror's reason; RTLD_LOCAL keeps its symbols out of the global namespace.
    library->Handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library->Handle)
        InitializationError(QStringLiteral("cannot load the Oracle client library %1: %2")
                                .arg(path, QString::fromLocal8Bit(dlerror())));
    ResolveAll(*library);
    return library;
}

} // namespace

TOciLibrary::~TOciLibrary()
{
    // Unloaded only when no environment was ever created through it.
    if (Handle && !KeepMapped)
        dlclose(Handle);
}

void InitializeOciLibrary()
{
    QMutexLocker lock(&LibraryGuard);
    // Loads exactly as OciLibrary does, but returns nothing.
    if (!Loaded)
        Loaded = LoadLibraryFile(SelectedLibraryPath());
}

void ReleaseOciLibrary()
{
    QMutexLocker lock(&LibraryGuard);
    // Drops only this reference; the library is unloaded once the last connection holding it goes.
    Loaded.reset();
}

bool OciLibraryLoaded()
{
    QMutexLocker lock(&LibraryGuard);
    return Loaded != nullptr;
}

std::shared_ptr<TOciLibrary> OciLibrary()
{
    QMutexLocker lock(&LibraryGuard);
    // Loading under the mutex means concurrent first callers load the library once.
    if (!Loaded)
        Loaded = LoadLibraryFile(SelectedLibraryPath());
    return Loaded;
}
