// Lexical scanning of script text: where strings, quoted names and comments begin and end,
// so that splitting, word lists and substitution never mistake a ";", "/" or "&" inside them.
#pragma once

#include <QString>
#include <QStringList>

// The lexical state carried from one line of a script to the next.
struct TScriptLexState
{
    enum TMode { Code, InString, InQuotedName, InQString, InLineComment, InBlockComment };
    TMode Mode = Code;
    QChar QStringCloser; // the character that ends a q'[...]' literal before its quote
};

enum class TScriptCharKind { Code, Literal, Comment };

// Calls visit(index, kind) for every character of text, starting in state and leaving the
// state after the last character (a "--" comment ends at the next line break).
template <class TVisit>
void VisitScriptChars(const QString& text, TScriptLexState& state, TVisit&& visit);

// What one line holds outside comments.
struct TScriptLineScan
{
    int LastCodeIndex = -1; // last non-blank character outside comments, string text included
    bool HasComment = false;
    int Semicolon = -1; // the first ";" outside strings and comments
    bool CodeAfterSemicolon = false; // code, not blanks or comments, follows that ";"
};

// Scans one line, updating the state; a "--" comment ends with its line.
TScriptLineScan ScanScriptLine(const QString& line, TScriptLexState& state);

// The text with "--" and "/* */" comments removed (a removed block comment leaves a blank);
// strings and quoted names are kept as they are.
QString RemoveScriptComments(const QString& text);

// The text split at blanks, tabs, CR and LF, without empty words.
QStringList SplitScriptWords(const QString& text);

// The first count words of SplitScriptWords(RemoveScriptComments(text)), reading no further
// into the text than they need: a statement of thousands of rows is known by its first words.
QStringList LeadingScriptWords(const QString& text, int count);

// The first character of RemoveScriptComments(text) that is not a blank (QChar::isSpace), a
// null QChar when there is none, reading no further into the text than it needs.
QChar FirstScriptCodeChar(const QString& text);

namespace ScriptLexerDetail {
QChar QStringCloserFor(QChar opener);
bool IsIdentifierChar(QChar c);
// Whether text[i] is the q of q'x...x'  or nq'x...x' (not the end of a longer name).
bool StartsQString(QStringView text, qsizetype i);
}

template <class TVisit>
void VisitScriptChars(const QString& text, TScriptLexState& state, TVisit&& visit)
{
    using S = TScriptLexState;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        switch (state.Mode) {
        case S::Code:
            if (c == '-' && next == '-') {
                state.Mode = S::InLineComment;
                visit(i, TScriptCharKind::Comment);
            } else if (c == '/' && next == '*') {
                state.Mode = S::InBlockComment;
                visit(i, TScriptCharKind::Comment);
                visit(++i, TScriptCharKind::Comment);
            } else if (ScriptLexerDetail::StartsQString(text, i)) {
                state.Mode = S::InQString;
                state.QStringCloser = ScriptLexerDetail::QStringCloserFor(text[i + 2]);
                visit(i, TScriptCharKind::Literal);
                visit(++i, TScriptCharKind::Literal);
                visit(++i, TScriptCharKind::Literal);
            } else {
                if (c == '\'')
                    state.Mode = S::InString;
                else if (c == '"')
                    state.Mode = S::InQuotedName;
                visit(i, state.Mode == S::Code ? TScriptCharKind::Code : TScriptCharKind::Literal);
            }
            break;
        case S::InString:
        case S::InQuotedName:
            // A doubled quote inside a literal is the quote itself; it closes and reopens.
            if (c == (state.Mode == S::InString ? QChar('\'') : QChar('"')))
                state.Mode = S::Code;
            visit(i, TScriptCharKind::Literal);
            break;
        case S::InQString:
            visit(i, TScriptCharKind::Literal);
            if (c == state.QStringCloser && next == '\'') {
                visit(++i, TScriptCharKind::Literal);
                state.Mode = S::Code;
            }
            break;
        case S::InLineComment:
            if (c == '\n' || c == '\r') {
                state.Mode = S::Code;
                visit(i, TScriptCharKind::Code);
            } else {
                visit(i, TScriptCharKind::Comment);
            }
            break;
        case S::InBlockComment:
            visit(i, TScriptCharKind::Comment);
            if (c == '*' && next == '/') {
                visit(++i, TScriptCharKind::Comment);
                state.Mode = S::Code;
            }
            break;
        }
    }
}
