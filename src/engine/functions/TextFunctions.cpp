// Oracle's text and Null functions. An empty result is Null, as in Oracle.
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/SubstringRules.h"

#include <QList>

#include <algorithm>

namespace {

// ||: the bytes of the arguments joined, checked against the VARCHAR2 bound before any is copied;
// a CLOB result (lob) is bounded only by the longest value SQLite holds.
void Join(sqlite3_context* context, int count, sqlite3_value** arguments, bool lob)
{
    QList<QByteArray> numbers; // the text of number arguments, in the session's decimal character
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const int type = sqlite3_value_type(arguments[i]);
        if (IsNumberArgument(arguments[i])) {
            numbers.append(SessionArgumentText(context, arguments[i]).toUtf8());
            bytes += numbers.back().size();
        } else if (type == SQLITE_BLOB) {
            bytes += 2 * qint64(sqlite3_value_bytes(arguments[i])); // written as hex
            lob = lob || IsLobArgument(context, arguments[i]);
        } else if (type == SQLITE_TEXT) {
            bytes += sqlite3_value_bytes(arguments[i]);
            lob = lob || IsLobArgument(context, arguments[i]);
        }
    }
    if (!FitsTextResult(context, bytes, lob))
        return;
    QByteArray text;
    text.reserve(bytes);
    int number = 0;
    for (int i = 0; i < count; ++i) {
        if (IsNumberArgument(arguments[i])) {
            text += numbers[number++];
            continue;
        }
        switch (sqlite3_value_type(arguments[i])) {
        case SQLITE_TEXT:
            text.append(reinterpret_cast<const char*>(sqlite3_value_text(arguments[i])), sqlite3_value_bytes(arguments[i]));
            break;
        case SQLITE_BLOB:
            text += ArgumentText(arguments[i]).toUtf8();
            break;
        default:
            break;
        }
    }
    if (text.isEmpty())
        sqlite3_result_null(context);
    else
        sqlite3_result_text64(context, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Concatenate(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Join(context, count, arguments, false);
}

// The translator calls it where an operand is a CLOB by its static type, however short its value.
void ConcatenateLob(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Join(context, count, arguments, true);
}

// TO_CLOB: the text as it is; only its static type differs from a VARCHAR2's.
void ToClob(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_TEXT)
        sqlite3_result_value(context, arguments[0]);
    else
        ResultText(context, SessionArgumentText(context, arguments[0]));
}

void Nvl(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_result_value(context, IsNullArgument(arguments[0]) ? arguments[1] : arguments[0]);
}

void Nvl2(sqlite3_context* context, int, sqlite3_value** arguments)
{
    sqlite3_result_value(context, IsNullArgument(arguments[0]) ? arguments[2] : arguments[1]);
}

void Coalesce(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    for (int i = 0; i < count; ++i) {
        if (!IsNullArgument(arguments[i])) {
            sqlite3_result_value(context, arguments[i]);
            return;
        }
    }
    sqlite3_result_null(context);
}

// DECODE compares like "=", except that Null matches Null.
bool DecodeMatches(sqlite3_context* context, sqlite3_value* a, sqlite3_value* b)
{
    const bool aNull = IsNullArgument(a);
    const bool bNull = IsNullArgument(b);
    if (aNull || bNull)
        return aNull && bNull;
    TExactDecimal x;
    TExactDecimal y;
    if (IsNumberArgument(a) && ReadDecimal(context, b, y) && ReadDecimal(context, a, x))
        return x.Compare(y) == 0;
    return ArgumentText(a) == ArgumentText(b);
}

void Decode(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    int i = 1;
    for (; i + 1 < count; i += 2) {
        if (DecodeMatches(context, arguments[0], arguments[i])) {
            sqlite3_result_value(context, arguments[i + 1]);
            return;
        }
    }
    if (i < count)
        sqlite3_result_value(context, arguments[i]);
    else
        sqlite3_result_null(context);
}

// Oracle changes the case of each character by itself: no character becomes two ('ß' stays).
QString EachCharacterCased(const QString& text, bool upper)
{
    QList<uint> codes = text.toUcs4();
    for (uint& code : codes)
        code = upper ? QChar::toUpper(code) : QChar::toLower(code);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}

void Upper(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultText(context, EachCharacterCased(ArgumentText(arguments[0]), true));
}

void Lower(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultText(context, EachCharacterCased(ArgumentText(arguments[0]), false));
}

// NLS_UPPER and NLS_LOWER (text [, 'NLS_SORT=name']): the German sorts XGERMAN and
// XGERMAN_DIN make 'ß' the two letters 'SS' in upper case, as Unicode's full case mapping does.
void NlsCase(sqlite3_context* context, int count, sqlite3_value** arguments, bool upper)
{
    if (IsNullArgument(arguments[0]) || (count > 1 && IsNullArgument(arguments[1]))) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = ArgumentText(arguments[0]);
    QString sort;
    if (count > 1) {
        const QString parameter = ArgumentText(arguments[1]).simplified().toUpper().remove(u' ');
        if (!parameter.startsWith(QLatin1String("NLS_SORT="))) {
            ResultError(context, 12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
            return;
        }
        sort = parameter.mid(9);
    }
    const bool german = sort == QLatin1String("XGERMAN") || sort == QLatin1String("XGERMAN_DIN");
    ResultText(context, german && upper ? text.toUpper() : EachCharacterCased(text, upper));
}

void NlsUpper(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    NlsCase(context, count, arguments, true);
}

void NlsLower(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    NlsCase(context, count, arguments, false);
}

void InitCap(sqlite3_context* context, int, sqlite3_value** arguments)
{
    QString text = ArgumentText(arguments[0]);
    bool wordStart = true;
    for (QChar& c : text) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = !c.isLetterOrNumber();
    }
    ResultText(context, text);
}

// LPAD and RPAD to width characters, at most as many as fit the VARCHAR2 bound (a CLOB argument
// pads as a CLOB: lob when the translator knows it is one), as Oracle caps them; a width below 1
// is Null.
void Pad(sqlite3_context* context, int count, sqlite3_value** arguments, bool left, bool lob)
{
    double width = 0;
    if (IsNullArgument(arguments[0]) || !ArgumentNumber(arguments[1], width) || (count > 2 && IsNullArgument(arguments[2]))
        || !(width >= 1)) {
        sqlite3_result_null(context);
        return;
    }
    lob = lob || IsLobArgument(context, arguments[0]);
    const qint64 limit = lob ? sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1) : VarcharLimit(context);
    const qint64 length = qint64(std::min(width, double(limit)));
    const QString text = ArgumentText(arguments[0]);
    const QString pad = count > 2 ? ArgumentText(arguments[2]) : QStringLiteral(" ");
    // Both are counted in characters; only a character of two units makes them differ from units.
    const bool pairs = HasSurrogatePairs(text) || HasSurrogatePairs(pad);
    const qsizetype textLength = pairs ? CharacterCount(text) : text.size();
    QString result;
    if (length <= textLength) {
        result = text.left(pairs ? UnitIndex(text, length) : length);
    } else {
        const qsizetype padLength = pairs ? CharacterCount(pad) : pad.size();
        const qsizetype missing = length - textLength;
        QString filling;
        filling.reserve(missing);
        for (qsizetype whole = missing / padLength; whole > 0; --whole)
            filling += pad;
        filling += QStringView(pad).left(pairs ? UnitIndex(pad, missing % padLength) : missing % padLength);
        result = left ? filling + text : text + filling;
    }
    // Characters of several bytes: as many as fit the bound in bytes.
    QByteArray bytes = result.toUtf8();
    if (bytes.size() > limit) {
        qsizetype cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    sqlite3_result_text64(context, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void LPad(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Pad(context, count, arguments, true, false);
}

void RPad(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Pad(context, count, arguments, false, false);
}

void LPadLob(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Pad(context, count, arguments, true, true);
}

void RPadLob(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Pad(context, count, arguments, false, true);
}

void Trim(sqlite3_context* context, int count, sqlite3_value** arguments, bool leading, bool trailing)
{
    if (IsNullArgument(arguments[0]) || (count > 1 && IsNullArgument(arguments[1]))) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = ArgumentText(arguments[0]);
    const QString set = count > 1 ? ArgumentText(arguments[1]) : QStringLiteral(" ");
    int begin = 0;
    int end = int(text.size());
    while (leading && begin < end && set.contains(text[begin]))
        ++begin;
    while (trailing && end > begin && set.contains(text[end - 1]))
        --end;
    ResultText(context, text.mid(begin, end - begin));
}

void LTrim(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Trim(context, count, arguments, true, false);
}

void RTrim(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Trim(context, count, arguments, false, true);
}

void BothTrim(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Trim(context, count, arguments, true, true);
}

// SUBSTR: position 0 counts as 1, a negative position counts from the end.
void Substr(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    double position = 0;
    double length = 0;
    if (IsNullArgument(arguments[0]) || !ArgumentNumber(arguments[1], position) || (count > 2 && !ArgumentNumber(arguments[2], length))) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = ArgumentText(arguments[0]);
    const bool pairs = HasSurrogatePairs(text);
    qsizetype from = 0;
    qsizetype taken = 0;
    if (!SubstrWindow(pairs ? CharacterCount(text) : text.size(), position, count > 2, length, from, taken)) {
        sqlite3_result_null(context);
        return;
    }
    if (pairs) {
        const qsizetype start = UnitIndex(text, from);
        taken = UnitIndex(QStringView(text).mid(start), taken);
        from = start;
    }
    ResultText(context, text.mid(from, taken));
}

// INSTR: a negative position searches backwards from that many characters before the end.
void Instr(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    double position = 1;
    double occurrence = 1;
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1]) || (count > 2 && !ArgumentNumber(arguments[2], position))
        || (count > 3 && !ArgumentNumber(arguments[3], occurrence))) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = ArgumentText(arguments[0]);
    const QString part = ArgumentText(arguments[1]);
    if (position == 0 || occurrence < 1) {
        sqlite3_result_int(context, 0);
        return;
    }
    if (!HasSurrogatePairs(text)) {
        sqlite3_result_int64(context, FindOccurrence(text, part, qsizetype(position), int(occurrence)));
        return;
    }
    // The position in characters becomes one in units, and the place found one in characters.
    const qsizetype characters = CharacterCount(text);
    const qsizetype start = position > 0 ? qsizetype(position) - 1 : characters + qsizetype(position);
    if (start < 0 || start >= characters) {
        sqlite3_result_int(context, 0);
        return;
    }
    const qsizetype startUnit = UnitIndex(text, start);
    const qsizetype unitPosition = position > 0 ? startUnit + 1 : startUnit - text.size();
    const qsizetype found = FindOccurrence(text, part, unitPosition, int(occurrence));
    sqlite3_result_int64(context, found == 0 ? 0 : CharacterCount(QStringView(text).left(found - 1)) + 1);
}

