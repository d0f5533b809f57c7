// The result grid's tools as a user drives them: the filter row, Ctrl+F, the figures of the
// selection, the copy forms, and hiding and moving columns from the header; and the pure pieces
// behind them (filter texts, decimal figures, clipboard texts).
#include "execution/FrameGrid.h"
#include "execution/GridCopyText.h"
#include "execution/GridFilter.h"
#include "execution/GridList.h"
#include "execution/GridSortModel.h"
#include "execution/SelectionSummary.h"
#include "execution/UserDataSource.h"
#include "support/HeaderMenu.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"
#include "widgets/FilterHeader.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

TOracleValue Day(int y, int m, int d, QTime time = QTime(0, 0)) { return TOracleValue(QDate(y, m, d), time); }

TEST(GridFilterTest, FilterTextsKeepTheCellsTheyDescribe)
{
    const TOracleValue noon = Day(2024, 3, 1, QTime(12, 0));
    const struct
    {
        const char* Text;
        TColumnType Type;
        TOracleValue Value;
        bool Kept;
    } cases[] = {
        {"mit", TColumnType::String, "SMITH", true},
        {"MIT", TColumnType::String, "smith", true},
        {"<10", TColumnType::String, "<10 kg", true}, // a text cell looks for the text as typed
        {"<10", TColumnType::String, "10 kg", false},
        {"<7500", TColumnType::String, qint64(7499), true}, // whole numbers come in such columns
        {"7400..7500", TColumnType::String, qint64(7501), false},
        {"a..b", TColumnType::String, "a..b", true},
        {"x", TColumnType::String, TOracleValue(), false},
        {"80", TColumnType::Double, 800.0, true}, // plain text in a number column: contains
        {"=800", TColumnType::Double, qint64(800), true},
        {"=800", TColumnType::Double, 800.5, false},
        {"<1000", TColumnType::Double, 999.99, true},
        {"<1000", TColumnType::Double, 1000.0, false},
        {"<=1000", TColumnType::Double, qint64(1000), true},
        {">1000", TColumnType::Double, qint64(1000), false},
        {">= 1000", TColumnType::Double, qint64(1000), true},
        {"<>5", TColumnType::Double, qint64(5), false},
        {"<>5", TColumnType::Double, qint64(6), true},
        {"1000..2000", TColumnType::Double, qint64(2000), true},
        {"1000..2000", TColumnType::Double, 2000.5, false},
        {"-1.5..0", TColumnType::Double, -1.5, true},
        {"=0.1", TColumnType::Double, TOracleValue::FromNumberText("0.1"), true},
        {"=12345678901234567890123456789", TColumnType::Double,
         TOracleValue::FromNumberText("12345678901234567890123456789"), true},
        {"<1000", TColumnType::Double, TOracleValue(), false},
        {"=2024-03-01", TColumnType::Date, noon, true}, // a day holds its times
        {"=2024-03-01", TColumnType::Date, Day(2024, 3, 2), false},
        {"=2024-03-01 12:00:00", TColumnType::Date, noon, true},
        {"=2024-03-01 12:00:00", TColumnType::Date, Day(2024, 3, 1), false},
        {">2024-03-01", TColumnType::Date, noon, false},
        {">2024-03-01", TColumnType::Date, Day(2024, 3, 2), true},
        {"<2024-03-01", TColumnType::Date, Day(2024, 2, 29, QTime(23, 59, 59)), true},
        {"<=2024-03-01", TColumnType::Date, noon, true},
        {"2024-01-01..2024-03-01", TColumnType::Date, noon, true},
        {"2024-01-01..2024-03-01", TColumnType::Date, Day(2023, 12, 31), false},
        {"<>2024-03-01", TColumnType::Date, noon, false},
    };
    for (const auto& c : cases) {
        const TColumnFilter filter = ParseColumnFilter(c.Text, c.Type);
        EXPECT_TRUE(filter.Error.isEmpty()) << c.Text;
        EXPECT_EQ(filter.Matches(c.Value), c.Kept) << c.Text << " on " << S(c.Value.ToString());
    }
    // A comparison that cannot be read filters nothing and says why.
    for (const auto& [text, type] : {std::pair {"<abc", TColumnType::Double}, std::pair {"1..x", TColumnType::Double},
                                     std::pair {">2024-13-01", TColumnType::Date}}) {
        const TColumnFilter filter = ParseColumnFilter(text, type);
        EXPECT_EQ(filter.Kind, TColumnFilter::None) << text;
        EXPECT_FALSE(filter.Error.isEmpty()) << text;
    }
    EXPECT_EQ(ParseColumnFilter("  ", TColumnType::String).Kind, TColumnFilter::None);
}

