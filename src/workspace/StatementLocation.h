// Choosing the text a run executes: the whole editor text (Run As Script), the selection, or
// the statement under the caret with the DEFINE commands above it, DESCRIBE and EXEC rewritten.
// The script component splits the text; these functions decide on its command list.
#pragma once

#include "oracle/ScriptSplitter.h"

#include <QList>
#include <QString>
#include <QStringList>

class TOracleScript;

// What the choice needs to know of one command of the script.
struct TStatementCommand
{
    TScriptCommandKind Kind = TScriptCommandKind::Other;
    int FirstLine = 0;  // 0-based
    QString FirstWord;  // upper case; empty when the command has no words
    QString Text;
};

struct TLocatedStatement
{
    int Index = 0;          // the chosen command
    int FirstLine = 0;      // its first line (0-based), 0 without commands
    QString DefinePreamble; // DEFINE commands at or above it, each followed by CR LF
};

// The statement under caretLine (1-based): the last command starting at or above it, where a
// plain script command on or just above the caret hands the choice on to the command after it.
TLocatedStatement LocateStatement(const QList<TStatementCommand>& commands, int caretLine);

// The commands of a script, as LocateStatement reads them.
QList<TStatementCommand> StatementCommands(const TOracleScript& script);

// The lines of text with leading blanks and control characters removed.
QStringList LeftTrimmedLines(const QString& text);

// The editor's side of a run.
struct TRunTextRequest
{
    QString EditorText;
    QString SelectedText; // empty: no selection
    int CaretLine = 1;    // 1-based
    bool AsScript = false;
    bool ExplainPlan = false;
};

// What the preparation of a run keeps besides the script's lines.
struct TRunText
{
    QString StatementText;      // the chosen statement (empty for a script or a selection run unchanged)
    QString DefinePreamble;
    int StatementLine = 0;      // 0-based first line of the statement; 1 for a selection run unchanged; -1 as script
    int SelectionCaretLine = -1; // the caret line (1-based) when a selection was run
    bool DescribeRun = false;
    bool DescribeUsageError = false;
    bool DescribeHasVariables = false;
    bool PushesVariables = false; // an EXEC or DESCRIBE: the panel's values go to the script first
    bool HasCommands = false;
};

// The lines of a text, at CR LF, LF or CR.
QStringList SplitLines(const QString& text);

// Loads the script with the text to execute and reports the statement chosen.
TRunText PrepareRunText(TOracleScript& script, const TRunTextRequest& request);
