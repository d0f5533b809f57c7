// A logged-on main window whose menus are used as a user uses them: a menu opened by a click on
// the menu bar (so its rule runs) and an item clicked, pop-up menus opened by a right click, keys
// pressed where the focus is.
#pragma once

#include "app/RunFixture.h"
#include "project/Project.h"
#include "project/Tree.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>

class TMenuTest : public TRunTest
{
protected:
    // The logon dialog of the start is answered; what the test looks at comes after it.
    void Start()
    {
        TRunTest::Start();
        Dialogs->Clear();
    }

    // Opens the menu from the menu bar and clicks the item. False, with the menu closed again,
    // when the menu's rule left the item disabled.
    bool Choose(QMenu* menu, QAction* item)
    {
        OpenMenu(menu);
        return ClickItem(menu, item);
    }

    void OpenMenu(QMenu* menu)
    {
        QMenuBar* bar = Form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << "the menu did not open";
    }

    // Right-clicks a control and clicks the item of the pop-up menu that opens.
    bool ChoosePopup(QWidget* control, QPoint at, QMenu* menu, QAction* item)
    {
        OpenPopup(control, at, menu);
        return ClickItem(menu, item);
    }

    void OpenPopup(QWidget* control, QPoint at, QMenu* menu)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
        QApplication::sendEvent(control, &event);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << "the pop-up menu did not open";
    }

    bool ClickItem(QMenu* menu, QAction* item)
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
        ReturnToTheWindow();
        return enabled;
    }

    void CloseMenu(QMenu* menu)
    {
        menu->hide();
        ReturnToTheWindow();
    }

    // A closed menu gives the keyboard back to the main window, as the desktop does; on the
    // offscreen platform the closed menu stays the active window.
    void ReturnToTheWindow()
    {
        QCoreApplication::processEvents();
        if (Form->isVisible() && !Form->isActiveWindow())
            QApplication::setActiveWindow(Form.get());
    }

    // The key goes to the control that has the focus, as a key press of the user does.
    static void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    TEditor* Editor() const { return Form->Pages->ActiveSheet()->Editor; }

    TTree* Tree() const { return Form->QueryTree; }

    // The query of the project tree with this name, or null.
    TQueryNode* Query(const QString& name) const
    {
        for (TQueryNode* node = Tree()->Model()->FirstNode(); node; node = TQueryTreeModel::NextNode(node))
            if (node->Data()->Name == name)
                return node;
        return nullptr;
    }
};
