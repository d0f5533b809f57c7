#include "ImportScriptFiles.h"

#include "project/NodeStream.h"
#include "settings/AtomicFile.h"

#include <QFile>

namespace {
// The extension as the file dialogs show it: from the last dot of the name on, or none.
QString ExtensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf('.');
    return dot < 0 ? QString() : fileName.mid(dot);
}
}

bool IsScriptFileName(const QString& fileName)
{
    const QString extension = ExtensionOf(fileName).toUpper();
    return extension == ".SQL" || extension == ".TXT";
}

QString ScriptQueryName(const QString& fileName)
{
    const QString extension = ExtensionOf(fileName);
    if (extension.isEmpty())
        return QString();
    return fileName.left(fileName.indexOf(extension));
}

QString ReadScriptFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError("Cannot open file " + path + ". " + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError("Cannot read file " + path + ". " + file.errorString());
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return DecodeSqlText(bytes);
}
