// Reading and writing the logon history file.
#include "oracle/LogonHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {
const QString RoleSeparator = QStringLiteral(" as ");
}

QString TLogonEntry::Key() const
{
    // A password typed as "user/password" must not reach the file through the user name.
    QString key = User.section('/', 0, 0) + "@" + Database;
    if (!Role.isEmpty())
        key += RoleSeparator + Role;
    return key;
}

bool TLogonEntry::SameLogon(const TLogonEntry& other) const
{
    return User.compare(other.User, Qt::CaseInsensitive) == 0 && Database == other.Database && Role == other.Role;
}

// "user@database as ROLE", or the old "user/password@database as ROLE". A password may itself
// contain "@", so the old form splits at the last "@"; a database may contain "/" (a path or
// host/service), so only a "/" before the first "@" marks a password.
TLogonEntry ParseLogonEntry(const QString& text)
{
    TLogonEntry entry;
    QString rest = text;
    for (const QString& role : {QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")}) {
        if (rest.endsWith(RoleSeparator + role, Qt::CaseInsensitive)) {
            entry.Role = role;
            rest.chop(RoleSeparator.size() + role.size());
            break;
        }
    }
    const qsizetype firstAt = rest.indexOf('@');
    const qsizetype slash = rest.indexOf('/');
    if (slash >= 0 && (firstAt < 0 || slash < firstAt)) {
        entry.User = rest.left(slash);
        const QString passwordAndDatabase = rest.mid(slash + 1);
        const qsizetype lastAt = passwordAndDatabase.lastIndexOf('@');
        entry.Password = lastAt >= 0 ? passwordAndDatabase.left(lastAt) : passwordAndDatabase;
        entry.Database = lastAt >= 0 ? passwordAndDatabase.mid(lastAt + 1) : QString();
    } else {
        entry.User = firstAt >= 0 ? rest.left(firstAt) : rest;
        entry.Database = firstAt >= 0 ? rest.mid(firstAt + 1) : QString();
    }
    return entry;
}

QList<TLogonEntry> ReadLogonHistory(const QString& path, int maxEntries)
{
    QList<TLogonEntry> entries;
    // Only a regular file: opening a named pipe would wait for a writer, and hang the start.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return entries;
    bool inLogon = false;
    QMap<int, QString> byKey;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith('[')) {
            inLogon = line.compare(QStringLiteral("[Logon]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inLogon || equals <= 0)
            continue;
        bool isNumber = false;
        const int key = line.left(equals).trimmed().toInt(&isNumber);
        if (isNumber && key >= 0)
            byKey.insert(key, line.mid(equals + 1));
    }
    // Keys "0", "1", ... in order, up to the first gap.
    for (int key = 0; key < maxEntries && byKey.contains(key); ++key)
        entries.append(ParseLogonEntry(byKey.value(key)));
    return entries;
}

void WriteLogonHistory(const QString& path, const QList<TLogonEntry>& entries)
{
    QByteArray text = "[Logon]\r\n";
    int key = 0;
    for (const TLogonEntry& entry : entries) {
        // A line break typed into a field would start a line of its own in the file.
        const QString line = entry.Key();
        if (line.contains('\r') || line.contains('\n'))
            continue;
        text += QByteArray::number(key++) + "=" + line.toUtf8() + "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write the logon history %1: %2").arg(path, file.errorString()).toStdString());
}

QList<TLogonEntry> WithLatestLogon(QList<TLogonEntry> history, const TLogonEntry& latest, int maxEntries)
{
    history.removeIf([&](const TLogonEntry& entry) { return entry.SameLogon(latest); });
    TLogonEntry stored = latest;
    stored.Password.clear();
    history.prepend(stored);
    while (history.size() > std::max(maxEntries, 0))
        history.removeLast();
    return history;
}

QStringList LogonDatabaseChoices(const QList<TLogonEntry>& history, const QStringList& serviceNames,
                                 const QString& embeddedFolder)
{
    QStringList choices;
    const auto add = [&](const QString& database) {
        if (!database.isEmpty() && !choices.contains(database))
            choices.append(database);
    };
    for (const TLogonEntry& entry : history)
        add(entry.Database);
    for (const QString& name : serviceNames)
        add(name);
    add(QStringLiteral("embedded:demo"));
    const QDir folder(embeddedFolder);
    for (const QFileInfo& file : folder.entryInfoList({"*.db", "*.sqlite", "*.sqlite3"}, QDir::Files, QDir::Name)) {
        if (file.suffix().compare(QStringLiteral("db"), Qt::CaseInsensitive) == 0)
            add(QStringLiteral("embedded:") + file.completeBaseName());
        else
            add(file.absoluteFilePath());
    }
    return choices;
}
