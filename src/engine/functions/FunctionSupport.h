// What every Oracle function implementation needs: reading arguments with Oracle's
// conversions ('' is Null, numbers print as Oracle prints them) and setting results.
#pragma once

#include "engine/EngineError.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <new>

class TEngineDatabase;

// Null, or a text that is empty.
bool IsNullArgument(sqlite3_value* value);
// The text form of any value; empty for Null.
QString ArgumentText(sqlite3_value* value);
// An integer, a double or a stored NUMBER blob (DecimalNumber), not text that reads as a number.
bool IsNumberArgument(sqlite3_value* value);
// A number argument; false when the value is not a number (after Oracle's text conversion).
bool ArgumentNumber(sqlite3_value* value, double& number);
// A DATE or TIMESTAMP argument held as stored date text.
bool ArgumentDate(sqlite3_value* value, QDateTime& date);
// The fraction of a TIMESTAMP argument in nanoseconds; -1 when it has none.
int ArgumentNanoseconds(sqlite3_value* value);

// An empty text result is Null.
void ResultText(sqlite3_context* context, const QString& text);
// NUMBER holds magnitudes below 1e126; a result beyond is ORA-01426.
constexpr double MaxNumberMagnitude = 1e126;
// Integral values come back as integers, like Oracle's NUMBER.
void ResultNumber(sqlite3_context* context, double number);
// A DATE outside Oracle's years (-4712 to 9999) is ORA-01841 (ResultYearOutOfRange).
void ResultDate(sqlite3_context* context, const QDateTime& date, bool withFraction = false, int nanoseconds = -1);
void ResultError(sqlite3_context* context, int code, const QString& text);
void ResultYearOutOfRange(sqlite3_context* context);

// The longest VARCHAR2 a character function may return where it runs: 4000 bytes in SQL, 32767
// in the expressions of a PL/SQL unit. An argument longer than that can only be a CLOB (or
// LONG), and what is made from it is a CLOB, bounded by the longest value SQLite holds.
qint64 VarcharLimit(sqlite3_context* context);
bool IsLobArgument(sqlite3_context* context, sqlite3_value* value);
// Oracle's error for a character result longer than VarcharLimit: ORA-01489 in SQL, ORA-06502 in
// PL/SQL; a CLOB past its bound is ORA-04030, as Oracle says when the memory for one runs out.
void ResultTooLong(sqlite3_context* context, bool lob);
// Whether a character result of bytes fits, setting the error above when it does not.
bool FitsTextResult(sqlite3_context* context, qint64 bytes, bool lob);

// Runs a function's body so that no C++ exception crosses SQLite's C frames: an allocation that
// fails makes the statement fail as out of memory (ORA-04030) and an engine error becomes the
// function's error. Every function the engine registers runs through it.
template <typename TBody>
void RunGuarded(sqlite3_context* context, TBody&& body)
{
    try {
        body();
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const TEngineError& error) {
        const QByteArray message = error.Message.toUtf8();
        sqlite3_result_error(context, message.constData(), int(message.size()));
    }
}

TEngineDatabase* DatabaseOf(sqlite3_context* context);
// The session's NLS_NUMERIC_CHARACTERS; the default ".," for a function registered without its
// database.
struct TNumericCharacters;
TNumericCharacters SessionNumericCharacters(sqlite3_context* context);
// ArgumentText with a number written in the session's decimal character, as Oracle's implicit
// conversion writes it.
QString SessionArgumentText(sqlite3_context* context, sqlite3_value* value);

using TSqlFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
struct TFunctionEntry
{
    const char* Name;
    int ArgumentCount; // -1 for any
    TSqlFunction Function;
    bool Deterministic;
};

void RegisterFunctions(sqlite3* db, TEngineDatabase* database, const TFunctionEntry* entries, int count);
// The user data of an aggregate or window function registered apart, so that DatabaseOf reads it
// as it reads every function's; ReleaseFunctionUserData is its destructor.
void* FunctionUserData(TEngineDatabase* database);
void ReleaseFunctionUserData(void* data);

// The groups of functions, each registered by its own file.
void RegisterTextFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterNumberFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterDateFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterSessionFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterRegexpFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterCharacterFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterByteFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterCalendarFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterJsonFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterSortKeyFunction(sqlite3* db, TEngineDatabase* database);
void RegisterJsonTableFunction(sqlite3* db, TEngineDatabase* database);
void RegisterJsonAggregates(sqlite3* db);
void RegisterListaggFunction(sqlite3* db);
void RegisterIgnoreNullsFunction(sqlite3* db);
void RegisterKeepFunction(sqlite3* db, TEngineDatabase* database);
void RegisterHypotheticalRankFunction(sqlite3* db);
void RegisterPercentileFunctions(sqlite3* db);
void RegisterRowNumFunctions(sqlite3* db);
void RegisterSingleRowFunction(sqlite3* db);
void RegisterIntervalFunctions(sqlite3* db, TEngineDatabase* database);
