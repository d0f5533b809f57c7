#include "ScriptColumnLayout.h"

#include "oracle/OracleQuery.h"
#include "oracle/OracleTypes.h"
#include "oracle/TextCells.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <QStringList>

namespace {

bool IsNumber(int type)
{
    return type == otInteger || type == otFloat;
}

bool IsTextFormat(const QString& format)
{
    return format.size() > 1 && (format[0] == 'A' || format[0] == 'a');
}

int TypeWidth(const TScriptColumn& column, int colWidth, int numWidth, const QString& format)
{
    if (IsTextFormat(format))
        return format.mid(1).toInt();
    switch (column.Type) {
    case otInteger:
    case otFloat: {
        // A format's digits plus one place for the sign.
        if (!format.isEmpty())
            return int(format.size()) + 1;
        const int width = column.Precision + 1 + (column.Scale != 0 ? 1 : 0);
        return width <= 1 ? numWidth : width;
    }
    case otString:
        return column.Size;
    case otLong:
    case otClob:
        return colWidth;
    case otDate:
        return ShortDateWidth();
    case otTimestamp: // a date and its time of day, " HH:mm:ss"
        return ShortDateWidth() + 9;
    case otLongRaw:
    case 108: // object
    case 110: // REF
    case otBlob:
    case 114: // BFILE
        return 11;
    default:
        return 0;
    }
}

// SQL*Plus writes a number between -1 and 1 without its zero: .5, -.25.
void DropLeadingZero(QString& text)
{
    const qsizetype zero = text.startsWith('-') ? 1 : 0;
    if (text.size() > zero + 2 && text[zero] == '0' && !text[zero + 1].isDigit())
        text.remove(zero, 1);
}

// A number with a fraction and between 1 and 1e15 in size, written once with as many
// decimals as both its 15 significant digits and the width allow (what FitNumberText would
// make of its full text, without writing it twice); a null text for any other value.
QString FractionFitted(const TOracleValue& value, int width, const QString& point)
{
    if (value.Kind() != TOracleValue::Float)
        return QString();
    const double number = value.ToDouble();
    const double size = std::abs(number);
    if (size < 1 || size >= 1e15 || number == std::trunc(number))
        return QString();
    const int wholeDigits = int(std::floor(std::log10(size))) + 1;
    const int wholeLength = wholeDigits + (number < 0 ? 1 : 0);
    const int decimals = std::min(15 - wholeDigits, width - wholeLength - 1);
    if (decimals < 0)
        return QString();
    QString text = QString::number(number, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
        if (point != ".")
            text.replace('.', point);
    }
    return text;
}

}

QList<TScriptColumn> ScriptColumns(const TOracleQuery& query)
{
    QList<TScriptColumn> columns;
    for (int i = 0; i < query.FieldCount(); ++i)
        columns << TScriptColumn {query.FieldName(i), query.FieldType(i), query.FieldPrecision(i),
                                  query.FieldScale(i), query.FieldSize(i)};
    return columns;
}

int ShortDateWidth(const QLocale& locale)
{
    // Day and month numbers are widest with two digits, month names differ by month; the
    // 28th exists in every month and every weekday falls on some 28th of a year's months.
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        for (int year : {2000, 2001})
            widest = std::max(widest, int(locale.toString(QDate(year, month, 28), QLocale::ShortFormat).size()));
    return widest;
}

QString FitNumberText(const QString& text, double value, int width, const QLocale& locale)
{
    if (text.size() <= width)
        return text;
    const QString point = locale.decimalPoint();
    auto localised = [&](QString t) { return point == "." ? t : t.replace('.', point); };
    if (!text.contains('e') && !text.contains('E')) {
        // Fewer decimals, as long as the whole part stays whole.
        const qsizetype whole = text.indexOf(point) < 0 ? text.size() : text.indexOf(point);
        if (whole <= width) {
            const int decimals = std::max(0, width - int(whole) - 1);
            QString rounded = QString::number(value, 'f', decimals);
            if (rounded.contains('.')) {
                while (rounded.endsWith('0'))
                    rounded.chop(1);
                if (rounded.endsWith('.'))
                    rounded.chop(1);
            }
            DropLeadingZero(rounded);
            if (rounded.size() <= width && rounded != "-")
                return localised(rounded);
        }
    }
    return ExponentNumberText(value, width, locale);
}

QString ExponentNumberText(double value, int width, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    for (int digits = std::max(0, width - 6); digits >= 0; --digits) {
        QString exponent = QString::number(value, 'E', digits);
        if (exponent.size() <= width)
            return point == "." ? exponent : exponent.replace('.', point);
    }
    return QString(width, '#');
}

