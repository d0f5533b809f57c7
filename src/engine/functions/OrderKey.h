// The keys of an ordered aggregate's ORDER BY (LISTAGG, KEEP, hypothetical ranks): a value with
// its direction, compared in Oracle's order.
#pragma once

#include "engine/functions/ExactDecimal.h"

#include <QList>
#include <QVariant>

#include <optional>

#include <sqlite3.h>

// A direction argument: bit 0 descending, bit 1 Nulls first.
struct TKey
{
    QVariant Value; // null, qlonglong, double or QByteArray
    int Direction = 0;
};

// A value as a key: '' is Null, text stays its bytes.
QVariant KeyValue(sqlite3_value* value);

// Oracle's order of two key values by a's direction: numbers by value, text by its bytes, Nulls
// last unless the direction puts them first. Negative when a comes first.
int CompareKeys(const TKey& a, const TKey& b);

// The order of two rows of keys, key by key.
int CompareKeyRows(const QList<TKey>& a, const QList<TKey>& b);

// A key value as the function's result: numbers as they are, a stored long number as its blob,
// text as its bytes.
void ResultKeyValue(sqlite3_context* context, const QVariant& value);

// The exact number a key value is: an integer, a double or a stored long number; empty for text.
std::optional<TExactDecimal> KeyNumber(const QVariant& value);
