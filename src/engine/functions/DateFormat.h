// Oracle date format models ("DD.MM.YYYY HH24:MI:SS", "DD-MON-RR", "fmMonth DD, YYYY") for
// TO_CHAR and TO_DATE.
#pragma once

#include <QDateTime>
#include <QString>

// The format of DATE values turned into text without a model.
inline constexpr const char* DefaultDateModel = "DD-MON-RR";

QString FormatDate(const QDateTime& value, const QString& model);
// False (ORA-01821) for a model holding text that is neither an element nor quoted or punctuation.
bool CheckDateModel(const QString& model, QString& error);
// On failure returns false and sets code and text to Oracle's error.
bool ParseDate(const QString& text, const QString& model, QDateTime& value, int& code, QString& error);
