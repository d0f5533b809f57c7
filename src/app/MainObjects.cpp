// The "Objects" panel in the main window: the left side's "Project" and "Objects" tabs, the View
// menu that switches between them, and the query tabs the panel's actions fill and run.
#include "Main.h"

#include "browser/ObjectBrowser.h"
#include "coordinator/Mediator.h"
#include "app/MenuItems.h"
#include "widgets/DialogService.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>

void TForm1::CreateViewMenu()
{
    View1 = menuBar()->addMenu("&View");
    mmViewProject = AddMenuItem(View1, "&Project", QString(), [this] { LeftTabs->setCurrentIndex(0); });
    mmViewObjects = AddMenuItem(View1, "&Objects", "Ctrl+Shift+O", [this] { mmViewObjectsClick(); });
}

void TForm1::CreateObjectBrowser(QWidget* projectSide)
{
    LeftTabs = new QTabWidget(Panel2);
    LeftTabs->setObjectName("LeftTabs");
    LeftTabs->setDocumentMode(true);
    LeftTabs->addTab(projectSide, "Project");
    ObjectBrowser = new TObjectBrowser(LeftTabs);
    LeftTabs->addTab(ObjectBrowser, "Objects");
    connect(ObjectBrowser, &TObjectBrowser::OpenTextRequested, this, &TForm1::OpenObjectText);
    connect(ObjectBrowser, &TObjectBrowser::InsertNameRequested, this, [this](const QString& name) {
        TMyTabSheet* sheet = Pages->ActiveSheet();
        if (Pages->currentIndex() < 1 || !sheet) {
            Dialogs().MessageBox("Open a query tab to insert the name into.", TMsgIcon::Information, TMsgButtons::Ok);
            return;
        }
        sheet->Editor->replaceSelectedText(name);
        sheet->FocusEditor();
    });
}

// Ctrl+Shift+O goes to the objects and their filter, and from there back to the project.
void TForm1::mmViewObjectsClick()
{
    if (LeftTabs->currentWidget() == ObjectBrowser && ObjectBrowser->isVisible() && ObjectBrowser->FilterBox()->hasFocus()) {
        LeftTabs->setCurrentIndex(0);
        return;
    }
    LeftTabs->setCurrentWidget(ObjectBrowser);
    ObjectBrowser->FilterBox()->setFocus();
    ObjectBrowser->FilterBox()->selectAll();
}

// The main session's objects open in a new query tab; a tab's own connection's in that tab,
// below its text, so that they run where they were found.
void TForm1::OpenObjectText(TOracleSession* session, int tabId, const QString& text, TObjectRun run)
{
    Q_UNUSED(session);
    TMyTabSheet* sheet = nullptr;
    if (tabId == -1) {
        const int pages = Pages->count();
        Mediator->AddQuery(false);
        if (Pages->count() == pages) // an empty project got its first group only
            Mediator->AddQuery(false);
        if (Pages->count() == pages)
            return;
        sheet = Pages->ActiveSheet();
        sheet->Editor->setText(text);
    } else {
        const int page = Mediator->FindTabIndex(tabId);
        sheet = Pages->Sheet(page);
        if (!sheet)
            return;
        Pages->setCurrentIndex(page);
        TEditor& editor = *sheet->Editor;
        const QString existing = editor.text();
        const QString separator = existing.isEmpty() ? QString() : existing.endsWith('\n') ? "\n" : "\n\n";
        editor.append(separator + text);
        const int first = existing.isEmpty() ? 0 : int(existing.count('\n')) + int(separator.size());
        editor.setCursorPosition(first, 0);
    }
    sheet->FocusEditor();
    if (run == TObjectRun::Statement)
        mmRunCClick();
    else if (run == TObjectRun::Script)
        mmRunASClick();
}
