// DESCRIBE and EXEC as ordinary SQL: a describe becomes a query on the data dictionary, an
// EXEC an anonymous block. Each generated text carries a marker at characters 11 to 22 that
// the execution thread and the tab container recognise.
#pragma once

#include <QString>

class TOracleScript;

// The text with "--" comments removed and every line break turned into a blank. A "--" inside
// a string literal counts as a comment start as well.
QString StripLineComments(const QString& text);

// The number of leading characters of text (what follows an "&") that form a variable name.
int VariableNameLength(const QString& text);

struct TDescribeQuery
{
    QString Text; // the describe query, or the cleaned command when it names no object
    bool HasVariables = false; // the target holds "&" variables
    bool UsageError = false; // the target is malformed ("scott..emp")
};

// The describe query for a DESC or DESCRIBE command's text.
TDescribeQuery BuildDescribeQueryText(const QString& commandText);

// The anonymous block that runs an EXEC or EXECUTE command's call; the cleaned command when
// it holds no call.
QString WrapExecCallText(const QString& commandText);

// The rewrites applied to command index of a script, through the script so that the command's
// kind follows its new text. usageError is set (never cleared) for a malformed target.
void BuildDescribeQuery(TOracleScript& script, int index, bool& describeHasVariables, bool& describeUsageError);
void WrapExecCall(TOracleScript& script, int index);

// Run As Script: every DESC or DESCRIBE and every EXEC or EXECUTE of the script rewritten.
void RewriteDescribeAndExec(TOracleScript& script);
