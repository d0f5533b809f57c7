// A cursor variable that a run hands back is shown as rows: F5 on a block that sets a bind
// variable to a function's SYS_REFCURSOR, or on a query that selects the function, fills the
// grid with the cursor's rows as the query itself would.
#include "app/RunFixture.h"

namespace {

using RefCursorGridTest = TRunTest;

TEST_F(RefCursorGridTest, F5ShowsTheRowsOfAReturnedCursor)
{
    Start();
    Type("create or replace function staff_cursor(p_deptno number) return sys_refcursor is\n"
         "  c sys_refcursor;\n"
         "begin\n"
         "  open c for select empno, ename from emp where deptno = p_deptno order by empno;\n"
         "  return c;\n"
         "end;\n");
    PutCaret(1);
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));

    // What the query itself shows, for each department.
    QStringList expected[2];
    for (int i = 0; i < 2; ++i) {
        Type(QStringLiteral("select empno, ename from emp where deptno = %1 order by empno").arg(i == 0 ? 10 : 30));
        Press(Qt::Key_F5);
        WaitForRun();
        expected[i] = Column(1);
    }
    ASSERT_FALSE(expected[0].isEmpty());
    ASSERT_NE(expected[0], expected[1]);

    Type("begin :rc := staff_cursor(10); end;");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    ASSERT_EQ(Grid()->columnCount(), 2);
    EXPECT_EQ(S(Grid()->headerData(1, Qt::Horizontal).toString()), "ENAME");
    EXPECT_EQ(Column(1), expected[0]);

    Type("select staff_cursor(30) from dual");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    ASSERT_EQ(Grid()->columnCount(), 2);
    EXPECT_EQ(Column(1), expected[1]);
}

} // namespace
