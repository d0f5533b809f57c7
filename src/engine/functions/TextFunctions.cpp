// Oracle's text and Null functions. An empty result is Null, as in Oracle.
#include "engine/functions/FunctionSupport.h"

namespace {

void Concatenate(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += SessionArgumentText(context, arguments[i]);
    ResultText(context, text);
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
bool DecodeMatches(sqlite3_value* a, sqlite3_value* b)
{
    const bool aNull = IsNullArgument(a);
    const bool bNull = IsNullArgument(b);
    if (aNull || bNull)
        return aNull && bNull;
    double x = 0;
    double y = 0;
    const bool numeric = sqlite3_value_type(a) == SQLITE_INTEGER || sqlite3_value_type(a) == SQLITE_FLOAT;
    if (numeric && ArgumentNumber(b, y) && ArgumentNumber(a, x))
        return x == y;
    return ArgumentText(a) == ArgumentText(b);
}

void Decode(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    int i = 1;
    for (; i + 1 < count; i += 2) {
        if (DecodeMatches(arguments[0], arguments[i])) {
            sqlite3_result_value(context, arguments[i + 1]);
            return;
        }
    }
    if (i < count)
        sqlite3_result_value(context, arguments[i]);
    else
        sqlite3_result_null(context);
}

void Upper(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultText(context, ArgumentText(arguments[0]).toUpper());
}

void Lower(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultText(context, ArgumentText(arguments[0]).toLower());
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

void Pad(sqlite3_context* context, int count, sqlite3_value** arguments, bool left)
{
    double width = 0;
    if (IsNullArgument(arguments[0]) || !ArgumentNumber(arguments[1], width) || (count > 2 && IsNullArgument(arguments[2]))) {
        sqlite3_result_null(context);
        return;
    }
    const int length = int(width);
    const QString text = ArgumentText(arguments[0]);
    const QString pad = count > 2 ? ArgumentText(arguments[2]) : QStringLiteral(" ");
    if (length <= text.size()) {
        ResultText(context, text.left(std::max(length, 0)));
        return;
    }
    QString filling;
    while (filling.size() < length - text.size())
        filling += pad;
    filling.truncate(length - text.size());
    ResultText(context, left ? filling + text : text + filling);
}

void LPad(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Pad(context, count, arguments, true);
}

void RPad(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    Pad(context, count, arguments, false);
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
    int start = int(position);
    if (start == 0)
        start = 1;
    if (start < 0)
        start = int(text.size()) + start + 1;
    if (start < 1 || start > text.size() || (count > 2 && length < 1)) {
        sqlite3_result_null(context);
        return;
    }
    ResultText(context, count > 2 ? text.mid(start - 1, int(length)) : text.mid(start - 1));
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
    int found = -1;
    int from = position > 0 ? int(position) - 1 : int(text.size()) + int(position);
    for (int n = 0; n < int(occurrence); ++n) {
        found = position > 0 ? int(text.indexOf(part, from)) : (from < 0 ? -1 : int(text.lastIndexOf(part, from)));
        if (found < 0)
            break;
        from = position > 0 ? found + 1 : found - 1;
    }
    sqlite3_result_int(context, found + 1);
}

void Length(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0]))
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, ArgumentText(arguments[0]).size());
}

void Replace(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    QString text = ArgumentText(arguments[0]);
    const QString search = ArgumentText(arguments[1]);
    if (!search.isEmpty())
        text.replace(search, count > 2 ? ArgumentText(arguments[2]) : QString());
    ResultText(context, text);
}

const TFunctionEntry Entries[] = {
    {"ora_concat", -1, Concatenate, true}, {"concat", 2, Concatenate, true},
    {"nvl", 2, Nvl, true},                 {"nvl2", 3, Nvl2, true},
    {"coalesce", -1, Coalesce, true},      {"decode", -1, Decode, true},
    {"upper", 1, Upper, true},             {"lower", 1, Lower, true},
    {"initcap", 1, InitCap, true},         {"lpad", 2, LPad, true},
    {"lpad", 3, LPad, true},               {"rpad", 2, RPad, true},
    {"rpad", 3, RPad, true},               {"ltrim", 1, LTrim, true},
    {"ltrim", 2, LTrim, true},             {"rtrim", 1, RTrim, true},
    {"rtrim", 2, RTrim, true},             {"trim", 1, BothTrim, true},
    {"trim", 2, BothTrim, true},           {"substr", 2, Substr, true},
    {"substr", 3, Substr, true},           {"instr", 2, Instr, true},
    {"instr", 3, Instr, true},             {"instr", 4, Instr, true},
    {"length", 1, Length, true},           {"replace", 2, Replace, true},
    {"replace", 3, Replace, true},
};

} // namespace

void RegisterTextFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
