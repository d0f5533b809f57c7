// Log in, Log off, New and End Connection and the exit with their commit questions: every path
// ends open work by the user's answer or the settings, never by a silent commit.
#include "app/SessionFixture.h"

#include "project/Tree.h"
#include "support/WaitFor.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QFile>

namespace {
const QString CommitQuestion = "Do you want to perform a commit before to log off?";
const QString LostMessage = "Connection has been lost! Please reconnect!";

class SessionCommandsTest : public TSessionTest
{
protected:
    void Start()
    {
        TSessionTest::Start();
        WaitForDictionaryLoads();
    }
    void NewConnection()
    {
        Form->mmNewConnection1->trigger();
        WaitForDictionaryLoads();
    }

    // A table with one committed row, and one more row left uncommitted when asked for.
    void PrepareWork(bool uncommitted)
    {
        Sql(Main(), "create table " + Table + " (n number)");
        Sql(Main(), "insert into " + Table + " values (1)");
        Main()->Commit();
        if (uncommitted)
            Sql(Main(), "insert into " + Table + " values (2)");
    }

    // Cases that start the program again each work on a table of their own.
    QString Table = "work";
};
}

TEST_F(SessionCommandsTest, LogoffWithoutPromptAndWithoutOpenWorkAsksNothing)
{
    Start();
    PrepareWork(false);
    Form->mmLogoff->trigger();
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
    EXPECT_FALSE(Main()->Connected());
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue"}));
    EXPECT_FALSE(Form->tbRunC->isEnabled());
    EXPECT_FALSE(Form->tbCommit->isEnabled());
}

TEST_F(SessionCommandsTest, TheCommitQuestionDecidesTheOpenWorkOfEveryLogoff)
{
    struct Case
    {
        const char* Path;
        TMsgAnswer Answer;
        qint64 RowsAfter;
    };
    int runs = 0;
    for (const Case& c : {Case{"logoff", TMsgAnswer::Yes, 2}, Case{"logoff", TMsgAnswer::No, 1},
                          Case{"login", TMsgAnswer::Yes, 2}, Case{"login", TMsgAnswer::No, 1},
                          Case{"exit", TMsgAnswer::Yes, 2}, Case{"exit", TMsgAnswer::No, 1}}) {
        SCOPED_TRACE(std::string(c.Path) + (c.Answer == TMsgAnswer::Yes ? " yes" : " no"));
        Start();
        PrepareWork(true);
        EXPECT_TRUE(Main()->InTransaction());
        if (QString(c.Path) == "logoff") {
            Dialogs->AnswerMessage(c.Answer);
            Form->mmLogoff->trigger();
        } else if (QString(c.Path) == "login") {
            Dialogs->AnswerMessage(TMsgAnswer::Yes);
            Dialogs->AnswerMessage(c.Answer);
            AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)});
            Form->mmLogin->trigger();
        } else {
            Dialogs->AnswerMessage(c.Answer);
            Form->exit_form();
        }
        EXPECT_TRUE(Dialogs->Messages().contains(CommitQuestion)) << Dialogs->Messages().join(" | ").toStdString();
        EXPECT_EQ(CommittedRows(Table), c.RowsAfter);
        Form.reset();
        Dialogs->Clear();
        Table = "work" + QString::number(++runs);
    }
}

TEST_F(SessionCommandsTest, LogoffWithPromptOffButUncommittedChangeAsksAnyway)
{
    ProgramSettings.PromptForCommit = false;
    Start();
    PrepareWork(true);
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Form->mmLogoff->trigger();
    EXPECT_EQ(Dialogs->Messages(), QStringList({CommitQuestion}));
    EXPECT_EQ(CommittedRows(Table), 1);
}

TEST_F(SessionCommandsTest, PromptForCommitOnAsksEvenWithoutOpenWork)
{
    ProgramSettings.PromptForCommit = true;
    Start();
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Form->mmLogoff->trigger();
    EXPECT_EQ(Dialogs->Messages(), QStringList({CommitQuestion}));
}