QString FormatNumberText(double value, const QString& format, int width, const QLocale& locale)
{
    const qsizetype pointAt = format.indexOf('.');
    const int decimals = pointAt < 0 ? 0 : int(format.size() - pointAt - 1);
    QString digits = QString::number(std::abs(value), 'f', decimals);
    QString whole = digits.section('.', 0, 0);
    const QString fraction = digits.section('.', 1);
    const QString wholeFormat = pointAt < 0 ? format : format.left(pointAt);
    const int wholeDigits = int(wholeFormat.count('9') + wholeFormat.count('0'));
    const qsizetype zeroAt = wholeFormat.indexOf('0');
    if (zeroAt >= 0)
        whole = whole.rightJustified(int(wholeFormat.mid(zeroAt).count('9') + wholeFormat.mid(zeroAt).count('0')), '0');
    else if (whole == "0" && decimals > 0)
        whole.clear(); // 9.99 shows .5 as SQL*Plus does
    if (whole.size() > wholeDigits)
        return QString(width, '#');
    if (wholeFormat.contains(',')) {
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, locale.groupSeparator());
    }
    QString text = (value < 0 ? "-" : "") + whole + (decimals > 0 ? locale.decimalPoint() + fraction : QString());
    return text.size() <= width ? text : QString(width, '#');
}

int ScriptColumnWidth(const TScriptColumn& column, int colWidth, int numWidth, const QString& format)
{
    int width = TypeWidth(column, colWidth, numWidth, format);
    // A DATE column keeps the width of its dates even where that cuts its own name.
    if (const int nameWidth = TextCells(column.Name); width < nameWidth && column.Type != otDate)
        width = nameWidth;
    if (colWidth > 0 && colWidth < width)
        width = colWidth;
    return width;
}

QString WithNumericCharacters(const QString& text, const QLocale& locale, QChar decimal, QChar group)
{
    const QString point = locale.decimalPoint();
    const QString separator = locale.groupSeparator();
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        result += c == point ? decimal : c == separator ? group : c;
    return result;
}

namespace {

// A date in the locale's short format. Formatting reads the format anew for every value, and
// the dates of a column repeat, so recent texts are kept per day.
QString ShortDateText(const QDate& date, const QLocale& locale)
{
    struct TEntry
    {
        qint64 Day = std::numeric_limits<qint64>::min();
        QLocale Locale;
        QString Text;
    };
    thread_local std::array<TEntry, 256> recent;
    const qint64 day = date.toJulianDay();
    TEntry& entry = recent[size_t(quint64(day) % recent.size())];
    if (entry.Day != day || entry.Locale != locale) {
        entry.Day = day;
        entry.Locale = locale;
        entry.Text = locale.toString(date, QLocale::ShortFormat);
    }
    return entry.Text;
}

// "HH:mm:ss" into the 8 characters at out, without reading a format.
void PutClock(char16_t* out, const QTime& time)
{
    const int parts[] = {time.hour(), time.minute(), time.second()};
    for (int i = 0; i < 3; ++i) {
        out[3 * i] = char16_t(u'0' + parts[i] / 10);
        out[3 * i + 1] = char16_t(u'0' + parts[i] % 10);
        if (i < 2)
            out[3 * i + 2] = u':';
    }
}

QString TimeText(const QTime& time)
{
    QString text(8, Qt::Uninitialized);
    PutClock(reinterpret_cast<char16_t*>(text.data()), time);
    return text;
}

}

QString ScriptValueText(const TOracleValue& value, const QLocale& locale)
{
    switch (value.Kind()) {
    case TOracleValue::Null:
        return QString();
    case TOracleValue::Float: {
        const double number = value.ToDouble();
        // Whole numbers, the most common kind, skip the general conversion; up to 1e18 they
        // are written out in full rather than in exponent form.
        if (number == std::trunc(number) && std::abs(number) < 1e18)
            return QString::number(qint64(number));
        QString text = QString::number(number, 'g', 15);
        DropLeadingZero(text);
        const QString point = locale.decimalPoint();
        return point == "." ? text : text.replace('.', point);
    }
    case TOracleValue::Integer:
        return QString::number(value.ToInt64());
    case TOracleValue::Decimal: {
        QString text = value.ToString();
        DropLeadingZero(text);
        return text.replace('.', locale.decimalPoint());
    }
    case TOracleValue::DateTime: {
        // The parts as stored: a QDateTime would look up the time zone for every value.
        const QString date = ShortDateText(value.DatePart(), locale);
        const QTime time = value.TimePart();
        return time == QTime(0, 0) ? date : date + ' ' + TimeText(time);
    }
    case TOracleValue::Text:
        return value.ToString();
    case TOracleValue::Binary:
        return QString::fromLatin1(value.ToBytes().toHex().toUpper());
    }
    return QString();
}

