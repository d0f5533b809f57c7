// The state of the result grid's stepped tools between two slices: the figures of a selection
// being summed, and a find under way.
#pragma once

#include "execution/FrameGrid.h"
#include "execution/SelectionSummary.h"

#include <QString>

#include <utility>
#include <vector>

// The figures of a selection being summed: its spans and columns, and how far the sum got.
struct TFrame_grid::TFiguresJob
{
    std::vector<std::pair<int, int>> Spans;
    std::vector<int> Columns;
    size_t Span = 0;
    int Row = -1;
    TSelectionSummary Summary;
};

// A find under way: the cells are visited row by row in the order shown, from the cell after
// the current one, wrapping at the end, until every cell was looked at once.
struct TFrame_grid::TFindJob
{
    QString Text;
    std::vector<int> Columns; // shown columns, left to right
    qint64 Cells = 0;         // rows * columns
    qint64 Start = 0;         // the first cell to look at
    qint64 Done = 0;
};
