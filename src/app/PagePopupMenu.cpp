// The tab container's pop-up menu: text commands on the active query, its script output, closing
// and printing it, and its own connection. It opens on the tab bar and in the editor; the grid
// and the output pane have menus of their own, and the bind variables list has none.
#include "Main.h"

#include "app/FocusedControl.h"
#include "app/MenuItems.h"
#include "printing/PrintCommands.h"
#include "workspace/BindFrame.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>

void TForm1::CreatePagePopupMenu()
{
    PagePopupMenu = new QMenu(this);
    Cut2 = AddMenuItem(PagePopupMenu, "Cut", QString(), [this] { Cut1Click(); });
    Copy2 = AddMenuItem(PagePopupMenu, "Copy", QString(), [this] { Copy1Click(); });
    Paste2 = AddMenuItem(PagePopupMenu, "Paste", QString(), [this] { Paste1Click(); });
    Clear2 = AddMenuItem(PagePopupMenu, "Clear", QString(), [this] { Clear1Click(); });
    pmSelectAll = AddMenuItem(PagePopupMenu, "Select All", QString(), [this] { SelectAll1Click(); });
    PagePopupMenu->addSeparator();
    Comment2 = AddMenuItem(PagePopupMenu, "Comment", QString(), [this] { Comment1Click(); });
    UnComment2 = AddMenuItem(PagePopupMenu, "UnComment", QString(), [this] { UnComment1Click(); });
    pmSSOutput = AddMenuItem(PagePopupMenu, "Save Script Output...", QString(), [this] { mmSSOutputClick(); });
    PagePopupMenu->addSeparator();
    pmCloseSheet = AddMenuItem(PagePopupMenu, "Close Query", QString(), [this] { mmCloseSheetClick(); });
    pmCloseAll = AddMenuItem(PagePopupMenu, "Close All", QString(), [this] { CloseAllPages1Click(); });
    PagePopupMenu->addSeparator();
    pmPrintSheet =
        AddMenuItem(PagePopupMenu, "Print Query", QString(), [this] { TPrintCommands::Of(this).mmPrintSheetClick(); });
    PagePopupMenu->addSeparator();
    pmNewConnection1 = AddMenuItem(PagePopupMenu, "New Connection", QString(), [this] { mmNewConnection1Click(); });
    pmEndConnection1 = AddMenuItem(PagePopupMenu, "End Connection", QString(), [this] { mmEndConnection1Click(); });
    pmSSOutput->setVisible(false);
    connect(PagePopupMenu, &QMenu::aboutToShow, this, &TForm1::PagePopupMenuPopup);

    Pages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Pages, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        for (const QWidget* clicked = Pages->childAt(at); clicked; clicked = clicked->parentWidget())
            if (qobject_cast<const Tframe_bindv*>(clicked))
                return;
        PagePopupMenu->popup(Pages->mapToGlobal(at));
    });
}

void TForm1::PagePopupMenuPopup()
{
    const TMyTabSheet* sheet = Pages->ActiveSheet();
    const TEditor* editor = sheet ? sheet->Editor : nullptr;
    const bool selection = editor && editor->HasSelection();
    Copy2->setEnabled(selection);
    const bool queryTab = Pages->count() > 1 && Pages->currentIndex() != 0;
    pmCloseSheet->setEnabled(queryTab);
    Cut2->setEnabled(queryTab && selection);
    Clear2->setEnabled(queryTab && selection);
    UnComment2->setEnabled(queryTab && selection);
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    Paste2->setEnabled(queryTab && clipboard && clipboard->hasText());
    Comment2->setEnabled(queryTab);
    pmCloseAll->setEnabled(Pages->count() >= 2);
    if (sheet && sheet->ScriptOutputShown) {
        Copy2->setEnabled(true);
        pmSSOutput->setVisible(true);
        pmSSOutput->setEnabled(sheet->OutputMemo && !sheet->OutputMemo->document()->isEmpty());
    } else {
        pmSSOutput->setVisible(false);
    }
    if (FocusedControlKind(this) == TFocusKind::Memo)
        Paste2->setEnabled(false);
    Edit1Click();
    pmSelectAll->setEnabled(SelectAll1->isEnabled());
    pmPrintSheet->setEnabled(editor && editor->lines() >= 1 && editor->length() > 0);
    const bool ownConnectionItems = Pages->currentIndex() > 0 && sheet && !sheet->Running;
    pmNewConnection1->setEnabled(ownConnectionItems);
    pmEndConnection1->setEnabled(ownConnectionItems && sheet->TabSession);
}
