#include "support/MenuClicks.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

void OpenMenuOf(QMainWindow* window, QMenu* menu)
{
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << "the menu did not open";
}

void OpenPopupOver(QWidget* control, const QPoint& at, QMenu* menu)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << "the pop-up menu did not open";
}

bool ClickMenuItem(QMainWindow* window, QMenu* menu, QAction* item)
{
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) {
        ADD_FAILURE() << "the menu did not open";
        return false;
    }
    EXPECT_TRUE(menu->actions().contains(item));
    const bool enabled = item->isEnabled();
    if (enabled)
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    else
        menu->hide();
    ReturnToWindow(window);
    return enabled;
}

void ReturnToWindow(QMainWindow* window)
{
    QCoreApplication::processEvents();
    if (window->isVisible() && !window->isActiveWindow())
        QApplication::setActiveWindow(window);
}
