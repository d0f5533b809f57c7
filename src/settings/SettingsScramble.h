// The scrambled form of the settings file at rest: every line is "Crypted" followed by its
// bytes, each XOR-ed with one key byte at odd positions and another at even positions.
#pragma once

#include <QByteArray>
#include <QList>

QByteArray CryptString(const QByteArray& line);
QByteArray UnCryptString(const QByteArray& line);

// Splits a settings file into lines. Scrambled bytes may be CR, LF or NUL, so a line that
// begins with "Crypted" ends only at a CR LF followed by the next "Crypted" or by the end of
// the file; any other line ends at its LF (a trailing CR is dropped).
QList<QByteArray> SplitSettingsLines(const QByteArray& fileBytes);

// Joins lines with CR LF, ending the file with one.
QByteArray JoinSettingsLines(const QList<QByteArray>& lines);
