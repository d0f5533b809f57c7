// Building the main window's menus: one call per item, with its caption, shortcut and handler.
#pragma once

#include <QString>

#include <functional>

class QAction;
class QIcon;
class QMenu;

QAction* AddMenuItem(QMenu* menu, const QString& caption, const QString& shortcut, std::function<void()> handler);

// The icon of a command: the desktop theme's icon of that freedesktop name, else the program's
// own drawing of it (app/icons).
QIcon CommandIcon(const QString& themeName);
