// Process-wide settings of the embedded driver.
#include "oracle/EmbeddedDatabases.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

namespace {

QString& Folder()
{
    static QString folder;
    return folder;
}

std::atomic<int> LockWait{10000};

} // namespace

void SetEmbeddedDatabaseFolder(const QString& folder)
{
    Folder() = folder;
}

QString EmbeddedDatabaseFolder()
{
    if (!Folder().isEmpty())
        return Folder();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Databases"));
}

void SetEmbeddedLockWait(int milliseconds)
{
    LockWait = milliseconds;
}

int EmbeddedLockWait()
{
    return LockWait;
}

QString EmbeddedLogonNotice(bool passwordSaved)
{
    const QString accounts = QStringLiteral(
        "Embedded databases keep no accounts: the user name you log on with becomes the owner of every object in the "
        "file, access follows the file's permissions, and the password is ");
    return accounts + (passwordSaved ? QStringLiteral("not checked; with Save Password on it is stored in the desktop "
                                                      "keyring.")
                                     : QStringLiteral("neither checked nor stored."));
}
