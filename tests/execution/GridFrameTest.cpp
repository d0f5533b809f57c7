// The result grid frame as a user drives it: header clicks sort on the stored values, the
// context menu's enabling and its copy, the status bar, the date editor, and Save As in every
// format, each export read back by a real reader (Python's openpyxl, csv, xml and html).
#include "execution/CellText.h"
#include "execution/FrameGrid.h"
#include "execution/FrameGridNav.h"
#include "execution/GridDateEditor.h"
#include "execution/GridList.h"
#include "execution/GridSortModel.h"
#include "execution/UserDataSource.h"
#include "settings/AtomicFile.h"
#include "support/PythonReader.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

class GridFrameTest : public testing::Test
{
protected:
    // EMPNO (text of integers, as code 3 gives), SAL (float), HIREDATE (date), and for Run For
    // Update the ROWID after the last column.
    void Fill(bool withRowid = false)
    {
        struct { qint64 Empno; TOracleValue Sal; TOracleValue Hired; const char* Name; } rows[] = {
            {7369, 800.0, TOracleValue(QDate(1980, 12, 17), QTime(0, 0)), "SMITH"},
            {7499, 1600.5, TOracleValue(), "AL,LEN"},
            {7521, TOracleValue(), TOracleValue(QDate(1981, 2, 22), QTime(13, 5, 9)), "WARD \"W\""},
            {7566, 10000.0, TOracleValue(QDate(1979, 4, 2), QTime(0, 0)), "JONES"},
        };
        Source.AddColumn("EMPNO", TColumnType::String);
        Source.AddColumn("SAL", TColumnType::Double);
        Source.AddColumn("HIREDATE", TColumnType::Date);
        Source.AddColumn("ENAME", TColumnType::String);
        // The rows arrive as a fetch delivers them.
        std::vector<ResultRow> fetched;
        int i = 0;
        for (const auto& r : rows) {
            const TOracleValue values[] = {TOracleValue(r.Empno), r.Sal, r.Hired, TOracleValue(r.Name),
                                           TOracleValue(QString("AAAR%1").arg(i++))};
            fetched.emplace_back(withRowid ? 5 : 4, values);
        }
        Source.AppendFetchedRows(fetched);
        Frame.resize(800, 400);
        Frame.show();
        Frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame));
    }

    QTableView* View() const { return Frame.dbgrid; }
    QString Cell(int viewRow, int column) const
    {
        return View()->model()->index(viewRow, column).data().toString();
    }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < View()->model()->rowCount(); ++row)
            texts << Cell(row, column);
        return texts;
    }
    void ClickHeader(int section)
    {
        QHeaderView* header = View()->horizontalHeader();
        // The captions take the top of the header; the filter row lies below them.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->viewport()->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void ClickCell(int viewRow, int column, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = View()->visualRect(View()->model()->index(viewRow, column));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    static QString Python(const QString& program, const QString& path) { return RunPythonReader(program, path); }
    QString SaveAs(const QString& name)
    {
        const QString path = Folder.filePath(name);
        Dialogs->AnswerFile(path);
        Frame.GridPopupMenuPopup();
        Frame.grSaveAs->trigger();
        EXPECT_EQ(Dialogs->Shown().last().Kind, "save");
        return path;
    }

    TScriptedDialogsScope Dialogs;
    QTemporaryDir Folder;
    TGridList Store;
    TUserDataSource Source {&Store};
    TFrame_grid Frame {&Source};
};

TEST_F(GridFrameTest, HeaderClickSortsOnStoredValuesWithNullsTogether)
{
    Fill();
    ClickHeader(1); // SAL: 10000 is not sorted as the text "10000" would be
    EXPECT_EQ(S(Column(1).join("|")), "800|1600.5|10000|");
    ClickHeader(1);
    EXPECT_EQ(S(Column(1).join("|")), "|10000|1600.5|800");
    ClickHeader(2); // HIREDATE: dates as dates
    EXPECT_EQ(S(Column(2).join("|")), "1979-04-02|1980-12-17|1981-02-22 13:05:09|");
    EXPECT_EQ(S(Column(0).join("|")), "7566|7369|7521|7499");
}

