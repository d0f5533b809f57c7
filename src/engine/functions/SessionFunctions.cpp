// Functions about the session and the dictionary: USER, the transaction id, server output, and
// the dictionary's reading of declared types and view texts.
#include "engine/EngineDatabase.h"
#include "engine/catalog/OracleTypeNames.h"
#include "engine/functions/FunctionSupport.h"

namespace {

void User(sqlite3_context* context, int, sqlite3_value**)
{
    ResultText(context, DatabaseOf(context)->User());
}

void LocalTransactionId(sqlite3_context* context, int, sqlite3_value**)
{
    ResultText(context, DatabaseOf(context)->TransactionId());
}

void PutLine(sqlite3_context* context, int, sqlite3_value** arguments)
{
    try {
        DatabaseOf(context)->PutLine(ArgumentText(arguments[0]));
        sqlite3_result_null(context);
    } catch (const TEngineError& error) {
        ResultError(context, error.Code, error.Message.mid(11));
    }
}

// The query of a CREATE VIEW statement.
void ViewText(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const QString sql = ArgumentText(arguments[0]);
    const int as = int(sql.indexOf(QLatin1String(" AS "), 0, Qt::CaseInsensitive));
    ResultText(context, as < 0 ? sql : sql.mid(as + 4).trimmed());
}

void DataType(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const TDeclaredType type = ParseDeclaredType(ArgumentText(arguments[0]));
    // The dictionary names a timestamp with its fraction digits: TIMESTAMP(3) WITH TIME ZONE.
    if (type.Name.startsWith(QLatin1String("TIMESTAMP")))
        ResultText(context, QStringLiteral("TIMESTAMP(%1)").arg(type.Scale) + type.Name.mid(9));
    else
        ResultText(context, type.Name);
}

// Bytes: a character takes up to 4 in the database character set (AL32UTF8), 2 in the
// national one (AL16UTF16).
void DataLength(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const TDeclaredType type = ParseDeclaredType(ArgumentText(arguments[0]));
    const int perCharacter = !IsTextType(type) || !type.CharacterLength ? 1 : type.Name.startsWith(u'N') ? 2 : 4;
    sqlite3_result_int(context, type.Length * perCharacter);
}

void CharLength(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const TDeclaredType type = ParseDeclaredType(ArgumentText(arguments[0]));
    sqlite3_result_int(context, IsTextType(type) ? type.Length : 0);
}

void CharUsed(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const TDeclaredType type = ParseDeclaredType(ArgumentText(arguments[0]));
    if (IsTextType(type))
        ResultText(context, type.CharacterLength ? QStringLiteral("C") : QStringLiteral("B"));
    else
        sqlite3_result_null(context);
}

void ResultOptional(sqlite3_context* context, int value)
{
    if (value < 0)
        sqlite3_result_null(context);
    else
        sqlite3_result_int(context, value);
}

void DataPrecision(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultOptional(context, ParseDeclaredType(ArgumentText(arguments[0])).Precision);
}

void DataScale(sqlite3_context* context, int, sqlite3_value** arguments)
{
    ResultOptional(context, ParseDeclaredType(ArgumentText(arguments[0])).Scale);
}

const TFunctionEntry Entries[] = {
    {"user", 0, User, false},
    {"ora_local_transaction_id", 0, LocalTransactionId, false},
    {"ora_put_line", 1, PutLine, false},
    {"ora_view_text", 1, ViewText, true},
    {"ora_data_type", 1, DataType, true},
    {"ora_data_length", 1, DataLength, true},
    {"ora_char_length", 1, CharLength, true},
    {"ora_char_used", 1, CharUsed, true},
    {"ora_data_precision", 1, DataPrecision, true},
    {"ora_data_scale", 1, DataScale, true},
};

} // namespace

void RegisterSessionFunctions(sqlite3* db, TEngineDatabase* database)
{
    RegisterFunctions(db, database, Entries, int(std::size(Entries)));
}
