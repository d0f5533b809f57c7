// A main window with its tree and tabs, built in a temporary program directory with scripted
// dialogs, plus the few steps tests take on it the way a user would.
#pragma once

#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "project/Project.h"
#include "project/Tree.h"
#include "settings/ProgramSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"
#include "widgets/CollapsibleSplitter.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <gtest/gtest.h>


#include <memory>

class TWorkspaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ProgramSettings = TProgramSettings();
        ProgramSettings.WindowMaximized = false;
        Form = std::make_unique<TForm1>();
    }

    void TearDown() override
    {
        Form.reset();
        ProgramSettings = TProgramSettings();
    }

    TTree* Tree() const { return Form->QueryTree; }
    TPC* Pages() const { return Form->Pages; }
    TProject* Project() const { return Form->Project; }
    TQueryNode* Root() const { return Tree()->Model()->Root(); }

    // The node reached by a path of names, e.g. {"Empty project", "Query1"}.
    TQueryNode* Node(std::initializer_list<QString> path) const
    {
        TQueryNode* node = Root();
        for (const QString& name : path) {
            TQueryNode* found = nullptr;
            for (int row = 0; row < node->ChildCount() && !found; ++row)
                if (node->Child(row)->Data()->Name == name)
                    found = node->Child(row);
            if (!found)
                return nullptr;
            node = found;
        }
        return node;
    }

    TMyTabSheet* TabOf(const TQueryNode* node) const
    {
        return Pages()->Sheet(Pages()->FindTabById(node->Data()->TabId));
    }

    // Types into the editor, which gives it undo history.
    static void Type(TMyTabSheet* sheet, const QString& text) { sheet->Editor->insert(text); }

    // Selects a node as a click in the tree does.
    void Click(TQueryNode* node) const
    {
        Tree()->selectionModel()->setCurrentIndex(Tree()->Model()->IndexOf(node),
                                                  QItemSelectionModel::ClearAndSelect);
    }

    TTempProgramDir Dir;
    TScriptedDialogsScope Dialogs;
    std::unique_ptr<TForm1> Form;
};
