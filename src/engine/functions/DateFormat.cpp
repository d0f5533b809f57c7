// Format models are read into elements (the last model read is kept); each element formats or
// parses one field.
#include "engine/functions/DateFormat.h"

#include "engine/EngineDate.h"
#include "engine/functions/SpelledNumber.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

const char* const MonthNames[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                  "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const DayNames[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

// Elements, longest first so that "MONTH" wins over "MON" and "MM".
const char* const ElementNames[] = {"SYYYY", "YYYY", "RRRR", "IYYY", "YYY", "IYY", "YY", "IY", "RR", "MONTH", "MON",
                                    "MM", "DDD", "DD", "DAY", "DY", "D", "HH24", "HH12", "HH", "MI", "SSSSS", "SS",
                                    "FF", "A.M.", "P.M.", "B.C.", "A.D.", "AM", "PM", "AD", "BC", "FM", "FX", "WW",
                                    "IW", "W", "J", "X", "SCC", "CC", "RM", "I", "Y", "Q"};

// Letters that start no element: a model holding one outside quotes is refused.
bool IsLiteralCharacter(QChar c)
{
    return !c.isLetterOrNumber() || c.isSpace();
}

struct TElement
{
    QString Name; // upper-case element, empty for literal text
    QString Text; // as written: gives the letter case of names, or the literal
    QString Suffix;     // after a number element: TH, SP or SPTH (THSP too), upper-case
    QString SuffixText; // as written: gives the letter case of TH
};

// The elements that write a number, which the suffixes TH, SP and SPTH may follow.
bool IsNumberElement(const QString& name)
{
    static const QSet<QString> names = {"SYYYY", "YYYY", "RRRR", "IYYY", "YYY", "IYY", "YY", "IY", "RR", "Y", "I", "MM", "DDD", "DD", "D",
                                        "HH24", "HH12", "HH", "MI", "SSSSS", "SS", "WW", "IW", "W", "J", "Q", "CC", "SCC"};
    return names.contains(name);
}

// The suffix at i of the model, longest first; empty when none.
QString SuffixAt(const QString& model, int i)
{
    for (const char* suffix : {"SPTH", "THSP", "SP", "TH"}) {
        const QLatin1StringView s(suffix);
        if (model.mid(i, s.size()).compare(s, Qt::CaseInsensitive) == 0)
            return model.mid(i, s.size());
    }
    return {};
}

QList<TElement> ReadElements(const QString& model)
{
    QList<TElement> elements;
    int i = 0;
    while (i < model.size()) {
        if (model[i] == u'"') {
            const int close = int(model.indexOf(u'"', i + 1));
            const int end = close < 0 ? int(model.size()) : close;
            elements.append({QString(), model.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        bool matched = false;
        for (const char* name : ElementNames) {
            const QLatin1StringView element(name);
            if (model.mid(i, element.size()).compare(element, Qt::CaseInsensitive) == 0) {
                QString upper = QString(element);
                int length = int(element.size());
                if (upper == QLatin1String("FF") && i + 2 < model.size() && model[i + 2].isDigit()) {
                    upper += model[i + 2];
                    ++length;
                }
                TElement element{upper, model.mid(i, length), {}, {}};
                i += length;
                if (IsNumberElement(upper)) {
                    element.SuffixText = SuffixAt(model, i);
                    element.Suffix = element.SuffixText.toUpper() == QLatin1String("THSP") ? QStringLiteral("SPTH") : element.SuffixText.toUpper();
                    i += int(element.SuffixText.size());
                }
                elements.append(element);
                matched = true;
                break;
            }
        }
        if (!matched) {
            // A letter or digit that begins no element makes the model invalid.
            elements.append({IsLiteralCharacter(model[i]) ? QString() : QStringLiteral("?"), QString(model[i])});
            ++i;
        }
    }
    return elements;
}

// The same model comes call after call (the session's format for every row a load inserts): the
// last one read is kept, per thread.
QList<TElement> ReadModel(const QString& model)
{
    thread_local QString lastModel;
    thread_local QList<TElement> lastElements;
    if (lastModel.isNull() || model != lastModel) {
        lastElements = ReadElements(model);
        lastModel = model.isNull() ? QString(QLatin1String("")) : model;
    }
    return lastElements;
}

// Today's date, read again after a second at most: reading the clock's local date costs a look
// at the time zone file, once per value parsed otherwise.
QDate Today()
{
    thread_local QDate today;
    thread_local std::chrono::steady_clock::time_point read;
    const auto now = std::chrono::steady_clock::now();
    if (!today.isValid() || now - read > std::chrono::seconds(1)) {
        today = QDate::currentDate();
        read = now;
    }
    return today;
}

// A name in the letter case of the element: "MON" upper, "Mon" capitalised, "mon" lower.
QString InCaseOf(const QString& element, const QString& name)
{
    if (element.size() > 1 && element[0].isUpper() && element[1].isLower())
        return name.left(1).toUpper() + name.mid(1).toLower();
    return element[0].isLower() ? name.toLower() : name.toUpper();
}

QString Number(int value, int width, bool fill)
{
    return fill ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')) : QString::number(value);
}

// Writes one element of the model; FM turns the padding off and on again.
void AppendElement(QString& out, const TElement& e, const QDate& d, const QTime& t, bool& fill, int nanoseconds)
{
    const QString& n = e.Name;
    if (n.isEmpty())
        out += e.Text;
    else if (n == QLatin1String("FM"))
        fill = !fill;
    else if (n == QLatin1String("YYYY") || n == QLatin1String("RRRR") || n == QLatin1String("SYYYY"))
        out += Number(d.year(), 4, fill);
    else if (n == QLatin1String("FX") || n == QLatin1String("?"))
        return;
    else if (n == QLatin1String("IYYY") || n == QLatin1String("IYY") || n == QLatin1String("IY") || n == QLatin1String("I")) {
        int isoYear = 0;
        d.weekNumber(&isoYear);
        const int digits = int(n.size()) == 4 ? 4 : int(n.size());
        int modulus = 1;
        for (int k = 0; k < digits; ++k)
            modulus *= 10;
        out += Number(digits == 4 ? isoYear : isoYear % modulus, digits, fill);
    } else if (n == QLatin1String("WW"))
        out += Number((d.dayOfYear() - 1) / 7 + 1, 2, fill);
    else if (n == QLatin1String("IW"))
        out += Number(d.weekNumber(), 2, fill);
    else if (n == QLatin1String("W"))
        out += QString::number((d.day() - 1) / 7 + 1);
    else if (n == QLatin1String("J"))
        out += Number(int(d.toJulianDay()), 7, fill);
    else if (n == QLatin1String("X"))
        out += u'.';
    else if (n == QLatin1String("SSSSS"))
        out += Number(t.msecsSinceStartOfDay() / 1000, 5, fill);
    else if (n == QLatin1String("CC") || n == QLatin1String("SCC"))
        out += Number((d.year() + 99) / 100, 2, fill);
    else if (n == QLatin1String("RM")) {
        static const char* const roman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
        const QString numeral = QLatin1String(roman[d.month() - 1]);
        const QString cased = e.Text[0].isLower() ? numeral.toLower() : numeral;
        out += fill ? cased.leftJustified(4) : cased;
    } else if (n == QLatin1String("AD") || n == QLatin1String("BC") || n == QLatin1String("A.D.") || n == QLatin1String("B.C.")) {
        const bool dotted = n.contains(u'.');
        const QString era = d.year() > 0 ? (dotted ? QStringLiteral("A.D.") : QStringLiteral("AD")) : (dotted ? QStringLiteral("B.C.") : QStringLiteral("BC"));
        out += e.Text[0].isLower() ? era.toLower() : era;
    }
    else if (n == QLatin1String("YYY"))
        out += Number(d.year() % 1000, 3, fill);
    else if (n == QLatin1String("YY") || n == QLatin1String("RR"))
        out += Number(d.year() % 100, 2, fill);
    else if (n == QLatin1String("Y"))
        out += QString::number(d.year() % 10);
    else if (n == QLatin1String("Q"))
        out += QString::number((d.month() + 2) / 3);
    else if (n == QLatin1String("MONTH")) {
        const QString name = InCaseOf(e.Text, QLatin1String(MonthNames[d.month() - 1]));
        out += fill ? name.leftJustified(9) : name;
    } else if (n == QLatin1String("MON"))
        out += InCaseOf(e.Text, QLatin1String(MonthNames[d.month() - 1]).left(3));
    else if (n == QLatin1String("MM"))
        out += Number(d.month(), 2, fill);
    else if (n == QLatin1String("DDD"))
        out += Number(d.dayOfYear(), 3, fill);
    else if (n == QLatin1String("DD"))
        out += Number(d.day(), 2, fill);
    else if (n == QLatin1String("DAY")) {
        const QString name = InCaseOf(e.Text, QLatin1String(DayNames[d.dayOfWeek() - 1]));
        out += fill ? name.leftJustified(9) : name;
    } else if (n == QLatin1String("DY"))
        out += InCaseOf(e.Text, QLatin1String(DayNames[d.dayOfWeek() - 1]).left(3));
    else if (n == QLatin1String("D"))
        out += QString::number(d.dayOfWeek() % 7 + 1);
    else if (n == QLatin1String("HH24"))
        out += Number(t.hour(), 2, fill);
    else if (n == QLatin1String("HH") || n == QLatin1String("HH12"))
        out += Number(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fill);
    else if (n == QLatin1String("MI"))
        out += Number(t.minute(), 2, fill);
    else if (n == QLatin1String("SS"))
        out += Number(t.second(), 2, fill);
    else if (n.startsWith(QLatin1String("FF"))) {
        const int digits = n.size() > 2 ? n.mid(2).toInt() : 6;
        const qint64 fraction = nanoseconds >= 0 ? nanoseconds : qint64(t.msec()) * 1000000;
        out += QStringLiteral("%1").arg(fraction, 9, 10, QLatin1Char('0')).left(digits);
    } else {
        const bool dotted = n.contains(u'.');
        const QString marker = t.hour() < 12 ? (dotted ? QStringLiteral("A.M.") : QStringLiteral("AM"))
                                              : (dotted ? QStringLiteral("P.M.") : QStringLiteral("PM"));
        out += e.Text[0].isLower() ? marker.toLower() : marker;
    }
}

// Words in the letter case of the element: "DDSP" upper, "Ddsp" each word capitalised, "ddsp" lower.
QString WordsInCaseOf(const QString& element, const QString& words)
{
    if (!(element.size() > 1 && element[0].isUpper() && element[1].isLower()))
        return element[0].isLower() ? words.toLower() : words;
    QString result = words.toLower();
    for (qsizetype k = 0; k < result.size(); ++k)
        if (k == 0 || !result[k - 1].isLetter())
            result[k] = result[k].toUpper();
    return result;
}

// The number the element wrote from start on, with its suffix: TH adds the ordinal ending, SP
// and SPTH write the number in words.
void ApplySuffix(QString& out, qsizetype start, const TElement& e)
{
    const qint64 number = qAbs(out.mid(start).trimmed().toLongLong());
    if (e.Suffix == QLatin1String("TH")) {
        const QString ending = OrdinalEnding(number);
        out += e.SuffixText[0].isLower() ? ending.toLower() : ending;
        return;
    }
    const QString words = e.Suffix == QLatin1String("SP") ? SpelledNumber(number) : SpelledOrdinal(number);
    out.truncate(start);
    out += WordsInCaseOf(e.Text, words);
}

} // namespace

QString FormatDate(const QDateTime& value, const QString& model, int nanoseconds)
{
    const QDate d = value.date();
    const QTime t = value.time();
    bool fill = true;
    QString out;
    for (const TElement& e : ReadModel(model)) {
        const qsizetype start = out.size();
        AppendElement(out, e, d, t, fill, nanoseconds);
        if (!e.Suffix.isEmpty())
            ApplySuffix(out, start, e);
    }
    return out;
}

int DateModelLength(const QString& model)
{
    // Names are padded to the longest of their kind in the session language (American here),
    // numbers to their full width; FM only drops padding, so the longest text stays the same.
    auto longest = [](const auto& names) {
        int length = 0;
        for (const char* name : names)
            length = std::max(length, int(std::strlen(name)));
        return length;
    };
    static const QHash<QString, int> widths = {
        {"SYYYY", 5}, {"YYYY", 4}, {"RRRR", 4}, {"IYYY", 4}, {"YYY", 3}, {"IYY", 3}, {"DDD", 3}, {"SCC", 3},
        {"YY", 2}, {"IY", 2}, {"RR", 2}, {"MM", 2}, {"DD", 2}, {"HH24", 2}, {"HH12", 2}, {"HH", 2}, {"MI", 2},
        {"SS", 2}, {"WW", 2}, {"IW", 2}, {"CC", 2}, {"Y", 1}, {"I", 1}, {"D", 1}, {"W", 1}, {"Q", 1}, {"X", 1},
        {"J", 7}, {"SSSSS", 5}, {"RM", 4}, {"MON", 3}, {"DY", 3}, {"AM", 2}, {"PM", 2}, {"AD", 2}, {"BC", 2},
        {"A.M.", 4}, {"P.M.", 4}, {"A.D.", 4}, {"B.C.", 4}, {"FM", 0}, {"FX", 0},
        {"MONTH", longest(MonthNames)}, {"DAY", longest(DayNames)}};
    int length = 0;
    for (const TElement& e : ReadElements(model)) {
        if (e.Name.isEmpty()) {
            length += int(e.Text.size());
            continue;
        }
        if (e.Name.startsWith(QLatin1String("FF")) && e.Name.size() > 2) {
            length += e.Name.mid(2).toInt();
            continue;
        }
        const auto it = widths.constFind(e.Name);
        if (it == widths.constEnd() || e.Suffix.startsWith(QLatin1String("SP")))
            return 0; // a bare FF, an invalid element or a number in words
        length += *it + int(e.Suffix.size()); // TH adds its two letters
    }
    return length;
}

bool ParseDate(const QString& text, const QString& model, QDateTime& value, int& code, QString& error, int* nanoseconds)
{
    int fractionNanoseconds = 0;
    const QDate today = Today();
    int year = today.year();
    int month = today.month();
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    int pm = -1;
    int i = 0;
    auto fail = [&](int oracleCode, const char* message) {
        code = oracleCode;
        error = QString::fromLatin1(message);
        return false;
    };
    auto skipBlanks = [&] {
        while (i < text.size() && text[i].isSpace())
            ++i;
    };
    auto readNumber = [&](int maxDigits, int& number) {
        skipBlanks();
        int digits = 0;
        number = 0;
        while (i < text.size() && digits < maxDigits && text[i].isDigit()) {
            number = number * 10 + text[i].digitValue();
            ++i;
            ++digits;
        }
        return digits;
    };
    auto readName = [&](const char* const* names, int count, int letters) {
        skipBlanks();
        // Compared in place: every date a load inserts reads its month here.
        for (int k = 0; k < count; ++k) {
            QLatin1StringView name(names[k]);
            if (letters > 0)
                name = name.left(letters);
            if (QStringView(text).mid(i).left(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                i += int(name.size());
                return k;
            }
        }
        return -1;
    };
    for (const TElement& e : ReadModel(model)) {
        const QString& n = e.Name;
        int number = 0;
        if (n.isEmpty()) {
            skipBlanks();
            if (i < text.size() && !text[i].isLetterOrNumber())
                ++i;
            continue;
        }
        if (n == QLatin1String("FM") || n == QLatin1String("FX"))
            continue;
        if (n == QLatin1String("?") || !e.Suffix.isEmpty()) // the suffixes only write dates
            return fail(1821, "date format not recognized");
        if (n == QLatin1String("X")) {
            if (i < text.size() && !text[i].isLetterOrNumber())
                ++i;
            continue;
        }
        if (n == QLatin1String("AD") || n == QLatin1String("BC") || n == QLatin1String("A.D.") || n == QLatin1String("B.C.")) {
            skipBlanks();
            i += int(n.size());
            continue;
        }
        static const QStringList outputOnly = {"WW", "IW", "W", "IYYY", "IYY", "IY", "I", "CC", "SCC", "RM", "Q"};
        if (outputOnly.contains(n))
            return fail(1820, "format code cannot appear in date input format");
        if (n == QLatin1String("J") || n == QLatin1String("SSSSS")) {
            if (readNumber(n == QLatin1String("J") ? 7 : 5, number) == 0)
                return fail(1858, "a non-numeric character was found where a numeric was expected");
            if (n == QLatin1String("J")) {
                const QDate julian = QDate::fromJulianDay(number);
                year = julian.year();
                month = julian.month();
                day = julian.day();
            } else {
                if (number > 86399)
                    return fail(1853, "seconds in day must be between 0 and 86399");
                hour = number / 3600;
                minute = number / 60 % 60;
                second = number % 60;
            }
            continue;
        }
        if (n == QLatin1String("MONTH") || n == QLatin1String("MON")) {
            int found = readName(MonthNames, 12, 0);
            if (found < 0)
                found = readName(MonthNames, 12, 3);
            if (found < 0)
                return fail(1843, "not a valid month");
            month = found + 1;
            continue;
        }
        if (n == QLatin1String("DAY") || n == QLatin1String("DY")) {
            if (readName(DayNames, 7, 0) < 0 && readName(DayNames, 7, 3) < 0)
                return fail(1846, "not a valid day of the week");
            continue;
        }
        if (n == QLatin1String("AM") || n == QLatin1String("PM") || n == QLatin1String("A.M.") || n == QLatin1String("P.M.")) {
            skipBlanks();
            const QString marker = text.mid(i, n.size()).toUpper();
            if (marker.size() < 2 || (marker[0] != u'A' && marker[0] != u'P'))
                return fail(1855, "AM/A.M. or PM/P.M. required");
            pm = marker[0] == u'P' ? 1 : 0;
            i += int(n.size());
            continue;
        }
        const int width = n.startsWith(QLatin1String("FF")) ? 9
                          : (n == QLatin1String("YYYY") || n == QLatin1String("SYYYY") || n == QLatin1String("RRRR") || n == QLatin1String("RR")) ? 4
                          : (n == QLatin1String("YYY") || n == QLatin1String("DDD")) ? 3
                          : (n == QLatin1String("Y") || n == QLatin1String("D") || n == QLatin1String("Q")) ? 1 : 2;
        const int start = i;
        const int digits = readNumber(width, number);
        if (digits == 0)
            return fail(1858, "a non-numeric character was found where a numeric was expected");
        if (n == QLatin1String("YYYY") || n == QLatin1String("SYYYY") || n == QLatin1String("RRRR") || n == QLatin1String("YYY") || n == QLatin1String("Y"))
            year = digits <= 2 && n == QLatin1String("RRRR") ? (number < 50 ? 2000 + number : 1900 + number) : number;
        else if (n == QLatin1String("YY"))
            year = today.year() / 100 * 100 + number;
        else if (n == QLatin1String("RR"))
            year = digits > 2 ? number : (number < 50 ? 2000 + number : 1900 + number);
        else if (n == QLatin1String("MM"))
            month = number;
        else if (n == QLatin1String("DD"))
            day = number;
        else if (n == QLatin1String("HH24"))
            hour = number;
        else if (n == QLatin1String("HH") || n == QLatin1String("HH12")) {
            if (number < 1 || number > 12)
                return fail(1849, "hour must be between 1 and 12");
            hour = number % 12;
        } else if (n == QLatin1String("MI"))
            minute = number;
        else if (n == QLatin1String("SS"))
            second = number;
        else if (n.startsWith(QLatin1String("FF"))) {
            QString fraction = text.mid(start, i - start).trimmed();
            msec = fraction.leftJustified(3, u'0').left(3).toInt();
            fractionNanoseconds = fraction.leftJustified(9, u'0').left(9).toInt();
        }
    }
    skipBlanks();
    if (i < text.size())
        return fail(1830, "date format picture ends before converting entire input string");
    if (pm == 1)
        hour += 12;
    if (month < 1 || month > 12)
        return fail(1843, "not a valid month");
    if (hour > 23)
        return fail(1850, "hour must be between 0 and 23");
    if (minute > 59)
        return fail(1851, "minutes must be between 0 and 59");
    if (second > 59)
        return fail(1852, "seconds must be between 0 and 59");
    const QDate date(year, month, 1);
    if (day < 1 || day > date.daysInMonth())
        return fail(1847, "day of month must be between 1 and last day of month");
    value = MakeDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
    if (nanoseconds)
        *nanoseconds = fractionNanoseconds;
    return true;
}

bool ReadDefaultModelDate(const char* text, int length, const QString& model, QDate& date)
{
    if ((length != 9 && length != 11) || model != QLatin1StringView(DefaultDateModel) || text[2] != '-' || text[6] != '-')
        return false;
    auto digit = [text](int at) { return text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1; };
    int year = 0;
    for (int at = 7; at < length; ++at) {
        if (digit(at) < 0)
            return false;
        year = year * 10 + digit(at);
    }
    if (length == 9)
        year += year < 50 ? 2000 : 1900; // RR with two digits
    if (digit(0) < 0 || digit(1) < 0)
        return false;
    const int day = digit(0) * 10 + digit(1);
    char name[3];
    for (int k = 0; k < 3; ++k) {
        const char c = text[3 + k];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
        name[k] = char(c & ~0x20);
    }
    int month = 0;
    while (month < 12 && std::memcmp(MonthNames[month], name, 3) != 0)
        ++month;
    if (month == 12)
        return false;
    const QDate first(year, month + 1, 1);
    if (!first.isValid() || day < 1 || day > first.daysInMonth())
        return false;
    date = QDate(year, month + 1, day);
    return true;
}

bool CheckDateModel(const QString& model, QString& error)
{
    for (const TElement& e : ReadModel(model)) {
        if (e.Name == QLatin1String("?")) {
            error = QStringLiteral("date format not recognized");
            return false;
        }
    }
    return true;
}