QStringList FoldColumnText(QStringView text, int width, TColumnFold fold)
{
    if (width < 1)
        return {QString()};
    // A line break in the text ends a line of the column in every fold.
    QStringList lines;
    for (QStringView paragraph : text.split(u'\n')) {
        qsizetype at = 0;
        do {
            QStringView rest = paragraph.mid(at);
            qsizetype length = FittingLength(rest, width);
            if (length == 0 && !rest.isEmpty()) // a wide character in a column of one cell goes there all the same
                length = rest.size() > 1 && rest[0].isHighSurrogate() ? 2 : 1;
            if (fold == TColumnFold::WordWrapped && length < rest.size() && !rest[length].isSpace()) {
                qsizetype blank = length;
                while (blank > 0 && !rest[blank - 1].isSpace())
                    --blank;
                if (blank > 0) // a word longer than the column is cut like any text
                    length = blank;
            }
            QStringView piece = rest.left(length);
            at += length;
            if (fold == TColumnFold::WordWrapped) {
                // Each further line starts at its first word.
                while (!piece.isEmpty() && piece.back().isSpace())
                    piece.chop(1);
                while (at < paragraph.size() && paragraph[at].isSpace())
                    ++at;
            }
            lines << piece.toString();
        } while (at < paragraph.size() && fold != TColumnFold::Truncated);
        if (fold == TColumnFold::Truncated)
            break;
    }
    return lines;
}

TScriptRowLayout::TScriptRowLayout(const QList<TScriptColumn>& columns, int colWidth)
    : TScriptRowLayout(columns, colWidth, TScriptSettings())
{
}

TScriptRowLayout::TScriptRowLayout(QList<TScriptColumn> columns, int colWidth, const TScriptSettings& settings)
{
    HeaderShown = settings.HeadingOn && settings.PageSize != 0;
    DecimalCharacter = settings.DecimalCharacter;
    GroupCharacter = settings.GroupCharacter;
    for (TScriptColumn& column : columns) {
        QString format;
        TColumnFold fold = TColumnFold::BySetting;
        const auto set = settings.Columns.constFind(column.Name.toUpper());
        if (set != settings.Columns.constEnd()) {
            if (!set->Heading.isEmpty())
                column.Name = set->Heading;
            format = set->Format;
            fold = set->Fold;
        }
        if (fold == TColumnFold::BySetting)
            fold = settings.WrapOn ? TColumnFold::Wrapped : TColumnFold::Truncated;
        Folds << fold;
        // A text format lays a number out as text, at the left.
        Numeric << (IsNumber(column.Type) && !IsTextFormat(format));
        Formats << format;
        Offsets << LineWidth + (Widths.isEmpty() ? 0 : 1);
        Widths << ScriptColumnWidth(column, colWidth, settings.NumWidth, format);
        LineWidth = Offsets.last() + Widths.last();
    }
    Columns = columns;
    RecordSeparator = settings.RecordSeparator;
    DecimalPoint = Locale.decimalPoint();
}

TScriptRowLayout::TOutputLine TScriptRowLayout::BlankLine() const
{
    return {QString(LineWidth, ' '), 0};
}

// Where a text takes as many units as cells it is copied over the blanks; otherwise the blanks
// it covers are replaced, and the line grows or shrinks by the difference.
void TScriptRowLayout::PutColumnText(TOutputLine& line, qsizetype column, QStringView text) const
{
    const int width = Widths[column];
    int cells = 0;
    qsizetype length = FittingLength(text, width, &cells);
    if (length == 0 && !text.isEmpty() && width > 0) {
        // A wide character in a column of one cell shows all the same, one cell too wide.
        length = text.size() > 1 && text[0].isHighSurrogate() ? 2 : 1;
        cells = width;
    }
    const qsizetype start = Offsets[column] + line.Shift + (Numeric[column] ? width - cells : 0);
    if (length == cells) {
        std::copy_n(text.constData(), length, line.Text.data() + start);
        return;
    }
    line.Text.replace(start, cells, text.constData(), length);
    line.Shift += length - cells;
}

QString TScriptRowLayout::HeaderLine() const
{
    TOutputLine line = BlankLine();
    for (qsizetype i = 0; i < Columns.size(); ++i)
        PutColumnText(line, i, Columns[i].Name);
    return line.Text;
}

QString TScriptRowLayout::RulerLine() const
{
    TOutputLine line = BlankLine();
    for (qsizetype i = 0; i < Columns.size(); ++i)
        PutColumnText(line, i, QString(Widths[i], '-'));
    return line.Text;
}

