// The "Objects" panel driven by keys and the mouse on the demo database: folders opened, the
// filter, Show DDL, Select Rows, a name dragged into the editor, the tree following DDL run from
// a tab, and an invalid unit compiled.
#include "app/RunFixture.h"

#include "browser/ObjectBrowser.h"

#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>

namespace {

class ObjectBrowserTest : public TRunTest
{
protected:
    TObjectBrowser* Browser() const { return Form->ObjectBrowser; }
    QTreeView* Tree() const { return Browser()->Tree(); }
    QAbstractItemModel* Model() const { return Tree()->model(); }

    // Ctrl+Shift+O, as the user opens the panel.
    void OpenPanel()
    {
        QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(Browser()->isVisible());
    }

    // The shown rows, indented two blanks a level, the expanded ones with their children.
    QStringList Lines(const QModelIndex& parent = {}, int level = 0) const
    {
        QStringList lines;
        for (int row = 0; row < Model()->rowCount(parent); ++row) {
            const QModelIndex index = Model()->index(row, 0, parent);
            lines << QString(level * 2, ' ') + index.data().toString();
            if (Tree()->isExpanded(index))
                lines << Lines(index, level + 1);
        }
        return lines;
    }
    QStringList Children(const QString& path) const
    {
        QStringList names;
        const QModelIndex parent = Find(path);
        for (int row = 0; row < Model()->rowCount(parent); ++row)
            names << Model()->index(row, 0, parent).data().toString();
        return names;
    }
    // A node by the captions on its way from the session, "/" between them; a folder's caption
    // is matched without its count.
    QModelIndex Find(const QString& path) const
    {
        QModelIndex at;
        for (const QString& caption : path.split('/')) {
            QModelIndex found;
            for (int row = 0; row < Model()->rowCount(at) && !found.isValid(); ++row) {
                const QModelIndex index = Model()->index(row, 0, at);
                const QString text = index.data().toString();
                if (text == caption || text.startsWith(caption + " ("))
                    found = index;
            }
            if (!found.isValid())
                return {};
            at = found;
        }
        return at;
    }
    void WaitForNode(const QString& path) const
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Find(path).isValid(); }, 10000)) << S(path) << "\n" << S(Lines().join('\n'));
    }
    void Click(const QModelIndex& index, Qt::MouseButton button = Qt::LeftButton)
    {
        Tree()->scrollTo(index);
        QTest::mouseClick(Tree()->viewport(), button, {}, Tree()->visualRect(index).center());
    }
    // Clicks the node and opens it with the Right key; waits for what it reads.
    void Open(const QString& path)
    {
        WaitForNode(path);
        Click(Find(path));
        QTest::keyClick(Tree(), Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex at = Find(path);
            return Tree()->isExpanded(at) && !Children(path).contains("Loading...");
        }, 10000)) << S(path);
    }
    // Right-clicks the node and clicks the item of its pop-up menu.
    void ChooseFromMenu(const QString& path, const QString& item)
    {
        WaitForNode(path); // a folder that DDL made read again may still be loading
        const QModelIndex index = Find(path);
        Tree()->scrollTo(index);
        const QPoint at = Tree()->visualRect(index).center();
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(Tree()->viewport(), &event);
        QMenu* menu = Browser()->findChild<QMenu*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
        QAction* action = nullptr;
        for (QAction* candidate : menu->actions())
            if (candidate->text() == item)
                action = candidate;
        ASSERT_NE(action, nullptr) << S(item);
        ASSERT_TRUE(action->isEnabled()) << S(item) << " on " << S(Tree()->currentIndex().data().toString()) << "\n"
                                         << S(Lines().join('\n'));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // The main window is active again once the menu has closed, so its shortcuts reach it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    TMyTabSheet* ActiveTab() const { return Form->Pages->ActiveSheet(); }
    void WaitForTabCount(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Pages->count() == count; }, 10000)) << Form->Pages->count();
    }
    void WaitForActiveRun()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ActiveTab()->Running && !ActiveTab()->Queued; }, 20000));
    }

    const QString Schema = "DEMO@embedded:demo/DEMO";
};

} // namespace

