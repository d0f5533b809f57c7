// Executing statements and reading their results through TOracleQuery.
#include "EmbeddedFixture.h"

#include "oracle/EmbeddedDatabases.h"
#include "oracle/OciLibrary.h"
#include "oracle/OracleHomes.h"

#include <QFileInfo>

TEST_F(TEmbeddedFixture, LogonCreatesTheDemoDatabaseInTheDatabaseFolder)
{
    EXPECT_TRUE(Session->Connected());
    EXPECT_EQ(Session->LogonUsername(), "scott");
    EXPECT_EQ(Session->LogonDatabase(), "embedded:demo");
    EXPECT_TRUE(QFileInfo::exists(Folder.filePath("demo.db")));
    EXPECT_EQ(Scalar(*Session, "select count(*) from emp"), "14");
    EXPECT_EQ(Scalar(*Session, "select count(*) from dept"), "4");
    Session->LogOff();
    EXPECT_FALSE(Session->Connected());
}

TEST_F(TEmbeddedFixture, QueryStreamsRowsInOrderAndCountsThem)
{
    TOracleQuery query(Session.get());
    query.SetSQL("select deptno, dname, loc from dept order by deptno");
    query.Execute();
    ASSERT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.FieldName(0), "DEPTNO");
    EXPECT_EQ(query.FieldName(1), "DNAME");
    QStringList names;
    for (; !query.Eof(); query.Next())
        names << query.Field("dname").ToString();
    EXPECT_EQ(names, QStringList({"ACCOUNTS", "ENGINEERING", "SALES", "SUPPORT"}));
    EXPECT_EQ(query.RowsProcessed(), 4);
}

TEST_F(TEmbeddedFixture, OtherDatabaseStringsWithoutAnOracleClientSayWhatCanBeOpened)
{
    // Other strings go to the client driver; here the machine has no Oracle client at all.
    ReleaseOciLibrary();
    SetOracleHomeSearch(TOracleHomeSearch());
    TOracleSession session;
    try {
        session.LogOn("scott", "tiger", "ORCL");
        ADD_FAILURE() << "logon to a server database succeeded";
    } catch (const TOracleError& error) {
        EXPECT_TRUE(error.Message().startsWith("Initialization error: no Oracle client library"));
        EXPECT_TRUE(error.Message().contains("only embedded databases")) << error.Message().toStdString();
    }
    EXPECT_FALSE(session.Connected());
    TOracleHomeSearch standin;
    standin.LibraryPath = QStringLiteral(TARNWICK_STANDIN_DIR);
    SetOracleHomeSearch(standin);
}

TEST_F(TEmbeddedFixture, DatabaseFilePathsOpenThatFile)
{
    const QString path = Folder.filePath("plain.sqlite");
    auto session = LogOn(path);
    Run(*session, "create table t (n number)");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(Scalar(*session, "select count(*) from t"), "0");
}

TEST_F(TEmbeddedFixture, ErrorsCarryOracleCodeTextAndPosition)
{
    TOracleQuery query(Session.get());
    query.SetSQL("select ename\n  from nosuch");
    try {
        query.Execute();
        FAIL() << "no error";
    } catch (const TOracleError& error) {
        EXPECT_EQ(error.ErrorCode(), 942);
        EXPECT_EQ(error.Message(), "ORA-00942: table or view does not exist");
        EXPECT_EQ(error.Line(), 2);
        EXPECT_EQ(error.Column(), 8);
    }
    EXPECT_EQ(query.ErrorCode(), 942);
    EXPECT_EQ(query.ErrorMessage(), "ORA-00942: table or view does not exist");
    EXPECT_EQ(query.ErrorLine(), 2);
    EXPECT_EQ(query.ErrorPosition(), 8);
}
