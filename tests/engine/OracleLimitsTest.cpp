// Oracle's limits on statements, and SQLite's own complaints said with Oracle's codes: nothing a
// user types reaches them as an internal error (ORA-00600).
#include "EngineFixture.h"

namespace {

// n comma-separated items made by item(i), i from 1.
QString List(int n, const std::function<QString(int)>& item)
{
    QStringList items;
    for (int i = 1; i <= n; ++i)
        items << item(i);
    return items.join(", ");
}

QString Numbers(int n)
{
    return List(n, [](int i) { return QString::number(i); });
}

QString Columns(int n)
{
    return List(n, [](int i) { return QStringLiteral("%1 c%1").arg(i); });
}

} // namespace

TEST_F(TEngineFixture, OracleLimitsOnListsColumnsNamesAndText)
{
    EXPECT_EQ(Value("select count(*) from dual where 1000 in (" + Numbers(1000) + ")"), "1");
    EXPECT_EQ(Execute("select " + Columns(1000) + " from dual")->ColumnCount(), 1000);
    EXPECT_EQ(Value("select count(*) from dual where 'x' in (select dummy from dual)"), "0");
    const QString name128 = "T" + QString(127, u'X');
    Execute("create table " + name128 + " (id number)");
    EXPECT_EQ(Value("select count(*) from " + name128), "0");
    EXPECT_EQ(Value("select '/* not a comment' from dual -- a comment"), "/* not a comment");
    EXPECT_EQ(Value("select 'it''s' from dual /* closed */"), "it's");
    // A MAXVALUE of 28 digits, the most Oracle takes.
    Execute("create sequence s maxvalue 9999999999999999999999999999");
    EXPECT_EQ(Value("select s.nextval from dual"), "1");

    struct TCase
    {
        QString Sql;
        const char* Message;
    };
    const TCase cases[] = {
        {"select count(*) from dual where 1 in (" + Numbers(1001) + ")", "ORA-01795: maximum number of expressions in a list is 1000"},
        {"select " + Columns(1001) + " from dual", "ORA-01792: maximum number of columns in a table or view is 1000"},
        {"create table T" + QString(128, u'X') + " (id number)", "ORA-00972: identifier is too long"},
        // 65 two-byte letters are 130 bytes.
        {"select 1 \"" + QString(65, QChar(0xe9)) + "\" from dual", "ORA-00972: identifier is too long"},
        {"select 1 from dual /* never closed", "ORA-01742: comment not properly terminated"},
        {"select 'never closed from dual", "ORA-01756: quoted string not properly terminated"},
        {"select 'it''s from dual", "ORA-01756: quoted string not properly terminated"},
        {"select 1 \"never closed from dual", "ORA-01740: missing double quote in identifier"},
        {"create sequence s2 maxvalue 99999999999999999999999999999", "ORA-01722: invalid number"},
        // Without quotes or comments: an unquoted name of 65 two-byte letters, a number of 127
        // digits and one with an exponent.
        {"select 1 " + QString(65, QChar(0xe9)) + " from dual", "ORA-00972: identifier is too long"},
        {"select 1" + QString(126, u'0') + " from dual", "ORA-01426: numeric overflow"},
        {"select 1.5e200 from dual", "ORA-01426: numeric overflow"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Message.toStdString(), c.Message) << c.Sql.left(80).toStdString();
}

// The rows of a load script's INSERT are read without tokens, and are held to the same limits.
TEST_F(TEngineFixture, LiteralRowsOfALoadScriptMeetTheLimitsOfAnyText)
{
    Execute("create table t (n number, s varchar2(20))");
    Execute("insert into t values (1, '/* no comment')");
    Execute("insert into t values (2, '-- nor this')");
    EXPECT_EQ(Value("select count(*) from t where s like '%no%'"), "2");
    const QString wholeDigits126 = QString(126, u'9');
    Execute("insert into t values (" + wholeDigits126 + ".5, 'x')");
    const QString nul(QChar(0));
    struct TCase
    {
        QString Sql;
        const char* Message;
    };
    const TCase cases[] = {
        {"insert into t values (1" + QString(126, u'0') + ".5, 'x')", "ORA-01426: numeric overflow"},
        {"insert into t values (1, 'a" + nul + "b')", "ORA-00911: invalid character"},
        {"insert into t values (1, 'open, 2)", "ORA-01756: quoted string not properly terminated"},
        {"insert into t values (1, 'a') /* open", "ORA-01742: comment not properly terminated"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Message.toStdString(), c.Message) << c.Sql.left(80).toStdString();
    EXPECT_EQ(Value("select count(*) from t"), "3");
}

TEST_F(TEngineFixture, SqliteComplaintsSpeakOracle)
{
    Execute("create table t (a number, b number)");
    Execute("insert into t values (1, 2)");
    struct TCase
    {
        const char* Sql;
        const char* Message;
    };
    const TCase cases[] = {
        {"select a from t order by 3", "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
        {"select (select a, b from t) from t", "ORA-00913: too many values"},
        {"select a from t where a in (select a, b from t)", "ORA-00913: too many values"},
        {"select a from t union select a, b from t", "ORA-01789: query block has incorrect number of result columns"},
        {"rollback to savepoint nowhere", "ORA-01086: savepoint 'NOWHERE' never established in this session or is invalid"},
        {"select a @ b from t", "ORA-00911: invalid character"},
        {"select a from t where count(*) > 1", "ORA-00934: group function is not allowed here"},
        {"select mod(a, 3) over (order by b) from t", "ORA-00923: FROM keyword not found where expected"},
        {"select a from t(3, -1)", "ORA-00933: SQL command not properly ended"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ErrorOf(c.Sql).Message.toStdString(), c.Message) << c.Sql;
}
