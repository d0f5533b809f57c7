// Oracle's limits on a statement's text, read from its tokens.
#include "engine/StatementLimits.h"

#include "engine/EngineError.h"
#include "engine/sql/SqlToken.h"

namespace {

constexpr int MaxIdentifierBytes = 128;
constexpr int MaxListExpressions = 1000;
constexpr double MaxNumberLiteral = 1e126;

[[noreturn]] void Fail(const QString& sql, int offset, int code, const QString& text)
{
    int line = 0;
    int column = 0;
    LineAndColumn(sql, offset, line, column);
    throw TEngineError::Oracle(code, text, line, column);
}

// Whether quoted text (a string or quoted name as the tokenizer keeps it) has its closing quote:
// a doubled quote inside stands for one.
bool IsClosed(const QString& quoted, QChar quote)
{
    for (qsizetype k = 1; k < quoted.size(); ++k) {
        if (quoted[k] != quote)
            continue;
        if (k + 1 < quoted.size() && quoted[k + 1] == quote)
            ++k;
        else
            return k == quoted.size() - 1;
    }
    return false;
}

// A comment opened after the last token and never closed: the tokenizer reads it to the end.
int OpenCommentAt(const QString& sql, int from)
{
    for (int i = from; i + 1 < sql.size(); ++i) {
        if (sql[i] == u'-' && sql[i + 1] == u'-') {
            const int end = int(sql.indexOf(u'\n', i));
            if (end < 0)
                return -1;
            i = end;
        } else if (sql[i] == u'/' && sql[i + 1] == u'*') {
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (close < 0)
                return i;
            i = close + 1;
        }
    }
    return -1;
}

// Whether a number literal may be 1e126 or more: only one with an exponent or a long whole
// part can (one of 120 digits is far below), and only those need converting.
bool MayReachNumberLimit(const QString& number)
{
    constexpr qsizetype SafeWholeDigits = 120;
    const qsizetype point = number.indexOf(u'.');
    return (point < 0 ? number.size() : point) > SafeWholeDigits || number.contains(u'e', Qt::CaseInsensitive);
}

// The expressions of the list "IN (" opens at token open, unless it holds a query.
int ListLength(const TSqlTokens& tokens, int open)
{
    if (open + 1 < tokens.size() && (tokens[open + 1].IsWord(QLatin1StringView("SELECT")) || tokens[open + 1].IsWord(QLatin1StringView("WITH"))))
        return 0;
    int depth = 0;
    int items = 1;
    for (int i = open; i < tokens.size(); ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")) && --depth == 0)
            return items;
        else if (depth == 1 && tokens[i].IsOperator(QLatin1StringView(",")))
            ++items;
    }
    return items;
}

} // namespace

void CheckStatementLimits(const QString& sql, const TSqlTokens& tokens)
{
    // SQLite ends statement text at a NUL, so "delete from t<NUL> where id = 1" would delete every
    // row. A NUL inside a literal cannot reach SQLite whole either; data with NULs goes in binds.
    if (const int nul = int(sql.indexOf(QChar(0))); nul >= 0)
        Fail(sql, nul, 911, QStringLiteral("invalid character"));
    int end = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const TSqlToken& token = tokens[i];
        end = token.End();
        switch (token.Kind) {
        case TSqlTokenKind::String:
            if (!IsClosed(token.Text, u'\''))
                Fail(sql, token.Offset, 1756, QStringLiteral("quoted string not properly terminated"));
            break;
        case TSqlTokenKind::QuotedName:
            // The tokenizer closes a quoted name left open, one character past the text.
            if (end > sql.size())
                Fail(sql, token.Offset, 1740, QStringLiteral("missing double quote in identifier"));
            [[fallthrough]];
        case TSqlTokenKind::Word:
            // An ASCII name is never longer than its text; only a long or non-ASCII one is read.
            if ((token.Text.size() > MaxIdentifierBytes || !QtPrivate::isAscii(QStringView(token.Text)))
                && token.Name().toUtf8().size() > MaxIdentifierBytes)
                Fail(sql, token.Offset, 972, QStringLiteral("identifier is too long"));
            if (token.IsWord(QLatin1StringView("IN")) && i + 1 < tokens.size() && tokens[i + 1].IsOperator(QLatin1StringView("("))
                && ListLength(tokens, i + 1) > MaxListExpressions)
                Fail(sql, tokens[i + 1].Offset, 1795, QStringLiteral("maximum number of expressions in a list is 1000"));
            break;
        case TSqlTokenKind::Number:
            if (MayReachNumberLimit(token.Text) && token.Text.toDouble() >= MaxNumberLiteral)
                Fail(sql, token.Offset, 1426, QStringLiteral("numeric overflow"));
            break;
        default:
            break;
        }
    }
    if (const int comment = OpenCommentAt(sql, end); comment >= 0)
        Fail(sql, comment, 1742, QStringLiteral("comment not properly terminated"));
}
