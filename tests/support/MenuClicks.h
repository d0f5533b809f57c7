// A window's menus used as a user uses them: a menu opened by a click on the menu bar (so its
// rule runs) and an item clicked; a pop-up menu opened by a right click over a control.
#pragma once

class QAction;
class QMainWindow;
class QMenu;
class QPoint;
class QWidget;

// Opens the menu from the window's menu bar.
void OpenMenuOf(QMainWindow* window, QMenu* menu);
// Sends a right click to the control and waits for the pop-up menu.
void OpenPopupOver(QWidget* control, const QPoint& at, QMenu* menu);
// Clicks the item of the open menu. False, with the menu closed again, when the menu's rule left
// the item disabled.
bool ClickMenuItem(QMainWindow* window, QMenu* menu, QAction* item);
// A closed menu gives the keyboard back to the window, as the desktop does; on the offscreen
// platform the closed menu stays the active window.
void ReturnToWindow(QMainWindow* window);