TEST_F(SessionCommandsTest, SettingsDecideWithoutAQuestion)
{
    struct Case
    {
        bool AutoCommit, RollbackOnExit;
        qint64 RowsAfter;
    };
    // With both on the commit comes first; the rollback after it has nothing left to undo.
    int runs = 0;
    for (const Case& c : {Case{true, true, 2}, Case{false, true, 1}, Case{true, false, 2}}) {
        SCOPED_TRACE(std::to_string(c.AutoCommit) + std::to_string(c.RollbackOnExit));
        ProgramSettings.AutoCommit = c.AutoCommit;
        ProgramSettings.RollbackOnExit = c.RollbackOnExit;
        Start();
        Main()->SetAutoCommit(false); // keep the second row open even when the setting commits
        PrepareWork(true);
        Form->exit_form();
        EXPECT_TRUE(Dialogs->Messages().isEmpty());
        EXPECT_EQ(CommittedRows(Table), c.RowsAfter);
        Form.reset();
        Table = "work" + QString::number(++runs);
    }
}

TEST_F(SessionCommandsTest, LoginWhileConnectedAnsweringNoChangesNothing)
{
    Start();
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Form->mmLogin->trigger();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Do you want to close the current session and open a new one?"}));
    EXPECT_TRUE(Main()->Connected());
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
}

TEST_F(SessionCommandsTest, LoginWhileConnectedOpensTheNewSession)
{
    Start();
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    AnswerLogonWithKeys(*Dialogs, {Type("SCOTT"), Press(Qt::Key_Tab), Press(Qt::Key_Tab), Type("embedded:demo"),
                                   Press(Qt::Key_Return)});
    Form->mmLogin->trigger();
    EXPECT_EQ(Main()->LogonUsername(), "SCOTT");
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  SCOTT@embedded:demo"}));
}

TEST_F(SessionCommandsTest, ARunningQueryRefusesLoginAndLogoff)
{
    Start();
    Form->Pages->Sheet(1)->Running = true;
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form->mmLogin->trigger();
    Form->mmLogoff->trigger();
    EXPECT_EQ(Dialogs->Messages(), QStringList({"Query is running! Stop it to make a new connection.",
                                                "Query is running! Stop it to logoff."}));
    EXPECT_TRUE(Main()->Connected());
    Form->Pages->Sheet(1)->Running = false;
}

TEST_F(SessionCommandsTest, ALostConnectionIsReportedOncePerLogon)
{
    Start();
    // Query1 gets a connection of its own; Query2 works on the main session.
    AnswerLogonWithKeys(*Dialogs, DemoLogonKeys());
    NewConnection();
    Mediator->AddQuery(false);
    Form->QueryTree->EndEditing();
    ASSERT_EQ(Form->Pages->count(), 3);

    // A network failure while idle shows at the next transaction test: here, showing a tab on
    // the main session after one on its own connection.
    Main()->SimulateConnectionLoss();
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form->Pages->setCurrentIndex(1);
    Form->Pages->setCurrentIndex(2);
    EXPECT_EQ(Dialogs->Messages(), QStringList({LostMessage}));
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}))
        << "only the tab's own session is left";
    EXPECT_EQ(Form->SessionTree->SessionNodes().first()->Node.TabId, Form->Pages->Sheet(1)->TabId);
    EXPECT_FALSE(Form->tbRunC->isEnabled());
    Form->Pages->setCurrentIndex(1);
    Form->Pages->setCurrentIndex(2);
    EXPECT_EQ(Dialogs->Messages().size(), 1) << "later checks stay silent";

    // After a new logon a new loss is told again.
    AnswerLogonWithKeys(*Dialogs, DemoLogonKeys());
    Form->mmLogin->trigger();
    ASSERT_TRUE(Main()->Connected());
    // The dictionary load that follows the logon keeps the transaction test off the session
    // until it ends.
    WaitForDictionaryLoads();
    Main()->SimulateConnectionLoss();
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form->Pages->setCurrentIndex(1);
    Form->Pages->setCurrentIndex(2);
    EXPECT_EQ(Dialogs->Messages().count(LostMessage), 2);
}

