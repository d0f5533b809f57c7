#include "workspace/SqlLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>

TSqlLexer::TSqlLexer(QObject* parent)
    : QsciLexerCustom(parent)
{
    QFont font("Courier New", 10);
    font.setStyleHint(QFont::Monospace);
    setDefaultFont(font);
}

const char* TSqlLexer::language() const
{
    return "Oracle SQL";
}

QString TSqlLexer::description(int style) const
{
    static const char* const names[SqlStyleCount] = {
        "Space",   "Comment", "Data type", "Default package", "Exception", "Function", "Identifier",
        "Number",  "Keyword", "PL/SQL",    "SQL*Plus",        "String",    "Symbol",   "Variable",
    };
    return style >= 0 && style < SqlStyleCount ? QString::fromLatin1(names[style]) : QString();
}

QColor TSqlLexer::defaultColor(int style) const
{
    switch (TSqlStyle(style)) {
    case TSqlStyle::Comment: return QColor(0, 128, 0);
    case TSqlStyle::DataType:
    case TSqlStyle::Function: return QColor(128, 0, 128);
    case TSqlStyle::Key:
    case TSqlStyle::PLSQL:
    case TSqlStyle::SQLPlus: return QColor(0, 0, 255);
    case TSqlStyle::String: return QColor(0, 128, 128);
    case TSqlStyle::Symbol:
    case TSqlStyle::Variable: return QColor(255, 0, 0);
    default: return QColor(0, 0, 0);
    }
}

// Comments in italics and the words of the language in bold, as an SQL editor shows them.
QFont TSqlLexer::defaultFont(int style) const
{
    QFont font = QsciLexerCustom::defaultFont(style);
    switch (TSqlStyle(style)) {
    case TSqlStyle::Comment: font.setItalic(true); break;
    case TSqlStyle::DataType:
    case TSqlStyle::Function:
    case TSqlStyle::Key:
    case TSqlStyle::PLSQL:
    case TSqlStyle::SQLPlus: font.setBold(true); break;
    default: break;
    }
    return font;
}

// Oracle names may contain "$" and "#"; whole-word search and double-click use these.
const char* TSqlLexer::wordCharacters() const
{
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$#";
}

bool TSqlLexer::caseSensitive() const
{
    return false;
}

// Scintilla asks from the start of a line; each line starts in the state the line before ended
// in, kept as Scintilla's line state.
void TSqlLexer::styleText(int start, int end)
{
    QsciScintilla* text = editor();
    if (!text)
        return;
    const long firstLine = text->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start);
    const long lastLine = text->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end);
    int state = firstLine > 0 ? int(text->SendScintilla(QsciScintilla::SCI_GETLINESTATE, firstLine - 1)) : SqlInCode;
    for (long line = firstLine; line <= lastLine; ++line) {
        const int lineStart = int(text->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
        const int lineEnd = lineStart + int(text->SendScintilla(QsciScintilla::SCI_LINELENGTH, line));
        // bytes() returns the range with a terminating zero.
        const QByteArray bytes = text->bytes(lineStart, lineEnd);
        const TSqlLineScan scan = ScanSqlLine(QByteArrayView(bytes).first(lineEnd - lineStart), state);
        startStyling(lineStart);
        for (const TSqlRun& run : scan.Runs)
            setStyling(run.Length, int(run.Style));
        text->SendScintilla(QsciScintilla::SCI_SETLINESTATE, line, scan.EndState);
        state = scan.EndState;
    }
}
