// Values as Oracle stores them into declared columns, in plain C++ over a value as SQLite holds
// it: NUMBER(p,s) rounds to its scale and refuses what its precision cannot hold, VARCHAR2(n)
// refuses longer text, CHAR(n) is blank-padded, DATE and TIMESTAMP read text through the
// session's formats. The SQL functions ora_fit_* (ColumnFit) and the binding of literal rows
// (EngineDatabase) both fit through here, so that both store the same.
#pragma once

#include <QByteArray>
#include <QString>

enum class TFitType { Null, Integer, Real, Text, Blob };

struct TFitValue
{
    TFitType Type = TFitType::Null;
    qint64 Integer = 0;
    double Real = 0;
    QByteArray Bytes; // Text as UTF-8, a Blob's bytes
};

// How a column takes values.
struct TColumnFit
{
    enum TKind { None, Number, Text, Date };
    TKind Kind = None;
    // Number: precision (-1 for none) and scale. Text: maximum length, and flags 1 blank-pads,
    // 2 counts characters. Date: 0 for a DATE, 1 for a TIMESTAMP, 10 + p for a TIMESTAMP(p).
    int Size = 0;
    int Detail = 0;
    QString Column; // "USER"."TABLE"."COLUMN", empty for a CAST
};

struct TFitError
{
    int Code = 0;
    QString Message;
};

// The session's formats that text meeting a DATE or TIMESTAMP is read with, and the decimal
// character of text meeting a NUMBER.
struct TNlsFormats
{
    QString Date;
    QString Timestamp;
    QChar Decimal = u'.';
};

// Fits value to the column in place; false, with error set, when it does not fit.
bool FitValue(const TColumnFit& fit, TFitValue& value, const TNlsFormats& formats, TFitError& error);
