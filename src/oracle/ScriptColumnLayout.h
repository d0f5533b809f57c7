// Script output laid out in columns as SQL*Plus does: each column as wide as its type asks
// (numbers right-aligned), at least as wide as its name, at most the column width.
#pragma once

#include "oracle/OracleValue.h"

#include <QList>

#include <QString>

struct TScriptColumn
{
    QString Name;
    int Type = 0; // TOracleType code
    int Precision = 0;
    int Scale = 0;
    int Size = 0;
};

class TOracleQuery;

// The columns of a query's result.
QList<TScriptColumn> ScriptColumns(const TOracleQuery& query);

// The width of a column; colWidth caps it when positive.
int ScriptColumnWidth(const TScriptColumn& column, int colWidth);

// text cut to the column's width and padded to it.
QString FormatColumnText(const QString& text, const TScriptColumn& column, int colWidth);

// The value as a script shows it: empty for Null, dates in the short date format (with the
// time unless it is midnight), numbers in their shortest form.
QString ScriptValueText(const TOracleValue& value);

// The header, the dashed ruler under it, and one row, each column separated by one blank.
QString ScriptHeaderLine(const QList<TScriptColumn>& columns, int colWidth);
QString ScriptRulerLine(const QList<TScriptColumn>& columns, int colWidth);
QString ScriptRowLine(const QList<TScriptColumn>& columns, const QList<TOracleValue>& row, int colWidth);
