// Splitting a script into its commands: SQL statements end at a line whose code (outside strings
// and comments) ends in ";", PL/SQL blocks at a line holding only "/", every other command (a
// SQL*Plus command) with its line.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

enum class TScriptCommandKind { SQL, PLSQL, Other };

struct TScriptCommandText
{
    // Its lines joined with CR LF, without the closing ";" or "/" line; a line break inside a
    // string or quoted name is kept as the script has it, with every blank around it.
    QString Text;
    TScriptCommandKind Kind = TScriptCommandKind::Other;
    int FirstLine = 0; // 0-based index of its first non-empty line in the script
};

QList<TScriptCommandText> SplitScript(const QStringList& lines);

// The kind a command text starts as, judged by its first words outside comments.
TScriptCommandKind ClassifyScriptCommand(const QString& text);

// A script file's UTF-8 text as lines, split at LF only: a line keeps the CR of a CR LF ending, so
// that a literal spanning lines reaches the database exactly as the file holds it. A UTF-8
// byte order mark goes; a final line break ends the last line rather than adding an empty one.
QStringList ScriptTextLines(const QByteArray& utf8);

// The lines of ScriptTextLines from a text taken in pieces as it is read, so that a script file
// is never held whole besides its lines.
class TScriptLineReader
{
public:
    void Add(QByteArrayView bytes);
    // The lines read, leaving the reader empty for another text.
    QStringList Finish();

private:
    static constexpr QByteArrayView ByteOrderMark {"\xEF\xBB\xBF"};

    void AddLine(QByteArrayView line);

    QStringList Lines;
    QByteArray Partial; // the start of a line whose break has not come yet
    bool First = true;  // no line added yet: a byte order mark may lead the text
};
