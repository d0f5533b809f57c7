// Editing the rows of a Run For Update and writing them back, as a user does it: F7, typing into
// cells, the navigator's Insert, Delete, Accept and Reject buttons, Ctrl+F5 to commit; what the
// database holds is read back through the session, and through a second session after commit.
// A second connection on the same database file plays the other user, who changes rows between
// the read and the Accept.
#include "app/MenuFixture.h"

#include "execution/UserDataSource.h"
#include "support/PythonReader.h"

namespace {

const QString RowChanged = "The row was changed or deleted by another session since it was read. "
                          "Run the query again to see the current rows.";

class WriteBackTest : public TMenuTest
{
protected:
    // Statements of another user on the same database file, committed. The window's background
    // loads of object names end first: their reads would hold the file against the commit.
    void OtherSession(const QStringList& statements)
    {
        WaitForDictionaryLoads();
        TOracleSession other;
        other.LogOn("DEMO", QString(), "embedded:demo");
        for (const QString& statement : statements)
            Sql(&other, statement);
        Sql(&other, "commit");
    }
    // Run For Update of PETS: (1, cat), (2, dog), (3, eel), committed.
    void OpenPets()
    {
        Sql(Main(), "create table pets (id number(5), name varchar2(20))");
        Sql(Main(), "insert into pets values (1, 'cat')");
        Sql(Main(), "insert into pets values (2, 'dog')");
        Sql(Main(), "insert into pets values (3, 'eel')");
        Sql(Main(), "commit");
        Type("select * from pets order by id");
        Press(Qt::Key_F7);
        WaitForRun();
        ASSERT_EQ(Grid()->rowCount(), 3) << S(Dialogs->Messages().join("|"));
    }
    // Ctrl+F5 once the window shows open work, as a user sees Commit become enabled before
    // pressing it: the transaction buttons follow the session's state after the write-back. A
    // write-back that left nothing open (a refused row) leaves Commit disabled, and the key does
    // nothing.
    void Commit()
    {
        (void)QTest::qWaitFor([this] { return Form->Commit1->isEnabled(); }, 2000);
        Press(Qt::Key_F5, Qt::ControlModifier);
    }
    QString RowIdOf(int row) const { return Tab()->DataSource->RowIdCell(row).Value().ToString(); }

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

