#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
        throw EFileError("Cannot write file " + path + ". " + file.errorString());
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
