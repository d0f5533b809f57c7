#include "PC.h"

#include "coordinator/Mediator.h"
#include "project/QueryTreeModel.h"
#include "settings/FontSettings.h"
#include "widgets/DialogService.h"
#include "workspace/MyTabSheet.h"
#include "workspace/TabImages.h"


TPC::TPC(QWidget* parent)
    : QTabWidget(parent)
{
    setFont(ProgramFont());
    setMovable(false);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (TMyTabSheet* sheet = Sheet(index); sheet && Coordinator)
            sheet->TabShow();
    });
}

TMyTabSheet* TPC::Sheet(int pageIndex) const
{
    return qobject_cast<TMyTabSheet*>(widget(pageIndex));
}

TMyTabSheet* TPC::ActiveSheet() const
{
    return Sheet(currentIndex());
}

TMyTabSheet* TPC::AddSheet(const QString& caption)
{
    auto* sheet = new TMyTabSheet(this);
    sheet->SetCoordinator(Coordinator);
    setCurrentIndex(addTab(sheet, caption));
    return sheet;
}

void TPC::FreePage(int pageIndex)
{
    TMyTabSheet* sheet = Sheet(pageIndex);
    if (!sheet)
        return;
    removeTab(pageIndex);
    delete sheet;
}

int TPC::FindTabById(int tabId) const
{
    if (tabId == 0)
        return -1;
    for (int page = 0; page < count(); ++page)
        if (Sheet(page)->TabId == tabId)
            return page;
    return -1;
}

void TPC::CloseAllTabs()
{
    while (count() > 0) {
        TMyTabSheet* sheet = Sheet(count() - 1);
        sheet->DestroyTabControls();
        FreePage(count() - 1);
    }
}

// Logging on a tab's own connection belongs to the session layer; until it exists a request
// for a new connection opens the tab on the main session.
void TPC::OpenTab(int pageIndex, TQueryNode* node, bool newConnection, const std::optional<QString>& sqlText,
                  const QString& name, int& tabId)
{
    TMyTabSheet* sheet = nullptr;
    bool loadText = true;
    if (pageIndex != -1) {
        if (pageIndex == currentIndex() && Coordinator->IsTabModified(pageIndex) && !newConnection) {
            const TMsgAnswer answer =
                Dialogs().MessageBox("The query " + tabText(pageIndex) + " has been changed. Do you want to reload?",
                                     TMsgIcon::Confirmation, TMsgButtons::YesNo);
            if (answer != TMsgAnswer::Yes)
                return;
        } else {
            loadText = false;
        }
        setCurrentIndex(pageIndex);
        sheet = Sheet(pageIndex);
    } else {
        sheet = AddSheet(EscapeAmpersands(name));
        ++LastTabId;
        sheet->TabId = LastTabId;
        tabId = LastTabId;
        sheet->QueryNode = node;
    }
    if (loadText && !(newConnection && !sqlText))
        sheet->SetEditorText(sqlText.value_or(QString()));
    Coordinator->UpdateControls();
}

void TPC::SetTabImage(int tabId, int imageIndex)
{
    const int page = FindTabById(tabId);
    if (page < 0)
        return;
    Sheet(page)->ImageIndex = imageIndex;
    setTabIcon(page, TabImage(imageIndex));
}

QString TPC::EscapeAmpersands(const QString& caption)
{
    QString escaped;
    escaped.reserve(caption.size());
    for (QChar c : caption) {
        escaped += c;
        if (c == '&')
            escaped += c;
    }
    return escaped;
}
