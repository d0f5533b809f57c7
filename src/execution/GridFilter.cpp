#include "execution/GridFilter.h"

#include "execution/CellText.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

bool IsNumber(const TOracleValue& value)
{
    const auto kind = value.Kind();
    return kind == TOracleValue::Float || kind == TOracleValue::Integer || kind == TOracleValue::Decimal;
}

// A bound typed by the user: a number (either decimal point), or a date, with or without a time.
struct TOperand
{
    TOracleValue Value;
    bool WholeDay = false; // a date without a time
};

std::optional<TOperand> ReadNumber(const QString& text)
{
    QString plain = text;
    plain.replace(QLocale().decimalPoint(), ".");
    const TOracleValue number = TOracleValue::FromNumberText(plain);
    if (number.IsNull())
        return std::nullopt;
    return TOperand {number};
}

std::optional<TOperand> ReadDate(const QString& text)
{
    const QDateTime stamp = QDateTime::fromString(text, CellDateTimeFormat());
    if (stamp.isValid())
        return TOperand {TOracleValue(stamp.date(), stamp.time())};
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return TOperand {TOracleValue(day, QTime(0, 0)), true};
    return std::nullopt;
}

// A column of any other kind (whole numbers come as such) takes whichever the text is.
std::optional<TOperand> ReadOperand(const QString& typed, TColumnType type)
{
    const QString text = typed.trimmed();
    if (type == TColumnType::Double)
        return ReadNumber(text);
    if (type == TColumnType::Date)
        return ReadDate(text);
    if (auto number = ReadNumber(text))
        return number;
    return ReadDate(text);
}

TOracleValue NextDay(const TOracleValue& day)
{
    return TOracleValue(day.DatePart().addDays(1), QTime(0, 0));
}

QString OperandError(TColumnType type)
{
    return type == TColumnType::Double ? QStringLiteral("Not a number: compare with a number such as 10 or 2.5")
                                       : QStringLiteral("Not a date: compare with a date such as 2024-03-01 or "
                                                        "2024-03-01 13:30:00");
}

// "a..b": both ends included; a day as the upper end includes its times.
TColumnFilter ReadRange(const QString& text, qsizetype dots, TColumnType type)
{
    TColumnFilter filter;
    const auto low = ReadOperand(text.left(dots), type);
    const auto high = ReadOperand(text.mid(dots + 2), type);
    if (!low || !high) {
        filter.Error = OperandError(type);
        return filter;
    }
    filter.Kind = TColumnFilter::Compare;
    filter.Low = low->Value;
    if (high->WholeDay) {
        filter.High = NextDay(high->Value);
        filter.HighIncluded = false;
    } else {
        filter.High = high->Value;
    }
    return filter;
}

TColumnFilter ReadComparison(const QString& op, const QString& operandText, TColumnType type)
{
    TColumnFilter filter;
    const auto operand = ReadOperand(operandText, type);
    if (!operand) {
        filter.Error = OperandError(type);
        return filter;
    }
    filter.Kind = TColumnFilter::Compare;
    const TOracleValue& value = operand->Value;
    // A whole day is the span [day, next day); a time or a number is a single point.
    const TOracleValue end = operand->WholeDay ? NextDay(value) : value;
    const bool endIncluded = !operand->WholeDay;
    if (op == "=" || op == "<>" || op == "!=") {
        filter.Low = value;
        filter.High = end;
        filter.HighIncluded = endIncluded;
        filter.Excluded = op != "=";
    } else if (op == "<") {
        filter.High = value;
        filter.HighIncluded = false;
    } else if (op == "<=") {
        filter.High = end;
        filter.HighIncluded = endIncluded;
    } else if (op == ">") {
        filter.Low = end;
        filter.LowIncluded = !endIncluded;
    } else {
        filter.Low = value;
    }
    return filter;
}

}

TColumnFilter ParseColumnFilter(const QString& text, TColumnType type)
{
    TColumnFilter filter;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return filter;
    // In a text column a comparison that is no number or date is a text to look for.
    const bool valueColumn = type == TColumnType::Double || type == TColumnType::Date;
    for (const char* op : {"<=", ">=", "<>", "!=", "=", "<", ">"}) {
        if (!trimmed.startsWith(QLatin1String(op)))
            continue;
        TColumnFilter compared = ReadComparison(QLatin1String(op), trimmed.mid(qsizetype(strlen(op))), type);
        if (!valueColumn)
            compared.Text = text;
        if (valueColumn || compared.Kind != TColumnFilter::None)
            return compared;
        break;
    }
    if (const qsizetype dots = trimmed.indexOf(QLatin1String("..")); dots > 0) {
        TColumnFilter range = ReadRange(trimmed, dots, type);
        if (!valueColumn)
            range.Text = text;
        if (valueColumn || range.Kind != TColumnFilter::None)
            return range;
    }
    filter.Kind = TColumnFilter::Contains;
    filter.Text = text;
    return filter;
}

bool TColumnFilter::Matches(const TOracleValue& value) const
{
    switch (Kind) {
    case None:
        return true;
    case Contains:
        return !value.IsNull() && CellDisplayText(value).contains(Text, Qt::CaseInsensitive);
    case Compare:
        break;
    }
    const TOracleValue& bound = Low ? *Low : *High;
    if (IsNumber(bound) ? !IsNumber(value) : value.Kind() != TOracleValue::DateTime)
        return !Text.isEmpty() && !value.IsNull() && CellDisplayText(value).contains(Text, Qt::CaseInsensitive);
    bool inside = true;
    if (Low) {
        const int order = CompareCellValues(value, *Low);
        inside = LowIncluded ? order >= 0 : order > 0;
    }
    if (inside && High) {
        const int order = CompareCellValues(value, *High);
        inside = HighIncluded ? order <= 0 : order < 0;
    }
    return inside != Excluded;
}

bool TRowFilter::Active() const
{
    return std::any_of(Columns.begin(), Columns.end(), [](const TColumnFilter& f) { return f.Kind != TColumnFilter::None; });
}

bool TRowFilter::Matches(const std::function<TOracleValue(int column)>& cell) const
{
    for (size_t column = 0; column < Columns.size(); ++column)
        if (Columns[column].Kind != TColumnFilter::None && !Columns[column].Matches(cell(int(column))))
            return false;
    return true;
}
