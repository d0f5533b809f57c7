// Literal VALUES rows read into values to bind.
#include "engine/sql/LiteralRows.h"

#include <QStringList>

namespace {

bool IsSign(const TSqlToken& t)
{
    return t.IsOperator(QLatin1StringView("-")) || t.IsOperator(QLatin1StringView("+"));
}

// A number literal's value. Integers of up to 18 digits are integers as for SQLite; longer
// ones are left to the plain translation, since SQLite reads those as integers or reals by
// their size. A number with a point or exponent is a Real carrying its text.
bool ReadNumber(const QString& text, bool negative, TLiteralValue& value)
{
    bool digitsOnly = true;
    for (QChar c : text)
        digitsOnly = digitsOnly && c.isDigit();
    if (digitsOnly) {
        if (text.size() > 18)
            return false;
        value.Kind = TLiteralValue::Integer;
        value.Number = text.toLongLong();
        if (negative)
            value.Number = -value.Number;
        return true;
    }
    value.Kind = TLiteralValue::Real;
    value.Bytes = (negative ? QByteArray("-") : QByteArray()) + text.toLatin1();
    return true;
}

bool ReadValue(const TSqlTokens& tokens, int& i, TLiteralValue& value)
{
    const TSqlToken& t = tokens[i];
    if (t.Kind == TSqlTokenKind::String) {
        // An unterminated string runs to the end of the text: SQLite reports it.
        if (t.Text.size() < 2 || !t.Text.endsWith(u'\''))
            return false;
        ++i;
        if (t.Text.size() == 2)
            return true; // '' is Null
        value.Kind = TLiteralValue::Text;
        value.Bytes = StringTokenValue(t).toUtf8();
        return true;
    }
    if (t.IsWord(QLatin1StringView("NULL"))) {
        ++i;
        return true;
    }
    bool negative = false;
    if (IsSign(t)) {
        negative = t.Text == u'-';
        ++i;
    }
    if (i >= tokens.size() || tokens[i].Kind != TSqlTokenKind::Number)
        return false;
    return ReadNumber(tokens[i++].Text, negative, value);
}

} // namespace

bool ReadLiteralRows(const TSqlTokens& tokens, int begin, TLiteralRows& rows)
{
    rows.Values.clear();
    rows.Width = 0;
    int i = begin;
    const int n = int(tokens.size());
    for (;;) {
        if (i >= n || !tokens[i].IsOperator(QLatin1StringView("(")))
            return false;
        ++i;
        int width = 0;
        for (;;) {
            if (i >= n)
                return false;
            TLiteralValue value;
            if (!ReadValue(tokens, i, value))
                return false;
            rows.Values.append(std::move(value));
            ++width;
            if (i >= n)
                return false;
            if (tokens[i].IsOperator(QLatin1StringView(")")))
                break;
            if (!tokens[i].IsOperator(QLatin1StringView(",")))
                return false;
            ++i;
        }
        ++i;
        if (rows.Width == 0)
            rows.Width = width;
        else if (width != rows.Width)
            return false;
        if (i == n)
            return true;
        if (!tokens[i].IsOperator(QLatin1StringView(",")))
            return false;
        ++i;
    }
}

QString LiteralRowParameters(int width)
{
    // A Real comes bound as a blob of its text, so that CAST reads it with the same conversion
    // SQLite's parser gives a number literal: the value stored is the one the literal gives.
    QStringList parameters;
    for (int n = 1; n <= width; ++n)
        parameters << QStringLiteral("CASE WHEN typeof(:%1) = 'blob' THEN CAST(:%1 AS REAL) ELSE :%1 END").arg(n);
    return u'(' + parameters.join(QLatin1String(", ")) + u')';
}

QString TLiteralRows::Sql(int count) const
{
    QString sql = Prefix;
    for (int row = 0; row < count; ++row) {
        sql += row == 0 ? u' ' : u',';
        // Parameters are the only ":n" outside quotes: the fit functions' other arguments are
        // numbers and strings.
        QChar quote;
        for (qsizetype i = 0; i < Row.size(); ++i) {
            const QChar c = Row[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u':' && i + 1 < Row.size() && Row[i + 1].isDigit()) {
                qsizetype end = i + 1;
                while (end < Row.size() && Row[end].isDigit())
                    ++end;
                sql += u':' + QString::number(Row.mid(i + 1, end - i - 1).toInt() + row * Width);
                i = end - 1;
                continue;
            }
            sql += c;
        }
    }
    return sql;
}