// A large result sorts in steps: the arrow shows at once, the window serves its events and
// shows progress while the sort runs, the new order replaces the old one at the end, and Esc
// stops a sort, leaving the rows and the arrow as they were.
TEST_F(GridFrameTest, HeaderClickOnALargeResultSortsInStepsWhileTheWindowServesEvents)
{
    constexpr int Rows = 250000;
    Source.AddColumn("NAME", TColumnType::String);
    Source.AddColumn("AMOUNT", TColumnType::Double);
    QStringList names;
    std::vector<ResultRow> fetched;
    for (int i = 0; i < Rows; ++i) {
        const quint32 n = quint32(i) * 2654435761u; // a scrambled order
        names << "N" + QString::number(n % 1000003) + (n % 5 == 0 ? QString::fromUtf8("\u00e9\u4e2d") : QString());
        const TOracleValue values[] = {TOracleValue(names.last()), TOracleValue(double(n % 977))};
        fetched.emplace_back(2, values);
    }
    Source.AppendFetchedRows(fetched);
    Frame.EndFetch();
    Frame.resize(800, 400);
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    TGridSortModel* sorted = Frame.SortModel();
    int progressReports = 0;
    QObject::connect(sorted, &TGridSortModel::SortProgress, &Frame, [&] { ++progressReports; });
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();

    ClickHeader(0);
    EXPECT_EQ(View()->horizontalHeader()->sortIndicatorSection(), 0);
    ASSERT_TRUE(sorted->Sorting());
    EXPECT_EQ(S(Cell(0, 0)), S(names[0])); // the old order stays until the new one is complete
    ticks = 0;
    ASSERT_WITHIN(20000, !sorted->Sorting());
    EXPECT_GT(ticks, 0);
    EXPECT_GT(progressReports, 0);
    EXPECT_FALSE(Frame.ProgressBar->isVisible());
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    ASSERT_EQ(View()->model()->rowCount(), Rows);
    for (int row = 0; row < Rows; row += 997)
        ASSERT_EQ(S(Cell(row, 0)), S(names[row])) << row;
    EXPECT_EQ(S(Cell(Rows - 1, 0)), S(names.last()));

    // Descending, stopped with Esc: the ascending order and its arrow stay.
    ClickHeader(0);
    ASSERT_TRUE(sorted->Sorting());
    EXPECT_EQ(View()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_FALSE(sorted->Sorting());
    EXPECT_EQ(View()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_FALSE(Frame.ProgressBar->isVisible());
    EXPECT_EQ(S(Cell(0, 0)), S(names[0]));
}

TEST_F(GridFrameTest, SortedForUpdateRowKeepsItsRowidAndPendingEdit)
{
    Fill(true);
    Frame.SetEditing(true);
    ASSERT_EQ(Source.columnCount(), 4); // the ROWID gets no column
    Source.SetCellValue(3, 3, TOracleValue("JONES2")); // pending edit of record 3 (7566)
    ClickHeader(1);
    ClickHeader(1); // descending: Null, 10000 (record 3), ...
    EXPECT_EQ(S(Cell(1, 0)), "7566");
    EXPECT_EQ(S(Cell(1, 3)), "JONES2");
    const int record = Frame.RecordIndex(1);
    EXPECT_EQ(record, 3);
    EXPECT_EQ(S(Source.GetCellValue(record, 4).ToString()), "AAAR3");
    EXPECT_TRUE(Source.IsCellChanged(record, 3));

    // Typing into a cell of the sorted view edits that row's record.
    ClickCell(2, 3);
    QTest::keyClicks(View(), "X");
    auto* line = View()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(S(line->text()), "X");
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate posts the value after the key
    const int edited = Frame.RecordIndex(2);
    EXPECT_EQ(S(Source.GetCellValue(edited, 3).ToString()), "X");
    EXPECT_EQ(S(Source.GetCellValue(edited, 4).ToString()), QString("AAAR%1").arg(edited).toStdString());
}

TEST_F(GridFrameTest, StatusBarSectionsAndFocusedCell)
{
    EXPECT_EQ(S(Frame.StatusText(1)), "Row: 0 /Col: 0");
    EXPECT_EQ(S(Frame.StatusText(2)), "Rows:");
    EXPECT_EQ(S(Frame.StatusText(3)), "Secs:");
    Fill(); // rows arriving from a fetch are counted
    EXPECT_EQ(S(Frame.StatusText(2)), "Rows: 4");
    Frame.EndFetch();
    Frame.SetRowsText("4");
    Frame.SetSecondsText("0.25");
    EXPECT_EQ(S(Frame.StatusText(2)), "Rows: 4");
    EXPECT_EQ(S(Frame.StatusText(3)), "Secs:0.25");
    ClickHeader(0);
    ClickHeader(0); // descending, so view row 1 is record 2
    ClickCell(1, 2);
    EXPECT_EQ(S(Frame.StatusText(1)), "Row: 2 /Col: 3");
    EXPECT_EQ(Frame.FocusedRecordIndex, 2);
    EXPECT_EQ(Frame.FocusedItemIndex, 2);
}

TEST_F(GridFrameTest, ContextMenuEnablingFollowsRowsAndEditing)
{
    Source.AddColumn("X", TColumnType::String);
    Frame.GridPopupMenuPopup();
    for (QAction* item : {Frame.grSaveAs, Frame.grCopy, Frame.grCopyRows, Frame.grSelectAll, Frame.grCut, Frame.grPaste})
        EXPECT_FALSE(item->isEnabled()) << S(item->text());
    EXPECT_FALSE(Frame.grCopy->isVisible());
    EXPECT_FALSE(Frame.Print1->isVisible());

    const TOracleValue value[] = {TOracleValue("a")};
    std::vector<ResultRow> rows;
    rows.emplace_back(1, value);
    Source.AppendFetchedRows(rows);
    Frame.SetEditing(true);
    Frame.GridPopupMenuPopup();
    for (QAction* item : {Frame.grSaveAs, Frame.grCopyRows, Frame.grSelectAll, Frame.grCut, Frame.grPaste})
        EXPECT_TRUE(item->isEnabled()) << S(item->text());
    QStringList captions;
    for (QAction* item : Frame.GridPopupMenu->actions())
        captions << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(S(captions.join("|")), "Cut|Copy|Copy|Paste|Select All|-|Copy with Headers|Copy as CSV|"
                                     "Copy as INSERT Statements|Copy as Markdown table|Pin Result|-|"
                                     "Close Query|Close All|-|Print...|Save As...");
}

TEST_F(GridFrameTest, CopyRowsGivesTabbedLinesWithoutTheLastBreak)
{
    Fill();
    QApplication::clipboard()->setText("before");
    Frame.grCopyRowsClick(); // nothing selected: the clipboard stays
    EXPECT_EQ(S(QApplication::clipboard()->text()), "before");

    ClickCell(0, 1);
    ClickCell(2, 0, Qt::ShiftModifier);
    Frame.grCopyRows->trigger();
    EXPECT_EQ(S(QApplication::clipboard()->text()),
              "7369\t800\t1980-12-17\tSMITH\r\n"
              "7499\t1600.5\t\tAL,LEN\r\n"
              "7521\t\t1981-02-22 13:05:09\tWARD \"W\"");

    ClickCell(3, 3);
    Frame.grCopyRows->trigger();
    EXPECT_EQ(S(QApplication::clipboard()->text()), "7566\t10000\t1979-04-02\tJONES");

    Frame.grSelectAll->trigger();
    EXPECT_EQ(Frame.SelectedRowsText().count("\r\n"), 4);
}

TEST_F(GridFrameTest, DateEditorClearStoresNullAndTodayStoresTheDate)
{
    Fill();
    Frame.SetEditing(true);
    ClickCell(0, 2);
    QTest::keyClick(View(), Qt::Key_F2);
    auto* editor = View()->findChild<TDateCellEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Value(), QDateTime(QDate(1980, 12, 17), QTime(0, 0)));
    QToolButton* clear = nullptr;
    QToolButton* today = nullptr;
    for (QToolButton* button : editor->findChildren<QToolButton*>()) {
        if (button->text() == "Clear")
            clear = button;
        if (button->text() == "Today")
            today = button;
    }
    ASSERT_TRUE(clear && today);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(Source.GetCellValue(0, 2), TOracleValue());
    EXPECT_TRUE(Store.Rows[0].Value(2).IsAssigned()); // Null, not unassigned

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
    ClickCell(1, 2);
    QTest::keyClick(View(), Qt::Key_F2);
    editor = View()->findChild<TDateCellEditor*>();
    ASSERT_NE(editor, nullptr);
    for (QToolButton* button : editor->findChildren<QToolButton*>())
        if (button->text() == "Today")
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Source.GetCellValue(1, 2).DatePart(), QDate::currentDate());
}