TEST(SelectionSummaryTest, FiguresAreExactDecimalsOverTheNumbersAndCountEveryValue)
{
    TSelectionSummary summary;
    for (const TOracleValue& value : {TOracleValue(0.1), TOracleValue(0.2), TOracleValue(qint64(-3)),
                                      TOracleValue("text"), TOracleValue(), TOracleValue(Day(2024, 1, 1))})
        summary.Add(value);
    EXPECT_EQ(summary.Count(), 5); // every cell with a value; the empty one is not counted
    EXPECT_EQ(summary.NumberCount(), 3);
    EXPECT_EQ(S(summary.Sum()), "-2.7"); // not -2.6999999999999997
    EXPECT_EQ(S(summary.Average()), "-0.9");
    EXPECT_EQ(S(summary.Min()), "-3");
    EXPECT_EQ(S(summary.Max()), "0.2");
    EXPECT_EQ(S(summary.Text()), "Count: 5  Sum: -2.7  Avg: -0.9  Min: -3  Max: 0.2");

    TSelectionSummary large;
    large.Add(TOracleValue::FromNumberText("99999999999999999999999999999.5"));
    large.Add(TOracleValue::FromNumberText("0.5"));
    large.Add(qint64(1));
    EXPECT_EQ(S(large.Sum()), "100000000000000000000000000001");
    EXPECT_EQ(S(large.Average()), "33333333333333333333333333333.6666666667"); // NUMBER's 20 base-100 digits
    EXPECT_EQ(S(large.Min()), "0.5");

    TSelectionSummary words;
    words.Add("a");
    EXPECT_EQ(S(words.Text()), "Count: 1");
}

TGridExportTable SmallTable()
{
    TGridExportTable table;
    table.Names = {"ID", "NAME", "HIRED"};
    table.Types = {TColumnType::Double, TColumnType::String, TColumnType::Date};
    static const std::vector<std::vector<TOracleValue>> rows = {
        {qint64(1), "O'Brien, \"Pat\"", Day(2024, 3, 1)},
        {2.5, TOracleValue(), TOracleValue()},
        {qint64(3), "a|b\nc", Day(2024, 3, 1, QTime(8, 30))},
    };
    table.RowCount = int(rows.size());
    table.Value = [](int row, int column) { return rows[size_t(row)][size_t(column)]; };
    return table;
}

