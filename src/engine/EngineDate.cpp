// Stored date text, parsed by hand: the fetch of a date column must stay cheap.
#include "engine/EngineDate.h"

namespace {

bool Digits(const char* text, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

QString FormatStoredDate(const QDateTime& value, bool withFraction, int nanoseconds)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString text;
    if (d.year() >= 0 && d.year() <= 9999) {
        // Every stored value goes through here: digits by hand rather than a formatted print.
        char digits[19] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
        auto put = [&digits](int at, int number, int width) {
            for (int i = width - 1; i >= 0; --i, number /= 10)
                digits[at + i] = char('0' + number % 10);
        };
        put(0, d.year(), 4);
        put(5, d.month(), 2);
        put(8, d.day(), 2);
        put(11, t.hour(), 2);
        put(14, t.minute(), 2);
        put(17, t.second(), 2);
        text = QString::fromLatin1(digits, 19);
    } else {
        text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    }
    if (!withFraction)
        return text;
    if (nanoseconds < 0)
        nanoseconds = t.msec() * 1000000;
    if (nanoseconds % 1000 == 0)
        text += QString::asprintf(".%06d", nanoseconds / 1000);
    else
        text += QString::asprintf(".%09d", nanoseconds);
    return text;
}

int StoredNanoseconds(const char* text, int length)
{
    if (length <= 20 || text[19] != '.')
        return -1;
    int nanoseconds = 0;
    for (int i = 20; i < 29; ++i)
        nanoseconds = nanoseconds * 10 + (i < length && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0);
    return nanoseconds;
}

int RoundNanoseconds(QDateTime& value, int nanoseconds, int digits)
{
    int unit = 1;
    for (int i = digits; i < 9; ++i)
        unit *= 10;
    long long rounded = (static_cast<long long>(nanoseconds) + unit / 2) / unit * unit;
    if (rounded >= 1000000000) {
        rounded -= 1000000000;
        value = value.addSecs(1);
    }
    value = value.addMSecs(-value.time().msec()).addMSecs(rounded / 1000000);
    return int(rounded);
}

bool LooksLikeStoredDate(const char* text, int length)
{
    TEngineDateTime ignored;
    return (length == 19 || length == 26 || length == 29) && ParseStoredDateParts(text, length, ignored);
}

QDateTime MakeDateTime(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

bool ParseStoredDate(const char* text, int length, QDateTime& value)
{
    TEngineDateTime parts;
    if (!ParseStoredDateParts(text, length, parts))
        return false;
    value = MakeDateTime(parts.Date, parts.Time);
    return true;
}

bool ParseStoredDateParts(const char* text, int length, TEngineDateTime& value)
{
    int year, month, day, hour = 0, minute = 0, second = 0, micro = 0;
    if (length < 10 || !Digits(text, 4, year) || text[4] != '-' || !Digits(text + 5, 2, month) || text[7] != '-'
        || !Digits(text + 8, 2, day))
        return false;
    if (length > 10) {
        if (length < 19 || text[10] != ' ' || !Digits(text + 11, 2, hour) || text[13] != ':'
            || !Digits(text + 14, 2, minute) || text[16] != ':' || !Digits(text + 17, 2, second))
            return false;
        if (length > 19) {
            const int fraction = length - 20;
            if (text[19] != '.' || fraction < 1 || fraction > 9 || !Digits(text + 20, fraction, micro))
                return false;
            for (int i = fraction; i < 6; ++i)
                micro *= 10;
            for (int i = 6; i < fraction; ++i)
                micro /= 10;
        }
    }
    value.Date = QDate(year, month, day);
    value.Time = QTime(hour, minute, second, micro / 1000);
    return value.Date.isValid() && value.Time.isValid();
}

bool ParseStoredDate(const QString& text, QDateTime& value)
{
    const QByteArray utf8 = text.toUtf8();
    return ParseStoredDate(utf8.constData(), int(utf8.size()), value);
}