TEST_F(GridFrameTest, SaveAsProposesGrid1AndWritesAWorkbookExcelReads)
{
    Fill();
    const QString path = SaveAs("Grid1.xlsx");
    const TShownDialog& dialog = Dialogs->Shown().last();
    EXPECT_EQ(S(dialog.File.FileName), "Grid1");
    EXPECT_EQ(S(dialog.File.DefaultSuffix), "xlsx");
    EXPECT_TRUE(dialog.File.Filter.startsWith("Microsoft Office Excel Workbook (*.xlsx);;XML Data (*.xml);;"
                                              "HTML File (*.html);;Text File (*.txt)"));
    const QString cells = Python(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print(ws.max_row, ws.max_column, all(c.font.b for c in ws[1]))\n"
        "for row in ws.iter_rows(min_row=1, max_row=4, values_only=True):\n"
        "    print(repr(row))\n",
        path);
    EXPECT_EQ(S(cells),
              "5 4 True\n"
              "('EMPNO', 'SAL', 'HIREDATE', 'ENAME')\n"
              "(7369, 800, datetime.datetime(1980, 12, 17, 0, 0), 'SMITH')\n"
              "(7499, 1600.5, None, 'AL,LEN')\n"
              "(7521, None, datetime.datetime(1981, 2, 22, 13, 5, 9), 'WARD \"W\"')");
}

