// Oracle date format models ("DD.MM.YYYY HH24:MI:SS", "DD-MON-RR", "fmMonth DD, YYYY") for
// TO_CHAR and TO_DATE.
#pragma once

#include <QDateTime>
#include <QString>

// The format of DATE values turned into text without a model.
inline constexpr const char* DefaultDateModel = "DD-MON-RR";

// nanoseconds, when 0 or more, is the fraction FF writes (value keeps milliseconds only).
QString FormatDate(const QDateTime& value, const QString& model, int nanoseconds = -1);
// The longest text FormatDate can write under model, as Oracle sizes TO_CHAR's result: names
// padded to the longest of their kind, numbers to their full width. 0 when the model holds an
// element of no fixed width (FF without digits) or is not valid.
int DateModelLength(const QString& model);
// False (ORA-01821) for a model holding text that is neither an element nor quoted or punctuation.
bool CheckDateModel(const QString& model, QString& error);
// On failure returns false and sets code and text to Oracle's error.
// nanoseconds, when given, receives the whole fraction FF read.
bool ParseDate(const QString& text, const QString& model, QDateTime& value, int& code, QString& error, int* nanoseconds = nullptr);
// The dates a script loads are mostly "DD-MON-RR" text under that model, the default: text of
// exactly the form "05-MAR-17" or "05-MAR-2017" under exactly that model is read here from its
// bytes, giving the date ParseDate gives (the time is midnight). False for any other text or
// model and for a date ParseDate refuses, which the caller then reads with ParseDate, for the
// value or the error.
bool ReadDefaultModelDate(const char* text, int length, const QString& model, QDate& date);
