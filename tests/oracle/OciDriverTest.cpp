// The client driver's whole call sequence against the stand-in client library built beside the
// tests (tests/standin), which answers from the embedded engine and aborts on any misuse of the
// interface: logon failures, results compared with the embedded driver on the same file, array
// fetch, binds, errors with their place, breaks from another thread, lost connections.
#include "oracle/OracleError.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace {

// A hook the stand-in exports for tests, looked up in the already loaded library.
template <class TFunction>
TFunction StandinHook(const char* name)
{
    void* library = dlopen(TARNWICK_STANDIN_DIR "/libclntsh.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr) << "the stand-in client library is not loaded";
    auto hook = reinterpret_cast<TFunction>(library ? dlsym(library, name) : nullptr);
    if (library)
        dlclose(library);
    return hook;
}

QList<QList<TOracleValue>> Rows(TOracleSession& session, const QString& sql)
{
    TOracleQuery query(&session);
    query.SetSQL(sql);
    query.Execute();
    QList<QList<TOracleValue>> rows;
    for (; !query.Eof(); query.Next()) {
        QList<TOracleValue> row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row << query.Field(i);
        rows << row;
    }
    return rows;
}

void Sql(TOracleSession& session, const QString& sql)
{
    TOracleQuery query(&session);
    query.SetSQL(sql);
    query.Execute();
}

TOracleError ErrorOf(TOracleSession& session, const QString& sql)
{
    try {
        Sql(session, sql);
    } catch (const TOracleError& error) {
        return error;
    }
    return TOracleError(0, QString());
}

class OciDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("TARNWICK_STANDIN_DATA", Data.path().toUtf8());
        // The service "svc" is this database file, which the embedded driver opens directly.
        Embedded.LogOn("SCOTT", QString(), Data.filePath("svc.db"));
        Client.LogOn("SCOTT", "tiger", "//localhost/svc");
    }

    QTemporaryDir Data;
    TOracleSession Embedded;
    TOracleSession Client;
};

struct TLogonCase
{
    const char* User;
    const char* Password;
    const char* Database;
    const char* ConnectAs;
    int Code;
};

TEST_F(OciDriverTest, LogonFailuresCarryTheServerCodes)
{
    const TLogonCase cases[] = {
        {"SCOTT", "lion", "//localhost/svc", "", 1017},
        {"SCOTT", "", "//localhost/svc", "", 1005},
        {"SCOTT", "tiger", "nosuch_alias", "", 12154},
        {"SCOTT", "tiger", "//elsewhere:1521/svc", "", 12545},
        {"SCOTT", "tiger", "//localhost/nosuch", "", 12514},
        {"SCOTT", "tiger", "//localhost/svc", "SYSDBA", 1031},
        {"SCOTT", "tiger", "//localhost/svc", "SYSASM", 0},
        {"SYS", "tiger", "//localhost/svc", "SYSDBA", -1},
        {"SYS", "tiger", "localhost:1521/svc", "sysoper", -1},
        {"SCOTT", "tiger", "svc", "", -1},
        {"SCOTT", "tiger", "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=localhost)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=svc)))", "", -1},
    };
    for (const TLogonCase& c : cases) {
        TOracleSession session;
        int code = -1;
        try {
            session.LogOn(c.User, c.Password, c.Database, c.ConnectAs);
        } catch (const TOracleError& error) {
            code = error.ErrorCode();
        }
        EXPECT_EQ(code, c.Code) << c.User << "@" << c.Database << " as " << c.ConnectAs;
        EXPECT_EQ(session.Connected(), c.Code == -1);
    }
}