TEST_F(GridFrameTest, SaveAsCsvXmlHtmlAndTextReadBackByTheirReaders)
{
    Fill();
    // Sorted by SAL descending: the exports follow the grid's order.
    ClickHeader(1);
    ClickHeader(1);
    const QString csv = Python("import sys, csv\n"
                               "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                               "print(rows)\n",
                               SaveAs("grid.csv"));
    EXPECT_EQ(S(csv), "[['EMPNO', 'SAL', 'HIREDATE', 'ENAME'], ['7521', '', '1981-02-22 13:05:09', 'WARD \"W\"'], "
                      "['7566', '10000', '1979-04-02', 'JONES'], ['7499', '1600.5', '', 'AL,LEN'], "
                      "['7369', '800', '1980-12-17', 'SMITH']]");

    const QString xml = Python("import sys, xml.etree.ElementTree as ET\n"
                               "root = ET.parse(sys.argv[1]).getroot()\n"
                               "print([c.get('Name') + ':' + c.get('Type') for c in root.find('Columns')])\n"
                               "print([[c.text if c.get('Null') is None else None for c in r] for r in root.find('Rows')][:2])\n",
                               SaveAs("grid.xml"));
    EXPECT_EQ(S(xml), "['EMPNO:string', 'SAL:number', 'HIREDATE:date', 'ENAME:string']\n"
                      "[['7521', None, '1981-02-22 13:05:09', 'WARD \"W\"'], ['7566', '10000', '1979-04-02', 'JONES']]");

    const QString html = Python("import sys\n"
                                "from html.parser import HTMLParser\n"
                                "class P(HTMLParser):\n"
                                "    rows = []\n"
                                "    cell = False\n"
                                "    def handle_starttag(self, tag, attrs):\n"
                                "        if tag == 'tr': self.rows.append([])\n"
                                "        if tag in ('td', 'th'): self.rows[-1].append(''); self.cell = True\n"
                                "    def handle_endtag(self, tag):\n"
                                "        if tag in ('td', 'th'): self.cell = False\n"
                                "    def handle_data(self, data):\n"
                                "        if self.cell: self.rows[-1][-1] += data\n"
                                "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); print(p.rows[:2])\n",
                                SaveAs("grid.html"));
    EXPECT_EQ(S(html), "[['EMPNO', 'SAL', 'HIREDATE', 'ENAME'], ['7521', '', '1981-02-22 13:05:09', 'WARD \"W\"']]");

    const QString text = Python("import sys, csv\n"
                                "print(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), "
                                "delimiter='\\t', quoting=csv.QUOTE_NONE))[-1])\n",
                                SaveAs("grid.txt"));
    EXPECT_EQ(S(text), "['7369', '800', '1980-12-17', 'SMITH']");
}

