// The VALUES rows of an INSERT whose every value is a literal, as generated load scripts write
// them: each value is fitted to its column here (ValueFit, as ora_fit_* would in SQL) and the
// rows are bound in chunks to plain statements prepared once for the statement's shape,
// instead of SQLite parsing and evaluating hundreds of rows of fitted values for every statement.
#pragma once

#include "engine/functions/ValueFit.h"
#include "engine/sql/SqlToken.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// One value as SQLite's parser would read its literal: Real keeps the literal's text.
struct TLiteralValue
{
    enum TKind { Null, Integer, Real, Text };
    TKind Kind = Null;
    qint64 Number = 0;
    QByteArray Bytes; // Text as UTF-8, Real as its literal text with the sign
};
// Moved in memory as a whole when the list of a statement's values grows.
Q_DECLARE_TYPEINFO(TLiteralValue, Q_RELOCATABLE_TYPE);

struct TLiteralRows
{
    // "INSERT INTO t (a, b) VALUES", and how each target column takes its value.
    QString Prefix;
    QList<TColumnFit> Fits;
    int Width = 0;
    QList<TLiteralValue> Values; // row after row, Width values each
    int Rows() const { return Width > 0 ? int(Values.size()) / Width : 0; }
    // The statement inserting count rows of plain parameters.
    QString Sql(int count) const;
};

// Reads "(v, v, ...), (v, ...)" where every v is a number with an optional sign, a string or
// NULL and every row has as many values. False for anything else, which the statement's
// plain translation handles.
bool ReadLiteralRows(const TSqlTokens& tokens, int begin, TLiteralRows& rows);

// The same rows read straight from the statement's text, without tokens, for "INSERT INTO ...
// VALUES (...), ..." whose rows hold only numbers without exponent, '...' strings, NULL and signs,
// with blanks but no comments, and nothing after them but ";" or "/". prefix receives the tokens
// through VALUES, rowsOffset where the first row starts. False for any other text, which the
// tokens then decide.
bool ScanLiteralRows(const QString& text, TSqlTokens& prefix, int& rowsOffset, TLiteralRows& rows);

// Reads a Real literal's text as SQLite's parser reads a number literal.
using TRealReader = std::function<double(const QByteArray& text)>;

// The value a literal stores into its column, as the statement's SQL text would store it;
// false, with error set, when it does not fit.
bool FitLiteral(const TLiteralValue& literal, const TColumnFit& fit, const TNlsFormats& formats, const TRealReader& readReal,
                TFitValue& value, TFitError& error);
