// The rules of engine/sql/generate/OperatorRules.h.
#include "engine/sql/generate/OperatorRules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

bool IsDateFunctionName(const QString& name)
{
    static const QSet<QString> dateFunctions = {
        "SYSDATE", "SYSTIMESTAMP", "ORA_SYSDATE", "ORA_SYSTIMESTAMP", "TO_DATE", "TO_TIMESTAMP", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "TRUNC",
        "ROUND", "NVL", "COALESCE", "GREATEST", "LEAST", "ORA_DATE_ADD", "ORA_DATE_SUB", "ORA_INTERVAL",
        "NUMTODSINTERVAL", "NUMTOYMINTERVAL"};
    return dateFunctions.contains(name);
}

int IntegerDigits(const TTypeScope& scope, const TSqlTokens& tokens, int begin, int end)
{
    while (begin + 1 < end && (tokens[begin].IsOperator(QLatin1StringView("-")) || tokens[begin].IsOperator(QLatin1StringView("+"))))
        ++begin;
    if (end - begin == 1 && tokens[begin].Kind == TSqlTokenKind::Number)
        return int(tokens[begin].Text.size());
    const TStaticType type = scope.TypeOf(begin, end);
    return type.Precision > 0 && type.Scale == 0 ? type.Precision : 38;
}

bool NeedsExactDecimal(const QString& literal)
{
    // A binary literal (1.5d, 2f) keeps its double.
    if (literal.endsWith(u'd', Qt::CaseInsensitive) || literal.endsWith(u'f', Qt::CaseInsensitive))
        return false;
    // Whole numbers of up to 18 digits are SQLite integers already.
    if (!literal.contains(u'.') && !literal.contains(u'e', Qt::CaseInsensitive) && literal.size() <= 18)
        return false;
    int significant = 0;
    bool leading = true;
    for (const QChar c : literal) {
        if (c == u'e' || c == u'E')
            break;
        if (!c.isDigit())
            continue;
        leading = leading && c == u'0';
        if (!leading)
            ++significant;
    }
    return significant > 15;
}

QString SqliteNumberLiteral(const QString& literal)
{
    if (!literal.back().isLetter())
        return literal;
    QString digits = literal.chopped(1);
    if (digits.endsWith(u'.'))
        digits += u'0';
    else if (!digits.contains(u'.') && !digits.contains(u'e', Qt::CaseInsensitive))
        digits += QLatin1String(".0"); // else SQLite reads an integer
    return digits;
}

bool MayHoldStoredBlob(const TTypeScope& scope, const TSqlTokens& tokens, int begin, int end)
{
    int first = begin;
    while (first + 1 < end && (tokens[first].IsOperator(QLatin1StringView("-")) || tokens[first].IsOperator(QLatin1StringView("+"))))
        ++first;
    if (end - first == 1 && tokens[first].Kind == TSqlTokenKind::Number)
        return NeedsExactDecimal(tokens[first].Text);
    return TypeMayHoldStoredBlob(scope.TypeOf(begin, end));
}

bool TypeMayHoldStoredBlob(const TStaticType& type)
{
    if (type.Kind != TValueKind::Number)
        return false;
    if (type.Integral)
        return (type.Precision > 0 && type.Scale == 0 ? type.Precision : 38) > SafeIntegerDigits;
    // Fifteen significant digits always come back from a double as written.
    return !(type.Precision > 0 && type.Precision <= 15);
}

TNumberComparison NumberComparison(const QString& op, bool leftMayHoldBlob, bool rightMayHoldBlob, bool dateSide)
{
    if ((!leftMayHoldBlob && !rightMayHoldBlob) || dateSide)
        return TNumberComparison::Native;
    static const QSet<QString> equalities = {"=", "<>", "!=", "^=", "IN"};
    return equalities.contains(op) ? TNumberComparison::StoredForms : TNumberComparison::OrderKeys;
}

QString NumberOperandFunction(TNumberComparison rule, bool plainColumn)
{
    switch (rule) {
    case TNumberComparison::Native:
        return QString();
    case TNumberComparison::StoredForms:
        return plainColumn ? QString() : QStringLiteral("ora_number_stored");
    case TNumberComparison::OrderKeys:
        return QString::fromLatin1(NumberOrderKeyFunction);
    }
    return QString();
}

bool IsPlainColumn(const TSqlTokens& tokens, int begin, int end)
{
    auto isName = [&](int i) { return tokens[i].Kind == TSqlTokenKind::Word || tokens[i].Kind == TSqlTokenKind::QuotedName; };
    if (end - begin == 1)
        return isName(begin);
    return end - begin == 3 && isName(begin) && tokens[begin + 1].IsOperator(QLatin1StringView(".")) && isName(begin + 2);
}

QString ExactExtremeFunction(const QString& upperName)
{
    if (upperName == QLatin1String("MIN"))
        return QStringLiteral("ora_number_min");
    if (upperName == QLatin1String("MAX"))
        return QStringLiteral("ora_number_max");
    return QString();
}

QString OracleHeading(const TSqlTokens& tokens, int begin, int end)
{
    QString text;
    for (int i = begin; i < end; ++i)
        text += tokens[i].Kind == TSqlTokenKind::QuotedName ? tokens[i].Text : tokens[i].Text.toUpper();
    return text;
}

