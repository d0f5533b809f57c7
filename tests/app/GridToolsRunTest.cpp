// The result grid's tools on rows of the embedded database, as a user reaches them: the filter
// row and the selection figures after F5, the copy forms from the Edit menu, Copy as INSERT
// after a Run For Update, and Pin Result from the grid's pop-up menu.
#include "app/MenuFixture.h"

#include "workspace/FindReplaceDialog.h"

#include "execution/GridSortModel.h"
#include "support/WaitFor.h"
#include "widgets/FilterHeader.h"
#include "widgets/StatusHeader.h"
#include "workspace/PinnedResult.h"

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {

class GridToolsRunTest : public TMenuTest
{
protected:
    void RunQuery(const QString& text, int key = Qt::Key_F5)
    {
        Type(text);
        Press(key);
        WaitForRun();
    }
    void TypeFilter(int column, const QString& text)
    {
        QLineEdit* box = Tab()->GridFrame->FilterHeader->Box(column);
        QSignalSpy paused(Tab()->GridFrame->FilterHeader, &TFilterHeader::FilterChanged);
        box->setFocus();
        QTest::keyClicks(box, text);
        ASSERT_WITHIN(5000, paused.count() > 0); // the pause after the last key, however busy the machine
        ASSERT_WITHIN(5000, !Tab()->GridFrame->SortModel()->Filtering());
    }
    // Right-clicks a cell of the grid and clicks the item of the pop-up menu.
    void ChooseGridPopupItem(int row, int column, QAction* item)
    {
        QMenu* menu = Tab()->GridFrame->GridPopupMenu;
        QTimer::singleShot(0, [menu, item] {
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) {
                ADD_FAILURE() << "the pop-up menu did not open";
                return;
            }
            ASSERT_TRUE(item->isEnabled());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
        const QPoint at = View()->visualRect(Grid()->index(row, column)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, View()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(View()->viewport(), &event);
        ReturnToTheWindow();
    }
    // Edit > Copy Grid Selection > the item with this caption.
    bool ChooseCopyForm(const QString& caption)
    {
        OpenMenu(Form->Edit2);
        QAction* submenu = Form->mmCopyGridAs->menuAction();
        if (!submenu->isEnabled()) {
            CloseMenu(Form->Edit2);
            return false;
        }
        QTest::mouseClick(Form->Edit2, Qt::LeftButton, {}, Form->Edit2->actionGeometry(submenu).center());
        for (QAction* item : Form->mmCopyGridAs->actions())
            if (item->text() == caption) {
                const bool chosen = ClickItem(Form->mmCopyGridAs, item);
                Form->Edit2->hide();
                ReturnToTheWindow();
                return chosen;
            }
        ADD_FAILURE() << "no item " << S(caption);
        return false;
    }
};

TEST_F(GridToolsRunTest, FilterFiguresAndCopyFormsWorkOnTheRowsOfARun)
{
    Start();
    RunQuery("select empno, ename, sal, hiredate from emp where deptno = 10 order by empno");
    ASSERT_EQ(Grid()->rowCount(), 4);
    EXPECT_FALSE(ChooseCopyForm("Copy as CSV")); // nothing selected yet

    TypeFilter(2, ">3000");
    EXPECT_EQ(S(Column(1).join(",")), "HARGREAVE,MARSH");
    TypeFilter(3, "2013-06-05");
    EXPECT_EQ(S(Column(1).join(",")), "MARSH");
    QTest::keyClick(Tab()->GridFrame->FilterHeader->Box(3), Qt::Key_A, Qt::ControlModifier);
    TypeFilter(3, "2011-01-01..2014-12-31");
    EXPECT_EQ(S(Column(1).join(",")), "HARGREAVE,MARSH");

    ClickCell(0, 2);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      View()->visualRect(Grid()->index(1, 2)).center());
    EXPECT_EQ(S(Tab()->GridFrame->SelectionFigures->text()),
              "Count: 2  Sum: 9475.5  Avg: 4737.75  Min: 3275.5  Max: 6200");

    ClickCell(0, 0);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      View()->visualRect(Grid()->index(1, 1)).center());
    ASSERT_TRUE(ChooseCopyForm("Copy as Markdown table"));
    EXPECT_EQ(S(QGuiApplication::clipboard()->text()),
              "| EMPNO | ENAME |\r\n| ---: | --- |\r\n| 7101 | HARGREAVE |\r\n| 7258 | MARSH |\r\n");
    ASSERT_TRUE(ChooseCopyForm("Copy with Headers"));
    EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "EMPNO\tENAME\r\n7101\tHARGREAVE\r\n7258\tMARSH");
}

