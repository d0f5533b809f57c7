#include "RunRewrites.h"

#include <QRegularExpression>

QStringList ExplainPlanScript(const QString& statementText)
{
    return {
        "truncate table plan_table;",
        "EXPLAIN PLAN",
        "  SET STATEMENT_ID = 'TarnwickPlan' FOR ",
        statementText,
        "/",
        "COMMIT",
        "/",
        "select lpad(' ',2*(level-1))||operation||' '||options||' '||object_name||' '||",
        "       decode(optimizer, NULL, '', ' ['||optimizer||']')  \"Query Plan\",",
        "       cost \"Cost\",",
        "       cardinality \"Rows\",",
        "       bytes \"Bytes\"",
        "from   plan_table",
        "where                                statement_id = 'TarnwickPlan'",
        "start   with     id = 0          and statement_id = 'TarnwickPlan'",
        "connect by prior id = parent_id  and statement_id = 'TarnwickPlan'",
        "/",
    };
}

namespace {

bool IsNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Where the next quoted text, quoted name or comment at i ends (the index after it); i itself
// when none starts there.
qsizetype SkipQuotedOrComment(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    qsizetype end = i;
    if (c == u'\'' || c == u'"') {
        end = text.indexOf(c, i + 1);
        while (c == u'\'' && end >= 0 && end + 1 < text.size() && text[end + 1] == u'\'')
            end = text.indexOf(c, end + 2);
        return end < 0 ? text.size() : end + 1;
    }
    if (c == u'-' && next == u'-') {
        end = text.indexOf(u'\n', i);
        return end < 0 ? text.size() : end;
    }
    if (c == u'/' && next == u'*') {
        end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? text.size() : end + 2;
    }
    return i;
}

// The position of the first occurrence of the words (one or two, "GROUP BY"; any blanks between
// them) as whole words outside quotes and comments, case-insensitive; -1 when absent. A name
// that contains a clause word (ORDERS, FROM_DATE) is no clause.
qsizetype FindWords(const QString& text, const QString& words)
{
    const QStringList parts = words.split(u' ');
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype skipped = SkipQuotedOrComment(text, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (!IsNameCharacter(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && IsNameCharacter(text[end]))
            ++end;
        if (QStringView(text).mid(i, end - i).compare(parts[0], Qt::CaseInsensitive) == 0) {
            qsizetype at = end;
            bool matched = true;
            for (qsizetype p = 1; p < parts.size() && matched; ++p) {
                const qsizetype wordStart = at;
                while (at < text.size() && text[at].isSpace())
                    ++at;
                qsizetype wordEnd = at;
                while (wordEnd < text.size() && IsNameCharacter(text[wordEnd]))
                    ++wordEnd;
                matched = at > wordStart && QStringView(text).mid(at, wordEnd - at).compare(parts[p], Qt::CaseInsensitive) == 0;
                at = wordEnd;
            }
            if (matched)
                return i;
        }
        i = end;
    }
    return -1;
}

// The table part ends at the first of these, taken in this order.
QString CutAtDelimiters(QString table)
{
    for (const char* delimiter : {";", "\r", "-", "/"}) {
        const qsizetype at = table.indexOf(delimiter);
        if (at >= 0)
            table.truncate(at);
    }
    return table;
}

// Inserts text so that it ends just before the character that precedes the first FROM (normally
// the blank before it); a line break before FROM stays whole.
void InsertBeforeFrom(QString& statement, const QString& text)
{
    qsizetype at = std::max<qsizetype>(FindWords(statement, "FROM") - 1, 0);
    if (at > 0 && statement[at] == '\n' && statement[at - 1] == '\r')
        --at;
    statement.insert(at, text);
}

// The table text split into the table's name, with the blanks before it, and the alias the
// user gave it (empty when none): " emp e " gives " emp " and "e".
std::pair<QString, QString> SplitAlias(const QString& tableText)
{
    const QString trimmed = tableText.trimmed();
    const qsizetype blank = trimmed.indexOf(QRegularExpression("\\s"));
    if (blank < 0 || trimmed.startsWith(u'"'))
        return {tableText, QString()};
    const QString alias = trimmed.mid(blank).trimmed();
    const qsizetype aliasAt = tableText.lastIndexOf(alias);
    return {tableText.left(aliasAt), alias};
}

// The "*" of the select list ("select *", "select e.*", ", *"), not a product or count(*):
// the one before FROM whose neighbours, blanks aside, are SELECT, DISTINCT, "," or "." before
// and "," or FROM after. -1 when the list has none.
qsizetype SelectListStar(const QString& text, qsizetype from)
{
    for (qsizetype star = text.indexOf(u'*'); star >= 0 && star < from; star = text.indexOf(u'*', star + 1)) {
        qsizetype before = star - 1;
        while (before >= 0 && text[before].isSpace())
            --before;
        const QString previous = text.left(before + 1);
        const bool startsItem = before >= 0
                                && (text[before] == u',' || text[before] == u'.'
                                    || previous.endsWith(QLatin1String("select"), Qt::CaseInsensitive)
                                    || previous.endsWith(QLatin1String("distinct"), Qt::CaseInsensitive));
        qsizetype after = star + 1;
        while (after < text.size() && text[after].isSpace())
            ++after;
        if (startsItem && (after == from || (after < text.size() && text[after] == u',')))
            return star;
    }
    return -1;
}

}

TForUpdateStatement RewriteForUpdate(const QString& statementText)
{
    TForUpdateStatement result;
    QString s = statementText;
    const qsizetype from = FindWords(s, "FROM");
    if (from < 0) {
        result.Text = statementText;
        return result;
    }
    qsizetype end = s.size();
    for (const char* clause : {"WHERE", "GROUP BY", "ORDER"}) {
        const qsizetype at = FindWords(s, clause);
        if (at >= 0) {
            end = at;
            break;
        }
    }
    const qsizetype tableStart = from + 4;
    const QString tableText = CutAtDelimiters(end > tableStart ? s.mid(tableStart, end - tableStart) : QString());
    // A join or a list of tables has no one table to write back to.
    const bool oneTable = !tableText.contains(u',') && !tableText.contains(u'(') && FindWords(tableText, "JOIN") < 0;
    const auto [table, alias] = oneTable ? SplitAlias(tableText) : std::pair(tableText, QString());
    result.UpdateTable = table;

    const qsizetype star = SelectListStar(s, from);
    if (star >= 0) {
        const bool qualified = star > 0 && s[star - 1] == u'.';
        const QString rowAlias = alias.isEmpty() ? QStringLiteral("a") : alias;
        if (alias.isEmpty() && !table.isEmpty())
            s.replace(tableStart, table.size(), table + " a ");
        if (!qualified)
            s.insert(star, rowAlias + ".");
        InsertBeforeFrom(s, ", " + rowAlias + ".ROWID");
    } else {
        InsertBeforeFrom(s, ", ROWID");
    }
    result.Text = s;
    result.Valid = oneTable && !alias.contains(QRegularExpression("\\s"));
    for (const char* word : {"ALTER", "INTO", "DECLARE", "DELETE", "INSERT", "UPDATE", "CREATE", "DROP",
                                "ANALYZE", "GRANT", "TRUNCATE"})
        if (FindWords(s, word) >= 0)
            result.Valid = false;
    return result;
}