TEST_F(ObjectBrowserTest, FoldersOpenWithTheirCountsAndTheFilterNarrowsThem)
{
    Start();
    OpenPanel();
    EXPECT_TRUE(Browser()->FilterBox()->hasFocus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find(Schema + "/Tables").data().toString() == "Tables (5)"; }, 10000))
        << S(Lines().join('\n'));
    EXPECT_EQ(S(Find(Schema + "/Views").data().toString()), "Views (1)");
    EXPECT_EQ(S(Find(Schema + "/Procedures").data().toString()), "Procedures (0)");
    Open(Schema + "/Tables");
    EXPECT_EQ(Children(Schema + "/Tables"), QStringList({"BONUS", "DEPT", "EMP", "PLAN_TABLE", "SALGRADE"}));
    Open(Schema + "/Tables/EMP");
    EXPECT_EQ(Children(Schema + "/Tables/EMP"), QStringList({"Columns", "Constraints", "Indexes", "Triggers"}));
    Open(Schema + "/Tables/EMP/Columns");
    EXPECT_EQ(S(Children(Schema + "/Tables/EMP/Columns").mid(0, 2).join('|')), "EMPNO NUMBER(4) NOT NULL|ENAME VARCHAR2(10) NULL");
    Open(Schema + "/Tables/EMP/Constraints");
    EXPECT_EQ(Children(Schema + "/Tables/EMP/Constraints"),
              QStringList({"FK_DEPTNO FOREIGN KEY (DEPTNO) REFERENCES DEPT", "PK_EMP PRIMARY KEY (EMPNO)"}));
    Open(Schema + "/Tables/EMP/Indexes");
    EXPECT_EQ(Children(Schema + "/Tables/EMP/Indexes"), QStringList("PK_EMP UNIQUE (EMPNO)"));
    Open(Schema + "/Views");
    Open(Schema + "/Synonyms");

    // The filter: a prefix, then schema.prefix, in any case; Esc clears it.
    struct TCase
    {
        const char* Typed;
        QStringList Tables;
        QStringList Views;
    };
    const TCase cases[] = {
        {"de", {"DEPT"}, {"DEPT_STAFF"}},
        {"demo.e", {"EMP"}, {}},
        {"SAL", {"SALGRADE"}, {}},
        {"nobody.d", {}, {}},
        {"x", {}, {}},
    };
    for (const TCase& c : cases) {
        Browser()->FilterBox()->setFocus();
        QTest::keyClick(Browser()->FilterBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Browser()->FilterBox(), c.Typed);
        EXPECT_EQ(Children(Schema + "/Tables"), c.Tables) << c.Typed;
        EXPECT_EQ(Children(Schema + "/Views"), c.Views) << c.Typed;
    }
    QTest::keyClick(Browser()->FilterBox(), Qt::Key_Escape);
    EXPECT_TRUE(Browser()->FilterBox()->text().isEmpty());
    EXPECT_EQ(Children(Schema + "/Tables").size(), 5);
    // The folders stay open through the filtering, and so do a table filtered out and shown
    // again and its open parts, with what they had read.
    EXPECT_TRUE(Tree()->isExpanded(Find(Schema + "/Tables")));
    EXPECT_TRUE(Tree()->isExpanded(Find(Schema + "/Tables/EMP")));
    EXPECT_TRUE(Tree()->isExpanded(Find(Schema + "/Tables/EMP/Columns")));
    EXPECT_EQ(S(Children(Schema + "/Tables/EMP/Indexes").join('|')), "PK_EMP UNIQUE (EMPNO)");
    // One the user closed stays closed.
    Click(Find(Schema + "/Tables/EMP"));
    QTest::keyClick(Tree(), Qt::Key_Left);
    Browser()->FilterBox()->setFocus();
    QTest::keyClicks(Browser()->FilterBox(), "x");
    QTest::keyClick(Browser()->FilterBox(), Qt::Key_Escape);
    EXPECT_FALSE(Tree()->isExpanded(Find(Schema + "/Tables/EMP")));
    EXPECT_EQ(Children(Schema + "/Synonyms"), QStringList("STAFF"));
}