// An edit, Reject, Delete and Insert change the cells the selection holds while the selection
// stays put: the figures follow at once, not only when the selection next changes.
TEST_F(GridToolsRunTest, SelectionFiguresFollowEditsAndRowsOfARunForUpdate)
{
    Start();
    Sql(Main(), "create table marks (id number(3), score number)");
    for (int id = 1; id <= 4; ++id)
        Sql(Main(), QString("insert into marks values (%1, %2)").arg(id).arg(id * 10));
    Sql(Main(), "commit");
    RunQuery("select id, score from marks order by id", Qt::Key_F7);
    ASSERT_EQ(Grid()->rowCount(), 4) << S(Dialogs->Messages().join("|"));
    const QLabel* figures = Tab()->GridFrame->SelectionFigures;

    ClickCell(3, 1);
    QTest::keyClick(View(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(View(), Qt::Key_Up, Qt::ShiftModifier); // scores 20 to 40, the current cell on 20
    ASSERT_EQ(S(figures->text()), "Count: 3  Sum: 90  Avg: 30  Min: 20  Max: 40");

    TypeIntoCurrentCell("50");
    EXPECT_EQ(S(figures->text()), "Count: 3  Sum: 120  Avg: 40  Min: 30  Max: 50");
    TypeIntoCurrentCell("");
    EXPECT_EQ(S(figures->text()), "Count: 2  Sum: 70  Avg: 35  Min: 30  Max: 40");
    ClickButton(Tab()->NavFrame->Cancel);
    EXPECT_EQ(S(figures->text()), "Count: 3  Sum: 90  Avg: 30  Min: 20  Max: 40");

    ClickButton(Tab()->NavFrame->Delete); // the current row, 20, goes from the grid and the table
    ASSERT_TRUE(Dialogs->Messages().isEmpty()) << S(Dialogs->Messages().join("|"));
    EXPECT_EQ(S(Column(1).join(",")), "10,30,40");
    EXPECT_EQ(S(figures->text()), "Count: 2  Sum: 70  Avg: 35  Min: 30  Max: 40");

    ClickButton(Tab()->NavFrame->Insert); // an empty row, its cell selected
    EXPECT_EQ(S(figures->text()), "Count: 0");
    TypeIntoCurrentCell("60");
    EXPECT_EQ(S(figures->text()), "Count: 1  Sum: 60  Avg: 60  Min: 60  Max: 60");
}

// Figures of 38-digit numbers are wider than the window: the bottom line's own sections keep
// their room and show their texts whole, and the figures take the rest, cut at the frame's edge.
TEST_F(GridToolsRunTest, LongSelectionFiguresLeaveTheBottomLineItsSections)
{
    Start();
    RunQuery("select 12345678901234567890123456789012345678 n from dual connect by level <= 3");
    ASSERT_EQ(Grid()->rowCount(), 3);
    ClickCell(0, 0);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      View()->visualRect(Grid()->index(2, 0)).center());
    TFrame_grid* frame = Tab()->GridFrame;
    const QLabel* figures = frame->SelectionFigures;
    const std::string expected = "Count: 3  Sum: 37037036703703703670370370367037037034  "
                                 "Avg: 12345678901234567890123456789012345678  "
                                 "Min: 12345678901234567890123456789012345678  "
                                 "Max: 12345678901234567890123456789012345678";
    ASSERT_EQ(S(figures->text()), expected);
    EXPECT_EQ(S(figures->toolTip()), expected);
    QCoreApplication::processEvents(); // the bottom line is laid out again for the new text
    ASSERT_GT(figures->fontMetrics().horizontalAdvance(figures->text()), figures->contentsRect().width())
        << "the figures fit: nothing to squeeze";

    const QRect bar = frame->GridBar->geometry();
    for (const QLabel* section : frame->GridBar->findChildren<QLabel*>()) {
        const QRect shown = section->geometry();
        EXPECT_LE(shown.right(), frame->GridBar->contentsRect().right()) << S(section->text());
        EXPECT_LE(section->fontMetrics().horizontalAdvance(section->text()), section->contentsRect().width())
            << S(section->text());
    }
    EXPECT_EQ(figures->geometry().left(), bar.right() + 1);
    EXPECT_EQ(figures->geometry().right(), frame->width() - 1);
}

TEST_F(GridToolsRunTest, CopyAsInsertAfterRunForUpdateFillsItsTable)
{
    Start();
    RunQuery("select deptno, dname, loc from dept where deptno = 40", Qt::Key_F7);
    ASSERT_EQ(Grid()->rowCount(), 1);
    ClickCell(0, 0);
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(ChooseCopyForm("Copy as INSERT Statements"));
    EXPECT_EQ(S(QGuiApplication::clipboard()->text()), "INSERT INTO dept (DEPTNO, DNAME, LOC) VALUES (40, 'SUPPORT', 'NORWICH');\r\n");
}

TEST_F(GridToolsRunTest, PinResultKeepsTheRowsInATabThatTheNextRunDoesNotReplace)
{
    Start();
    RunQuery("select dname from dept order by deptno");
    ChooseGridPopupItem(0, 0, Tab()->GridFrame->grPinResult);
    auto* dock = Form->findChild<QDockWidget*>("PinnedResultsDock");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    auto* tabs = qobject_cast<QTabWidget*>(dock->widget());
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_TRUE(QRegularExpression("^Query1 result \\d\\d:\\d\\d:\\d\\d$").match(tabs->tabText(0)).hasMatch())
        << S(tabs->tabText(0));
    EXPECT_EQ(Grid()->rowCount(), 0); // the tab's grid starts afresh

    RunQuery("select loc from dept order by deptno");
    auto* pinned = qobject_cast<TPinnedResult*>(tabs->widget(0));
    ASSERT_NE(pinned, nullptr);
    QAbstractItemModel* kept = pinned->Frame()->dbgrid->model();
    ASSERT_EQ(kept->rowCount(), 4);
    EXPECT_EQ(S(kept->index(3, 0).data().toString()), "SUPPORT");
    EXPECT_EQ(S(Column(0).join(",")), "LEEDS,BRISTOL,YORK,NORWICH"); // both side by side
    EXPECT_FALSE(pinned->Frame()->GridCloseQuery1->isVisible());

    QWidget* close = tabs->tabBar()->tabButton(0, QTabBar::RightSide);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center()); // its tab's close button
    EXPECT_EQ(tabs->count(), 0);
    EXPECT_FALSE(dock->isVisible());
}


