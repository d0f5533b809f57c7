// The Grid menu: the active tab's navigator (moving, inserting, deleting, accepting and
// cancelling edits of a Run For Update) and saving the grid's rows to a file.
#include "Main.h"

#include "app/MenuItems.h"
#include "execution/FrameGrid.h"
#include "execution/FrameGridNav.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TForm1::CreateGridMenu()
{
    Grid1 = menuBar()->addMenu("&Grid");
    // Each item runs on the navigator or grid of the tab that is active when it is chosen.
    const auto navigator = [this](void (TFrame_gridnav::*handler)()) {
        return [this, handler] {
            if (TMyTabSheet* sheet = Pages->ActiveSheet(); sheet && sheet->NavFrame)
                (sheet->NavFrame->*handler)();
        };
    };
    mmGoToFirst = AddMenuItem(Grid1, "Go To &First", QString(), navigator(&TFrame_gridnav::tbFirstClick));
    mmGoToPrev = AddMenuItem(Grid1, "Go To &Previous", QString(), navigator(&TFrame_gridnav::tbPrevClick));
    mmGoToNext = AddMenuItem(Grid1, "Go To &Next", QString(), navigator(&TFrame_gridnav::tbNextClick));
    mmGoToLast = AddMenuItem(Grid1, "Go To &Last", QString(), navigator(&TFrame_gridnav::tbLastClick));
    Grid1->addSeparator();
    mmInsert = AddMenuItem(Grid1, "&Insert", QString(), navigator(&TFrame_gridnav::InsertClick));
    mmDelete = AddMenuItem(Grid1, "&Delete", QString(), navigator(&TFrame_gridnav::DeleteClick));
    Grid1->addSeparator();
    mmAccept = AddMenuItem(Grid1, "&Accept", QString(), navigator(&TFrame_gridnav::AcceptClick));
    mmCancel = AddMenuItem(Grid1, "&Cancel", QString(), navigator(&TFrame_gridnav::CancelClick));
    Grid1->addSeparator();
    mmSaveAs = AddMenuItem(Grid1, "&Save As...", QString(), [this] {
        if (TMyTabSheet* sheet = Pages->ActiveSheet(); sheet && sheet->GridFrame)
            sheet->GridFrame->grSaveAsClick();
    });
    connect(Grid1, &QMenu::aboutToShow, this, &TForm1::Grid1Click);
}

void TForm1::Grid1Click()
{
    const TMyTabSheet* sheet = Pages->ActiveSheet();
    const bool editMode = sheet && sheet->EditMode;
    for (QAction* item : {mmInsert, mmDelete, mmAccept, mmCancel})
        item->setEnabled(editMode);
    const bool rows = sheet && sheet->GridFrame && sheet->GridFrame->RecordCount() > 0;
    for (QAction* item : {mmGoToFirst, mmGoToPrev, mmGoToNext, mmGoToLast, mmSaveAs})
        item->setEnabled(rows);
}
