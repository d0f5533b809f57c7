// The functions that see a value as Oracle stores it: LENGTHB, SUBSTRB and INSTRB count the bytes
// of the database character set (UTF-8); VSIZE and DUMP give the bytes of Oracle's internal form
// (NUMBER in base-100 digits, DATE in seven bytes, text in UTF-8). The type DUMP names comes
// from the query's static type (ora_dump and ora_vsize take its code first), or else from the
// value: numbers are NUMBER (2), text VARCHAR2 (1).
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/SubstringRules.h"

#include <QStringList>

namespace {

enum TTypeCode { Varchar2 = 1, Number = 2, Date = 12, Raw = 23, Char = 96, Timestamp = 180 };

QByteArray Utf8Argument(sqlite3_value* value)
{
    return ArgumentText(value).toUtf8();
}

void LengthB(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0]))
        sqlite3_result_null(context);
    else
        sqlite3_result_int64(context, Utf8Argument(arguments[0]).size());
}

// The bytes [from, from + length) of text; a character cut at either end leaves a blank for each
// of its bytes inside the range.
QByteArray CutBytes(const QByteArray& text, qsizetype from, qsizetype length)
{
    QByteArray part = text.mid(from, length);
    auto continuation = [](char c) { return (uchar(c) & 0xC0) == 0x80; };
    for (qsizetype k = 0; k < part.size() && continuation(part[k]); ++k)
        part[k] = ' ';
    // A lead byte whose sequence runs past the end.
    for (qsizetype k = part.size() - 1; k >= 0 && k >= part.size() - 4; --k) {
        const uchar c = uchar(part[k]);
        if (c < 0x80)
            break;
        if ((c & 0xC0) == 0xC0) {
            const int needed = c >= 0xF0 ? 4 : (c >= 0xE0 ? 3 : 2);
            if (part.size() - k < needed)
                for (qsizetype m = k; m < part.size(); ++m)
                    part[m] = ' ';
            break;
        }
    }
    return part;
}

// SUBSTRB follows SUBSTR's rules in bytes: position 0 is 1, a negative one counts from the end, a
// length below 1 is Null.
void SubstrB(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    double position = 0;
    double length = 0;
    if (IsNullArgument(arguments[0]) || !ArgumentNumber(arguments[1], position) || (count > 2 && !ArgumentNumber(arguments[2], length))) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray text = Utf8Argument(arguments[0]);
    qsizetype from = 0;
    qsizetype taken = 0;
    if (!SubstrWindow(text.size(), position, count > 2, length, from, taken)) {
        sqlite3_result_null(context);
        return;
    }
    ResultText(context, QString::fromUtf8(CutBytes(text, from, taken)));
}

// INSTRB follows INSTR's rules with byte positions.
void InstrB(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    double position = 1;
    double occurrence = 1;
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1]) || (count > 2 && !ArgumentNumber(arguments[2], position))
        || (count > 3 && !ArgumentNumber(arguments[3], occurrence))) {
        sqlite3_result_null(context);
        return;
    }
    if (occurrence < 1) {
        ResultError(context, 1428, QStringLiteral("argument '%1' is out of range").arg(qint64(occurrence)));
        return;
    }
    const QByteArray text = Utf8Argument(arguments[0]);
    const QByteArray part = Utf8Argument(arguments[1]);
    if (position == 0) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int64(context, FindOccurrence(text, part, qsizetype(position), int(occurrence)));
}

// Oracle's NUMBER: an exponent byte and base-100 digits, each plus one; a negative number has its
// digits from 101 and, below 20 digits, a closing 102.
QByteArray NumberBytes(const QString& text)
{
    QString digits = text;
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    qsizetype point = digits.indexOf(u'.');
    if (point < 0)
        point = digits.size();
    QString whole = digits.left(point);
    QString fraction = digits.mid(point + 1);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty() && fraction.count(u'0') == fraction.size())
        return QByteArray(1, char(0x80));
    // Base-100 digits: the whole part padded to an even count on the left, the fraction on the right.
    if (whole.size() % 2)
        whole.prepend(u'0');
    if (fraction.size() % 2)
        fraction.append(u'0');
    QString all = whole + fraction;
    int exponent = int(whole.size() / 2) - 1; // of the first base-100 digit
    while (all.startsWith(QLatin1String("00"))) {
        all.remove(0, 2);
        --exponent;
    }
    while (all.endsWith(QLatin1String("00")))
        all.chop(2);
    QByteArray bytes;
    bytes.append(char(negative ? 62 - exponent : 193 + exponent));
    for (qsizetype k = 0; k + 1 < all.size(); k += 2) {
        const int digit = all.mid(k, 2).toInt();
        bytes.append(char(negative ? 101 - digit : digit + 1));
    }
    if (negative && bytes.size() - 1 < 20)
        bytes.append(char(102));
    return bytes;
}

// DATE: century and year (each plus 100), month, day, hour, minute and second (each plus one);
// a TIMESTAMP with a fraction adds its nanoseconds in four bytes.
QByteArray DateBytes(const QDateTime& value, int nanoseconds, bool timestamp)
{
    const int year = value.date().year();
    QByteArray bytes;
    bytes.append(char(year / 100 + 100));
    bytes.append(char(year % 100 + 100));
    bytes.append(char(value.date().month()));
    bytes.append(char(value.date().day()));
    bytes.append(char(value.time().hour() + 1));
    bytes.append(char(value.time().minute() + 1));
    bytes.append(char(value.time().second() + 1));
    if (timestamp && nanoseconds > 0)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((quint32(nanoseconds) >> shift) & 0xFF));
    return bytes;
}

