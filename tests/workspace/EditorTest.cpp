#include "workspace/Editor.h"

#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

class EditorTest : public testing::Test
{
protected:
    TEditor Editor;

    void Type(Qt::Key key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&Editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&Editor, &release);
    }

    void TypeText(const QString& text)
    {
        for (const QChar ch : text)
            Type(ch == ' ' ? Qt::Key_Space : Qt::Key_A, ch);
    }
};

} // namespace

TEST_F(EditorTest, TabTypesFourBlanks)
{
    Type(Qt::Key_Tab, "\t");
    TypeText("x");
    EXPECT_EQ(Editor.text(), "    x");
    EXPECT_EQ(Editor.CaretColumn(), 6);
}

TEST_F(EditorTest, ModifiedIsHavingUndoHistory)
{
    Editor.LoadText("select 1 from dual");
    EXPECT_FALSE(Editor.Modified());
    TypeText("a");
    EXPECT_TRUE(Editor.Modified());
    EXPECT_TRUE(Editor.CanUndo());
    Editor.ClearUndoHistory();
    EXPECT_FALSE(Editor.Modified());
    EXPECT_EQ(Editor.text(), "aselect 1 from dual");
}
