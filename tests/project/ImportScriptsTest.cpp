#include "coordinator/WorkspaceFixture.h"
#include "project/ImportScriptFiles.h"
#include "project/ImportScripts.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

namespace {
class ImportScriptsTest : public TWorkspaceTest
{
protected:
    enum class TSource { Files, Directory };
    enum class TDestination { Append, NewProject };

    // Opens the dialog, picks source and destination with clicks and presses Import; the file or
    // folder dialog is answered by queueAnswers. True when the dialog is still open afterwards.
    bool RunImport(TSource source, TDestination destination, const std::function<void()>& queueAnswers)
    {
        TImportScripts dialog(Form.get(), Mediator);
        bool stillOpen = false;
        Dialogs->AnswerForm([&](QDialog&) {
            dialog.show();
            QTest::mouseClick(source == TSource::Files ? dialog.rbImportFiles : dialog.rbImportDirectory,
                              Qt::LeftButton);
            QTest::mouseClick(destination == TDestination::Append ? dialog.rbAppend : dialog.rbNewProject,
                              Qt::LeftButton);
            QTest::mouseClick(dialog.Button1, Qt::LeftButton);
            stillOpen = dialog.isVisible();
            return dialog.result();
        });
        queueAnswers();
        ::Dialogs().Execute(dialog);
        return stillOpen;
    }

    QString Write(const QString& relativePath, const QByteArray& bytes) const
    {
        const QString path = Scripts.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The tree as "name[children]" text, e.g. "Empty project[Query1]".
    static QString Shape(const TQueryNode* node)
    {
        QStringList children;
        for (int row = 0; row < node->ChildCount(); ++row) {
            const TQueryNode* child = node->Child(row);
            children.append(child->HasChildren() ? child->Data()->Name + "[" + Shape(child) + "]"
                                                 : child->Data()->Name);
        }
        return children.join(", ");
    }

    QString TreeShape() const { return Shape(Root()); }

    // Levels below node down to its deepest descendant, node included.
    static int Levels(const TQueryNode* node)
    {
        int below = 0;
        for (int row = 0; row < node->ChildCount(); ++row)
            below = std::max(below, Levels(node->Child(row)));
        return below + 1;
    }

    // Clicks Cancel in the import's progress window once it shows the folder.
    static void CancelWhenShowing(const QString& folder)
    {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [folder, poll] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                if (progress && progress->isVisible() && progress->labelText().startsWith(folder + "\n")) {
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                    *poll = nullptr;
                    return;
                }
            }
            QTimer::singleShot(0, *poll);
        };
        QTimer::singleShot(0, *poll);
    }

    QTemporaryDir Scripts;
};
}

TEST(ImportScriptFilesTest, QueryNamesAndScriptExtensions)
{
    struct TCase { const char* File; const char* Name; bool Script; };
    for (const TCase& c : {TCase{"a.sql", "a", true}, TCase{"b.TXT", "b", true}, TCase{"q.SqL", "q", true},
                           TCase{"x.sql.sql", "x", true}, TCase{"report.v2.sql", "report.v2", true},
                           TCase{"notes.doc", "notes", false}, TCase{"README", "", false},
                           TCase{".sql", "", true}, TCase{"script.sqlx", "script", false}}) {
        EXPECT_EQ(ScriptQueryName(c.File), c.Name) << c.File;
        EXPECT_EQ(IsScriptFileName(c.File), c.Script) << c.File;
    }
}

TEST_F(ImportScriptsTest, FilesAreAppendedAtTheTopLevelLastFileFirst)
{
    const QString a = Write("a.sql", "select 'café' from dual");         // UTF-8
    const QString b = Write("b.txt", QByteArray("select '\xe9t\xe9' from dual")); // Windows-1252
    const bool open = RunImport(TSource::Files, TDestination::Append, [&] { Dialogs->AnswerFiles({a, b}); });

    EXPECT_FALSE(open);
    EXPECT_EQ(TreeShape(), "Empty project[Query1], b, a");
    EXPECT_EQ(Node({"a"})->Data()->SqlText, "select 'café' from dual");
    EXPECT_EQ(Node({"b"})->Data()->SqlText, "select 'été' from dual");
    EXPECT_EQ(Node({"a"})->Data()->TabId, 0);
    EXPECT_TRUE(Project()->Modified);
    EXPECT_TRUE(Form->tbSave->isEnabled()); // the controls follow the import
    const TShownDialog& fileDialog = Dialogs->Shown().last();
    EXPECT_EQ(fileDialog.File.Filter, "SQL scripts(*.sql);;All files(*)");
}

