// Script output laid out in columns as SQL*Plus does: each column as wide as its type asks
// (numbers right-aligned), at least as wide as its name, at most the column width.
#pragma once

#include "oracle/OracleValue.h"

#include <QList>
#include <QLocale>
#include <QString>

class TOracleQuery;

struct TScriptColumn
{
    QString Name;
    int Type = 0; // TOracleType code
    int Precision = 0;
    int Scale = 0;
    int Size = 0;
};

// The columns of a query's result.
QList<TScriptColumn> ScriptColumns(const TOracleQuery& query);

// The width of a column; colWidth caps it when positive.
int ScriptColumnWidth(const TScriptColumn& column, int colWidth);

// The value as a script shows it: empty for Null, dates in the short date format (with the
// time unless it is midnight), numbers in their shortest form.
QString ScriptValueText(const TOracleValue& value, const QLocale& locale = QLocale());

// The lines of one query's output: the header, the dashed ruler under it, and the rows, each
// column separated by one blank. The widths are worked out once, as a query may have many rows.
class TScriptRowLayout
{
public:
    TScriptRowLayout() = default;
    TScriptRowLayout(const QList<TScriptColumn>& columns, int colWidth);

    QString HeaderLine() const;
    QString RulerLine() const;
    QString RowLine(const QList<TOracleValue>& row) const;

private:
    // Puts text into the column's place in line, cut to the column's width (numbers at its
    // right end, everything else at its left).
    void FormatColumnText(QString& line, qsizetype column, const QString& text) const;

    QList<TScriptColumn> Columns;
    QList<int> Widths;
    QList<int> Offsets; // where each column starts in a line
    int LineWidth = 0;
    QLocale Locale;
};
