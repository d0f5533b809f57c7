// Everyday Oracle SQL beyond the core dialect: hierarchical queries, ROWNUM, MINUS, TRUNCATE,
// sequences and COMMENT ON, on the demo schema.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

namespace {

class TEverydaySqlTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
    }

    int ErrorCode(const QString& sql)
    {
        try {
            Execute(sql);
        } catch (const TEngineError& error) {
            return error.Code;
        }
        return 0;
    }
};

} // namespace

TEST_F(TEverydaySqlTest, ConnectByWalksTheTreeDepthFirst)
{
    const QStringList tree = Rows("select lpad(' ', 2*(level-1)) || ename, level from emp start with mgr is null connect by prior empno = mgr");
    EXPECT_EQ(tree, QStringList({"HARGREAVE|1", "  OKAFOR|2", "    PEREIRA|3", "    NAKAMURA|3", "    BRENNAN|3", "    GUPTA|3",
                                 "  LINDQVIST|2", "    ABARA|3", "    VOLKOVA|3", "    QUINLAN|3", "    DUMONT|3",
                                 "  MARSH|2", "    ESPOSITO|3", "    FAIRLIE|3"}));
    // WHERE filters the rows of the hierarchy; the walk still passes through the rows it drops.
    EXPECT_EQ(Rows("select e.ename, level as lvl from emp e where e.job <> 'MANAGER' connect by prior e.empno = e.mgr"
                   " start with e.ename = 'HARGREAVE'"),
              QStringList({"HARGREAVE|1", "PEREIRA|3", "NAKAMURA|3", "BRENNAN|3", "GUPTA|3", "ABARA|3", "VOLKOVA|3", "QUINLAN|3",
                           "DUMONT|3", "ESPOSITO|3", "FAIRLIE|3"}));
    EXPECT_EQ(Rows("select ename from emp start with empno = 7258 connect by mgr = prior empno order by ename"),
              QStringList({"ESPOSITO", "FAIRLIE", "MARSH"}));
    auto cursor = Execute("select level from dual connect by level <= 4");
    EXPECT_EQ(cursor->Column(0).Name, "LEVEL");
    EXPECT_EQ(Rows("select level from dual connect by level <= 4"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(Value("select count(*) from (select level n from dual connect by level < 11)"), "10");
    // An inline view joined in the FROM clause: the one department row joins every employee.
    EXPECT_EQ(Value("select count(*) from emp e, (select deptno from dept where deptno = 10) d start with e.mgr is null"
                    " connect by prior e.empno = e.mgr"),
              "14");
}

TEST_F(TEverydaySqlTest, RownumLimitsAndNumbersRows)
{
    const struct
    {
        const char* Sql;
        QStringList Rows;
    } cases[] = {
        {"select ename from emp where rownum <= 2", {"HARGREAVE", "OKAFOR"}},
        {"select ename from emp where deptno = 30 and rownum < 3", {"LINDQVIST", "ABARA"}},
        {"select ename from emp where rownum = 1 and deptno = 20", {"OKAFOR"}},
        {"select * from (select ename from emp order by sal desc) where rownum <= 3", {"HARGREAVE", "OKAFOR", "LINDQVIST"}},
        {"select rownum, dname from dept where deptno > 10", {"1|ENGINEERING", "2|SALES", "3|SUPPORT"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(c.Sql), c.Rows) << c.Sql;
    EXPECT_EQ(Execute("select rownum, dname from dept")->Column(0).Name, "ROWNUM");
    // The rows read are numbered, not the aggregate's or DISTINCT's result.
    EXPECT_EQ(Rows("select count(*) from emp where rownum <= 5"), QStringList {"5"});
    EXPECT_EQ(Rows("select distinct job from emp where rownum <= 3 order by job"), QStringList({"DIRECTOR", "MANAGER"}));
}

TEST_F(TEverydaySqlTest, MinusTruncateAndComment)
{
    EXPECT_EQ(Rows("select deptno from dept minus select deptno from emp"), QStringList({"40"}));
    Execute("insert into bonus values ('X', 'CLERK', 1, 1)");
    Execute("truncate table bonus");
    EXPECT_FALSE(Database->InTransaction());
    EXPECT_EQ(Value("select count(*) from bonus"), "0");
    EXPECT_EQ(ErrorCode("truncate table no_such_table"), 942);
    Execute("insert into bonus values ('X', 'CLERK', 1, 1)");
    Execute("comment on table bonus is 'Yearly bonus'");
    Execute("comment on column bonus.sal is 'Salary'");
    EXPECT_FALSE(Database->InTransaction()); // DDL commits
}

TEST_F(TEverydaySqlTest, SequencesHandOutNumbersPerSession)
{
    Execute("create sequence order_seq start with 100 increment by 10 nocache noorder");
    EXPECT_EQ(ErrorCode("select order_seq.currval from dual"), 8002);
    EXPECT_EQ(Value("select order_seq.nextval from dual"), "100");
    EXPECT_EQ(Value("select scott.order_seq.nextval from dual"), "110");
    EXPECT_EQ(Value("select order_seq.currval from dual"), "110");
    Execute("create table orders (id number, item varchar2(14))");
    Execute("insert into orders values (order_seq.nextval, 'a')");
    EXPECT_EQ(Execute("select 1, order_seq.currval, (select order_seq.currval from dual) x from dual")->Column(1).Name, "CURRVAL");
    Execute("insert into orders select order_seq.nextval, dname from dept where deptno < 30");
    EXPECT_EQ(Rows("select id from orders order by id"), QStringList({"120", "130", "140"}));
    Execute("commit");

    TEngineDatabase other(Folder.filePath("test.db"), "scott", 200);
    TEngineBinds binds;
    EXPECT_THROW(other.Execute("select order_seq.currval from dual", binds), TEngineError);
    auto cursor = other.Execute("select order_seq.nextval from dual", binds);
    EXPECT_EQ(Text(cursor->Value(0)), "150");
    cursor.reset();
    EXPECT_EQ(Value("select order_seq.currval from dual"), "140");

    EXPECT_EQ(Rows("select sequence_name, increment_by from user_sequences"), QStringList({"ORDER_SEQ|10"}));
    EXPECT_EQ(Value("select object_type from user_objects where object_name = 'ORDER_SEQ'"), "SEQUENCE");
    EXPECT_EQ(ErrorCode("create sequence order_seq"), 955);
    Execute("create sequence down_seq increment by -1 maxvalue 2 minvalue 1");
    EXPECT_EQ(Value("select down_seq.nextval from dual"), "2");
    EXPECT_EQ(Value("select down_seq.nextval from dual"), "1");
    EXPECT_EQ(ErrorCode("select down_seq.nextval from dual"), 8004);
    Execute("drop sequence order_seq");
    EXPECT_EQ(ErrorCode("select order_seq.nextval from dual"), 2289);
    EXPECT_EQ(ErrorCode("drop sequence order_seq"), 2289);
}
