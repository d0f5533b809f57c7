// A stand-in for the Oracle client library, for tests only: a shared object named libclntsh.so
// that exports the OCI entry points the client driver uses and answers from the embedded
// engine. It declares its own types and codes from the OCI documentation (it shares nothing
// with the driver), checks every handle, attribute, size and call order, and aborts with a
// message on any misuse. Services are database files "<service>.db" in the folder named by the
// environment variable TARNWICK_STANDIN_DATA; every user logs on with the password "tiger".
#pragma once

#include "engine/EngineCursor.h"
#include "engine/EngineDatabase.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace standin {

using sword = int;
using u8 = std::uint8_t;
using s8 = std::int8_t;
using u16 = std::uint16_t;
using s16 = std::int16_t;
using u32 = std::uint32_t;
using s32 = std::int32_t;
using u64 = std::uint64_t;

// Return codes.
constexpr sword kSuccess = 0;
constexpr sword kError = -1;
constexpr sword kNoData = 100;

// Handle and descriptor kinds.
enum Kind : u32 {
    kEnv = 1,
    kErr = 2,
    kSvc = 3,
    kStmt = 4,
    kBind = 5,
    kDefine = 6,
    kServer = 8,
    kSession = 9,
    kLob = 50,
    kParam = 53,
    kRowid = 54,
    kTimestamp = 68,
};

// External data types the stand-in converts to and from.
enum Dty : u16 {
    kChr = 1,
    kInt = 3,
    kFlt = 4,
    kVnu = 6,
    kLng = 8,
    kDat = 12,
    kBdouble = 22,
    kBin = 23,
    kLbi = 24,
    kClob = 112,
    kBlob = 113,
    kTimestampDty = 187,
};

constexpr u16 kAl32Utf8 = 873;

[[noreturn]] void Misuse(const char* call, const QString& problem);

struct Object
{
    explicit Object(u32 kind, Object* parent);
    virtual ~Object();
    u32 Kind;
    Object* Parent;
    std::vector<Object*> Children;
};

struct Env : Object
{
    using Object::Object;
    bool Threaded = false;
};

struct Err : Object
{
    using Object::Object;
    s32 Code = 0;
    QByteArray Text;
    std::atomic<bool> Busy{false};
};

struct Server : Object
{
    using Object::Object;
    QString Path; // the database file of the attached service; empty until attached
};

struct Session : Object
{
    using Object::Object;
    QByteArray User;
    QByteArray Password;
    std::unique_ptr<TEngineDatabase> Db;
    int LostCalls = -1; // >= 0 once the stand-in dropped the session
};

struct Svc : Object
{
    using Object::Object;
    Server* Srv = nullptr;
    Session* Ses = nullptr;
    std::recursive_mutex Calls;
};

struct Bind : Object
{
    using Object::Object;
    QString Name;
    void* Value = nullptr;
    s32 Size = 0;
    u16 Type = 0;
    s16* Indicator = nullptr;
    u16* Length = nullptr;
};

struct Define : Object
{
    using Object::Object;
    void* Value = nullptr;
    s32 Size = 0;
    u16 Type = 0;
    s16* Indicator = nullptr;
    u16* Length = nullptr;
    u16* Code = nullptr;
};

struct Stmt : Object
{
    using Object::Object;
    Svc* Owner = nullptr;
    QString Sql;
    QByteArray Utf8;
    u16 Type = 0;
    QStringList BindNamesInText; // upper-case, in order, with repeats
    std::vector<QByteArray> BindNameBytes;
    std::map<QString, Bind*> Binds;
    std::map<u32, Define*> Defines;
    bool Executed = false;
    bool Fetched = false;
    std::unique_ptr<TEngineCursor> Cursor;
    QList<TEngineColumn> Columns;
    u32 RowCount = 0;
    u32 RowsFetched = 0;
    u16 ErrorOffset = 0;
    QString RowId;
};

struct Param : Object
{
    using Object::Object;
    TEngineColumn Column;
    QByteArray Name;
};

struct Lob : Object
{
    using Object::Object;
    bool Filled = false;
    bool Character = true;
    QString Text;
    QByteArray Bytes;
};

struct Timestamp : Object
{
    using Object::Object;
    bool Filled = false;
    TEngineDateTime Value;
};

struct Rowid : Object
{
    using Object::Object;
    QString Text;
};

// Looks a pointer up among the live objects; anything else is a misuse.
Object* Lookup(const void* pointer, const char* call);
template <class T>
T* Expect(const void* pointer, u32 kind, const char* call)
{
    Object* object = Lookup(pointer, call);
    if (object->Kind != kind)
        Misuse(call, QStringLiteral("handle of kind %1 given where kind %2 is required").arg(object->Kind).arg(kind));
    return static_cast<T*>(object);
}
void Destroy(Object* object);
// Objects register themselves while they live and are owned by their parent.
template <class T>
T* Create(u32 kind, Object* parent)
{
    return new T(kind, parent);
}

// Marks an error handle busy for the length of a call; two concurrent calls on one error
// handle are a misuse.
class TErrUse
{
public:
    TErrUse(void* handle, const char* call);
    ~TErrUse();
    Err* E;
};

sword Fail(Err* err, int code, const QString& text);
void NoteFetchSize(int rows);
// The session of a service context ready for calls; anything less is a misuse.
Session* ReadySession(Svc* svc, const char* call);
// ORA-03113 and then ORA-03114 once the session was dropped.
sword CheckSessionAlive(Session* session, Err* err);
sword FailWith(Err* err, const TEngineError& error);

// VARNUM bytes (length byte first) for a number, written from the documentation's description.
void WriteVarnum(double value, u8* out);
void WriteVarnum(qint64 value, u8* out);

} // namespace standin
