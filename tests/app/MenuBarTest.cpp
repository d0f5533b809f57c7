// The menu bar, the tool bar and the shortcut rule: every item with its caption, shortcut and
// separator, and the menus that are no more than a way to reach a form or a tab.
#include "app/MenuFixture.h"

#include "about/About.h"
#include "project/ImportScripts.h"
#include "settings/Options.h"
#include "widgets/HelpWindow.h"

#include <QPushButton>
#include <QSet>
#include <QTextBrowser>

#include <QToolBar>

namespace {
class MenuBarTest : public TMenuTest
{
protected:
    // One line per item: its caption, a tab and its shortcut when it has one; "-" for a separator.
    static QStringList Items(const QMenu* menu)
    {
        QStringList items;
        for (const QAction* item : menu->actions()) {
            const QString shortcut = item->shortcut().toString();
            items << (item->isSeparator() ? "-" : shortcut.isEmpty() ? item->text() : item->text() + "\t" + shortcut);
        }
        return items;
    }
};
}

TEST_F(MenuBarTest, EveryMenuListsItsItemsShortcutsAndSeparators)
{
    Start();
    const QList<QPair<QString, QStringList>> expected = {
        {"&File",
         {"&New Project", "&Open Project\tCtrl+O", "&Save Project\tCtrl+S", "Save Project &As...", "-",
          "Save Sc&ript Output...", "-", "&Close Query", "Close A&ll", "-", "Log&in\tCtrl+L", "Logo&ff", "-",
          "&Print Query", "Print Pre&view", "Print Set&up", "-", "Exit"}},
        {"&Edit",
         {"&Undo\tCtrl+Z", "&Redo\tCtrl+Alt+Z", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "Cle&ar",
          "Select A&ll\tCtrl+A", "Copy &Grid Selection", "-", "C&omment", "UnCo&mment", "-", "&Find...\tCtrl+F", "Find &Next\tF3",
          "R&eplace..."}},
        {"&View", {"&Project", "&Objects\tCtrl+Shift+O"}},
        {"Ta&bs", {"&Next Tab\tCtrl+Tab", "&Previous Tab\tCtrl+Shift+Tab", "-", "&New Connection", "End &Connection"}},
        {"&Run",
         {"&Run Current\tF5", "Run &As Script\tF6", "Run For &Update\tF7", "&Stop", "Show Execution &Plan\tF8", "-",
          "&Commit\tCtrl+F5", "&Rollback\tCtrl+F6"}},
        {"&Tree",
         {"&Edit Query\tCtrl+E", "Pre&view Query\tF4", "-", "&Add Query\tCtrl+N", "Add &Subquery\tCtrl+Shift+N",
          "&Delete Query", "&Rename Query", "-", "&New Connection", "End &Connection"}},
        {"&Grid",
         {"Go To &First", "Go To &Previous", "Go To &Next", "Go To &Last", "-", "&Insert", "&Delete", "-", "&Accept",
          "&Cancel", "-", "&Save As..."}},
        {"T&ools", {"&Import Scripts...", "&History\tCtrl+H", "&Options..."}},
        {"&Help", {"&Contents", "-", "&About..."}},
    };
    const QList<QAction*> menus = Form->menuBar()->actions();
    ASSERT_EQ(menus.size(), expected.size());
    QSet<QChar> mnemonics;
    for (const QAction* menu : menus)
        mnemonics.insert(menu->text().at(menu->text().indexOf('&') + 1).toLower());
    EXPECT_EQ(mnemonics.size(), menus.size()) << "Alt and a letter opens exactly one menu";
    for (int i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i]->text(), expected[i].first);
        EXPECT_EQ(Items(menus[i]->menu()), expected[i].second) << S(expected[i].first);
    }
    // The hidden item is in no menu, yet keeps its shortcut.
    EXPECT_EQ(Form->mmCopyRows->text(), "Copy Row(s)");
    EXPECT_EQ(Form->mmCopyRows->shortcut().toString(), "Ctrl+Shift+C");
    EXPECT_FALSE(Form->Edit2->actions().contains(Form->mmCopyRows));
}

