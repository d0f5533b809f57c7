#include "RunRewrites.h"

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

qsizetype Find(const QString& text, const QString& word)
{
    return text.indexOf(word, 0, Qt::CaseInsensitive);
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
    qsizetype at = std::max<qsizetype>(Find(statement, "FROM") - 1, 0);
    if (at > 0 && statement[at] == '\n' && statement[at - 1] == '\r')
        --at;
    statement.insert(at, text);
}

}

TForUpdateStatement RewriteForUpdate(const QString& statementText)
{
    TForUpdateStatement result;
    QString s = statementText;
    const qsizetype from = Find(s, "FROM");
    if (from < 0) {
        result.Text = statementText;
        return result;
    }
    qsizetype end = s.size();
    for (const char* clause : {"WHERE", "GROUP BY", "ORDER"}) {
        const qsizetype at = Find(s, clause);
        if (at >= 0) {
            end = at;
            break;
        }
    }
    const qsizetype tableStart = from + 4;
    result.UpdateTable = CutAtDelimiters(end > tableStart ? s.mid(tableStart, end - tableStart) : QString());

    const qsizetype star = s.indexOf('*');
    if (star >= 0) {
        s.insert(star, "a.");
        const qsizetype table = Find(s, result.UpdateTable);
        if (!result.UpdateTable.isEmpty() && table >= 0)
            s.replace(table, result.UpdateTable.size(), result.UpdateTable + " a ");
        InsertBeforeFrom(s, ", a.ROWID");
    } else {
        InsertBeforeFrom(s, ", ROWID");
    }
    result.Text = s;
    result.Valid = true;
    for (const char* word : {"ALTER ", "INTO ", "DECLARE ", "DELETE ", "INSERT ", "UPDATE ", "CREATE ", "DROP ",
                                "ANALYZE ", "GRANT ", "TRUNCATE "})
        if (Find(s, word) >= 0)
            result.Valid = false;
    return result;
}
