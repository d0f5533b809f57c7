// The Tools menu (script import, the query history, options) and the Help menu (the user guide, the About window).
#include "Main.h"

#include "about/About.h"
#include "app/MenuItems.h"
#include "coordinator/Mediator.h"
#include "oracle/OracleSession.h"
#include "project/ImportScripts.h"
#include "settings/Options.h"
#include "settings/ProgramSettings.h"
#include "widgets/DialogService.h"
#include "widgets/HelpWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TForm1::CreateToolsAndHelpMenus()
{
    ools1 = menuBar()->addMenu("T&ools");
    ImportScripts1 = AddMenuItem(ools1, "&Import Scripts...", QString(), [this] { ImportScripts1Click(); });
    mmHistory = AddMenuItem(ools1, "&History", "Ctrl+H", [this] { mmHistoryClick(); });
    Options1 = AddMenuItem(ools1, "&Options...", QString(), [this] { Options1Click(); });

    Help2 = menuBar()->addMenu("&Help");
    Contents1 = AddMenuItem(Help2, "&Contents", QString(), [this] { Contents1Click(); });
    Help2->addSeparator();
    About1 = AddMenuItem(Help2, "&About...", QString(), [this] { About1Click(); });
    Contents1->setIcon(CommandIcon("help-contents"));
    About1->setIcon(CommandIcon("help-about"));
}

void TForm1::ImportScripts1Click()
{
    TImportScripts import(this, Mediator);
    Dialogs().Execute(import);
}

// The dialog loads the settings when it is built and writes them back when it goes.
void TForm1::Options1Click()
{
    const bool popupWasShown = ProgramSettings.ShowPopup;
    {
        TfrmOptions options(this);
        Dialogs().Execute(options);
    }
    // The names were not loaded while the pop-up was off.
    if (!popupWasShown && ProgramSettings.ShowPopup && MainSession->Connected())
        Mediator->StartDictionaryLoad(MainSession.get());
}

void TForm1::Contents1Click()
{
    ShowHelpTopic(HelpContentsTopic);
}

void TForm1::About1Click()
{
    TfrmAbout about(this);
    Dialogs().Execute(about);
}
