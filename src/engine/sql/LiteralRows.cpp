// Literal VALUES rows read into values to bind.
#include "engine/sql/LiteralRows.h"

#include <QStringList>

#include <charconv>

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

namespace {

// A Real literal "digits[.digits]" of at most 15 significant digits, going into a NUMBER whose
// scale keeps all its fraction digits: any double within a few units in the last place of the
// literal rounds back to the literal's own decimal value at that scale, so the correctly
// rounded double serves as well as SQLite's reading of the text.
bool ReadsAsWrittenAtScale(const QByteArray& text, const TColumnFit& fit)
{
    if (fit.Kind != TColumnFit::Number || fit.Size < 0)
        return false;
    int significant = 0;
    int fraction = 0;
    bool point = false;
    bool leading = true;
    for (qsizetype i = text.startsWith('-') || text.startsWith('+') ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (point)
            ++fraction;
        leading = leading && c == '0';
        if (!leading)
            ++significant;
    }
    return significant <= 15 && fraction <= fit.Detail;
}

} // namespace

bool FitLiteral(const TLiteralValue& literal, const TColumnFit& fit, const TNlsFormats& formats, const TRealReader& readReal,
                TFitValue& value, TFitError& error)
{
    value = TFitValue();
    switch (literal.Kind) {
    case TLiteralValue::Null:
        return true;
    case TLiteralValue::Integer:
        value.Type = TFitType::Integer;
        value.Integer = literal.Number;
        break;
    case TLiteralValue::Text:
        value.Type = TFitType::Text;
        value.Bytes = literal.Bytes;
        break;
    case TLiteralValue::Real: {
        value.Type = TFitType::Real;
        bool read = false;
        if (ReadsAsWrittenAtScale(literal.Bytes, fit)) {
            const char* begin = literal.Bytes.constData();
            const char* end = begin + literal.Bytes.size();
            if (*begin == '+')
                ++begin;
            const auto parsed = std::from_chars(begin, end, value.Real);
            read = parsed.ec == std::errc() && parsed.ptr == end;
        }
        if (!read)
            value.Real = readReal(literal.Bytes);
        break;
    }
    }
    return FitValue(fit, value, formats, error);
}

QString TLiteralRows::Sql(int count) const
{
    QString row = QStringLiteral("(?");
    for (int n = 1; n < Width; ++n)
        row += QLatin1String(",?");
    row += u')';
    QString sql = Prefix;
    sql.reserve(Prefix.size() + count * (row.size() + 1));
    for (int n = 0; n < count; ++n) {
        sql += n == 0 ? u' ' : u',';
        sql += row;
    }
    return sql;
}
