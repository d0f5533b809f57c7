// Oracle's regular expression functions REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR,
// REGEXP_REPLACE and REGEXP_COUNT over QRegularExpression, with Oracle's match parameters
// ('i', 'c', 'n', 'm', 'x') and 1-based character positions.
#include "engine/functions/FunctionSupport.h"

#include <QRegularExpression>

namespace {

struct TPattern
{
    QRegularExpression Expression;
};

void DeletePattern(void* pattern)
{
    delete static_cast<TPattern*>(pattern);
}

// The compiled pattern of argument index with match parameters; cached on the statement while
// the pattern argument stays the same. Null after setting an error.
const QRegularExpression* PatternOf(sqlite3_context* context, sqlite3_value** arguments, int index, int matchIndex, int count)
{
    const QString match = matchIndex < count ? ArgumentText(arguments[matchIndex]) : QString();
    if (match.isEmpty()) {
        if (auto* cached = static_cast<TPattern*>(sqlite3_get_auxdata(context, index)))
            return &cached->Expression;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    for (const QChar c : match) {
        switch (c.unicode()) {
        case 'i':
            options |= QRegularExpression::CaseInsensitiveOption;
            break;
        case 'c':
            options &= ~QRegularExpression::CaseInsensitiveOption;
            break;
        case 'n':
            options |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            options |= QRegularExpression::MultilineOption;
            break;
        case 'x':
            options |= QRegularExpression::ExtendedPatternSyntaxOption;
            break;
        default:
            ResultError(context, 1760, QStringLiteral("illegal argument for function"));
            return nullptr;
        }
    }
    auto* pattern = new TPattern{QRegularExpression(ArgumentText(arguments[index]), options)};
    if (!pattern->Expression.isValid()) {
        delete pattern;
        ResultError(context, 12726, QStringLiteral("unmatched bracket in regular expression"));
        return nullptr;
    }
    if (!match.isEmpty()) {
        static thread_local TPattern last;
        last.Expression = pattern->Expression;
        delete pattern;
        return &last.Expression;
    }
    sqlite3_set_auxdata(context, index, pattern, DeletePattern);
    auto* cached = static_cast<TPattern*>(sqlite3_get_auxdata(context, index));
    return cached ? &cached->Expression : nullptr;
}

bool AnyNull(int count, sqlite3_value** arguments, int upTo)
{
    for (int i = 0; i < count && i < upTo; ++i)
        if (IsNullArgument(arguments[i]))
            return true;
    return false;
}

// An integer argument, or fallback when absent; false after setting ORA-01428 for a value
// below minimum.
bool IntegerArgument(sqlite3_context* context, int count, sqlite3_value** arguments, int index, int fallback, int minimum, int& value)
{
    double number = fallback;
    if (index < count && !ArgumentNumber(arguments[index], number)) {
        ResultError(context, 1722, QStringLiteral("invalid number"));
        return false;
    }
    value = int(number);
    if (value < minimum) {
        ResultError(context, 1428, QStringLiteral("argument '%1' is out of range").arg(value));
        return false;
    }
    return true;
}

// The occurrence-th match at or after the 1-based position; an invalid match when none.
QRegularExpressionMatch FindMatch(const QRegularExpression& pattern, const QString& text, int position, int occurrence)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(text, position - 1);
    QRegularExpressionMatch match;
    for (int n = 0; n < occurrence; ++n) {
        if (!it.hasNext())
            return QRegularExpressionMatch();
        match = it.next();
    }
    return match;
}

void RegexpLike(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (AnyNull(count, arguments, 2)) {
        sqlite3_result_null(context);
        return;
    }
    if (const QRegularExpression* pattern = PatternOf(context, arguments, 1, 2, count))
        sqlite3_result_int(context, pattern->match(ArgumentText(arguments[0])).hasMatch() ? 1 : 0);
}

// REGEXP_SUBSTR(text, pattern [, position [, occurrence [, match [, subexpression]]]])
void RegexpSubstr(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    int position = 1;
    int occurrence = 1;
    int group = 0;
    if (AnyNull(count, arguments, count)) {
        sqlite3_result_null(context);
        return;
    }
    if (!IntegerArgument(context, count, arguments, 2, 1, 1, position) || !IntegerArgument(context, count, arguments, 3, 1, 1, occurrence)
        || !IntegerArgument(context, count, arguments, 5, 0, 0, group))
        return;
    const QRegularExpression* pattern = PatternOf(context, arguments, 1, 4, count);
    if (!pattern)
        return;
    const QRegularExpressionMatch match = FindMatch(*pattern, ArgumentText(arguments[0]), position, occurrence);
    ResultText(context, match.hasMatch() && group <= match.lastCapturedIndex() ? match.captured(group) : QString());
}

// REGEXP_INSTR(text, pattern [, position [, occurrence [, return option [, match [, subexpression]]]]])
void RegexpInstr(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    int position = 1;
    int occurrence = 1;
    int after = 0;
    int group = 0;
    if (AnyNull(count, arguments, count)) {
        sqlite3_result_null(context);
        return;
    }
    if (!IntegerArgument(context, count, arguments, 2, 1, 1, position) || !IntegerArgument(context, count, arguments, 3, 1, 1, occurrence)
        || !IntegerArgument(context, count, arguments, 4, 0, 0, after) || !IntegerArgument(context, count, arguments, 6, 0, 0, group))
        return;
    const QRegularExpression* pattern = PatternOf(context, arguments, 1, 5, count);
    if (!pattern)
        return;
    const QRegularExpressionMatch match = FindMatch(*pattern, ArgumentText(arguments[0]), position, occurrence);
    if (!match.hasMatch() || group > match.lastCapturedIndex()) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int64(context, (after > 0 ? match.capturedEnd(group) : match.capturedStart(group)) + 1);
}

// REGEXP_REPLACE(text, pattern [, replacement [, position [, occurrence [, match]]]]): occurrence 0
// replaces every match; \1 to \9 in the replacement stand for subexpressions. lob: the
// translator knows text is a CLOB, which makes the result one.
void ReplaceMatches(sqlite3_context* context, int count, sqlite3_value** arguments, bool lob)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (IsNullArgument(arguments[1])) {
        sqlite3_result_value(context, arguments[0]);
        return;
    }
    int position = 1;
    int occurrence = 0;
    if (!IntegerArgument(context, count, arguments, 3, 1, 1, position) || !IntegerArgument(context, count, arguments, 4, 0, 0, occurrence))
        return;
    const QRegularExpression* pattern = PatternOf(context, arguments, 1, 5, count);
    if (!pattern)
        return;
    const QString text = ArgumentText(arguments[0]);
    const QString replacement = count > 2 ? ArgumentText(arguments[2]) : QString();
    lob = lob || IsLobArgument(context, arguments[0]);
    QString result = text.left(position - 1);
    int from = position - 1;
    int n = 0;
    QRegularExpressionMatchIterator it = pattern->globalMatch(text, position - 1);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        ++n;
        if (occurrence != 0 && n != occurrence)
            continue;
        result += text.mid(from, match.capturedStart() - from);
        for (int i = 0; i < replacement.size(); ++i) {
            if (replacement[i] == u'\\' && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
                result += match.captured(replacement[i + 1].digitValue());
                ++i;
            } else {
                result += replacement[i];
            }
        }
        from = match.capturedEnd();
        // A character takes a byte at least: past the bound in characters is past it in bytes.
        if (!FitsTextResult(context, result.size(), lob))
            return;
        if (occurrence != 0)
            break;
    }
    result += text.mid(from);
    const QByteArray bytes = result.toUtf8();
    if (bytes.isEmpty())
        sqlite3_result_null(context);
    else if (FitsTextResult(context, bytes.size(), lob))
        sqlite3_result_text64(context, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void RegexpReplace(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    ReplaceMatches(context, count, arguments, false);
}

void RegexpReplaceLob(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    ReplaceMatches(context, count, arguments, true);
}

// REGEXP_COUNT(text, pattern [, position [, match]])
void RegexpCount(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    if (AnyNull(count, arguments, count)) {
        sqlite3_result_null(context);
        return;
    }
    int position = 1;
    if (!IntegerArgument(context, count, arguments, 2, 1, 1, position))
        return;
    const QRegularExpression* pattern = PatternOf(context, arguments, 1, 3, count);
    if (!pattern)
        return;
    int matches = 0;
    QRegularExpressionMatchIterator it = pattern->globalMatch(ArgumentText(arguments[0]), position - 1);
    while (it.hasNext()) {
        it.next();
        ++matches;
    }
    sqlite3_result_int(context, matches);
}

// Each function with the argument counts Oracle accepts; others fail as unknown.
const struct
{
    const char* Name;
    int Fewest;
    int Most;
    TSqlFunction Function;
} Functions[] = {
    {"regexp_like", 2, 3, RegexpLike},     {"regexp_substr", 2, 6, RegexpSubstr}, {"regexp_instr", 2, 7, RegexpInstr},
    {"regexp_replace", 2, 6, RegexpReplace}, {"ora_regexp_replace_lob", 2, 6, RegexpReplaceLob},
    {"regexp_count", 2, 4, RegexpCount},
};

} // namespace

void RegisterRegexpFunctions(sqlite3* db, TEngineDatabase* database)
{
    for (const auto& f : Functions) {
        for (int count = f.Fewest; count <= f.Most; ++count) {
            const TFunctionEntry entry{f.Name, count, f.Function, true};
            RegisterFunctions(db, database, &entry, 1);
        }
    }
}
