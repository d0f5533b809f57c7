// What a result grid's filter row keeps: each column's filter text read as a test on that
// column's cells. Any text keeps the cells that contain it (case-insensitive); in a number or
// date column "=x", "<x", ">x", "<=x", ">=x", "<>x" and "a..b" (both ends included) compare the
// cells as values. A date without a time stands for the whole day: "=2024-03-01" keeps every
// time of that day. Empty cells pass no test.
#pragma once

#include "execution/UserDataSource.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct TColumnFilter
{
    enum TKind { None, Contains, Compare };

    TKind Kind = None;
    QString Text;                     // Contains: what a cell's text must contain
    std::optional<TOracleValue> Low;  // Compare: the values kept lie between Low and High
    std::optional<TOracleValue> High;
    bool LowIncluded = true;
    bool HighIncluded = true;
    bool Excluded = false;            // "<>": the values kept are those outside [Low, High]
    QString Error;                    // why the text is no filter of its column (then Kind is None)

    bool Matches(const TOracleValue& value) const;
};

TColumnFilter ParseColumnFilter(const QString& text, TColumnType type);

// The filters of a grid's columns (index = column); a row passes when every one matches.
struct TRowFilter
{
    std::vector<TColumnFilter> Columns;

    bool Active() const;
    bool Matches(const std::function<TOracleValue(int column)>& cell) const;
};
