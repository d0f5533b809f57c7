#include "app/Main.h"
#include "settings/ProgramSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"
#include "widgets/HelpWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTextBrowser>

namespace {

QAction* MenuItem(QMenuBar* bar, const QString& menu, const QString& item)
{
    for (QAction* top : bar->actions())
        if (top->text() == menu && top->menu())
            for (QAction* action : top->menu()->actions())
                if (action->text() == item)
                    return action;
    return nullptr;
}

TfrmHelp* OpenHelpWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<TfrmHelp*>(widget); help && help->isVisible())
            return help;
    return nullptr;
}

} // namespace

TEST(HelpMenu, ContentsOpensTheGuideAtItsTableOfContents)
{
    TTempProgramDir dir;
    TScriptedDialogsScope dialogs;
    ProgramSettings = TProgramSettings();
    {
        TForm1 form;
        QAction* contents = MenuItem(form.menuBar(), "&Help", "&Contents");
        ASSERT_NE(contents, nullptr);
        contents->trigger();
        TfrmHelp* help = OpenHelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->Browser()->documentTitle(), "Tarnwick user guide");
        help->close();
    }
    ProgramSettings = TProgramSettings();
}
