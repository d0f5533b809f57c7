#include "AtomicFile.h"

#include <QFile>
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError("Cannot open file " + path + ". " + file.errorString());
    return file.readAll();
}
