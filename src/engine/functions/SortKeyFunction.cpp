// ora_sort_key(direction, value, ...): one text that sorts as the values would under ORDER BY,
// so that keys joined end to end order rows by a path of values (a recursive WITH query's depth
// first order) and compare equal exactly when the values do (its cycle check). Each value is
// coded so that no code is the start of another, which keeps joined keys in tuple order; values
// are taken as OrderKey takes them ('' is Null, numbers by value, text by its bytes).
#include "engine/functions/FunctionSupport.h"
#include "engine/functions/OrderKey.h"

#include <QByteArray>

#include <cstring>

namespace {

// A number as eight bytes that sort as the numbers do.
QByteArray NumberCode(double number)
{
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    bits = (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
    QByteArray code(8, '\0');
    for (int k = 7; k >= 0; --k, bits >>= 8)
        code[k] = char(bits & 0xFF);
    return code;
}

// Text as its bytes, a zero byte doubled as 00 FF and the end marked 00 00.
QByteArray TextCode(const QByteArray& text)
{
    QByteArray code;
    for (const char c : text) {
        code += c;
        if (c == '\0')
            code += char(0xFF);
    }
    return code + QByteArray(2, '\0');
}

// direction: bit 0 descending, bit 1 Nulls first (the form OrderKeyTokens gives).
void SortKey(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    QByteArray key;
    for (int k = 0; k + 1 < count; k += 2) {
        const int direction = sqlite3_value_int(arguments[k]);
        const QVariant value = KeyValue(arguments[k + 1]);
        if (value.isNull()) {
            key += (direction & 2) != 0 ? char(0x00) : char(0xFF);
            continue;
        }
        QByteArray code = value.typeId() == QMetaType::QByteArray ? char(0x02) + TextCode(value.toByteArray())
                                                                   : char(0x01) + NumberCode(value.toDouble());
        if ((direction & 1) != 0)
            for (char& c : code)
                c = char(~c);
        key += char(0x80) + code;
    }
    const QByteArray hex = key.toHex().toUpper();
    sqlite3_result_text(context, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

const TFunctionEntry Entries[] = {
    {"ora_sort_key", -1, SortKey, true},
};

} // namespace

void RegisterSortKeyFunction(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
