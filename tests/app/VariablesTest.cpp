// "&" substitution variables as a user meets them: the first run of a statement that uses one
// opens the bind variables panel instead of running, the value typed there is used by the next
// run, DEFINE lines feed the panel, and Clear All empties it.
#include "app/RunFixture.h"

#include "oracle/OracleScript.h"
#include "workspace/BindFrame.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

class VariablesTest : public TRunTest
{
protected:
    QTableWidget* List() const { return Tab()->BindFrame->vleBindList; }
    QStringList PanelLines() const
    {
        QStringList lines;
        for (int row = 0; row < List()->rowCount(); ++row)
            lines << List()->item(row, 0)->text() + "=" + List()->item(row, 1)->text();
        return lines;
    }
    void TypeValue(int row, const QString& text)
    {
        const QRect cell = List()->visualRect(List()->model()->index(row, 1));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(List(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

TEST_F(VariablesTest, TheFirstRunOpensThePanelAndTheNextUsesTheTypedValue)
{
    Start();
    Type("select ename from emp where deptno = &dept and &dept > 0");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_TRUE(Tab()->BindPanel->isVisible());
    EXPECT_EQ(S(PanelLines().join("|")), "dept=");
    EXPECT_EQ(Grid()->rowCount(), 0);
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));

    TypeValue(0, "10");
    Tab()->Editor->setFocus();
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    EXPECT_EQ(S(Column(0).join(",")), "HARGREAVE,MARSH,ESPOSITO,FAIRLIE");
    EXPECT_EQ(S(PanelLines().join("|")), "dept=10");

    // A run without variables closes the panel.
    Type("select 1 from dual");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_FALSE(Tab()->BindPanel->isVisible());
}

TEST_F(VariablesTest, ADefineAboveTheStatementFillsThePanelBeforeTheStatementRuns)
{
    Start();
    Type("define dept = 20\nselect count(*) from emp where deptno = &dept;\n");
    PutCaret(2);
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_TRUE(Tab()->BindPanel->isVisible());
    EXPECT_EQ(S(PanelLines().join("|")), "dept=20");

    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(Column(0).join(",")), "5");
}

TEST_F(VariablesTest, ClearAllEmptiesEveryValueAndKeepsTheNames)
{
    Start();
    Type("select &a + &b from dual -- &notme");
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(PanelLines().join("|")), "a=|b=");
    TypeValue(0, "1");
    TypeValue(1, "2");
    Tab()->Editor->setFocus();
    Press(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(S(PanelLines().join("|")), "a=1|b=2");

    QTest::mouseClick(Tab()->BindFrame->btnClearAll, Qt::LeftButton);
    EXPECT_EQ(S(PanelLines().join("|")), "a=|b=");
    EXPECT_EQ(S(Tab()->Script->GetVariable("a")), "");
}

}

// The panel opens on the first value with the names in view, not scrolled to the right.
TEST_F(VariablesTest, ThePanelOpensWithTheNamesInView)
{
    Start();
    Type("select * from &dept");
    Press(Qt::Key_F5);
    WaitForRun();
    ASSERT_TRUE(List()->isVisible());
    QTest::qWait(50);
    EXPECT_EQ(List()->horizontalScrollBar()->value(), 0);
    EXPECT_GE(List()->visualRect(List()->model()->index(0, 0)).left(), 0);
    EXPECT_EQ(List()->currentColumn(), 1);
}
