// The File menu: saving, opening and starting projects, closing query tabs with their questions,
// the script output, printing, Logoff and Exit, each chosen from the menu as a user does.
#include "app/MenuFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
class FileMenuTest : public TMenuTest
{
protected:
    // Adds a query next to Query1 with Tree > Add Query and accepts its proposed name.
    void AddQuery()
    {
        Tree()->setFocus();
        Tree()->SelectNode(Query("Query1"));
        Key(Qt::Key_N, Qt::ControlModifier);
        Key(Qt::Key_Return);
    }
    QString QuestionFor(const QString& query) const
    {
        return "Do you want to save the query " + query + " to project?";
    }
    static QString FileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};
}

TEST_F(FileMenuTest, SaveAndSaveAsWriteTheProjectAndSaveIsOffUntilTheNextChange)
{
    Start();
    Type("select * from dept");
    const QString first = Dir.FilePath("first.opr");
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerFile(first);
    Editor()->setFocus();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(Dialogs->Messages(), QStringList({QuestionFor("Query1")}));
    EXPECT_EQ(Form->windowTitle(), "first.opr - Tarnwick");
    EXPECT_EQ(Query("Query1")->Data()->SqlText.value_or(QString()), "select * from dept");
    EXPECT_FALSE(Form->tbSave->isEnabled());
    EXPECT_FALSE(Choose(Form->Fi1, Form->mmSave)) << "nothing to save";

    const QString second = Dir.FilePath("second.opr");
    Dialogs->AnswerFile(second);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmSaveAs2));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(Form->windowTitle(), "second.opr - Tarnwick");
    EXPECT_EQ(Dialogs->Shown().last().Kind, "save");
}

TEST_F(FileMenuTest, OpenProjectStartsInTheProjectsFolderAndLoadsTheChosenFile)
{
    QDir(Dir.Path()).mkdir("Projects");
    Start();
    Type("select 42 from dual");
    const QString path = Dir.FilePath("Projects/kept.opr");
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerFile(path);
    Form->tbSave->trigger();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmNew));
    EXPECT_EQ(Form->windowTitle(), "Untitled.opr - Tarnwick");

    Dialogs->Clear();
    Dialogs->AnswerFile(path);
    Editor()->setFocus();
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Dialogs->Shown().size(), 1);
    const TShownDialog& open = Dialogs->Shown()[0];
    EXPECT_EQ(open.Kind, "open");
    EXPECT_EQ(open.File.Filter, "Tarnwick projects(*.opr)");
    EXPECT_EQ(open.File.DefaultSuffix, "opr");
    EXPECT_EQ(open.File.Directory, Dir.Path() + "Projects");
    EXPECT_EQ(Form->windowTitle(), "kept.opr - Tarnwick");
    EXPECT_EQ(Query("Query1")->Data()->SqlText.value_or(QString()), "select 42 from dual");
    EXPECT_EQ(Tree()->SelectedNode(), Tree()->Model()->FirstNode());
}

TEST_F(FileMenuTest, NewProjectWithNoToAllDiscardsTheTextsWithoutSavingTheProject)
{
    Start();
    Type("select 1 from dual");
    AddQuery();
    ASSERT_EQ(Form->Pages->count(), 3);
    Form->Pages->ActiveSheet()->Editor->insert("select 2 from dual");
    Dialogs->AnswerMessage(TMsgAnswer::NoToAll);
    Form->tbNew->trigger();
    ASSERT_EQ(Dialogs->Messages().size(), 1) << "one question, then no more, and no project question";
    EXPECT_EQ(Dialogs->Shown()[0].Buttons, TMsgButtons::YesNoCancelNoToAllYesToAll);
    EXPECT_EQ(Form->windowTitle(), "Untitled.opr - Tarnwick");
    EXPECT_EQ(Form->Pages->count(), 2);
    EXPECT_EQ(Form->Pages->currentIndex(), 1);
    EXPECT_EQ(Form->Pages->tabText(1), "Query1");
    EXPECT_EQ(Editor()->text(), "");
    EXPECT_FALSE(Form->Project->Modified);
    EXPECT_TRUE(QDir(Dir.Path()).entryList({"*.opr"}).isEmpty());
}

TEST_F(FileMenuTest, CloseQueryAsksForAChangedTabAndClosesAnUnchangedOneAtOnce)
{
    Start();
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseSheet));
    ASSERT_EQ(Form->Pages->count(), 1) << "the unchanged Query1 closed without a question";
    EXPECT_TRUE(Dialogs->Shown().isEmpty());

    Tree()->SelectNode(Query("Query1"));
    Tree()->setFocus();
    Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(Form->Pages->count(), 2);
    Type("select 3 from dual");
    Dialogs->AnswerMessage(TMsgAnswer::Cancel);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseSheet));
    EXPECT_EQ(Dialogs->Messages(), QStringList({QuestionFor("Query1")}));
    EXPECT_EQ(Dialogs->Shown()[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(Form->Pages->count(), 2) << "Cancel keeps the tab";

    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseSheet));
    EXPECT_EQ(Form->Pages->count(), 1);
    EXPECT_EQ(Query("Query1")->Data()->SqlText.value_or(QString()), "select 3 from dual");

    Form->Pages->setCurrentIndex(0);
    EXPECT_FALSE(Choose(Form->Fi1, Form->mmCloseSheet)) << "the preview is never closed";
}

