// A shown main window whose first activation brings up the logon dialog, answered with keys,
// plus what session tests look at: the session tree's lines, the main session, rows counted by
// a second session.
#pragma once

#include "app/Main.h"
#include "coordinator/Mediator.h"
#include "oracle/OracleQuery.h"
#include "oracle/OracleSession.h"
#include "project/SQueueTree.h"
#include "settings/Options.h"
#include "settings/ProgramSettings.h"
#include "support/LogonKeys.h"
#include "support/ScriptedDialogs.h"
#include "support/TempProgramDir.h"
#include "workspace/MyTabSheet.h"
#include "workspace/PC.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <memory>

class TSessionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ProgramSettings = TProgramSettings();
        ProgramSettings.WindowMaximized = false;
    }

    void TearDown() override
    {
        Form.reset();
        ProgramSettings = TProgramSettings();
    }

    // Writes the settings the window will read, then starts it; the first activation's logon
    // dialog is answered with the keys.
    void Start(const QList<TLogonKey>& keys = DemoLogonKeys(), TLogonSeen* seen = nullptr)
    {
        // The options form reads an existing file first; without one it writes what is in memory.
        QFile::remove(Dir.FilePath("Tarnwick.ini"));
        {
            TfrmOptions save;
        }
        AnswerLogonWithKeys(*Dialogs, keys, {}, seen);
        Form = std::make_unique<TForm1>();
        Form->show();
        // The first activation runs the logon dialog modally inside its handler.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->FirstActivation; }, 5000));
        // The window is active again once the dialog has closed, so its shortcuts reach it.
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    TOracleSession* Main() const { return Mediator->MainSession(); }

    // The background loads of object names share their sessions; a test that uses a session
    // directly lets them end first.
    void WaitForDictionaryLoads() const
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                if (Mediator->DictionaryRunning)
                    return false;
                for (int page = 0; page < Form->Pages->count(); ++page)
                    if (Form->Pages->Sheet(page)->DictionaryRunning)
                        return false;
                return true;
            },
            20000));
    }

    // One line per node, indented by level: "Transaction Queue", "  DEMO@embedded:demo" ...
    QStringList SessionTreeLines() const
    {
        QStringList lines;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
            lines.append(QString(level * 2, ' ') + item->text(0));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), level + 1);
        };
        for (int i = 0; i < Form->SessionTree->topLevelItemCount(); ++i)
            walk(Form->SessionTree->topLevelItem(i), 0);
        return lines;
    }

    static void Sql(TOracleSession* session, const QString& text)
    {
        TOracleQuery query;
        query.SetSession(session);
        query.SetSQL(text);
        query.Execute();
    }

    // Rows of a table as another session sees them, that is, committed rows only.
    static qint64 CommittedRows(const QString& table, const QString& database = "embedded:demo")
    {
        TOracleSession reader;
        reader.LogOn("DEMO", QString(), database);
        TOracleQuery count;
        count.SetSession(&reader);
        count.SetSQL("select count(*) from " + table);
        count.Execute();
        return count.Field(0).ToInt64();
    }

    TTempProgramDir Dir;
    TScriptedDialogsScope Dialogs;
    std::unique_ptr<TForm1> Form;
};
