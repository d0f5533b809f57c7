// The Tabs menu: moving between tabs and the active tab's own connection; and the tab container's
// change, after which the tool bar follows the tab shown.
#include "Main.h"

#include "app/MenuItems.h"
#include "coordinator/Mediator.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TForm1::CreateTabsMenu()
{
    mmTab = menuBar()->addMenu("Ta&bs");
    NextTab1 = AddMenuItem(mmTab, "&Next Tab", "Ctrl+Tab", [this] { NextTab1Click(); });
    PreviousTab1 = AddMenuItem(mmTab, "&Previous Tab", "Ctrl+Shift+Tab", [this] { PreviousTab1Click(); });
    mmTab->addSeparator();
    mmNewConnection1 = AddMenuItem(mmTab, "&New Connection", QString(), [this] { mmNewConnection1Click(); });
    mmEndConnection1 = AddMenuItem(mmTab, "End &Connection", QString(), [this] { mmEndConnection1Click(); });
    connect(mmTab, &QMenu::aboutToShow, this, &TForm1::mmTabClick);
}

void TForm1::mmTabClick()
{
    const TMyTabSheet* sheet = Pages->ActiveSheet();
    const bool queryTab = Pages->currentIndex() > 0 && sheet && !sheet->Running;
    mmNewConnection1->setEnabled(queryTab);
    mmEndConnection1->setEnabled(queryTab && sheet->TabSession);
}

// The preview tab is one of the tabs visited; both directions wrap around.
void TForm1::NextTab1Click()
{
    if (Pages->count() > 0)
        Pages->setCurrentIndex((Pages->currentIndex() + 1) % Pages->count());
}

void TForm1::PreviousTab1Click()
{
    if (Pages->count() > 0)
        Pages->setCurrentIndex((Pages->currentIndex() + Pages->count() - 1) % Pages->count());
}

void TForm1::PageControlonChange()
{
    Mediator->UpdateControls();
}
