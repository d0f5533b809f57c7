#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>

EFileError::EFileError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString EFileError::Message() const
{
    return QString::fromStdString(what());
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError("Cannot create file " + path + ". " + file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(WriteFailureMessage(path, file.errorString()));
}

bool DiskIsFull(const QString& path)
{
    return errno == ENOSPC || QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable() == 0;
}

QString WriteFailureMessage(const QString& path, const QString& detail)
{
    return "Cannot write file " + path + ". " + (DiskIsFull(path) ? QStringLiteral("The disk is full.") : detail);
}

QByteArray ReadWholeFile(const QString& path)
{
    // Opening a named pipe waits for a writer that may never come, and a device never ends.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        throw EFileError("Cannot open file " + path + ". It is not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError("Cannot open file " + path + ". " + file.errorString());
    return file.readAll();
}