// Characters counted straight from the stored UTF-8: every byte that does not continue a
// character starts one.
void Length(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
    } else if (sqlite3_value_type(arguments[0]) == SQLITE_TEXT) {
        const auto* bytes = sqlite3_value_text(arguments[0]);
        const int size = sqlite3_value_bytes(arguments[0]);
        sqlite3_result_int64(context, std::count_if(bytes, bytes + size, [](unsigned char b) { return (b & 0xC0) != 0x80; }));
    } else {
        sqlite3_result_int64(context, CharacterCount(ArgumentText(arguments[0])));
    }
}

// REPLACE, its result bounded like a concatenation's (the size is known before it is made).
void ReplaceText(sqlite3_context* context, int count, sqlite3_value** arguments, bool lob)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    QString text = ArgumentText(arguments[0]);
    const QString search = ArgumentText(arguments[1]);
    const QString replacement = count > 2 ? ArgumentText(arguments[2]) : QString();
    if (!search.isEmpty()) {
        const qint64 growth = replacement.toUtf8().size() - search.toUtf8().size();
        const qint64 bytes = sqlite3_value_bytes(arguments[0]) + (growth > 0 ? growth * text.count(search) : 0);
        if (!FitsTextResult(context, bytes, lob || IsLobArgument(context, arguments[0])))
            return;
        text.replace(search, replacement);
    }
    ResultText(context, text);
}