TEST_F(ImportScriptsTest, AZeroByteEndsTheQueryText)
{
    const QString path = Write("z.sql", QByteArray("select 1 from dual;\0garbage", 28));
    RunImport(TSource::Files, TDestination::Append, [&] { Dialogs->AnswerFiles({path}); });
    EXPECT_EQ(Node({"z"})->Data()->SqlText, "select 1 from dual;");
}

TEST_F(ImportScriptsTest, FilesIntoANewProjectBecomeChildrenOfTheStarterGroup)
{
    const QString a = Write("a.sql", "select 1 from dual");
    const QString b = Write("b.sql", "select 2 from dual");
    const bool open = RunImport(TSource::Files, TDestination::NewProject, [&] { Dialogs->AnswerFiles({a, b}); });

    EXPECT_FALSE(open);
    EXPECT_EQ(TreeShape(), "Empty project[b, a]");
    EXPECT_TRUE(Tree()->IsNodeExpanded(Node({"Empty project"})));
    EXPECT_EQ(Pages()->count(), 1); // the starter query's tab went with it
    EXPECT_TRUE(Project()->Modified);
    EXPECT_EQ(Project()->FileName, "Untitled.opr");
}

TEST_F(ImportScriptsTest, FilesIntoATreeOfOneNodeLandInsideIt)
{
    Tree()->Model()->DeleteNode(Node({"Empty project", "Query1"}));
    const QString a = Write("a.sql", "select 1 from dual");
    RunImport(TSource::Files, TDestination::Append, [&] { Dialogs->AnswerFiles({a}); });
    EXPECT_EQ(TreeShape(), "Empty project[a]");

    // A lone query with text keeps it: the text moves into a first child before the files.
    Tree()->Model()->Clear();
    auto data = std::make_unique<TBasicNodeData>("Lone", 1);
    data->SqlText = "select 'kept' from dual";
    Tree()->Model()->AddNode(nullptr, std::move(data));
    RunImport(TSource::Files, TDestination::Append, [&] { Dialogs->AnswerFiles({a}); });
    EXPECT_EQ(TreeShape(), "Lone[Lone, a]");
    EXPECT_EQ(Node({"Lone", "Lone"})->Data()->SqlText, "select 'kept' from dual");
}

TEST_F(ImportScriptsTest, DirectoryMirrorsSubfoldersAndTakesOnlyScripts)
{
    QDir(Scripts.path()).mkpath("lib/empty");
    Write("lib/sub/q.SQL", "select 'q' from dual");
    Write("lib/sub/notes.doc", "not a script");
    Write("lib/top.txt", "select 'top' from dual");
    Write("lib/.hidden.sql", "select 'hidden' from dual");
    // A link back to the imported folder, a pipe and a dangling link named like scripts.
    ASSERT_TRUE(QFile::link(Scripts.filePath("lib"), Scripts.filePath("lib/sub/loop")));
    ASSERT_EQ(mkfifo(Scripts.filePath("lib/pipe.sql").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Scripts.filePath("gone.sql"), Scripts.filePath("lib/dangling.sql")));
    ProgramSettings.DefaultProjectDir = Scripts.path();

    const bool open = RunImport(TSource::Directory, TDestination::Append,
                                [&] { Dialogs->AnswerFolder(Scripts.filePath("lib")); });

    EXPECT_FALSE(open);
    EXPECT_EQ(Dialogs->Shown().last().File.Directory, Scripts.path()); // the chooser starts there
    EXPECT_EQ(TreeShape(), "Empty project[Query1], lib[.hidden, empty, sub[q], top]");
    EXPECT_FALSE(Node({"lib", "empty"})->HasChildren());
    EXPECT_FALSE(Node({"lib", "empty"})->Data()->SqlText.has_value());
    EXPECT_EQ(Node({"lib", "sub", "q"})->Data()->SqlText, "select 'q' from dual");
    EXPECT_TRUE(Tree()->IsNodeExpanded(Node({"lib"})));
    EXPECT_TRUE(Project()->Modified);
}

