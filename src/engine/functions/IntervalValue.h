// Oracle's INTERVAL values as the engine keeps them: text in Oracle's own display form,
// "+DDDDDDDDD HH:MM:SS.FFFFFF" for DAY TO SECOND and "+YY-MM" for YEAR TO MONTH, so that a
// selected interval reads as Oracle shows it. Date arithmetic and EXTRACT read them back.
#pragma once

#include <QDateTime>
#include <QString>

struct TInterval
{
    bool YearToMonth = false;
    qint64 Months = 0;      // YEAR TO MONTH: signed total
    qint64 Nanoseconds = 0; // DAY TO SECOND: signed total
};

// INTERVAL 'text' leading [TO trailing]: false when the text does not fit the fields (ORA-01867).
bool ReadIntervalLiteral(const QString& text, const QString& leading, const QString& trailing, TInterval& value);
// False for text that is no interval in the display form.
bool ParseInterval(const QString& text, TInterval& value);
// The display form with leading (days or years) and fraction digits.
QString FormatInterval(const TInterval& value, int leadingDigits, int fractionDigits);
// date moved by the interval (sign -1 moves it back); false for a day the month does not have
// (ORA-01839), as Oracle adds months without moving the day.
bool AddInterval(const QDateTime& date, const TInterval& interval, int sign, QDateTime& result);
