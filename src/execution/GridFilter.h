// What a result grid's filter row keeps: each column's filter text read as a test on that
// column's cells. Any text keeps the cells that contain it (case-insensitive); "=x", "<x", ">x",
// "<=x", ">=x", "<>x" and "a..b" (both ends included) compare the cells as values: in a number
// or date column always; in any other column (whole numbers are shown in such) when x is a
// number or a date, the cells of another kind then looking for the text as typed. A date without a time stands for the whole day: "=2024-03-01" keeps every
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
    // Contains: what a cell's text must contain; Compare in a column of no kind: what the
    // text of a cell that is no number or date must contain.
    QString Text;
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
