#include "coordinator/WorkspaceFixture.h"
#include "printing/PrintCommands.h"
#include "printing/PrintMacros.h"
#include "printing/PrintPreview.h"
#include "printing/SynEditPrint.h"
#include "support/MenuClicks.h"
#include "workspace/SqlLexer.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

TEST(PrintMacrosTest, MacrosAreReplacedByTheirValues)
{
    const QDateTime time(QDate(2024, 3, 9), QTime(14, 5, 7));
    const TPrintMacroValues values{"Tarnwick", time, 2, 5};
    const QLocale locale;
    struct TCase { QString Text; QString Expected; };
    for (const TCase& c : {
             TCase{"$TITLE$ - Query1", "Tarnwick - Query1"},
             TCase{"Page: $PAGENUM$ of $PAGECOUNT$", "Page: 2 of 5"},
             TCase{"Print Date: $DATE$ Time: $TIME$",
                   "Print Date: " + locale.toString(time.date(), QLocale::ShortFormat) +
                       " Time: " + locale.toString(time.time(), QLocale::ShortFormat)},
             TCase{"no macros", "no macros"},
         })
        EXPECT_EQ(ExpandPrintMacros(c.Text, values), c.Expected);
}

namespace {
// Printing as the user reaches it: the File menu, the tool bar button and the tree's pop-up menu,
// the print dialog answered with "print to file"; what was printed is read back from the PDF.
class PrintTest : public TWorkspaceTest
{
protected:
    void SetUp() override
    {
        TWorkspaceTest::SetUp();
        Dialogs->AnswerForm([](QDialog&) { return int(QDialog::Rejected); }); // the logon at the start
        Form->show();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        ClickNode(Node({"Empty project", "Query1"}));
    }

    TPrintCommands& Commands() const { return TPrintCommands::Of(Form.get()); }
    // File > the item; false when the menu's rule left it disabled.
    bool ChooseFromFileMenu(QAction* item)
    {
        OpenMenuOf(Form.get(), Form->Fi1);
        return ClickMenuItem(Form.get(), Form->Fi1, item);
    }
    void ClickNode(TQueryNode* node)
    {
        const QRect row = Tree()->visualRect(Tree()->Model()->IndexOf(node));
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, row.center());
    }
    // Right-clicks the node in the tree and chooses Print Query.
    bool PrintNodeFromTheTree(TQueryNode* node)
    {
        ClickNode(node);
        const QPoint at = Tree()->visualRect(Tree()->Model()->IndexOf(node)).center();
        OpenPopupOver(Tree()->viewport(), at, Form->TreePopupMenu);
        return ClickMenuItem(Form.get(), Form->TreePopupMenu, Form->ptPrintNode);
    }
    void ClickPrintButton() const
    {
        QTest::mouseClick(Form->ToolBar->widgetForAction(Form->tbPrint), Qt::LeftButton);
    }
    TMyTabSheet* Query1Tab() const { return Pages()->Sheet(1); }
    QString PdfPath(const QString& name) const { return Output.filePath(name); }

    // The pages of a PDF as pdftotext reads them, laid out as printed.
    static QStringList PdfPages(const QString& path)
    {
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", path, "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
        QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    static QStringList NonEmptyLines(const QString& page)
    {
        QStringList lines;
        for (const QString& line : page.split('\n'))
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        return lines;
    }

    // Types a script of numbered statements into Query1's editor.
    QStringList TypeNumberedLines(int count)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines.append(QString("select %1 as line_%1 from dual;").arg(i));
        Type(Query1Tab(), lines.join('\n'));
        return lines;
    }

    QTemporaryDir Output;
};
}

TEST_F(PrintTest, PrintQueryPutsHeaderAndFooterOnEveryPageAndBreaksWithoutLosingALine)
{
    const QStringList lines = TypeNumberedLines(150);
    Dialogs->AnswerPrintToFile(PdfPath("query.pdf"));
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintSheet));

    const QStringList pages = PdfPages(PdfPath("query.pdf"));
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(Commands().SynEditPrint->PageCount(), pages.size());
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QStringList printedBody;
    for (int page = 0; page < pages.size(); ++page) {
        const QStringList text = NonEmptyLines(pages[page]);
        ASSERT_GE(text.size(), 4);
        EXPECT_EQ(text[0], "Tarnwick - Query1");
        EXPECT_TRUE(text[1].startsWith("Print Date: " + today + " Time: ")) << text[1].toStdString();
        EXPECT_EQ(text.last(), QString("Page: %1 of %2").arg(page + 1).arg(pages.size()));
        printedBody += text.mid(2, text.size() - 3);
    }
    EXPECT_EQ(printedBody, lines);
}

