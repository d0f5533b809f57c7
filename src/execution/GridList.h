// The rows of a grid result, in record order. The execution thread appends the fetched rows;
// the grid reads and edits them through TUserDataSource on the UI thread afterwards.
#pragma once

#include "execution/ResultRow.h"

#include <vector>

class TGridList
{
public:
    // A new row whose cells 0 to fieldCount-1 are copied from buffer, the rest unassigned.
    void AddRow(int fieldCount, const TOracleValue* buffer);
    void ClearRows();

    std::vector<ResultRow> Rows;
};
