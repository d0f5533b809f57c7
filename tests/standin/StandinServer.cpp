// The stand-in's server side: attaching to a service by connect string, logon with its failure
// codes, transactions, breaks, pings, and a hook that drops every session as a network would.
#include "Standin.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace standin;

namespace {

std::mutex SessionsGuard;
std::vector<Session*> OpenSessions;

// The service a connect string names: EZConnect (//host[:port]/service), a connect descriptor
// with SERVICE_NAME, or an alias, which here names the service of the same name.
sword ResolveService(const QString& link, Err* err, QString& service)
{
    QString host = QStringLiteral("localhost");
    if (link.startsWith(u'(')) {
        static const QRegularExpression serviceName(QStringLiteral("SERVICE_NAME\\s*=\\s*([^)\\s]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression hostName(QStringLiteral("HOST\\s*=\\s*([^)\\s]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        service = serviceName.match(link).captured(1);
        if (hostName.match(link).hasMatch())
            host = hostName.match(link).captured(1);
        if (service.isEmpty())
            return Fail(err, 12504, QStringLiteral("TNS:listener was not given the SERVICE_NAME in CONNECT_DATA"));
    } else if (link.contains(u'/')) {
        QString rest = link.startsWith(QLatin1String("//")) ? link.mid(2) : link;
        const qsizetype slash = rest.indexOf(u'/');
        host = rest.left(slash).section(u':', 0, 0);
        service = rest.mid(slash + 1);
    } else {
        service = link;
        if (service.isEmpty() || !QFileInfo::exists(QDir(qEnvironmentVariable("TARNWICK_STANDIN_DATA")).filePath(service + ".db")))
            return Fail(err, 12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    }
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return Fail(err, 12545, QStringLiteral("Connect failed because target host or object does not exist"));
    return kSuccess;
}

// A dropped session answers its next call with ORA-03113 and every later one with ORA-03114.
sword CheckAlive(Session* session, Err* err)
{
    if (session->LostCalls < 0)
        return kSuccess;
    if (session->LostCalls++ == 0)
        return Fail(err, 3113, QStringLiteral("end-of-file on communication channel"));
    return Fail(err, 3114, QStringLiteral("not connected to ORACLE"));
}

} // namespace

namespace standin {

Session* ReadySession(Svc* svc, const char* call)
{
    if (!svc->Srv || svc->Srv->Path.isEmpty())
        Misuse(call, QStringLiteral("the service context has no attached server"));
    if (!svc->Ses || !svc->Ses->Db)
        Misuse(call, QStringLiteral("the service context has no session begun and set"));
    return svc->Ses;
}

sword CheckSessionAlive(Session* session, Err* err)
{
    return CheckAlive(session, err);
}

} // namespace standin

STANDIN_EXPORT sword OCIServerAttach(void* serverp, void* errhp, const u8* link, s32 length, u32 mode)
{
    TErrUse use(errhp, "OCIServerAttach");
    Server* server = Expect<Server>(serverp, kServer, "OCIServerAttach");
    if (!server->Path.isEmpty())
        Misuse("OCIServerAttach", QStringLiteral("the server handle is attached already"));
    if (mode != 0 || length < 0 || (length > 0 && !link))
        Misuse("OCIServerAttach", QStringLiteral("mode %1, length %2").arg(mode).arg(length));
    const QString data = qEnvironmentVariable("TARNWICK_STANDIN_DATA");
    if (data.isEmpty())
        return Fail(use.E, 12541, QStringLiteral("TNS:no listener"));
    QString service;
    if (ResolveService(QString::fromUtf8(reinterpret_cast<const char*>(link), length).trimmed(), use.E, service) != kSuccess)
        return kError;
    const QString path = QDir(data).filePath(service + ".db");
    if (!QFileInfo::exists(path))
        return Fail(use.E, 12514, QStringLiteral("TNS:listener does not currently know of service requested in connect "
                                                 "descriptor"));
    server->Path = path;
    return kSuccess;
}

STANDIN_EXPORT sword OCIServerDetach(void* serverp, void* errhp, u32 mode)
{
    TErrUse use(errhp, "OCIServerDetach");
    Server* server = Expect<Server>(serverp, kServer, "OCIServerDetach");
    if (server->Path.isEmpty() || mode != 0)
        Misuse("OCIServerDetach", QStringLiteral("the server is not attached"));
    server->Path.clear();
    return kSuccess;
}

STANDIN_EXPORT sword OCISessionBegin(void* svcp, void* errhp, void* sessionp, u32 credentials, u32 mode)
{
    TErrUse use(errhp, "OCISessionBegin");
    Svc* svc = Expect<Svc>(svcp, kSvc, "OCISessionBegin");
    Session* session = Expect<Session>(sessionp, kSession, "OCISessionBegin");
    if (!svc->Srv || svc->Srv->Path.isEmpty())
        Misuse("OCISessionBegin", QStringLiteral("no attached server set on the service context"));
    if (session->Db)
        Misuse("OCISessionBegin", QStringLiteral("the session is begun already"));
    if (credentials != 1)
        Misuse("OCISessionBegin", QStringLiteral("only database credentials (OCI_CRED_RDBMS) are supported"));
    if (mode != 0 && mode != 2 && mode != 4)
        Misuse("OCISessionBegin", QStringLiteral("mode %1 is not OCI_DEFAULT, OCI_SYSDBA or OCI_SYSOPER").arg(mode));
    if (session->User.isEmpty())
        return Fail(use.E, 1017, QStringLiteral("invalid username/password; logon denied"));
    if (session->Password.isEmpty())
        return Fail(use.E, 1005, QStringLiteral("null password given; logon denied"));
    if (session->Password != "tiger")
        return Fail(use.E, 1017, QStringLiteral("invalid username/password; logon denied"));
    const QString user = QString::fromUtf8(session->User).toUpper();
    if (mode != 0 && user != QLatin1String("SYS"))
        return Fail(use.E, 1031, QStringLiteral("insufficient privileges"));
    try {
        session->Db = std::make_unique<TEngineDatabase>(svc->Srv->Path, user, 2000);
    } catch (const TEngineError& error) {
        return FailWith(use.E, error);
    }
    std::lock_guard lock(SessionsGuard);
    OpenSessions.push_back(session);
    return kSuccess;
}

STANDIN_EXPORT sword OCISessionEnd(void* svcp, void* errhp, void* sessionp, u32 mode)
{
    TErrUse use(errhp, "OCISessionEnd");
    Svc* svc = Expect<Svc>(svcp, kSvc, "OCISessionEnd");
    Session* session = Expect<Session>(sessionp, kSession, "OCISessionEnd");
    if (!session->Db || mode != 0)
        Misuse("OCISessionEnd", QStringLiteral("the session was not begun"));
    std::lock_guard calls(svc->Calls);
    {
        std::lock_guard lock(SessionsGuard);
        OpenSessions.erase(std::remove(OpenSessions.begin(), OpenSessions.end(), session), OpenSessions.end());
    }
    // Work not committed when the session ends is rolled back.
    try {
        session->Db->Rollback();
    } catch (const TEngineError&) {
    }
    session->Db->Close();
    session->Db.reset();
    if (svc->Ses == session)
        svc->Ses = nullptr;
    return kSuccess;
}

STANDIN_EXPORT sword OCITransCommit(void* svcp, void* errhp, u32 flags)
{
    TErrUse use(errhp, "OCITransCommit");
    Svc* svc = Expect<Svc>(svcp, kSvc, "OCITransCommit");
    Session* session = ReadySession(svc, "OCITransCommit");
    if (flags != 0)
        Misuse("OCITransCommit", QStringLiteral("flags %1").arg(flags));
    std::lock_guard calls(svc->Calls);
    if (CheckAlive(session, use.E) != kSuccess)
        return kError;
    try {
        session->Db->Commit();
    } catch (const TEngineError& error) {
        return FailWith(use.E, error);
    }
    return kSuccess;
}

STANDIN_EXPORT sword OCITransRollback(void* svcp, void* errhp, u32 flags)
{
    TErrUse use(errhp, "OCITransRollback");
    Svc* svc = Expect<Svc>(svcp, kSvc, "OCITransRollback");
    Session* session = ReadySession(svc, "OCITransRollback");
    if (flags != 0)
        Misuse("OCITransRollback", QStringLiteral("flags %1").arg(flags));
    std::lock_guard calls(svc->Calls);
    if (CheckAlive(session, use.E) != kSuccess)
        return kError;
    try {
        session->Db->Rollback();
    } catch (const TEngineError& error) {
        return FailWith(use.E, error);
    }
    return kSuccess;
}

// The one call made from another thread while a call runs: it takes no call lock.
STANDIN_EXPORT sword OCIBreak(void* handle, void* errhp)
{
    TErrUse use(errhp, "OCIBreak");
    Svc* svc = Expect<Svc>(handle, kSvc, "OCIBreak");
    if (svc->Ses && svc->Ses->Db)
        svc->Ses->Db->Interrupt();
    return kSuccess;
}

STANDIN_EXPORT sword OCIReset(void* handle, void* errhp)
{
    TErrUse use(errhp, "OCIReset");
    Expect<Svc>(handle, kSvc, "OCIReset");
    return kSuccess;
}

STANDIN_EXPORT sword OCIPing(void* svcp, void* errhp, u32 mode)
{
    TErrUse use(errhp, "OCIPing");
    Svc* svc = Expect<Svc>(svcp, kSvc, "OCIPing");
    Session* session = ReadySession(svc, "OCIPing");
    if (mode != 0)
        Misuse("OCIPing", QStringLiteral("mode %1").arg(mode));
    std::lock_guard calls(svc->Calls);
    return CheckAlive(session, use.E);
}

// Every open session behaves from now on as if the network had dropped it.
STANDIN_EXPORT void StandinDropSessions()
{
    std::lock_guard lock(SessionsGuard);
    for (Session* session : OpenSessions)
        session->LostCalls = 0;
}
