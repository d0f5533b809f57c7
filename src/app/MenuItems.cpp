#include "MenuItems.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

QAction* AddMenuItem(QMenu* menu, const QString& caption, const QString& shortcut, std::function<void()> handler)
{
    QAction* item = menu->addAction(caption);
    if (!shortcut.isEmpty())
        item->setShortcut(QKeySequence(shortcut));
    QObject::connect(item, &QAction::triggered, menu, [handler = std::move(handler)] { handler(); });
    return item;
}

QIcon CommandIcon(const QString& themeName)
{
    // The drawings are compiled into this static library; nothing else references them, so the
    // linker keeps them only when asked to.
    Q_INIT_RESOURCE(CommandIcons);
    return QIcon::fromTheme(themeName, QIcon(":/icons/" + themeName + ".svg"));
}