TEST_F(PrintTest, ALongLineWrapsInsteadOfBeingCut)
{
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words.append(QString("word%1").arg(i));
    Type(Query1Tab(), "select '" + words.join(' ') + "' from dual;");
    Dialogs->AnswerPrintToFile(PdfPath("long.pdf"));
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintSheet));

    const QStringList text = NonEmptyLines(PdfPages(PdfPath("long.pdf")).value(0));
    const QString body = text.mid(2, text.size() - 3).join(' ');
    EXPECT_GT(text.size(), 4); // more than one body line
    for (const QString& word : words)
        EXPECT_TRUE(body.contains(word)) << word.toStdString();
}

TEST_F(PrintTest, CancellingThePrintDialogPrintsNothing)
{
    Type(Query1Tab(), "select 1 from dual;");
    Dialogs->AnswerPrint(false);
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintSheet));
    EXPECT_FALSE(QFileInfo::exists(PdfPath("query.pdf")));
}

TEST_F(PrintTest, PrintQueryOfTheTreeIsNotOfferedForAGroupAndPrintsTheStoredText)
{
    EXPECT_FALSE(PrintNodeFromTheTree(Node({"Empty project"}))); // the menu offers no printing of a group
    EXPECT_TRUE(Dialogs->Messages().isEmpty());

    TQueryNode* query1 = Node({"Empty project", "Query1"});
    query1->Data()->SqlText = "select 'stored' from dual;";
    Type(Query1Tab(), "select 'typed, not stored' from dual;");
    Dialogs->AnswerPrintToFile(PdfPath("node.pdf"));
    ASSERT_TRUE(PrintNodeFromTheTree(query1));

    const QStringList text = NonEmptyLines(PdfPages(PdfPath("node.pdf")).value(0));
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text[0], "Tarnwick - Query1");
    EXPECT_EQ(text[2], "select 'stored' from dual;");
    EXPECT_EQ(text[3], "Page: 1 of 1");
}

TEST_F(PrintTest, ATreePrintUsesTheColouringAndFontOfTheLastPrintedEditor)
{
    TSynEditPrint* print = Commands().SynEditPrint;
    Dialogs->AnswerPrintToFile(PdfPath("first.pdf"));
    ASSERT_TRUE(PrintNodeFromTheTree(Node({"Empty project", "Query1"})));
    EXPECT_FALSE(print->Highlighted());
    EXPECT_EQ(print->Font().family(), "Courier New");
    EXPECT_EQ(print->TabWidth(), 8);

    Type(Query1Tab(), "select 1 from dual;");
    Dialogs->AnswerPrintToFile(PdfPath("second.pdf"));
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintSheet));
    Dialogs->AnswerPrintToFile(PdfPath("third.pdf"));
    ASSERT_TRUE(PrintNodeFromTheTree(Node({"Empty project", "Query1"})));
    EXPECT_TRUE(print->Highlighted());
    EXPECT_EQ(print->Font(), Query1Tab()->Editor->Highlighter()->defaultFont());
    EXPECT_EQ(print->TabWidth(), Query1Tab()->Editor->tabWidth());
}

TEST_F(PrintTest, ToolButtonPrintsOnTheChosenPrinterWithoutAsking)
{
    Type(Query1Tab(), "select 'first' from dual;");
    Dialogs->AnswerPrintToFile(PdfPath("query.pdf"));
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintSheet));
    Query1Tab()->Editor->setText("select 'second' from dual;");
    ClickPrintButton();
    EXPECT_EQ(NonEmptyLines(PdfPages(PdfPath("query.pdf")).value(0)).value(2), "select 'second' from dual;");
}

