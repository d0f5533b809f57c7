#include "TnsNames.h"

#include "OracleHomes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString TnsNamesFile()
{
    QStringList folders;
    const QString tnsAdmin = qEnvironmentVariable("TNS_ADMIN");
    if (!tnsAdmin.isEmpty())
        folders << tnsAdmin;
    for (const QString& home : {OracleHomeName(), qEnvironmentVariable("ORACLE_HOME")})
        if (!home.isEmpty())
            folders << QDir(home).filePath("network/admin");
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath("tnsnames.ora");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QStringList TnsNamesAliases(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList aliases;
    const auto addNames = [&aliases](const QString& names) {
        for (const QString& alias : names.split(',', Qt::SkipEmptyParts)) {
            const QString trimmed = alias.trimmed();
            // IFILE names a file to include, not a service.
            if (!trimmed.isEmpty() && trimmed.compare("IFILE", Qt::CaseInsensitive) != 0
                && !aliases.contains(trimmed, Qt::CaseInsensitive))
                aliases << trimmed;
        }
    };
    // An entry starts in the first column of a line at the top level; its value follows the
    // "=" and goes on over indented lines and across parentheses.
    QString names;
    bool inValue = false;
    int depth = 0;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const qsizetype comment = rawLine.indexOf('#');
        const QString line = QString::fromUtf8(comment < 0 ? rawLine : rawLine.left(comment));
        if (depth == 0 && !line.isEmpty() && !line.front().isSpace()) {
            names.clear();
            inValue = false;
        }
        for (const QChar c : line) {
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                depth = std::max(depth - 1, 0);
            } else if (depth == 0 && !inValue) {
                if (c == '=') {
                    addNames(names);
                    inValue = true;
                } else {
                    names += c;
                }
            }
        }
    }
    return aliases;
}