// A large Save As writes in steps with its progress shown, the window serving its events; the
// file appears only once complete, and Esc stops an export without leaving a file behind.
TEST_F(GridFrameTest, SaveAsOfALargeResultStreamsInStepsAndEscLeavesNoFile)
{
    constexpr int Rows = 120000;
    Source.AddColumn("ID", TColumnType::Double);
    Source.AddColumn("NAME", TColumnType::String);
    std::vector<ResultRow> fetched;
    for (int i = 0; i < Rows; ++i) {
        const TOracleValue values[] = {TOracleValue(qint64(i)), TOracleValue(QString("Name, number %1").arg(i))};
        fetched.emplace_back(2, values);
    }
    Source.AppendFetchedRows(fetched);
    Frame.EndFetch();
    Frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame));

    for (const QString name : {"big.xlsx", "big.csv"}) {
        const QString path = SaveAs(name);
        ASSERT_TRUE(Frame.ProgressBar->isVisible()) << S(name);
        EXPECT_FALSE(QFile::exists(path));
        QTest::keyClick(View(), Qt::Key_Escape);
        EXPECT_FALSE(Frame.ProgressBar->isVisible());
        QTest::qWait(50);
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files).join("|").toStdString(), "") << S(name);
    }

    ClickHeader(0);
    ClickHeader(0); // descending: the file follows the grid's order
    ASSERT_WITHIN(20000, !Frame.SortModel()->Sorting());
    const QString path = SaveAs("big.csv");
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    ASSERT_WITHIN(20000, !Frame.ProgressBar->isVisible());
    EXPECT_GT(ticks, 0);
    const QString summary = Python("import sys, csv\n"
                                   "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                                   "print(len(rows), rows[1], rows[-1])\n",
                                   path);
    EXPECT_EQ(S(summary), "120001 ['119999', 'Name, number 119999'] ['0', 'Name, number 0']");
}

TEST_F(GridFrameTest, NavigatorMovesAndInsertsAtTheFocusedRecord)
{
    Fill(true);
    Frame.SetEditing(true);
    TFrame_gridnav nav;
    nav.SetGrid(&Frame);
    nav.EnableMoving(true);
    nav.EnableEditing(true);
    EXPECT_EQ(S(nav.Cancel->text()), "Reject");
    EXPECT_EQ(S(nav.Cancel->toolTip()), "Cancel");
    nav.tbFirst->trigger();
    nav.tbPrev->trigger(); // stays on the first row
    EXPECT_EQ(View()->currentIndex().row(), 0);
    nav.tbLast->trigger();
    EXPECT_EQ(View()->currentIndex().row(), 3);
    nav.tbPrev->trigger();
    EXPECT_EQ(View()->currentIndex().row(), 2);
    nav.Insert->trigger();
    EXPECT_EQ(Store.Rows.size(), 5u);
    EXPECT_FALSE(Store.Rows[2].Value(0).IsAssigned());
    EXPECT_EQ(Source.ChangedCells, QList<int>({2, 0}));
    EXPECT_EQ(S(Frame.StatusText(0)), "Inserted");

    // With no focused row a new row goes to the top.
    View()->setCurrentIndex(QModelIndex());
    nav.Insert->trigger();
    EXPECT_FALSE(Store.Rows[0].Value(0).IsAssigned());
    EXPECT_EQ(Store.Rows.size(), 6u);
}

TEST_F(GridFrameTest, RejectRestoresFirstValuesAndRemovesInsertedRows)
{
    Fill(true);
    Frame.SetEditing(true);
    TFrame_gridnav nav;
    nav.SetGrid(&Frame);
    nav.EnableEditing(true);
    Source.SetCellValue(1, 3, TOracleValue("A"));
    Source.SetCellValue(1, 3, TOracleValue("B"));
    Source.SetCellValue(0, 1, TOracleValue(5.0));
    View()->setCurrentIndex(View()->model()->index(3, 0));
    nav.Insert->trigger();
    nav.Insert->trigger();
    Source.SetCellValue(3, 2, TOracleValue("2024-05-06"));
    ASSERT_EQ(Store.Rows.size(), 6u);
    nav.Cancel->trigger();
    EXPECT_EQ(S(Frame.StatusText(0)), "Canceled");
    ASSERT_EQ(Store.Rows.size(), 4u);
    EXPECT_TRUE(Source.ChangedCells.isEmpty());
    EXPECT_EQ(S(Column(3).join("|")), "SMITH|AL,LEN|WARD \"W\"|JONES");
    EXPECT_EQ(S(Column(1).join("|")), "800|1600.5||10000");
    EXPECT_EQ(S(Source.GetCellValue(3, 4).ToString()), "AAAR3");
}