TEST_F(PrintTest, PreviewPagesThroughZoomsAndPrints)
{
    TypeNumberedLines(150);
    Dialogs->AnswerPrintToFile(PdfPath("query.pdf"));
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintSheet));
    // How many lines fit a page depends on the fonts the machine substitutes; the preview must
    // show what printing produced.
    const qsizetype printedPages = PdfPages(PdfPath("query.pdf")).size();
    ASSERT_GE(printedPages, 3);
    ASSERT_TRUE(QFile::remove(PdfPath("query.pdf")));

    Dialogs->AnswerForm([&](QDialog& dialog) {
        auto& preview = static_cast<TfrmPrintPreview&>(dialog);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(preview.windowTitle(), "Tarnwick Print Preview");
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        QPrintPreviewWidget* pages = preview.SynEditPrintPreview1;
        EXPECT_EQ(pages->pageCount(), printedPages);
        EXPECT_EQ(preview.StatusPanel2->text(), " Page: 1");
        EXPECT_EQ(preview.PrintCmd->toolTip(), "Print"); // a PDF file is no named printer
        EXPECT_EQ(preview.PrintCmd->statusTip(), "Print the document");

        const auto click = [&](QAction* action) {
            QTest::mouseClick(preview.ToolBar1->widgetForAction(action), Qt::LeftButton);
        };
        // The long hint of the button under the mouse shows in the first panel.
        QWidget* next = preview.ToolBar1->widgetForAction(preview.NextCmd);
        QTest::mouseMove(preview.windowHandle(), next->mapTo(&preview, next->rect().center()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview.StatusPanel1->text() == "  Go to next page"; }, 2000))
            << preview.StatusPanel1->text().toStdString();
        click(preview.PrevCmd);
        EXPECT_EQ(pages->currentPage(), 1);
        click(preview.NextCmd);
        EXPECT_EQ(preview.StatusPanel2->text(), " Page: 2");
        click(preview.LastCmd);
        click(preview.NextCmd);
        EXPECT_EQ(pages->currentPage(), printedPages);
        EXPECT_EQ(preview.StatusPanel2->text(), QString(" Page: %1").arg(printedPages));
        click(preview.FirstCmd);
        EXPECT_EQ(pages->currentPage(), 1);

        QWidget* page = pages->findChild<QGraphicsView*>()->viewport();
        const auto zoomTo = [&](const char* caption) {
            for (QAction* item : preview.ZoomMenu->actions())
                if (item->text() == caption)
                    item->trigger();
        };
        click(preview.ZoomCmd); // whole page
        QTest::mouseClick(page, Qt::LeftButton);
        EXPECT_EQ(preview.ZoomPercent(), 100);
        QTest::mouseClick(page, Qt::LeftButton);
        EXPECT_EQ(preview.ZoomPercent(), 200);
        QTest::mouseClick(page, Qt::LeftButton);
        QTest::mouseClick(page, Qt::LeftButton);
        EXPECT_EQ(preview.ZoomPercent(), 400);
        QTest::mouseClick(page, Qt::RightButton);
        EXPECT_EQ(preview.ZoomPercent(), 200);
        zoomTo("50%");
        QTest::mouseClick(page, Qt::MiddleButton);
        QTest::mouseClick(page, Qt::RightButton);
        EXPECT_EQ(preview.ZoomPercent(), 25);

        click(preview.PrintCmd);
        EXPECT_EQ(PdfPages(PdfPath("query.pdf")).size(), printedPages);
        click(preview.CloseCmd);
        EXPECT_FALSE(preview.isVisible());
        return preview.result();
    });
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintPreview));
}

TEST_F(PrintTest, PrinterSetupShowsThePageSetupDialog)
{
    Dialogs->AnswerPageSetup(true);
    ASSERT_TRUE(ChooseFromFileMenu(Form->PrinterSetup1));
    EXPECT_EQ(Dialogs->Shown().last().Kind, "pagesetup");
}

TEST_F(PrintTest, PrintTreeListsTheShownNodesUnderTheProjectName)
{
    Dialogs->AnswerPrintToFile(PdfPath("tree.pdf"));
    ASSERT_TRUE(ChooseFromFileMenu(Form->mmPrintSheet));
    Form->PrintTree->trigger(); // a hidden item of the tree's pop-up menu
    const QStringList text = NonEmptyLines(PdfPages(PdfPath("tree.pdf")).value(0));
    EXPECT_EQ(text, QStringList({"Untitled.opr", "Empty project", "Query1"}));
}
