// A logged-on main window whose Query1 tab is driven as a user drives it: text typed or pasted
// into the editor, run keys pressed, the run waited for, and the grid's rows read back.
#pragma once

#include "app/SessionFixture.h"

#include "execution/FrameGrid.h"
#include "execution/FrameGridNav.h"
#include "support/WaitFor.h"
#include "workspace/Editor.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>
#include <QToolBar>

inline std::string S(const QString& s) { return s.toStdString(); }

class TRunTest : public TSessionTest
{
protected:
    TMyTabSheet* Tab() const { return Form->Pages->Sheet(1); }
    QAbstractItemModel* Grid() const { return Tab()->GridFrame->dbgrid->model(); }

    // Replaces Query1's text as the user would: select all, then type a line, or paste lines.
    void Type(const QString& text)
    {
        Form->Pages->setCurrentIndex(1);
        TEditor* editor = Tab()->Editor;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        if (text.contains('\n')) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            // Paste reaches the editor as a queued call, before the user's next key.
            QCoreApplication::processEvents();
        } else {
            QTest::keyClicks(editor, text);
        }
    }
    void PutCaret(int line)
    {
        Tab()->Editor->setCursorPosition(line - 1, 0);
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(Tab()->Editor, Qt::Key(key), modifiers);
    }
    // Waits until the tab's run has ended (its completion has been reported).
    void WaitForRun()
    {
        ASSERT_WITHIN(20000, !Tab()->Running && !Tab()->Queued) << "the run did not end";
    }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Grid()->rowCount(); ++row)
            texts << Grid()->index(row, column).data().toString();
        return texts;
    }
    QString Status(int section) const { return Tab()->GridFrame->StatusText(section); }

    QTableView* View() const { return Tab()->GridFrame->dbgrid; }
    void ClickCell(int row, int column)
    {
        const QRect cell = View()->visualRect(Grid()->index(row, column));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Types a new value into a cell and posts it with Enter.
    void TypeIntoCell(int row, int column, const QString& text)
    {
        ClickCell(row, column);
        TypeIntoCurrentCell(text);
    }
    // F2 on the grid's current cell, a new value typed over the old one, and Enter; the
    // selection stays as it was.
    void TypeIntoCurrentCell(const QString& text)
    {
        QTest::keyClick(View(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, View());
        // Ctrl+A would be Edit > Select All, which selects the grid's rows.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate posts the value after the key
    }
    void ClickButton(QAction* action)
    {
        QTest::mouseClick(Tab()->NavFrame->GridNavigator->widgetForAction(action), Qt::LeftButton);
    }
    // The one value a query gives on a session.
    static QString Value(TOracleSession* session, const QString& sql)
    {
        TOracleQuery query;
        query.SetSession(session);
        query.SetSQL(sql);
        query.Execute();
        return query.Eof() ? QString() : query.Field(0).ToString();
    }
};