    Commit();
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

TEST_F(WriteBackTest, ARowidAnotherSessionGaveToANewRowIsNeitherUpdatedNorDeleted)
{
    Start();
    OpenPets();
    const QString eelRowId = RowIdOf(2);
    OtherSession({"delete from pets where id = 3", "insert into pets values (4, 'yak')"});
    ASSERT_EQ(S(Value(Main(), "select rowid from pets where id = 4")), S(eelRowId)) << "the freed ROWID is reused";

    TypeIntoCell(2, 1, "emu");
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_EQ(Dialogs->Messages(), QStringList({RowChanged}));
    EXPECT_EQ(Dialogs->Shown().last().Icon, TMsgIcon::Error);
    EXPECT_NE(S(Status(0)), "Accepted");
    EXPECT_EQ(S(Grid()->index(2, 1).data().toString()), "emu") << "the edit stays pending";

    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    ClickCell(2, 0);
    ClickButton(Tab()->NavFrame->Delete);
    EXPECT_EQ(Dialogs->Messages(), QStringList({RowChanged, RowChanged}));
    EXPECT_EQ(Grid()->rowCount(), 3);

    Commit();
    EXPECT_EQ(CommittedRows("pets where id = 4 and name = 'yak'"), 1);
    EXPECT_EQ(CommittedRows("pets"), 3);
}

TEST_F(WriteBackTest, AcceptStopsAtARowAnotherSessionChangedOrDeletedAndKeepsItPending)
{
    Start();
    OpenPets();
    OtherSession({"update pets set name = 'owl' where id = 2"});
    TypeIntoCell(0, 1, "cow");
    TypeIntoCell(1, 1, "fox");
    TypeIntoCell(2, 1, "gnu");
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_EQ(Dialogs->Messages(), QStringList({RowChanged}));
    EXPECT_EQ(S(Column(1).join(",")), "cow,fox,gnu");

    // The written row holds the file's write lock until the commit; then the other session
    // deletes the row too, and Accept again still refuses it.
    Commit();
    OtherSession({"delete from pets where id = 2"});
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_EQ(Dialogs->Messages().size(), 2);

    EXPECT_EQ(CommittedRows("pets where id = 1 and name = 'cow'"), 1);
    EXPECT_EQ(CommittedRows("pets where name in ('fox', 'gnu')"), 0);
    EXPECT_EQ(CommittedRows("pets where id = 3 and name = 'eel'"), 1);
}

TEST_F(WriteBackTest, ARowWrittenBackShowsWhatTheTableHoldsAndCanBeEditedAgain)
{
    Start();
    Sql(Main(), "create table items (id number(5), price number(7,2), code char(4), made date default sysdate, "
                "seen timestamp default systimestamp)");
    Sql(Main(), "insert into items (id, price) values (1, 10)");
    Sql(Main(), "commit");
    Type("select * from items");
    Press(Qt::Key_F7);
    WaitForRun();
    WaitForDictionaryLoads(); // their reads would hold the file against the commit
    ASSERT_EQ(Grid()->rowCount(), 1);
    ClickCell(0, 1);
    ClickButton(Tab()->NavFrame->Insert);
    const int added = View()->currentIndex().row();
    ASSERT_GE(added, 0);
    TypeIntoCell(added, 0, "2");
    TypeIntoCell(added, 1, "2.345");
    TypeIntoCell(added, 2, "ab");
    ClickButton(Tab()->NavFrame->Accept);
    ASSERT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    const int row = Grid()->index(0, 0).data().toString() == "2" ? 0 : 1;
    EXPECT_EQ(S(Grid()->index(row, 1).data().toString()), "2.35") << "rounded to the column's scale";
    EXPECT_FALSE(Grid()->index(row, 3).data().toString().isEmpty()) << "the default is shown";

    TypeIntoCell(row, 1, "3");
    TypeIntoCell(1 - row, 2, "zz");
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    EXPECT_EQ(S(Status(0)), "Accepted");
    Commit();
    EXPECT_EQ(S(Status(0)), "Commit complete");
    EXPECT_EQ(CommittedRows("items where id = 2 and price = 3 and made is not null and seen is not null"), 1);
    EXPECT_EQ(CommittedRows("items where id = 1 and code like 'zz%'"), 1);
}

TEST_F(WriteBackTest, ATableAliasAndATableNamedLikeAClauseAreWrittenBack)
{
    Start();
    Sql(Main(), "create table orders (id number(5), item varchar2(20))");
    Sql(Main(), "insert into orders values (1, 'pen')");
    Sql(Main(), "insert into orders values (2, 'cup')");
    Sql(Main(), "commit");
    for (const QString& query : {"select * from orders o where o.id = 1", "select * from orders"}) {
        Type(query);
        Press(Qt::Key_F7);
        WaitForRun();
        ASSERT_TRUE(Dialogs->Messages().isEmpty()) << S(query) << ": " << S(Dialogs->Messages().join("|"));
        ASSERT_GE(Grid()->rowCount(), 1) << S(query);
        TypeIntoCell(0, 1, "ink");
        ClickButton(Tab()->NavFrame->Accept);
        EXPECT_EQ(S(Status(0)), "Accepted") << S(query);
    }
    Commit();
    EXPECT_EQ(CommittedRows("orders where id = 1 and item = 'ink'"), 1);
}

TEST_F(WriteBackTest, PendingEditsAreAppliedThrownAwayOrKeptBeforeTheResultGoes)
{
    Start();
    OpenPets();
    const QString question = "Apply the pending changes?";

    TypeIntoCell(0, 1, "cow");
    Dialogs->AnswerMessage(TMsgAnswer::Cancel);
    Press(Qt::Key_F5);
    EXPECT_EQ(Dialogs->Messages(), QStringList({question}));
    EXPECT_EQ(Dialogs->Shown().last().Buttons, TMsgButtons::YesNoCancel);
    EXPECT_FALSE(Tab()->Running || Tab()->Queued) << "Cancel stays with the edits";
    EXPECT_EQ(S(Grid()->index(0, 1).data().toString()), "cow");

    Dialogs->AnswerMessage(TMsgAnswer::No);
    Press(Qt::Key_F7);
    WaitForRun();
    EXPECT_EQ(S(Column(1).join(",")), "cat,dog,eel") << "No throws the edit away";

    TypeIntoCell(1, 1, "fox");
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(Value(Main(), "select name from pets where id = 2")), "fox") << "Yes writes it";