TEST(GridCopyTextTest, EachFormQuotesWhatItsReaderNeeds)
{
    const TGridExportTable table = SmallTable();
    EXPECT_EQ(S(CopyWithHeadersText(table)), "ID\tNAME\tHIRED\r\n1\tO'Brien, \"Pat\"\t2024-03-01\r\n2.5\t\t\r\n"
                                             "3\ta|b\nc\t2024-03-01 08:30:00");
    EXPECT_EQ(S(CopyAsCsvText(table)), "ID,NAME,HIRED\r\n1,\"O'Brien, \"\"Pat\"\"\",2024-03-01\r\n2.5,,\r\n"
                                       "3,\"a|b\nc\",2024-03-01 08:30:00\r\n");
    EXPECT_EQ(S(CopyAsMarkdownText(table)), "| ID | NAME | HIRED |\r\n| ---: | --- | --- |\r\n"
                                            "| 1 | O'Brien, \"Pat\" | 2024-03-01 |\r\n| 2.5 |  |  |\r\n"
                                            "| 3 | a\\|b<br>c | 2024-03-01 08:30:00 |\r\n");
    const QString inserts = CopyAsInsertText(table, "SCOTT.EMP");
    const QStringList lines = inserts.split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(S(lines[0]), "INSERT INTO SCOTT.EMP (ID, NAME, HIRED) VALUES (1, 'O''Brien, \"Pat\"', "
                           "to_date('01.03.2024 00:00:00','DD.MM.YYYY HH24:MI:SS'));");
    EXPECT_TRUE(lines[1].startsWith("INSERT INTO SCOTT.EMP (ID, NAME, HIRED) VALUES (to_number('2,5'")) << S(lines[1]);
    EXPECT_TRUE(lines[1].endsWith(", NULL, NULL);")) << S(lines[1]);
    EXPECT_TRUE(lines[3].isEmpty());

    const struct { const char* Typed; const char* Name; } names[] = {
        {"emp", "EMP"},
        {" scott.emp ", "SCOTT.EMP"},
        {"\"Mixed\".emp", "\"Mixed\".EMP"},
        {"my table", "\"my table\""},
        {"x\"; drop table emp; --", "\"x\"\"; drop table emp; --\""},
        {"order", "\"ORDER\""},
        {"", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(S(InsertTableName(n.Typed)), n.Name) << n.Typed;
}

class GridToolsTest : public testing::Test
{
protected:
    void Fill()
    {
        Source.AddColumn("EMPNO", TColumnType::Double);
        Source.AddColumn("ENAME", TColumnType::String);
        Source.AddColumn("SAL", TColumnType::Double);
        Source.AddColumn("HIREDATE", TColumnType::Date);
        const struct { qint64 Empno; const char* Name; TOracleValue Sal; TOracleValue Hired; } rows[] = {
            {7369, "SMITH", 800.1, Day(1980, 12, 17)},
            {7499, "ALLEN", 1600.2, Day(1981, 2, 20)},
            {7521, "WARD", TOracleValue(), Day(1981, 2, 22, QTime(13, 5, 9))},
            {7566, "JONES", 2975.3, Day(1981, 4, 2)},
            {7654, "MARTIN", 1250.0, TOracleValue()},
        };
        std::vector<ResultRow> fetched;
        for (const auto& r : rows) {
            const TOracleValue values[] = {TOracleValue(r.Empno), TOracleValue(r.Name), r.Sal, r.Hired};
            fetched.emplace_back(4, values);
        }
        Source.AppendFetchedRows(fetched);
        Frame.EndFetch();
        Frame.resize(900, 400);
        Frame.show();
        Frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame));
    }
    QTableView* View() const { return Frame.dbgrid; }
    // The grid's current cell and a cell, as row and column of the view, for comparisons that
    // print readably.
    using TCell = std::pair<int, int>;
    TCell CurrentCell() const { return {View()->currentIndex().row(), View()->currentIndex().column()}; }
    static TCell Cell(int viewRow, int column) { return {viewRow, column}; }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < View()->model()->rowCount(); ++row)
            texts << View()->model()->index(row, column).data().toString();
        return texts;
    }
    void ClickCell(int viewRow, int column, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = View()->visualRect(View()->model()->index(viewRow, column));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    // Types into a column's filter box and waits until the grid shows what it keeps.
    void TypeFilter(int column, const QString& text)
    {
        QLineEdit* box = Frame.FilterHeader->Box(column);
        QSignalSpy paused(Frame.FilterHeader, &TFilterHeader::FilterChanged);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, text);
        ASSERT_WITHIN(5000, paused.count() > 0); // the pause after the last key, however busy the machine
        ASSERT_WITHIN(5000, !Frame.SortModel()->Filtering());
    }
    void ChooseHeaderItem(int column, const QString& path)
    {
        ChooseHeaderMenuItem(View()->horizontalHeader(), column, path);
    }

    TScriptedDialogsScope Dialogs;
    TGridList Store;
    TUserDataSource Source {&Store};
    TFrame_grid Frame {&Source};
};

