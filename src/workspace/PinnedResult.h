// A result kept by Pin Result: the grid frame of a run, with its data source and rows, taken
// from the query tab so that the tab's next run does not replace it. It is read-only and
// lives in the "Pinned Results" dock until its tab there is closed.
#pragma once

#include <QWidget>

#include <memory>

class TFrame_grid;
class TGridList;
class TMyTabSheet;
class TUserDataSource;

class TPinnedResult : public QWidget
{
    Q_OBJECT

public:
    TPinnedResult(std::unique_ptr<TGridList> rows, TUserDataSource* source, TFrame_grid* frame);
    ~TPinnedResult() override;

    TFrame_grid* Frame() const { return Grid; }

private:
    std::unique_ptr<TGridList> Rows;
    TFrame_grid* Grid;
};

// Pin Result of a finished tab: its result moves to a read-only tab of the "Pinned Results"
// dock, captioned "<query> result hh:mm:ss"; the tab's grid starts empty (MyTabSheetPin.cpp).
void PinTabResult(TMyTabSheet* sheet);
