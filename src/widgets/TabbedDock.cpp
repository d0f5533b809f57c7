#include "widgets/TabbedDock.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabWidget>

QTabWidget* TabbedDockTabs(QMainWindow* window, const QString& dockName)
{
    auto* dock = window->findChild<QDockWidget*>(dockName, Qt::FindDirectChildrenOnly);
    return dock ? qobject_cast<QTabWidget*>(dock->widget()) : nullptr;
}

void AddToTabbedDock(QMainWindow* window, const QString& dockName, const QString& title, QWidget* page,
                     const QString& caption)
{
    QTabWidget* tabs = TabbedDockTabs(window, dockName);
    auto* dock = tabs ? qobject_cast<QDockWidget*>(tabs->parentWidget()) : nullptr;
    if (!tabs) {
        dock = new QDockWidget(title, window);
        dock->setObjectName(dockName);
        tabs = new QTabWidget(dock);
        tabs->setObjectName(dockName + "Tabs");
        tabs->setTabsClosable(true);
        tabs->setDocumentMode(true);
        QObject::connect(tabs, &QTabWidget::tabCloseRequested, tabs, [tabs, dock](int index) {
            delete tabs->widget(index);
            if (tabs->count() == 0)
                dock->hide();
        });
        dock->setWidget(tabs);
        window->addDockWidget(Qt::RightDockWidgetArea, dock);
    }
    tabs->setCurrentIndex(tabs->addTab(page, caption));
    dock->show();
    dock->raise();
}
