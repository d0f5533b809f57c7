// DATE '...', TIMESTAMP '...' and INTERVAL '...' literals read as Oracle reads them, with
// Oracle's errors for text that is no such value.
#pragma once

#include <QString>
#include <QStringList>

// The stored text of DATE 'text' (timestamp false) or TIMESTAMP 'text': year, month and day
// separated by "-", a time of hours, minutes and seconds with an optional fraction after them,
// numbers of one digit or more. Throws TResolveError at offset: ORA-01861 for text of another
// shape, ORA-01841/01843/01847/01850/01851/01852 for a field out of its range, ORA-03001 for a
// TIMESTAMP with a time zone.
QString StoredDatetimeLiteral(const QString& text, bool timestamp, int offset);

// The fields of INTERVAL 'text' field [(precision)] [TO field [(precision)]] from the words
// after the text (precisions and TO left out). Throws TResolveError (ORA-30089) at the offset
// of a word that is no field, or at offset when none is given or more than two.
QStringList IntervalFields(const QStringList& words, const QList<int>& offsets, int offset);

// The days an INTERVAL 'text' of DAY to SECOND fields spans, for a RANGE frame over dates.
// Throws TResolveError at offset: ORA-01867 for text that does not fit the fields.
double IntervalDays(const QString& text, const QStringList& fields, int offset);
