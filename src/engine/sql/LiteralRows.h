// The VALUES rows of an INSERT whose every value is a literal, as generated load scripts write
// them: the rows are bound, row by row, to one statement prepared once for the statement's
// shape, instead of SQLite parsing hundreds of rows of fitted values for every statement.
#pragma once

#include "engine/sql/SqlToken.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One value as SQLite's parser would read its literal: Real keeps the literal's text, which
// the row statement converts with SQLite's own reading of numbers.
struct TLiteralValue
{
    enum TKind { Null, Integer, Real, Text };
    TKind Kind = Null;
    qint64 Number = 0;
    QByteArray Bytes; // Text as UTF-8, Real as its literal text with the sign
};

struct TLiteralRows
{
    // "INSERT INTO t (a, b) VALUES" and "(fit(:1), fit(:2))": one row, each value a parameter.
    QString Prefix;
    QString Row;
    int Width = 0;
    QList<TLiteralValue> Values; // row after row, Width values each
    int Rows() const { return Width > 0 ? int(Values.size()) / Width : 0; }
    // The statement inserting count rows, their parameters numbered on from row to row.
    QString Sql(int count) const;
};

// Reads "(v, v, ...), (v, ...)" where every v is a number with an optional sign, a string or
// NULL and every row has as many values. False for anything else, which the statement's
// plain translation handles.
bool ReadLiteralRows(const TSqlTokens& tokens, int begin, TLiteralRows& rows);

// The parameter list of one row, "(:1, :2, ...)", each parameter (numbered by its first
// appearance) reading a bound Real as
// SQLite reads a number literal.
QString LiteralRowParameters(int width);