TEST_F(ObjectBrowserTest, ShowDdlOpensTheTablesDdlInANewTab)
{
    Start();
    Type("create index emp_ename on emp (ename)");
    Press(Qt::Key_F5);
    WaitForRun();
    OpenPanel();
    Open(Schema + "/Tables");
    Click(Find(Schema + "/Tables/EMP"));
    const int tabs = Form->Pages->count();
    QTest::keyClick(Tree(), Qt::Key_Return);
    WaitForTabCount(tabs + 1);
    EXPECT_EQ(S(ActiveTab()->Editor->text()),
              "CREATE TABLE \"DEMO\".\"EMP\" \n"
              "   (\t\"EMPNO\" NUMBER(4,0), \n"
              "\t\"ENAME\" VARCHAR2(10), \n"
              "\t\"JOB\" VARCHAR2(9), \n"
              "\t\"MGR\" NUMBER(4,0), \n"
              "\t\"HIREDATE\" DATE, \n"
              "\t\"SAL\" NUMBER(7,2), \n"
              "\t\"COMM\" NUMBER(7,2), \n"
              "\t\"DEPTNO\" NUMBER(2,0), \n"
              "\t CONSTRAINT \"PK_EMP\" PRIMARY KEY (\"EMPNO\")\n"
              "  USING INDEX  ENABLE, \n"
              "\t CONSTRAINT \"FK_DEPTNO\" FOREIGN KEY (\"DEPTNO\")\n"
              "\t  REFERENCES \"DEMO\".\"DEPT\" (\"DEPTNO\") ENABLE\n"
              "   );\n"
              "\n"
              "  CREATE INDEX \"DEMO\".\"EMP_ENAME\" ON \"DEMO\".\"EMP\" (\"ENAME\");\n");
}

TEST_F(ObjectBrowserTest, SelectRowsAndDescribeRunInANewTab)
{
    Start();
    OpenPanel();
    Open(Schema + "/Tables");
    int tabs = Form->Pages->count();
    ChooseFromMenu(Schema + "/Tables/DEPT", "Select Rows");
    WaitForTabCount(tabs + 1);
    WaitForActiveRun();
    EXPECT_EQ(S(ActiveTab()->Editor->text()), "select * from DEMO.DEPT");
    QAbstractItemModel* grid = ActiveTab()->GridFrame->dbgrid->model();
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(S(grid->index(1, 1).data().toString()), "ENGINEERING");

    tabs = Form->Pages->count();
    ChooseFromMenu(Schema + "/Tables/DEPT", "Describe");
    WaitForTabCount(tabs + 1);
    WaitForActiveRun();
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join('|'));
    grid = ActiveTab()->GridFrame->dbgrid->model();
    EXPECT_EQ(grid->rowCount(), 3);
}

TEST_F(ObjectBrowserTest, ANameDraggedOrInsertedLandsAtTheCaret)
{
    Start();
    Type("select * from ");
    OpenPanel();
    Open(Schema + "/Tables");
    // The drag carries what the tree gives for the node; dropping it on the editor inserts it.
    const QModelIndex emp = Find(Schema + "/Tables/EMP");
    std::unique_ptr<QMimeData> dragged(Model()->mimeData({emp}));
    ASSERT_TRUE(dragged);
    QWidget* target = Tab()->Editor->viewport();
    const QPoint end = Tab()->Editor->viewport()->rect().center();
    QDragEnterEvent enter(end, Qt::CopyAction, dragged.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(end, Qt::CopyAction, dragged.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(end, Qt::CopyAction, dragged.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from EMP");

    Tab()->Editor->setFocus();
    QTest::keyClick(Tab()->Editor, Qt::Key_End);
    QTest::keyClicks(Tab()->Editor, ", ");
    ChooseFromMenu(Schema + "/Tables/DEPT", "Insert Name");
    EXPECT_EQ(S(Tab()->Editor->text()), "select * from EMP, DEPT");
    ChooseFromMenu(Schema + "/Tables/BONUS", "Copy Name");
    EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "BONUS");
}

TEST_F(ObjectBrowserTest, DdlRunFromATabShowsInItsFolder)
{
    Start();
    OpenPanel();
    Open(Schema + "/Tables");
    Type("create table audit_log (id number)");
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(Schema + "/Tables").contains("AUDIT_LOG"); }, 10000))
        << S(Lines().join('\n'));
    EXPECT_EQ(S(Find(Schema + "/Tables").data().toString()), "Tables (6)");
    Type("drop table audit_log");
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(Schema + "/Tables").size() == 5; }, 10000));
    // Refresh reads a folder again on request.
    EXPECT_EQ(S(Find(Schema + "/Sequences").data().toString()), "Sequences (0)");
    WaitForDictionaryLoads();
    {
        TOracleQuery query;
        query.SetSession(Main());
        query.SetSQL("create sequence order_no");
        query.Execute();
    }
    ChooseFromMenu(Schema + "/Sequences", "Refresh");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(Schema + "/Sequences") == QStringList("ORDER_NO"); }, 10000));
}

