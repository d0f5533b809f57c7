// The File menu: project commands, script output, closing tabs, logon and logoff, printing and
// Exit, with the rule that enables its items when it opens.
#include "Main.h"

#include "app/MenuItems.h"
#include "oracle/OracleSession.h"
#include "printing/PrintCommands.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>

void TForm1::CreateFileMenu()
{
    Fi1 = menuBar()->addMenu("&File");
    mmNew = AddMenuItem(Fi1, "&New Project", QString(), [this] { mmNewClick(); });
    mmOpen = AddMenuItem(Fi1, "&Open Project", "Ctrl+O", [this] { mmOpenClick(); });
    mmSave = AddMenuItem(Fi1, "&Save Project", "Ctrl+S", [this] { mmSaveClick(); });
    mmSaveAs2 = AddMenuItem(Fi1, "Save Project &As...", QString(), [this] { mmSaveAs2Click(); });
    Fi1->addSeparator();
    mmSSOutput = AddMenuItem(Fi1, "Save Sc&ript Output...", QString(), [this] { mmSSOutputClick(); });
    Fi1->addSeparator();
    mmCloseSheet = AddMenuItem(Fi1, "&Close Query", QString(), [this] { mmCloseSheetClick(); });
    mmCloseAll = AddMenuItem(Fi1, "Close A&ll", QString(), [this] { CloseAllPages1Click(); });
    Fi1->addSeparator();
    mmLogin = AddMenuItem(Fi1, "Log&in", "Ctrl+L", [this] { mmLoginClick(); });
    mmLogoff = AddMenuItem(Fi1, "Logo&ff", QString(), [this] { mmLogoffClick(); });
    Fi1->addSeparator();
    mmPrintSheet = AddMenuItem(Fi1, "&Print Query", QString(), [this] { TPrintCommands::Of(this).mmPrintSheetClick(); });
    mmPrintPreview =
        AddMenuItem(Fi1, "Print Pre&view", QString(), [this] { TPrintCommands::Of(this).mmPrintPreviewClick(); });
    PrinterSetup1 =
        AddMenuItem(Fi1, "Print Set&up", QString(), [this] { TPrintCommands::Of(this).PrinterSetup1Click(); });
    Fi1->addSeparator();
    Exit1 = AddMenuItem(Fi1, "Exit", QString(), [this] { Exit1Click(); });

    mmNew->setIcon(CommandIcon("document-new"));
    mmOpen->setIcon(CommandIcon("document-open"));
    mmSave->setIcon(CommandIcon("document-save"));
    mmPrintSheet->setIcon(CommandIcon("document-print"));
    mmPrintPreview->setIcon(CommandIcon("document-print-preview"));
    connect(Fi1, &QMenu::aboutToShow, this, &TForm1::Fi1Click);
}

void TForm1::Fi1Click()
{
    mmSave->setEnabled(Project->Modified);
    const bool queryTab = Pages->count() > 1 && Pages->currentIndex() != 0;
    mmCloseSheet->setEnabled(queryTab);
    mmCloseAll->setEnabled(queryTab);
    mmLogoff->setEnabled(MainSession && MainSession->Connected());
    bool hasNode = false;
    const bool group = QueryTree->FocusIsGroup(hasNode);
    const bool printable = QueryTree->SelectedNode() && !group;
    mmPrintSheet->setEnabled(printable);
    mmPrintPreview->setEnabled(printable);
    const TMyTabSheet* active = Pages->ActiveSheet();
    mmSSOutput->setEnabled(active && active->ScriptOutputShown && active->OutputMemo
                           && !active->OutputMemo->document()->isEmpty());
}