// Edit > Find and Find Next chosen from the menu search the grid when it has the focus, as
// Ctrl+F and F3 do there; from the editor they still open the editor's find dialog.
TEST_F(GridToolsRunTest, FindFromTheEditMenuSearchesTheGridThatHasTheFocus)
{
    Start();
    RunQuery("select empno, ename from emp where deptno = 10 order by empno");
    ASSERT_EQ(Grid()->rowCount(), 4);
    TFrame_grid* grid = Tab()->GridFrame;
    ClickCell(0, 0);
    ASSERT_TRUE(Choose(Form->Edit2, Form->Find1));
    EXPECT_TRUE(grid->FindBar->isVisible());
    EXPECT_FALSE(Form->LSFindDialogW->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), grid->FindBox);
    QTest::keyClicks(grid->FindBox, "ar");
    QTest::keyClick(grid->FindBox, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->currentIndex() == Grid()->index(0, 1); }, 2000)); // HARGREAVE
    ClickCell(0, 1);
    ASSERT_TRUE(Choose(Form->Edit2, Form->FindNext1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return View()->currentIndex() == Grid()->index(1, 1); }, 2000)); // MARSH
    EXPECT_FALSE(Form->LSFindDialogW->isVisible());

    Tab()->Editor->setFocus();
    ASSERT_TRUE(Choose(Form->Edit2, Form->Find1));
    EXPECT_TRUE(Form->LSFindDialogW->isVisible());
    Form->LSFindDialogW->close();
}

// A column of one-letter values still has a filter box in which a typed number can be read.
TEST_F(GridToolsRunTest, AFilterBoxOfANarrowColumnShowsWhatIsTyped)
{
    Start();
    RunQuery("select 'x' f, ename from emp order by empno");
    QLineEdit* box = Tab()->GridFrame->FilterHeader->Box(0);
    box->setFocus();
    QTest::keyClicks(box, "12345");
    QTest::keyClick(box, Qt::Key_Home);
    const auto caret = [box] { return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(); };
    const int start = caret();
    QTest::keyClick(box, Qt::Key_End);
    // Text that does not fit scrolls, and the caret at its end moves less than the text is wide.
    EXPECT_EQ(caret() - start, box->fontMetrics().horizontalAdvance("12345"));
}


// A filter typed while the rows are still coming keeps its "N of M rows shown" when the run
// ends; the run's own count comes back when the filter is cleared.
TEST_F(GridToolsRunTest, AFilterTypedDuringTheFetchKeepsItsCountWhenTheRunEnds)
{
    Start();
    Type("select level n from dual connect by level <= 1000000");
    Press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Grid()->rowCount() > 0; }, 20000));
    QLineEdit* box = Tab()->GridFrame->FilterHeader->Box(0);
    QSignalSpy paused(Tab()->GridFrame->FilterHeader, &TFilterHeader::FilterChanged);
    box->setFocus();
    QTest::keyClicks(box, "=77");
    ASSERT_WITHIN(5000, paused.count() > 0); // the pause after the last key
    EXPECT_TRUE(Tab()->Running); // the filter came while rows were still fetched
    WaitForRun();
    ASSERT_WITHIN(10000, !Tab()->GridFrame->SortModel()->Filtering());
    EXPECT_EQ(Grid()->rowCount(), 1);
    EXPECT_EQ(S(Status(0)), "1 of 1000000 rows shown");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    ASSERT_EQ_WITHIN(10000, Grid()->rowCount(), 1000000);
    EXPECT_EQ(S(Status(0)), "1000000 rows selected");
}

}
