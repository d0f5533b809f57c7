// The stored form of DATE and TIMESTAMP values: sortable text "YYYY-MM-DD HH:MM:SS", with
// ".ffffff" for a TIMESTAMP. Comparing the texts compares the points in time.
#pragma once

#include "engine/EngineValue.h"

#include <QDateTime>
#include <QString>

// Oracle dates carry no time zone: inside the engine they are UTC date-times, so arithmetic
// never meets a daylight saving gap.
QDateTime MakeDateTime(const QDate& date, const QTime& time);
// Fields of a stored date, without building a QDateTime: the fetch of a date column stays cheap.
bool ParseStoredDateParts(const char* text, int length, TEngineDateTime& value);

// A TIMESTAMP keeps six fraction digits, nine when nanoseconds has digits below the microsecond;
// nanoseconds below 0 take the fraction from value.
QString FormatStoredDate(const QDateTime& value, bool withFraction = false, int nanoseconds = -1);
// The fraction of a stored timestamp in nanoseconds (QDateTime keeps milliseconds only); -1
// for text without a fraction.
int StoredNanoseconds(const char* text, int length);
// nanoseconds rounded to digits places; a carry into the next second moves value.
int RoundNanoseconds(QDateTime& value, int nanoseconds, int digits);
// Accepts the stored forms and a bare "YYYY-MM-DD"; false for anything else.
bool ParseStoredDate(const char* text, int length, QDateTime& value);
bool ParseStoredDate(const QString& text, QDateTime& value);
// True when text has exactly a stored form (so a value of an untyped expression is a date).
bool LooksLikeStoredDate(const char* text, int length);
