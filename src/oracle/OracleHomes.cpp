// Finding the Oracle homes of this machine and keeping the selected home's name.
#include "oracle/OracleHomes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <optional>

namespace {

QMutex HomesGuard;
std::optional<TOracleHomeSearch> SearchOverride;
QString SelectedHomeName;

// libclntsh.so itself when present, else the newest versioned file (libclntsh.so.21.1).
QString ClientLibraryIn(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    if (QFileInfo(dir.filePath("libclntsh.so")).isFile())
        return QFileInfo(dir.filePath("libclntsh.so")).absoluteFilePath();
    QStringList versioned = dir.entryList({"libclntsh.so.*"}, QDir::Files, QDir::Name);
    if (versioned.isEmpty())
        return QString();
    std::sort(versioned.begin(), versioned.end(), [](const QString& a, const QString& b) {
        const QStringList va = a.mid(13).split('.'), vb = b.mid(13).split('.');
        for (qsizetype i = 0; i < std::min(va.size(), vb.size()); ++i)
            if (va[i].toInt() != vb[i].toInt())
                return va[i].toInt() < vb[i].toInt();
        return va.size() < vb.size();
    });
    return QFileInfo(dir.filePath(versioned.last())).absoluteFilePath();
}

// A full home keeps the library in lib/; an Instant Client folder is the home and the library
// folder in one.
void AddHome(QList<TOracleHome>& homes, const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return;
    const QString home = QDir::cleanPath(QFileInfo(folder.trimmed()).absoluteFilePath());
    QString library = ClientLibraryIn(home + "/lib");
    if (library.isEmpty())
        library = ClientLibraryIn(home);
    if (library.isEmpty())
        return;
    for (const TOracleHome& known : homes)
        if (QFileInfo(known.LibraryPath).canonicalFilePath() == QFileInfo(library).canonicalFilePath())
            return;
    homes.append({home, library});
}

QStringList OratabHomes(const QString& file)
{
    QStringList folders;
    QFile oratab(file);
    // Only a regular file: a named pipe would make the start wait for a writer.
    if (file.isEmpty() || !QFileInfo(file).isFile() || !oratab.open(QIODevice::ReadOnly | QIODevice::Text))
        return folders;
    while (!oratab.atEnd()) {
        const QString line = QString::fromLocal8Bit(oratab.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split(':');
        if (fields.size() >= 2)
            folders << fields[1];
    }
    return folders;
}

// Expands a pattern whose elements may hold "*" (one path element each), in name order.
QStringList ExpandPattern(const QString& pattern)
{
    QStringList current {QStringLiteral("/")};
    for (const QString& element : pattern.split('/', Qt::SkipEmptyParts)) {
        QStringList next;
        for (const QString& base : current) {
            if (!element.contains('*')) {
                next << QDir(base).filePath(element);
                continue;
            }
            for (const QString& name : QDir(base).entryList({element}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                next << QDir(base).filePath(name);
        }
        current = next;
    }
    return current;
}

} // namespace

TOracleHomeSearch TOracleHomeSearch::FromEnvironment()
{
    TOracleHomeSearch search;
    search.OracleHome = qEnvironmentVariable("ORACLE_HOME");
    search.OratabFile = QStringLiteral("/etc/oratab");
    search.ClientPatterns = {QStringLiteral("/opt/oracle/instantclient_*"),
                             QStringLiteral("/usr/lib/oracle/*/client64/lib")};
    search.LibraryPath = qEnvironmentVariable("LD_LIBRARY_PATH");
    return search;
}

QList<TOracleHome> FindOracleHomes(const TOracleHomeSearch& search)
{
    QList<TOracleHome> homes;
    AddHome(homes, search.OracleHome);
    for (const QString& folder : OratabHomes(search.OratabFile))
        AddHome(homes, folder);
    for (const QString& pattern : search.ClientPatterns)
        for (const QString& folder : ExpandPattern(pattern))
            AddHome(homes, folder);
    for (const QString& folder : search.LibraryPath.split(':', Qt::SkipEmptyParts))
        AddHome(homes, folder);
    return homes;
}

QList<TOracleHome> InstalledOracleHomes()
{
    TOracleHomeSearch search;
    {
        QMutexLocker lock(&HomesGuard);
        search = SearchOverride ? *SearchOverride : TOracleHomeSearch::FromEnvironment();
    }
    return FindOracleHomes(search);
}

void SetOracleHomeSearch(const TOracleHomeSearch& search)
{
    QMutexLocker lock(&HomesGuard);
    SearchOverride = search;
}

QString OracleHomeName()
{
    QMutexLocker lock(&HomesGuard);
    return SelectedHomeName;
}

void SetOracleHomeName(const QString& name)
{
    QMutexLocker lock(&HomesGuard);
    SelectedHomeName = name;
}