TEST_F(FileMenuTest, CloseAllClosesTheIdleTabsAndRefusesToCloseARunningOne)
{
    Start();
    Type("begin dbms_lock.sleep(2); end;");
    Press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Tab()->Running; }, 5000));
    AddQuery();
    const QString added = Form->Pages->tabText(Form->Pages->currentIndex());
    Form->Pages->ActiveSheet()->Editor->insert("select 2 from dual");
    Dialogs->AnswerMessage(TMsgAnswer::No);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseAll));
    EXPECT_EQ(Dialogs->Messages(), QStringList({QuestionFor(added), "Query is running! Stop it to close."}));
    EXPECT_EQ(Form->Pages->count(), 2);
    EXPECT_TRUE(Form->Pages->Sheet(1)->Running);

    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Form->Pages->setCurrentIndex(1);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmCloseSheet));
    EXPECT_EQ(Dialogs->Messages().last(), "Query is running! Stop it to close.");
    EXPECT_TRUE(Choose(Form->mmRun, Form->mmStop));
    WaitForRun();
}

TEST_F(FileMenuTest, SaveScriptOutputWritesTheOutputPane)
{
    Start();
    EXPECT_FALSE(Choose(Form->Fi1, Form->mmSSOutput)) << "no script output yet";
    Type("prompt written to the file");
    Press(Qt::Key_F6);
    WaitForRun();
    const QString path = Dir.FilePath("output.txt");
    Dialogs->AnswerFile(path);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmSSOutput));
    EXPECT_TRUE(FileText(path).contains("written to the file"));
}

TEST_F(FileMenuTest, PrintItemsFollowTheTreeSelectionAndOpenTheirDialogs)
{
    Start();
    Tree()->SelectNode(Query("Query1"));
    Type("select 1 from dual");
    Dialogs->AnswerPrint(false);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmPrintSheet));
    Dialogs->AnswerForm([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmPrintPreview));
    Dialogs->AnswerPageSetup(false);
    EXPECT_TRUE(Choose(Form->Fi1, Form->PrinterSetup1));
    QStringList kinds;
    for (const TShownDialog& shown : Dialogs->Shown())
        kinds << shown.Kind;
    EXPECT_EQ(kinds, QStringList({"print", "form", "pagesetup"}));

    Tree()->SelectNode(Tree()->Model()->FirstNode());
    EXPECT_FALSE(Choose(Form->Fi1, Form->mmPrintSheet)) << "a group is selected";
}

TEST_F(FileMenuTest, LogoffWithAutoCommitCommitsWithoutAsking)
{
    ProgramSettings.AutoCommit = true;
    Start();
    Main()->SetAutoCommit(false); // the row stays open work until the logoff
    Sql(Main(), "create table logoff_work (n number)");
    Sql(Main(), "insert into logoff_work values (1)");
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmLogoff));
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
    EXPECT_FALSE(Main()->Connected());
    EXPECT_EQ(CommittedRows("logoff_work"), 1);
    EXPECT_FALSE(Choose(Form->Fi1, Form->mmLogoff)) << "no session to end";
}

TEST_F(FileMenuTest, ExitClosesTheWindowWhenNothingIsLeftToAsk)
{
    Start();
    EXPECT_TRUE(Choose(Form->Fi1, Form->Exit1));
    EXPECT_TRUE(Form->CanClose);
    EXPECT_FALSE(Form->isVisible());
}

// A project file that cannot be read is reported and never overwritten: the project becomes
// untitled, so Save asks where to write.
TEST_F(FileMenuTest, ADamagedProjectIsNeverOverwrittenBySave)
{
    Start();
    Type("select 42 from dual");
    const QString path = Dir.FilePath("damaged.opr");
    Dialogs->AnswerMessage(TMsgAnswer::Yes);
    Dialogs->AnswerFile(path);
    Form->tbSave->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray damaged = file.readAll().left(int(file.size() / 2));
    ASSERT_TRUE(file.resize(damaged.size()));
    file.close();

    Dialogs->Clear();
    Dialogs->AnswerFile(path);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmOpen));
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_EQ(Dialogs->Shown()[1].Icon, TMsgIcon::Error) << "the reading error is told";
    EXPECT_EQ(Form->windowTitle(), "Untitled.opr - Tarnwick");

    AddQuery();
    Dialogs->AnswerFile(QString()); // the user cancels the save dialog
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmSave));
    EXPECT_EQ(Dialogs->Shown().last().Kind, "save");
    QFile reread(path);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll(), damaged);
}

// A print that fails (Print in the preview with no printer chosen) leaves no printer behind in
// a state that refuses the next print: File > Print Query to a PDF file then prints.
TEST_F(FileMenuTest, AFailedPrintDoesNotBlockTheNextOne)
{
    Start();
    Type("select 1 from dual");
    Dialogs->AnswerForm([](QDialog& preview) {
        preview.show();
        for (QAction* action : preview.findChildren<QAction*>())
            if (action->text() == "Print")
                action->trigger();
        return int(QDialog::Rejected);
    });
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmPrintPreview));
    EXPECT_EQ(Dialogs->Messages(), QStringList({"The document could not be printed."}));

    QTemporaryDir output;
    const QString pdf = output.filePath("query.pdf");
    Dialogs->AnswerPrintToFile(pdf);
    EXPECT_TRUE(Choose(Form->Fi1, Form->mmPrintSheet));
    EXPECT_EQ(Dialogs->Messages().size(), 1) << S(Dialogs->Messages().join(" | "));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}
