// What every Oracle function implementation needs: reading arguments with Oracle's
// conversions ('' is Null, numbers print as Oracle prints them) and setting results.
#pragma once

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

class TEngineDatabase;

// Null, or a text that is empty.
bool IsNullArgument(sqlite3_value* value);
// The text form of any value; empty for Null.
QString ArgumentText(sqlite3_value* value);
// A number argument; false when the value is not a number (after Oracle's text conversion).
bool ArgumentNumber(sqlite3_value* value, double& number);
// A DATE or TIMESTAMP argument held as stored date text.
bool ArgumentDate(sqlite3_value* value, QDateTime& date);
// The fraction of a TIMESTAMP argument in nanoseconds; -1 when it has none.
int ArgumentNanoseconds(sqlite3_value* value);

// An empty text result is Null.
void ResultText(sqlite3_context* context, const QString& text);
// Integral values come back as integers, like Oracle's NUMBER.
void ResultNumber(sqlite3_context* context, double number);
void ResultDate(sqlite3_context* context, const QDateTime& date, bool withFraction = false, int nanoseconds = -1);
void ResultError(sqlite3_context* context, int code, const QString& text);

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

// The groups of functions, each registered by its own file.
void RegisterTextFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterNumberFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterDateFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterSessionFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterRegexpFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterCharacterFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterCalendarFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterJsonFunctions(sqlite3* db, TEngineDatabase* database);
void RegisterListaggFunction(sqlite3* db);
void RegisterRowNumFunctions(sqlite3* db);
void RegisterSingleRowFunction(sqlite3* db);
void RegisterIntervalFunctions(sqlite3* db, TEngineDatabase* database);
