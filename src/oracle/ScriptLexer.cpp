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
        if (kind == TScriptCharKind::Comment)
            scan.HasComment = true;
        else if (!line[i].isSpace())
            scan.LastCodeIndex = int(i);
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

QStringList SplitScriptWords(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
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

QStringList LeadingScriptWords(const QString& text, int count)
{
    for (qsizetype length = 128; length < text.size(); length *= 4) {
        // Up to the cut the words are those of the whole text; the last one may be cut short.
        QStringList words = SplitScriptWords(RemoveScriptComments(text.left(length)));
        if (!words.isEmpty())
            words.removeLast();
        if (words.size() >= count)
            return words.mid(0, count);
    }
    return SplitScriptWords(RemoveScriptComments(text)).mid(0, count);
}