TEST_F(GridToolsTest, FilterRowKeepsMatchingRowsWithTheSortAndShowsAllWhenCleared)
{
    Fill();
    TypeFilter(2, ">1000");
    EXPECT_EQ(S(Column(1).join(",")), "ALLEN,JONES,MARTIN");
    EXPECT_EQ(S(Frame.StatusText(0)), "3 of 5 rows shown");
    TypeFilter(1, "n"); // filters of two columns keep rows passing both
    EXPECT_EQ(S(Column(1).join(",")), "ALLEN,JONES,MARTIN");
    TypeFilter(1, "en");
    EXPECT_EQ(S(Column(1).join(",")), "ALLEN");
    TypeFilter(1, "");
    TypeFilter(2, "");
    TypeFilter(3, "1981-02-20..1981-02-22"); // the whole last day, 13:05 included
    EXPECT_EQ(S(Column(1).join(",")), "ALLEN,WARD");
    TypeFilter(2, "<2000"); // an empty salary passes no comparison
    EXPECT_EQ(S(Column(1).join(",")), "ALLEN");

    // A sort reorders the rows kept; clearing the filter shows every row in that order.
    TypeFilter(3, "");
    TypeFilter(2, "");
    TypeFilter(2, ">=1250");
    QHeaderView* header = View()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, header->viewport()->height() / 2));
    EXPECT_EQ(S(Column(2).join(",")), "1250,1600.2,2975.3");
    TypeFilter(2, "");
    EXPECT_EQ(S(Column(2).join(",")), "800.1,1250,1600.2,2975.3,");
    EXPECT_EQ(View()->verticalHeader()->count(), 5);

    // A comparison that is no number filters nothing and the box says why.
    TypeFilter(2, "<abc");
    EXPECT_EQ(View()->model()->rowCount(), 5);
    EXPECT_FALSE(Frame.FilterHeader->Box(2)->toolTip().isEmpty());
}

TEST_F(GridToolsTest, FilterOfALargeResultRunsInStepsAndRowsFetchedMeanwhileAreTested)
{
    constexpr int Rows = 1000000; // enough that testing every row takes more than one step
    Source.AddColumn("N", TColumnType::Double);
    Source.AddColumn("NAME", TColumnType::String);
    std::vector<ResultRow> fetched;
    for (int i = 0; i < Rows; ++i) {
        const TOracleValue values[] = {TOracleValue(qint64(i)), TOracleValue(QString("row %1").arg(i))};
        fetched.emplace_back(2, values);
    }
    Source.AppendFetchedRows(fetched);
    Frame.resize(600, 300);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();

    QTest::keyClicks(Frame.FilterHeader->Box(1), "7");
    ASSERT_WITHIN(5000, Frame.SortModel()->Filtering());
    EXPECT_EQ(View()->model()->rowCount(), Rows); // the old rows show until every row was tested
    ticks = 0;
    ASSERT_WITHIN(20000, !Frame.SortModel()->Filtering());
    EXPECT_GT(ticks, 0);
    int expected = 0;
    for (int i = 0; i < Rows; ++i)
        expected += QString::number(i).contains('7') ? 1 : 0;
    ASSERT_EQ(View()->model()->rowCount(), expected);

    // Rows still arriving from the fetch are tested as they come.
    std::vector<ResultRow> more;
    for (const char* name : {"late 7", "late 8"}) {
        const TOracleValue values[] = {TOracleValue(qint64(-1)), TOracleValue(name)};
        more.emplace_back(2, values);
    }
    EXPECT_EQ(S(Frame.StatusText(0)), S(QString("%1 of %2 rows shown").arg(expected).arg(Rows)));
    Source.AppendFetchedRows(more);
    ASSERT_EQ(View()->model()->rowCount(), expected + 1);
    EXPECT_EQ(S(View()->model()->index(expected, 1).data().toString()), "late 7");
    EXPECT_EQ(S(Frame.StatusText(0)), S(QString("%1 of %2 rows shown").arg(expected + 1).arg(Rows + 2)));
}