int TypeOfValue(sqlite3_value* value)
{
    if (IsNumberArgument(value))
        return Number;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return Number;
    case SQLITE_BLOB:
        return Raw;
    default:
        return Varchar2;
    }
}

// The stored bytes of a value of the type code; false when the value is not of the type.
bool StoredBytes(sqlite3_value* value, int type, QByteArray& bytes)
{
    switch (type) {
    case Number: {
        double number = 0;
        if (!ArgumentNumber(value, number))
            return false;
        bytes = NumberBytes(sqlite3_value_type(value) == SQLITE_TEXT ? ArgumentText(value).trimmed() : ArgumentText(value));
        return true;
    }
    case Date:
    case Timestamp: {
        QDateTime date;
        if (!ArgumentDate(value, date))
            return false;
        bytes = DateBytes(date, ArgumentNanoseconds(value), type == Timestamp);
        return true;
    }
    case Raw:
        bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        return true;
    default:
        bytes = Utf8Argument(value);
        return true;
    }
}

// DUMP(value [, format [, start [, length]]]) with the type code given or read from the value.
void Dump(sqlite3_context* context, int type, int count, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        ResultText(context, QStringLiteral("NULL"));
        return;
    }
    double format = 10;
    double start = 0;
    double length = 0;
    if ((count > 1 && !IsNullArgument(arguments[1]) && !ArgumentNumber(arguments[1], format))
        || (count > 2 && !ArgumentNumber(arguments[2], start)) || (count > 3 && !ArgumentNumber(arguments[3], length))) {
        ResultError(context, 1722, QStringLiteral("invalid number"));
        return;
    }
    QByteArray bytes;
    if (!StoredBytes(arguments[0], type, bytes)) {
        type = TypeOfValue(arguments[0]);
        StoredBytes(arguments[0], type, bytes);
    }
    const int base = int(format) % 1000;
    const bool characterSet = int(format) >= 1000;
    // START and LENGTH pick the bytes shown; a negative start counts from the end.
    qsizetype from = start > 0 ? qsizetype(start) - 1 : (start < 0 ? bytes.size() + qsizetype(start) : 0);
    from = qBound(qsizetype(0), from, bytes.size());
    const qsizetype shown = length > 0 ? qMin(qsizetype(length), bytes.size() - from) : bytes.size() - from;
    QStringList parts;
    for (qsizetype k = from; k < from + shown; ++k) {
        const uchar c = uchar(bytes[k]);
        if (base == 8)
            parts << QString::number(c, 8);
        else if (base == 16)
            parts << QString::number(c, 16);
        else if (base == 17)
            parts << (c >= 0x20 && c < 0x7F ? QString(QChar(c)) : QStringLiteral("^%1").arg(QChar(c ^ 0x40)));
        else
            parts << QString::number(c);
    }
    QString text = QStringLiteral("Typ=%1 Len=%2").arg(type).arg(bytes.size());
    if (characterSet && (type == Varchar2 || type == Char))
        text += QStringLiteral(" CharacterSet=AL32UTF8");
    ResultText(context, text + QStringLiteral(": ") + parts.join(u','));
}

void DumpOfValue(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    RunGuarded(context, [&] { Dump(context, TypeOfValue(arguments[0]), count, arguments); });
}

void DumpOfType(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    RunGuarded(context, [&] { Dump(context, sqlite3_value_int(arguments[0]), count - 1, arguments + 1); });
}

void VSize(sqlite3_context* context, int type, sqlite3_value* value)
{
    QByteArray bytes;
    if (IsNullArgument(value)) {
        sqlite3_result_null(context);
        return;
    }
    if (!StoredBytes(value, type, bytes))
        StoredBytes(value, TypeOfValue(value), bytes);
    sqlite3_result_int64(context, bytes.size());
}

void VSizeOfValue(sqlite3_context* context, int, sqlite3_value** arguments)
{
    RunGuarded(context, [&] { VSize(context, TypeOfValue(arguments[0]), arguments[0]); });
}

void VSizeOfType(sqlite3_context* context, int, sqlite3_value** arguments)
{
    RunGuarded(context, [&] { VSize(context, sqlite3_value_int(arguments[0]), arguments[1]); });
}

const TFunctionEntry Entries[] = {
    {"lengthb", 1, LengthB, true},   {"substrb", 2, SubstrB, true},   {"substrb", 3, SubstrB, true},
    {"instrb", 2, InstrB, true},     {"instrb", 3, InstrB, true},     {"instrb", 4, InstrB, true},
    {"dump", 1, DumpOfValue, true},  {"dump", 2, DumpOfValue, true},  {"dump", 3, DumpOfValue, true},
    {"dump", 4, DumpOfValue, true},  {"ora_dump", 2, DumpOfType, true}, {"ora_dump", 3, DumpOfType, true},
    {"ora_dump", 4, DumpOfType, true}, {"ora_dump", 5, DumpOfType, true}, {"vsize", 1, VSizeOfValue, true},
    {"ora_vsize", 2, VSizeOfType, true},
};

} // namespace

void RegisterByteFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
