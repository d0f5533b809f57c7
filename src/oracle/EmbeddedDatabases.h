// Settings of the embedded driver. "embedded:NAME" databases live in one folder: the program
// points it at its own "Databases" folder at start-up, tests at a temporary folder.
#pragma once

#include <QString>

void SetEmbeddedDatabaseFolder(const QString& folder);
// Without a folder set: "Databases" beside the executable.
QString EmbeddedDatabaseFolder();

// How long a write waits for another session's lock before it fails with ORA-00054.
void SetEmbeddedLockWait(int milliseconds);
int EmbeddedLockWait();

// What a user logging on to an embedded database needs to know, for the logon dialog; with
// passwordSaved the dialog keeps passwords in the desktop keyring (the setting Save Password).
QString EmbeddedLogonNotice(bool passwordSaved);
