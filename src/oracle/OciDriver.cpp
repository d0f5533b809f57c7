// The client-library connection: logon, errors, transactions, breaks and server output.
#include "oracle/OciDriver.h"

#include "oracle/OciConnection.h"
#include "oracle/OracleError.h"
#include "oracle/OracleTypes.h"

#include <QRegularExpression>

#include <algorithm>

using namespace oci;

namespace {

// The bytes stay owned by the QByteArray, so the pointer lives only as long as it does; every
// caller passes the length beside it.
const OraText* Text(const QByteArray& bytes)
{
    return reinterpret_cast<const OraText*>(bytes.constData());
}

// 1-based line and column of a byte offset into the UTF-8 text of a statement.
void PlaceOfOffset(const QByteArray& sql, int offset, int& line, int& column)
{
    const QByteArray before = sql.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    line = int(before.count('\n')) + 1;
    column = int(QString::fromUtf8(before.mid(lineStart)).size()) + 1;
}

// A PL/SQL compilation error names its place in its own text.
bool PlaceInMessage(const QString& message, int& line, int& column)
{
    // Compiled once; anchored at the start, so only a message beginning with ORA-06550 gives a
    // place, and that place then wins over the parse error offset.
    static const QRegularExpression place(QStringLiteral("^ORA-06550: line (\\d+), column (\\d+)"));
    const QRegularExpressionMatch match = place.match(message);
    if (!match.hasMatch())
        return false;
    line = match.captured(1).toInt();
    column = match.captured(2).toInt();
    return true;
}

// Trimmed and upper-cased, so " sysdba " gives SysDba; anything else throws before any library is
// loaded, since OpenOciConnection asks for the mode first.
ub4 LogonMode(const QString& connectAs)
{
    const QString role = connectAs.trimmed().toUpper();
    if (role.isEmpty() || role == QLatin1String("NORMAL"))
        return Default;
    if (role == QLatin1String("SYSDBA"))
        return SysDba;
    if (role == QLatin1String("SYSOPER"))
        return SysOper;
    throw TOracleError(0, QStringLiteral("Tarnwick-102: Unknown connect-as role \"%1\"; use SYSDBA or SYSOPER.")
                              .arg(connectAs));
}

} // namespace

