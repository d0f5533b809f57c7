// The run queue of the session tree: one statement per session, later requests waiting under
// the session's node and started by the queue timer, withdrawn, renamed and dropped with their
// session. Tabs are marked queued the way the run commands do before they place a request.
#include "app/RunFixture.h"

#include "project/Tree.h"
#include "support/WaitFor.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QDir>
#include <QTimer>

namespace {
class RunQueueTest : public TSessionTest
{
protected:
    void SetUp() override
    {
        TSessionTest::SetUp();
        Start();
        Mediator->AddQuery(false); // Query2 in a tab of its own
        Form->QueryTree->EndEditing();
        First = Form->Pages->Sheet(1);
        Second = Form->Pages->Sheet(2);
        ASSERT_TRUE(First && Second);
    }

    void TearDown() override
    {
        WaitUntilIdle();
        TSessionTest::TearDown();
    }

    // What a run command does after marking the tab queued.
    void Request(TMyTabSheet* sheet, const QString& sql)
    {
        sheet->Editor->setText(sql);
        sheet->Queued = true;
        TOracleSession* session = sheet->TabSession ? sheet->TabSession : Main();
        const int key = sheet->TabSession ? sheet->TabId : -1;
        Mediator->EnqueueRun(sheet->TabId, key, session);
        Mediator->DispatchRun(session, key);
    }

    int RequestImage(const TMyTabSheet* sheet) const
    {
        const TSQueueItem* request = Form->SessionTree->FindRequestNode(sheet->TabId);
        return request ? request->Node.ImageIndex : -1;
    }

    void WaitUntilIdle()
    {
        if (!Form)
            return;
        for (int page = 1; page < Form->Pages->count(); ++page) {
            const TMyTabSheet* sheet = Form->Pages->Sheet(page);
            ASSERT_WITHIN(10000, !sheet->Running && !sheet->Queued) << "page " << page;
        }
    }

    TMyTabSheet* First = nullptr;
    TMyTabSheet* Second = nullptr;
};

const QString LongBlock = "begin dbms_lock.sleep(0.6); end;";
}

TEST_F(RunQueueTest, TwoTabsOnTheMainSessionRunOneAfterTheOther)
{
    Request(First, LongBlock);
    EXPECT_TRUE(First->Running);
    EXPECT_FALSE(First->Queued);
    EXPECT_EQ(First->ImageIndex, 1);
    EXPECT_EQ(RequestImage(First), sqiExecuting);

    Request(Second, "select count(*) from emp");
    EXPECT_TRUE(Second->Queued);
    EXPECT_FALSE(Second->Running);
    EXPECT_EQ(RequestImage(Second), sqiWaiting);
    EXPECT_TRUE(Mediator->QueueTimer->isActive());
    EXPECT_EQ(SessionTreeLines(),
              QStringList({"Transaction Queue", "  DEMO@embedded:demo", "    Query1", "    Query2"}));

    ASSERT_WITHIN(10000, Second->Running || !Second->Queued);
    EXPECT_FALSE(First->Running);
    WaitUntilIdle();
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
    ASSERT_WITHIN(2000, !Mediator->QueueTimer->isActive());
    EXPECT_FALSE(Form->SessionTree->SessionNodes().first()->Node.Busy);
}

TEST_F(RunQueueTest, StoppingAWaitingRequestLeavesTheExecutingOneRunning)
{
    Request(First, LongBlock);
    Request(Second, "select 1 from dual");
    Mediator->DequeueRun(Second->TabId, false);
    Second->Queued = false;
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo", "    Query1"}));
    EXPECT_TRUE(Form->SessionTree->SessionNodes().first()->Node.Busy);
    EXPECT_TRUE(First->Running);
}

TEST_F(RunQueueTest, RenamingAQueryRenamesItsWaitingRequest)
{
    Request(First, LongBlock);
    Request(Second, "select 1 from dual");
    TQueryNode* node = Form->QueryTree->FindNodeByTabId(Second->TabId);
    Form->QueryTree->Model()->setData(Form->QueryTree->Model()->IndexOf(node), "Totals", Qt::EditRole);
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo", "    Query1", "    Totals"}));
}

