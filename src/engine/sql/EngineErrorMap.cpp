// SQLite's errors in Oracle's words, placed at the position of the original statement.
#include "engine/EngineDatabase.h"

#include "engine/sql/SqlToken.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// The text after "prefix" in message, when message starts with it.
bool After(const QString& message, QLatin1StringView prefix, QString& rest)
{
    if (!message.startsWith(prefix))
        return false;
    rest = message.mid(prefix.size()).trimmed();
    return true;
}

// "emp.ename" as ("SCOTT"."EMP"."ENAME").
QString QualifiedColumn(const QString& user, const QString& tableDotColumn)
{
    QStringList parts = tableDotColumn.toUpper().split(u'.');
    parts.prepend(user);
    return u'"' + parts.join(QLatin1String("\".\"")) + u'"';
}

// The position of the first token naming name (its last dotted part) in the original text.
int OffsetOfName(const QString& original, const QString& name)
{
    const QString last = name.section(u'.', -1).toUpper();
    if (last.isEmpty())
        return -1;
    for (const TSqlToken& token : TokenizeSql(original))
        if ((token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName) && token.Name().toUpper() == last)
            return token.Offset;
    return -1;
}

// The unique index behind "UNIQUE constraint failed: t.a, t.b": a key constraint's index has the
// constraint's name.
QString UniqueIndexName(sqlite3* db, const QString& failed)
{
    QStringList columns;
    QString table;
    for (const QString& part : failed.split(u',')) {
        table = part.trimmed().section(u'.', 0, 0);
        columns.append(part.trimmed().section(u'.', 1).toUpper());
    }
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT il.name FROM pragma_index_list(?1, 'main') il WHERE il.\"unique\" AND"
                      " (SELECT group_concat(upper(ii.name), ',') FROM (SELECT name FROM pragma_index_info(il.name, 'main') ORDER BY seqno) ii) = ?2";
    QString name;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return name;
    const QByteArray tableText = table.toUtf8();
    const QByteArray columnText = columns.join(u',').toUtf8();
    sqlite3_bind_text(statement, 1, tableText.constData(), int(tableText.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, columnText.constData(), int(columnText.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW)
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).toUpper();
    sqlite3_finalize(statement);
    return name.startsWith(QLatin1String("SQLITE_AUTOINDEX")) ? QString() : name;
}

// SQLite's "table t has 3 columns but 2 values were supplied", "2 values for 3 columns" and
// "table x has 2 values for 3 columns" (the named source of an INSERT ... query): ORA-00947
// when fewer values than columns come, ORA-00913 when more.
bool ValueCountCode(const QString& message, int& code)
{
    static const QRegularExpression supplied(QStringLiteral("has (\\d+) columns but (\\d+) values were supplied"));
    static const QRegularExpression given(QStringLiteral("(\\d+) values for (\\d+) columns"));
    int values = 0;
    int columns = 0;
    if (const QRegularExpressionMatch m = supplied.match(message); m.hasMatch()) {
        columns = m.captured(1).toInt();
        values = m.captured(2).toInt();
    } else if (const QRegularExpressionMatch m = given.match(message); m.hasMatch()) {
        values = m.captured(1).toInt();
        columns = m.captured(2).toInt();
    } else {
        return false;
    }
    code = values < columns ? 947 : 913;
    return true;
}

// SQLite's messages for which Oracle has a code of its own: the message contains Text (or starts
// with it when AtStart), and Oracle says Code with Oracle.
struct TMessageCode
{
    const char* Text;
    bool AtStart;
    int Code;
    const char* Oracle;
};

const TMessageCode MessageCodes[] = {
    {"ORDER BY term out of range", false, 1785, "ORDER BY item must be the number of a SELECT-list expression"},
    {"ORDER BY term does not match any column in the result set", false, 1785,
     "ORDER BY item must be the number of a SELECT-list expression"},
    {"GROUP BY term out of range", false, 904, "invalid identifier"},
    {"sub-select returns", true, 913, "too many values"},
    {"do not have the same number of result columns", false, 1789, "query block has incorrect number of result columns"},
    {"unrecognized token:", true, 911, "invalid character"},
    {"too many columns", true, 1792, "maximum number of columns in a table or view is 1000"},
    {"misuse of aggregate", true, 934, "group function is not allowed here"},
    {"aggregate functions are not allowed in the GROUP BY clause", true, 934, "group function is not allowed here"},
    {"misuse of window function", true, 30483, "window  functions are not allowed here"},
    {"is not a window function", false, 30483, "window  functions are not allowed here"},
    // Oracle's parser takes no OVER after a function that is not analytic.
    {"may not be used as a window function", false, 923, "FROM keyword not found where expected"},
    // A table named with arguments, which SQLite reads as a table-valued function.
    {"is not a function", false, 933, "SQL command not properly ended"},
    {"DISTINCT aggregates must have exactly one argument", true, 909, "invalid number of arguments"},
    {"too many arguments on function", true, 939, "too many arguments for function"},
    {"no tables specified", true, 923, "FROM keyword not found where expected"},
    {"duplicate column name:", true, 957, "duplicate column name"},
    {"circular reference:", true, 1731, "circular view definition encountered"},
    {"integer overflow", true, 1426, "numeric overflow"},
    {"hex literal too big", true, 1426, "numeric overflow"},
    {"datatype mismatch", true, 932, "inconsistent datatypes"},
    {"row value misused", true, 920, "invalid relational operator"},
    {"no such index:", true, 1418, "specified index does not exist"},
    {"no such trigger:", true, 4080, "trigger does not exist"},
    {"object name reserved for internal use", true, 903, "invalid table name"},
    {"may not be dropped", false, 1031, "insufficient privileges"},
    {"may not be altered", false, 1031, "insufficient privileges"},
    {"may not be modified", false, 1031, "insufficient privileges"},
    {"malformed JSON", true, 40441, "JSON syntax error"},
    {"JSON path error", true, 40442, "JSON path expression syntax error"},
    {"bad JSON path", true, 40442, "JSON path expression syntax error"},
    {"too many levels of trigger recursion", true, 36, "maximum number of recursive SQL levels (50) exceeded"},
    {"ON clause references tables to its right", true, 904, "invalid identifier"},
    {"cannot join using column", true, 904, "invalid identifier"},
    {"a NATURAL join may not have an ON or USING clause", true, 25154, "column part of USING clause cannot have qualifier"},
    {"no such window:", true, 904, "invalid identifier"},
    {"non-deterministic", true, 1743, "only pure functions can be indexed"},
    {"too many terms in compound SELECT", true, 1789, "query block has incorrect number of result columns"},
    {"at most 64 tables in a join", true, 1795, "maximum number of expressions in a list is 1000"},
    {"too many SQL variables", true, 1745, "invalid host/bind variable name"},
    {"variable number must be between", true, 1745, "invalid host/bind variable name"},
    {"frame starting offset must be", true, 1428, "argument is out of range"},
    {"frame ending offset must be", true, 1428, "argument is out of range"},
    {"argument of ntile must be a positive integer", true, 1428, "argument is out of range"},
    {"second argument to nth_value must be a positive integer", true, 1428, "argument is out of range"},
    {"recursive aggregate queries not supported", true, 32486, "unsupported operation in recursive branch of recursive WITH clause"},
    {"multiple recursive references", true, 32486, "unsupported operation in recursive branch of recursive WITH clause"},
    {"recursive reference in a subquery", true, 32486, "unsupported operation in recursive branch of recursive WITH clause"},
    {"circularly defined", false, 32031, "illegal reference of a query name in WITH clause"},
    {"LIMIT clause should come after", false, 933, "SQL command not properly ended"},
    {"ORDER BY clause should come after", false, 933, "SQL command not properly ended"},
    {"RAISE() may only be used within a trigger-program", true, 900, "invalid SQL statement"},
    {"no such collation sequence", true, 12702, "invalid NLS parameter string used in SQL function"},
    {"unknown database", true, 1435, "user does not exist"},
    {"cannot use window functions in recursive queries", true, 32486,
     "unsupported operation in recursive branch of recursive WITH clause"},
};

// The code and text of a message of the table above.
bool MessageCode(const QString& message, int& code, QString& text)
{
    const QByteArray utf8 = message.toUtf8();
    for (const TMessageCode& m : MessageCodes) {
        if (m.AtStart ? utf8.startsWith(m.Text) : utf8.contains(m.Text)) {
            code = m.Code;
            text = QString::fromUtf8(m.Oracle);
            return true;
        }
    }
    return false;
}

} // namespace