TEST(CellTextTest, DisplayTextAndComparison)
{
    EXPECT_EQ(S(CellDisplayText(TOracleValue())), "");
    EXPECT_EQ(S(CellDisplayText(TOracleValue(1234567.25))), "1234567.25");
    EXPECT_EQ(S(CellDisplayText(TOracleValue(qint64(-12)))), "-12");
    EXPECT_EQ(S(CellDisplayText(TOracleValue(QDate(2024, 1, 2), QTime(0, 0)))), "2024-01-02");
    EXPECT_EQ(S(CellDisplayText(TOracleValue(QDate(2024, 1, 2), QTime(7, 8, 9)))), "2024-01-02 07:08:09");

    const struct { TOracleValue A; TOracleValue B; int Sign; } cases[] = {
        {TOracleValue(qint64(9)), TOracleValue(10.5), -1},
        {TOracleValue(qint64(10)), TOracleValue(qint64(9)), 1},
        {TOracleValue(2.0), TOracleValue(qint64(2)), 0},
        {TOracleValue(), TOracleValue(qint64(1)), 1},
        {TOracleValue(), TOracleValue(), 0},
        {TOracleValue("b"), TOracleValue("ab"), 1},
        {TOracleValue(QDate(2024, 1, 2), QTime(0, 0)), TOracleValue(QDate(2023, 12, 31), QTime(23, 0)), 1},
        {TOracleValue(QDate(2024, 1, 2), QTime(1, 0)), TOracleValue(QDate(2024, 1, 2), QTime(2, 0)), -1},
    };
    for (const auto& c : cases) {
        const int result = CompareCellValues(c.A, c.B);
        EXPECT_EQ((result > 0) - (result < 0), c.Sign) << S(c.A.ToString()) << " vs " << S(c.B.ToString());
    }
}


TEST_F(GridFrameTest, SaveAsWritesTheTypeChosenInTheDialogWithItsSuffix)
{
    Fill();
    struct TCase { QString Answer; QString Filter; QString Written; QString Start; };
    const TCase cases[] = {
        // The dialog added its default suffix to "Grid1": the chosen type replaces it.
        {"Grid1.xlsx", "Text File (*.txt)", "Grid1.txt", "EMPNO\tSAL"},
        {"Grid1", "CSV File (*.csv)", "Grid1.csv", "EMPNO,SAL"},
        {"Grid1.xlsx", "XML Data (*.xml)", "Grid1.xml", "<?xml"},
        {"report.dat", "HTML File (*.html)", "report.dat", "<!DOCTYPE html>"},
    };
    for (const TCase& c : cases) {
        Dialogs->AnswerSave(Folder.filePath(c.Answer), c.Filter);
        Frame.GridPopupMenuPopup();
        Frame.grSaveAs->trigger();
        QFile written(Folder.filePath(c.Written));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << S(c.Written);
        EXPECT_TRUE(written.readAll().startsWith(c.Start.toUtf8())) << S(c.Written);
    }
    EXPECT_FALSE(QFile::exists(Folder.filePath("Grid1.xlsx")));
}

TEST_F(GridFrameTest, AWorkbookGetsThePermissionsOfEveryOtherSavedFile)
{
    Fill();
    const QString text = SaveAs("grid.csv");
    const QString workbook = SaveAs("grid.xlsx");
    EXPECT_EQ(QFile::permissions(workbook), QFile::permissions(text));
}