TEST_F(RunQueueTest, ATabWithItsOwnConnectionRunsBesideTheMainSession)
{
    Form->Pages->setCurrentIndex(2);
    AnswerLogonWithKeys(*Dialogs, DemoLogonKeys());
    Form->mmNewConnection1->trigger();
    ASSERT_TRUE(Second->TabSession && Second->TabSession->Connected());
    EXPECT_EQ(Form->Pages->tabText(2), "Query2@embedded:demo");

    Request(First, LongBlock);
    Request(Second, "select 1 from dual");
    EXPECT_TRUE(Second->Running || !Second->Queued) << "its own session is free";
    EXPECT_EQ(SessionTreeLines().mid(0, 2), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
    EXPECT_EQ(Form->SessionTree->SessionNodes().size(), 2);
    EXPECT_EQ(Form->SessionTree->SessionNodes().last()->Node.TabId, Second->TabId);
}

TEST_F(RunQueueTest, LoggingOffRemovesTheSessionWithItsRequests)
{
    // A request waits on a session that is not dispatched yet.
    Second->Queued = true;
    Mediator->EnqueueRun(Second->TabId, -1, Main());
    EXPECT_EQ(SessionTreeLines().size(), 3);
    Second->Queued = false;
    Form->mmLogoff->trigger();
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue"}));
    EXPECT_FALSE(Main()->Connected());
}

TEST_F(RunQueueTest, ARequestOfAClosedTabIsDroppedInsteadOfStarted)
{
    Request(First, LongBlock);
    Request(Second, "select 1 from dual");
    Mediator->CloseTab(2);
    WaitUntilIdle();
    ASSERT_WITHIN(5000, !Mediator->QueueTimer->isActive());
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue", "  DEMO@embedded:demo"}));
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
}

TEST_F(RunQueueTest, ALostSessionAtDispatchStartsNothingAndSaysNothing)
{
    Main()->SimulateConnectionLoss();
    Request(First, "select 1 from dual");
    EXPECT_FALSE(First->Queued);
    EXPECT_FALSE(First->Running);
    EXPECT_EQ(SessionTreeLines(), QStringList({"Transaction Queue"}));
    EXPECT_FALSE(Form->tbRunC->isEnabled());
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
}

// The session tree cuts a caption to 255 characters; the queue must still find the session of
// a long user@database (a database path of 280 characters here) and run what F5 asks for.
TEST_F(TRunTest, ASessionWithACaptionLongerThanTheTreeKeepsRunsGoing)
{
    const QString folder = Dir.FilePath(QString(120, 'a') + "/" + QString(120, 'b'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString database = folder + "/long.db";
    ASSERT_GT(("DEMO@" + database).size(), 255);
    Start({::Type("DEMO"), ::Press(Qt::Key_Tab), ::Type("pw"), ::Press(Qt::Key_Tab), ::Type(database),
           ::Press(Qt::Key_Return)});
    ASSERT_TRUE(Main()->Connected());
    EXPECT_EQ(SessionTreeLines().last(), "  " + ("DEMO@" + database).left(255));

    for (const QString& sql : {"select 1 from dual", "select 2 from dual"}) {
        Type(sql);
        Press(Qt::Key_F5);
        WaitForRun();
        EXPECT_EQ(Column(0), QStringList(sql.mid(7, 1)));
    }
    EXPECT_EQ(SessionTreeLines().size(), 2) << "no request is left behind";
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
}

// Every paint asks the trees for their images; an icon made afresh each time would put new
// copies into the pixmap cache at every repaint, so the window's memory grew with each logon.
TEST_F(RunQueueTest, TheTreesHandOutTheSameImageAtEveryPaint)
{
    Request(First, LongBlock);
    Request(Second, "select 1 from dual");
    const auto sameIconTwice = [](const QVariant& first, const QVariant& second) {
        return !first.value<QIcon>().isNull() && first.value<QIcon>().cacheKey() == second.value<QIcon>().cacheKey();
    };
    QList<QTreeWidgetItem*> sessionItems = {Form->SessionTree->Root()};
    for (int i = 0; i < sessionItems.size(); ++i) {
        QTreeWidgetItem* item = sessionItems[i];
        EXPECT_TRUE(sameIconTwice(item->data(0, Qt::DecorationRole), item->data(0, Qt::DecorationRole))) << S(item->text(0));
        for (int child = 0; child < item->childCount(); ++child)
            sessionItems.append(item->child(child));
    }
    EXPECT_EQ(sessionItems.size(), 4);
    TQueryTreeModel* nodes = Form->QueryTree->Model();
    for (TQueryNode* node = nodes->FirstNode(); node; node = TQueryTreeModel::NextNode(node)) {
        const QModelIndex index = nodes->IndexOf(node);
        EXPECT_TRUE(sameIconTwice(nodes->data(index, Qt::DecorationRole), nodes->data(index, Qt::DecorationRole)))
            << S(node->Data()->Name);
    }
}
