// Fitting one value to its column: text lengths, CHAR padding and date text here, numbers in
// decimal (DecimalNumber).
#include "engine/functions/ValueFit.h"

#include "engine/EngineDate.h"
#include "engine/functions/DateFormat.h"
#include "engine/functions/DecimalNumber.h"
#include "engine/functions/NumberText.h"

#include <algorithm>

namespace {

bool IsNullValue(const TFitValue& value)
{
    return value.Type == TFitType::Null || (value.Type == TFitType::Text && value.Bytes.isEmpty());
}

bool Fail(TFitError& error, int code, const QString& message)
{
    error.Code = code;
    error.Message = message;
    return false;
}

void SetText(TFitValue& value, const QString& text)
{
    value.Type = text.isEmpty() ? TFitType::Null : TFitType::Text;
    value.Bytes = text.toUtf8();
}

// The stored form of a DATE at midnight, as FormatStoredDate writes it (day's year is 1 to 9999).
void SetStoredDay(TFitValue& value, const QDate& day)
{
    char digits[] = "0000-00-00 00:00:00";
    auto put = [&digits](int at, int number, int width) {
        for (int i = width - 1; i >= 0; --i, number /= 10)
            digits[at + i] = char('0' + number % 10);
    };
    put(0, day.year(), 4);
    put(5, day.month(), 2);
    put(8, day.day(), 2);
    value.Type = TFitType::Text;
    value.Bytes = QByteArray(digits, 19);
}

int CharacterCount(const char* text, qsizetype bytes)
{
    int count = 0;
    for (qsizetype i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool FitNumberValue(const TColumnFit& fit, TFitValue& value, QChar decimal, TFitError& error)
{
    switch (FitNumber(value, fit.Size, fit.Detail, decimal)) {
    case TNumberFit::Fits:
        return true;
    case TNumberFit::NotANumber:
        return Fail(error, 1722, QStringLiteral("invalid number"));
    case TNumberFit::TooLarge:
        return Fail(error, 1438, QStringLiteral("value larger than specified precision allowed for this column"));
    case TNumberFit::Overflow:
        return Fail(error, 1426, QStringLiteral("numeric overflow"));
    }
    return true;
}

bool FitTextValue(const TColumnFit& fit, TFitValue& value, TFitError& error)
{
    const std::optional<TExactDecimal> stored = value.Type == TFitType::Blob ? StoredDecimal(value.Bytes.constData(), int(value.Bytes.size())) : std::nullopt;
    if (value.Type == TFitType::Blob && !stored)
        return true;
    if (stored)
        value.Bytes = NumberToText(*stored).toUtf8();
    else if (value.Type == TFitType::Integer)
        value.Bytes = QByteArray::number(value.Integer);
    else if (value.Type == TFitType::Real)
        value.Bytes = NumberToText(value.Real).toUtf8();
    value.Type = TFitType::Text;
    const int maximum = fit.Size;
    const int length = (fit.Detail & 2) ? CharacterCount(value.Bytes.constData(), value.Bytes.size()) : int(value.Bytes.size());
    if (maximum > 0 && length > maximum) {
        if (fit.Column.isEmpty())
            return Fail(error, 25137, QStringLiteral("Data value out of range")); // a CAST
        return Fail(error, 12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)").arg(fit.Column).arg(length).arg(maximum));
    }
    if ((fit.Detail & 1) && length < maximum)
        value.Bytes.append(QByteArray(maximum - length, ' '));
    return true;
}

bool FitDateValue(const TColumnFit& fit, TFitValue& value, const TNlsFormats& formats, TFitError& error)
{
    const bool timestamp = fit.Size != 0;
    const int digits = fit.Size >= 10 ? std::clamp(fit.Size - 10, 0, 9) : 6;
    if (value.Type != TFitType::Text) {
        // A stored long number is a blob too, but a NUMBER to the user.
        const bool raw = value.Type == TFitType::Blob && !StoredDecimal(value.Bytes.constData(), int(value.Bytes.size()));
        return Fail(error, 932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                    .arg(timestamp ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE"),
                                         raw ? QStringLiteral("BINARY") : QStringLiteral("NUMBER")));
    }
    const char* text = value.Bytes.constData();
    const int length = int(value.Bytes.size());
    if (LooksLikeStoredDate(text, length)) {
        QDateTime stored;
        const int nanoseconds = StoredNanoseconds(text, length);
        if (length == 19 || (timestamp && nanoseconds < 0))
            return true;
        if (!timestamp)
            value.Bytes.truncate(19); // a DATE keeps whole seconds
        else if (ParseStoredDate(text, length, stored))
            SetText(value, FormatStoredDate(stored, true, RoundNanoseconds(stored, nanoseconds, digits)));
        return true;
    }
    QDate day;
    if (!timestamp && ReadDefaultModelDate(text, length, formats.Date, day)) {
        SetStoredDay(value, day);
        return true;
    }
    const QString input = QString::fromUtf8(text, length);
    QDateTime date;
    int code = 0;
    QString message;
    int nanoseconds = 0;
    if (timestamp && ParseDate(input, formats.Timestamp, date, code, message, &nanoseconds)) {
        SetText(value, FormatStoredDate(date, true, RoundNanoseconds(date, nanoseconds, digits)));
        return true;
    }
    if (!ParseDate(input, formats.Date, date, code, message))
        return Fail(error, code, message);
    SetText(value, FormatStoredDate(date, timestamp));
    return true;
}

} // namespace

bool FitValue(const TColumnFit& fit, TFitValue& value, const TNlsFormats& formats, TFitError& error)
{
    if (fit.Kind == TColumnFit::None)
        return true;
    if (IsNullValue(value)) {
        value = TFitValue();
        return true;
    }
    switch (fit.Kind) {
    case TColumnFit::None:
        return true;
    case TColumnFit::Number:
        return FitNumberValue(fit, value, formats.Decimal, error);
    case TColumnFit::Text:
        return FitTextValue(fit, value, error);
    case TColumnFit::Date:
        return FitDateValue(fit, value, formats, error);
    }
    return true;
}