bool IsClauseWordAlias(const TSqlToken& token)
{
    static const QSet<QString> words = {"NULLS", "ROWS", "RANGE", "LIMIT", "OFFSET", "FETCH", "PARTITION", "RETURNING"};
    return token.Kind == TSqlTokenKind::Word && words.contains(token.Text.toUpper());
}

TCastRule CastRule(const QString& declared)
{
    const TDeclaredType type = ParseDeclaredType(declared);
    TCastRule rule;
    if (type.Code == 12 || type.Code == 187) {
        rule.Function = QStringLiteral("ora_fit_date");
        rule.Arguments << (type.Code == 187 ? 10 + std::clamp(type.Scale, 0, 9) : 0);
    } else if (type.Name == QLatin1String("NUMBER")) {
        int precision = type.Precision;
        int scale = type.Scale;
        if (precision < 0 && scale == 0)
            precision = 38;
        if (precision < 0)
            scale = -1;
        rule.Function = QStringLiteral("ora_fit_number");
        rule.Arguments << precision << scale;
    } else if (type.Code == 5 && (type.Name.contains(QLatin1String("CHAR")) || type.Name == QLatin1String("VARCHAR2"))) {
        const bool padded = type.Name == QLatin1String("CHAR") || type.Name == QLatin1String("NCHAR");
        const bool characters = declared.contains(QLatin1String(" CHAR"), Qt::CaseInsensitive) || type.Name.startsWith(u'N');
        rule.Function = QStringLiteral("ora_fit_text");
        rule.Arguments << type.Length << ((padded ? 1 : 0) | (characters ? 2 : 0));
        rule.ToText = true;
    }
    return rule;
}

QString RowNumLimit(const QString& op, const QString& count, bool literal)
{
    const bool unequal = op == QLatin1String("<>") || op == QLatin1String("!=") || op == QLatin1String("^=");
    if (literal) {
        const double n = count.toDouble();
        const long long whole = static_cast<long long>(std::floor(n));
        const bool integral = double(whole) == n;
        long long limit = -1;
        if (op == QLatin1String("<="))
            limit = std::max(0LL, whole);
        else if (op == QLatin1String("<"))
            limit = std::max(0LL, integral ? whole - 1 : whole);
        else if (op == QLatin1String("="))
            limit = n == 1 ? 1 : 0;
        else if (op == QLatin1String(">"))
            limit = n < 1 ? -1 : 0;
        else if (op == QLatin1String(">="))
            limit = n <= 1 ? -1 : 0;
        else if (unequal)
            limit = n >= 1 && integral ? whole - 1 : -1;
        else
            return QString();
        return QString::number(limit);
    }
    if (op == QLatin1String("<="))
        return QStringLiteral("max(0, %1)").arg(count);
    if (op == QLatin1String("<"))
        return QStringLiteral("max(0, %1 - 1)").arg(count);
    if (op == QLatin1String("="))
        return QStringLiteral("(CASE WHEN %1 = 1 THEN 1 ELSE 0 END)").arg(count);
    if (op == QLatin1String(">"))
        return QStringLiteral("(CASE WHEN %1 < 1 THEN -1 ELSE 0 END)").arg(count);
    if (op == QLatin1String(">="))
        return QStringLiteral("(CASE WHEN %1 <= 1 THEN -1 ELSE 0 END)").arg(count);
    if (unequal)
        return QStringLiteral("(CASE WHEN %1 >= 1 AND %1 = CAST(%1 AS INTEGER) THEN %1 - 1 ELSE -1 END)").arg(count);
    return QString();
}

QString RowNumBetweenLimit(const QString& low, const QString& high)
{
    return QStringLiteral("(CASE WHEN %1 <= 1 THEN max(0, %2) ELSE 0 END)").arg(low, high);
}

QString SmallestRowNumLimit(const QStringList& limits)
{
    QString limit = limits.front();
    for (int k = 1; k < limits.size(); ++k)
        limit = QStringLiteral("(CASE WHEN %1 < 0 THEN %2 WHEN %2 < 0 OR %1 < %2 THEN %1 ELSE %2 END)").arg(limit, limits[k]);
    return limit;
}

QString PackageMemberFunction(const QString& name)
{
    static const QHash<QString, QString> members = {
        {"DBMS_TRANSACTION.LOCAL_TRANSACTION_ID", "ora_local_transaction_id"},
        {"DBMS_OUTPUT.PUT_LINE", "ora_put_line"},
        {"DBMS_RANDOM.VALUE", "ora_random_value"},
        {"DBMS_RANDOM.STRING", "ora_random_string"},
        {"UTL_RAW.CAST_TO_RAW", "ora_cast_to_raw"},
    };
    return members.value(name);
}

QString ParameterlessFunction(const QString& name)
{
    static const QHash<QString, QString> parameterless = {
        {"SYSDATE", "sysdate"}, {"SYSTIMESTAMP", "systimestamp"}, {"USER", "user"}, {"CURRENT_DATE", "sysdate"},
        {"CURRENT_TIMESTAMP", "systimestamp"}, {"LOCALTIMESTAMP", "systimestamp"},
    };
    return parameterless.value(name);
}

QString LobFormOfFunction(const QString& upperName)
{
    static const QHash<QString, QString> forms = {
        {"CONCAT", "ora_concat_lob"}, {"REPLACE", "ora_replace_lob"}, {"LPAD", "ora_lpad_lob"},
        {"RPAD", "ora_rpad_lob"}, {"REGEXP_REPLACE", "ora_regexp_replace_lob"}};
    return forms.value(upperName);
}