// A linear scan of a fixed table; code 0, used for the driver's own errors, is not in it.
bool IsConnectionLossCode(int code)
{
    static const int codes[] = {28,    1012,  1033,  1034,  1089,  1092,  2396,  3113,  3114,  3135,
                                12153, 12537, 12547, 12570, 12571, 12583, 27146, 28511, 56600};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

TOciConnection::TOciConnection(std::shared_ptr<TOciLibrary> library)
    : Library(std::move(library))
{
}

TOciConnection::~TOciConnection()
{
    // Close resets its flags and nulls every handle, so a destructor after an explicit Close frees
    // nothing twice.
    Close();
}

void TOciConnection::Check(sword status, OCIStmt* statement, const QByteArray& sql)
{
    if (status == Success || status == SuccessWithInfo)
        return;
    // Any failing status other than Error, or an Error before the error handle exists, carries no
    // readable message, so only the number is reported.
    if (status != Error || !Err)
        throw TOracleError(0, QStringLiteral("Tarnwick-103: The Oracle client library failed a call with status %1.")
                                  .arg(status));
    sb4 code = 0;
    // Zero-filled, so fromUtf8 stops at the terminator the library writes; only record 1, the
    // first error, is read.
    QByteArray buffer(3072, '\0');
    Library->ErrorGet(Err, 1, nullptr, &code, reinterpret_cast<OraText*>(buffer.data()), ub4(buffer.size()),
                      HtypeError);
    const QString message = QString::fromUtf8(buffer.constData()).trimmed();
    int line = 0;
    int column = 0;
    // An offset of 0 gives no place: line and column stay 0.
    if (!PlaceInMessage(message, line, column) && statement) {
        ub2 offset = 0;
        if (Library->AttrGet(statement, HtypeStmt, &offset, nullptr, AttrParseErrorOffset, Err) == Success
            && offset > 0)
            PlaceOfOffset(sql, offset, line, column);
    }
    // After a user cancel the service context is reset so the next call on it can run.
    if (code == TOracleError::UserCancel)
        Library->Reset(Svc, Err);
    // Only a begun session is marked lost; a logon failing with the same code just throws.
    if (SessionBegun && IsConnectionLossCode(code))
        MarkLost(true);
    throw TOracleError(code, message, line, column);
}

void TOciConnection::LogOn(const QString& user, const QString& password, const QString& database, ub4 mode)
{
    // Created in UTF-8 for both character sets, see CharsetAl32Utf8.
    const sword created = Library->EnvNlsCreate(&Env, Threaded, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                                CharsetAl32Utf8, CharsetAl32Utf8);
    // From here on the library keeps threads and handlers of its own.
    Library->KeepMapped = true;
    // KeepMapped is set before this check, so even a failed creation keeps the library mapped.
    if (created != Success)
        throw TOracleError(0, QStringLiteral("Initialization error: the Oracle client library %1 could not create "
                                             "its environment (status %2).")
                                  .arg(Library->Path)
                                  .arg(created));
    // If any step below throws, the handles made so far stay in the members; the destructor's
    // Close frees them, and Attached and SessionBegun keep it from detaching or ending what never
    // began.
    Check(Library->HandleAlloc(Env, reinterpret_cast<void**>(&Err), HtypeError, 0, nullptr));
    Check(Library->HandleAlloc(Env, reinterpret_cast<void**>(&BreakErr), HtypeError, 0, nullptr));
    Check(Library->HandleAlloc(Env, reinterpret_cast<void**>(&Server), HtypeServer, 0, nullptr));
    const QByteArray link = database.trimmed().toUtf8();
    Check(Library->ServerAttach(Server, Err, Text(link), sb4(link.size()), Default));
    Attached = true;
    Check(Library->HandleAlloc(Env, reinterpret_cast<void**>(&Svc), HtypeSvcCtx, 0, nullptr));
    Check(Library->AttrSet(Svc, HtypeSvcCtx, Server, 0, AttrServer, Err));
    Check(Library->HandleAlloc(Env, reinterpret_cast<void**>(&Session), HtypeSession, 0, nullptr));
    const QByteArray name = user.trimmed().toUtf8();
    // A modifiable copy, so the bytes can be overwritten after use.
    QByteArray secret = password.toUtf8();
    Check(Library->AttrSet(Session, HtypeSession, const_cast<char*>(name.constData()), ub4(name.size()), AttrUsername,
                           Err));
    const sword passwordSet =
        Library->AttrSet(Session, HtypeSession, secret.data(), ub4(secret.size()), AttrPassword, Err);
    // SessionBegin runs only when the password was set; either failure status flows into begun, so
    // the zeroing below happens before Check can throw.
    const sword begun = passwordSet == Success ? Library->SessionBegin(Svc, Err, Session, CredRdbms, mode) : passwordSet;
    // The password is not kept once the session has it.
    secret.fill('\0');
    Check(begun);
    // Set only after a successful begin, so Close ends no session that never started and Check
    // marks nothing lost during logon.
    SessionBegun = true;
    // The session becomes the service context's only after the begin succeeded.
    Check(Library->AttrSet(Svc, HtypeSvcCtx, Session, 0, AttrSession, Err));
}

std::unique_ptr<TOracleCursor> TOciConnection::Execute(const QString& sql, TOracleVariables& variables)
{
    return ExecuteOciStatement(*this, sql, variables);
}

void TOciConnection::Commit()
{
    Check(Library->TransCommit(Svc, Err, Default));
}

void TOciConnection::Rollback()
{
    Check(Library->TransRollback(Svc, Err, Default));
}

// Holding the guard keeps Close from freeing Svc while the break runs; BreakErr is used because
// the interrupted call on another thread is writing into Err. The result is not checked.
void TOciConnection::Break()
{
    std::lock_guard lock(HandleGuard);
    if (Svc && SessionBegun)
        Library->Break(Svc, BreakErr);
}

void TOciConnection::Ping()
{
    // A connection-loss code here marks the connection lost through Check.
    Check(Library->Ping(Svc, Err, Default));
}

void TOciConnection::Close()
{
    // The results of end and detach are ignored, so the handles are freed even when the server is
    // gone.
    std::lock_guard lock(HandleGuard);
    // A lost or broken session cannot end cleanly; its handles are freed all the same.
    if (SessionBegun)
        Library->SessionEnd(Svc, Err, Session, Default);
    SessionBegun = false;
    if (Attached)
        Library->ServerDetach(Server, Err, Default);
    Attached = false;
    FreeHandles();
}

namespace {
// The prefix of the binary value that names a kept REF CURSOR handle.
const QByteArray RefCursorMarker = QByteArrayLiteral("oci$refcursor:");
}

TOracleValue TOciConnection::KeepRefCursor(OCIStmt* statement)
{
    // Pre-increment from 0, so the first value is "oci$refcursor:1" and no id repeats on a
    // connection.
    RefCursors.insert(++LastRefCursor, statement);
    return RefCursorMarker + QByteArray::number(LastRefCursor);
}

std::unique_ptr<TOracleCursor> TOciConnection::OpenRefCursor(const TOracleValue& value)
{
    const QByteArray bytes = value.Kind() == TOracleValue::Binary ? value.ToBytes() : QByteArray();
    // take removes the entry, so a value opens at most once; a non-binary value, another prefix,
    // or a number no entry has (toLongLong of junk gives 0, never an id) leaves statement null.
    OCIStmt* statement = bytes.startsWith(RefCursorMarker) ? RefCursors.take(bytes.mid(RefCursorMarker.size()).toLongLong()) : nullptr;
    if (!statement)
        throw TOracleError::Make(24338, QStringLiteral("statement handle not executed"));
    return OpenOciRefCursor(*this, statement);
}

void TOciConnection::FreeHandles()
{
    // Clearing without freeing each handle relies on freeing the environment, last below, to free
    // them.
    RefCursors.clear(); // the environment's handles go with it
    // Takes the pointer by reference and nulls it, so a second call frees nothing.
    const auto free = [this](auto*& handle, ub4 type) {
        if (handle)
            Library->HandleFree(handle, type);
        handle = nullptr;
    };
    // Children first, the environment last.
    free(Session, HtypeSession);
    free(Svc, HtypeSvcCtx);
    free(Server, HtypeServer);
    free(BreakErr, HtypeError);
    free(Err, HtypeError);
    free(Env, HtypeEnv);
}

void TOciConnection::EnableServerOutput(int bufferSize)
{
    TOracleVariables variables;
    // Null asks for an unlimited buffer, as on the embedded engine.
    variables.insert(QStringLiteral("SIZE"), {otInteger, bufferSize > 0 ? TOracleValue(bufferSize) : TOracleValue()});
    Execute(QStringLiteral("begin dbms_output.enable(:size); end;"), variables);
}

void TOciConnection::DisableServerOutput()
{
    TOracleVariables none;
    Execute(QStringLiteral("begin dbms_output.disable; end;"), none);
}

bool TOciConnection::ReadServerOutputLine(QString& line)
{
    TOracleVariables variables;
    variables.insert(QStringLiteral("LINE"), {otString, TOracleValue()});
    variables.insert(QStringLiteral("STATUS"), {otInteger, TOracleValue()});
    Execute(QStringLiteral("begin dbms_output.get_line(:line, :status); end;"), variables);
    // A non-zero status means no line was left; line is then left untouched.
    if (variables.value(QStringLiteral("STATUS")).Value.ToInt64() != 0)
        return false;
    line = variables.value(QStringLiteral("LINE")).Value.ToString();
    return true;
}

std::shared_ptr<TOracleConnection> OpenOciConnection(const QString& user, const QString& password,
                                                     const QString& database, const QString& connectAs)
{
    // The mode first, so a bad role fails before the library is loaded; OciLibrary may throw an
    // "Initialization error", and LogOn the server's logon errors.
    const ub4 mode = LogonMode(connectAs);
    auto connection = std::make_shared<TOciConnection>(OciLibrary());
    connection->LogOn(user, password, database, mode);
    return connection;
}