TEST_F(ImportScriptsTest, DirectoryIntoANewProjectIsTheOnlyTopLevelNode)
{
    Write("lib/a.sql", "select 1 from dual");
    RunImport(TSource::Directory, TDestination::NewProject, [&] { Dialogs->AnswerFolder(Scripts.filePath("lib")); });
    EXPECT_EQ(TreeShape(), "lib[a]");
    EXPECT_TRUE(Project()->Modified);
}

TEST_F(ImportScriptsTest, CancelledChoicesLeaveTheDialogOpenAndTheTreeAsItWas)
{
    EXPECT_TRUE(RunImport(TSource::Directory, TDestination::NewProject, [&] { Dialogs->AnswerFolder(""); }));
    EXPECT_TRUE(RunImport(TSource::Files, TDestination::Append, [&] { Dialogs->AnswerFiles({}); }));
    EXPECT_EQ(TreeShape(), "Empty project[Query1]");
    EXPECT_FALSE(Project()->Modified);
}

TEST_F(ImportScriptsTest, NewProjectCancelledByTheUserImportsAndDeletesNothing)
{
    Type(Pages()->Sheet(1), "select 'typed' from dual");
    const QString a = Write("a.sql", "select 1 from dual");
    const bool open = RunImport(TSource::Files, TDestination::NewProject, [&] {
        Dialogs->AnswerFiles({a});
        Dialogs->AnswerMessage(TMsgAnswer::Cancel); // the save question of the modified query
    });

    EXPECT_TRUE(open);
    EXPECT_EQ(Dialogs->Messages(), QStringList{"Do you want to save the query Query1 to project?"});
    EXPECT_EQ(TreeShape(), "Empty project[Query1]");
    EXPECT_EQ(Pages()->Sheet(1)->Editor->text(), "select 'typed' from dual");
}

TEST_F(ImportScriptsTest, AFileThatCannotBeReadEndsTheImportKeepingWhatCameBefore)
{
    const QString a = Write("a.sql", "select 1 from dual");
    const QString c = Write("c.sql", "select 3 from dual");
    const QString missing = Scripts.filePath("missing.sql");
    const bool open = RunImport(TSource::Files, TDestination::Append, [&] {
        Dialogs->AnswerFiles({a, missing, c});
        Dialogs->AnswerMessage(TMsgAnswer::Ok);
    });

    EXPECT_TRUE(open);
    ASSERT_EQ(Dialogs->Messages().size(), 1);
    EXPECT_TRUE(Dialogs->Messages()[0].startsWith("Cannot open file " + missing + ". ")) << Dialogs->Messages()[0].toStdString();
    EXPECT_EQ(Dialogs->Shown().last().Icon, TMsgIcon::Error);
    EXPECT_EQ(TreeShape(), "Empty project[Query1], c");
    EXPECT_TRUE(Project()->Modified);
}

// Two links in every folder to the next one would import each folder again and again; each real
// folder is taken once.
TEST_F(ImportScriptsTest, FoldersReachedThroughSeveralLinksAreImportedOnce)
{
    const int levels = 12;
    for (int level = 0; level < levels; ++level) {
        const QString folder = "lib/d" + QString::number(level);
        Write(folder + "/q" + QString::number(level) + ".sql", "select 1 from dual");
        if (level + 1 < levels) {
            const QString next = Scripts.filePath("lib/d" + QString::number(level + 1));
            QDir().mkpath(next);
            ASSERT_TRUE(QFile::link(next, Scripts.filePath(folder + "/first")));
            ASSERT_TRUE(QFile::link(next, Scripts.filePath(folder + "/second")));
        }
    }
    RunImport(TSource::Directory, TDestination::Append, [&] { Dialogs->AnswerFolder(Scripts.filePath("lib")); });

    int queries = 0;
    for (TQueryNode* node = Node({"lib"}); node; node = TQueryTreeModel::NextNode(node))
        queries += node->Data()->SqlText.has_value();
    EXPECT_EQ(queries, levels);
    EXPECT_TRUE(TreeShape().startsWith("Empty project[Query1], lib[d0[first[first[first[")) << TreeShape().toStdString();
    EXPECT_EQ(Node({"lib"})->ChildCount(), 1) << "d1 and the others came through the first links";
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
}

