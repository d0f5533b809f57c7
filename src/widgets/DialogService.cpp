#include "DialogService.h"

#include "QtDialogService.h"

#include <QPointer>
#include <QWidget>

namespace {
std::unique_ptr<TDialogService>& Installed()
{
    static std::unique_ptr<TDialogService> service = std::make_unique<TQtDialogService>();
    return service;
}

QPointer<QWidget>& Parent()
{
    static QPointer<QWidget> parent;
    return parent;
}
}

TDialogService& Dialogs()
{
    return *Installed();
}

std::unique_ptr<TDialogService> SetDialogService(std::unique_ptr<TDialogService> service)
{
    std::swap(Installed(), service);
    return service;
}

void SetDialogParent(QWidget* parent)
{
    Parent() = parent;
}

QWidget* DialogParent()
{
    return Parent();
}