TEngineError TEngineDatabase::ErrorOf(int rc, const TTranslation* translation, const QString& original) const
{
    // The connection's message belongs to its last call; when that call succeeded ("not an
    // error"), the failure's own code still names what went wrong.
    const bool ownMessage = Db && sqlite3_errcode(Db) != SQLITE_OK;
    const QString message = QString::fromUtf8(ownMessage ? sqlite3_errmsg(Db) : sqlite3_errstr(rc));
    int offset = -1;
    if (Db && translation && !translation->Positions.isEmpty()) {
        const int sqlOffset = sqlite3_error_offset(Db);
        if (sqlOffset >= 0)
            offset = translation->OriginalPosition(QString::fromUtf8(translation->Sql.toUtf8().left(sqlOffset)).size());
    }
    int code = 0;
    QString text;
    QString name;
    if (ParseOracleMessage(message, code)) {
        text = message.mid(11);
        if (code == 1400 || code == 1407)
            name = text.section(u'"', -2, -2); // the column, which the statement may name
    } else if ((rc & 0xff) == SQLITE_INTERRUPT || (((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) && Interrupted)) {
        code = 1013;
        text = QStringLiteral("user requested cancel of current operation");
    } else if ((rc & 0xff) == SQLITE_NOMEM || (rc & 0xff) == SQLITE_TOOBIG) {
        return OutOfMemoryError();
    } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
        return NotADatabaseError(FileName());
    } else if ((rc & 0xff) == SQLITE_READONLY) {
        return ReadOnlyError(FileName());
    } else if (After(message, QLatin1StringView("no such savepoint:"), name)) {
        code = 1086;
        text = QStringLiteral("savepoint '%1' never established in this session or is invalid").arg(name.toUpper());
        name.clear();
    } else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        code = 54;
        text = QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired");
    } else if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        After(message, QLatin1StringView("UNIQUE constraint failed:"), name);
        code = 1;
        const QString index = UniqueIndexName(Db, name);
        text = QStringLiteral("unique constraint (%1.%2) violated").arg(UserName, index.isEmpty() ? name.section(u',', 0, 0).toUpper() : index);
    } else if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        After(message, QLatin1StringView("NOT NULL constraint failed:"), name);
        const bool updating = translation && translation->Sql.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive);
        code = updating ? 1407 : 1400;
        text = updating ? QStringLiteral("cannot update (%1) to NULL").arg(QualifiedColumn(UserName, name))
                        : QStringLiteral("cannot insert NULL into (%1)").arg(QualifiedColumn(UserName, name));
    } else if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) {
        const bool deleting = translation && translation->Sql.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
        code = deleting ? 2292 : 2291;
        text = deleting ? QStringLiteral("integrity constraint (%1) violated - child record found").arg(UserName)
                        : QStringLiteral("integrity constraint (%1) violated - parent key not found").arg(UserName);
    } else if (rc == SQLITE_CONSTRAINT_CHECK) {
        After(message, QLatin1StringView("CHECK constraint failed:"), name);
        code = 2290;
        text = QStringLiteral("check constraint (%1.%2) violated").arg(UserName, name.toUpper());
    } else if (After(message, QLatin1StringView("no such table:"), name) || After(message, QLatin1StringView("no such view:"), name)) {
        code = 942;
        text = QStringLiteral("table or view does not exist");
    } else if (After(message, QLatin1StringView("no such column:"), name) || After(message, QLatin1StringView("no such function:"), name)) {
        code = 904;
        text = QStringLiteral("%1: invalid identifier").arg(u'"' + name.toUpper().split(u'.').join(QLatin1String("\".\"")) + u'"');
    } else if (message.startsWith(QLatin1String("table ")) && message.contains(QLatin1String(" has no column named "))) {
        // An INSERT or UPDATE naming a column its table lacks.
        name = message.section(QLatin1String(" has no column named "), 1).trimmed();
        code = 904;
        text = QStringLiteral("\"%1\": invalid identifier").arg(name.toUpper());
    } else if (message == QLatin1String("parameters are not allowed in views")) {
        // A view cannot hold the counter a ROWNUM condition beyond a row limit needs (a view's
        // query arrives here without its translation).
        code = 3001;
        text = QStringLiteral("unimplemented feature: ROWNUM condition or bind variable in a view");
    } else if (message.startsWith(QLatin1String("default value of column ")) && message.endsWith(QLatin1String(" is not constant"))) {
        // A DEFAULT naming a column (subqueries are refused before).
        code = 984;
        text = QStringLiteral("column not allowed here");
    } else if (message.startsWith(QLatin1String("wrong number of arguments"))) {
        code = 909;
        text = QStringLiteral("invalid number of arguments");
    } else if (message.contains(QLatin1String("already exists"))) {
        code = 955;
        text = QStringLiteral("name is already used by an existing object");
    } else if (After(message, QLatin1StringView("ambiguous column name:"), name)) {
        code = 918;
        text = QStringLiteral("column ambiguously defined");
    } else if (ValueCountCode(message, code)) {
        text = code == 947 ? QStringLiteral("not enough values") : QStringLiteral("too many values");
    } else if (message.startsWith(QLatin1String("cannot modify"))) {
        code = 1732;
        text = QStringLiteral("data manipulation operation not legal on this view");
    } else if (message == QLatin1String("parser stack overflow") || message.startsWith(QLatin1String("Expression tree is too large"))) {
        // SQLite's own bounds on nesting, met well before the translator's.
        code = 3095;
        text = QStringLiteral("expression level is too deep");
    } else if (message.contains(QLatin1String("syntax error")) || message.contains(QLatin1String("incomplete input"))) {
        code = 933;
        text = QStringLiteral("SQL command not properly ended");
    } else if (!MessageCode(message, code, text)) {
        code = 600;
        text = QStringLiteral("internal error code, arguments: [%1]").arg(message);
    }
    if (offset < 0 && !name.isEmpty())
        offset = OffsetOfName(original, name);
    int line = 1;
    int column = 1;
    if (offset >= 0)
        LineAndColumn(original, offset, line, column);
    return TEngineError::Oracle(code, text, line, column);
}
