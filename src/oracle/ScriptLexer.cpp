#include "ScriptLexer.h"

namespace ScriptLexerDetail {

QChar QStringCloserFor(QChar opener)
{
    switch (opener.unicode()) {
    case '[': return ']';
    case '{': return '}';
    case '(': return ')';
    case '<': return '>';
    default: return opener;
    }
}

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#';
}

}

TScriptLineScan ScanScriptLine(const QString& line, TScriptLexState& state)
{
    TScriptLineScan scan;
    VisitScriptChars(line, state, [&](qsizetype i, TScriptCharKind kind) {
        if (kind == TScriptCharKind::Comment) {
            scan.HasComment = true;
            return;
        }
        if (line[i].isSpace())
            return;
        scan.LastCodeIndex = int(i);
        if (kind != TScriptCharKind::Code)
            return;
        if (scan.Semicolon < 0) {
            if (line[i] == ';')
                scan.Semicolon = int(i);
        } else {
            scan.CodeAfterSemicolon = true;
        }
    });
    if (state.Mode == TScriptLexState::InLineComment)
        state.Mode = TScriptLexState::Code;
    return scan;
}

QString RemoveScriptComments(const QString& text)
{
    // Written through a pointer: every command's first words are read through here. The text
    // never grows, a removed comment of at least two characters leaving one blank at most.
    QString result(text.size(), Qt::Uninitialized);
    QChar* out = result.data();
    TScriptLexState state;
    bool inComment = false;
    VisitScriptChars(text, state, [&](qsizetype i, TScriptCharKind kind) {
        if (kind == TScriptCharKind::Comment) {
            inComment = true;
            return;
        }
        if (inComment && !text[i].isSpace())
            *out++ = u' ';
        inComment = false;
        *out++ = text[i];
    });
    result.truncate(out - result.constData());
    return result;
}

namespace {

// The first limit words of SplitScriptWords(text), all of them for a limit below 0: the words
// past the limit are never copied.
QStringList SplitWordsUpTo(const QString& text, int limit)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size() && words.size() != limit; ++i) {
        const bool separator = i == text.size() || text[i] == ' ' || text[i] == '\t'
                               || text[i] == '\r' || text[i] == '\n';
        if (separator && start >= 0) {
            words << text.mid(start, i - start);
            start = -1;
        } else if (!separator && start < 0) {
            start = i;
        }
    }
    return words;
}

}

QStringList SplitScriptWords(const QString& text)
{
    return SplitWordsUpTo(text, -1);
}

QStringList LeadingScriptWords(const QString& text, int count)
{
    // A cut pays only when it leaves out half the text or more: a short statement (one row of
    // an INSERT) is read whole at once rather than twice.
    for (qsizetype length = 128; length * 2 <= text.size(); length *= 4) {
        // Up to the cut the words are those of the whole text; the last one may be cut short,
        // so one word more than asked for shows that the first ones are whole.
        QStringList words = SplitWordsUpTo(RemoveScriptComments(text.left(length)), count + 1);
        if (words.size() > count)
            return words.mid(0, count);
    }
    return SplitWordsUpTo(RemoveScriptComments(text), count);
}

QChar FirstScriptCodeChar(const QString& text)
{
    // A character's kind is known once the two after it are read (a q'...' opener looks two
    // ahead), so a cut at least that far past the character does not change it.
    for (qsizetype length = 128;; length *= 4) {
        const QString part = text.left(length);
        const bool whole = part.size() == text.size();
        qsizetype found = -1;
        TScriptLexState state;
        VisitScriptChars(part, state, [&](qsizetype i, TScriptCharKind kind) {
            if (found < 0 && kind != TScriptCharKind::Comment && !part[i].isSpace())
                found = i;
        });
        if (found >= 0 && (whole || found < part.size() - 2))
            return part[found];
        if (whole)
            return QChar();
    }
}
