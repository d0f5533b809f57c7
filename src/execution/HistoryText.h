// The text rules of the query history: what of a run's text may be kept (no passwords), and
// which entries a search's words find.
#pragma once

#include <QString>
#include <QStringList>

// The text with the password of every CONNECT line ("connect scott/tiger@db" keeps
// "connect scott@db") and of every IDENTIFIED BY clause removed.
QString RemovePasswords(const QString& text);

// The search box's words, lower case; an empty list finds everything.
QStringList SearchWords(const QString& searchText);

// Whether every word occurs in the haystack, which is already lower case.
bool ContainsAllWords(const QString& lowerHaystack, const QStringList& words);

// The first line of a message, without trailing blanks.
QString FirstLine(const QString& text);
