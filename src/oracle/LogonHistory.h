// The logon history kept in "log_hist.ini": section "Logon", keys "0", "1", ... in order, each
// entry user + "@" + database [+ " as " + role]. Passwords never go to the file: an entry's
// password lives in the desktop keyring (PasswordKeyring). Entries of older files that still
// carry "user/password@database" are read, so their password can move to the keyring.
#pragma once

#include <QList>
#include <QStringList>
#include <QString>

struct TLogonEntry
{
    QString User;
    QString Database;
    QString Role;     // empty, "SYSDBA" or "SYSOPER"
    QString Password; // only from an old entry that carried it in the clear

    // The text written to the file and the keyring's key for the entry's password.
    QString Key() const;
    bool SameLogon(const TLogonEntry& other) const;
};

TLogonEntry ParseLogonEntry(const QString& text);

// At most maxEntries entries, in the file's order; a missing or unreadable file gives none.
QList<TLogonEntry> ReadLogonHistory(const QString& path, int maxEntries);
// Rewrites the whole section (never a password), atomically. Throws std::runtime_error with
// the reason when the file cannot be written.
void WriteLogonHistory(const QString& path, const QList<TLogonEntry>& entries);
// The list after a logon: the entry first, an earlier entry of the same logon dropped, cut to
// maxEntries.
QList<TLogonEntry> WithLatestLogon(QList<TLogonEntry> history, const TLogonEntry& latest, int maxEntries);

// The Database list of the logon dialog: the history's databases in order, then the client's
// net service names, then "embedded:demo", then every embedded database file of the folder
// ("embedded:NAME" for NAME.db, the path for .sqlite and .sqlite3 files), each once.
QStringList LogonDatabaseChoices(const QList<TLogonEntry>& history, const QStringList& serviceNames,
                                 const QString& embeddedFolder);
