#include "DictionaryActions.h"

#include "app/Main.h"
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
    QObject::connect(escAction, &QAction::triggered, &form, [&form] { form.mmStopClick(); });
    form.addAction(escAction);
}

void PopupActionExecute(TForm1& form)
{
    if (TMyTabSheet* sheet = form.Pages->ActiveSheet())
        sheet->ShowDictionaryPopup(false, true);
}
