// The order the result grid shows its rows in: the store's order until a column header is
// clicked, then that column's stored values (compared as CompareCellValues does). Rows are only
// reordered in the view, so each row keeps its ROWID and its pending edits. A sort reads each
// cell's key once and runs in short steps between the window's events: the view keeps its old
// order, repaints and takes input until the new order replaces it at once, and a sort can be
// stopped at any step (CancelSort), which leaves the old order.
// It also keeps only the rows that pass the filter row's tests (SetFilter): those are read in
// steps the same way, the old rows showing until the filtered ones replace them at once. Rows
// fetched while a filter is set are tested as they arrive; rows the user inserts always show.
#pragma once

#include "execution/GridFilter.h"

#include <QAbstractProxyModel>
#include <QTimer>

#include <memory>
#include <vector>

class TUserDataSource;
struct TGridSortJob;

class TGridSortModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit TGridSortModel(TUserDataSource* source, QObject* parent = nullptr);
    ~TGridSortModel() override;

    // Starts sorting by column (-1: the store's order); a small result is sorted before this
    // returns, a large one in steps afterwards.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool Sorting() const { return Job != nullptr; }
    void CancelSort();
    // Shows only the rows that pass filter, once every row was tested; an inactive filter shows
    // every row.
    void SetFilter(const TRowFilter& filter);
    bool Filtering() const { return FilterJob != nullptr; }
    // How many rows the store holds, shown or not.
    int AllRowCount() const;
    // The order the view shows now (a running sort has not changed it yet).
    int ShownSortColumn() const { return Column; }
    Qt::SortOrder ShownSortOrder() const { return Order; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

signals:
    // While a sort runs in steps: how far it got, 0 to 100.
    void SortProgress(int percent);
    // A sort that ran in steps ended: applied, or stopped (the old order stays).
    void SortEnded(bool applied);
    // The same for a filter.
    void FilterProgress(int percent);
    void FilterEnded();

private:
    bool Sorted() const { return Column >= 0; }
    bool Filtered() const { return Filter.Active(); }
    // Whether view rows differ from source rows (a sort or a filter is shown).
    bool Mapped() const { return Sorted() || Filtered(); }
    int SourceRowAt(int viewRow) const;
    void ContinueSort();
    void ContinueFilter();
    bool RowPasses(int sourceRow) const;
    // Shows the rows of order (every source row; empty: the store's order) that pass.
    void ApplyOrder(std::vector<int> order, int column, Qt::SortOrder sortOrder);
    void ShowRows();
    void RebuildViewRows();
    void ConnectSource();
    void ConnectRowInserts();
    void ConnectRowRemoves();

    TUserDataSource* Source;
    // With a sort shown: every source row in sorted order.
    std::vector<int> OrderedRows;
    // With a filter shown: whether each source row passes it.
    std::vector<char> Passes;
    TRowFilter Filter;
    struct TFilterJob;
    std::unique_ptr<TFilterJob> FilterJob;
    QTimer FilterTimer;
    bool PendingAppend = false;
    // With a sort or filter shown: the source row of each view row, and the view row of each
    // source row (-1 for a row filtered out).
    std::vector<int> SourceRows;
    std::vector<int> ViewRows;
    int Column = -1;
    Qt::SortOrder Order = Qt::AscendingOrder;
    std::unique_ptr<TGridSortJob> Job;
    QTimer StepTimer;
    int PendingViewRow = -1; // where rows being inserted into the source will show
};