    Press(Qt::Key_F7);
    WaitForRun();
    EXPECT_EQ(Dialogs->Messages().size(), 3) << "no question without pending edits";
    TypeIntoCell(2, 1, "gnu");
    Dialogs->AnswerMessage(TMsgAnswer::Cancel);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseSheet));
    EXPECT_EQ(Dialogs->Messages().last(), question);
    EXPECT_EQ(Form->Pages->count(), 2) << "Cancel keeps the tab";
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerMessage(TMsgAnswer::No); // the query text is not saved
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseSheet));
    EXPECT_EQ(Form->Pages->count(), 1);
    EXPECT_EQ(S(Value(Main(), "select name from pets where id = 3")), "gnu");
}


TEST_F(WriteBackTest, AFailedAcceptLeavesTheDatabaseFileFreeForOtherSessions)
{
    Start();
    OpenPets();
    TypeIntoCell(0, 1, QString(21, 'x')); // longer than the column allows
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    ClickButton(Tab()->NavFrame->Accept);
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages().first().startsWith("ORA-12899")) << S(Dialogs->Messages().first());
    // Oracle holds no lock for a statement that failed; the embedded file's write lock is free too.
    OtherSession({"update pets set name = 'ant' where id = 2"});
    EXPECT_EQ(CommittedRows("pets where id = 2 and name = 'ant'"), 1);
    EXPECT_FALSE(Form->Commit1->isEnabled()) << "no transaction is open";
}

TEST_F(WriteBackTest, TwentyAndThirtyEightDigitNumbersTravelDigitForDigit)
{
    const QString twenty = "12345678901234567890";
    const QString thirtyEight = "12345678901234567890123456789012345678";
    const QString edited = "-98765432109876543210987654321098765432";
    Start();
    Sql(Main(), "create table ledger (id number(5), amount number(38), note varchar2(10))");
    Sql(Main(), "insert into ledger values (1, " + twenty + ", 'a')");
    Sql(Main(), "insert into ledger values (2, " + thirtyEight + ", 'b')");
    Sql(Main(), "insert into ledger values (3, 12345678901234567891, 'c')");
    Sql(Main(), "commit");
    Type("select * from ledger order by id");
    Press(Qt::Key_F7);
    WaitForRun();
    EXPECT_EQ(S(Column(1).join(",")), S(twenty + "," + thirtyEight + ",12345678901234567891"));

    TypeIntoCell(0, 2, "x"); // the row is found by its exact amount, not by its neighbour's double
    TypeIntoCell(1, 1, edited);
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    EXPECT_EQ(S(Column(1).join(",")), S(twenty + "," + edited + ",12345678901234567891"));
    Commit();
    EXPECT_EQ(CommittedRows("ledger where id = 1 and amount = " + twenty + " and note = 'x'"), 1);
    EXPECT_EQ(CommittedRows("ledger where id = 2 and amount = " + edited), 1);
    EXPECT_EQ(CommittedRows("ledger where id = 3 and note = 'c'"), 1);

    // Edited again after the commit: the row is found by the value Accept wrote.
    TypeIntoCell(1, 2, "y");
    ClickButton(Tab()->NavFrame->Accept);
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    Commit();
    EXPECT_EQ(CommittedRows("ledger where amount = " + edited + " and note = 'y'"), 1);

    const QString workbook = Dir.FilePath("ledger.xlsx");
    Dialogs->AnswerSave(workbook, "Microsoft Office Excel Workbook (*.xlsx)");
    EXPECT_TRUE(Choose(Form->Grid1, Form->mmSaveAs));
    EXPECT_EQ(S(RunPythonReader("import sys, openpyxl\n"
                                "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                "print(','.join(str(sheet.cell(r, 2).value) for r in (2, 3)))\n",
                                workbook)),
              S(twenty + "," + edited));
    const QString table = Dir.FilePath("ledger.csv");
    Dialogs->AnswerSave(table, "CSV File (*.csv)");
    EXPECT_TRUE(Choose(Form->Grid1, Form->mmSaveAs));
    EXPECT_EQ(S(RunPythonReader("import sys, csv\n"
                                "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
                                "print(','.join(row[1] for row in rows[1:3]))\n",
                                table)),
              S(twenty + "," + edited));
}

}
