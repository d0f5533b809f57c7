#include "FocusedControl.h"

#include "project/SQueueTree.h"
#include "project/Tree.h"
#include "workspace/BindFrame.h"
#include "workspace/PC.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>

// A control inside the trees, the editor, the bind variables list or the output pane (an in-place
// name editor of the tree, say) counts as that control; the tab container only when the focus is
// on the container or its tab bar, not inside a page.
TFocusKind FocusedControlKind(const QWidget* window)
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window)
        return TFocusKind::Other;
    if (qobject_cast<const QAbstractButton*>(focused))
        return TFocusKind::Button;
    if (qobject_cast<const TPC*>(focused) || qobject_cast<const TPC*>(focused->parentWidget()))
        return TFocusKind::TabContainer;
    for (const QWidget* control = focused; control && control != window; control = control->parentWidget()) {
        if (qobject_cast<const QsciScintilla*>(control))
            return TFocusKind::Editor;
        if (qobject_cast<const TTree*>(control))
            return TFocusKind::QueryTree;
        if (qobject_cast<const TSQueueTree*>(control))
            return TFocusKind::SessionTree;
        if (qobject_cast<const Tframe_bindv*>(control))
            return TFocusKind::ValueList;
        if (qobject_cast<const QPlainTextEdit*>(control))
            return TFocusKind::Memo;
    }
    return TFocusKind::Other;
}