namespace {

// The decimal digits of value at the end of the room before end, with its sign; returns where
// they start.
char16_t* PutWholeNumber(char16_t* end, qint64 value)
{
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--end = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--end = u'-';
    return end;
}

// Copies text to out, at most room characters of it; returns how many it copied.
qsizetype PutCut(char16_t* out, qsizetype room, QStringView text)
{
    const qsizetype length = std::min(room, text.size());
    std::copy_n(text.utf16(), length, out);
    return length;
}

}

// The values most rows consist of go into the line without a text of their own: whole numbers
// as digits, texts that fit their column and have no line break as they are, dates from the
// texts kept per day. Each gives the same characters as the general way; anything else returns
// false.
bool TScriptRowLayout::PutPlainValue(TOutputLine& line, qsizetype column, const TOracleValue& value) const
{
    const qsizetype width = Widths[column];
    char16_t* start = reinterpret_cast<char16_t*>(line.Text.data()) + Offsets[column] + line.Shift;
    switch (value.Kind()) {
    case TOracleValue::Null:
        return true;
    case TOracleValue::Integer:
    case TOracleValue::Float: {
        if (!Numeric[column] || !Formats[column].isEmpty() || !DecimalCharacter.isNull())
            return false;
        qint64 whole = 0;
        if (value.Kind() == TOracleValue::Integer) {
            whole = value.ToInt64();
        } else {
            const double number = value.ToDouble();
            if (number != std::trunc(number) || std::abs(number) >= 1e18)
                return false;
            whole = qint64(number);
        }
        char16_t digits[24];
        char16_t* const end = digits + std::size(digits);
        char16_t* const first = PutWholeNumber(end, whole);
        if (end - first > width)
            return false;
        std::copy(first, end, start + width - (end - first));
        return true;
    }
    case TOracleValue::Text: {
        const QStringView text = value.TextView();
        if (Numeric[column] || FittingLength(text, int(width)) < text.size() || text.contains(u'\r')
            || text.contains(u'\n'))
            return false;
        PutColumnText(line, column, text);
        return true;
    }
    case TOracleValue::DateTime: {
        if (Numeric[column])
            return false;
        const qsizetype length = PutCut(start, width, ShortDateText(value.DatePart(), Locale));
        const QTime time = value.TimePart();
        if (time != QTime(0, 0) && length < width) { // the blank between them is there already
            char16_t clock[8];
            PutClock(clock, time);
            PutCut(start + length + 1, width - length - 1, QStringView(clock, 8));
        }
        return true;
    }
    default:
        return false;
    }
}

QString TScriptRowLayout::RowLine(const QList<TOracleValue>& row) const
{
    TOutputLine line = BlankLine();
    QList<TOutputLine> further; // the lines of texts that go on in their columns
    for (qsizetype i = 0; i < Columns.size(); ++i) {
        const TOracleValue& value = row[i];
        if (PutPlainValue(line, i, value))
            continue;
        QString text;
        if (Numeric[i] && !value.IsNull()) {
            const QString& format = Formats[i];
            if (format.isEmpty()) {
                text = FractionFitted(value, Widths[i], DecimalPoint);
                if (text.isNull())
                    text = ScriptValueText(value, Locale);
                // Exponent form shows as many digits as the column holds: 1.0000E-10.
                if (text.contains('e'))
                    text = ExponentNumberText(value.ToDouble(), Widths[i], Locale);
                else if (text.size() > Widths[i])
                    text = FitNumberText(text, value.ToDouble(), Widths[i], Locale);
            } else {
                text = FormatNumberText(value.ToDouble(), format, Widths[i], Locale);
            }
            if (!DecimalCharacter.isNull())
                text = WithNumericCharacters(text, Locale, DecimalCharacter, GroupCharacter);
            PutColumnText(line, i, text);
            continue;
        }
        // A CR LF becomes a blank, as the column shows it on Windows; a line feed alone starts
        // a new line of the column.
        text = ScriptValueText(value, Locale);
        if (text.contains('\r'))
            text.replace("\r\n", " ");
        const QStringList pieces = FoldColumnText(text, Widths[i], Folds[i]);
        PutColumnText(line, i, pieces.value(0));
        for (qsizetype k = 1; k < pieces.size(); ++k) {
            if (further.size() < k)
                further.append(BlankLine());
            PutColumnText(further[k - 1], i, pieces[k]);
        }
    }
    const bool separated = RecordSeparator == TRecordSeparator::Each
                           || (RecordSeparator == TRecordSeparator::Wrapped && !further.isEmpty());
    if (!separated && further.isEmpty())
        return line.Text;
    QString lines = line.Text;
    for (const TOutputLine& next : further)
        lines += '\n' + next.Text;
    if (separated)
        lines += '\n' + QString(LineWidth, ' ');
    return lines;
}