void Replace(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    ReplaceText(context, count, arguments, false);
}

// The translator calls it where the text is a CLOB by its static type, however short its value.
void ReplaceLob(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    ReplaceText(context, count, arguments, true);
}

const TFunctionEntry Entries[] = {
    {"ora_concat", -1, Concatenate, true}, {"concat", 2, Concatenate, true},
    {"ora_concat_lob", -1, ConcatenateLob, true}, {"to_clob", 1, ToClob, true},
    {"nvl", 2, Nvl, true},                 {"nvl2", 3, Nvl2, true},
    {"coalesce", -1, Coalesce, true},      {"decode", -1, Decode, true},
    {"upper", 1, Upper, true},             {"lower", 1, Lower, true},
    {"nls_upper", 1, NlsUpper, true},      {"nls_upper", 2, NlsUpper, true},
    {"nls_lower", 1, NlsLower, true},      {"nls_lower", 2, NlsLower, true},
    {"initcap", 1, InitCap, true},         {"lpad", 2, LPad, true},
    {"lpad", 3, LPad, true},               {"rpad", 2, RPad, true},
    {"rpad", 3, RPad, true},               {"ltrim", 1, LTrim, true},
    {"ltrim", 2, LTrim, true},             {"rtrim", 1, RTrim, true},
    {"rtrim", 2, RTrim, true},             {"trim", 1, BothTrim, true},
    {"trim", 2, BothTrim, true},           {"substr", 2, Substr, true},
    {"substr", 3, Substr, true},           {"instr", 2, Instr, true},
    {"instr", 3, Instr, true},             {"instr", 4, Instr, true},
    {"length", 1, Length, true},           {"replace", 2, Replace, true},
    {"replace", 3, Replace, true},         {"ora_replace_lob", 2, ReplaceLob, true},
    {"ora_replace_lob", 3, ReplaceLob, true}, {"ora_lpad_lob", 2, LPadLob, true},
    {"ora_lpad_lob", 3, LPadLob, true},    {"ora_rpad_lob", 2, RPadLob, true},
    {"ora_rpad_lob", 3, RPadLob, true},
};

} // namespace

void RegisterTextFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