// A type made in a tab shows in the Types folder, and Return on it opens its DDL.
TEST_F(ObjectBrowserTest, ATypeShowsInTheTypesFolderWithItsDdl)
{
    Start();
    OpenPanel();
    Open(Schema + "/Types");
    Type("create type point as object (x number, y number)");
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(Schema + "/Types") == QStringList("POINT"); }, 10000))
        << S(Lines().join('\n'));
    EXPECT_EQ(S(Find(Schema + "/Types").data().toString()), "Types (1)");
    Click(Find(Schema + "/Types/POINT"));
    const int tabs = Form->Pages->count();
    QTest::keyClick(Tree(), Qt::Key_Return);
    WaitForTabCount(tabs + 1);
    EXPECT_EQ(S(ActiveTab()->Editor->text()), "CREATE OR REPLACE TYPE \"DEMO\".\"POINT\" as object (x number, y number)\n/\n");
}

TEST_F(ObjectBrowserTest, AnInvalidUnitIsMarkedAndCompiled)
{
    Start();
    Type("create table stock (item number);\n"
         "create or replace procedure restock is\nbegin\n  update stock set item = item + 1;\nend;\n/\n"
         "drop table stock;\n");
    Press(Qt::Key_F6);
    WaitForRun();
    OpenPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find(Schema + "/Procedures").data().toString() == "Procedures (1)"; }, 10000));
    Open(Schema + "/Procedures");
    const QModelIndex restock = Find(Schema + "/Procedures/RESTOCK");
    ASSERT_TRUE(restock.isValid());
    EXPECT_FALSE(restock.data(Qt::DecorationRole).isNull()) << "an invalid unit carries the warning mark";
    EXPECT_EQ(S(restock.data(Qt::ToolTipRole).toString()), "RESTOCK is invalid");

    // Compiled while its table is missing: the errors are shown, the mark stays.
    int tabs = Form->Pages->count();
    ChooseFromMenu(Schema + "/Procedures/RESTOCK", "Compile");
    WaitForTabCount(tabs + 1);
    WaitForActiveRun();
    EXPECT_TRUE(ActiveTab()->OutputMemo->toPlainText().contains("Warning: Procedure altered with compilation errors."))
        << S(ActiveTab()->OutputMemo->toPlainText());
    EXPECT_TRUE(ActiveTab()->OutputMemo->toPlainText().contains("PL/SQL: ORA-00942: table or view does not exist"));

    Type("create table stock (item number)");
    Press(Qt::Key_F5);
    WaitForRun();
    Open(Schema + "/Procedures");
    tabs = Form->Pages->count();
    ChooseFromMenu(Schema + "/Procedures/RESTOCK", "Compile");
    WaitForTabCount(tabs + 1);
    WaitForActiveRun();
    EXPECT_TRUE(ActiveTab()->OutputMemo->toPlainText().contains("Procedure altered.\nNo errors."))
        << S(ActiveTab()->OutputMemo->toPlainText());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Find(Schema + "/Procedures/RESTOCK").isValid() && Find(Schema + "/Procedures/RESTOCK").data(Qt::ToolTipRole).isNull(); },
        10000));
}

