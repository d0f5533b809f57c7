// Whole-file reads and writes that never leave a half-written file behind: the bytes go to a
// temporary file beside the target, which then replaces it. Failures throw EFileError.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

class EFileError : public std::runtime_error
{
public:
    explicit EFileError(const QString& message);
    QString Message() const;
};

void WriteFileAtomically(const QString& path, const QByteArray& bytes);
// Whether a write of path that just failed failed for want of room: errno or the disk's free
// space says so (a writer's own text for it is often "Unknown error").
bool DiskIsFull(const QString& path);
// The message of a failed write of path: "Cannot write file PATH. " and "The disk is full." or
// detail.
QString WriteFailureMessage(const QString& path, const QString& detail);
// Only a regular file is read: a pipe or a device in its place fails as a file that cannot be opened.
QByteArray ReadWholeFile(const QString& path);
