// Oracle date format models ("DD.MM.YYYY HH24:MI:SS", "DD-MON-RR", "fmMonth DD, YYYY") for
// TO_CHAR and TO_DATE.
#pragma once

#include <QDateTime>
#include <QString>

// The format of DATE values turned into text without a model.
inline constexpr const char* DefaultDateModel = "DD-MON-RR";

// nanoseconds, when 0 or more, is the fraction FF writes (value keeps milliseconds only).
QString FormatDate(const QDateTime& value, const QString& model, int nanoseconds = -1);
// False (ORA-01821) for a model holding text that is neither an element nor quoted or punctuation.
bool CheckDateModel(const QString& model, QString& error);
// On failure returns false and sets code and text to Oracle's error.
// nanoseconds, when given, receives the whole fraction FF read.
bool ParseDate(const QString& text, const QString& model, QDateTime& value, int& code, QString& error, int* nanoseconds = nullptr);