TEST_F(GridToolsTest, CtrlFFindsTheNextCellContainingTheTextAndWraps)
{
    Fill();
    ClickCell(0, 0);
    QTest::keyClick(View(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Frame.FindBar->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), Frame.FindBox);
    QTest::keyClicks(Frame.FindBox, "n");
    QTest::keyClick(Frame.FindBox, Qt::Key_Return);
    ASSERT_EQ_WITHIN(5000, CurrentCell(), Cell(1, 1)); // ALLEN, after the current cell
    QTest::keyClick(Frame.FindBox, Qt::Key_F3);
    ASSERT_EQ_WITHIN(5000, CurrentCell(), Cell(3, 1)); // JONES
    QTest::keyClick(Frame.FindBox, Qt::Key_F3);
    ASSERT_EQ_WITHIN(5000, CurrentCell(), Cell(4, 1)); // MARTIN
    QTest::keyClick(Frame.FindBox, Qt::Key_F3);
    ASSERT_EQ_WITHIN(5000, CurrentCell(), Cell(1, 1)); // round again

    QTest::keyClick(Frame.FindBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Frame.FindBox, "1981-04");
    QTest::keyClick(Frame.FindBox, Qt::Key_Return);
    ASSERT_EQ_WITHIN(5000, CurrentCell(), Cell(3, 3));
    QTest::keyClick(Frame.FindBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Frame.FindBox, "nobody");
    QTest::keyClick(Frame.FindBox, Qt::Key_Return);
    ASSERT_EQ_WITHIN(5000, S(Frame.FindResult->text()), "Not found");
    EXPECT_EQ(CurrentCell(), Cell(3, 3));
    QTest::keyClick(Frame.FindBox, Qt::Key_Escape);
    EXPECT_FALSE(Frame.FindBar->isVisible());
}

TEST_F(GridToolsTest, SelectionFiguresFollowTheSelection)
{
    Fill();
    const int narrowest = Frame.minimumSizeHint().width();
    ClickCell(0, 2);
    EXPECT_EQ(S(Frame.SelectionFigures->text()), "Count: 1  Sum: 800.1  Avg: 800.1  Min: 800.1  Max: 800.1");
    ClickCell(3, 2, Qt::ShiftModifier); // three salaries and an empty cell
    EXPECT_EQ(S(Frame.SelectionFigures->text()), "Count: 3  Sum: 5375.6  Avg: 1791.866666666667  Min: 800.1  Max: 2975.3");
    ClickCell(4, 1, Qt::ControlModifier); // a name counts, adds nothing
    EXPECT_EQ(S(Frame.SelectionFigures->text()), "Count: 4  Sum: 5375.6  Avg: 1791.866666666667  Min: 800.1  Max: 2975.3");
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    // Five numbers and four salaries; the dates count but add nothing.
    const std::string all = "Count: 18  Sum: 44234.6  Avg: 4914.955555555556  Min: 800.1  Max: 7654";
    ASSERT_EQ_WITHIN(5000, S(Frame.SelectionFigures->text()), all);
    // Long figures are cut at the frame's edge (and shown whole as the tip) rather than widening
    // the frame and with it the window.
    EXPECT_EQ(Frame.minimumSizeHint().width(), narrowest);
    EXPECT_EQ(S(Frame.SelectionFigures->toolTip()), all);
}

