// A dock of the main window whose pages are tabs that the user closes one by one; the dock is
// made the first time a page is added to it and shows whenever one is.
#pragma once

#include <QString>

class QMainWindow;
class QTabWidget;
class QWidget;

// Adds page (the dock's tabs take it over) under caption and shows it; dockName names the dock
// so that later pages go to the same one.
void AddToTabbedDock(QMainWindow* window, const QString& dockName, const QString& title, QWidget* page,
                     const QString& caption);
// The tabs of the dock, or none before the first page was added.
QTabWidget* TabbedDockTabs(QMainWindow* window, const QString& dockName);
