// Oracle's character-code and RAW functions: CHR, ASCII, TRANSLATE, RAWTOHEX, HEXTORAW,
// UTL_RAW.CAST_TO_RAW, SYS_GUID, and DBMS_RANDOM.VALUE and STRING. Character codes are those of
// the database character set, UTF-8: a code above 127 is the bytes of a UTF-8 sequence.
#include "engine/functions/FunctionSupport.h"

#include <QRandomGenerator>

namespace {

void Chr(sqlite3_context* context, int, sqlite3_value** arguments)
{
    double number = 0;
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (!ArgumentNumber(arguments[0], number) || number < 0 || number > 4294967295.0) {
        ResultError(context, 1722, QStringLiteral("invalid number"));
        return;
    }
    quint32 code = quint32(number);
    QByteArray bytes;
    do {
        bytes.prepend(char(code & 0xFF));
        code >>= 8;
    } while (code != 0);
    sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void Ascii(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray text = ArgumentText(arguments[0]).left(1).toUtf8();
    qint64 code = 0;
    for (const char c : text)
        code = code * 256 + static_cast<unsigned char>(c);
    sqlite3_result_int64(context, code);
}

// TRANSLATE(text, from, to): each character of from becomes the one at its place in to, or
// disappears when to is shorter.
void Translate(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0]) || IsNullArgument(arguments[1]) || IsNullArgument(arguments[2])) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = ArgumentText(arguments[0]);
    const QString from = ArgumentText(arguments[1]);
    const QString to = ArgumentText(arguments[2]);
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const qsizetype at = from.indexOf(c);
        if (at < 0)
            result += c;
        else if (at < to.size())
            result += to[at];
    }
    ResultText(context, result);
}

QByteArray RawOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_BLOB)
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    return QByteArray::fromHex(ArgumentText(value).toLatin1());
}

void RawToHex(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0]))
        sqlite3_result_null(context);
    else
        ResultText(context, QString::fromLatin1(RawOf(arguments[0]).toHex().toUpper()));
}

void HexToRaw(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    const QString hex = ArgumentText(arguments[0]).trimmed();
    for (const QChar c : hex) {
        if (!c.isDigit() && !(c.toUpper() >= u'A' && c.toUpper() <= u'F')) {
            ResultError(context, 1465, QStringLiteral("invalid hex number"));
            return;
        }
    }
    const QByteArray raw = QByteArray::fromHex((hex.size() % 2 ? QStringLiteral("0") + hex : hex).toLatin1());
    sqlite3_result_blob(context, raw.constData(), int(raw.size()), SQLITE_TRANSIENT);
}

void CastToRaw(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (IsNullArgument(arguments[0])) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray bytes = ArgumentText(arguments[0]).toUtf8();
    sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void SysGuid(sqlite3_context* context, int, sqlite3_value**)
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    sqlite3_result_blob(context, words, int(sizeof(words)), SQLITE_TRANSIENT);
}

// DBMS_RANDOM.VALUE: [0, 1), or [low, high) with two arguments.
void RandomValue(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    double low = 0;
    double high = 1;
    if (count == 2 && (!ArgumentNumber(arguments[0], low) || !ArgumentNumber(arguments[1], high))) {
        ResultError(context, 1722, QStringLiteral("invalid number"));
        return;
    }
    sqlite3_result_double(context, low + (high - low) * QRandomGenerator::global()->generateDouble());
}

// DBMS_RANDOM.STRING(option, length): 'U' upper-case, 'L' lower-case, 'A' mixed letters,
// 'X' upper-case letters and digits, 'P' any printable character.
void RandomString(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const QString option = ArgumentText(arguments[0]).left(1).toUpper();
    double length = 0;
    if (!ArgumentNumber(arguments[1], length)) {
        ResultError(context, 1722, QStringLiteral("invalid number"));
        return;
    }
    QString alphabet;
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (option == QLatin1String("L"))
        alphabet = upper.toLower();
    else if (option == QLatin1String("A"))
        alphabet = upper + upper.toLower();
    else if (option == QLatin1String("X"))
        alphabet = upper + QStringLiteral("0123456789");
    else if (option == QLatin1String("P"))
        for (char c = ' '; c <= '~'; ++c)
            alphabet += QLatin1Char(c);
    else
        alphabet = upper;
    QString result;
    for (int i = 0; i < int(std::min(length, 4000.0)); ++i)
        result += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    ResultText(context, result);
}

const TFunctionEntry Entries[] = {
    {"chr", 1, Chr, true},
    {"ascii", 1, Ascii, true},
    {"translate", 3, Translate, true},
    {"rawtohex", 1, RawToHex, true},
    {"hextoraw", 1, HexToRaw, true},
    {"ora_cast_to_raw", 1, CastToRaw, true},
    {"sys_guid", 0, SysGuid, false},
    {"ora_random_value", 0, RandomValue, false},
    {"ora_random_value", 2, RandomValue, false},
    {"ora_random_string", 2, RandomString, false},
};

} // namespace

void RegisterCharacterFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
