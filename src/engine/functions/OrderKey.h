// The keys of an ordered aggregate's ORDER BY (LISTAGG, KEEP, hypothetical ranks): a value with
// its direction, compared in Oracle's order.
#pragma once

#include <QList>
#include <QVariant>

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
