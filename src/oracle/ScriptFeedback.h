// The feedback lines and error layout of script output, worded as SQL*Plus words them, which
// is what Oracle users read at a glance.
#pragma once

#include <QString>
#include <QStringList>

// "no rows selected", "1 row selected." or "N rows selected.".
QString QueryFeedback(qint64 rows);

// The feedback of a statement or block that returns no rows, from its words outside comments
// ("1 row created.", "Table created.", "PL/SQL procedure successfully completed."); empty
// when the statement has none.
QString StatementFeedback(const QStringList& words, qint64 rowsProcessed);

// Whether a statement's feedback needs the words after its first one, which name the object it
// acts on; every other statement is known by its first word alone.
bool FeedbackNeedsObjectWords(const QString& firstWord);

// A failing command's error as SQL*Plus shows it: the failing line, a "*" under the error
// column and "ERROR at line N:" before the message; just "ERROR:" when the line is unknown.
QStringList ErrorLayout(const QString& commandText, int line, int column, const QString& message);
