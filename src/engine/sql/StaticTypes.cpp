// Static typing of SQL expressions over tokens: literals, columns of the statement's tables and
// inline views, operators, CASE and Oracle's functions.
#include "engine/sql/StaticTypes.h"

#include "engine/functions/DateFormat.h"
#include "engine/functions/NumberFormat.h"
#include "engine/sql/SqlExpression.h"

#include <QSet>

#include <functional>

namespace {

constexpr int MaxDepth = 64;
constexpr int MaxTextLength = 4000; // of a VARCHAR2 in SQL

bool IsNameToken(const TSqlToken& t)
{
    return (t.Kind == TSqlTokenKind::Word && !IsReservedWord(t)) || t.Kind == TSqlTokenKind::QuotedName;
}

bool IsOpen(const TSqlTokens& tokens, int i)
{
    return i >= 0 && i < tokens.size() && tokens[i].IsOperator(QLatin1StringView("("));
}

bool IsSetOperator(const TSqlToken& t)
{
    return t.IsWord(QLatin1StringView("UNION")) || t.IsWord(QLatin1StringView("INTERSECT")) || t.IsWord(QLatin1StringView("MINUS"))
           || t.IsWord(QLatin1StringView("EXCEPT"));
}

bool StartsQuery(const TSqlTokens& tokens, int i)
{
    return i < tokens.size() && (tokens[i].IsWord(QLatin1StringView("SELECT")) || tokens[i].IsWord(QLatin1StringView("WITH")));
}

// The arguments of a call whose parentheses are at open and close, split at top-level commas.
QList<QPair<int, int>> Arguments(const TSqlTokens& tokens, int open, int close)
{
    QList<QPair<int, int>> arguments;
    int depth = 0;
    int begin = open + 1;
    for (int i = open + 1; i < close; ++i) {
        if (tokens[i].IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (tokens[i].IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && tokens[i].IsOperator(QLatin1StringView(","))) {
            arguments.append({begin, i});
            begin = i + 1;
        }
    }
    if (begin < close)
        arguments.append({begin, close});
    return arguments;
}

// The end (exclusive) of the CASE ... END starting at start.
int CaseEndOf(const TSqlTokens& tokens, int start, int limit)
{
    int depth = 0;
    for (int i = start; i < limit; ++i) {
        if (tokens[i].IsWord(QLatin1StringView("CASE")))
            ++depth;
        else if (tokens[i].IsWord(QLatin1StringView("END")) && --depth == 0)
            return i + 1;
    }
    return limit;
}

TStaticType Number(bool integral)
{
    return TStaticType::Of(TValueKind::Number, integral);
}

TStaticType Text(int length = 0)
{
    TStaticType type = TStaticType::Of(TValueKind::Text);
    type.Length = length;
    return type;
}

const QSet<QString>& TextFunctions()
{
    static const QSet<QString> names = {
        "UPPER", "LOWER", "INITCAP", "LTRIM", "RTRIM", "TRIM", "LPAD", "RPAD", "SUBSTR", "REPLACE", "TRANSLATE",
        "CONCAT", "CHR", "TO_CHAR", "RAWTOHEX", "REGEXP_SUBSTR", "REGEXP_REPLACE", "SYS_CONNECT_BY_PATH", "LISTAGG",
        "DUMP", "SOUNDEX", "TO_NCHAR", "NCHR", "USER", "JSON_VALUE", "JSON_QUERY", "DBMS_RANDOM.STRING", "ROWIDTOCHAR",
        "ORA_CONCAT", "WM_CONCAT", "ORA_RANDOM_STRING", "ORA_JSON_VALUE", "SYS_CONTEXT", "USERENV", "ORA_LOCAL_TRANSACTION_ID", "DBMS_TRANSACTION.LOCAL_TRANSACTION_ID"};
    return names;
}

const QSet<QString>& IntegralFunctions()
{
    static const QSet<QString> names = {
        "COUNT", "ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE", "LENGTH", "LENGTHB", "INSTR", "ASCII", "REGEXP_INSTR",
        "REGEXP_COUNT", "GROUPING", "GROUPING_ID", "SIGN", "CEIL", "FLOOR", "ORA_NEXTVAL", "ORA_CURRVAL"};
    return names;
}

const QSet<QString>& NumberFunctions()
{
    static const QSet<QString> names = {
        "AVG", "STDDEV", "VARIANCE", "STDDEV_POP", "STDDEV_SAMP", "VAR_POP", "VAR_SAMP", "POWER", "SQRT", "EXP", "LN",
        "LOG", "TO_NUMBER", "MONTHS_BETWEEN", "PERCENT_RANK", "CUME_DIST", "DBMS_RANDOM.VALUE", "MEDIAN", "SIN", "COS",
        "TAN", "ATAN", "ATAN2", "ASIN", "ACOS", "SINH", "COSH", "TANH", "ORA_DIV", "RATIO_TO_REPORT", "CORR",
        "COVAR_POP", "COVAR_SAMP", "REMAINDER", "BITAND", "VSIZE", "ORA_DATA_PRECISION", "ORA_DATA_SCALE",
        "ORA_DATA_LENGTH", "ORA_RANDOM_VALUE", "ORA_ADD", "ORA_SUB", "ORA_MUL", "ORA_NEG", "ORA_SUM", "ORA_AVG"};
    return names;
}

const QSet<QString>& DateFunctions()
{
    static const QSet<QString> names = {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY", "SYSDATE", "CURRENT_DATE", "ORA_SYSDATE",
                                        "ORA_DATE_ADD", "ORA_DATE_SUB"};
    return names;
}

const QSet<QString>& TimestampFunctions()
{
    static const QSet<QString> names = {"TO_TIMESTAMP", "SYSTIMESTAMP", "ORA_SYSTIMESTAMP", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP"};
    return names;
}

// Functions whose result has the type of their first argument.
const QSet<QString>& FirstArgumentFunctions()
{
    static const QSet<QString> names = {"MAX", "MIN", "FIRST_VALUE", "LAST_VALUE", "LAG", "LEAD", "ANY_VALUE",
                                        "NTH_VALUE", "GREATEST", "LEAST", "NULLIF", "ABS", "ROUND", "TRUNC"};
    return names;
}

// The key of an inline view without alias whose "(" is at open; no name can take this form.
QString UnnamedViewKey(int open)
{
    return QStringLiteral("#%1").arg(open);
}

} // namespace

TStaticType TypeOfDeclared(const TDeclaredType& declared)
{
    TStaticType type;
    switch (declared.Code) {
    case 3:
    case 4:
        type.Kind = TValueKind::Number;
        type.Precision = std::max(declared.Precision, 0);
        type.Scale = std::max(declared.Scale, 0);
        type.Integral = declared.Scale == 0;
        break;
    case 12:
        type.Kind = TValueKind::Date;
        break;
    case 187:
        type.Kind = TValueKind::Timestamp;
        type.Scale = declared.Scale;
        break;
    case 23:
    case 24:
        type.Kind = TValueKind::Raw;
        type.Length = declared.Length;
        break;
    case 113:
        type.Kind = TValueKind::Raw;
        break;
    default:
        type.Kind = TValueKind::Text;
        type.Length = declared.Length;
        type.Lob = declared.Code == 112 || declared.Code == 8;
        break;
    }
    return type;
}

TStaticType MergeTypes(const TStaticType& a, const TStaticType& b)
{
    if (a.Kind == TValueKind::Null)
        return b;
    if (b.Kind == TValueKind::Null)
        return a;
    if (a.Kind == TValueKind::Unknown || b.Kind == TValueKind::Unknown)
        return TStaticType();
    if (a.Kind == TValueKind::Number && b.Kind == TValueKind::Number) {
        TStaticType merged = Number(a.Integral && b.Integral);
        if (a.Precision == b.Precision && a.Scale == b.Scale) {
            merged.Precision = a.Precision;
            merged.Scale = a.Scale;
        }
        return merged;
    }
    if (a.Kind == TValueKind::Text && b.Kind == TValueKind::Text) {
        TStaticType merged = Text(a.Length > 0 && b.Length > 0 ? std::max(a.Length, b.Length) : 0);
        merged.Lob = a.Lob || b.Lob;
        return merged;
    }
    if (a.IsDateLike() && b.IsDateLike())
        return TStaticType::Of(a.Kind == TValueKind::Timestamp || b.Kind == TValueKind::Timestamp ? TValueKind::Timestamp
                                                                                                     : TValueKind::Date);
    // Oracle converts the later values to the first one's type.
    return a;
}

QList<QPair<int, int>> SelectItemRanges(const TSqlTokens& tokens, int select, int* listEnd)
{
    QList<QPair<int, int>> items;
    int begin = select + 1;
    while (begin < tokens.size()
           && (tokens[begin].IsWord(QLatin1StringView("DISTINCT")) || tokens[begin].IsWord(QLatin1StringView("ALL"))
               || tokens[begin].IsWord(QLatin1StringView("UNIQUE"))))
        ++begin;
    int depth = 0;
    int i = begin;
    auto add = [&](int from, int to) {
        const int last = to - 1;
        const bool hasAlias = to - from >= 2 && IsNameToken(tokens[last])
                              && (tokens[last - 1].IsWord(QLatin1StringView("AS")) || EndsOperand(tokens, last - 1));
        if (hasAlias)
            to = tokens[last - 1].IsWord(QLatin1StringView("AS")) ? last - 1 : last;
        items.append({from, to});
    };
    for (; i < tokens.size(); ++i) {
        const TSqlToken& t = tokens[i];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")) && --depth < 0)
            break;
        else if (depth == 0 && (t.IsWord(QLatin1StringView("FROM")) || t.IsWord(QLatin1StringView("INTO")) || IsSetOperator(t)))
            break;
        else if (depth == 0 && t.IsOperator(QLatin1StringView(","))) {
            add(begin, i);
            begin = i + 1;
        }
    }
    if (begin < i)
        add(begin, i);
    if (listEnd)
        *listEnd = i;
    return items;
}

QString SelectItemName(const TSqlTokens& tokens, int begin, int end)
{
    const int last = end - 1;
    if (last < begin)
        return QString();
    if (end - begin >= 2 && IsNameToken(tokens[last]) && (tokens[last - 1].IsWord(QLatin1StringView("AS")) || EndsOperand(tokens, last - 1)))
        return tokens[last].Name();
    if (IsNameToken(tokens[last]) && (end - begin == 1 || tokens[last - 1].IsOperator(QLatin1StringView("."))))
        return tokens[last].Name();
    QString text;
    for (int i = begin; i < end; ++i)
        text += tokens[i].Text;
    return text.toUpper();
}

TTypeScope::TTypeScope(const TSqlTokens& tokens, const TSchemaTables& tables, const QString& dateFormat)
    : Tokens(tokens)
    , Tables(tables)
    , DateFormat(dateFormat.isEmpty() ? QString::fromLatin1(DefaultDateModel) : dateFormat)
{
    Collect();
}

const QList<TSchemaColumn>* TTypeScope::TableColumns(const QString& table) const
{
    auto it = Tables.constFind(table);
    return it == Tables.constEnd() ? nullptr : &*it;
}

void TTypeScope::Collect()
{
    const int n = int(Tokens.size());
    // Tables first, so that inline views and WITH queries can read their columns.
    for (int i = 0; i < n; ++i) {
        const TSqlToken& t = Tokens[i];
        if (!IsNameToken(t) || IsOpen(Tokens, i + 1) || (i + 1 < n && Tokens[i + 1].IsOperator(QLatin1StringView("."))))
            continue;
        const QList<TSchemaColumn>* columns = TableColumns(t.Name());
        if (!columns)
            continue;
        int before = i - 1;
        if (before >= 1 && Tokens[before].IsOperator(QLatin1StringView(".")))
            before -= 2; // schema prefix
        const bool tablePlace = before >= 0
                                && (Tokens[before].IsWord(QLatin1StringView("FROM")) || Tokens[before].IsWord(QLatin1StringView("JOIN"))
                                    || Tokens[before].IsWord(QLatin1StringView("UPDATE")) || Tokens[before].IsWord(QLatin1StringView("INTO"))
                                    || Tokens[before].IsWord(QLatin1StringView("TABLE")) || Tokens[before].IsWord(QLatin1StringView("USING"))
                                    || Tokens[before].IsOperator(QLatin1StringView(",")));
        if (!tablePlace)
            continue;
        TSource source;
        for (const TSchemaColumn& c : *columns) {
            source.Names.append(c.Name);
            source.Types.append(TypeOfDeclared(c.Type));
        }
        Sources.insert(t.Name(), source);
        if (i + 1 < n && IsNameToken(Tokens[i + 1]))
            Sources.insert(Tokens[i + 1].Name(), source);
    }
    // WITH queries (name [(columns)] AS (query)) and inline views ((query) alias), innermost
    // first: a later query may read an earlier one.
    for (int i = 0; i < n; ++i) {
        if (!IsOpen(Tokens, i) || !StartsQuery(Tokens, i + 1))
            continue;
        const int close = MatchingClose(Tokens, i);
        if (close >= n)
            continue;
        QString name;
        QList<QString> columnNames;
        if (i >= 2 && Tokens[i - 1].IsWord(QLatin1StringView("AS")) && IsNameToken(Tokens[i - 2])) {
            name = Tokens[i - 2].Name();
        } else if (i >= 2 && Tokens[i - 1].IsWord(QLatin1StringView("AS")) && Tokens[i - 2].IsOperator(QLatin1StringView(")"))) {
            const int open = MatchingOpen(Tokens, i - 2);
            if (open >= 1 && IsNameToken(Tokens[open - 1])) {
                name = Tokens[open - 1].Name();
                for (int k = open + 1; k < i - 2; k += 2)
                    columnNames.append(Tokens[k].Name());
            }
        } else if (close + 1 < n && IsNameToken(Tokens[close + 1])) {
            name = Tokens[close + 1].Name();
        } else if (i >= 1 && (Tokens[i - 1].IsWord(QLatin1StringView("FROM")) || Tokens[i - 1].IsOperator(QLatin1StringView(","))
                              || Tokens[i - 1].IsWord(QLatin1StringView("JOIN")))) {
            name = UnnamedViewKey(i); // an inline view without alias, which "*" may still read
        }
        if (name.isEmpty())
            continue;
        TSource source = SourceOfQuery(i + 1, close);
        for (int k = 0; k < columnNames.size() && k < source.Names.size(); ++k)
            source.Names[k] = columnNames[k];
        Sources.insert(name, source);
    }
}

TTypeScope::TSource TTypeScope::SourceOfQuery(int begin, int end) const
{
    TSource source;
    source.Types = QueryResultTypes(begin, end);
    int select = begin;
    while (select < end && !Tokens[select].IsWord(QLatin1StringView("SELECT")))
        select = Tokens[select].IsOperator(QLatin1StringView("(")) && !StartsQuery(Tokens, select + 1) ? MatchingClose(Tokens, select) + 1
                                                                                                        : select + 1;
    if (select < end) {
        for (const auto& [b, e] : SelectItemRanges(Tokens, select)) {
            int itemEnd = e;
            // The name comes from the alias, which follows the expression.
            while (itemEnd < end && !Tokens[itemEnd].IsOperator(QLatin1StringView(",")) && !Tokens[itemEnd].IsWord(QLatin1StringView("FROM")))
                ++itemEnd;
            source.Names.append(SelectItemName(Tokens, b, itemEnd));
        }
    }
    while (source.Names.size() < source.Types.size())
        source.Names.append(QString());
    return source;
}

QList<TStaticType> TTypeScope::ResultTypes() const
{
    return QueryResultTypes(0, int(Tokens.size()));
}

QList<TStaticType> TTypeScope::QueryResultTypes(int begin, int end) const
{
    QList<TStaticType> types;
    if (++Depth > MaxDepth) {
        --Depth;
        return types;
    }
    int i = begin;
    if (i < end && Tokens[i].IsWord(QLatin1StringView("WITH"))) {
        // Skip the WITH queries to the main query.
        ++i;
        while (i < end && !Tokens[i].IsWord(QLatin1StringView("SELECT")) && !IsOpen(Tokens, i))
            ++i;
        while (i < end && IsOpen(Tokens, i)) {
            i = MatchingClose(Tokens, i) + 1;
            while (i < end && !Tokens[i].IsWord(QLatin1StringView("SELECT")) && !IsOpen(Tokens, i))
                ++i;
        }
    }
    int next = end;
    if (IsOpen(Tokens, i)) {
        const int close = MatchingClose(Tokens, i);
        types = QueryResultTypes(i + 1, std::min(close, end));
        next = close + 1;
    } else if (i < end && Tokens[i].IsWord(QLatin1StringView("SELECT"))) {
        int listEnd = i;
        const QList<QPair<int, int>> items = SelectItemRanges(Tokens, i, &listEnd);
        // The FROM sources, in order, for "*".
        QList<QString> fromSources;
        int k = listEnd;
        int depth = 0;
        bool inFrom = k < end && Tokens[k].IsWord(QLatin1StringView("FROM"));
        bool expectSource = inFrom;
        for (k = inFrom ? k + 1 : k; k < end; ++k) {
            const TSqlToken& t = Tokens[k];
            if (t.IsOperator(QLatin1StringView("("))) {
                if (depth == 0 && expectSource) {
                    const int close = MatchingClose(Tokens, k);
                    if (close + 1 < end && IsNameToken(Tokens[close + 1]))
                        fromSources.append(Tokens[close + 1].Name());
                    else
                        fromSources.append(UnnamedViewKey(k));
                    expectSource = false;
                    k = close;
                    continue;
                }
                ++depth;
            } else if (t.IsOperator(QLatin1StringView(")"))) {
                if (--depth < 0)
                    break;
            } else if (depth == 0) {
                if (IsSetOperator(t)) {
                    next = k;
                    break;
                }
                if (t.IsWord(QLatin1StringView("WHERE")) || t.IsWord(QLatin1StringView("GROUP")) || t.IsWord(QLatin1StringView("ORDER"))
                    || t.IsWord(QLatin1StringView("CONNECT")) || t.IsWord(QLatin1StringView("START")) || t.IsWord(QLatin1StringView("HAVING")))
                    inFrom = false;
                if (!inFrom)
                    continue;
                if (t.IsOperator(QLatin1StringView(",")) || t.IsWord(QLatin1StringView("JOIN"))) {
                    expectSource = true;
                } else if (expectSource && IsNameToken(t)) {
                    int last = k;
                    while (last + 2 < end && Tokens[last + 1].IsOperator(QLatin1StringView(".")))
                        last += 2;
                    const bool aliased = last + 1 < end && IsNameToken(Tokens[last + 1]);
                    fromSources.append(aliased ? Tokens[last + 1].Name() : Tokens[last].Name());
                    expectSource = false;
                    k = aliased ? last + 1 : last;
                }
            }
        }
        for (const auto& [b, e] : items) {
            if (e > b && Tokens[e - 1].IsOperator(QLatin1StringView("*"))) {
                QList<QString> names = e - b >= 3 ? QList<QString>{Tokens[e - 3].Name()} : fromSources;
                bool known = !names.isEmpty();
                QList<TStaticType> expanded;
                for (const QString& name : names) {
                    auto it = Sources.constFind(name);
                    if (name.isEmpty() || it == Sources.constEnd()) {
                        known = false;
                        break;
                    }
                    expanded += it->Types;
                }
                if (known) {
                    types += expanded;
                } else {
                    TStaticType star;
                    star.Star = true;
                    types.append(star);
                }
                continue;
            }
            types.append(TypeOf(b, e));
        }
    }
    if (next < end && IsSetOperator(Tokens[next])) {
        int branch = next + 1;
        if (branch < end && Tokens[branch].IsWord(QLatin1StringView("ALL")))
            ++branch;
        const QList<TStaticType> other = QueryResultTypes(branch, end);
        if (other.size() == types.size())
            for (int c = 0; c < types.size(); ++c)
                types[c] = MergeTypes(types[c], other[c]);
    }
    --Depth;
    return types;
}

TStaticType TTypeScope::QueryType(int begin, int end) const
{
    const QList<TStaticType> types = QueryResultTypes(begin, end);
    return types.size() == 1 ? types[0] : TStaticType();
}

TStaticType TTypeScope::TypeOf(int begin, int end) const
{
    if (begin >= end || ++Depth > MaxDepth) {
        if (begin < end)
            --Depth;
        return TStaticType();
    }
    // The last top-level additive operator (||, +, -) splits the expression, else the last
    // multiplicative one; both associate to the left.
    int additive = -1;
    int multiplicative = -1;
    int depth = 0;
    for (int i = begin; i < end; ++i) {
        const TSqlToken& t = Tokens[i];
        if (t.IsOperator(QLatin1StringView("(")))
            ++depth;
        else if (t.IsOperator(QLatin1StringView(")")))
            --depth;
        else if (depth == 0 && t.IsWord(QLatin1StringView("CASE")))
            i = CaseEndOf(Tokens, i, end) - 1;
        else if (depth == 0 && i > begin && EndsOperand(Tokens, i - 1)) {
            if (t.IsOperator(QLatin1StringView("||")) || t.IsOperator(QLatin1StringView("+")) || t.IsOperator(QLatin1StringView("-")))
                additive = i;
            else if (t.IsOperator(QLatin1StringView("*")) || t.IsOperator(QLatin1StringView("/")))
                multiplicative = i;
        }
    }
    TStaticType result;
    const int split = additive >= 0 ? additive : multiplicative;
    if (split < 0) {
        result = Primary(begin, end);
    } else {
        const TStaticType left = TypeOf(begin, split);
        const TStaticType right = TypeOf(split + 1, end);
        const QString op = Tokens[split].Text;
        if (op == QLatin1String("||")) {
            result = Text(left.Length > 0 && right.Length > 0 ? std::min(left.Length + right.Length, MaxTextLength) : 0);
            result.Lob = left.Lob || right.Lob;
        } else if (op == QLatin1String("-") && left.IsDateLike() && right.IsDateLike()) {
            // The days between two dates; timestamps give an interval, which is not typed here.
            result = left.Kind == TValueKind::Date && right.Kind == TValueKind::Date ? Number(false) : TStaticType();
        } else if ((op == QLatin1String("+") || op == QLatin1String("-")) && (left.IsDateLike() || right.IsDateLike())) {
            result = TStaticType::Of(TValueKind::Date);
        } else if (left.Kind == TValueKind::Null || right.Kind == TValueKind::Null) {
            result = TStaticType::Of(TValueKind::Number);
        } else if ((left.Kind == TValueKind::Number || left.Kind == TValueKind::Text) && (right.Kind == TValueKind::Number || right.Kind == TValueKind::Text)) {
            result = Number(op != QLatin1String("/") && left.Integral && right.Integral);
        } else {
            result = TStaticType();
        }
    }
    --Depth;
    return result;
}

TStaticType TTypeScope::Primary(int begin, int end) const
{
    const TSqlToken& first = Tokens[begin];
    if ((first.IsOperator(QLatin1StringView("-")) || first.IsOperator(QLatin1StringView("+"))) && begin + 1 < end)
        return TypeOf(begin + 1, end);
    if ((first.IsWord(QLatin1StringView("PRIOR")) || first.IsWord(QLatin1StringView("CONNECT_BY_ROOT"))
         || first.IsWord(QLatin1StringView("DISTINCT")) || first.IsWord(QLatin1StringView("ALL")))
        && begin + 1 < end)
        return TypeOf(begin + 1, end);
    if (first.IsOperator(QLatin1StringView("(")) && MatchingClose(Tokens, begin) == end - 1)
        return StartsQuery(Tokens, begin + 1) ? QueryType(begin + 1, end - 1) : TypeOf(begin + 1, end - 1);
    if (first.IsWord(QLatin1StringView("CASE"))) {
        // Results follow THEN and ELSE at the CASE's own level.
        TStaticType merged = TStaticType::Of(TValueKind::Null);
        int depth = 0;
        int caseDepth = 0;
        int resultBegin = -1;
        for (int i = begin + 1; i < end; ++i) {
            const TSqlToken& t = Tokens[i];
            if (t.IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (t.IsOperator(QLatin1StringView(")")))
                --depth;
            if (depth != 0)
                continue;
            if (t.IsWord(QLatin1StringView("CASE"))) {
                ++caseDepth;
                continue;
            }
            if (caseDepth > 0) {
                if (t.IsWord(QLatin1StringView("END")))
                    --caseDepth;
                continue;
            }
            const bool boundary = t.IsWord(QLatin1StringView("WHEN")) || t.IsWord(QLatin1StringView("ELSE")) || t.IsWord(QLatin1StringView("END"));
            if (boundary && resultBegin >= 0) {
                merged = MergeTypes(merged, TypeOf(resultBegin, i));
                resultBegin = -1;
            }
            if (t.IsWord(QLatin1StringView("THEN")) || t.IsWord(QLatin1StringView("ELSE")))
                resultBegin = i + 1;
        }
        return merged;
    }
    if (end - begin == 1) {
        switch (first.Kind) {
        case TSqlTokenKind::Number:
            // 1.5, 1e3 and the binary 2d are not integers.
            return Number(first.Text.back().isDigit() && !first.Text.contains(u'.') && !first.Text.contains(u'e', Qt::CaseInsensitive));
        case TSqlTokenKind::String:
            return Text(int(StringTokenValue(first).size()));
        case TSqlTokenKind::Bind:
            return TStaticType();
        default:
            break;
        }
        if (first.IsWord(QLatin1StringView("NULL")))
            return TStaticType::Of(TValueKind::Null);
    }
    if (end - begin == 2 && Tokens[begin + 1].Kind == TSqlTokenKind::String) {
        if (first.IsWord(QLatin1StringView("DATE")))
            return TStaticType::Of(TValueKind::Date);
        if (first.IsWord(QLatin1StringView("TIMESTAMP")))
            return TStaticType::Of(TValueKind::Timestamp);
    }
    // A call: name [. member] ( arguments ) followed by nothing that changes its type (OVER,
    // WITHIN GROUP, KEEP).
    int nameEnd = begin;
    while (nameEnd + 2 < end && Tokens[nameEnd + 1].IsOperator(QLatin1StringView(".")))
        nameEnd += 2;
    if (first.Kind == TSqlTokenKind::Word && IsOpen(Tokens, nameEnd + 1)) {
        QString name;
        for (int i = begin; i <= nameEnd; i += 2)
            name += (name.isEmpty() ? QString() : QStringLiteral(".")) + Tokens[i].Name();
        const int close = MatchingClose(Tokens, nameEnd + 1);
        if (close < end)
            return Call(name, nameEnd + 1, close);
    }
    if (nameEnd + 1 == end && IsNameToken(first))
        return Column(begin, end);
    return TStaticType();
}

// The calls the tree's transformations make of the engine's own functions, typed as the forms
// they stand for.
static TStaticType EngineFunctionType(const QString& name, const std::function<TStaticType(int)>& arg)
{
    if (name == QLatin1String("ORA_KEEP_MIN") || name == QLatin1String("ORA_KEEP_MAX"))
        return arg(1);
    if (name == QLatin1String("ORA_KEEP_COUNT") || name == QLatin1String("ORA_HYPOTHETICAL_RANK")
        || name == QLatin1String("ORA_HYPOTHETICAL_DENSE_RANK") || name == QLatin1String("ORA_VSIZE") || name == QLatin1String("VSIZE")
        || name == QLatin1String("LENGTHB") || name == QLatin1String("INSTRB"))
        return Number(true);
    if (name.startsWith(QLatin1String("ORA_KEEP_")) || name.startsWith(QLatin1String("ORA_HYPOTHETICAL_")))
        return Number(false);
    return TStaticType();
}

TStaticType TTypeScope::Call(const QString& name, int open, int close) const
{
    const QList<QPair<int, int>> args = Arguments(Tokens, open, close);
    auto arg = [&](int index) { return index < args.size() ? TypeOf(args[index].first, args[index].second) : TStaticType(); };
    auto merged = [&](QList<int> indexes) {
        TStaticType type = TStaticType::Of(TValueKind::Null);
        for (int index : indexes)
            type = MergeTypes(type, arg(index));
        return type;
    };
    if (name == QLatin1String("NVL") || name == QLatin1String("COALESCE")) {
        QList<int> all;
        for (int i = 0; i < args.size(); ++i)
            all.append(i);
        return merged(all);
    }
    if (name == QLatin1String("NVL2"))
        return merged({1, 2});
    if (name == QLatin1String("DECODE")) {
        QList<int> results;
        for (int i = 2; i < args.size(); i += 2)
            results.append(i);
        if (args.size() % 2 == 0 && args.size() >= 4)
            results.append(int(args.size()) - 1);
        return merged(results);
    }
    if (name == QLatin1String("CAST") && !args.isEmpty()) {
        const auto [b, e] = args[0];
        for (int i = b; i < e; ++i) {
            if (Tokens[i].IsWord(QLatin1StringView("AS"))) {
                QString declared;
                for (int k = i + 1; k < e; ++k)
                    declared += Tokens[k].Text + (k + 1 < e && Tokens[k + 1].Kind == TSqlTokenKind::Word ? QStringLiteral(" ") : QString());
                return TypeOfDeclared(ParseDeclaredType(declared));
            }
        }
        return TStaticType();
    }
    if ((name == QLatin1String("ROUND") || name == QLatin1String("TRUNC")) && !args.isEmpty()) {
        const TStaticType value = arg(0);
        if (value.IsDateLike())
            return TStaticType::Of(TValueKind::Date);
        const bool integral = args.size() == 1 || (args[1].second - args[1].first == 1 && Tokens[args[1].first].Text == QLatin1String("0"));
        return Number(value.Integral || integral);
    }
    if (name == QLatin1String("EXTRACT"))
        return Number(!(open + 1 < close && Tokens[open + 1].IsWord(QLatin1StringView("SECOND"))));
    if (name == QLatin1String("ORA_EXTRACT"))
        return Number(!(open + 1 < close && Tokens[open + 1].Text.contains(QLatin1String("SECOND"))));
    if (name == QLatin1String("ORA_FIT_DATE"))
        return TStaticType::Of(args.size() > 1 && Tokens[args[1].first].Text == QLatin1String("1") ? TValueKind::Timestamp : TValueKind::Date);
    if (name == QLatin1String("ORA_NLS_DATE"))
        return TStaticType::Of(TValueKind::Date);
    if (name == QLatin1String("ORA_FIT_NUMBER"))
        return Number(args.size() > 2 && Tokens[args[2].first].Text == QLatin1String("0"));
    if (name == QLatin1String("ORA_FIT_TEXT"))
        return Text(args.size() > 1 ? Tokens[args[1].first].Text.toInt() : 0);
    if (name == QLatin1String("ORA_DATE_SUB") && args.size() == 2 && arg(0).IsDateLike() && arg(1).IsDateLike()) {
        // The days between two dates, as the operator it stands for; timestamps give an interval.
        return arg(0).Kind == TValueKind::Date && arg(1).Kind == TValueKind::Date ? Number(false) : TStaticType();
    }
    if (name == QLatin1String("SUM"))
        return Number(arg(0).Integral);
    if (name == QLatin1String("MOD"))
        return Number(arg(0).Integral && arg(1).Integral);
    if (FirstArgumentFunctions().contains(name)) {
        const TStaticType type = arg(0);
        if (type.Kind == TValueKind::Number) {
            TStaticType number = Number(type.Integral);
            if (name == QLatin1String("MAX") || name == QLatin1String("MIN") || name == QLatin1String("LAG")
                || name == QLatin1String("LEAD") || name == QLatin1String("FIRST_VALUE") || name == QLatin1String("LAST_VALUE")) {
                number.Precision = type.Precision;
                number.Scale = type.Scale;
            }
            return number;
        }
        return type;
    }
    if (IntegralFunctions().contains(name))
        return Number(true);
    if (NumberFunctions().contains(name))
        return Number(false);
    if (DateFunctions().contains(name))
        return TStaticType::Of(TValueKind::Date);
    if (TimestampFunctions().contains(name))
        return TStaticType::Of(TValueKind::Timestamp);
    static const QSet<QString> lobForms = {"TO_CLOB", "ORA_CONCAT_LOB", "ORA_REPLACE_LOB", "ORA_LPAD_LOB", "ORA_RPAD_LOB",
                                           "ORA_REGEXP_REPLACE_LOB"};
    if (lobForms.contains(name)) {
        TStaticType lob = Text();
        lob.Lob = true;
        return lob;
    }
    if (TextFunctions().contains(name))
        return CharacterCall(name, args);
    if (name == QLatin1String("HEXTORAW") || name == QLatin1String("SYS_GUID") || name == QLatin1String("UTL_RAW.CAST_TO_RAW")
        || name == QLatin1String("ORA_CAST_TO_RAW"))
        return TStaticType::Of(TValueKind::Raw);
    return EngineFunctionType(name, arg);
}


TStaticType TTypeScope::CharacterCall(const QString& name, const QList<QPair<int, int>>& args) const
{
    auto arg = [&](int index) { return index < args.size() ? TypeOf(args[index].first, args[index].second) : TStaticType(); };
    // A literal count of characters (SUBSTR's, LPAD's); 0 for anything else.
    auto count = [&](int index) {
        bool ok = false;
        const int n = index < args.size() ? LiteralArgument(args[index]).toInt(&ok) : 0;
        return ok && n > 0 ? std::min(n, MaxTextLength) : 0;
    };
    if (name == QLatin1String("TO_CHAR")) {
        const TStaticType value = arg(0);
        const QString model = args.size() > 1 ? LiteralArgument(args[1]) : QString();
        if (args.size() > 1 && model.isEmpty())
            return Text(); // a model that is no literal, or Null
        switch (value.Kind) {
        case TValueKind::Date:
            return Text(DateModelLength(args.size() > 1 ? model : DateFormat));
        case TValueKind::Timestamp:
            return Text(args.size() > 1 ? DateModelLength(model) : 0);
        case TValueKind::Number:
            return Text(args.size() > 1 ? NumberModelLength(model) : 40);
        case TValueKind::Text:
            return Text(args.size() > 1 ? 0 : value.Length);
        default:
            return Text();
        }
    }
    if (name == QLatin1String("SUBSTR")) {
        const int length = arg(0).Length;
        const int n = count(2);
        return Text(n > 0 && length > 0 ? std::min(n, length) : n > 0 ? n : length);
    }
    if (name == QLatin1String("LPAD") || name == QLatin1String("RPAD") || name == QLatin1String("REPLACE")
        || name == QLatin1String("REGEXP_REPLACE")) {
        // Made from a CLOB, they are CLOBs.
        TStaticType made = Text(name.endsWith(QLatin1String("PAD")) ? count(1) : 0);
        made.Lob = arg(0).Lob;
        return made;
    }
    if (name == QLatin1String("TRIM") && !args.isEmpty()) {
        // TRIM([LEADING|TRAILING|BOTH] [set] FROM value) is as long as its value.
        const auto [begin, end] = args[0];
        int depth = 0;
        for (int i = begin; i < end; ++i) {
            if (Tokens[i].IsOperator(QLatin1StringView("(")))
                ++depth;
            else if (Tokens[i].IsOperator(QLatin1StringView(")")))
                --depth;
            else if (depth == 0 && Tokens[i].IsWord(QLatin1StringView("FROM")))
                return Text(TypeOf(i + 1, end).Length);
        }
        return Text(arg(0).Length);
    }
    if (name == QLatin1String("CONCAT")) {
        TStaticType joined = Text();
        joined.Lob = arg(0).Lob || arg(1).Lob;
        return joined;
    }
    static const QSet<QString> keepLength = {"UPPER", "LOWER", "INITCAP", "LTRIM", "RTRIM"};
    return Text(keepLength.contains(name) ? arg(0).Length : 0);
}

QString TTypeScope::LiteralArgument(const QPair<int, int>& arg) const
{
    if (arg.second - arg.first != 1)
        return QString();
    const TSqlToken& t = Tokens[arg.first];
    if (t.Kind == TSqlTokenKind::String)
        return StringTokenValue(t);
    return t.Kind == TSqlTokenKind::Number ? t.Text : QString();
}

TStaticType TTypeScope::Column(int begin, int end) const
{
    QList<QString> names;
    for (int i = begin; i < end; i += 2)
        names.append(Tokens[i].Name());
    const QString& column = names.back();
    if (names.size() == 1 && Tokens[begin].Kind == TSqlTokenKind::Word) {
        if (column == QLatin1String("SYSDATE") || column == QLatin1String("CURRENT_DATE"))
            return TStaticType::Of(TValueKind::Date);
        if (column == QLatin1String("SYSTIMESTAMP") || column == QLatin1String("CURRENT_TIMESTAMP") || column == QLatin1String("LOCALTIMESTAMP"))
            return TStaticType::Of(TValueKind::Timestamp);
        if (column == QLatin1String("ROWNUM") || column == QLatin1String("LEVEL") || column == QLatin1String("CONNECT_BY_ISLEAF")
            || column == QLatin1String("CONNECT_BY_ISCYCLE"))
            return Number(true);
        if (column == QLatin1String("USER"))
            return Text(30);
        if (column == QLatin1String("ROWID"))
            return Text(18);
    }
    if (names.size() >= 2 && (column == QLatin1String("NEXTVAL") || column == QLatin1String("CURRVAL")))
        return Number(true);
    auto typeIn = [&](const TSource& source, bool& found) {
        const int index = int(source.Names.indexOf(column));
        found = index >= 0 && index < source.Types.size();
        return found ? source.Types[index] : TStaticType();
    };
    if (names.size() >= 2) {
        auto it = Sources.constFind(names[names.size() - 2]);
        bool found = false;
        return it == Sources.constEnd() ? TStaticType() : typeIn(*it, found);
    }
    // A bare name: every source that has the column must agree on its type.
    TStaticType type;
    bool any = false;
    for (const TSource& source : Sources) {
        bool found = false;
        const TStaticType candidate = typeIn(source, found);
        if (!found)
            continue;
        if (!any) {
            type = candidate;
            any = true;
        } else if (candidate.Kind != type.Kind) {
            return TStaticType();
        } else if (candidate.Integral != type.Integral || candidate.Precision != type.Precision || candidate.Scale != type.Scale) {
            type = MergeTypes(type, candidate);
        }
    }
    return type;
}