TEST_F(GridFrameTest, TextExportsForSpreadsheetsQuoteFormulasAndKeepNumbersAndXmlExact)
{
    Source.AddColumn("NOTE", TColumnType::String);
    Source.AddColumn("AMOUNT", TColumnType::Double);
    std::vector<ResultRow> fetched;
    const std::pair<const char*, double> rows[] = {{"=1+2", -5}, {"@SUM(A1)", 2.5}, {"+x", -1.5}, {"-y", 0}, {"a=b", 1}};
    for (const auto& [note, amount] : rows) {
        const TOracleValue values[] = {TOracleValue(note), TOracleValue(amount)};
        fetched.emplace_back(2, values);
    }
    Source.AppendFetchedRows(fetched);
    const QString expected = "[['NOTE', 'AMOUNT'], [\"'=1+2\", '-5'], [\"'@SUM(A1)\", '2.5'], [\"'+x\", '-1.5'], "
                             "[\"'-y\", '0'], ['a=b', '1']]";
    EXPECT_EQ(S(Python("import sys, csv\n"
                       "print(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))))\n",
                       SaveAs("notes.csv"))),
              S(expected));
    EXPECT_EQ(S(Python("import sys, csv\n"
                       "print(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), delimiter='\\t', "
                       "quoting=csv.QUOTE_NONE)))\n",
                       SaveAs("notes.txt"))),
              S(expected));
    EXPECT_EQ(S(Python("import sys, xml.etree.ElementTree as ET\n"
                       "print([r[0].text for r in ET.parse(sys.argv[1]).getroot().find('Rows')])\n",
                       SaveAs("notes.xml"))),
              "['=1+2', '@SUM(A1)', '+x', '-y', 'a=b']");
}

TEST_F(GridFrameTest, AControlCharacterXmlCannotHoldRefusesTheXmlExport)
{
    Source.AddColumn("NOTE", TColumnType::String);
    std::vector<ResultRow> fetched;
    for (const QString& note : {QString("fine"), QString("bell\x07")}) {
        const TOracleValue values[] = {TOracleValue(note)};
        fetched.emplace_back(1, values);
    }
    Source.AppendFetchedRows(fetched);
    const QString path = Folder.filePath("notes.xml");
    Dialogs->AnswerFile(path);
    Dialogs->AnswerMessage(TMsgAnswer::Ok);
    Frame.GridPopupMenuPopup();
    Frame.grSaveAs->trigger();
    ASSERT_EQ(Dialogs->Shown().last().Kind, "message");
    EXPECT_EQ(S(Dialogs->Shown().last().Text), "Row 2 of column NOTE holds the control character U+0007, which an XML "
                                                 "file cannot hold. Save the grid as another type.");
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(GridFrameTest, NumbersOfThirtyEightDigitsAreShownEditedAndExportedDigitForDigit)
{
    const QString twenty = "12345678901234567890";
    const QString thirtyEight = "12345678901234567890123456789012345678";
    const QString typed = "-98765432109876543210987654321098765.43";
    Source.AddColumn("BIG", TColumnType::Double);
    std::vector<ResultRow> fetched;
    for (const TOracleValue& value : {TOracleValue::FromNumberText(twenty), TOracleValue::FromNumberText(thirtyEight),
                                      TOracleValue(1250.5)}) {
        const TOracleValue values[] = {value};
        fetched.emplace_back(1, values);
    }
    Source.AppendFetchedRows(fetched);
    Frame.SetEditing(true);
    Frame.resize(800, 400);
    Frame.show();
    Frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame));
    EXPECT_EQ(S(Column(0).join("|")), S(twenty + "|" + thirtyEight + "|1250.5"));

    ClickCell(2, 0);
    QTest::keyClick(View(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, View());
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate posts the value after the key
    EXPECT_EQ(S(Source.GetCellValue(2, 0).ToString()), S(typed));
    EXPECT_EQ(S(Cell(2, 0)), S(typed));

    EXPECT_EQ(S(Python("import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print([ws.cell(r, 1).value for r in range(2, 5)])\n",
                       SaveAs("big.xlsx"))),
              S("['" + twenty + "', '" + thirtyEight + "', '" + typed + "']"));
    EXPECT_EQ(S(Python("import sys, csv\n"
                       "print([r[0] for r in csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))][1:])\n",
                       SaveAs("big.csv"))),
              S("['" + twenty + "', '" + thirtyEight + "', '" + typed + "']"));
}

}