TEST_F(ImportScriptsTest, CancelInTheProgressWindowStopsTheImport)
{
    for (const QString name : {"a", "b", "c"})
        Write("lib/" + name + "/" + name + ".sql", "select 1 from dual");
    CancelWhenShowing(Scripts.filePath("lib/b"));
    const bool open = RunImport(TSource::Directory, TDestination::Append,
                                [&] { Dialogs->AnswerFolder(Scripts.filePath("lib")); });

    EXPECT_FALSE(open);
    EXPECT_EQ(TreeShape(), "Empty project[Query1], lib[a[a], b]");
    EXPECT_TRUE(Project()->Modified);
    EXPECT_TRUE(Dialogs->Messages().isEmpty());
}

// The project file's reader takes 200 levels; an import of a deeper folder tree stops there and
// says so, and the project it makes saves and opens again.
TEST_F(ImportScriptsTest, AFolderTreeDeeperThanTheProjectFileHoldsIsCutAtTheLimit)
{
    QString chain = "lib";
    for (int level = 0; level < 210; ++level)
        chain += "/d";
    Write(chain + "/deep.sql", "select 1 from dual");
    Write("lib/top.sql", "select 2 from dual");
    const QString lastTaken = Scripts.filePath("lib" + QString("/d").repeated(MaxNodeDepth - 1));
    RunImport(TSource::Directory, TDestination::NewProject, [&] {
        Dialogs->AnswerFolder(Scripts.filePath("lib"));
        Dialogs->AnswerMessage(TMsgAnswer::Ok);
    });

    EXPECT_EQ(Dialogs->Messages(), QStringList("The query tree holds at most 200 levels. The content of " +
                                               lastTaken + " was not imported."));
    EXPECT_EQ(Dialogs->Shown().last().Icon, TMsgIcon::Warning);
    ASSERT_TRUE(Node({"lib", "top"}));
    EXPECT_EQ(Levels(Node({"lib"})), MaxNodeDepth);

    const QString path = Dir.FilePath("deep.opr");
    Dialogs->AnswerFile(path);
    Form->mmSaveAs2->trigger();
    Form->mmNew->trigger();
    EXPECT_FALSE(Node({"lib"}));
    Dialogs->AnswerFile(path);
    Form->mmOpen->trigger();
    EXPECT_EQ(Dialogs->Messages().size(), 1) << Dialogs->Messages().join("|").toStdString();
    ASSERT_TRUE(Node({"lib"}));
    EXPECT_EQ(Levels(Node({"lib"})), MaxNodeDepth);
}

// The file and folder choosers never start in a folder that is not there: the projects' folder
// when it exists, else the home folder, and after an import the folder imported from.
TEST_F(ImportScriptsTest, TheChoosersStartInAFolderThatExists)
{
    ProgramSettings.DefaultProjectDir = Scripts.filePath("Projects"); // never made
    Write("lib/a.sql", "select 'a' from dual");

    RunImport(TSource::Files, TDestination::Append, [&] { Dialogs->AnswerFiles({Scripts.filePath("lib/a.sql")}); });
    EXPECT_EQ(Dialogs->Shown().last().Kind, "open");
    EXPECT_EQ(Dialogs->Shown().last().File.Directory, QDir::homePath());

    RunImport(TSource::Directory, TDestination::Append, [&] { Dialogs->AnswerFolder(""); });
    EXPECT_EQ(Dialogs->Shown().last().Kind, "folder");
    EXPECT_EQ(Dialogs->Shown().last().File.Directory, Scripts.filePath("lib"));
}