TEST_F(OciDriverTest, ResultsMatchTheEmbeddedDriverFieldForField)
{
    Sql(Embedded, "create table kinds (i number(4), f number(7,2), n number, s varchar2(13), d date, t timestamp, "
                  "c clob, b blob, r raw(8))");
    TOracleQuery insert(&Embedded);
    insert.SetSQL("insert into kinds values (:i, :f, :n, :s, :d, :t, :c, :b, :r)");
    const QString longText = QString("Grüße aus Köln – ").repeated(400);
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char(i % 251);
    insert.SetVariable("i", 7);
    insert.SetVariable("f", 12.5);
    insert.SetVariable("n", -123.456);
    insert.SetVariable("s", QString("naïve café"));
    insert.SetVariable("d", TOracleValue(QDate(2024, 2, 29), QTime(23, 59, 58)));
    insert.SetVariable("t", TOracleValue(QDate(2024, 3, 1), QTime(10, 20, 30)));
    insert.SetVariable("c", longText);
    insert.SetVariable("b", bytes);
    insert.SetVariable("r", QByteArray::fromHex("DEADBEEF"));
    insert.Execute();
    Sql(Embedded, "update kinds set t = timestamp '2024-03-01 10:20:30.125' where i = 7");
    Sql(Embedded, "insert into kinds (i) values (8)");
    Sql(Embedded, "commit");

    const QString sql = "select * from kinds order by i";
    TOracleQuery expected(&Embedded);
    TOracleQuery actual(&Client);
    expected.SetSQL(sql);
    actual.SetSQL(sql);
    expected.Execute();
    actual.Execute();
    ASSERT_EQ(actual.FieldCount(), 9);
    const int types[] = {3, 4, 4, 5, 12, 187, 112, 113, 23};
    for (int i = 0; i < actual.FieldCount(); ++i) {
        SCOPED_TRACE(expected.FieldName(i).toStdString());
        EXPECT_EQ(actual.FieldType(i), types[i]);
        EXPECT_EQ(actual.FieldName(i), expected.FieldName(i));
        EXPECT_EQ(actual.FieldType(i), expected.FieldType(i));
        EXPECT_EQ(actual.FieldPrecision(i), expected.FieldPrecision(i));
        EXPECT_EQ(actual.FieldScale(i), expected.FieldScale(i));
        EXPECT_EQ(actual.FieldSize(i), expected.FieldSize(i));
    }
    int rows = 0;
    for (; !expected.Eof(); expected.Next(), actual.Next(), ++rows) {
        ASSERT_FALSE(actual.Eof());
        for (int i = 0; i < actual.FieldCount(); ++i)
            EXPECT_EQ(actual.Field(i), expected.Field(i)) << "row " << rows << " " << expected.FieldName(i).toStdString();
    }
    EXPECT_TRUE(actual.Eof());
    EXPECT_EQ(rows, 2);
    // The spot checks that make the comparison mean something.
    const QList<TOracleValue> first = Rows(Client, sql).first();
    EXPECT_EQ(first[0], TOracleValue(7));
    EXPECT_EQ(first[2], TOracleValue(-123.456));
    EXPECT_EQ(first[5].ToDateTime().time().msec(), 125);
    EXPECT_EQ(first[6].ToString(), longText);
    EXPECT_EQ(first[7].ToBytes(), bytes);
}

TEST_F(OciDriverTest, RowsStreamThroughArrayFetches)
{
    Sql(Embedded, "create table many (n number(6), label varchar2(20))");
    Sql(Embedded, "insert into many select level, 'row ' || level from dual connect by level <= 1000");
    Sql(Embedded, "commit");
    const auto rows = Rows(Client, "select n, label from many order by n");
    ASSERT_EQ(rows.size(), 1000);
    for (int i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], (QList<TOracleValue>{i + 1, QString("row %1").arg(i + 1)}));
    EXPECT_GT(StandinHook<int (*)()>("StandinLargestFetch")(), 1);
    EXPECT_TRUE(Rows(Client, "select n from many where n < 0").isEmpty());
}

TEST_F(OciDriverTest, ErrorsCarryCodeTextAndTheirPlaceInTheStatement)
{
    Sql(Embedded, "create table t (a number(4))");
    const QString statements[] = {
        "select a,\n       nosuch\n  from t",
        "select * from nosuch_table",
        "begin\n  nosuch_proc(1);\nend;",
        "select a, nosuch_function(a) from t",
    };
    for (const QString& sql : statements) {
        const TOracleError expected = ErrorOf(Embedded, sql);
        Embedded.Rollback();
        const TOracleError actual = ErrorOf(Client, sql);
        SCOPED_TRACE(sql.toStdString());
        ASSERT_NE(expected.ErrorCode(), 0);
        EXPECT_EQ(actual.ErrorCode(), expected.ErrorCode());
        EXPECT_EQ(actual.Message(), expected.Message());
        EXPECT_EQ(actual.Line(), expected.Line());
        EXPECT_EQ(actual.Column(), expected.Column());
    }
    const TOracleError placed = ErrorOf(Client, statements[0]);
    EXPECT_EQ(placed.ErrorCode(), 904);
    EXPECT_EQ(placed.Line(), 2);
    EXPECT_EQ(placed.Column(), 8);
    // A server reports no place and the very first character alike (offset 0), so an error
    // there comes through without a place.
    const TOracleError atStart = ErrorOf(Client, "launch missiles");
    EXPECT_EQ(atStart.ErrorCode(), 900);
    EXPECT_EQ(atStart.Line(), 0);
    Client.Rollback();
    // The failed statements left the connection usable.
    EXPECT_EQ(Rows(Client, "select count(*) from t").first().first().ToInt64(), 0);
}

