// The SQL*Plus settings a script changes with SET, WHENEVER and COLUMN. They belong to the run
// rather than to one file: a nested script starts with them and hands its changes back.
#pragma once

#include <QChar>
#include <QMap>
#include <QString>

// What ends a script run early: EXIT, QUIT, or WHENEVER SQLERROR/OSERROR EXIT.
struct TScriptExit
{
    enum TEnd { Default, Commit, Rollback };
    bool Exit = false;
    // The status the script asked for; absent for a plain EXIT, whose status the runner
    // derives from whether anything failed.
    bool HasCode = false;
    int Code = 0;
    TEnd End = Default; // Default: the runner keeps a clean run's work and drops a failed one's
};

// The WHENEVER SQLERROR or OSERROR rule; not Chosen until a WHENEVER command sets it.
struct TWheneverRule
{
    bool Chosen = false;
    TScriptExit Action; // Action.Exit false: CONTINUE
};

// What a text longer than its column shows: the rest on the next lines of the column, cut
// every width characters (WRAPPED) or between words (WORD_WRAPPED), or only its first line
// (TRUNCATED). A column without its own choice follows SET WRAP.
enum class TColumnFold { BySetting, Wrapped, WordWrapped, Truncated };

// After which rows a line of blanks separates them: SET RECSEP WRAPPED, EACH or OFF.
enum class TRecordSeparator { Wrapped, Each, Off };

// COLUMN name FORMAT/HEADING/NEW_VALUE/WRAPPED/WORD_WRAPPED/TRUNCATED.
struct TColumnSettings
{
    QString Heading;      // empty: the column's name
    QString Format;       // "A20" for text, "999.99" style for numbers; empty: by type
    QString NewValue;     // the variable that receives the column's value of the last row
    TColumnFold Fold = TColumnFold::BySetting;
};

struct TScriptSettings
{
    // Substitution: SET DEFINE OFF|ON|char, SET SCAN OFF|ON.
    bool DefineOn = true;
    QChar DefineChar = '&';
    // Feedback: SET FEEDBACK OFF|ON|n; a query's row count shows from FeedbackRows rows on.
    bool FeedbackOn = true;
    int FeedbackRows = 1;
    bool HeadingOn = true;  // SET HEADING; SET PAGESIZE 0 also drops headings
    int PageSize = 14;
    int NumWidth = 10;      // the width of a number column without precision
    bool WrapOn = true;     // SET WRAP: a text longer than its column goes on in the next lines
    TRecordSeparator RecordSeparator = TRecordSeparator::Wrapped;
    bool TrimSpool = false; // trailing blanks of spooled lines are left out
    bool Verify = false;    // old/new lines around a substituted command
    bool Echo = false;
    bool Timing = false;
    bool AutoPrint = false; // SET AUTOPRINT: a block's bind variables are printed after it
    TWheneverRule SqlError;
    TWheneverRule OsError;
    QMap<QString, TColumnSettings> Columns; // by upper-case column name
    // The session's NLS_NUMERIC_CHARACTERS after an ALTER SESSION changed them, which numbers
    // are shown with; null while the session keeps ".,", when the locale's characters show.
    QChar DecimalCharacter;
    QChar GroupCharacter;
};
