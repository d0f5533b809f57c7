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

QString FormatStoredDate(const QDateTime& value, bool withFraction = false);
// Accepts the stored forms and a bare "YYYY-MM-DD"; false for anything else.
bool ParseStoredDate(const char* text, int length, QDateTime& value);
bool ParseStoredDate(const QString& text, QDateTime& value);
// True when text has exactly a stored form (so a value of an untyped expression is a date).
bool LooksLikeStoredDate(const char* text, int length);
