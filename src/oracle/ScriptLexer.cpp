#include "ScriptLexer.h"

#include <algorithm>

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

bool StartsQString(QStringView text, qsizetype i)
{
    if ((text[i] != u'q' && text[i] != u'Q') || i + 2 >= text.size() || text[i + 1] != u'\'')
        return false;
    // The national form nq'...' puts an n before the q; any other name character makes the q
    // the end of a name followed by an ordinary string.
    qsizetype before = i - 1;
    if (before >= 0 && (text[before] == u'n' || text[before] == u'N'))
        --before;
    return before < 0 || !IsIdentifierChar(text[before]);
}

}

// The same reading as VisitScriptChars, written for speed: every line of a script goes through
// here, so a run of string text or comment is skipped in one search rather than character by
// character.
TScriptLineScan ScanScriptLine(const QString& line, TScriptLexState& state)
{
    using S = TScriptLexState;
    TScriptLineScan scan;
    const QStringView text(line);
    const qsizetype n = text.size();
    // Characters from..to-1 are string text: the last one that is not blank counts as code.
    auto literalRun = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = to - 1; k >= from; --k)
            if (!text[k].isSpace()) {
                scan.LastCodeIndex = int(k);
                return;
            }
    };
    qsizetype i = 0;
    while (i < n) {
        switch (state.Mode) {
        case S::Code: {
            // A run of plain code characters, the bulk of a statement, in a tight loop: none of
            // them is a blank or ";", or may start a comment, a string or a q-quote.
            for (; i < n; ++i) {
                const char16_t u = text[i].unicode();
                if (u <= u' ' || u >= 0x7F || u == u'-' || u == u'/' || u == u'\'' || u == u'"' || u == u'q' || u == u'Q'
                    || u == u';')
                    break;
                scan.LastCodeIndex = int(i);
                if (scan.Semicolon >= 0)
                    scan.CodeAfterSemicolon = true;
            }
            if (i >= n)
                break;
            const QChar c = text[i];
            const QChar next = i + 1 < n ? text[i + 1] : QChar();
            if (c == u'-' && next == u'-') {
                state.Mode = S::InLineComment;
                scan.HasComment = true;
                ++i;
            } else if (c == u'/' && next == u'*') {
                state.Mode = S::InBlockComment;
                scan.HasComment = true;
                i += 2;
            } else if (ScriptLexerDetail::StartsQString(text, i)) {
                state.Mode = S::InQString;
                state.QStringCloser = ScriptLexerDetail::QStringCloserFor(text[i + 2]);
                literalRun(i, i + 3);
                i += 3;
            } else if (c == u'\'' || c == u'"') {
                state.Mode = c == u'\'' ? S::InString : S::InQuotedName;
                scan.LastCodeIndex = int(i);
                ++i;
            } else {
                if (!c.isSpace()) {
                    scan.LastCodeIndex = int(i);
                    if (scan.Semicolon >= 0)
                        scan.CodeAfterSemicolon = true;
                    else if (c == u';')
                        scan.Semicolon = int(i);
                }
                ++i;
            }
            break;
        }
        case S::InString:
        case S::InQuotedName: {
            // A doubled quote closes and reopens the literal, as the lexer reads it.
            const qsizetype close = text.indexOf(state.Mode == S::InString ? u'\'' : u'"', i);
            if (close < 0) {
                literalRun(i, n);
                i = n;
            } else {
                scan.LastCodeIndex = int(close);
                state.Mode = S::Code;
                i = close + 1;
            }
            break;
        }
        case S::InQString: {
            qsizetype close = text.indexOf(state.QStringCloser, i);
            while (close >= 0 && !(close + 1 < n && text[close + 1] == u'\''))
                close = text.indexOf(state.QStringCloser, close + 1);
            if (close < 0) {
                literalRun(i, n);
                i = n;
            } else {
                scan.LastCodeIndex = int(close + 1);
                state.Mode = S::Code;
                i = close + 2;
            }
            break;
        }
        case S::InLineComment: {
            qsizetype end = i;
            while (end < n && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            scan.HasComment = scan.HasComment || end > i;
            if (end < n)
                state.Mode = S::Code; // the line break itself is a blank of code
            i = end < n ? end + 1 : n;
            break;
        }
        case S::InBlockComment: {
            scan.HasComment = true;
            const qsizetype close = text.indexOf(u"*/", i);
            if (close < 0) {
                i = n;
            } else {
                state.Mode = S::Code;
                i = close + 2;
            }
            break;
        }
        }
    }
    if (state.Mode == S::InLineComment)
        state.Mode = S::Code;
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

namespace {

// The first count words when no quote or comment comes before the last of them ends, as nearly
// every command starts; false, reading no further, when one does.
bool PlainLeadingWords(const QString& text, int count, QStringList& words)
{
    const qsizetype n = text.size();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= n && words.size() < count; ++i) {
        const char16_t c = i < n ? text[i].unicode() : u' ';
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            if (start >= 0)
                words << text.mid(start, i - start);
            start = -1;
            continue;
        }
        const char16_t next = i + 1 < n ? text[i + 1].unicode() : u'\0';
        if (c == u'\'' || c == u'"' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*'))
            return false;
        if (start < 0)
            start = i;
    }
    return true;
}

}

QStringList LeadingScriptWords(const QString& text, int count)
{
    if (QStringList words; PlainLeadingWords(text, count, words))
        return words;
    // A cut pays only when it leaves out half the text or more: a short statement (one row of
    // an INSERT) is read whole at once rather than twice. The first cut allows some thirty
    // characters a word.
    for (qsizetype length = 32 * qsizetype(std::max(count, 1)); length * 2 <= text.size(); length *= 4) {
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
    // Nearly every command starts with its code, which needs no scan.
    if (!text.isEmpty() && !text[0].isSpace() && !text.startsWith(u"--") && !text.startsWith(u"/*"))
        return text[0];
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