TEST_F(MenuBarTest, ToolButtonsCarryIconsAndTheirCaptionsAsTooltips)
{
    Start();
    QStringList tips;
    for (QAction* button : Form->ToolBar->actions()) {
        tips << (button->isSeparator() ? "-" : button->toolTip());
        if (!button->isSeparator()) {
            EXPECT_FALSE(button->icon().isNull()) << S(button->toolTip());
        }
    }
    EXPECT_EQ(tips, QStringList({"New Project", "Open Project", "Save Project", "-", "Print Query", "Print Preview", "-",
                                 "Cut", "Copy", "Paste", "Undo", "Redo", "-", "Run Current", "Run As Script",
                                 "Run For Update", "Stop", "-", "Commit", "Rollback"}));
    // Logged on, on Query1, nothing changed yet.
    for (QAction* enabled : {Form->tbNew, Form->tbOpen, Form->tbCut, Form->tbCopy, Form->tbPaste, Form->tbRunC})
        EXPECT_TRUE(enabled->isEnabled()) << S(enabled->toolTip());
    for (QAction* disabled : {Form->tbSave, Form->tbUndo, Form->tbRedo, Form->tbCommit, Form->tbRollback})
        EXPECT_FALSE(disabled->isEnabled()) << S(disabled->toolTip());
}

// The Run menu's rule disables Run Current on the preview before the key is served.
TEST_F(MenuBarTest, F5OnThePreviewTabRunsNothing)
{
    Start();
    Type("select * from emp");
    Form->Pages->setCurrentIndex(0);
    Form->Pages->Sheet(0)->Editor->setFocus();
    Key(Qt::Key_F5);
    QTest::qWait(50);
    EXPECT_FALSE(Form->Pages->Sheet(0)->Queued || Form->Pages->Sheet(0)->Running);
    EXPECT_FALSE(Tab()->Queued || Tab()->Running);
    EXPECT_TRUE(Dialogs->Shown().isEmpty());
    EXPECT_FALSE(Form->mmRunC->isEnabled());

    Form->Pages->setCurrentIndex(1);
    Editor()->setFocus();
    Key(Qt::Key_F5);
    WaitForRun();
    EXPECT_EQ(Grid()->rowCount(), 14);
}

TEST_F(MenuBarTest, CtrlTabVisitsEveryTabWithThePreviewAndWrapsAroundBothWays)
{
    Start();
    Form->Pages->setCurrentIndex(1);
    Editor()->setFocus();
    QList<int> forward;
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Tab, Qt::ControlModifier);
        forward << Form->Pages->currentIndex();
    }
    EXPECT_EQ(forward, QList<int>({0, 1, 0}));
    Form->Pages->ActiveSheet()->Editor->setFocus();
    Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->Pages->currentIndex(), 1);
    EXPECT_EQ(Editor()->text(), "") << "the editor got no tab character";
}

TEST_F(MenuBarTest, TabsMenuOffersNoConnectionCommandsOnThePreview)
{
    Start();
    Form->Pages->setCurrentIndex(0);
    EXPECT_FALSE(Choose(Form->mmTab, Form->mmNewConnection1));
    EXPECT_FALSE(Form->mmEndConnection1->isEnabled());
    Form->Pages->setCurrentIndex(1);
    OpenMenu(Form->mmTab);
    EXPECT_TRUE(Form->mmNewConnection1->isEnabled());
    EXPECT_FALSE(Form->mmEndConnection1->isEnabled()) << "Query1 has no connection of its own";
    CloseMenu(Form->mmTab);
}

// Each form's Help button opens the help window at the form's page of the user guide.
TEST_F(MenuBarTest, ToolsAndHelpOpenTheirForms)
{
    Start();
    QStringList shown;
    QStringList helpPages;
    const auto record = [&shown, &helpPages](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "&Help") {
                QTest::mouseClick(button, Qt::LeftButton);
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* help = qobject_cast<TfrmHelp*>(window); help && help->isVisible()) {
                        helpPages << help->Browser()->documentTitle();
                        help->close();
                    }
            }
        return int(QDialog::Rejected);
    };
    Dialogs->AnswerForm(record);
    EXPECT_TRUE(Choose(Form->ools1, Form->ImportScripts1));
    Dialogs->AnswerForm(record);
    EXPECT_TRUE(Choose(Form->ools1, Form->Options1));
    Dialogs->AnswerForm(record);
    EXPECT_TRUE(Choose(Form->Help2, Form->About1));
    EXPECT_EQ(shown, QStringList({"TImportScripts", "TfrmOptions", "TfrmAbout"}));
    EXPECT_EQ(helpPages, QStringList({"Importing scripts", "Options"}));
}
