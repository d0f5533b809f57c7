// A logged-on main window whose menus are used as a user uses them: a menu opened by a click on
// the menu bar (so its rule runs) and an item clicked, pop-up menus opened by a right click, keys
// pressed where the focus is.
#pragma once

#include "app/RunFixture.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "support/MenuClicks.h"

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

    void OpenMenu(QMenu* menu) { OpenMenuOf(Form.get(), menu); }

    // Right-clicks a control and clicks the item of the pop-up menu that opens.
    bool ChoosePopup(QWidget* control, QPoint at, QMenu* menu, QAction* item)
    {
        OpenPopup(control, at, menu);
        return ClickItem(menu, item);
    }

    void OpenPopup(QWidget* control, QPoint at, QMenu* menu) { OpenPopupOver(control, at, menu); }

    bool ClickItem(QMenu* menu, QAction* item) { return ClickMenuItem(Form.get(), menu, item); }

    void CloseMenu(QMenu* menu)
    {
        menu->hide();
        ReturnToTheWindow();
    }

    void ReturnToTheWindow() { ReturnToWindow(Form.get()); }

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