TEST_F(OciDriverTest, BindsTravelInAndOutByName)
{
    TOracleQuery block(&Client);
    block.SetSQL("begin\n  :total := :a + :b;\n  :label := 'sum of ' || :a || ' and ' || :b;\n"
                 "  :later := :day;\n  :nothing := null;\nend;");
    block.SetVariable("a", 40);
    block.SetVariable("b", 2.5);
    block.SetVariable(":day", TOracleValue(QDate(2024, 12, 31), QTime(8, 0)));
    block.DeclareVariable("total", otFloat);
    block.DeclareVariable("label", otString);
    block.DeclareVariable("later", otDate);
    block.DeclareVariable("nothing", otString);
    block.SetVariable("unused", 1);
    block.Execute();
    EXPECT_EQ(block.GetVariable("total"), TOracleValue(42.5));
    EXPECT_EQ(block.GetVariable("label").ToString(), "sum of 40 and 2.5");
    EXPECT_EQ(block.GetVariable("later").ToDateTime(), QDateTime(QDate(2024, 12, 31), QTime(8, 0)));
    EXPECT_TRUE(block.GetVariable("nothing").IsNull());

    TOracleQuery select(&Client);
    select.SetSQL("select :x || '!' as shout from dual");
    select.SetVariable("x", QString("ünïcode"));
    select.Execute();
    EXPECT_EQ(select.Field(0).ToString(), "ünïcode!");
    TOracleQuery unbound(&Client);
    unbound.SetSQL("select :missing from dual");
    EXPECT_THROW(unbound.Execute(), TOracleError);
    EXPECT_EQ(unbound.ErrorCode(), 1008);
}

TEST_F(OciDriverTest, ServerOutputTransactionsAndRowId)
{
    Client.EnableServerOutput(0);
    Sql(Client, "begin dbms_output.put_line('hello'); dbms_output.put_line(null); dbms_output.put_line('world'); end;");
    QStringList lines;
    QString line;
    while (Client.ReadServerOutputLine(line))
        lines << line;
    EXPECT_EQ(lines, QStringList({"hello", "", "world"}));

    Sql(Client, "create table t (a number(4))");
    EXPECT_FALSE(Client.InTransaction());
    TOracleQuery insert(&Client);
    insert.SetSQL("insert into t values (1)");
    insert.Execute();
    EXPECT_EQ(insert.RowsProcessed(), 1);
    EXPECT_FALSE(insert.RowId().isEmpty());
    EXPECT_EQ(Rows(Client, "select a from t where rowid = '" + insert.RowId() + "'").size(), 1);
    EXPECT_TRUE(Client.InTransaction());
    Client.Rollback();
    EXPECT_FALSE(Client.InTransaction());
    EXPECT_TRUE(Rows(Client, "select a from t").isEmpty());
    EXPECT_TRUE(Client.CheckConnection());
}

TEST_F(OciDriverTest, BreakFromAnotherThreadEndsTheCallWithOra01013)
{
    int code = 0;
    std::thread worker([&] {
        try {
            Sql(Client, "begin dbms_lock.sleep(30); end;");
        } catch (const TOracleError& error) {
            code = error.ErrorCode();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto breakAt = std::chrono::steady_clock::now();
    Client.BreakExecution();
    worker.join();
    EXPECT_EQ(code, 1013);
    EXPECT_LT(std::chrono::steady_clock::now() - breakAt, std::chrono::seconds(5));
    EXPECT_EQ(Rows(Client, "select 1 from dual").size(), 1);
}

TEST_F(OciDriverTest, LostConnectionFailsWith3113Then3114AndTheCheckLogsOff)
{
    StandinHook<void (*)()>("StandinDropSessions")();
    EXPECT_EQ(ErrorOf(Client, "select 1 from dual").ErrorCode(), 3113);
    EXPECT_EQ(ErrorOf(Client, "select 1 from dual").ErrorCode(), 3114);
    EXPECT_FALSE(Client.CheckConnection());
    EXPECT_FALSE(Client.Connected());
}

TEST_F(OciDriverTest, LoggingOffFreesEveryHandleAndDescriptor)
{
    Sql(Embedded, "create table lobs (c clob, t timestamp)");
    Sql(Embedded, "insert into lobs values ('text', timestamp '2024-01-01 00:00:00')");
    Sql(Embedded, "commit");
    EXPECT_EQ(Rows(Client, "select c, t from lobs").size(), 1);
    {
        // A query still open when its session logs off.
        TOracleQuery open(&Client);
        open.SetSQL("select c from lobs");
        open.Execute();
        Client.LogOff();
    }
    EXPECT_EQ(StandinHook<int (*)()>("StandinLiveObjects")(), 0);
}

} // namespace
