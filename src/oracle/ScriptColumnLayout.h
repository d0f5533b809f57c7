// Script output laid out in columns as SQL*Plus does: each column as wide as its type asks
// (numbers right-aligned), at least as wide as its name, at most the column width, measured in
// screen cells (an East Asian wide character takes two). A text longer than its column goes on
// in the column on the next lines, or is cut, as SET WRAP and COLUMN say; a number never loses
// digits silently: it is rounded, shown in exponent form, or filled with "#" when even that does
// not fit.
#pragma once

#include "oracle/OracleValue.h"
#include "oracle/ScriptSettings.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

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

// The width of a column; colWidth caps it when positive; numWidth is the width of a number
// without precision; format is COLUMN ... FORMAT ("A20" for any column, "999.99" style for
// numbers).
int ScriptColumnWidth(const TScriptColumn& column, int colWidth, int numWidth = 10, const QString& format = QString());

// The widest text the short date format renders.
int ShortDateWidth(const QLocale& locale = QLocale());

// A number's text fitted into width: as it is when it fits, else with fewer decimals, else in
// exponent form ("1.2346E+10"), else width times "#".
QString FitNumberText(const QString& text, double value, int width, const QLocale& locale = QLocale());
// A number in exponent form with as many digits as width holds ("1.0000E-10"), else width
// times "#".
QString ExponentNumberText(double value, int width, const QLocale& locale = QLocale());

// The number laid out by a "999.99" style format (9 and 0 digits, "." and "," ); width times
// "#" when it does not fit.
QString FormatNumberText(double value, const QString& format, int width, const QLocale& locale = QLocale());

// The value as a script shows it: empty for Null, dates in the short date format (with the
// time unless it is midnight), numbers in their shortest form.
QString ScriptValueText(const TOracleValue& value, const QLocale& locale = QLocale());
// A number's text with the locale's decimal point and group separator turned into the given ones.
QString WithNumericCharacters(const QString& text, const QLocale& locale, QChar decimal, QChar group);

// A text's lines in a column width cells wide, as fold asks (BySetting counts as Wrapped).
QStringList FoldColumnText(QStringView text, int width, TColumnFold fold);

// The lines of one query's output: the header, the dashed ruler under it, and the rows, each
// column separated by one blank. The widths are worked out once, as a query may have many rows.
class TScriptRowLayout
{
public:
    TScriptRowLayout() = default;
    TScriptRowLayout(const QList<TScriptColumn>& columns, int colWidth);
    // With the headings, formats and number width of COLUMN and SET.
    TScriptRowLayout(QList<TScriptColumn> columns, int colWidth, const TScriptSettings& settings);

    // SET HEADING OFF and SET PAGESIZE 0 drop the header and the ruler.
    bool ShowsHeader() const { return HeaderShown; }

    QString HeaderLine() const;
    QString RulerLine() const;
    // The row's line; when a text goes on in its column, the further lines follow, joined by
    // line breaks, and the record separator after them.
    QString RowLine(const QList<TOracleValue>& row) const;

private:
    // A line being filled: it starts as blanks of the full width, and Shift counts the UTF-16
    // units the texts put so far take beyond their cells (or, negative, below), by which later
    // columns start elsewhere than at their offsets.
    struct TOutputLine
    {
        QString Text;
        qsizetype Shift = 0;
    };
    TOutputLine BlankLine() const;
    // Puts text into the column's place in line, cut to the column's width (numbers at its
    // right end, everything else at its left).
    void PutColumnText(TOutputLine& line, qsizetype column, QStringView text) const;
    bool PutPlainValue(TOutputLine& line, qsizetype column, const TOracleValue& value) const;

    QList<TScriptColumn> Columns;
    QList<int> Widths;
    QList<int> Offsets; // where each column starts in a line
    QList<bool> Numeric;
    QStringList Formats;
    QList<TColumnFold> Folds;
    TRecordSeparator RecordSeparator = TRecordSeparator::Wrapped;
    int LineWidth = 0;
    bool HeaderShown = true;
    QLocale Locale;
    QString DecimalPoint; // the locale's, read once rather than for every number
    QChar DecimalCharacter; // null for the locale's
    QChar GroupCharacter;
};
