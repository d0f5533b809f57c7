#include "GridList.h"

void TGridList::AddRow(int fieldCount, const TOracleValue* buffer)
{
    Rows.emplace_back(fieldCount, buffer);
}

void TGridList::ClearRows()
{
    std::vector<ResultRow>().swap(Rows);
}
