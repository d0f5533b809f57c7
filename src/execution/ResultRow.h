// One row of a grid result. Its cells are packed into one block sized to the result's own
// columns, so a narrow result does not pay for the 1001 columns a row may address. The values
// a cell had before its first edit travel in the same block, behind the cells, and only once
// cells are edited: a fetched row costs one pointer and one allocation.
#pragma once

#include "execution/SortKey.h"
#include "oracle/OracleValue.h"

#include <memory>

// A cell: unassigned (no value), or a Null, float, integer, date-time, text or binary value.
class TCellValue
{
public:
    TCellValue() = default;
    TCellValue(TOracleValue value) : Assigned(true), Data(std::move(value)) {}

    bool IsAssigned() const { return Assigned; }
    const TOracleValue& Value() const { return Data; } // Null when unassigned
    bool operator==(const TCellValue& other) const = default;

private:
    bool Assigned = false;
    TOracleValue Data;
};

class ResultRow
{
public:
    static constexpr int MaxCells = 1001; // cell indexes 0 to 1000

    ResultRow() = default; // every cell unassigned
    ResultRow(int count, const TOracleValue* values); // cells 0 to count-1 from values
    ResultRow(ResultRow&&) noexcept = default;
    ResultRow& operator=(ResultRow&&) noexcept = default;

    // Cells beyond the stored ones are unassigned.
    TCellValue Value(int cell) const;
    void SetValue(int cell, const TCellValue& value);
    int StoredCells() const;
    // The cell's key for sorting, read from the block in place; valid until the row changes.
    TSortKey SortKey(int cell) const;

    // The value the cell had before its first edit; meaningful while the cell is listed as changed.
    TCellValue SavedValue(int cell) const;
    void SaveValue(int cell);

private:
    std::unique_ptr<quint8[]> Block;
};
