// The stand-in's handles and descriptors: the registry of live objects, allocation and freeing,
// attributes, errors, and the hooks tests reach through dlsym.
#include "Standin.h"

#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace standin;

namespace {

std::mutex RegistryGuard;
QHash<const void*, Object*>& Live()
{
    static QHash<const void*, Object*> live;
    return live;
}
std::atomic<int> LargestFetch{0};

bool IsDescriptor(u32 kind)
{
    return kind >= 50;
}

} // namespace

namespace standin {

void Misuse(const char* call, const QString& problem)
{
    std::fprintf(stderr, "OCI stand-in: misuse in %s: %s\n", call, problem.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

Object::Object(u32 kind, Object* parent)
    : Kind(kind), Parent(parent)
{
    std::lock_guard lock(RegistryGuard);
    Live().insert(this, this);
    if (parent)
        parent->Children.push_back(this);
}

Object::~Object()
{
    std::lock_guard lock(RegistryGuard);
    Live().remove(this);
}

Object* Lookup(const void* pointer, const char* call)
{
    if (!pointer)
        Misuse(call, QStringLiteral("null handle"));
    std::lock_guard lock(RegistryGuard);
    Object* object = Live().value(pointer);
    if (!object)
        Misuse(call, QStringLiteral("%1 is not a live handle or descriptor (freed, or never allocated)")
                         .arg(quintptr(pointer), 0, 16));
    return object;
}

// Freeing a parent frees its children, as the documentation says of handles.
void Destroy(Object* object)
{
    while (!object->Children.empty()) {
        Object* child = object->Children.back();
        object->Children.pop_back();
        child->Parent = nullptr;
        Destroy(child);
    }
    if (object->Parent) {
        auto& siblings = object->Parent->Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
    }
    delete object;
}

TErrUse::TErrUse(void* handle, const char* call)
    : E(Expect<Err>(handle, kErr, call))
{
    if (E->Busy.exchange(true))
        Misuse(call, QStringLiteral("the error handle is in use by a call on another thread"));
    E->Code = 0;
    E->Text.clear();
}

TErrUse::~TErrUse()
{
    E->Busy = false;
}

sword Fail(Err* err, int code, const QString& text)
{
    err->Code = code;
    err->Text = QStringLiteral("ORA-%1: %2\n").arg(code, 5, 10, QLatin1Char('0')).arg(text).toUtf8();
    return kError;
}

sword FailWith(Err* err, const TEngineError& error)
{
    err->Code = error.Code;
    err->Text = (error.Message + u'\n').toUtf8();
    return kError;
}

void NoteFetchSize(int rows)
{
    int seen = LargestFetch.load();
    while (rows > seen && !LargestFetch.compare_exchange_weak(seen, rows)) {
    }
}

} // namespace standin

// ---- environment, handles and descriptors ---------------------------------------------------

STANDIN_EXPORT sword OCIEnvNlsCreate(void** envp, u32 mode, void* ctxp, void* malocfp, void* ralocfp, void* mfreefp,
                                     size_t xtramem, void** usrmempp, u16 charset, u16 ncharset)
{
    if (!envp || ctxp || malocfp || ralocfp || mfreefp || xtramem || usrmempp)
        Misuse("OCIEnvNlsCreate", QStringLiteral("the stand-in takes no memory callbacks or user memory"));
    if (charset != kAl32Utf8 || ncharset != kAl32Utf8)
        Misuse("OCIEnvNlsCreate", QStringLiteral("character sets %1/%2 asked for; the client speaks AL32UTF8 (873)")
                                      .arg(charset)
                                      .arg(ncharset));
    if (mode & ~u32(1))
        Misuse("OCIEnvNlsCreate", QStringLiteral("mode %1 is not OCI_DEFAULT or OCI_THREADED").arg(mode));
    Env* env = Create<Env>(kEnv, nullptr);
    env->Threaded = mode & 1;
    *envp = env;
    return kSuccess;
}

STANDIN_EXPORT sword OCIHandleAlloc(const void* parent, void** handle, u32 type, size_t xtramem, void** usrmem)
{
    Env* env = Expect<Env>(parent, kEnv, "OCIHandleAlloc");
    if (!handle || xtramem || usrmem)
        Misuse("OCIHandleAlloc", QStringLiteral("no place for the handle, or user memory asked for"));
    switch (type) {
    case kErr: *handle = Create<Err>(kErr, env); break;
    case kServer: *handle = Create<Server>(kServer, env); break;
    case kSvc: *handle = Create<Svc>(kSvc, env); break;
    case kSession: *handle = Create<Session>(kSession, env); break;
    default:
        Misuse("OCIHandleAlloc", QStringLiteral("handle type %1 is not allocated this way here").arg(type));
    }
    return kSuccess;
}

STANDIN_EXPORT sword OCIHandleFree(void* handle, u32 type)
{
    Object* object = Lookup(handle, "OCIHandleFree");
    if (object->Kind != type || IsDescriptor(type))
        Misuse("OCIHandleFree", QStringLiteral("type %1 given for a handle of type %2").arg(type).arg(object->Kind));
    if (type == kStmt)
        Misuse("OCIHandleFree", QStringLiteral("a statement from OCIStmtPrepare2 is given back with OCIStmtRelease"));
    if (type == kSession && static_cast<Session*>(object)->Db)
        Misuse("OCIHandleFree", QStringLiteral("the session was not ended with OCISessionEnd"));
    if (type == kServer && !static_cast<Server*>(object)->Path.isEmpty())
        Misuse("OCIHandleFree", QStringLiteral("the server was not detached with OCIServerDetach"));
    Destroy(object);
    return kSuccess;
}

STANDIN_EXPORT sword OCIDescriptorAlloc(const void* parent, void** descriptor, u32 type, size_t xtramem, void** usrmem)
{
    Env* env = Expect<Env>(parent, kEnv, "OCIDescriptorAlloc");
    if (!descriptor || xtramem || usrmem)
        Misuse("OCIDescriptorAlloc", QStringLiteral("no place for the descriptor, or user memory asked for"));
    switch (type) {
    case kLob: *descriptor = Create<Lob>(kLob, env); break;
    case kRowid: *descriptor = Create<Rowid>(kRowid, env); break;
    case kTimestamp: *descriptor = Create<Timestamp>(kTimestamp, env); break;
    default:
        Misuse("OCIDescriptorAlloc", QStringLiteral("descriptor type %1 is not allocated by the application").arg(type));
    }
    return kSuccess;
}

STANDIN_EXPORT sword OCIDescriptorFree(void* descriptor, u32 type)
{
    Object* object = Lookup(descriptor, "OCIDescriptorFree");
    if (object->Kind != type || !IsDescriptor(type))
        Misuse("OCIDescriptorFree", QStringLiteral("type %1 given for a descriptor of type %2").arg(type).arg(object->Kind));
    Destroy(object);
    return kSuccess;
}

STANDIN_EXPORT sword OCIErrorGet(void* handle, u32 record, u8* sqlstate, s32* code, u8* buffer, u32 size, u32 type)
{
    if (type != kErr)
        Misuse("OCIErrorGet", QStringLiteral("errors are read from the error handle (type 2), not type %1").arg(type));
    Err* err = Expect<Err>(handle, kErr, "OCIErrorGet");
    if (record != 1 || sqlstate || !code || !buffer || size == 0)
        Misuse("OCIErrorGet", QStringLiteral("record %1 asked for, or no room for code and text").arg(record));
    if (err->Code == 0)
        return kNoData;
    *code = err->Code;
    const size_t length = std::min<size_t>(size_t(err->Text.size()), size - 1);
    std::memcpy(buffer, err->Text.constData(), length);
    buffer[length] = 0;
    return kSuccess;
}

// ---- attributes -------------------------------------------------------------------------------

STANDIN_EXPORT sword OCIAttrSet(void* target, u32 type, void* value, u32 size, u32 attribute, void* errhp)
{
    TErrUse use(errhp, "OCIAttrSet");
    Object* object = Lookup(target, "OCIAttrSet");
    if (object->Kind != type)
        Misuse("OCIAttrSet", QStringLiteral("type %1 given for a handle of type %2").arg(type).arg(object->Kind));
    if (type == kSvc && (attribute == 6 || attribute == 7)) {
        auto* svc = static_cast<Svc*>(object);
        if (size != 0)
            Misuse("OCIAttrSet", QStringLiteral("a handle attribute is set with size 0, not %1").arg(size));
        if (attribute == 6) {
            svc->Srv = Expect<Server>(value, kServer, "OCIAttrSet(OCI_ATTR_SERVER)");
        } else {
            Session* session = Expect<Session>(value, kSession, "OCIAttrSet(OCI_ATTR_SESSION)");
            if (!session->Db)
                Misuse("OCIAttrSet", QStringLiteral("OCI_ATTR_SESSION set before OCISessionBegin"));
            svc->Ses = session;
        }
        return kSuccess;
    }
    if (type == kSession && (attribute == 22 || attribute == 23)) {
        if (!value && size)
            Misuse("OCIAttrSet", QStringLiteral("a text attribute without its text"));
        QByteArray text(static_cast<const char*>(value), int(size));
        (attribute == 22 ? static_cast<Session*>(object)->User : static_cast<Session*>(object)->Password) = text;
        return kSuccess;
    }
    Misuse("OCIAttrSet", QStringLiteral("attribute %1 of handle type %2 is not supported").arg(attribute).arg(type));
}

namespace {

template <class T>
sword Put(void* out, u32* size, T value)
{
    std::memcpy(out, &value, sizeof value);
    if (size)
        *size = sizeof value;
    return kSuccess;
}

sword StatementAttribute(Stmt* stmt, void* out, u32* size, u32 attribute, Err* err)
{
    switch (attribute) {
    case 24:
        return Put<u16>(out, size, stmt->Type);
    case 129:
        return Put<u16>(out, size, stmt->ErrorOffset);
    case 18:
        if (!stmt->Executed || stmt->Type != 1)
            Misuse("OCIAttrGet", QStringLiteral("OCI_ATTR_PARAM_COUNT before a query was executed"));
        return Put<u32>(out, size, u32(stmt->Columns.size()));
    case 9:
        if (!stmt->Executed)
            Misuse("OCIAttrGet", QStringLiteral("OCI_ATTR_ROW_COUNT before the statement was executed"));
        return Put<u32>(out, size, stmt->RowCount);
    case 197:
        if (!stmt->Fetched)
            Misuse("OCIAttrGet", QStringLiteral("OCI_ATTR_ROWS_FETCHED before a fetch"));
        return Put<u32>(out, size, stmt->RowsFetched);
    case 19: {
        Rowid* rowid = Expect<Rowid>(out, kRowid, "OCIAttrGet(OCI_ATTR_ROWID)");
        if (stmt->RowId.isEmpty())
            return Fail(err, 1410, QStringLiteral("invalid ROWID"));
        rowid->Text = stmt->RowId;
        return kSuccess;
    }
    default:
        Misuse("OCIAttrGet", QStringLiteral("statement attribute %1 is not supported").arg(attribute));
    }
}

// How the stand-in describes the engine's columns in the server's type codes.
u16 ServerTypeOf(const TEngineColumn& column)
{
    switch (column.Type) {
    case 3:
    case 4: return 2;
    case 8: return 8;
    case 12: return 12;
    case 23: return 23;
    case 24: return 24;
    case 112: return 112;
    case 113: return 113;
    case 187: return 180;
    default: return 1;
    }
}

sword ParamAttribute(Param* param, void* out, u32* size, u32 attribute)
{
    const TEngineColumn& c = param->Column;
    const bool number = c.Type == 3 || c.Type == 4;
    switch (attribute) {
    case 2:
        return Put<u16>(out, size, ServerTypeOf(c));
    case 4:
        if (!size)
            Misuse("OCIAttrGet", QStringLiteral("OCI_ATTR_NAME needs a place for its length"));
        *static_cast<const char**>(out) = param->Name.constData();
        *size = u32(param->Name.size());
        return kSuccess;
    case 5:
        return Put<s16>(out, size, s16(c.Precision));
    case 6:
        // A NUMBER without precision is unconstrained, which the server reports as scale -127.
        return Put<s8>(out, size, s8(number && c.Precision == 0 ? -127 : c.Scale));
    case 1:
        return Put<u16>(out, size, u16(std::clamp(c.Size, 0, 65535)));
    case 285:
        return Put<u8>(out, size, 0);
    case 286:
        return Put<u16>(out, size, 0);
    default:
        Misuse("OCIAttrGet", QStringLiteral("parameter attribute %1 is not supported").arg(attribute));
    }
}

} // namespace

STANDIN_EXPORT sword OCIAttrGet(const void* target, u32 type, void* out, u32* size, u32 attribute, void* errhp)
{
    TErrUse use(errhp, "OCIAttrGet");
    Object* object = Lookup(target, "OCIAttrGet");
    if (object->Kind != type)
        Misuse("OCIAttrGet", QStringLiteral("type %1 given for a handle of type %2").arg(type).arg(object->Kind));
    if (!out)
        Misuse("OCIAttrGet", QStringLiteral("no place for the attribute's value"));
    if (type == kStmt)
        return StatementAttribute(static_cast<Stmt*>(object), out, size, attribute, use.E);
    if (type == kParam)
        return ParamAttribute(static_cast<Param*>(object), out, size, attribute);
    Misuse("OCIAttrGet", QStringLiteral("attributes of handle type %1 are not supported").arg(type));
}

// ---- hooks for tests --------------------------------------------------------------------------

// The number of live handles and descriptors: zero once every connection is closed.
STANDIN_EXPORT int StandinLiveObjects()
{
    std::lock_guard lock(RegistryGuard);
    return int(Live().size());
}

// The largest number of rows one fetch asked for.
STANDIN_EXPORT int StandinLargestFetch()
{
    return LargestFetch.load();
}