TEST_F(SessionCommandsTest, LogoffFindsALostConnectionTellsItAndEndsTheSession)
{
    Start();
    Main()->SimulateConnectionLoss();
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form->mmLogoff->trigger();
    EXPECT_EQ(Dialogs->Messages(), QStringList({LostMessage}));
    EXPECT_FALSE(Main()->Connected());
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue"}));
}

TEST_F(SessionCommandsTest, NewConnectionGivesTheTabItsOwnSessionAndClosingItAsksForThatTab)
{
    Start();
    TMyTabSheet* sheet = Form->Pages->Sheet(1);
    TLogonSeen seen;
    AnswerLogonWithKeys(*Dialogs, DemoLogonKeys(), {}, &seen);
    NewConnection();
    EXPECT_EQ(seen.Caption, "Query1 Logon");
    ASSERT_TRUE(sheet->TabSession && sheet->TabSession->Connected());
    EXPECT_EQ(Form->Pages->tabText(1), "Query1@embedded:demo");
    EXPECT_EQ(SessionTreeLines(),
              QStringList({"Transaction Queue", "  DEMO@embedded:demo", "  DEMO@embedded:demo"}));

    Sql(sheet->TabSession, "create table own (n number)");
    Sql(sheet->TabSession, "insert into own values (1)");
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Form->MyCloseAllPages(true);
    EXPECT_EQ(Dialogs->Messages(),
              QStringList({"Do you want to perform a commit for tab \"Query1@embedded:demo\" before to log off?"}));
    EXPECT_EQ(CommittedRows("own"), 0);
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
}

TEST_F(SessionCommandsTest, EndConnectionAsksForTheTabAndLeavesItOnTheMainSession)
{
    Start();
    TMyTabSheet* sheet = Form->Pages->Sheet(1);
    AnswerLogonWithKeys(*Dialogs, DemoLogonKeys());
    NewConnection();
    Sql(sheet->TabSession, "create table own (n number)");
    Sql(sheet->TabSession, "insert into own values (1)");

    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Form->mmEndConnection1->trigger();
    EXPECT_EQ(Dialogs->Messages(),
              QStringList({"Do you want to perform a commit for tab \"Query1@embedded:demo\" before to log off?"}));
    EXPECT_EQ(sheet->TabSession, nullptr);
    EXPECT_EQ(Form->Pages->tabText(1), "Query1");
    EXPECT_EQ(CommittedRows("own"), 1);
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));

    // A tab on the main session has no connection of its own to end.
    Dialogs->Clear();
    Form->mmEndConnection1->trigger();
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
    EXPECT_TRUE(Main()->Connected());
}

TEST_F(SessionCommandsTest, ANewConnectionThatIsCancelledLeavesTheTabOnTheMainSession)
{
    Start();
    AnswerLogonWithKeys(*Dialogs, {Press(Qt::Key_Escape)});
    NewConnection();
    EXPECT_EQ(Form->Pages->Sheet(1)->TabSession, nullptr);
    EXPECT_EQ(Form->Pages->tabText(1), "Query1");
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
}

// A run that leaves work open enables Commit and Rollback; Rollback ends the work.
TEST_F(SessionCommandsTest, CommitAndRollbackFollowTheOpenWork)
{
    Start();
    PrepareWork(false);
    EXPECT_FALSE(Form->tbCommit->isEnabled());
    TMyTabSheet* sheet = Form->Pages->Sheet(1);
    sheet->Editor->setText("insert into work values (2)");
    sheet->Queued = true;
    Mediator->EnqueueRun(sheet->TabId, -1, Main());
    Mediator->DispatchRun(Main(), -1);
    ASSERT_WITHIN(10000, !sheet->Running);
    EXPECT_TRUE(Form->tbCommit->isEnabled());
    EXPECT_TRUE(Form->Rollback1->isEnabled());
    Form->tbRollback->trigger();
    EXPECT_FALSE(Form->tbCommit->isEnabled());
    EXPECT_EQ(CommittedRows(Table), 1);
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
}
