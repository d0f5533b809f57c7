// Literal VALUES rows read into values to bind.
#include "engine/sql/LiteralRows.h"
#include "engine/sql/LiteralRowValues.h"

#include "engine/functions/DecimalNumber.h"
#include "engine/sql/generate/OperatorRules.h"

#include <QStringList>

#include <charconv>

namespace {

bool IsSign(const TSqlToken& t)
{
    return t.IsOperator(QLatin1StringView("-")) || t.IsOperator(QLatin1StringView("+"));
}

// A number literal's value. Integers of up to 18 digits are integers as for SQLite; longer
// ones, numbers with a point or exponent and binary literals (2d) are Reals carrying their text
// as SQLite reads it, which FitLiteral reads exactly when a double would not hold them.
bool ReadNumber(const QString& text, bool negative, TLiteralValue& value)
{
    bool digitsOnly = true;
    for (QChar c : text)
        digitsOnly = digitsOnly && c.isDigit();
    if (digitsOnly && text.size() <= 18) {
        value.Kind = TLiteralValue::Integer;
        value.Number = text.toLongLong();
        if (negative)
            value.Number = -value.Number;
        return true;
    }
    value.Kind = TLiteralValue::Real;
    value.Bytes = (negative ? QByteArray("-") : QByteArray()) + SqliteNumberLiteral(text).toLatin1();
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

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// What may follow a value: a blank, "," or ")".
bool EndsValue(char16_t c)
{
    return IsBlank(c) || c == u',' || c == u')';
}

constexpr qsizetype MaxWholeDigits = 126;

// A plain number from i: digits with at most one point, no exponent, as the tokenizer reads it.
bool ScanNumber(const char16_t* text, qsizetype n, qsizetype& i, bool negative, TLiteralValue& value)
{
    const qsizetype start = i;
    while (i < n && IsAsciiDigit(text[i]))
        ++i;
    // More than 126 whole digits may pass NUMBER's range: the tokens' check decides.
    if (i - start > MaxWholeDigits)
        return false;
    bool point = false;
    if (i < n && text[i] == u'.') {
        point = true;
        ++i;
        while (i < n && IsAsciiDigit(text[i]))
            ++i;
    }
    const qsizetype length = i - start;
    if (length == 0 || (point && length == 1) || i >= n || !EndsValue(text[i]))
        return false;
    if (!point) {
        if (length > 18)
            return false; // SQLite reads it as an integer or a real by its size
        qint64 number = 0;
        for (qsizetype k = start; k < i; ++k)
            number = number * 10 + (text[k] - u'0');
        value.Kind = TLiteralValue::Integer;
        value.Number = negative ? -number : number;
        return true;
    }
    value.Kind = TLiteralValue::Real;
    value.Bytes = QByteArray(length + (negative ? 1 : 0), Qt::Uninitialized);
    char* out = value.Bytes.data();
    if (negative)
        *out++ = '-';
    for (qsizetype k = start; k < i; ++k)
        *out++ = char(text[k]);
    return true;
}

// The UTF-8 of a string literal's text. Nearly every literal of a load script is ASCII, which
// is narrowed straight into its bytes: the general encoder costs more than the copy.
QByteArray Utf8Of(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toUtf8();
        *out++ = char(c.unicode());
    }
    return bytes;
}

// A '...' string from i (at its quote), its doubled quotes made single.
bool ScanString(const QString& source, const char16_t* text, qsizetype n, qsizetype& i, TLiteralValue& value)
{
    const qsizetype start = ++i;
    bool doubled = false;
    for (;;) {
        if (i >= n || text[i] == u'\0')
            return false; // unterminated, or a NUL SQLite cannot take in text: the tokens report it
        if (text[i] == u'\'') {
            if (i + 1 < n && text[i + 1] == u'\'') {
                doubled = true;
                i += 2;
                continue;
            }
            break;
        }
        ++i;
    }
    const qsizetype end = i++;
    if (end == start)
        return true; // '' is Null
    value.Kind = TLiteralValue::Text;
    if (doubled)
        value.Bytes = source.mid(start, end - start).replace(QLatin1String("''"), QLatin1String("'")).toUtf8();
    else
        value.Bytes = Utf8Of(QStringView(source).mid(start, end - start));
    return true;
}

} // namespace

