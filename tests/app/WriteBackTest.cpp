// Editing the rows of a Run For Update and writing them back, as a user does it: F7, typing into
// cells, the navigator's Insert, Delete, Accept and Reject buttons, Ctrl+F5 to commit; what the
// database holds is read back through the session, and through a second session after commit.
#include "app/RunFixture.h"

#include "execution/UserDataSource.h"

namespace {

class WriteBackTest : public TRunTest
{
protected:
    // Run For Update of a table whose column names need quoting (a blank, a reserved word), one
    // row per value.
    void OpenNotes(const QStringList& bodies)
    {
        Sql(Main(), "create table notes (id number(5), \"NOTE TEXT\" varchar2(100), \"LEVEL\" number)");
        for (int i = 0; i < bodies.size(); ++i)
            Sql(Main(), QString("insert into notes (id, \"NOTE TEXT\") values (%1, 'old')").arg(i + 1));
        Sql(Main(), "commit");
        Type("select * from notes order by id");
        Press(Qt::Key_F7);
        WaitForRun();
        ASSERT_EQ(Grid()->rowCount(), bodies.size()) << S(Dialogs->Messages().join("|"));
    }
    int ColumnOf(const QString& name) const
    {
        for (int column = 0; column < Grid()->columnCount(); ++column)
            if (Grid()->headerData(column, Qt::Horizontal).toString() == name)
                return column;
        return -1;
    }
};

TEST_F(WriteBackTest, AcceptedEditsInsertsAndDeletesReachAnotherSessionAfterCommit)
{
    Start();
    Type("select * from emp order by empno");
    Press(Qt::Key_F7);
    WaitForRun();
    ASSERT_EQ(Grid()->rowCount(), 14);
    const int sal = ColumnOf("SAL");
    const int comm = ColumnOf("COMM");
    ASSERT_EQ(S(Column(1).first()), "HARGREAVE");

    TypeIntoCell(0, sal, "7000");
    TypeIntoCell(7, comm, ""); // ABARA's commission cleared: Null
    ClickCell(13, 1);          // GUPTA
    ClickButton(Tab()->NavFrame->Delete);
    EXPECT_EQ(S(Status(0)), "Deleted");
    ClickButton(Tab()->NavFrame->Insert);
    const int added = View()->currentIndex().row();
    TypeIntoCell(added, 0, "7999");
    TypeIntoCell(added, 1, "NEWTON");
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    EXPECT_EQ(S(Status(0)), "Accepted");
    EXPECT_EQ(CommittedRows("emp where sal = 7000"), 0); // nothing committed yet
    EXPECT_TRUE(Form->Commit1->isEnabled());

    Press(Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(CommittedRows("emp where empno = 7101 and sal = 7000"), 1);
    EXPECT_EQ(CommittedRows("emp where empno = 7380 and comm is null"), 1);
    EXPECT_EQ(CommittedRows("emp where ename = 'GUPTA'"), 0);
    EXPECT_EQ(CommittedRows("emp where empno = 7999 and ename = 'NEWTON' and job is null"), 1);
    EXPECT_EQ(CommittedRows("emp"), 14);
}

TEST_F(WriteBackTest, TextsWithQuotesAndCommentMarksAreWrittenExactlyIntoTheirOwnCell)
{
    const QStringList hostile = {"O'Brien", "two '' quotes", "x'); delete from notes; --", "semi;colon -- dash",
                                 "\"double\"", "back\\slash & amp"};
    Start();
    OpenNotes(hostile);
    const int body = ColumnOf("NOTE TEXT");
    ASSERT_GE(body, 0);
    for (int row = 0; row < hostile.size(); ++row)
        TypeIntoCell(row, body, hostile[row]);
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    for (int row = 0; row < hostile.size(); ++row)
        EXPECT_EQ(S(Value(Main(), QString("select \"NOTE TEXT\" from notes where id = %1").arg(row + 1))), S(hostile[row]));
    EXPECT_EQ(S(Value(Main(), "select count(*) from notes")), S(QString::number(hostile.size())));
}

TEST_F(WriteBackTest, AReservedWordColumnIsQuotedAndAFailedRowStaysPendingForAnotherAccept)
{
    Start();
    OpenNotes({"a", "b", "c"});
    const int level = ColumnOf("LEVEL");
    const int body = ColumnOf("NOTE TEXT");
    TypeIntoCell(0, level, "3");
    TypeIntoCell(1, body, QString(101, 'y')); // longer than the column allows
    TypeIntoCell(2, body, "third");
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    ClickButton(Tab()->NavFrame->Accept);
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages().first().startsWith("ORA-12899")) << S(Dialogs->Messages().first());
    EXPECT_EQ(S(Value(Main(), "select \"LEVEL\" from notes where id = 1")), "3");
    EXPECT_EQ(S(Value(Main(), "select \"NOTE TEXT\" from notes where id = 3")), "old");
    EXPECT_EQ(S(Grid()->index(1, body).data().toString()), S(QString(101, 'y')));

    TypeIntoCell(1, body, "second");
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_EQ(S(Value(Main(), "select \"NOTE TEXT\" from notes where id = 2")), "second");
    EXPECT_EQ(S(Value(Main(), "select \"NOTE TEXT\" from notes where id = 3")), "third");
}

TEST_F(WriteBackTest, RejectRestoresEditedValuesAndRemovesNewRows)
{
    Start();
    Type("select * from dept order by deptno");
    Press(Qt::Key_F7);
    WaitForRun();
    TypeIntoCell(0, 2, "NOWHERE");
    ClickButton(Tab()->NavFrame->Insert);
    TypeIntoCell(View()->currentIndex().row(), 0, "50");
    ClickButton(Tab()->NavFrame->Insert);
    ASSERT_EQ(Grid()->rowCount(), 6);
    ClickButton(Tab()->NavFrame->Cancel);
    EXPECT_EQ(S(Status(0)), "Canceled");
    EXPECT_EQ(Grid()->rowCount(), 4);
    EXPECT_EQ(S(Column(2).join(",")), "LEEDS,BRISTOL,YORK,NORWICH");
    EXPECT_EQ(S(Value(Main(), "select count(*) from dept")), "4");
}

}
