// The order the result grid shows its rows in: the store's order until a column header is
// clicked, then that column's stored values (compared as CompareCellValues does). Rows are only
// reordered in the view, so each row keeps its ROWID and its pending edits. A sort reads each
// cell's key once and runs in short steps between the window's events: the view keeps its old
// order, repaints and takes input until the new order replaces it at once, and a sort can be
// stopped at any step (CancelSort), which leaves the old order.
#pragma once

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

private:
    bool Sorted() const { return Column >= 0; }
    int SourceRowAt(int viewRow) const;
    void ContinueSort();
    void ApplyOrder(std::vector<int> sourceRows, int column, Qt::SortOrder order);
    void RebuildViewRows();
    void ConnectSource();

    TUserDataSource* Source;
    // With a sort shown: the source row of each view row, and the view row of each source row.
    std::vector<int> SourceRows;
    std::vector<int> ViewRows;
    int Column = -1;
    Qt::SortOrder Order = Qt::AscendingOrder;
    std::unique_ptr<TGridSortJob> Job;
    QTimer StepTimer;
    int PendingViewRow = -1; // where rows being inserted into the source will show
};
