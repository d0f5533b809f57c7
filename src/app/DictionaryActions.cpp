#include "DictionaryActions.h"

#include "app/Main.h"
#include "dictionary/EditorPopupTableList.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QAction>

void CreateDictionaryActions(TForm1& form)
{
    auto* popupAction = new QAction(&form);
    popupAction->setObjectName("PopupAction");
    popupAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    QObject::connect(popupAction, &QAction::triggered, &form, [&form] { PopupActionExecute(form); });
    form.addAction(popupAction);

    auto* escAction = new QAction(&form);
    escAction->setObjectName("EscAction");
    escAction->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(escAction, &QAction::triggered, &form, [&form] { EscActionExecute(form); });
    form.addAction(escAction);
}

void PopupActionExecute(TForm1& form)
{
    if (TMyTabSheet* sheet = form.Pages->ActiveSheet())
        sheet->ShowDictionaryPopup(false, true);
}

// A shown pop-up is all that Esc closes; nothing else is stopped then.
void EscActionExecute(TForm1& form)
{
    TMyTabSheet* sheet = form.Pages->ActiveSheet();
    if (sheet && sheet->PopupList->isVisible()) {
        sheet->HidePopupList();
        sheet->FocusEditor();
        return;
    }
    form.mmStopClick();
}
