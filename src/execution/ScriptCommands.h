// What makes a script run read like a SQL*Plus session, on top of the script component: SPOOL
// with its spool file, nested "@" and "@@" scripts, the stop after DISCONNECT, "Statement
// Ignored" for commands nobody carries out, query rows laid out in columns, server output after
// each command, and the messages of the DESCRIBE and EXEC texts the tab generates. The execution
// thread and the command-line runner both run scripts through this class.
#pragma once

#include "execution/ScriptFolders.h"
#include "oracle/OracleScript.h"

#include <QFile>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TOracleSession;

// The outcome of a run, written by the run and by a cancel from the UI thread.
class TResultMessage
{
public:
    QString Get() const;
    void Set(const QString& message);

private:
    mutable QMutex Mutex;
    QString Message;
};

class TScriptCommands
{
public:
    // The bytes of server output a run's session buffers, read after every command.
    static constexpr int ServerOutputBuffer = 20000;

    struct TSettings
    {
        TScriptFolders Folders;
        bool ShowSQLInScript = false;
        // The rewrites a script's text gets before it runs (DESCRIBE and EXEC as SQL), given
        // to every nested "@" script as well.
        std::function<void(TOracleScript&)> PrepareScript;
    };

    TScriptCommands(TOracleScript& script, TOracleSession* session, TResultMessage& resultMessage,
                    const TSettings& settings);
    ~TScriptCommands();

    // Registers the handlers: in script mode all of them, else only AfterCommand and OnError.
    void Attach(bool asScript);
    // Removes every handler from the script, which outlives this object.
    void Detach();

    // A cancel: the next output line ends the script.
    void Cancel() { Cancelled = true; }
    // Closes the spool file; one that cannot be written to the end is reported as failed.
    void CloseSpool();

    void ScriptCommand(TOracleScript& script);
    void ScriptAfterCommand(TOracleScript& script);
    void ScriptOutput(TOracleScript& script, const QString& line);
    void ScriptData(TOracleScript& script, const QList<TOracleValue>& row);
    void ScriptError(TOracleScript& script);

private:
    void Write(const QString& text) { Script.WriteOutput(text); }
    void EchoMarkedCommand(const QString& text);
    void RunNestedScript(const QString& text);
    void AfterOtherCommand(const QStringList& words, bool asScript);
    void Spool(const QString& argument);
    void EndMarkedCommand();
    void SpoolWriteFailed();
    // The target folder of a typed path; reports a missing folder and falls back to base.
    QString ResolveFolder(const QString& typed, const QString& folderPart, const QString& base, QString& message) const;

    TOracleScript& Script;
    TOracleSession* Session;
    TResultMessage& ResultMessage;
    TSettings Settings;
    bool AsScript = false;
    std::atomic<bool> Cancelled {false};
    bool OutputHandlerActive = true;

    QFile SpoolFile;
    bool Disconnected = false;
    bool DescribeFoundRows = false;
    bool NestedScriptRan = false;
    bool NestedScriptFailed = false; // its file could not be found or read
    QString CommandMarker;
    QString NestedScriptMessage;
    TOracleScript::TOutputOptions SavedOutputOptions;
    std::unique_ptr<TOracleScript> NestedScript;
    int HeaderCommandIndex = -4;
    int HeaderResult = -1; // the script's result whose header was written (PRINT writes several per command)
    TScriptRowLayout DataLayout; // of the query whose header was written last
};