TEST_F(GridToolsTest, CopyFormsTakeTheSelectedCellsInTheColumnsShown)
{
    Fill();
    ClickCell(1, 0);
    ClickCell(2, 1, Qt::ShiftModifier);
    Frame.GridPopupMenuPopup();
    Frame.grCopyWithHeaders->trigger();
    EXPECT_EQ(S(QApplication::clipboard()->text()), "EMPNO\tENAME\r\n7499\tALLEN\r\n7521\tWARD");
    Frame.grCopyAsMarkdown->trigger();
    EXPECT_EQ(S(QApplication::clipboard()->text()), "| EMPNO | ENAME |\r\n| ---: | --- |\r\n| 7499 | ALLEN |\r\n| 7521 | WARD |\r\n");

    // A result that is not a Run For Update asks for the table.
    Dialogs->AnswerForm([](QDialog& dialog) {
        static_cast<QInputDialog&>(dialog).setTextValue("scott.emp_copy");
        return int(QDialog::Accepted);
    });
    Frame.grCopyAsInsert->trigger();
    EXPECT_EQ(S(QApplication::clipboard()->text()), "INSERT INTO SCOTT.EMP_COPY (EMPNO, ENAME) VALUES (7499, 'ALLEN');\r\n"
                                                    "INSERT INTO SCOTT.EMP_COPY (EMPNO, ENAME) VALUES (7521, 'WARD');\r\n");
    Dialogs->AnswerForm([](QDialog&) { return int(QDialog::Rejected); });
    QApplication::clipboard()->setText("kept");
    Frame.grCopyAsInsert->trigger();
    EXPECT_EQ(S(QApplication::clipboard()->text()), "kept");
    Frame.InsertTable = "EMP"; // a Run For Update's table is used without a question
    Frame.grCopyAsInsert->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("INSERT INTO EMP (EMPNO, ENAME) VALUES (7499"));

    // Hidden from the header's menu, moved by a drag: the copy follows the columns shown.
    ChooseHeaderItem(1, "Hide Column \"ENAME\"");
    EXPECT_TRUE(View()->horizontalHeader()->isSectionHidden(1));
    EXPECT_FALSE(Frame.FilterHeader->Box(1)->isVisible());
    QHeaderView* header = View()->horizontalHeader();
    DragHeaderSection(header, 3, 0);
    EXPECT_EQ(header->visualIndex(3), 0);
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    Frame.grCopyAsCsv->trigger();
    EXPECT_EQ(S(QApplication::clipboard()->text().section("\r\n", 0, 1)), "HIREDATE,EMPNO,SAL\r\n1980-12-17,7369,800.1");

    ChooseHeaderItem(0, "Columns/ENAME");
    EXPECT_FALSE(header->isSectionHidden(1));
    ChooseHeaderItem(0, "Hide Column \"EMPNO\"");
    ChooseHeaderItem(2, "Reset Columns");
    for (int column = 0; column < 4; ++column) {
        EXPECT_FALSE(header->isSectionHidden(column));
        EXPECT_EQ(header->visualIndex(column), column);
    }
}


// Removing several rows at once while the rows are sorted or filtered takes exactly those rows
// out of the view and leaves the rest as the user had it: columns laid out, the current cell and
// the selection.
TEST_F(GridToolsTest, RowsRemovedTogetherLeaveASortedOrFilteredViewAsItWas)
{
    Fill();
    QHeaderView* header = View()->horizontalHeader();
    ChooseHeaderItem(1, "Hide Column \"ENAME\"");
    DragHeaderSection(header, 3, 0);
    ASSERT_EQ(header->visualIndex(3), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, header->viewport()->height() / 2));
    TypeFilter(0, "7"); // every number: all rows shown, through the filter
    ASSERT_EQ(S(Column(1).join(",")), "SMITH,MARTIN,ALLEN,JONES,WARD"); // by salary, the empty one last
    ClickCell(1, 2);
    ClickCell(4, 2, Qt::ControlModifier);

    ASSERT_TRUE(Source.removeRows(1, 3)); // ALLEN, WARD and JONES
    EXPECT_EQ(S(Column(1).join(",")), "SMITH,MARTIN");
    EXPECT_EQ(View()->currentIndex(), View()->model()->index(1, 2)); // still MARTIN's salary
    EXPECT_TRUE(View()->selectionModel()->isSelected(View()->model()->index(1, 2)));
    EXPECT_TRUE(header->isSectionHidden(1));
    EXPECT_EQ(header->visualIndex(3), 0);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
}

}
