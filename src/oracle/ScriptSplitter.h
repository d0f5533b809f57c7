// Splitting a script into its commands: SQL statements end at a line ending in ";", PL/SQL
// blocks at a line holding only "/", every other command (a SQL*Plus command) with its line.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class TScriptCommandKind { SQL, PLSQL, Other };

struct TScriptCommandText
{
    QString Text; // its lines joined with CR LF, without the closing ";" or "/" line
    TScriptCommandKind Kind = TScriptCommandKind::Other;
    int FirstLine = 0; // 0-based index of its first non-empty line in the script
};

QList<TScriptCommandText> SplitScript(const QStringList& lines);

// The kind a command text starts as, judged by its first words outside comments.
TScriptCommandKind ClassifyScriptCommand(const QString& text);
