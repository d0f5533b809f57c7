// The stored form of DATE and TIMESTAMP values: sortable text "YYYY-MM-DD HH:MM:SS", with
// ".ffffff" for a TIMESTAMP. Comparing the texts compares the points in time.
#pragma once

#include <QDateTime>
#include <QString>

QString FormatStoredDate(const QDateTime& value, bool withFraction = false);
// Accepts the stored forms and a bare "YYYY-MM-DD"; false for anything else.
bool ParseStoredDate(const char* text, int length, QDateTime& value);
bool ParseStoredDate(const QString& text, QDateTime& value);
// True when text has exactly a stored form (so a value of an untyped expression is a date).
bool LooksLikeStoredDate(const char* text, int length);