bool ScanLiteralRows(const QString& source, TSqlTokens& prefix, int& rowsOffset, TLiteralRows& rows)
{
    const char16_t* text = reinterpret_cast<const char16_t*>(source.utf16());
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n && IsBlank(text[i]))
        ++i;
    if (n - i < 6 || QStringView(source).mid(i, 6).compare(QLatin1StringView("INSERT"), Qt::CaseInsensitive) != 0)
        return false;
    // The first VALUES that is a word of its own; it must be the prefix's last token as well.
    qsizetype values = i;
    for (;;) {
        values = source.indexOf(QLatin1StringView("VALUES"), values, Qt::CaseInsensitive);
        if (values < 0)
            return false;
        const bool wordStart = values == 0 || !IsNamePart(QChar(text[values - 1]));
        const bool wordEnd = values + 6 < n && (IsBlank(text[values + 6]) || text[values + 6] == u'(');
        if (wordStart && wordEnd)
            break;
        values += 6;
    }
    // Statement after statement of a load repeats the same text up to its rows.
    thread_local QString lastPrefixText;
    thread_local TSqlTokens lastPrefix;
    const QStringView prefixText = QStringView(source).left(values + 6);
    if (prefixText != lastPrefixText) {
        lastPrefixText = prefixText.toString();
        lastPrefix = TokenizeSql(lastPrefixText);
    }
    prefix = lastPrefix;
    if (prefix.size() < 4 || !prefix[0].IsWord(QLatin1StringView("INSERT")) || !prefix[1].IsWord(QLatin1StringView("INTO"))
        || !prefix.back().IsWord(QLatin1StringView("VALUES")) || prefix.back().Offset != values)
        return false;
    for (const TSqlToken& t : prefix)
        if (t.IsWord(QLatin1StringView("SELECT")) || t.IsWord(QLatin1StringView("ALL")))
            return false;
    i = values + 6;
    while (i < n && IsBlank(text[i]))
        ++i;
    rowsOffset = int(i);
    return ScanLiteralRowValues(source, i, rows);
}

bool ScanLiteralRowValues(const QString& source, qsizetype offset, TLiteralRows& rows)
{
    const char16_t* text = reinterpret_cast<const char16_t*>(source.utf16());
    const qsizetype n = source.size();
    qsizetype i = offset;
    rows.Values.clear();
    // A load script's statements are alike: the last one's number of values is a good guess.
    thread_local qsizetype lastValueCount = 0;
    rows.Values.reserve(lastValueCount);
    rows.Width = 0;
    for (;;) {
        if (i >= n || text[i] != u'(')
            return false;
        ++i;
        int width = 0;
        for (;;) {
            while (i < n && IsBlank(text[i]))
                ++i;
            if (i >= n)
                return false;
            TLiteralValue value;
            const char16_t c = text[i];
            if (c == u'\'') {
                if (!ScanString(source, text, n, i, value))
                    return false;
            } else if ((c == u'n' || c == u'N') && i + 4 < n && QStringView(source).mid(i, 4).compare(QLatin1StringView("NULL"), Qt::CaseInsensitive) == 0
                       && EndsValue(text[i + 4])) {
                i += 4;
            } else {
                bool negative = false;
                if (c == u'-' || c == u'+') {
                    negative = c == u'-';
                    ++i;
                    while (i < n && IsBlank(text[i]))
                        ++i;
                }
                if (i >= n || !(IsAsciiDigit(text[i]) || text[i] == u'.') || !ScanNumber(text, n, i, negative, value))
                    return false;
            }
            rows.Values.append(std::move(value));
            ++width;
            while (i < n && IsBlank(text[i]))
                ++i;
            if (i >= n)
                return false;
            if (text[i] == u')')
                break;
            if (text[i] != u',')
                return false;
            ++i;
        }
        ++i;
        if (rows.Width == 0)
            rows.Width = width;
        else if (width != rows.Width)
            return false;
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            ++i;
            while (i < n && IsBlank(text[i]))
                ++i;
            continue;
        }
        // Only closing ";" and "/" may follow, as the tokens would drop them.
        for (; i < n; ++i)
            if (!IsBlank(text[i]) && text[i] != u';' && !(text[i] == u'/' && !(i + 1 < n && (text[i + 1] == u'*' || text[i + 1] == u'/'))))
                return false;
        lastValueCount = rows.Values.size();
        return true;
    }
}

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
        if (read)
            break;
        // More digits than a double holds: the exact number, as an integer or in its stored form.
        const std::optional<TExactDecimal> exact = NeedsExactDecimal(QString::fromLatin1(literal.Bytes))
            ? TExactDecimal::Parse(std::string_view(literal.Bytes.constData(), size_t(literal.Bytes.size())))
            : std::nullopt;
        if (exact && exact->FitsInt64()) {
            value.Type = TFitType::Integer;
            value.Integer = exact->ToInt64();
        } else if (exact && NeedsStoredBlob(*exact)) {
            const std::string key = exact->OrderKey();
            value.Type = TFitType::Blob;
            value.Bytes = QByteArray(key.data(), qsizetype(key.size()));
        } else {
            value.Real = readReal(literal.Bytes);
        }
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
