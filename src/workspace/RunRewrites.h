// The texts a run sends instead of the statement itself: the explain-plan script built around
// it, and the Run For Update form that also selects each row's ROWID.
#pragma once

#include <QString>
#include <QStringList>

// The script that explains the statement into plan_table and then selects the plan tree.
QStringList ExplainPlanScript(const QString& statementText);

struct TForUpdateStatement
{
    QString Text;        // what runs: the rewritten statement, or the statement unchanged when refused
    QString UpdateTable; // the text between FROM and the next clause, blanks kept
    bool Valid = false;  // a single-table query that can be written back
};

// The statement with ", ROWID" (or "a.*, a.ROWID" with the table aliased "a") added before its
// FROM, and whether it is a query whose rows can be written back.
TForUpdateStatement RewriteForUpdate(const QString& statementText);
