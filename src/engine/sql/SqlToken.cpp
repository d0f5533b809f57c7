// Tokenizer of the Oracle SQL dialect.
#include "engine/sql/SqlToken.h"

bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

namespace {

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Two-character operators of the dialect; everything else is one character.
bool IsTwoCharOperator(QChar a, QChar b)
{
    static const char* const pairs[] = {"||", ":=", "<=", ">=", "<>", "!=", "^=", "=>", ".."};
    for (const char* pair : pairs)
        if (a == QLatin1Char(pair[0]) && b == QLatin1Char(pair[1]))
            return true;
    return false;
}

} // namespace

QString TSqlToken::Name() const
{
    if (Kind == TSqlTokenKind::QuotedName)
        return Text.mid(1, Text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return Text.toUpper();
}

TSqlToken MakeWord(const QString& text, int offset)
{
    return {TSqlTokenKind::Word, text, offset};
}

TSqlToken MakeOperator(const QString& text, int offset)
{
    return {TSqlTokenKind::Operator, text, offset};
}

TSqlToken MakeString(const QString& value, int offset)
{
    QString quoted = value;
    quoted.replace(u'\'', QLatin1String("''"));
    return {TSqlTokenKind::String, u'\'' + quoted + u'\'', offset};
}

TSqlToken MakeQuotedName(const QString& name, int offset)
{
    QString quoted = name;
    quoted.replace(u'"', QLatin1String("\"\""));
    return {TSqlTokenKind::QuotedName, u'"' + quoted + u'"', offset};
}

QString StringTokenValue(const TSqlToken& token)
{
    QString inner = token.Text.mid(1, token.Text.size() - 2);
    return inner.replace(QLatin1String("''"), QLatin1String("'"));
}

TSqlTokens TokenizeSql(const QString& text)
{
    TSqlTokens tokens;
    const int n = int(text.size());
    int i = 0;
    auto at = [&](int k) { return k < n ? text[k] : QChar(); };
    // Reads up to the closing quote q, where a doubled q stands for one.
    auto quotedEnd = [&](int start, QChar q) {
        int k = start + 1;
        while (k < n) {
            if (text[k] == q) {
                if (at(k + 1) == q) {
                    k += 2;
                    continue;
                }
                return k + 1;
            }
            ++k;
        }
        return n;
    };
    while (i < n) {
        const QChar c = text[i];
        const int start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const int close = int(text.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'') {
            i = quotedEnd(i, u'\'');
            tokens.append({TSqlTokenKind::String, text.mid(start, i - start), start});
        } else if (const int q = (c == u'n' || c == u'N') ? i + 1 : i; (at(q) == u'q' || at(q) == u'Q') && at(q + 1) == u'\'' && q + 2 < n) {
            // Alternative quoting: q'x...x' where x is any character, or [ { < ( closed by its
            // partner; quotes inside are text. Unclosed, it runs to the end without a closing quote.
            const QChar opener = text[q + 2];
            const QChar closer = opener == u'[' ? u']' : opener == u'{' ? u'}' : opener == u'<' ? u'>' : opener == u'(' ? u')' : opener;
            int close = q + 3;
            while (close < n && !(text[close] == closer && at(close + 1) == u'\''))
                ++close;
            const QString value = text.mid(q + 3, close - q - 3);
            i = close < n ? close + 2 : n;
            TSqlToken token = MakeString(value, start);
            if (close >= n)
                token.Text.chop(1);
            token.SourceLength = i - start;
            tokens.append(token);
        } else if ((c == u'n' || c == u'N') && at(i + 1) == u'\'') {
            i = quotedEnd(i + 1, u'\'');
            tokens.append({TSqlTokenKind::String, text.mid(start + 1, i - start - 1), start, i - start});
        } else if (c == u'"') {
            i = quotedEnd(i, u'"');
            QString quoted = text.mid(start, i - start);
            if (!quoted.endsWith(u'"') || quoted.size() == 1)
                quoted += u'"';
            tokens.append({TSqlTokenKind::QuotedName, quoted, start});
        } else if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            while (i < n && text[i].isDigit())
                ++i;
            if (at(i) == u'.' && at(i + 1) != u'.') {
                ++i;
                while (i < n && text[i].isDigit())
                    ++i;
            }
            if ((at(i) == u'e' || at(i) == u'E')
                && (at(i + 1).isDigit() || ((at(i + 1) == u'+' || at(i + 1) == u'-') && at(i + 2).isDigit()))) {
                i += 2;
                while (i < n && text[i].isDigit())
                    ++i;
            }
            // A d or f right after the digits makes a BINARY_DOUBLE or BINARY_FLOAT literal (1.5d,
            // 1e3F); followed by more of a name (1day) it stays a number and a word.
            const QChar suffix = at(i).toLower();
            if ((suffix == u'd' || suffix == u'f') && !IsNamePart(at(i + 1)))
                ++i;
            tokens.append({TSqlTokenKind::Number, text.mid(start, i - start), start});
        } else if (IsNameStart(c)) {
            while (i < n && IsNamePart(text[i]))
                ++i;
            tokens.append({TSqlTokenKind::Word, text.mid(start, i - start), start});
        } else if (c == u':' && (IsNamePart(at(i + 1)) || at(i + 1) == u'"')) {
            ++i;
            if (text[i] == u'"')
                i = quotedEnd(i, u'"');
            else
                while (i < n && IsNamePart(text[i]))
                    ++i;
            tokens.append({TSqlTokenKind::Bind, text.mid(start, i - start), start});
        } else if (IsTwoCharOperator(c, at(i + 1))) {
            i += 2;
            tokens.append({TSqlTokenKind::Operator, text.mid(start, 2), start});
        } else {
            ++i;
            tokens.append({TSqlTokenKind::Operator, QString(c), start});
        }
    }
    return tokens;
}

TSqlTokens GeneratedTokens(const QString& sql, int offset)
{
    TSqlTokens tokens = TokenizeSql(sql);
    for (TSqlToken& t : tokens)
        t.Offset = offset;
    return tokens;
}

int FindTopLevelWord(const TSqlTokens& tokens, int begin, int end, std::initializer_list<const char*> words)
{
    int depth = 0;
    for (int i = begin; i < end; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0)
            for (const char* word : words)
                if (tokens[i].IsWord(QLatin1StringView(word)))
                    return i;
    }
    return end;
}

QList<QPair<int, int>> SplitTopLevelList(const TSqlTokens& tokens, int begin, int end)
{
    QList<QPair<int, int>> parts;
    int depth = 0;
    int start = begin;
    for (int i = begin; i < end; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsOperator(QLatin1StringView(","))) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    parts.append({start, end});
    return parts;
}