TEST_F(ObjectBrowserTest, TheTreeFollowsNewAndEndedConnections)
{
    Start();
    OpenPanel();
    EXPECT_EQ(Children(QString()), QStringList("DEMO@embedded:demo"));
    AnswerLogonWithKeys(*Dialogs, {::Type("SCOTT"), ::Press(Qt::Key_Tab), ::Press(Qt::Key_Tab), ::Type("embedded:demo"),
                                   ::Press(Qt::Key_Return)});
    Form->mmNewConnection1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(QString()).size() == 2; }, 10000)) << S(Lines().join('\n'));
    EXPECT_EQ(S(Children(QString()).last()), "SCOTT@embedded:demo");
    // Its objects are read on its own session: the engine makes the logon user their owner.
    Open("SCOTT@embedded:demo/SCOTT/Tables");
    EXPECT_EQ(Children("SCOTT@embedded:demo/SCOTT/Tables").size(), 5);
    Form->mmEndConnection1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(QString()).size() == 1; }, 10000)) << S(Lines().join('\n'));
}

TEST_F(ObjectBrowserTest, ALargeFolderShowsItsFirstRowsAtOnceAndTheRestInSlicesWithTheFilterApplied)
{
    Start();
    // The last CREATE, run as a statement of its own, has the folder counts read again.
    Type("begin\n  for i in 1 .. 239 loop\n    execute immediate 'create sequence big_' || to_char(i, 'FM000');\n  end loop;\nend;\n/\n"
         "create sequence big_240;\n");
    Press(Qt::Key_F6);
    WaitForRun();
    OpenPanel();
    // Small slices, so that a folder of a few hundred rows takes several turns of the event loop.
    Browser()->Model()->SetSliceSizes(20, 40);
    QList<int> slices; // the folder's rows after each insertion of its objects
    QObject::connect(Model(), &QAbstractItemModel::rowsInserted, Browser(), [&](const QModelIndex& parent, int first, int last) {
        if (parent.data().toString().startsWith("Sequences") && Model()->index(first, 0, parent).data() != "Loading...")
            slices << last + 1;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find(Schema + "/Sequences").data().toString() == "Sequences (240)"; }, 10000))
        << S(Lines().join('\n'));
    Open(Schema + "/Sequences");
    ASSERT_FALSE(slices.isEmpty());
    EXPECT_EQ(slices.first(), 20) << "the first screenful comes at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Browser()->Model()->Slicing(); }, 10000));
    EXPECT_EQ(slices, QList<int>({20, 60, 100, 140, 180, 220, 240}));
    QStringList all;
    for (int i = 1; i <= 240; ++i)
        all << QStringLiteral("BIG_%1").arg(i, 3, 10, QChar('0'));
    EXPECT_EQ(Children(Schema + "/Sequences"), all);

    // Read again, and filtered while its slices arrive (slices of five rows now, so that the
    // menu's own turns of the event loop leave most of them to come): the rows shown match,
    // the count is the filter's, and the slices still to come bring the rest of the matching rows.
    Browser()->Model()->SetSliceSizes(20, 5);
    slices.clear();
    ChooseFromMenu(Schema + "/Sequences", "Refresh");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !slices.isEmpty(); }, 10000));
    ASSERT_TRUE(Browser()->Model()->Slicing());
    EXPECT_EQ(slices.first(), 20);
    const QStringList first = Children(Schema + "/Sequences");
    EXPECT_LT(first.size(), 240);
    EXPECT_EQ(first, all.mid(0, first.size()));
    Browser()->FilterBox()->setFocus();
    QTest::keyClicks(Browser()->FilterBox(), "big_1");
    ASSERT_TRUE(Browser()->Model()->Slicing());
    const QStringList shown = Children(Schema + "/Sequences");
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, all.mid(99, shown.size()));
    EXPECT_EQ(S(Find(Schema + "/Sequences").data().toString()), "Sequences (100 of 240)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Browser()->Model()->Slicing(); }, 10000));
    EXPECT_EQ(Children(Schema + "/Sequences"), all.mid(99, 100));
    QTest::keyClick(Browser()->FilterBox(), Qt::Key_Escape);
    EXPECT_EQ(Children(Schema + "/Sequences"), all);
    EXPECT_EQ(S(Find(Schema + "/Sequences").data().toString()), "Sequences (240)");
}
